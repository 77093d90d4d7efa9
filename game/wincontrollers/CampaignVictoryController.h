#pragma once
// The window that greets a won campaign: its total score and title, and on "campaignVictoryContinue"
// the window the campaign names as its successor. In the automatic load test it goes on by itself to
// that window, and ends the test once a campaign comes round a second time.

#include "game/wincontrollers/WindowController.h"

#include <cstdint>

namespace core
{
class Config;
}
namespace menuui
{
class WindowManager;
}
namespace scores
{
class LocalPlayerCollection;
}
namespace scripting
{
class CommandManager;
class TestCommands;
class Timer;
} // namespace scripting
namespace staticmodel
{
class Campaign;
}

namespace wincontrollers
{

class CampaignVictoryController : public WindowController
{
public:
  // Registers "campaignVictoryContinue".
  CampaignVictoryController(engine::Node* root, scripting::CommandManager& commandManager,
                            menuui::WindowManager& windowManager, scores::LocalPlayerCollection& localPlayers,
                            core::Config& config, scripting::Timer& timer,
                            scripting::TestCommands& developerCommands);
  ~CampaignVictoryController() override;

  engine::Node* rootNode() override { return root; }
  void windowClosing() override {}

  // The frames the automatic load test waits on the window before it goes on.
  static constexpr int32_t AUTO_CONTINUE_FRAMES = 10;

  // The won campaign: shows the local player's total score over its scenarios and its title.
  void setCampaign(const staticmodel::Campaign* won);
  void campaignVictoryContinue();

private:
  engine::Node* root;
  scripting::CommandManager& commandManager;
  menuui::WindowManager& windowManager;
  scores::LocalPlayerCollection& localPlayers;
  core::Config& config;
  scripting::Timer& timer;
  scripting::TestCommands& developerCommands;
  const staticmodel::Campaign* campaign = nullptr;
};

} // namespace wincontrollers
