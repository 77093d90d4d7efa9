#include "game/wincontrollers/LoadGameController.h"

#include "game/core/SavedGames.h"
#include "game/core/log/Logger.h"
#include "game/menuui/WindowManager.h"
#include "game/scripting/CommandManager.h"
#include "game/shell/Session.h"

namespace wincontrollers
{

LoadGameController::LoadGameController(engine::Node* root, scripting::CommandManager& commandManager,
                                       core::Session& session, menuui::WindowManager& windowManager,
                                       components::BlueprintManager& blueprintManager,
                                       const staticmodel::CampaignList& campaignList,
                                       staticmodel::SideSpecList& sideSpecs)
    : root(root), commandManager(commandManager), session(session), windowManager(windowManager),
      blueprintManager(blueprintManager), campaignList(campaignList), sideSpecs(sideSpecs)
{
  commandManager.registerCommandU(
      "loadGameCloud", [](std::uint32_t) {}, "", this);
  commandManager.registerCommandU(
      "loadGameLocal", [this](std::uint32_t slot) { loadGameLocal(slot); }, "", this);
  slots = makeSlotPanels(root, 1, sideSpecs, campaignList);
}

LoadGameController::~LoadGameController()
{
  commandManager.removeOwner(this);
}

void LoadGameController::loadGameLocal(std::uint32_t slot)
{
  const std::string name = core::resolveSaveFilePath(localSlotFileName(slot));
  if (!core::savedGameExists(name))
  {
    logger_log(LOG_LEVEL_WARNING, "Load: '%s' does not exist", name.c_str());
    return;
  }
  // Loading from a battle leaves that battle first: the session loads into an empty table only.
  if (session.world() != nullptr && session.loadState() == core::Session::LoadState::Idle)
  {
    logger_log(LOG_LEVEL_INFO, "Load: leaving the running game for '%s'", name.c_str());
    session.closeGame();
  }
  // The window has closed by the time a load completes: the step holds the window manager only.
  menuui::WindowManager& windows = windowManager;
  session.loadGame(name, [&windows](bool ok) { windows.showWindowOnFailure("load-game", ok); });
}

} // namespace wincontrollers
