#include "game/wincontrollers/StartMenuController.h"

#include "engine/foundation/JsonNesting.h"
#include "game/wincontrollers/CampaignMenuController.h"

#include "engine/device/Application.h"
#include "engine/foundation/network/HttpClient.h"
#include "engine/foundation/network/HttpRequest.h"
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
#include "game/staticmodel/MessageCatalogue.h"
#include "game/utils/VersionNumber.h"
#include "game/wincontrollers/ChangeLogController.h"
#include "game/wincontrollers/StartFailure.h"

#include <rapidjson/document.h>

namespace wincontrollers
{

namespace
{

constexpr const char* kOwnerName = "StartMenuController";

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
                                         const staticmodel::Mod& mod, const std::string& newsServer,
                                         const std::string& moreGamesPage)
    : mod(mod), root(root), session(session), windowManager(windowManager), commandManager(commandManager),
      musicPlayer(musicPlayer), config(config), blueprintManager(blueprintManager),
      campaignList(campaignList), newsServer(newsServer), moreGamesPage(moreGamesPage)
{
  engine::ui::Button* resume = menuui::requireButton(root, "resumeGameButton", kOwnerName);
  if (resume == nullptr)
  {
    return;
  }
  // A damaged autosave is found now, not when Resume is pressed: it is kept aside, Resume is not
  // offered, and the player is told why once the menu is up.
  const bool damagedAutosave = session.setAsideDamagedAutosave();
  resume->assignEnabled(core::savedGameExists(core::autosaveFileName()));

  commandManager.registerCommand(
      "startMenuResume", [this] { startMenuResume(); }, "", this);
  commandManager.registerCommand(
      "startMenuMoreGames",
      [this]
      {
        if (!this->moreGamesPage.empty())
        {
          openAddress(this->moreGamesPage);
        }
      },
      "", this);
  commandManager.registerCommandS(
      "startMenuMoreGamesURL", [](const std::string& url) { openAddress(url); }, "", this);
  commandManager.registerCommand(
      "startMenuNewsfeed",
      [this]
      {
        if (!this->newsServer.empty())
        {
          openAddress(this->newsServer + "/");
        }
      },
      "", this);
  registered = true;

  if (musicPlayer != nullptr && !musicPlayer->isPlaying())
  {
    musicPlayer->play("ingame");
  }

  // Without a news server there is nothing to ask and no news button to offer.
  engine::network::HttpClient* client =
      this->newsServer.empty() ? nullptr : engine::network::HttpClient::shared();
  if (client != nullptr)
  {
    newsRequest = engine::network::HttpRequest::make();
    newsRequest->assignType(engine::network::HttpRequest::Type::Get);
    newsRequest->assignUrl(newsServer + "/news-feed/?json=1");
    newsRequest->assignCallback(
        [this](engine::network::HttpClient* from, engine::network::HttpResponse* response)
        { onNewsFeedResponse(from, response); });
    newsRequest->assignTag("newsfeed");
    client->submit(newsRequest);
  }

  if (engine::ui::Button* news = menuui::findNamedButton(root, "newsfeedButton"))
  {
    news->assignVisibility(!this->newsServer.empty());
  }
  if (engine::ui::Button* notify = menuui::findNamedButton(root, "newsfeedButtonNotify"))
  {
    notify->assignVisibility(false);
  }
  // Like the news, the page of other games is offered only where one is named.
  if (engine::ui::Button* moreGames = menuui::findNamedButton(root, "moreGamesButton"))
  {
    moreGames->assignVisibility(!this->moreGamesPage.empty());
  }

  timer.addFrameCallback(1,
                         [this, damagedAutosave, alive = std::weak_ptr<bool>(alive)]
                         {
                           if (!alive.expired())
                           {
                             checkChangeLog();
                             showSettingsNotice();
                             if (damagedAutosave)
                             {
                               queueNotice(failedLoadTitle(), failedLoadText(this->session.loadFailure()));
                             }
                           }
                         });
}

StartMenuController::~StartMenuController()
{
  // An answer that arrives after the start menu has gone calls nothing.
  if (newsRequest != nullptr)
  {
    newsRequest->assignCallback(nullptr);
    newsRequest->dropReference();
    newsRequest = nullptr;
  }
  if (registered)
  {
    commandManager.removeOwner(this);
  }
}

void StartMenuController::onNewsFeedResponse(engine::network::HttpClient* client,
                                             engine::network::HttpResponse* response)
{
  (void)client;
  const std::string tag = newsRequest != nullptr ? newsRequest->readTag() : std::string();
  if (newsRequest != nullptr)
  {
    newsRequest->dropReference();
    newsRequest = nullptr;
  }
  // An unreachable server says so once, in its own words rather than as an answer that does not parse.
  if (!response->readSucceeded() && response->readStatusCode() <= 0)
  {
    logger_log(LOG_LEVEL_WARNING, "StartMenuController: The news server %s cannot be reached: %s",
               newsServer.c_str(), response->readErrorText().c_str());
    return;
  }
  const std::string body(response->readBody().begin(), response->readBody().end());
  rapidjson::Document document;
  // A failed transfer or an error page ends here with the parser's code; the nesting limit keeps a
  // hostile answer's nesting off the stack.
  const engine::JsonNestingResult parsed = engine::parseJsonDocument(document, body);
  if (!parsed.ok())
  {
    logger_log(LOG_LEVEL_WARNING, "StartMenuController: Error parsing http response: %d%s",
               static_cast<int>(parsed.parse.Code()),
               parsed.tooDeep ? (" (" + engine::jsonNestingRefusal(newsServer) + ")").c_str() : "");
    return;
  }
  if (tag != "newsfeed" || !document.IsObject())
  {
    return;
  }
  const auto latest = document.FindMember("latest_id");
  const auto popup = document.FindMember("popup_id");
  if (latest == document.MemberEnd() || popup == document.MemberEnd() || !latest->value.IsInt() ||
      !popup->value.IsInt())
  {
    return;
  }
  const int receivedLatest = latest->value.GetInt();
  const int receivedPopup = popup->value.GetInt();
  if (config.getInt("latest_id") < receivedLatest)
  {
    if (engine::ui::Button* news = menuui::findNamedButton(root, "newsfeedButton"))
    {
      news->assignVisibility(false);
    }
    if (engine::ui::Button* notify = menuui::findNamedButton(root, "newsfeedButtonNotify"))
    {
      notify->assignVisibility(true);
    }
    config.setInt("latest_id", receivedLatest);
  }
  if (config.getInt("popup_id") < receivedPopup)
  {
    config.setInt("popup_id", receivedPopup);
  }
}

void StartMenuController::startMenuResume()
{
  const std::string autosave = core::autosaveFileName();
  if (core::savedGameExists(autosave))
  {
    // The start menu has usually closed by the time the load completes: the step holds the window
    // manager and the session only.
    menuui::WindowManager& windows = windowManager;
    core::Session& game = session;
    const std::weak_ptr<bool> open = alive;
    engine::ui::Button* resume = menuui::findNamedButton(root, "resumeGameButton");
    session.loadGame(autosave,
                     [&windows, &game](bool ok)
                     {
                       if (!ok)
                       {
                         windows.showWindow("start-menu");
                         showFailedLoadMessage(windows, game.loadFailure());
                       }
                     });
    // A damaged autosave has been put aside: while this menu stays, Resume is no longer offered.
    if (!open.expired() && resume != nullptr)
    {
      resume->assignEnabled(core::savedGameExists(autosave));
    }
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
    // The campaign menu continues from the campaign autosave.
    if (auto* menu =
            dynamic_cast<CampaignMenuController*>(windowManager.findController(campaign->getWindow())))
    {
      menu->setHistoryFileName(autosave);
    }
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

void StartMenuController::showSettingsNotice()
{
  // A settings file that could not be read was put aside at start-up; the player hears of it once.
  const std::string notice = config.takeLoadNotice();
  if (!notice.empty())
  {
    queueNotice(::MessageCatalogue::translate("Settings reset"), notice);
  }
}

void StartMenuController::queueNotice(const std::string& title, const std::string& text)
{
  pendingNotices.push_back({title, text});
  showNextNotice();
}

void StartMenuController::update(float dt)
{
  (void)dt;
  showNextNotice();
}

void StartMenuController::showNextNotice()
{
  // The one message window holds one notice: the next waits until the player has put the last away, so
  // that a start with several damaged files tells each of them.
  if (pendingNotices.empty() || windowManager.isWindowOpen("message"))
  {
    return;
  }
  const Notice notice = std::move(pendingNotices.front());
  pendingNotices.pop_front();
  logger_log(LOG_LEVEL_INFO, "StartMenuController: telling the player \"%s\"", notice.title.c_str());
  windowManager.showWindow("message");
  windowManager.setControlText("message", "windowTitle", notice.title);
  windowManager.setControlText("message", "windowText", notice.text);
}

} // namespace wincontrollers
