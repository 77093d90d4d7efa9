/*
 * Connects the load window's slot commands to the session. The constructor registers the commands
 * and builds the slot panels; choosing a local slot leads to loadGameLocal(), which turns the
 * number into a file name, checks the file and starts the load. The result arrives through a
 * callback that does not touch this controller.
 */
#include "game/wincontrollers/LoadGameController.h"

#include "game/core/SavedGames.h"
#include "game/core/log/Logger.h"
#include "game/menuui/WindowManager.h"
#include "game/scripting/CommandManager.h"
#include "game/shell/Session.h"
#include "game/wincontrollers/StartFailure.h"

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
  // The panels are filled once, here; nothing in this class refreshes them while the window is
  // open.
  slots = makeSlotPanels(root, 1, sideSpecs, campaignList);
}

LoadGameController::~LoadGameController()
{
  // The local load command calls into this object, so it must not stay registered after it.
  commandManager.removeOwner(this);
}

void LoadGameController::loadGameLocal(std::uint32_t slot)
{
  const std::string name = core::resolveSaveFilePath(localSlotFileName(slot));
  // Checked again when the command runs, as the file may have gone since the panels were built;
  // then only a warning is logged.
  if (!core::savedGameExists(name))
  {
    logger_log(LOG_LEVEL_WARNING, "Load: '%s' does not exist", name.c_str());
    return;
  }
  // The window has closed by the time a load completes: the step holds the window manager and the
  // session only. A running battle is left only for a saved game that loads, and a failure is said.
  menuui::WindowManager& windows = windowManager;
  // Capturing these local references binds the callback to the objects behind them, so it stays
  // valid after this method returns.
  core::Session& game = session;
  session.loadGameInPlaceOfRunning(name,
                                   [&windows, &game](bool ok)
                                   {
                                     // Success needs nothing more here. The failure is asked for
                                     // only now, when the load has ended, and its message follows
                                     // the reopened window.
                                     if (!ok)
                                     {
                                       windows.showWindow("load-game");
                                       showFailedLoadMessage(windows, game.loadFailure());
                                     }
                                   });
}

} // namespace wincontrollers
