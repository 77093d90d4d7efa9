// No bundled battle gives a general to the opening turn. Every general of a side that does not open play
// starts where the enemy's first turn reaches him as little as anything open to him would: alone, he is
// what enemy units fire on or charge, found by playing that turn through the rules' order listings;
// joined to a battalion or squadron he is no target by himself and is hurt only when his unit is
// attacked hand to hand, so what counts is what could charge or close with that unit. He joins foot
// rather than horse (a squadron seeks the charges that take him into melee) and never a battery; alone
// in reach, he should have joined any such unit that as few enemies could close with. Out of every
// enemy's reach he needs nothing better; in it, no hex he could stand on alone is out of it and no unit
// he could join has fewer enemies closing. One the computer sends to hold a named area (a small map's
// horse charges anywhere) is held to that area's hexes and units, and to as few enemies as anything
// there. Started as the benchmark of the computer's strength starts them, computer against computer.

#include "game/components/AIComponent.h"
#include "game/components/ChildLinksComponent.h"
#include "game/components/NapoleonicDefenceComponent.h"
#include "game/components/QualityComponent.h"
#include "game/components/TurnCounterComponent.h"
#include "game/logic/ComponentLookup.h"
#include "game/logic/EntityInfo.h"
#include "game/orders/DeploymentOrder.h"
#include "game/staticmodel/World.h"
#include "tests/game/shell/BundledRootTest.h"
#include "tests/game/shell/ComputerBattle.h"
#include "tests/game/shell/FirstTurnStrikes.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

namespace
{

using battletest::ComputerBattle;
using battletest::FirstTurnStrikes;
using components::AIDifficulty;

struct OpeningScenario
{
  const char* name;
  // Empty for the sample mod in the bundle, else the era's mod beside it.
  const char* mod;
  const char* path;
};

const OpeningScenario OPENING_SCENARIOS[] = {
    {"ridge", "", "data/scenarios/pack-skirmishes/ridge/state.json"},
    {"outpost", "", "data/scenarios/pack-skirmishes/outpost/state.json"},
    {"orchard", "", "data/scenarios/pack-skirmishes/orchard/state.json"},
    {"crossing", "", "data/scenarios/campaign-danube/crossing/state.json"},
    {"village", "", "data/scenarios/campaign-danube/village/state.json"},
    {"ancient", "ancient", "data/scenarios/field/state.json"},
    {"tank", "tank", "data/scenarios/crossroads/state.json"},
    {"space", "space", "data/scenarios/outpost/state.json"},
    {"fireteam", "fireteam", "data/scenarios/outpost/state.json"},
};

std::string rootOf(const OpeningScenario& scenario)
{
  return *scenario.mod == '\0' ? core::testing::bundleRoot()
                               : std::string(TARVEL_BUNDLE_DIR) + "/../bundle-eras/" + scenario.mod + "/";
}

class OpeningTurnGeneralsTest : public ::testing::TestWithParam<int>
{
protected:
  const OpeningScenario& scenario = OPENING_SCENARIOS[GetParam()];
  core::testing::ModOnTheRoot mod{rootOf(scenario)};

  // The generals of the sides that do not open play, each with his hex.
  static std::vector<std::pair<uint32_t, int32_t>> generalsWaiting(core::GameServices& game, uint32_t opener)
  {
    std::vector<std::pair<uint32_t, int32_t>> generals;
    for (const auto& [id, component] : game.store.componentMap(components::Quality))
    {
      const int32_t hex = game.positions.hexIndexOfEntity(id);
      if (static_cast<const components::QualityComponent&>(*component).leader && hex >= 0 &&
          logic::sideOf(game.store, id) != opener)
      {
        generals.emplace_back(id, hex);
      }
    }
    return generals;
  }
  // The units of the general's side he could join where they stand: on the map, carried by nothing,
  // not a battery, with a form that takes a general and none joined but him.
  static std::vector<uint32_t> unitsToJoin(core::GameServices& game, uint32_t general)
  {
    std::vector<uint32_t> units;
    const uint32_t side = logic::sideOf(game.store, general);
    for (const auto& [id, component] : game.store.componentMap(components::ChildLinks))
    {
      const auto& links = static_cast<const components::ChildLinksComponent&>(*component);
      const auto* defence = logic::componentOf<const components::NapoleonicDefenceComponent>(
          game.store, id, components::NapoleonicDefence);
      const bool joined = links.leader == general;
      if (logic::sideOf(game.store, id) == side && !logic::isLeader(game.store, id) &&
          game.positions.hexIndexOfEntity(id) >= 0 && !logic::hasParent(game.store, id) &&
          (defence == nullptr || defence->troopType != staticmodel::NapoleonicTroopType::Artillery) &&
          (joined ||
           (links.leader == state::NO_ENTITY && game.entityInfo.leaderVariantBlueprint(id) != nullptr)))
      {
        units.push_back(id);
      }
    }
    return units;
  }

  // Foot before horse: 0 for a battalion, 1 for anything else.
  static int arm(core::GameServices& game, uint32_t unit)
  {
    const auto* defence = logic::componentOf<const components::NapoleonicDefenceComponent>(
        game.store, unit, components::NapoleonicDefence);
    return defence != nullptr && defence->troopType == staticmodel::NapoleonicTroopType::Infantry ? 0 : 1;
  }

  // What could reach the general in the enemy's first turn: alone, the enemy units that could fire on or
  // charge him on the hex; joined to the unit, those that could charge or close with it.
  static int32_t exposure(core::GameServices& game, uint32_t general, int32_t hex, uint32_t unit)
  {
    if (unit != state::NO_ENTITY)
    {
      return FirstTurnStrikes(game, unit).enemiesClosing(general);
    }
    return FirstTurnStrikes(game, general).enemiesStriking(hex);
  }
};

TEST_P(OpeningTurnGeneralsTest, NoGeneralStandsInTheReachOfTheOpeningTurn)
{
  ASSERT_TRUE(mod.searched);
  ComputerBattle battle(mod.config);
  ASSERT_TRUE(battle.start(mod.root + scenario.path, battletest::DIE,
                           battletest::computerSides(AIDifficulty::Standard, AIDifficulty::Standard)));
  core::GameServices& game = battle.game();
  ASSERT_NE(battle.counter(), nullptr);
  const staticmodel::World& world = *game.world();
  for (const auto& [general, hex] : generalsWaiting(game, battle.counter()->firstSide))
  {
    const uint32_t joined = logic::parentOf(game.store, general);
    if (joined != state::NO_ENTITY)
    {
      // The set-up must give him what the join order gives: his unit in its form with a general, he
      // in its slot, on its hex.
      const auto* links = logic::componentOf<const components::ChildLinksComponent>(game.store, joined,
                                                                                    components::ChildLinks);
      ASSERT_NE(links, nullptr) << scenario.name << ": the general " << general << " is joined to " << joined
                                << ", which has no slot for him";
      EXPECT_EQ(links->leader, general) << scenario.name;
      EXPECT_EQ(game.entityInfo.leaderVariantBlueprint(joined), nullptr)
          << scenario.name << ": the unit " << joined << " carries the general " << general
          << " in its form without one";
      EXPECT_EQ(game.positions.hexIndexOfEntity(joined), hex) << scenario.name;
    }
    const int32_t mine = exposure(game, general, hex, joined);
    // Out of every enemy's reach, he stands where nothing better is: what he might have had instead needs
    // no look.
    if (mine == 0)
    {
      continue;
    }
    // A general the computer sends to hold a named area is held to that area; another, to anything the map
    // offers him.
    const auto* ai = logic::componentOf<const components::AIComponent>(game.store, general, components::AI);
    const staticmodel::Area* ground = ai != nullptr && ai->destinationArea != nullptr
                                          ? world.findArea(ai->destinationArea->str())
                                          : nullptr;
    const auto onGround = [&](int32_t other)
    { return ground == nullptr || ground->hexes().count(other) != 0; };
    const int32_t wanted = ground != nullptr ? mine : 1;
    const auto where = [&]
    { return joined != state::NO_ENTITY ? " joined to " + std::to_string(joined) : std::string(" alone"); };
    std::vector<uint32_t> units;
    for (uint32_t unit : unitsToJoin(game, general))
    {
      if (onGround(game.positions.hexIndexOfEntity(unit)))
      {
        units.push_back(unit);
      }
    }
    int bestArm = 1;
    for (uint32_t unit : units)
    {
      bestArm = std::min(bestArm, arm(game, unit));
    }
    if (joined != state::NO_ENTITY)
    {
      EXPECT_EQ(arm(game, joined), bestArm)
          << scenario.name << ": the general " << general << " rides with the horse " << joined
          << " while foot of his side could take him";
    }
    // Joined, he is exposed no more than alone where as few enemies close with his unit as fire on or
    // charge him alone.
    for (uint32_t unit : units)
    {
      if (unit == joined || arm(game, unit) != bestArm)
      {
        continue;
      }
      const int32_t unitHex = game.positions.hexIndexOfEntity(unit);
      const int32_t closing = exposure(game, general, unitHex, unit);
      const bool better = joined != state::NO_ENTITY ? closing < mine : closing <= mine;
      EXPECT_FALSE(better) << scenario.name << ": the general " << general << " on hex " << hex << where()
                           << " is where " << mine << " enemy units could reach him in their opening turn, "
                           << "while " << closing << " could close with the unit " << unit
                           << " he could join on hex " << unitHex;
    }
    FirstTurnStrikes strikes(game, general);
    for (int32_t other = 0; other < world.hexCount(); ++other)
    {
      if (!onGround(other) || !orders::DeploymentOrder::mayStandOnHex(general, other, game.store, world,
                                                                      game.positions, game.entityInfo))
      {
        continue;
      }
      const int32_t reaching = strikes.enemiesStriking(other);
      if (reaching < wanted)
      {
        ADD_FAILURE() << scenario.name << ": the general " << general << " on hex " << hex << where()
                      << " is where " << mine << " enemy units could reach him in their opening turn, while "
                      << reaching << " could fire on or charge him alone on hex " << other;
        break;
      }
    }
  }
}

INSTANTIATE_TEST_SUITE_P(EveryBundledBattle, OpeningTurnGeneralsTest,
                         ::testing::Range(0, static_cast<int>(std::size(OPENING_SCENARIOS))),
                         [](const ::testing::TestParamInfo<int>& info)
                         { return std::string(OPENING_SCENARIOS[info.param].name); });

} // namespace
