#include "game/wincontrollers/StartMenuController.h"

#include "engine/device/Application.h"
#include "engine/widgets/Button.h"
#include "game/armies/ArmyHistory.h"
#include "game/core/ChangeLog.h"
#include "game/core/Config.h"
#include "game/core/SavedGames.h"
#include "game/core/log/Logger.h"
#include "game/menuui/ControlLookup.h"
#include "game/menuui/WindowManager.h"
#include "game/scripting/CommandManager.h"
#include "game/scripting/Timer.h"
#include "game/shell/Session.h"
#include "game/sound/MusicPlayer.h"
#include "game/staticmodel/Campaign.h"
#include "game/staticmodel/CampaignList.h"
#include "game/utils/VersionNumber.h"
#include "game/wincontrollers/ChangeLogController.h"

namespace wincontrollers
{

namespace
{

constexpr const char* kOwnerName = "StartMenuController";
constexpr const char* kStorePage = "https://store.tarvel2d.example/publisher/tarvel";
constexpr const char* kNewsSite = "https://news.tarvel2d.example/";

void openAddress(const std::string& url)
{
  if (engine::Application* application = engine::Application::shared())
  {
    application->openUrl(url);
  }
}

std::string dotted(const z2d::utils::VersionNumber& version)
{
  return version.toString();
}

} // namespace

StartMenuController::StartMenuController(engine::Node* root, core::Session& session,
                                         scripting::CommandManager& commandManager, scripting::Timer& timer,
                                         menuui::WindowManager& windowManager,
                                         sound::MusicPlayer* musicPlayer, core::Config& config,
                                         components::BlueprintManager& blueprintManager,
                                         const staticmodel::CampaignList& campaignList,
                                         const staticmodel::Mod& mod)
    : mod(mod), root(root), session(session), windowManager(windowManager), commandManager(commandManager),
      musicPlayer(musicPlayer), config(config), blueprintManager(blueprintManager), campaignList(campaignList)
{
  engine::ui::Button* resume = menuui::requireButton(root, "resumeGameButton", kOwnerName);
  if (resume == nullptr)
  {
    return;
  }
  resume->assignEnabled(core::savedGameExists(core::autosaveFileName()));

  commandManager.registerCommand(
      "startMenuResume", [this] { startMenuResume(); }, "", this);
  commandManager.registerCommand(
      "startMenuMoreGames", [] { openAddress(kStorePage); }, "", this);
  commandManager.registerCommandS(
      "startMenuMoreGamesURL", [](const std::string& url) { openAddress(url); }, "", this);
  commandManager.registerCommand(
      "startMenuNewsfeed", [] { openAddress(kNewsSite); }, "", this);
  registered = true;

  if (musicPlayer != nullptr && !musicPlayer->isPlaying())
  {
    musicPlayer->play("ingame");
  }

  if (engine::ui::Button* news = menuui::findNamedButton(root, "newsfeedButton"))
  {
    news->assignVisibility(true);
  }
  if (engine::ui::Button* notify = menuui::findNamedButton(root, "newsfeedButtonNotify"))
  {
    notify->assignVisibility(false);
  }

  timer.addFrameCallback(1,
                         [this, alive = std::weak_ptr<bool>(alive)]
                         {
                           if (!alive.expired())
                           {
                             checkChangeLog();
                           }
                         });
}

StartMenuController::~StartMenuController()
{
  if (registered)
  {
    commandManager.removeOwner(this);
  }
}

void StartMenuController::startMenuResume()
{
  const std::string autosave = core::autosaveFileName();
  if (core::savedGameExists(autosave))
  {
    // The start menu has usually closed by the time the load completes: the step holds the window
    // manager only.
    menuui::WindowManager& windows = windowManager;
    session.loadGame(autosave, [&windows](bool ok) { windows.showWindowOnFailure("start-menu", ok); });
    return;
  }
  if (!core::campaignHistoryExists(autosave))
  {
    return;
  }
  const armies::ArmyHistory history(core::campaignHistoryPath(autosave), blueprintManager);
  const std::string first = history.firstScenarioName();
  if (first.empty())
  {
    return;
  }
  int32_t index = 0;
  if (const staticmodel::Campaign* campaign = campaignList.findCampaignForScenario(first, index))
  {
    windowManager.showWindow(campaign->getWindow());
  }
}

void StartMenuController::checkChangeLog()
{
  if (!windowManager.windowFileExists("changelog"))
  {
    return;
  }
  const z2d::utils::VersionNumber current = z2d::utils::VersionNumber::appVersion();
  z2d::utils::VersionNumber stored;
  stored.parse(config.getString("last-run-version"));
  if (!(stored < current))
  {
    return;
  }
  if (stored.major() >= 0)
  {
    const core::ChangeLog log = core::readChangeLog();
    if (!(core::newestChangeLogVersion(log) < current))
    {
      windowManager.showWindow("changelog");
      if (auto* changeLog = dynamic_cast<ChangeLogController*>(windowManager.findController("changelog")))
      {
        changeLog->setUpdatedVersion("v" + dotted(current));
      }
    }
  }
  config.setString("last-run-version", dotted(current));
}

} // namespace wincontrollers
