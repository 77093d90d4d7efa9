// The controller of the first window the player sees: it enables the resume button when an autosave
// exists and resumes the last game or campaign, asks the news server whether there is news the player
// has not been told of, opens the publisher's pages, starts the menu music, once after an update
// shows what changed, and tells the player, one notice after another, of the damaged files the start set
// aside (the settings, the autosave).
#pragma once

#include "game/wincontrollers/WindowController.h"

#include <deque>
#include <memory>
#include <string>

namespace components
{
class BlueprintManager;
}
namespace core
{
class Config;
class Session;
} // namespace core
namespace engine::network
{
class HttpClient;
class HttpRequest;
class HttpResponse;
} // namespace engine::network
namespace menuui
{
class WindowManager;
}
namespace scripting
{
class CommandManager;
class Timer;
} // namespace scripting
namespace sound
{
class MusicPlayer;
}
namespace staticmodel
{
class CampaignList;
class Mod;
} // namespace staticmodel

namespace wincontrollers
{

class StartMenuController : public WindowController
{
public:
  // The frame timer is used once, for the change-log check a frame after construction. The news
  // server is a scheme and host ("https://news.example"): the feed is its "/news-feed/?json=1".
  StartMenuController(engine::Node* root, core::Session& session, scripting::CommandManager& commandManager,
                      scripting::Timer& timer, menuui::WindowManager& windowManager,
                      sound::MusicPlayer* musicPlayer, core::Config& config,
                      components::BlueprintManager& blueprintManager,
                      const staticmodel::CampaignList& campaignList, const staticmodel::Mod& mod,
                      const std::string& newsServer, const std::string& moreGamesPage = std::string());
  ~StartMenuController() override;

  engine::Node* rootNode() override { return root; }

  // Loads the autosave, else opens the window of the campaign the campaign autosave belongs to.
  void startMenuResume();
  // Shows the change-log window once after an update to a version the change log describes, and
  // remembers the version that ran.
  void checkChangeLog();
  // Tells the player, once, that the settings file could not be read and was kept aside.
  void showSettingsNotice();
  // Shows the next notice of the start (a damaged settings file, a damaged autosave) once the message
  // window is free.
  void update(float dt) override;
  // The news server's answer: a newer news item lights the notifying news button; the ids received
  // are remembered, and never lowered.
  void onNewsFeedResponse(engine::network::HttpClient* client, engine::network::HttpResponse* response);

private:
  struct Notice
  {
    std::string title;
    std::string text;
  };
  // Adds a notice for the message window, shown at once when the window is free.
  void queueNotice(const std::string& title, const std::string& text);
  void showNextNotice();

  const staticmodel::Mod& mod;
  engine::Node* root;
  core::Session& session;
  menuui::WindowManager& windowManager;
  scripting::CommandManager& commandManager;
  sound::MusicPlayer* musicPlayer;
  core::Config& config;
  components::BlueprintManager& blueprintManager;
  const staticmodel::CampaignList& campaignList;
  // The pending news request, holding one reference; null once answered.
  engine::network::HttpRequest* newsRequest = nullptr;
  std::string newsServer;
  // The page of the publisher's other games; empty: none, and "More games" is not offered.
  std::string moreGamesPage;
  bool registered = false;
  // Set while the controller lives; the one-frame check reads it, because a start menu closed within
  // its first frame is gone by then.
  std::shared_ptr<bool> alive = std::make_shared<bool>(true);
  // What the start has still to tell the player, in order.
  std::deque<Notice> pendingNotices;
};

} // namespace wincontrollers
