// A scenario's trigger script: triggers that listen to game events, check their conditions and run
// their actions as commands. Read from the scenario's own script and then the mod's global script,
// as one stream; installed on the event bus as its script sink.
#pragma once

#include "game/scripting/Command.h"
#include "game/scripting/EventManager.h"
#include "game/scripting/Expr.h"

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace state
{
class EntityManager;
}

namespace scripting
{

class CommandManager;
class QueryManager;

class Trigger
{
public:
  Trigger(std::string name, CommandManager& commands, state::EntityManager& entities);

  // Evaluates the conditions in order and, when all hold, runs the actions; stops as soon as the
  // game is over.
  void fire(EvalContext& context) const;

  const std::string& name() const { return triggerName; }
  const std::vector<ExprPtr>& conditions() const { return conditionList; }
  const CommandList& actions() const { return actionList; }
  // The events listened to, in the order written, duplicates kept.
  const std::vector<int32_t>& events() const { return eventList; }

private:
  friend class Script;

  std::string triggerName;
  std::vector<int32_t> eventList;
  std::vector<ExprPtr> conditionList;
  CommandList actionList;
  CommandManager& commands;
  state::EntityManager& entities;
};

class Script final : public ScriptSink
{
public:
  // Reads the scenario's script file at path, then data/scripts/global.script of the bundle. On
  // failure error() holds the message; such a script must not be used.
  Script(const std::string& path, CommandManager& commands, const QueryManager& queries,
         state::EntityManager& entities, std::string name);
  ~Script();
  Script(const Script&) = delete;
  Script& operator=(const Script&) = delete;

  // Fires the triggers of the event in file order (the scenario's before the global ones).
  void onEvent(const EventData& event, const EventDescriptor& descriptor) override;

  // The reading error, or null when the script read cleanly.
  const char* error() const { return errorText ? errorText->c_str() : nullptr; }
  // The name the state gave the script (written back into saved states).
  const std::string& name() const { return scriptName; }
  // Every trigger in file order.
  const std::vector<std::unique_ptr<Trigger>>& triggers() const { return triggerList; }
  // The triggers listening to an event, in the order they were completed.
  const std::vector<const Trigger*>& triggersFor(int32_t event) const;

  // Rewrites setVar(name, value) in the trigger named trigger into
  // setTriggerVar("trigger", name, value); statements shorter than six tokens stay as written.
  static void rewriteSetVar(std::vector<Token>& statement, const std::string& trigger);

private:
  class Reader;

  CommandManager& commands;
  state::EntityManager& entities;
  std::array<std::vector<const Trigger*>, events::COUNT + 1> triggersByEvent;
  std::vector<std::unique_ptr<Trigger>> triggerList;
  std::optional<std::string> errorText;
  std::string scriptName;
  // Autosave runs once, on the first completed action after the game ended.
  bool gameOverHandled = false;
};

} // namespace scripting
