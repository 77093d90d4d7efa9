// The controller of the window "save-game": the four local save slots with what each holds. Saving
// into an empty slot writes at once; a slot that holds a game is replaced only after the player
// confirms. A write that fails keeps the window open and says so; a write that succeeds closes it
// and the in-game main menu.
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
class Mod;
class SideSpecList;
} // namespace staticmodel

namespace wincontrollers
{

class SaveGameController : public WindowController
{
public:
  // Registers "saveGameCloud" (does nothing) and "saveGameLocal" (a slot number), and the answers to
  // the question before a slot is replaced, "confirmSaveGameLocal" and "cancelSaveGameLocal".
  SaveGameController(engine::Node* root, scripting::CommandManager& commandManager, core::Session& session,
                     menuui::WindowManager& windowManager, components::BlueprintManager& blueprintManager,
                     const staticmodel::CampaignList& campaignList, staticmodel::SideSpecList& sideSpecs,
                     const staticmodel::Mod& mod);
  ~SaveGameController() override;

  void windowClosing() override {}
  engine::Node* rootNode() override { return root; }

  // Saves the running game into slot n, first asking when the slot holds a game and the window can
  // ask.
  void saveGameLocal(std::uint32_t slot);
  void confirmSaveGameLocal();
  void cancelSaveGameLocal();

private:
  void writeSlot(std::uint32_t slot);
  void showQuestion(bool visible);

  engine::Node* root;
  scripting::CommandManager& commandManager;
  core::Session& session;
  menuui::WindowManager& windowManager;
  components::BlueprintManager& blueprintManager;
  SlotPanels slots;
  const staticmodel::CampaignList& campaignList;
  staticmodel::SideSpecList& sideSpecs;
  const staticmodel::Mod& mod;
  // The slot waiting for the player's answer; 0 for none.
  std::uint32_t pendingSlot = 0;
};

} // namespace wincontrollers
