#pragma once
// The overlay's scenario information: the scenario's title, the day/night icon, the phasing side's
// objectives with their state icons, and a victory-point score with a flag for every side. Its general
// panel ("panelGeneral") and victory-points panel ("panelVictoryPoints") also tell the overlay where
// the lower of the two ends, so that the panels below can follow it.

#include <cstdint>
#include <set>
#include <string>
#include <vector>

namespace engine
{
class Node;
namespace ui
{
class ImageView;
class ListView;
class ScrollView;
class Text;
class Widget;
} // namespace ui
} // namespace engine
namespace staticmodel
{
class CampaignList;
class Mod;
class SideSpec;
} // namespace staticmodel
namespace state
{
class EntityManager;
}

namespace core
{
class PlayerManager;
}

namespace gameui
{

// The flag frame of a side: "<sheet>/flag-<code>.png", else that of its fallback code; "Missing frame"
// names the last name tried when neither is loaded, and the result is empty.
std::string sideFlagFrame(const staticmodel::Mod& mod, const staticmodel::SideSpec& side);
// "Dawn", "Day", "Dusk", "Night"; "[Unknown DayNightCycle]" for any other value.
const char* dayNightCycleName(int32_t cycle);
// "Blank", "Attained", "Failed", "Info"; "[Unknown ObjectiveState]" for any other value.
const char* objectiveStateName(uint32_t state);

class ScenarioInfoPanel
{
public:
  // Finds the controls under the overlay's root (any may be missing; those found are kept alive while
  // the panel holds them), reads the scenario's title and computer sides from its state file, shows
  // the day/night icon and the objectives.
  ScenarioInfoPanel(const staticmodel::Mod& mod, state::EntityManager& entities, engine::Node* overlayRoot,
                    const std::string& scenarioPath, const staticmodel::CampaignList& campaigns);
  ~ScenarioInfoPanel();
  ScenarioInfoPanel(const ScenarioInfoPanel&) = delete;
  ScenarioInfoPanel& operator=(const ScenarioInfoPanel&) = delete;

  // The running game's players: the objectives shown are those of the side at this screen (the
  // player's against the computer, the phasing player's at a shared screen, this machine's user's in a
  // network game). Without them, or without a side at the screen, the phasing side's objectives show;
  // while a computer side is phasing the list keeps what it showed.
  void followPlayers(const core::PlayerManager* players);
  // The objectives as above. Each objective wraps inside the list and the panel takes their height,
  // the victory-points panel following below it.
  void refreshObjectives();
  // The general panel (hidden while a side deploys), the objectives and every side's score and flag.
  void refresh();
  // Forgets the general panel and its controls and the computer sides; the score slots stay.
  void clear();

  // Whether the node is the victory-points panel; false for null.
  bool isVictoryPointsPanel(const engine::Node* node) const;
  // The lower edge of the victory-points panel while it exists and shows, else of the general panel
  // when it exists, else 0.
  float lowerEdge() const;

  const std::set<uint32_t>& aiSides() const { return aiSides_; }
  std::size_t scoreSlots() const { return std::min(sideIcons_.size(), sideScores_.size()); }

private:
  void fillObjectives(uint32_t side);
  void fitToObjectives();

  const staticmodel::Mod& mod_;
  state::EntityManager& entities_;
  engine::ui::Text* infoText_ = nullptr;
  engine::ui::ScrollView* infoScroll_ = nullptr;
  engine::ui::Text* scenarioTitle_ = nullptr;
  engine::ui::ImageView* dayNightIcon_ = nullptr;
  engine::ui::ListView* objectivesList_ = nullptr;
  std::set<uint32_t> aiSides_;
  const core::PlayerManager* players_ = nullptr;
  engine::ui::Widget* generalPanel_ = nullptr;
  engine::ui::Widget* victoryPointsPanel_ = nullptr;
  std::vector<engine::ui::ImageView*> sideIcons_;
  std::vector<engine::ui::Text*> sideScores_;
  bool objectivesShown_ = false;
};

} // namespace gameui
