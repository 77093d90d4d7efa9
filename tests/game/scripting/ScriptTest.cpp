/*
 * Writes small scripts to a temporary folder, has them read, and compares the result: error texts,
 * the triggers as read, or the text their actions leave behind. The fixture registers its own
 * commands, which record into said or change the components of a world entity, so most tests raise
 * an event on the bus and then look at said. load connects the script it reads to the bus as its
 * sink, while errorOf looks only at reading. Variables live in the ScriptComponent of the store
 * and not in a script, so they outlast one script and are seen by the next.
 */
#include "game/scripting/Script.h"

#include "LogCapture.h"
#include "engine/device/FileUtilsApple.h"
#include "game/components/ScriptComponent.h"
#include "game/components/TurnCounterComponent.h"
#include "game/scripting/CommandManager.h"
#include "game/scripting/QueryManager.h"
#include "game/state/EntityFactory.h"
#include "game/state/EntityManager.h"
#include "game/systems/SystemManager.h"
#include "tests/support/ScopedEnv.h"
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace scripting;

namespace
{

// The world entity made in the constructor carries the turn counter, which starts in state 1, and
// the script variables. Triggers fire in state 1; the end command moves the counter to 2, which
// stops them.
class ScriptTest : public ::testing::Test
{
protected:
  // All members are built before this body runs, so the commands may capture this and use store,
  // bus and said although they are declared further down.
  ScriptTest()
  {
    engine::FileUtilsApple::installShared();
    const uint32_t world = store.createEntity();
    auto counter = std::make_unique<components::TurnCounterComponent>();
    counter->state = 1;
    store.addComponent(std::move(counter), world);
    store.addComponent(std::make_unique<components::ScriptComponent>(), world);

    // Leaves the evaluated argument as text, so the order and number of entries in said show which
    // actions ran.
    commands.registerCommandS(
        "say", [this](const std::string& text) { said.push_back(text); }, "", nullptr);
    // Ends the game from inside an action list, which lets a test see what becomes of the actions
    // still waiting behind it.
    commands.registerCommand(
        "end", [this] { turnCounter()->state = 2; }, "", nullptr);
    // Only counts, so a test can tell one save from two without a file being written.
    commands.registerCommand(
        "autosave", [this] { ++autosaves; }, "", nullptr);
    commands.registerCommandSSS(
        "setTriggerVar",
        [this](const std::string& trigger, const std::string& name, const std::string& value)
        {
          said.push_back("set " + trigger + "." + name + "=" + value);
          // operator[] creates the trigger's table on its first write. Until then the trigger has
          // none, a difference that SetVarIsRewrittenForItsTrigger relies on.
          ui()->variables[trigger][name] = value;
        },
        "", nullptr);
    // Raises from inside a running action, so the bus is entered a second time before the first
    // raise has returned. Scripts read the 7 as entityID and the 8 as attackerID.
    commands.registerCommand(
        "raiseDestroyed", [this] { bus.raise(EventDataUU(events::EntityDestroyed, 7, 8)); }, "", nullptr);
    queries.addQuery("always", QueryCallable([] { return 1.0f; }));
  }

  components::TurnCounterComponent* turnCounter()
  {
    // Requires that a turn counter exists: with an empty map begin() equals end() and must not be
    // dereferenced. The first entry is enough because the constructor adds just one.
    return static_cast<components::TurnCounterComponent*>(
        store.componentMap(components::TurnCounter).begin()->second.get());
  }
  components::ScriptComponent* ui()
  {
    return static_cast<components::ScriptComponent*>(
        store.componentMap(components::ScriptUI).begin()->second.get());
  }

  // Writes the scenario's script (and the global one, when given) and reads them.
  std::unique_ptr<Script> load(const std::string& text, const char* global = nullptr)
  {
    // The files must be on disk before the Script is constructed, since its constructor does the
    // reading.
    folder.writeFile("scenario/test.script", text);
    // Null writes no global file, while an empty string makes an empty one, which adds no triggers
    // and causes no error.
    if (global != nullptr)
      folder.writeFile("bundle/data/scripts/global.script", global);
    auto script = std::make_unique<Script>(folder.path("scenario/test.script"), commands, queries, store,
                                           "test.script");
    // The bus gets a plain pointer and the caller gets the ownership, so the script has to stay
    // alive while events are raised.
    bus.setScriptSink(script.get());
    return script;
  }

  std::string errorOf(const std::string& text)
  {
    std::unique_ptr<Script> script = load(text, "");
    // The script is destroyed when this method returns, so the bus lets go of it first.
    bus.setScriptSink(nullptr);
    // The text is copied into the returned string before the script goes. A script read without
    // error gives an empty string, so an expected error that fails to appear shows up as a plain
    // mismatch.
    return script->error() != nullptr ? script->error() : "";
  }

  // The order from here on matters, as members are built in the order of declaration: bundle needs
  // the folder's path, store needs systemManager and entityFactory, and commands needs queries.
  testsupport::TempFolder folder{"script"};
  testsupport::ScopedEnv bundle{"BUNDLE_DIR", folder.path("bundle")};
  systems::SystemManager systemManager;
  state::EntityFactory entityFactory;
  state::EntityManager store{systemManager, entityFactory};
  QueryManager queries;
  CommandManager commands{queries};
  EventManager bus;
  std::vector<std::string> said;
  int autosaves = 0;
};

struct ErrorCase
{
  const char* script;
  const char* error;
};

} // namespace

TEST_F(ScriptTest, ReadingErrors)
{
  // The column is where the token that revealed the error ends: startTurn spans columns 14 to 22,
  // so 22 is reported. Some errors surface only at the closing semicolon: nope ends at column 52,
  // but the message says 56. Event names are case-sensitive, conditions must stand before actions,
  // and a text that just stops gets no position. An unexpected character also lists the tokens
  // gathered so far; after "a > 1 && b" that is only b, because && closes a condition.
  const ErrorCase cases[] = {
      {"trigger(\"T\", startTurn) { actions = { say(1); } }",
       "Line 1, col 22: Unrecognised event 'startTurn'"},
      {"trigger(\"T\", StartTurn) { }", "Line 1, col 27: State TriggerEvents, did not expect token RCPAREN"},
      {"trigger(\"T\", StartTurn) { actions = { say(1); } conditions = { return 1; } }",
       "Line 1, col 72: Command: first token was CONDITIONS, not an identifier."},
      {"trigger(\"T\", StartTurn) { conditions = { return a; b; } actions = { say(1); } }",
       "Line 1, col 53: State TopLevel, did not expect token SEMICOLON"},
      {"trigger(\"T\", StartTurn) {\n  actions = { say(1);", "Error: Premature end of file."},
      {"say(1);", "Line 1, col 3: State TopLevel, did not expect token IDENTIFIER"},
      {"trigger(\"T\", StartTurn) { conditions = { return nope(1); } actions = { say(1); } }",
       "Line 1, col 56: Can't parse expression: unrecognised identifier nope"},
      {"trigger(\"T\", StartTurn) { actions = { say 2; } }",
       "Line 1, col 44: Command: Expected ( after identifier"},
      {"trigger(\"T\", StartTurn) { conditions = { return a > 1 && b # 2; } actions = { say(1); } }",
       "Line 1, col 60: Did not expect '#'\n\nThis is how the script parser understood recent tokens:\n"
       "TokenType  Value\nIDENTIFIER b\n\n"},
      {"trigger(\"T\", StartTurn) {\n  actions = { say(\"x\", 2.5, 3, y) & }\n}",
       "Line 2, col 35: Did not expect '&'\n\nThis is how the script parser understood recent tokens:\n"
       "TokenType    Value\nIDENTIFIER   say\nLPAREN       \nQUOTEDSTRING x\nCOMMA        \n"
       "FLOATNUMBER  2.500000\nCOMMA        \nINTNUMBER    3\nCOMMA        \nIDENTIFIER   y\nRPAREN       "
       "\n\n"},
  };
  for (const ErrorCase& c : cases)
    EXPECT_EQ(errorOf(c.script), c.error) << c.script;
}

TEST_F(ScriptTest, FilesThatCannotBeReadFailTheLoad)
{
  // Built directly and not through load, which would write a file first.
  Script missing(folder.path("nothing.script"), commands, queries, store, "nothing.script");
  ASSERT_NE(missing.error(), nullptr);
  EXPECT_EQ(std::string(missing.error()), "Can't open file: " + folder.path("nothing.script"));
  EXPECT_TRUE(missing.triggers().empty());

  // A folder opens but cannot be read: the load fails with a message instead of ending the process.
  folder.writeFile("folder.script/x", "");
  // The path is a directory now, made by writing x inside it.
  Script unreadable(folder.path("folder.script"), commands, queries, store, "folder.script");
  ASSERT_NE(unreadable.error(), nullptr);
  EXPECT_EQ(std::string(unreadable.error()),
            "Can't read file: " + folder.path("folder.script") + " (read error)");
}

TEST_F(ScriptTest, TriggersAsRead)
{
  std::unique_ptr<Script> script = load("// objectives\n"
                                        "trigger(\"Hold\", StartTurn, EntityDestroyed, StartTurn) {\n"
                                        "  conditions = { return always() && 1 < 2; }\n"
                                        "  actions = { ; say(\"a\");; say(b); }\n"
                                        "}\n"
                                        "trigger(\"NoActions\", StartTurn) { conditions = { return 1; } }\n"
                                        "trigger(\"Last\", COUNT) { actions = { say(c); } }\n",
                                        "");
  ASSERT_EQ(script->error(), nullptr);
  EXPECT_EQ(script->name(), "test.script");
  // NoActions is dropped because it has nothing to run, which leaves two of the three triggers.
  ASSERT_EQ(script->triggers().size(), 2u);
  const Trigger& hold = *script->triggers()[0];
  EXPECT_EQ(hold.name(), "Hold");
  EXPECT_EQ(hold.events(),
            (std::vector<int32_t>{events::StartTurn, events::EntityDestroyed, events::StartTurn}));
  // The && splits the returned expression into two conditions, always() and 1 < 2.
  EXPECT_EQ(hold.conditions().size(), 2u);
  // The stray semicolons produce no empty actions.
  ASSERT_EQ(hold.actions().size(), 2u);
  EXPECT_EQ(hold.actions()[1]->name(), "say");
  // An event listed twice is kept twice, so the same trigger is found two times.
  EXPECT_EQ(script->triggersFor(events::StartTurn), (std::vector<const Trigger*>{&hold, &hold}));
  // COUNT is accepted as an event name in a script, so triggersFor has to answer for it too.
  EXPECT_EQ(script->triggersFor(events::COUNT).size(), 1u);
  EXPECT_TRUE(script->triggersFor(events::EndTurn).empty());
}

// B stays silent because its condition gives 2: being non-zero is not enough. C reads the ids of
// the event being handled, so the raise with 7 and 8 passes and the one with 7 and 9 does not. Its
// entityID + 1 is said as 8.000000, since arithmetic yields a decimal text.
TEST_F(ScriptTest, DuplicateEventsFireTwiceAndConditionsGate)
{
  std::unique_ptr<Script> script =
      load("trigger(\"A\", StartTurn, StartTurn) { actions = { say(\"a\"); } }\n"
           "trigger(\"B\", StartTurn) { conditions = { return 2; } actions = { "
           "say(\"b\"); } }\n"
           "trigger(\"C\", EntityDestroyed) { conditions = { return entityID == 7 && "
           "attackerID == 8; } actions = { say(entityID + 1); } }\n",
           "");
  ASSERT_EQ(script->error(), nullptr);
  bus.raise(EventData(events::StartTurn));
  bus.raise(EventDataUU(events::EntityDestroyed, 7, 8));
  bus.raise(EventDataUU(events::EntityDestroyed, 7, 9));
  EXPECT_EQ(said, (std::vector<std::string>{"a", "a", "8.000000"}));
}

TEST_F(ScriptTest, ScenarioTriggersFireBeforeGlobalOnes)
{
  std::unique_ptr<Script> script =
      load("trigger(\"Own\", StartTurn) { actions = { say(\"own\"); } }\n",
           "trigger(\"Global\", StartTurn) { actions = { say(\"global\"); } }\n");
  ASSERT_EQ(script->error(), nullptr);
  // The triggers of both files are held by the one script.
  EXPECT_EQ(script->triggers().size(), 2u);
  bus.raise(EventData(events::StartTurn));
  EXPECT_EQ(said, (std::vector<std::string>{"own", "global"}));
}

TEST_F(ScriptTest, MissingOrUnreadableGlobalScriptOnlyWarns)
{
  scriptingtest::LogCapture log;
  // The global script is looked up below BUNDLE_DIR, which the fixture points at this folder.
  const std::string global = folder.path("bundle") + "/data/scripts/global.script";
  {
    std::unique_ptr<Script> script = load("trigger(\"Own\", StartTurn) { actions = { say(\"own\"); } }\n");
    EXPECT_EQ(script->error(), nullptr);
    EXPECT_EQ(script->triggers().size(), 1u);
    EXPECT_TRUE(log.contains("warning : Missing file: " + global + "\n"));
    // Must be checked before the second load, because the log keeps its lines and that load adds
    // this very text.
    EXPECT_FALSE(log.contains("Can't open"));
  }
  // Puts a directory where the file belongs: the path now exists, so the warning changes from
  // missing to one that can't be opened.
  folder.writeFile("bundle/data/scripts/global.script/inside", "");
  std::unique_ptr<Script> script = load("trigger(\"Own\", StartTurn) { actions = { say(\"own\"); } }\n");
  EXPECT_EQ(script->error(), nullptr);
  EXPECT_EQ(script->triggers().size(), 1u);
  EXPECT_TRUE(log.contains("warning : Can't open: " + global + "\n"));
}

// The end command runs between two actions, so "after" is skipped in the same list and Later is
// skipped for the same event. The second StartTurn finds the game already over. Nothing is saved,
// as no ActionCompleted is raised.
TEST_F(ScriptTest, GameOverStopsActionsAndTriggers)
{
  std::unique_ptr<Script> script =
      load("trigger(\"Win\", StartTurn) { actions = { say(\"before\"); end(); say(\"after\"); } }\n"
           "trigger(\"Later\", StartTurn) { actions = { say(\"later\"); } }\n",
           "");
  bus.raise(EventData(events::StartTurn));
  bus.raise(EventData(events::StartTurn));
  EXPECT_EQ(said, std::vector<std::string>{"before"});
  EXPECT_EQ(autosaves, 0);
}

// The end of the game is noticed on a completed action even when no trigger listens to it, and the
// game is saved once.
TEST_F(ScriptTest, CompletedActionAfterGameOverSavesOnce)
{
  std::unique_ptr<Script> script = load("trigger(\"Win\", EndTurn) { actions = { end(); } }\n", "");
  // A completed action while the game is still running must not save.
  bus.raise(EventData(events::ActionCompleted));
  EXPECT_EQ(autosaves, 0);
  bus.raise(EventData(events::EndTurn));
  bus.raise(EventData(events::StartTurn));
  EXPECT_EQ(autosaves, 0);
  // Neither the EndTurn that ended the game nor the StartTurn after it has saved. The first
  // completed action does, and the second must not save again.
  bus.raise(EventData(events::ActionCompleted));
  bus.raise(EventData(events::ActionCompleted));
  EXPECT_EQ(autosaves, 1);
}

TEST_F(ScriptTest, NothingFiresWithoutATurnCounter)
{
  std::unique_ptr<Script> script = load("trigger(\"A\", StartTurn) { actions = { say(\"a\"); } }\n", "");
  // The key of the component map is the id of the entity that owns the component. turnCounter()
  // must not be called after this.
  store.removeComponent(store.componentMap(components::TurnCounter).begin()->first, components::TurnCounter);
  bus.raise(EventData(events::StartTurn));
  EXPECT_TRUE(said.empty());
}

TEST_F(ScriptTest, SetVarIsRewrittenForItsTrigger)
{
  std::unique_ptr<Script> script = load("trigger(\"T\", StartTurn) { actions = {\n"
                                        "  setVar(\"x\", 1); setVar(\"y\", x + 1); setVar(z); } }\n",
                                        "");
  ASSERT_EQ(script->error(), nullptr);
  // A setVar with two parameters is renamed while the script is read and gets the trigger's name
  // put in front, which makes three. With one parameter it is left as written.
  const CommandList& actions = script->triggers()[0]->actions();
  ASSERT_EQ(actions.size(), 3u);
  EXPECT_EQ(actions[0]->name(), "setTriggerVar");
  EXPECT_EQ(actions[0]->parameterCount(), 3u);
  EXPECT_EQ(actions[1]->name(), "setTriggerVar");
  EXPECT_EQ(actions[2]->name(), "setVar");
  EXPECT_EQ(actions[2]->parameterCount(), 1u);

  // The table did not exist when the trigger began: x reads as unresolved (0) within this firing.
  bus.raise(EventData(events::StartTurn));
  EXPECT_EQ(said[0], "set T.x=1.000000");
  // Here y is 0 + 1, although x was written by the action just before.
  EXPECT_EQ(said[1], "set T.y=1.000000");
  // From the next firing on, the trigger's own table is in use and updates are seen at once.
  said.clear();
  bus.raise(EventData(events::StartTurn));
  EXPECT_EQ(said[0], "set T.x=1.000000");
  // Now x resolves to 1.000000, so y becomes 1 + 1.
  EXPECT_EQ(said[1], "set T.y=2.000000");

  // A bare name that is a variable already stands for its value, also as the name to set.
  std::unique_ptr<Script> bare = load("trigger(\"T\", EndTurn) { actions = { setVar(x, 3); } }\n", "");
  // The new script sees the old values because its trigger is named T as well. So x stands for
  // 1.000000, and that text becomes the name of the variable being set.
  said.clear();
  bus.raise(EventData(events::EndTurn));
  EXPECT_EQ(said, std::vector<std::string>{"set T.1.000000=3.000000"});
}

TEST_F(ScriptTest, TriggersOfOneNameShareTheirVariables)
{
  // Set before the first event, so the table already exists when the trigger begins and n == 5
  // holds at once.
  ui()->variables["Same"]["n"] = "5";
  std::unique_ptr<Script> script = load(
      "trigger(\"Same\", StartTurn) { conditions = { return n == 5; } actions = { setVar(\"n\", n + 1); } }\n"
      "trigger(\"Same\", StartTurn) { actions = { say(n); } }\n"
      "trigger(\"Other\", StartTurn) { actions = { say(n); } }\n",
      "");
  bus.raise(EventData(events::StartTurn));
  // The second Same sees the 6 written a moment earlier during the same event. Other has no
  // variable n, so the bare name is said as text, whereas in arithmetic an unresolved name counts
  // as 0.
  EXPECT_EQ(said, (std::vector<std::string>{"set Same.n=6.000000", "6.000000", "n"}));
}

TEST_F(ScriptTest, ActionsMayRaiseEventsThatFireAtOnce)
{
  std::unique_ptr<Script> script =
      load("trigger(\"Outer\", StartTurn) { actions = { say(\"in\"); raiseDestroyed(); say(\"out\"); } }\n"
           "trigger(\"Inner\", EntityDestroyed) { actions = { say(entityID); } }\n",
           "");
  bus.raise(EventData(events::StartTurn));
  // The "7" stands in the middle because raise returns only after the inner trigger has run. A
  // bare entityID keeps its whole-number text, with no decimals.
  EXPECT_EQ(said, (std::vector<std::string>{"in", "7", "out"}));
}

TEST_F(ScriptTest, ScriptTextIsNeverAFormat)
{
  scriptingtest::LogCapture log;
  // Used as a printf format, %s and %d would read arguments that were not passed and %n would
  // write through one. The leftover %s among the actions causes a warning and not an error.
  std::unique_ptr<Script> script = load("trigger(\"%s%n%d\", StartTurn) { actions = { say(1); %s } }\n", "");
  // The trigger name and the tokens after the last ";" reach the log as plain text.
  ASSERT_EQ(script->error(), nullptr);
  EXPECT_TRUE(
      log.contains("warning : Script: trigger '%s%n%d' ignores the tokens after its last ';' (line 1)\n"));
}

TEST_F(ScriptTest, ConditionsNestedTooDeepRefuseTheScript)
{
  // Builds 300000 calls inside each other. The reader has to give up with a message, since
  // recursion to the full depth could exhaust the stack.
  std::string deep;
  for (int i = 0; i < 300000; ++i)
    deep += "always(";
  deep += "1";
  deep += std::string(300000, ')');
  const std::string head = "trigger(\"T\", StartTurn) { conditions = { return ";
  // The semicolon follows head and deep directly, and the error is placed on it, hence the + 1.
  EXPECT_EQ(errorOf(head + deep + "; } actions = { say(1); } }"),
            "Line 1, col " + std::to_string(head.size() + deep.size() + 1) +
                ": Can't parse expression: nested deeper than 256 levels.");
}

TEST_F(ScriptTest, AConditionOfAVeryLongChainIsJudgedAtEveryEvent)
{
  // Makes 300000 ones joined by 299999 plus signs. The chain is long but has no nested calls, so
  // the limit of 256 levels must not refuse it. The sum is exact even in a float, which holds
  // whole numbers up to 16777216.
  std::string chain = "1";
  for (int i = 1; i < 300000; ++i)
    chain += "+1";
  // U compares the same sum with 299999 and must stay silent, which shows that no term is lost.
  std::unique_ptr<Script> script = load("trigger(\"T\", StartTurn) { conditions = { return " + chain +
                                            " == 300000; } actions = { say(\"held\"); } }\n"
                                            "trigger(\"U\", StartTurn) { conditions = { return " +
                                            chain + " == 299999; } actions = { say(\"wrong\"); } }",
                                        "");
  ASSERT_EQ(script->error(), nullptr) << script->error();
  bus.raise(EventData(events::StartTurn));
  bus.raise(EventData(events::StartTurn));
  EXPECT_EQ(said, (std::vector<std::string>{"held", "held"}));
  // The local script is destroyed before the fixture's bus, so the bus drops its pointer first.
  bus.setScriptSink(nullptr);
}
