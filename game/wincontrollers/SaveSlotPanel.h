// One local save slot as the save and load windows show it: the slot's panel with the scenario
// title, campaign mark, side to move, game turn and computer difficulty, and the slot's button.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>

namespace engine
{
class Node;
namespace ui
{
class Button;
class ImageView;
class Text;
} // namespace ui
} // namespace engine
namespace staticmodel
{
class CampaignList;
class ScenarioDetails;
class SideSpecList;
} // namespace staticmodel

namespace wincontrollers
{

// The slot file of slot n: "save_local_" + n + ".json".
std::string localSlotFileName(std::uint32_t slot);
// The name of the computer's difficulty as the slots show it.
std::string difficultyName(std::int32_t difficulty);

class SaveSlotPanel
{
public:
  // loadMode is 1 in the load window (an empty slot cannot be chosen) and 0 in the save window.
  SaveSlotPanel(engine::Node* root, std::int32_t loadMode, std::int32_t slot,
                staticmodel::SideSpecList& sideSpecs);

  void fill(const staticmodel::ScenarioDetails& details);
  void clear();
  // A slot whose file exists but cannot be read: the panel says so; in the load window the slot
  // cannot be chosen, in the save window it can be saved over.
  void showUnreadable();
  // The panel and its five texts were all found.
  bool isComplete() const;

  engine::ui::Button* button() const { return slotButton; }

private:
  std::int32_t loadMode;
  engine::ui::ImageView* panel;
  engine::ui::Text* titleText;
  engine::ui::Text* campaignText;
  engine::ui::Text* sideText;
  engine::ui::Text* turnText;
  engine::ui::Text* difficultyText;
  engine::ui::Button* slotButton;
  staticmodel::SideSpecList& sideSpecs;
};

using SlotPanels = std::array<std::unique_ptr<SaveSlotPanel>, 4>;

// The four local slots of a save or load window: the cloud slots hidden, each slot's label and panel
// showing what its file holds (the title, campaign and original state of the scenario the game began
// from when the file names one).
SlotPanels makeSlotPanels(engine::Node* root, std::int32_t loadMode, staticmodel::SideSpecList& sideSpecs,
                          const staticmodel::CampaignList& campaigns);

} // namespace wincontrollers
