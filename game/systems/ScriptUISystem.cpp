/*
 * Three script commands write to the ScriptUI component and to the windows in the same call, which
 * keeps record and screen in step. The record maps window to control to property, with visibility
 * held as the text 1 or 0. After scenarioLoaded has set the pending flag, the next update replays
 * the whole record once; other updates return at once.
 */
#include "game/systems/ScriptUISystem.h"

#include "game/components/ScriptComponent.h"
#include "game/core/log/Logger.h"
#include "game/menuui/WindowManager.h"
#include "game/scripting/CommandManager.h"
#include "game/state/EntityManager.h"

#include <stdexcept>

namespace systems
{

namespace
{

// Takes the first entry of the component map, so one ScriptUI component is expected in the world;
// null when there is none.
components::ScriptComponent* scriptUI(const state::EntityManager& entities)
{
  const auto& map = entities.componentMap(components::ScriptUI);
  return map.empty() ? nullptr : static_cast<components::ScriptComponent*>(map.begin()->second.get());
}

} // namespace

ScriptUISystem::ScriptUISystem(state::EntityManager& entities, menuui::WindowManager& windows,
                               scripting::CommandManager& commands)
    : entities(entities), windows(windows), commands(commands)
{
  commands.registerCommandSSS(
      "setControlText",
      [this](const std::string& window, const std::string& control, const std::string& text)
      { setControlText(window, control, text); },
      "", this);
  commands.registerCommandSS(
      "showControl",
      [this](const std::string& window, const std::string& control) { setVisibility(window, control, true); },
      "", this);
  commands.registerCommandSS(
      "hideControl",
      [this](const std::string& window, const std::string& control)
      { setVisibility(window, control, false); },
      "", this);
}

ScriptUISystem::~ScriptUISystem()
{
  // The registered lambdas capture this, so they must not outlive the system.
  commands.removeOwner(this);
}

void ScriptUISystem::setControlText(const std::string& window, const std::string& control,
                                    const std::string& text)
{
  components::ScriptComponent* ui = scriptUI(entities);
  // Without a component the window is left alone too, whereas setVisibility still changes the
  // window and only skips the record.
  if (ui == nullptr)
    return;
  ui->controls[window][control][components::ScriptComponent::Text] = text;
  windows.setControlText(window, control, text);
}

void ScriptUISystem::setVisibility(const std::string& window, const std::string& control, bool visible)
{
  if (components::ScriptComponent* ui = scriptUI(entities))
    ui->controls[window][control][components::ScriptComponent::Visible].assign(1, visible ? '1' : '0');
  windows.setControlVisibility(window, control, visible);
}

void ScriptUISystem::update(bool, float)
{
  if (!pending)
    return;
  if (const components::ScriptComponent* ui = scriptUI(entities))
  {
    for (const auto& [window, controls] : ui->controls)
    {
      for (const auto& [control, properties] : controls)
      {
        for (const auto& [property, value] : properties)
        {
          if (property == components::ScriptComponent::Visible)
          {
            // Stays false when the value can't be parsed, so such a control is hidden. The
            // exception is caught here for each value, and the rest of the record is still
            // applied.
            bool visible = false;
            try
            {
              visible = std::stoi(value) == 1;
            }
            catch (const std::exception& error)
            {
              logger_log(LOG_LEVEL_WARNING, "Can't parse UI state: %s", error.what());
            }
            windows.setControlVisibility(window, control, visible);
          }
          else if (property == components::ScriptComponent::Text)
          {
            windows.setControlText(window, control, value);
          }
        }
      }
    }
  }
  // Cleared even when no component was found, so a load without a record is not tried again each
  // step.
  pending = false;
}

} // namespace systems
