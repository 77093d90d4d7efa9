#pragma once
// The window that greets a won campaign: its total score and title, and on "campaignVictoryContinue"
// the window the campaign names as its successor.

#include "game/wincontrollers/WindowController.h"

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
}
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
                            menuui::WindowManager& windowManager,
                            scores::LocalPlayerCollection& localPlayers);
  ~CampaignVictoryController() override;

  engine::Node* rootNode() override { return root; }
  void windowClosing() override {}

  // The won campaign: shows the local player's total score over its scenarios and its title.
  void setCampaign(const staticmodel::Campaign* won);
  void campaignVictoryContinue();

private:
  engine::Node* root;
  scripting::CommandManager& commandManager;
  menuui::WindowManager& windowManager;
  scores::LocalPlayerCollection& localPlayers;
  const staticmodel::Campaign* campaign = nullptr;
};

} // namespace wincontrollers
