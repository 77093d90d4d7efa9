// The controller of the first window the player sees: it enables the resume button when an autosave
// exists and resumes the last game or campaign, opens the publisher's pages, starts the menu music,
// and once after an update shows what changed.
#pragma once

#include "game/wincontrollers/WindowController.h"

#include <memory>

namespace components
{
class BlueprintManager;
}
namespace core
{
class Config;
class Session;
} // namespace core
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
  // The frame timer is used once, for the change-log check a frame after construction.
  StartMenuController(engine::Node* root, core::Session& session, scripting::CommandManager& commandManager,
                      scripting::Timer& timer, menuui::WindowManager& windowManager,
                      sound::MusicPlayer* musicPlayer, core::Config& config,
                      components::BlueprintManager& blueprintManager,
                      const staticmodel::CampaignList& campaignList, const staticmodel::Mod& mod);
  ~StartMenuController() override;

  engine::Node* rootNode() override { return root; }

  // Loads the autosave, else opens the window of the campaign the campaign autosave belongs to.
  void startMenuResume();
  // Shows the change-log window once after an update to a version the change log describes, and
  // remembers the version that ran.
  void checkChangeLog();

private:
  const staticmodel::Mod& mod;
  engine::Node* root;
  core::Session& session;
  menuui::WindowManager& windowManager;
  scripting::CommandManager& commandManager;
  sound::MusicPlayer* musicPlayer;
  core::Config& config;
  components::BlueprintManager& blueprintManager;
  const staticmodel::CampaignList& campaignList;
  bool registered = false;
  // Set while the controller lives; the one-frame check reads it, because a start menu closed within
  // its first frame is gone by then.
  std::shared_ptr<bool> alive = std::make_shared<bool>(true);
};

} // namespace wincontrollers
