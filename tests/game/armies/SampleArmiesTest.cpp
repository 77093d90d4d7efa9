// The sample mod's armies: an army template for each side, built from entity groups whose units
// exist, deployable on the army-builder map, and a campaign whose core force, a fixed army, has its
// places on both campaign maps and comes through the army history from one battle to the next.
#include "game/armies/ArmyHistory.h"
#include "game/armies/ArmySpec.h"
#include "game/armies/ArmySpecChoice.h"
#include "game/armies/DeploymentPlanner.h"
#include "game/armies/EntityGroup.h"
#include "game/armies/FixedArmy.h"
#include "game/armies/ForceList.h"
#include "game/state/WorldBuilder.h"
#include "game/staticmodel/StaticItemSpec.h"
#include "game/staticmodel/World.h"
#include "game/utils/InternedString.h"
#include "tests/game/core/CoreTestSupport.h"
#include "tests/game/state/AllComponentFactories.h"

#include <gtest/gtest.h>
#include <rapidjson/document.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace
{

// Checks the sample mod's data by loading it through the army and map classes and comparing the
// results with fixed expectations. The fixture's members form a chain: the factories feed the
// blueprint manager and the group builder, these feed the group list, and that feeds the army
// specs. Members take others declared above them, so the declaration order, which C++ follows on
// construction and reverses on destruction, has to stay. The tests draw armies from these members
// and maps from world(), and GoogleTest gives each test a fresh fixture.
class SampleArmiesTest : public ::testing::Test
{
protected:
  // The path is relative to the sample bundle's root, and the caller owns the returned map and
  // asserts that it is not null.
  std::unique_ptr<staticmodel::World> world(const std::string& path)
  {
    const std::string text = testsupport::readFile(statetest::SampleModBundle::root() + path);
    state::WorldBuilder builder(sample.mod, staticItems);
    return builder.build(text.c_str(), "world.json");
  }

  // As the first member this sets up the logger before any other member is constructed; the comma
  // expression only turns the call into an initialiser.
  bool logging = (logger_initConsoleLogger(stderr), true);
  statetest::SampleModBundle sample;
  statetest::AllComponentFactories factories{sample.sides, sample.mod};
  components::BlueprintManager blueprints{factories.entityFactory};
  armies::EntityGroupBuilder groupBuilder{factories.entityFactory};
  armies::EntityGroupList groups{groupBuilder, blueprints};
  armies::ArmySpecList specs{groups, sample.sides};
  armies::FixedArmies fixedArmies{blueprints};
  staticmodel::StaticItemSpecManager staticItems;
};

TEST_F(SampleArmiesTest, EachSideHasAValidTemplateWithAlternativesAndNestedGroups)
{
  // Capturing starts before the first query on specs, so warnings raised by the queries below
  // count in the final check, while those from the fixture's construction do not.
  testsupport::LogLines log;
  std::vector<std::string> eras;
  specs.getEraDirs(eras);
  ASSERT_EQ(eras, std::vector<std::string>{"napoleonic"});
  EXPECT_EQ(specs.getEraTitle("napoleonic"), "Napoleonic Wars");
  std::vector<const staticmodel::SideSpec*> sides;
  specs.getSides(sides);
  ASSERT_EQ(sides.size(), 2u);

  // Costs are gathered per template in slot order, so reordering slots in the data changes the
  // expected lists. A template that was never visited compares as an empty list and fails.
  std::map<std::string, std::vector<int32_t>> costs;
  for (const staticmodel::SideSpec* side : sides)
  {
    std::vector<const armies::ArmySpec*> found;
    specs.getSpecsFor(found, side, "napoleonic");
    ASSERT_EQ(found.size(), 1u) << side->code();
    const armies::ArmySpec* spec = found[0];
    // Both flags gather over the whole template: one slot with an alternative and one with a
    // parent are enough, and they need not be the same slot.
    bool orChain = false;
    bool nested = false;
    for (int32_t i = 0; i < spec->slotCount(); ++i)
    {
      const armies::ArmySpecGroup* slot = spec->slotAt(i);
      ASSERT_NE(slot->entityGroup, nullptr);
      EXPECT_GT(slot->cost, 0);
      orChain = orChain || slot->orNext;
      nested = nested || slot->parent != nullptr;
      costs[spec->name()].push_back(slot->cost);
      for (int32_t e = 0; e < slot->entityGroup->entityCount(); ++e)
      {
        EXPECT_NE(blueprints.getBlueprint(slot->entityGroup->entityAt(e).blueprintName, true), nullptr);
      }
    }
    EXPECT_TRUE(orChain) << spec->name();
    EXPECT_TRUE(nested) << spec->name();
    // A new army fits its own points.
    const armies::ArmySpecChoice army(*spec, "Sample", spec->maxap());
    EXPECT_LE(army.totalCost(), spec->maxap());
  }
  // Veteran grenadiers 10 x 1.25 = 12.5 and a battery of 10.5 both round to even; raw second
  // brigade 16 x 0.75, elite guards 9 x 1.5 = 13.5.
  EXPECT_EQ(costs["napoleonic/french-corps"], (std::vector<int32_t>{6, 16, 12, 9, 10, 3}));
  // The 14 is 13.5 rounded, which rounding half up would give too; 12.5 and 10.5 are the values
  // that pin the rule, since half up would make them 13 and 11.
  EXPECT_EQ(costs["napoleonic/british-division"], (std::vector<int32_t>{6, 16, 12, 14, 9, 10}));
  EXPECT_TRUE(log.warnings().empty()) << log.warnings().front();
}

TEST_F(SampleArmiesTest, EverySlotFindsItsAreasOnTheArmyBuilderMap)
{
  const auto map = world("data/data-packs/rhine/scenarios/meeting/river-bend/world.json");
  ASSERT_NE(map, nullptr);
  const std::map<std::string, uint32_t> sideOf{{"napoleonic/french-corps", 0},
                                               {"napoleonic/british-division", 1}};
  for (const auto& [name, side] : sideOf)
  {
    const armies::ArmySpec* spec = specs.getSpec(name);
    ASSERT_NE(spec, nullptr) << name;
    for (int32_t i = 0; i < spec->slotCount(); ++i)
    {
      for (bool reserve : {false, true})
      {
        const std::string area = armies::DeploymentPlanner::slotAreaName(*spec->slotAt(i), side, reserve);
        // A reserve name that ends at its prefix, "deploy0-" for side 0, names no area and is
        // skipped. The main pass has no such exemption, so a bare name there still has to be found
        // on the map.
        if (reserve && area == "deploy" + std::to_string(side) + "-")
        {
          continue;
        }
        const staticmodel::Area* found = map->findArea(area);
        ASSERT_NE(found, nullptr) << area;
        EXPECT_FALSE(found->hexes().empty()) << area;
      }
    }
  }
}

TEST_F(SampleArmiesTest, TheCampaignsCoreForceCarriesFromTheFirstBattleToTheSecond)
{
  rapidjson::Document mod;
  // Parse copies the strings it keeps, so the temporary file text may go at the end of this
  // statement; campaign below refers into mod, which must outlive it.
  mod.Parse(testsupport::readFile(statetest::SampleModBundle::root() + "data/mod.json").c_str());
  ASSERT_TRUE(mod.IsObject());
  const rapidjson::Value& campaign = mod["campaigns"][0];
  const armies::FixedArmy* core = fixedArmies.getFixedArmy(campaign["coreForceName"].GetString());
  ASSERT_NE(core, nullptr);
  // The exact count also guards the later use of entries 0 and 2.
  ASSERT_EQ(core->entryCount(), 3);

  // Every place of the core force is a deployment point of the player's side on both maps.
  const std::string dir = campaign["dir"].GetString();
  std::vector<std::string> statePaths;
  for (const rapidjson::Value& scenario : campaign["scenarios"].GetArray())
  {
    const std::string state = scenario["state"].GetString();
    statePaths.push_back("data/" + dir + state + ".json");
    // The map lies beside the state file: a state "first/state" is cut after its last slash to
    // "first/". Without a slash, rfind gives npos, adding 1 wraps to 0, and the folder part is
    // empty.
    const auto map = world("data/" + dir + state.substr(0, state.rfind('/') + 1) + "world.json");
    ASSERT_NE(map, nullptr) << state;
    for (int32_t i = 0; i < core->entryCount(); ++i)
    {
      const std::string& place = core->entryAt(i)->place->str();
      const auto points = map->findDeployments(place, scenario["humanside"].GetInt());
      ASSERT_EQ(points.size(), 1u) << state << " " << place;
      EXPECT_NE(map->hexAtPosition(points[0]->position), nullptr) << state << " " << place;
    }
  }
  // Shows that the loop really ran for two scenarios and makes statePaths[0] valid below.
  ASSERT_EQ(statePaths.size(), 2u);

  // The first battle's survivors, stored under its scenario, are the second battle's core force.
  core::testing::WritableFolder library;
  const std::string historyPath = library.path("campaigns/save_local_0.json");
  armies::ForceList survivors;
  armies::forceListFromFixedArmy(survivors, *core);
  survivors[0].hp = 3;
  {
    // The inner scope destroys this history before the next one is built, so what the second
    // returns has come through the file and not from shared memory.
    armies::ArmyHistory history(historyPath, blueprints);
    // The history takes ownership of a copy, keyed by the same state path that looks it up later.
    history.set(statePaths[0], std::make_unique<armies::ForceList>(survivors));
    ASSERT_TRUE(history.write(historyPath));
  }
  armies::ArmyHistory history(historyPath, blueprints);
  const armies::ForceList* carried = history.entryFor(statePaths[0]);
  ASSERT_NE(carried, nullptr);
  ASSERT_EQ(carried->size(), 3u);
  EXPECT_EQ((*carried)[0].hp, 3);
  EXPECT_EQ((*carried)[0].blueprint, core->entryAt(0)->blueprint);
  EXPECT_EQ((*carried)[2].place, core->entryAt(2)->place);
  EXPECT_EQ(history.firstScenarioName(), statePaths[0]);
}

} // namespace
