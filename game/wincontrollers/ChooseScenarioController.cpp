/*
 * Turns the "chooseStandaloneScenario" command into an open briefing: the window is shown first,
 * its controller is looked up under the same name, and the path goes to it with a null campaign.
 * Without that controller the path is dropped, while the window stays as shown.
 */
#include "game/wincontrollers/ChooseScenarioController.h"

#include "game/menuui/WindowManager.h"
#include "game/scripting/CommandManager.h"
#include "game/wincontrollers/ScenarioBriefingController.h"

namespace wincontrollers
{

namespace
{
// The briefing's standard difficulty.
constexpr int32_t kStandardDifficulty = 1;
} // namespace

ChooseScenarioController::ChooseScenarioController(engine::Node* root, scripting::CommandManager& commandManager,
                                                   menuui::WindowManager& windowManager)
    : root(root), commandManager(commandManager), windowManager(windowManager)
{
  commandManager.registerCommandS(
      "chooseStandaloneScenario", [this](const std::string& path) { chooseStandaloneScenario(path); }, "",
      this);
}

ChooseScenarioController::~ChooseScenarioController()
{
  // The command's lambda holds this pointer, so it has to go with the object.
  commandManager.removeOwner(this);
}

void ChooseScenarioController::chooseStandaloneScenario(const std::string& path)
{
  windowManager.showWindow("scenario-briefing");
  ScenarioBriefingController* briefing = windowManager.findScenarioBriefingController("scenario-briefing");
  if (briefing == nullptr)
  {
    return;
  }
  briefing->setScenario(path, nullptr, kStandardDifficulty, false);
}

} // namespace wincontrollers
