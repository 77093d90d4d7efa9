#pragma once
// The scenario menu ("scenario-menu" and its variants): its buttons pass a stand-alone scenario
// straight to the briefing, at the standard difficulty and with losses smoothed.

#include "game/wincontrollers/WindowController.h"

#include <string>

namespace menuui
{
class WindowManager;
}
namespace scripting
{
class CommandManager;
}

namespace wincontrollers
{

class ChooseScenarioController : public WindowController
{
public:
  // Registers "chooseStandaloneScenario" (the scenario's path relative to data/).
  ChooseScenarioController(engine::Node* root, scripting::CommandManager& commandManager,
                           menuui::WindowManager& windowManager);
  ~ChooseScenarioController() override;

  engine::Node* rootNode() override { return root; }

  // Opens the briefing above the open windows and hands it the scenario, with no campaign.
  void chooseStandaloneScenario(const std::string& path);

private:
  engine::Node* root;
  scripting::CommandManager& commandManager;
  menuui::WindowManager& windowManager;
};

} // namespace wincontrollers
