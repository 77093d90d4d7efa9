#pragma once
// The single-screen way to start a stand-alone scenario: the first scenario pack's scenarios in a
// list, the chosen one's title and description, which of its two sides the player commands, the
// computer's difficulty and whether losses are smoothed; "play" starts it. The automatic load test
// ends when a finished game brings the player back here.

#include "game/wincontrollers/WindowController.h"

#include <cstdint>
#include <vector>

namespace core
{
class Config;
class Session;
} // namespace core
namespace engine::ui
{
class CheckBox;
class ImageView;
class ListView;
class ScrollView;
class Text;
class Widget;
} // namespace engine::ui
namespace menuui
{
class WindowManager;
}
namespace scripting
{
class CommandManager;
class TestCommands;
} // namespace scripting
namespace staticmodel
{
class Mod;
class ScenarioPack;
class SideSpecList;
struct ScenarioPackEntry;
} // namespace staticmodel

namespace wincontrollers
{

class CombinedNewGameController : public WindowController
{
public:
  // Fills the list from the mod's first scenario pack and registers "changeDifficultyLevel",
  // "selectScenario", "selectSide" and "play".
  CombinedNewGameController(engine::Node* root, const staticmodel::Mod& mod,
                            scripting::CommandManager& commandManager, core::Config& config,
                            menuui::WindowManager& windowManager, core::Session& session,
                            const staticmodel::SideSpecList& sides,
                            scripting::TestCommands& developerCommands);
  ~CombinedNewGameController() override;

  engine::Node* rootNode() override { return root; }
  void windowClosing() override {}
  bool onScroll(const engine::Vector2F& location, const engine::Vector2F& delta) override;
  // Over the list's column a few of its rows a notch; over the mission, a few of its lines.
  bool onWheel(const engine::Vector2F& location, float notches) override;

  // 0 Casual, 1 Standard, anything else Hard.
  void setDifficulty(uint32_t level);
  void selectScenario(uint32_t index);
  // The command "selectScenario", which the session runs when a finished game returns here: selects
  // the scenario and, in the automatic load test, ends the test.
  void reselectScenario(uint32_t index);
  // Scrolls the scenario list so that the whole row shows.
  void bringRowIntoView(engine::ui::Widget& row);
  // 0 or 1: the scenario's first or second side; any other index unticks both.
  void selectSide(uint32_t index);
  void play();

private:
  const staticmodel::ScenarioPack* firstPack() const;
  void showSideImages(engine::ui::CheckBox* box, const std::string& code);
  // Marks the side that moves first: the player's chosen side on a map that lets the player begin,
  // else the side the scenario file names.
  void showWhoMovesFirst();
  // The mission's description, wrapped in its scroll view and scrolled to the top.
  void showDescription(const std::string& text);

  engine::Node* root;
  const staticmodel::Mod& mod;
  scripting::CommandManager& commandManager;
  menuui::WindowManager& windowManager;
  core::Session& session;
  const staticmodel::SideSpecList& sides;
  core::Config& config;
  scripting::TestCommands& developerCommands;
  engine::ui::ListView* scenarioList = nullptr;
  engine::ui::Text* missionDescription = nullptr;
  engine::ui::Text* missionTitle = nullptr;
  engine::ui::ImageView* selectedHighlight = nullptr;
  engine::ui::CheckBox* casualBox = nullptr;
  engine::ui::CheckBox* standardBox = nullptr;
  engine::ui::CheckBox* hardBox = nullptr;
  engine::ui::CheckBox* proModeBox = nullptr;
  engine::ui::CheckBox* sideBoxes[2] = {nullptr, nullptr};
  engine::ui::ScrollView* scrollDescription = nullptr;
  engine::ui::Text* playsFirstLabels[2] = {nullptr, nullptr};
  engine::ui::Text* sideLabels[2] = {nullptr, nullptr};
  const staticmodel::ScenarioPackEntry* selectedScenario = nullptr;
  float rowHeight = 0.0f;
  // The scenario's sides behind the two side boxes, and the side its file lets move first when the
  // player's side does not.
  std::vector<uint32_t> boxSides;
  // The description of each box's side (a side without one has the scenario's default), which the
  // mission description follows as the player picks a side.
  std::vector<std::string> boxDescriptions;
  uint32_t filePhasingSide = 0;
  bool humanMovesFirst = false;
  std::vector<engine::ui::Widget*> rows;
};

} // namespace wincontrollers
