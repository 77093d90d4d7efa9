/*
 * Turns script text into triggers and runs them when game events arrive. The constructor feeds the
 * tokens of two files through one Reader, a state machine that collects tokens up to a separator
 * and builds a condition or a command from them. Finished triggers are owned by triggerList and
 * indexed per event by plain pointers. onEvent walks the event's list, and Trigger::fire tests the
 * conditions and hands the actions to the CommandManager. One EvalContext is shared by the
 * triggers of an event, and the turn counter's state cuts both loops short.
 */
#include "game/scripting/Script.h"

#include "game/components/ScriptComponent.h"
#include "game/components/TurnCounterComponent.h"
#include "game/core/log/Logger.h"
#include "game/scripting/CommandManager.h"
#include "game/scripting/ExpressionParser.h"
#include "game/scripting/QueryManager.h"
#include "game/scripting/Scanner.h"
#include "game/state/EntityManager.h"
#include "game/utils/Paths.h"
#include "game/utils/Strings.h"

#include <fmt/format.h>

#include <cstdio>
#include <utility>

namespace scripting
{

namespace
{

// Equals GAME_OVER in StateCommands.cpp, which victory and draw store in the counter's state; the
// two have to change together.
constexpr uint32_t gameOverState = 2;

// Takes whichever entry the map yields first, so it suits types with one instance in the world.
// The cast is unchecked: T must be the class stored under type.
template <class T> T* firstComponent(const state::EntityManager& entities, components::ComponentType type)
{
  const auto& map = entities.componentMap(type);
  return map.empty() ? nullptr : static_cast<T*>(map.begin()->second.get());
}

const components::TurnCounterComponent* turnCounter(const state::EntityManager& entities)
{
  return firstComponent<components::TurnCounterComponent>(entities, components::TurnCounter);
}

// A missing counter gives false here, so fire and onEvent test for the counter separately.
bool isGameOver(const state::EntityManager& entities)
{
  const components::TurnCounterComponent* counter = turnCounter(entities);
  return counter != nullptr && counter->state == gameOverState;
}

// The file's bytes, or why they could not be read.
struct FileText
{
  bool opened = false;
  bool read = false;
  std::string why;
};

// The file is closed before the first token is asked for, so the tokens must come from what
// beginScanFile took in.
FileText beginFile(Scanner& scanner, const std::string& path)
{
  FileText result;
  std::FILE* file = std::fopen(path.c_str(), "rb");
  if (file == nullptr)
    return result;
  result.opened = true;
  result.read = scanner.beginScanFile(file);
  result.why = scanner.readError();
  std::fclose(file);
  return result;
}

} // namespace

// Reads the token stream of both files into triggers.
class Script::Reader
{
public:
  Reader(Script& script, const QueryManager& queries) : script(script), queries(queries) {}

  // Reads one file's tokens; false when an error stopped the reading.
  bool read(Scanner& scanner)
  {
    for (;;)
    {
      const int32_t type = scanner.nextToken();
      // END leaves state, trigger and collected alone, so a trigger left open by the first file
      // goes on in the second.
      if (type == END)
        return true;
      handle(type, scanner);
      if (script.errorText)
        return false;
    }
  }

  bool inTrigger() const { return state != State::TopLevel; }

private:
  enum class State
  {
    TopLevel,
    TriggerEvents,
    ReadingConditions,
    ConditionsEnded,
    ReadingActions
  };

  void fail(const Scanner& scanner, const std::string& message)
  {
    script.errorText = fmt::format("Line {}, col {}: {}", scanner.scanLine(), scanner.scanColumn(), message);
  }

  // The tokens of the current condition or command, laid out for a reader of the script.
  std::string collectedTable() const
  {
    std::vector<std::vector<std::string>> rows{{"TokenType", "Value"}};
    for (const Token& token : collected)
    {
      std::string value;
      if (token.type == IDENTIFIER || token.type == QUOTEDSTRING)
        value = token.text;
      else if (token.type == FLOATNUMBER)
        value = fmt::format("{:.6f}", token.value);
      else if (token.type == INTNUMBER)
        value = fmt::format("{:.0f}", token.value);
      rows.push_back({tokenTypeName(token.type), value});
    }
    return z2d::utils::formatTable(rows, z2d::utils::RightAlignedColumns{});
  }

  void handle(int32_t type, const Scanner& scanner)
  {
    // Tested ahead of the state, so an invalid token is an error wherever it stands. The table
    // shows the current statement's tokens, as collected is cleared when a statement ends.
    if (type == INVALID)
    {
      fail(scanner, fmt::format("Did not expect '{}'\n\nThis is how the script parser understood recent "
                                "tokens:\n{}\n",
                                scanner.tokenText(), collectedTable()));
      return;
    }
    switch (state)
    {
    case State::TopLevel:
      if (type != TRIGGERNAME)
      {
        fail(scanner, fmt::format("State TopLevel, did not expect token {}", tokenTypeName(type)));
        return;
      }
      trigger = std::make_unique<Trigger>(scanner.makeToken(type).text, script.commands, script.entities);
      state = State::TriggerEvents;
      return;
    case State::TriggerEvents:
      // The state stays put after an event, so several can follow one another. CONDITIONS may be
      // left out, which leaves an empty condition list, and that counts as holding.
      if (type == EVENTIDENTIFIER)
        addEvent(scanner);
      else if (type == CONDITIONS)
        state = State::ReadingConditions;
      else if (type == ACTIONS)
        state = State::ReadingActions;
      else
        fail(scanner, fmt::format("State TriggerEvents, did not expect token {}", tokenTypeName(type)));
      return;
    case State::ReadingConditions:
      // Both separators close a condition: "a && b;" becomes two trees in conditionList, which
      // fire joins by stopping at the first false one.
      if (type == SEMICOLON || type == DOUBLEAND)
      {
        endCondition(scanner);
        if (type == SEMICOLON)
          state = State::ConditionsEnded;
        return;
      }
      collected.push_back(scanner.makeToken(type));
      return;
    case State::ConditionsEnded:
      if (type == ACTIONS)
      {
        state = State::ReadingActions;
        return;
      }
      // A trigger without actions does nothing: it is dropped with the token.
      trigger.reset();
      state = State::TopLevel;
      return;
    case State::ReadingActions:
      if (type == SEMICOLON)
        endAction(scanner);
      else if (type == RCPAREN)
        completeTrigger(scanner);
      else
        collected.push_back(scanner.makeToken(type));
      return;
    }
  }

  void addEvent(const Scanner& scanner)
  {
    const std::string& name = scanner.tokenText();
    // COUNT itself is included, matching the COUNT + 1 lists of triggersByEvent. An event named
    // twice is stored twice and makes the trigger fire twice.
    for (int32_t index = 0; index <= events::COUNT; ++index)
    {
      if (name == EventManager::eventName(index))
      {
        trigger->eventList.push_back(index);
        return;
      }
    }
    fail(scanner, fmt::format("Unrecognised event '{}'", name));
  }

  void endCondition(const Scanner& scanner)
  {
    std::string message;
    std::size_t consumed = 0;
    ExprPtr tree =
        parseExpression(queries, collected.data(), collected.data() + collected.size(), message, consumed);
    collected.clear();
    if (!message.empty())
    {
      fail(scanner, message);
      return;
    }
    // A null tree without a message is no error; it just adds no condition.
    if (tree)
      trigger->conditionList.push_back(std::move(tree));
  }

  void endAction(const Scanner& scanner)
  {
    if (collected.empty())
      return;
    // Has to come before the Command is built from these tokens, as the statement itself does not
    // say which trigger it belongs to.
    rewriteSetVar(collected, trigger->triggerName);
    std::string message;
    auto command = std::make_unique<Command>(collected, queries, message);
    collected.clear();
    if (!message.empty())
    {
      fail(scanner, message);
      return;
    }
    trigger->actionList.push_back(std::move(command));
  }

  void completeTrigger(const Scanner& scanner)
  {
    if (!collected.empty())
    {
      // A last action without its ";" would otherwise vanish without a trace.
      logger_log(LOG_LEVEL_WARNING, "Script: trigger '%s' ignores the tokens after its last ';' (line %d)",
                 trigger->triggerName.c_str(), static_cast<int>(scanner.scanLine()));
      collected.clear();
    }
    // The pointers are taken before the move empties trigger. They stay valid as triggerList
    // grows, since moving a unique_ptr leaves the object where it is.
    for (int32_t event : trigger->eventList)
      script.triggersByEvent[static_cast<std::size_t>(event)].push_back(trigger.get());
    script.triggerList.push_back(std::move(trigger));
    state = State::TopLevel;
  }

  Script& script;
  const QueryManager& queries;
  State state = State::TopLevel;
  std::unique_ptr<Trigger> trigger;
  std::vector<Token> collected;
};

Trigger::Trigger(std::string name, CommandManager& commands, state::EntityManager& entities)
    : triggerName(std::move(name)), commands(commands), entities(entities)
{
}

void Trigger::fire(EvalContext& context) const
{
  context.variables = nullptr;
  if (auto* ui = firstComponent<components::ScriptComponent>(entities, components::ScriptUI))
  {
    // Unlike operator[], find adds no entry for a trigger without variables. The pointer refers to
    // the component's own data, so values that setTriggerVar writes there show through it.
    auto found = ui->variables.find(triggerName);
    if (found != ui->variables.end())
      context.variables = &found->second;
  }
  bool holds = true;
  for (const ExprPtr& condition : conditionList)
  {
    if (!condition->evalBool(context))
    {
      holds = false;
      break;
    }
  }
  // Without a counter isGameOver is false, so its absence has to be tested here or the actions
  // would run.
  if (holds && turnCounter(entities) != nullptr)
  {
    for (const auto& action : actionList)
    {
      // Asked before each action because the previous one, such as victory, may have ended the
      // game.
      if (isGameOver(entities))
        break;
      commands.execute(*action, context);
    }
  }
  context.variables = nullptr;
}

Script::Script(const std::string& path, CommandManager& commands, const QueryManager& queries,
               state::EntityManager& entities, std::string name)
    : commands(commands), entities(entities), scriptName(std::move(name))
{
  Reader reader(*this, queries);
  Scanner scanner;
  const FileText own = beginFile(scanner, path);
  if (!own.opened)
  {
    errorText = fmt::format("Can't open file: {}", path);
    return;
  }
  if (!own.read)
  {
    errorText = fmt::format("Can't read file: {} ({})", path, own.why);
    return;
  }
  const bool readOn = reader.read(scanner);
  // Ends this scan even after an error, and before the scanner is started on the global file.
  scanner.endScan();
  if (readOn)
  {
    const std::string global = z2d::utils::bundleDirectory() + "data/scripts/global.script";
    if (!z2d::utils::fileExists(global))
    {
      // A missing or unreadable global script costs a warning; the scenario's own triggers stay
      // usable.
      logger_log(LOG_LEVEL_WARNING, "Missing file: %s", global.c_str());
    }
    else if (const FileText shared = beginFile(scanner, global); !shared.opened || !shared.read)
    {
      logger_log(LOG_LEVEL_WARNING, "Can't open: %s", global.c_str());
    }
    else
    {
      // The result can be ignored because a failure has already set errorText.
      reader.read(scanner);
      scanner.endScan();
    }
  }
  // Checked once after both files; an earlier error keeps its more exact message.
  if (!errorText && reader.inTrigger())
    errorText = "Error: Premature end of file.";
}

Script::~Script() = default;

const std::vector<const Trigger*>& Script::triggersFor(int32_t event) const
{
  // Static, so the returned reference outlives the call.
  static const std::vector<const Trigger*> none;
  if (event < 0 || event > events::COUNT)
    return none;
  return triggersByEvent[static_cast<std::size_t>(event)];
}

void Script::onEvent(const EventData& event, const EventDescriptor& descriptor)
{
  const std::vector<const Trigger*>& list = triggersFor(event.event);
  const bool actionCompleted = event.event == events::ActionCompleted;
  // A completed action is always checked for the end of the game, with or without triggers of its
  // own, so that the game is saved once it is over.
  if (list.empty() && !actionCompleted)
    return;
  if (turnCounter(entities) == nullptr)
    return;
  EvalContext context;
  context.event = &event;
  context.descriptor = &descriptor;
  for (const Trigger* trigger : list)
  {
    if (isGameOver(entities))
      break;
    trigger->fire(context);
  }
  // Runs after the triggers, so a victory that one of them declared on this event is saved at
  // once. The flag is set before the command so that an ActionCompleted raised while it runs
  // cannot save again.
  if (actionCompleted && !gameOverHandled && isGameOver(entities))
  {
    gameOverHandled = true;
    commands.execute(Command("autosave"), context);
  }
}

void Script::rewriteSetVar(std::vector<Token>& statement, const std::string& trigger)
{
  // In trigger T, setVar(a, 5) is six tokens: setVar ( a , 5 ). Inserting two at index 2, just
  // past the bracket, gives the eight tokens setTriggerVar ( "T" , a , 5 ). The size is tested
  // first so that front() is not called on an empty list.
  if (statement.size() < 6 || statement.front().text != "setVar")
    return;
  statement.front().text = "setTriggerVar";
  Token name;
  name.type = QUOTEDSTRING;
  name.text = trigger;
  Token comma;
  comma.type = COMMA;
  statement.insert(statement.begin() + 2, {name, comma});
}

} // namespace scripting
