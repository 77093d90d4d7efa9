// The controller of the window "choose-scenario": the whole choice of a stand-alone battle on one
// screen. The mod's scenario packs are paged one at a time; each pack holds up to six scenarios in
// its folders "001" to "006", one per numbered button. Choosing a scenario shows its title,
// description and the two factions; playing it opens the difficulty window.
#pragma once

#include "game/wincontrollers/WindowController.h"

#include <string>

namespace components
{
class BlueprintManager;
}
namespace engine::ui
{
class ImageView;
class Text;
} // namespace engine::ui
namespace menuui
{
class WindowManager;
}
namespace scripting
{
class CommandManager;
}
namespace staticmodel
{
class Mod;
class ScenarioPack;
class ScenarioPackList;
class SideSpecList;
struct ScenarioPackEntry;
} // namespace staticmodel

namespace wincontrollers
{

class SingleWindowChooseScenarioController : public WindowController
{
public:
  // Registers "selectScenario", "playSelectedScenario", "previousScenarioPack" and
  // "nextScenarioPack", shows the first pack and preselects its first scenario.
  SingleWindowChooseScenarioController(engine::Node* root, scripting::CommandManager& commands,
                                       menuui::WindowManager& windows, const staticmodel::Mod& mod,
                                       components::BlueprintManager& blueprints,
                                       const staticmodel::SideSpecList& sides);
  ~SingleWindowChooseScenarioController() override;

  engine::Node* rootNode() override { return root; }

  // The path is relative to the current pack's folder and begins with the scenario's number, such
  // as "003/state.json". A missing file or a path without a number changes nothing.
  void selectScenario(const std::string& path);
  void playSelectedScenario();
  void showPreviousPack();
  void showNextPack();
  // Makes the pack current and preselects its first scenario; null changes nothing.
  void showPack(const staticmodel::ScenarioPack* pack);
  // Runs the command text of the first numbered scenario button that carries one.
  void preselectFirstScenario();

  const staticmodel::ScenarioPack* currentPack() const { return pack; }
  const staticmodel::ScenarioPackEntry* selectedEntry() const { return selected; }

private:
  // Shows the pack at the index of the pack list after a page step.
  void changePack(const staticmodel::ScenarioPack* next);
  void showFaction(engine::ui::Text* text, engine::ui::ImageView* image, const std::string& code,
                   const char* framePattern);

  engine::Node* root;
  scripting::CommandManager& commands;
  menuui::WindowManager& windows;
  const staticmodel::Mod& mod;
  const staticmodel::SideSpecList& sides;
  const staticmodel::ScenarioPackList& packs;
  components::BlueprintManager& blueprints;
  engine::ui::Text* textTitle = nullptr;
  engine::ui::Text* textScenarioTitle = nullptr;
  engine::ui::Text* textScenarioDesc = nullptr;
  engine::ui::Text* textFactionFriendly = nullptr;
  engine::ui::Text* textFactionEnemy = nullptr;
  engine::ui::ImageView* panelPlayerSide = nullptr;
  engine::ui::ImageView* panelEnemySide = nullptr;
  const staticmodel::ScenarioPack* pack = nullptr;
  const staticmodel::ScenarioPackEntry* selected = nullptr;
  // Handed to the difficulty window; stand-alone battles use the scenario's own armies.
  std::string armyName;
};

} // namespace wincontrollers
