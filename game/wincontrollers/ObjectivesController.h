#pragma once
// The objectives window: the local side's scenario objectives with their state pictures, and the way
// out of a finished battle, whose "objectivesContinue" takes the battle's kept result (see
// core::Session::keepResult) and opens the score screen that matches the outcome.

#include "game/wincontrollers/WindowController.h"

namespace art
{
class Frames;
}
namespace core
{
class PlayerManager;
class ResourceManager;
class Session;
} // namespace core
namespace engine::ui
{
class Button;
}
namespace menuui
{
class WindowManager;
}
namespace scripting
{
class CommandManager;
}
namespace state
{
class EntityManager;
}
namespace staticmodel
{
class Mod;
}
namespace systems
{
class ReplaySystem;
}

namespace wincontrollers
{

class ObjectivesController : public WindowController
{
public:
  // What the window reads and drives; all must outlive it. The frames may be null (no scaling).
  struct Services
  {
    state::EntityManager& store;
    core::Session& session;
    core::PlayerManager& players;
    systems::ReplaySystem& replay;
    core::ResourceManager& resources;
    const staticmodel::Mod& mod;
    const art::Frames* frames = nullptr;
  };

  // Registers "objectivesContinue" and "objectivesCancel" and fills the window.
  ObjectivesController(engine::Node* root, scripting::CommandManager& commandManager,
                       menuui::WindowManager& windowManager, const Services& services);
  ~ObjectivesController() override;

  engine::Node* rootNode() override { return root; }

  // Offers "continueButton" in place of "backButton" (the greeting of a newly loaded scenario).
  void showContinueButton();
  // At the end of the battle: the report and the score screen; before it: back to the battle.
  void objectivesContinue();
  // The window's cancel (Escape): before the end of the battle it closes the window; at the end it leads
  // on as Continue does.
  void objectivesCancel();

private:
  void fill();

  engine::Node* root;
  scripting::CommandManager& commandManager;
  menuui::WindowManager& windowManager;
  Services s;
  engine::ui::Button* viewReplayButton = nullptr;
  engine::ui::Button* skipReplayButton = nullptr;
};

} // namespace wincontrollers
