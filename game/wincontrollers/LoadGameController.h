// The controller of the window "load-game": the four local save slots with what each holds; a slot
// with a game loads it, an empty or unreadable one cannot be chosen.
#pragma once

#include "game/wincontrollers/SaveSlotPanel.h"
#include "game/wincontrollers/WindowController.h"

#include <cstdint>

namespace components
{
class BlueprintManager;
}
namespace core
{
class Session;
}
namespace menuui
{
class WindowManager;
}
namespace scripting
{
class CommandManager;
}
namespace staticmodel
{
class CampaignList;
class SideSpecList;
} // namespace staticmodel

namespace wincontrollers
{

class LoadGameController : public WindowController
{
public:
  // Registers "loadGameCloud" (does nothing) and "loadGameLocal" (a slot number).
  LoadGameController(engine::Node* root, scripting::CommandManager& commandManager, core::Session& session,
                     menuui::WindowManager& windowManager, components::BlueprintManager& blueprintManager,
                     const staticmodel::CampaignList& campaignList, staticmodel::SideSpecList& sideSpecs);
  ~LoadGameController() override;

  void windowClosing() override {}
  engine::Node* rootNode() override { return root; }

  // Loads slot n's saved game when it exists; when the load fails, "load-game" opens again.
  void loadGameLocal(std::uint32_t slot);

private:
  engine::Node* root;
  scripting::CommandManager& commandManager;
  core::Session& session;
  menuui::WindowManager& windowManager;
  components::BlueprintManager& blueprintManager;
  const staticmodel::CampaignList& campaignList;
  SlotPanels slots;
  staticmodel::SideSpecList& sideSpecs;
};

} // namespace wincontrollers
