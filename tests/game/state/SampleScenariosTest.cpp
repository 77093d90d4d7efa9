// The bundled scenarios load as battles, and a loaded battle saves and reloads to the same world.
#include "game/components/AllegianceComponent.h"
#include "game/components/ChildLinksComponent.h"
#include "game/components/NapoleonicDefenceComponent.h"
#include "game/components/ParentLinkComponent.h"
#include "game/components/QualityComponent.h"
#include "tests/game/state/LoadedGame.h"
#include "tests/support/LogLines.h"
#include "tests/support/TempFolder.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace statetest
{
namespace
{

using namespace components;
using ::testing::IsEmpty;

// Every state.json of the sample mod's scenario folders and data packs.
std::vector<std::string> sampleStates()
{
  std::vector<std::string> states;
  const std::filesystem::path data = SampleModBundle::root() + "data";
  for (const auto& entry : std::filesystem::recursive_directory_iterator(data))
  {
    const std::string path = entry.path().string();
    if (entry.path().filename() == "state.json" && path.find("/scenarios/") != std::string::npos)
    {
      states.push_back(path);
    }
  }
  std::sort(states.begin(), states.end());
  return states;
}

std::vector<std::string> problemsIn(const testsupport::LogLines& log)
{
  std::vector<std::string> lines = log.warnings();
  for (const std::string& line : log.errors())
  {
    lines.push_back(line);
  }
  return lines;
}

// What kinds of unit each side fields.
struct Forces
{
  std::map<uint32_t, std::set<std::string>> kinds;
};

Forces forcesOf(const state::EntityManager& store)
{
  Forces forces;
  for (const auto& [id, component] : store.componentMap(Allegiance))
  {
    const uint32_t side = static_cast<const AllegianceComponent&>(*component).side;
    const auto* defence =
        static_cast<const NapoleonicDefenceComponent*>(store.getComponent(id, NapoleonicDefence));
    const auto* quality = static_cast<const QualityComponent*>(store.getComponent(id, Quality));
    const auto* links = static_cast<const ChildLinksComponent*>(store.getComponent(id, ChildLinks));
    const auto* parent = static_cast<const ParentLinkComponent*>(store.getComponent(id, ParentLink));
    if (quality != nullptr && quality->leader && links != nullptr && !links->links.empty() &&
        store.entityExists(links->links[0].entity))
    {
      forces.kinds[side].insert("general with attached units");
    }
    else if (defence != nullptr && defence->troopType == staticmodel::NapoleonicTroopType::Infantry)
    {
      forces.kinds[side].insert("infantry");
    }
    else if (defence != nullptr && defence->troopType == staticmodel::NapoleonicTroopType::Artillery)
    {
      forces.kinds[side].insert("artillery");
    }
    else if (defence != nullptr && defence->troopType == staticmodel::NapoleonicTroopType::LightCavalry &&
             parent == nullptr)
    {
      forces.kinds[side].insert("cavalry");
    }
    if (parent != nullptr)
    {
      const auto* carrier =
          static_cast<const ChildLinksComponent*>(store.getComponent(parent->parent, ChildLinks));
      if (carrier != nullptr && carrier->transport)
      {
        forces.kinds[side].insert("transported");
      }
    }
  }
  return forces;
}

TEST(SampleScenarios, EveryScenarioLoadsAsABattleWithoutAWarning)
{
  const std::vector<std::string> states = sampleStates();
  ASSERT_GE(states.size(), 5u);
  for (const std::string& path : states)
  {
    SCOPED_TRACE(path);
    LoadedGame game;
    testsupport::LogLines log;
    ASSERT_TRUE(game.load(path));
    EXPECT_THAT(problemsIn(log), IsEmpty());
    // An army-builder map holds no forces of its own: the players' armies are placed on it when a
    // battle starts (ArmyBuilderBattlesTest checks those).
    if (path.find("/data-packs/") != std::string::npos)
    {
      continue;
    }

    const Forces forces = forcesOf(game.store);
    for (uint32_t side : {0u, 1u})
    {
      for (const char* kind : {"infantry", "cavalry", "artillery", "general with attached units"})
      {
        EXPECT_EQ(forces.kinds.at(side).count(kind), 1u) << "side " << side << " lacks " << kind;
      }
    }
    EXPECT_EQ(forces.kinds.at(0).count("transported"), 1u);
    // Every unit stands on the map, but for reinforcements waiting off it for their arrival.
    for (const auto& [id, component] : game.store.componentMap(Allegiance))
    {
      if (game.store.getComponent(id, Position) != nullptr &&
          game.store.getComponent(id, Deployment) == nullptr)
      {
        EXPECT_NE(game.positions.hexOfEntity(id), nullptr) << "entity " << id;
      }
    }
  }
}

// A battle must reproduce after a save and a reload: the entities written from a loaded scenario,
// read into a fresh store and written again, give the same text, and both stores walk every
// component type in the same order.
TEST(SampleScenarios, ASavedBattleReloadsToTheSameEntitiesInTheSameOrder)
{
  testsupport::TempFolder folder;
  const std::string scenario = SampleModBundle::root() + "data/scenarios/campaign-danube/crossing/state.json";
  LoadedGame original;
  ASSERT_TRUE(original.load(scenario));
  const std::string entities = original.writeEntities();
  ASSERT_GT(entities.size(), 100u);

  const std::string saved = R"({"originalstate": "data/scenarios/campaign-danube/crossing/state.json",
      "world": "world.json", "entities": )" +
                            entities + "}";
  LoadedGame reloaded;
  testsupport::LogLines log;
  ASSERT_TRUE(reloaded.load(folder.writeFile("save.json", saved), true));
  EXPECT_THAT(problemsIn(log), IsEmpty());
  EXPECT_EQ(reloaded.writeEntities(), entities);

  for (uint32_t t = 0; t < COUNT; ++t)
  {
    const auto type = static_cast<ComponentType>(t);
    std::vector<uint32_t> before;
    std::vector<uint32_t> after;
    for (const auto& entry : original.store.componentMap(type))
    {
      before.push_back(entry.first);
    }
    for (const auto& entry : reloaded.store.componentMap(type))
    {
      after.push_back(entry.first);
    }
    EXPECT_EQ(before, after) << componentTypeName(type);
    EXPECT_TRUE(std::is_sorted(after.begin(), after.end())) << componentTypeName(type);
  }
}

} // namespace
} // namespace statetest
