/*
 * Parses the scenario scripts listed in the test and checks their structure without running a
 * trigger. The fixture registers stub queries so that calls in the scripts can be resolved, then
 * Script reads each file and the test walks its triggers, conditions and actions. Trigger names
 * are compared in order, action names with a fixed set, and the areas found in conditions with
 * those in the scenario's world.json. Each script must also hold an action that ends the game and
 * a condition with a lower bound.
 */
#include "game/scripting/Script.h"

#include "engine/device/FileUtilsApple.h"
#include "game/scripting/CommandManager.h"
#include "game/scripting/QueryManager.h"
#include "game/state/EntityFactory.h"
#include "game/state/EntityManager.h"
#include "game/systems/SystemManager.h"
#include "tests/support/ScopedEnv.h"
#include "tests/support/TempFolder.h"

#include <rapidjson/document.h>

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

using namespace scripting;

namespace
{

// The scenario commands and interface commands that scripts may name.
const std::set<std::string> knownCommands{"victory",
                                          "draw",
                                          "setObjectiveState",
                                          "spawn",
                                          "setTriggerVar",
                                          "removeEntity",
                                          "moveCamera",
                                          "moveCameraToUnit",
                                          "inflictStrengthLoss",
                                          "setControl",
                                          "setAiStance",
                                          "setAiDestinationArea",
                                          "setAiAvoidArea",
                                          "setLossesLimitLine",
                                          "setSide",
                                          "setFogOfWarSightRange",
                                          "setActionPoints",
                                          "setRandomActionPoints",
                                          "morph",
                                          "setScenarioPoints",
                                          "spawnInArea",
                                          "setCeasefire",
                                          "promptEndTurn",
                                          "setAiDestinationPriority",
                                          "addReserves",
                                          "setReservesPercentage",
                                          "setQuality",
                                          "spawnAtIDLocation",
                                          "scoreAdHocVPs",
                                          "iterateUnits",
                                          "setControlText",
                                          "showControl",
                                          "hideControl"};

// Queries whose first parameter names an area of the map.
const std::set<std::string> areaQueries{"unitOfSideInArea", "countUnitsOfSideInArea", "entityInArea",
                                        "unoccupiedHexInArea"};

struct Sample
{
  const char* folder;
  // Expected names in the order Script lists them, duplicates included: river-bend has two
  // triggers called TimeUp, and both must be there.
  std::vector<std::string> triggers;
};

const std::vector<std::string> globalTriggers{"FrenchAnnihilated", "AlliesAnnihilated", "Briefing",
                                              "BriefingServed", "MessageServed"};

// Appends the shared names to its own copy, so the script's own triggers must come first. The
// depot's four names become nine.
std::vector<std::string> with(std::vector<std::string> own)
{
  own.insert(own.end(), globalTriggers.begin(), globalTriggers.end());
  return own;
}

class SampleScripts : public ::testing::Test
{
protected:
  // Each registration fixes the parameter kinds of a query, such as a text and an unsigned integer
  // for unitOfSideInArea. The stubs return 0 because the test looks at the parsed form, not at
  // results.
  SampleScripts()
  {
    engine::FileUtilsApple::installShared();
    float (*none)() = [] { return 0.0f; };
    queries.addQuery("gameTurn", QueryCallable(none));
    queries.addQuery("phasingSide", QueryCallable(none));
    queries.addQuery("countUnitsOfSideOnMap", QueryCallableU([](uint32_t) { return 0.0f; }));
    queries.addQuery("lossesCount", QueryCallableU([](uint32_t) { return 0.0f; }));
    queries.addQuery("humanPlayer", QueryCallableU([](uint32_t) { return 0.0f; }));
    queries.addQuery("controlPointsHeld", QueryCallableU([](uint32_t) { return 0.0f; }));
    queries.addQuery("unitOfSideInArea", QueryCallableSU([](const std::string&, uint32_t) { return 0.0f; }));
    queries.addQuery("countUnitsOfSideInArea",
                     QueryCallableSU([](const std::string&, uint32_t) { return 0.0f; }));
    queries.addQuery("unoccupiedHexInArea", QueryCallableS([](const std::string&) { return 0.0f; }));
    queries.addQuery("triggerVar",
                     QueryCallableSS([](const std::string&, const std::string&) { return 0.0f; }));
  }

  // The area names that the map of the scenario folder defines.
  static std::set<std::string> areasOf(const std::string& folder)
  {
    rapidjson::Document world;
    world.Parse(testsupport::readFile(folder + "/world.json").c_str());
    std::set<std::string> names;
    // Area names are the keys of this object. A file that does not parse, or has no such object,
    // gives an empty set, and each area a condition names is then reported as not defined.
    if (world.IsObject() && world.HasMember("areas") && world["areas"].IsObject())
    {
      for (const auto& area : world["areas"].GetObject())
        names.insert(area.name.GetString());
    }
    return names;
  }

  // The control a window command names (its second parameter), when written as a literal.
  static std::string controlOf(const Command& command)
  {
    // A command with fewer than two parameters, or with a computed second one, gives an empty
    // text. That matches neither messageText nor messagePanel, so the command counts as neither
    // writing nor showing the message.
    const Expr* control = command.parameterCount() > 1 ? command.parameter(1) : nullptr;
    return control != nullptr && control->isText() ? control->evalString(EvalContext{}) : std::string();
  }

  // Every area named as a literal anywhere below the node.
  void collectAreas(const Expr* node, std::set<std::string>& out)
  {
    if (node == nullptr)
      return;
    if (const auto* call = dynamic_cast<const FunctionExpr*>(node))
    {
      for (const std::string& name : areaQueries)
      {
        // The node refers to the query object, not to its name, so the query is recognised by
        // address: the one registered under the name must be the very object the call uses. An
        // area given by anything but a literal is passed over.
        if (queries.findQuery(name) == &call->function() && call->child(0) != nullptr &&
            call->child(0)->isText())
          out.insert(call->child(0)->evalString(EvalContext{}));
      }
    }
    // Goes into the children of every node, so an area query is also found inside a comparison or
    // as a parameter of another call.
    for (std::size_t i = 0; i < node->childCount(); ++i)
      collectAreas(node->child(i), out);
  }

  // Members are built in this order and before the constructor's body: the environment variable is
  // set before installShared runs, and store and commands are given objects that already exist.
  // Moving a line here can break that.
  testsupport::ScopedEnv bundle{"BUNDLE_DIR", TARVEL_BUNDLE_DIR};
  systems::SystemManager systemManager;
  state::EntityFactory entityFactory;
  state::EntityManager store{systemManager, entityFactory};
  QueryManager queries;
  CommandManager commands{queries};
};

} // namespace

TEST_F(SampleScripts, EveryScenarioScriptParsesWithItsTriggers)
{
  const Sample samples[] = {
      {"data/scenarios/campaign-danube/crossing",
       with({"CrossingForced", "BridgesBurnt", "VillageLost", "VillageLeft", "Reinforcements",
             "FrenchWipedOut", "AlliesWipedOut"})},
      {"data/scenarios/campaign-danube/village",
       with({"VillageTaken", "Nightfall", "Reinforcements", "FrenchWipedOut", "AlliesWipedOut"})},
      {"data/scenarios/pack-skirmishes/orchard",
       with({"OrchardHeldByFrench", "OrchardHeldByAllies", "TurnLimit", "FarmReinforced", "FrenchWipedOut",
             "AlliesWipedOut"})},
      {"data/scenarios/pack-skirmishes/ridge",
       with({"RidgeTaken", "RidgeHeld", "Reinforcements", "FrenchWipedOut", "AlliesWipedOut"})},
      {"data/scenarios/pack-skirmishes/depot",
       with({"DepotTaken", "DepotHeld", "FrenchWipedOut", "AlliesWipedOut"})},
      {"data/scenarios/pack-battles/marchfeld",
       with({"FieldCarried", "FieldSwept", "ThrownBack", "AlliedArmyBroken", "FrenchArmyBroken",
             "NightfallFrench", "NightfallAllied", "Nightfall", "FrenchReserve", "AlliedReserve",
             "FrenchWipedOut", "AlliesWipedOut"})},
      {"data/data-packs/rhine/scenarios/meeting/river-bend",
       with({"BridgeFirst", "BridgeSecond", "TimeUp", "TimeUp", "FirstSideWipedOut", "SecondSideWipedOut"})},
  };
  for (const Sample& sample : samples)
  {
    const std::string folder = std::string(TARVEL_BUNDLE_DIR) + "/" + sample.folder;
    Script script(folder + "/scenario.script", commands, queries, store, "scenario.script");
    // Stops the whole test, not just this sample, as the checks below need a parsed script. The
    // message is built on failure only, when error() is not null.
    ASSERT_EQ(script.error(), nullptr) << sample.folder << ": " << script.error();

    std::vector<std::string> names;
    std::set<std::string> areas;
    bool endsTheGame = false;
    bool limitsTheTurns = false;
    for (const auto& trigger : script.triggers())
    {
      names.push_back(trigger->name());
      EXPECT_FALSE(trigger->events().empty()) << trigger->name();
      EXPECT_FALSE(trigger->actions().empty()) << trigger->name();
      for (const auto& condition : trigger->conditions())
      {
        collectAreas(condition.get(), areas);
        // Just the outermost node counts: gameTurn() >= 12 as a whole condition sets the flag, the
        // same comparison inside a larger expression does not.
        limitsTheTurns =
            limitsTheTurns || dynamic_cast<const GreaterThanOrEqualExpr*>(condition.get()) != nullptr;
      }
      // A message written into the battle window's panel is shown with it: the panel stays hidden
      // otherwise, and the player never reads it.
      bool writesMessage = false;
      // Both flags start afresh for each trigger, so the panel has to be shown by the same trigger
      // that writes the message. The order of the two actions does not matter.
      bool showsMessage = false;
      for (const auto& action : trigger->actions())
      {
        EXPECT_EQ(knownCommands.count(action->name()), 1u) << sample.folder << ": " << action->name();
        endsTheGame = endsTheGame || action->name() == "victory" || action->name() == "draw";
        writesMessage =
            writesMessage || (action->name() == "setControlText" && controlOf(*action) == "messageText");
        showsMessage =
            showsMessage || (action->name() == "showControl" && controlOf(*action) == "messagePanel");
      }
      EXPECT_TRUE(showsMessage || !writesMessage) << sample.folder << ": " << trigger->name();
    }
    // Compares whole lists, so a missing, extra, renamed or moved trigger fails.
    EXPECT_EQ(names, sample.triggers) << sample.folder;
    EXPECT_TRUE(endsTheGame) << sample.folder;
    EXPECT_TRUE(limitsTheTurns) << sample.folder;

    // Every area a condition names exists on the scenario's map.
    const std::set<std::string> defined = areasOf(folder);
    // Guards the loop below, which would pass without checking anything if no area had been found.
    EXPECT_FALSE(areas.empty()) << sample.folder;
    for (const std::string& area : areas)
      EXPECT_EQ(defined.count(area), 1u) << sample.folder << ": no area " << area;
  }
}
