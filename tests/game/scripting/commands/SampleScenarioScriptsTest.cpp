// Every sample scenario names its trigger script, and every name its script uses resolves: commands
// to registered commands, sides to side entities, areas to areas of its map, templates to its
// spawnable templates, objectives to objective entities and trigger variables to triggers.

#include "game/menuui/WindowManager.h"
#include "game/scripting/CommandParser.h"
#include "game/scripting/Script.h"
#include "game/scripting/commands/StateCommands.h"
#include "game/systems/ScriptUISystem.h"
#include "tests/game/state/LoadedGame.h"
#include "tests/support/LogLines.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

namespace
{

using components::ComponentType;

// Walks the data folder to any depth and takes each state.json that lies below a scenarios folder.
// The sort is needed because directory iteration has no fixed order.
std::vector<std::string> sampleStates()
{
  std::vector<std::string> states;
  for (const auto& entry :
       std::filesystem::recursive_directory_iterator(std::string(TARVEL_BUNDLE_DIR) + "/data"))
  {
    const std::string path = entry.path().string();
    if (entry.path().filename() == "state.json" && path.find("/scenarios/") != std::string::npos)
      states.push_back(path);
  }
  std::sort(states.begin(), states.end());
  return states;
}

// What a literal argument of a command or query must name.
enum class Names
{
  Side,
  Area,
  Spawnable,
  Objective,
  Trigger
};

// One row says that the argument at index, counted from 0, of the named command or query must name
// something of the given kind.
struct Parameter
{
  const char* call;
  std::size_t index;
  Names names;
};

// A call with several such arguments has several rows, as spawnInArea does for 1 and 3. An
// argument without a row is not checked, so a new command that takes a name needs a row here.
const Parameter kParameters[] = {
    {"victory", 0, Names::Side},
    {"addReserves", 0, Names::Side},
    {"setObjectiveState", 0, Names::Objective},
    {"spawn", 1, Names::Spawnable},
    {"spawnInArea", 1, Names::Spawnable},
    {"spawnInArea", 3, Names::Area},
    {"spawnAtIDLocation", 1, Names::Spawnable},
    {"setAiDestinationArea", 1, Names::Area},
    {"setAiAvoidArea", 1, Names::Area},
    {"unitOfSideInArea", 0, Names::Area},
    {"unitOfSideInArea", 1, Names::Side},
    {"countUnitsOfSideInArea", 0, Names::Area},
    {"countUnitsOfSideInArea", 1, Names::Side},
    {"countUnitsOfSideOnMap", 0, Names::Side},
    {"entityInArea", 0, Names::Area},
    {"unoccupiedHexInArea", 0, Names::Area},
    {"lossesCount", 0, Names::Side},
    {"controlPointsHeld", 0, Names::Side},
    {"triggerVar", 0, Names::Trigger},
};

// The set of trigger names must be filled before check() runs, because trigger arguments are
// looked up in it. The other kinds are looked up in the loaded game.
class SampleScenarioScripts : public ::testing::Test
{
protected:
  // A problem for each literal that names nothing.
  void check(const std::string& call, std::size_t index, const scripting::Expr* argument,
             std::vector<std::string>& problems)
  {
    for (const Parameter& parameter : kParameters)
    {
      // Only literals name something by themselves.
      const bool literal = dynamic_cast<const scripting::FloatExpr*>(argument) != nullptr ||
                           dynamic_cast<const scripting::StringExpr*>(argument) != nullptr;
      // A null argument fails both casts, so it counts as no literal and is skipped before it is
      // used.
      if (call != parameter.call || index != parameter.index || !literal)
        continue;
      // A literal depends on no event and no variable, so an empty context will do.
      const scripting::EvalContext none;
      // Sides and objectives are given by entity id, the rest by text. Going through uint32_t
      // makes a problem read '7', without decimals.
      const bool byId = parameter.names == Names::Side || parameter.names == Names::Objective;
      const auto id = static_cast<uint32_t>(argument->evalNumber(none));
      const std::string text = byId ? std::to_string(id) : argument->evalString(none);
      bool found = false;
      switch (parameter.names)
      {
      case Names::Side:
        found = game.store.getComponent(id, components::Side) != nullptr;
        break;
      case Names::Objective:
        found = game.store.getComponent(id, components::Objective) != nullptr;
        break;
      case Names::Area:
        found = game.world->findArea(text) != nullptr;
        break;
      case Names::Spawnable:
        found = game.spawnables.find(text) != nullptr;
        break;
      case Names::Trigger:
        found = triggers.count(text) > 0;
        break;
      }
      if (!found)
        problems.push_back(call + " names nothing with '" + text + "'");
    }
  }

  // Every query call below the node, with its literal arguments.
  void checkQueries(const scripting::Expr* node, std::vector<std::string>& problems)
  {
    if (node == nullptr)
      return;
    if (const auto* call = dynamic_cast<const scripting::FunctionExpr*>(node))
    {
      for (const Parameter& parameter : kParameters)
      {
        // The node gives its function and not a name, so the row's name is looked up and the two
        // addresses are compared.
        if (game.queries.findQuery(parameter.call) == &call->function())
          check(parameter.call, parameter.index, call->child(parameter.index), problems);
      }
    }
    // Goes on below calls as well as other nodes, so queries inside a sum or inside another
    // query's arguments are found too.
    for (std::size_t i = 0; i < node->childCount(); ++i)
      checkQueries(node->child(i), problems);
  }

  bool registered(const std::string& name) const
  {
    // Completions can include longer names, so an exact match is required: spawn must not pass
    // merely because spawnInArea exists.
    const std::vector<std::string> names = game.commands.completions(name);
    return std::find(names.begin(), names.end(), name) != names.end();
  }

  testsupport::LogLines log;
  // Declared before commands and scriptUI, which are given references to its members, so it is
  // built before them and destroyed after them.
  statetest::LoadedGame game;
  scripting::StateCommands commands{game.store, game.spawnables, game.spawner, game.commands, game.events};
  menuui::WindowManager windows;
  systems::ScriptUISystem scriptUI{game.store, windows, game.commands};
  std::set<std::string> triggers;
};

TEST_F(SampleScenarioScripts, EveryNameAScenarioScriptUsesResolves)
{
  const std::vector<std::string> states = sampleStates();
  // With no states found, the loop below would check nothing.
  ASSERT_GE(states.size(), 5u);
  // Collected over all scenarios, as no single script has to use every command named at the end.
  std::set<std::string> used;
  for (const std::string& path : states)
  {
    SCOPED_TRACE(path);
    // The previous scenario's entities must go first, or an id could resolve through one of them.
    game.store.clear();
    ASSERT_TRUE(game.load(path));
    // The test owns the script from here, and it is destroyed at the end of this pass, so the bus
    // must drop its pointer as well.
    std::unique_ptr<scripting::Script> script = game.reader.releaseScript();
    game.events.setScriptSink(nullptr);
    ASSERT_NE(script, nullptr) << "the state names no script";
    EXPECT_EQ(script->name(), "scenario.script");

    // The names are gathered before the checks begin, so a script may refer to a trigger that
    // stands later in it.
    triggers.clear();
    for (const auto& trigger : script->triggers())
      triggers.insert(trigger->name());
    std::vector<std::string> problems;
    for (const auto& trigger : script->triggers())
    {
      for (const auto& condition : trigger->conditions())
        checkQueries(condition.get(), problems);
      for (const auto& action : trigger->actions())
      {
        used.insert(action->name());
        if (!registered(action->name()))
          problems.push_back(trigger->name() + ": no command " + action->name());
        for (std::size_t i = 0; i < action->parameterCount(); ++i)
        {
          // This covers the calls inside the argument, and check covers the argument itself when
          // it is a literal. Both are needed.
          checkQueries(action->parameter(i), problems);
          check(action->name(), i, action->parameter(i), problems);
        }
      }
    }
    // An expectation and not an assertion, so the remaining scenarios are still checked. Comparing
    // whole lists prints the problems on failure.
    EXPECT_EQ(problems, std::vector<std::string>{});
  }
  // The scripts really act on the battle: they end it both ways, spawn from templates and mark
  // objectives.
  for (const char* name : {"victory", "draw", "spawnInArea", "setObjectiveState", "setTriggerVar"})
    EXPECT_EQ(used.count(name), 1u) << name;
}

// The check itself: names that lead nowhere are reported.
TEST_F(SampleScenarioScripts, NamesThatLeadNowhereAreReported)
{
  // A real scenario supplies the map, entities and templates to look names up in.
  ASSERT_TRUE(
      game.load(std::string(TARVEL_BUNDLE_DIR) + "/data/scenarios/pack-skirmishes/orchard/state.json"));
  // Set by hand in place of a script's own trigger names, so that Unknown leads nowhere.
  triggers = {"Known"};
  std::string error;
  const char* const text = R"(victory(7); spawnInArea(-1, "nobody", 0, "nowhere"); setObjectiveState(10, 1);
    victory(countUnitsOfSideInArea("lake", 3) + triggerVar("Unknown", "x"));)";
  const scripting::CommandList parsed = scripting::parseCommandList(game.queries, text, error);
  ASSERT_EQ(error, "");
  std::vector<std::string> problems;
  for (const auto& action : parsed)
  {
    for (std::size_t i = 0; i < action->parameterCount(); ++i)
    {
      checkQueries(action->parameter(i), problems);
      check(action->name(), i, action->parameter(i), problems);
    }
  }
  // The order follows the walk: actions in turn, then their arguments, and within one query the
  // rows of kParameters, so lake comes before 3. Arguments without a row, such as -1 and the
  // variable name x, are not reported. The sum given to the second victory is no literal, so only
  // the queries inside it count.
  EXPECT_EQ(problems, (std::vector<std::string>{
                          "victory names nothing with '7'",
                          "spawnInArea names nothing with 'nobody'",
                          "spawnInArea names nothing with 'nowhere'",
                          "setObjectiveState names nothing with '10'",
                          "countUnitsOfSideInArea names nothing with 'lake'",
                          "countUnitsOfSideInArea names nothing with '3'",
                          "triggerVar names nothing with 'Unknown'",
                      }));
  EXPECT_FALSE(registered("surrender"));
}

} // namespace
