// Lets scripts set control texts and show or hide controls, records what they set in the world's
// ScriptUI component (so that it is saved with the game) and applies the record to the windows
// again at the first step after a scenario or saved game has loaded.
#pragma once

#include "game/systems/System.h"

#include <cstdint>
#include <string>

namespace state
{
class EntityManager;
}
namespace menuui
{
class WindowManager;
}
namespace scripting
{
class CommandManager;
}

namespace systems
{

class ScriptUISystem final : public System
{
public:
  // Registers "setControlText", "showControl" and "hideControl".
  ScriptUISystem(state::EntityManager& entities, menuui::WindowManager& windows,
                 scripting::CommandManager& commands);
  // Removes its commands.
  ~ScriptUISystem();
  ScriptUISystem(const ScriptUISystem&) = delete;
  ScriptUISystem& operator=(const ScriptUISystem&) = delete;

  // Applies the recorded interface state once a load has asked for it.
  void update(bool moreStepsFollow, float dt) override;
  // A scenario or saved game has loaded: its recorded state is applied at the next update.
  void scenarioLoaded(const staticmodel::World& world) override
  {
    (void)world;
    pending = true;
  }

  void reset() override {}
  void entityRemoved(uint32_t entity) override { (void)entity; }
  void gameClosed() override {}

private:
  void setControlText(const std::string& window, const std::string& control, const std::string& text);
  void setVisibility(const std::string& window, const std::string& control, bool visible);

  state::EntityManager& entities;
  menuui::WindowManager& windows;
  scripting::CommandManager& commands;
  bool pending = false;
};

} // namespace systems
