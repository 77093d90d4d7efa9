// The filters that look along paths and at the enemy: getting within range, a better firing
// position, joining a friendly unit, approaching control points and moving into an area.

#include "game/ai/AICache.h"
#include "game/ai/JoinAndUnloadFilters.h"
#include "game/ai/LongDistanceHexPathPool.h"
#include "game/ai/OrderFilters.h"
#include "game/ai/PathFinder.h"
#include "game/ai/PositionFilters.h"
#include "game/ai/ReachableRegionCache.h"
#include "game/components/AIComponent.h"
#include "game/components/CloseWeaponComponent.h"
#include "game/components/ControlPointComponent.h"
#include "game/components/HitPointsComponent.h"
#include "game/components/NapoleonicDefenceComponent.h"
#include "game/components/ParentLinkComponent.h"
#include "game/gamerules/AirMovementAbility.h"
#include "game/utils/InternedString.h"
#include "tests/game/ai/AIRig.h"
#include "tests/game/ai/Candidates.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <vector>

namespace
{

using aitest::ENEMY;
using aitest::G;
using aitest::SIDE;

using aitest::fire;
using aitest::morph;
using aitest::move;

// A 12 x 5 open map; side 1 sees everything.
class Approach : public ::testing::Test
{
protected:
  // Every test starts in side 1's turn with action points. The cache is made before any unit is
  // placed and gathers enemies on its first query, so tests place their units before they score
  // anything.
  Approach()
  {
    rig.map(12, 5);
    rig.side(SIDE, 9);
    rig.side(ENEMY, 9);
    rig.seesAll(SIDE);
    rig.turnEntity(1, SIDE);
    musket = rig.weapon("musket", R"("attacks": [{"byrange": [1, 0.5, 0.25]}])");
    cache = std::make_unique<ai::AICache>(*rig.rules.world, rig.rules.store, rig.events, SIDE,
                                          rig.combatFactory, rig.rules.positions, rig.combatInfo,
                                          rig.entityInfo, *rig.rules.mod, rig.replay);
  }
  int32_t at(int32_t column, int32_t row) const { return rig.rules.at(column, row); }
  // A unit of the side that walks with the land ability, allowance 3.
  uint32_t walker(int32_t hex, uint32_t side)
  {
    const uint32_t id =
        rig.unit(hex, side, {orders::Move, orders::RangedAttack, orders::Melee, orders::Face});
    // rig.unit has already given the unit its Mobility component; only the ability and the speed
    // are filled in, the speed being the allowance of 3.
    auto* mobility = rig.rules.get<components::MobilityComponent>(id, components::Mobility);
    mobility->movementAbility = &rig.land;
    mobility->speed = 3.0f;
    rig.rules.add<components::ObstructionComponent>(id);
    rig.rules.add<components::HitPointsComponent>(id).current = 10;
    rig.rules.add<components::NapoleonicDefenceComponent>(id);
    return id;
  }
  std::vector<float> scores(ai::OrderFilterNode& filter, const orders::PossibleOrderList& candidates,
                            uint32_t unit)
  {
    // One score for each candidate, in the same order. They start at zero, so a zero in the result
    // means that the filter gave that order no value.
    std::vector<float> out(candidates.size(), 0.0f);
    // Repeated on each call so that the regions belong to the current map, also in a test that has
    // replaced the fixture's map.
    shared.setWorld(rig.rules.world.get());
    filter.scoreOrders(candidates, out, unit, static_cast<int32_t>(SIDE), *rig.rules.world);
    return out;
  }
  ai::GetWithinRange withinRange()
  {
    return ai::GetWithinRange(*rig.rules.mod, rig.rules.store, *cache, shared, rig.combatFactory,
                              rig.combatInfo, rig.rules.positions, rig.moveInfo, rig.entityInfo, finder,
                              rig.replay);
  }

  // The rig comes first, so it outlives the cache that was built over its store, map and events.
  // The pool precedes the finder and the regions, which are constructed from it.
  aitest::AIRig rig;
  const staticmodel::RangedWeaponSpec* musket = nullptr;
  ai::LongDistanceHexPathPool pool;
  ai::PathFinder finder{pool};
  ai::ReachableRegionCache shared{pool};
  std::unique_ptr<ai::AICache> cache;
  // A fixed seed keeps filters that draw at random repeatable.
  ai::SeededDraws draws{3};
};

// The unit has mobility, but the only move on offer is to the hex it stands on. Whether it can
// move is thus judged from the candidates, and even the shot then gets no value.
TEST_F(Approach, GetWithinRangeDoesNothingForAUnitThatCannotMove)
{
  const uint32_t unit = walker(at(1, 2), SIDE);
  rig.arm(unit, musket);
  walker(at(9, 2), ENEMY);
  auto filter = withinRange();
  EXPECT_EQ(scores(filter, {fire(unit, 9, 0.4f), morph(unit), move(unit, at(1, 2))}, unit),
            (std::vector<float>{0, 0, 0}));
}

TEST_F(Approach, GetWithinRangeKeepsAUnitThatCanAlreadyFireWell)
{
  const uint32_t unit = walker(at(3, 2), SIDE);
  rig.arm(unit, musket);
  const uint32_t enemy = walker(at(4, 2), ENEMY);
  auto filter = withinRange();
  // States the condition for staying: the score from the present hex is at least the unit's
  // potential, less a small margin for rounding. Then everything that keeps the unit in place gets
  // G and the move away nothing.
  ASSERT_GT(cache->bestAttackScoreFrom(unit, at(3, 2)),
            filter.attackPotential(unit, *rig.rules.world) - 1e-6f);
  const orders::PossibleOrderList candidates = {move(unit, at(0, 4)), fire(unit, enemy, 0.4f), morph(unit),
                                                move(unit, at(3, 2))};
  EXPECT_EQ(scores(filter, candidates, unit), (std::vector<float>{0, G, G, G}));
}

TEST_F(Approach, GetWithinRangeFallsBackToApproachingTheEnemy)
{
  // Only a close weapon: the targets are the hexes next to the enemy, far to the east.
  const uint32_t unit = walker(at(0, 2), SIDE);
  rig.rules.add<components::CloseWeaponComponent>(unit);
  walker(at(10, 2), ENEMY);
  auto filter = withinRange();
  EXPECT_FLOAT_EQ(filter.attackPotential(unit, *rig.rules.world), 0.5f) << "no ranged weapon";
  const orders::PossibleOrderList candidates = {move(unit, at(1, 2)), move(unit, at(3, 2)),
                                                move(unit, at(0, 0)), fire(unit, 9, 1.0f),
                                                move(unit, at(0, 2))};
  const std::vector<float> s = scores(filter, candidates, unit);
  EXPECT_GT(s[1], s[0]) << "further along the way is better";
  EXPECT_GT(s[0], s[4]) << "any step forward beats staying";
  // Hexes on the path score close to 100000 and differ only slightly by progress, so 99000
  // separates them from the zero of a hex on no path.
  EXPECT_GT(s[4], 99000.0f) << "the start lies on the path";
  EXPECT_EQ(s[2], 0.0f) << "a hex on no path";
  EXPECT_EQ(s[3], 0.0f) << "orders that are no move";
  EXPECT_TRUE(std::none_of(s.begin(), s.end(), [](float v) { return v < 0; }));
}

// The enemy stands at (6,2) and the musket has three byrange entries. From (2,2) it is four hexes
// away and out of range, from (4,2) two with the entry 0.5, and from (5,2) one with the entry 1,
// which makes (5,2) the best.
TEST_F(Approach, PositionForBetterAttackPrefersHexesWithAClearlyBetterShot)
{
  const uint32_t unit = walker(at(1, 2), SIDE);
  rig.arm(unit, musket);
  walker(at(6, 2), ENEMY);
  // From (1,2) the enemy is out of range; from (4,2) and (5,2) it is in range.
  const orders::PossibleOrderList candidates = {move(unit, at(2, 2)), move(unit, at(4, 2)),
                                                move(unit, at(5, 2)), move(unit, at(5, 2), true),
                                                move(unit, at(1, 2))};
  ASSERT_EQ(cache->bestAttackScoreFrom(unit, at(1, 2)), 0.0f);
  ASSERT_GT(cache->bestAttackScoreFrom(unit, at(5, 2)), cache->bestAttackScoreFrom(unit, at(4, 2)));
  ai::PositionForBetterAttack filter(rig.rules.store, rig.rules.positions, *cache, *rig.rules.mod, draws);
  const std::vector<float> s = scores(filter, candidates, unit);
  EXPECT_EQ(s[0], 0.0f);
  EXPECT_EQ(s[2], G) << "the best shot";
  EXPECT_EQ(s[3], 0.0f) << "a move beyond the allowance is not valued";
  EXPECT_EQ(s[4], 0.0f);

  // At "Hard", under action points, a foot unit offered a shot values no move.
  rig.rules.get<components::SideComponent>(SIDE, components::Side)->aiDifficulty =
      static_cast<uint32_t>(components::AIDifficulty::Hard);
  orders::PossibleOrderList withShot = candidates;
  // Inserting the shot at the front shifts the moves by one, so index 3 below is the move to (5,2)
  // within the allowance, which had index 2 before.
  withShot.insert(withShot.begin(), fire(unit, 50, 0.3f));
  EXPECT_EQ(scores(filter, withShot, unit), std::vector<float>(withShot.size(), 0.0f));
  // A cavalry unit still does.
  rig.rules.get<components::NapoleonicDefenceComponent>(unit, components::NapoleonicDefence)->troopType =
      staticmodel::NapoleonicTroopType::LightCavalry;
  EXPECT_EQ(scores(filter, withShot, unit)[3], G);
}

// Goes through three states of one leader: units to join within reach, already attached, and
// nothing to join at once. The first two take the same candidates, so only the parent link can
// turn the scores around.
TEST_F(Approach, JoinFriendlyUnitLeadsALeaderToItsSide)
{
  const uint32_t leader = walker(at(0, 2), SIDE);
  const orders::PossibleOrderList candidates = {move(leader, at(1, 2), false, 1),
                                                move(leader, at(0, 1), false, 1), move(leader, at(1, 1)),
                                                morph(leader), move(leader, at(0, 2))};
  ai::JoinFriendlyUnit filter(rig.rules.store, rig.entityInfo, finder);
  EXPECT_EQ(scores(filter, candidates, leader), (std::vector<float>{G, G, 100000, 0, 100000}))
      << "steps onto joinable units are goals";

  rig.rules.add<components::ParentLinkComponent>(leader).parent = 99;
  EXPECT_EQ(scores(filter, candidates, leader), (std::vector<float>{100000, 100000, 100000, 0, G}))
      << "an attached leader stays";
  // Detaches the leader again; with the link in place it would prefer to stay and not look for
  // distant units.
  rig.rules.store.removeComponent(leader, components::ParentLink);

  // Nothing to join at once: head for the nearest units of the side.
  walker(at(6, 2), SIDE);
  walker(at(0, 3), ENEMY);
  const orders::PossibleOrderList walk = {move(leader, at(1, 2)), move(leader, at(2, 2)),
                                          move(leader, at(0, 4)), move(leader, at(0, 2))};
  const std::vector<float> s = scores(filter, walk, leader);
  EXPECT_GT(s[1], s[0]) << "the enemy next to it is no friend to join";
  EXPECT_GT(s[0], s[3]);
  // The hex (0,4) lies just beyond the enemy at (0,3) and off the way to the friend at (6,2), so a
  // score here would mean that the enemy was taken for a unit to join.
  EXPECT_EQ(s[2], 0.0f);
}

TEST_F(Approach, ApproachControlPointHeadsForTheEnemysPointsInReach)
{
  const uint32_t unit = walker(at(0, 2), SIDE);
  const auto addPoint = [&](int32_t hex, uint32_t owner)
  {
    const uint32_t id = rig.rules.entityInHex(hex);
    rig.rules.add<components::ControlPointComponent>(id);
    rig.rules.add<components::AllegianceComponent>(id).side = owner;
  };
  // The side's own point is much nearer than the enemy's, so a filter that ignored the owner would
  // favour the move to (0,1).
  addPoint(at(0, 0), SIDE);
  addPoint(at(8, 2), ENEMY);
  // The map has to be set before the regions are asked for; scores() sets it too, but only after
  // the filter has been built.
  shared.setWorld(rig.rules.world.get());
  const ai::RegionMap* regions = shared.regionsFor(rig.land, nullptr, nullptr);
  ASSERT_NE(regions, nullptr);
  ai::ApproachControlPoint filter(rig.rules.store, rig.rules.positions, *regions, finder);
  const orders::PossibleOrderList candidates = {move(unit, at(0, 1)), move(unit, at(2, 2)),
                                                move(unit, at(1, 2)), move(unit, at(0, 2))};
  const std::vector<float> s = scores(filter, candidates, unit);
  EXPECT_EQ(s[0], 0.0f) << "its own point is no target";
  EXPECT_GT(s[1], s[2]);
  EXPECT_GT(s[2], s[3]);

  // The component holds a plain pointer to the ability, so this object has to live through the
  // scoring call below.
  gamerules::AirMovementAbility air(rig.rules.positions, rig.rules.store);
  rig.rules.get<components::MobilityComponent>(unit, components::Mobility)->movementAbility = &air;
  EXPECT_EQ(scores(filter, candidates, unit), std::vector<float>(candidates.size(), 0.0f)) << "an air unit";
}

TEST_F(Approach, MoveToAreaLeadsInAndKeepsIn)
{
  // Replaces the fixture's map with a single row of 12 hexes, in which the area takes up 8 to 10.
  // The unit is created afterwards, and the filter is built without the cache, which was made over
  // the first map.
  staticmodel::testing::WorldParts parts;
  parts.areas.emplace("village", staticmodel::Area("village", {8, 9, 10}, 0));
  rig.map(12, 1, {}, std::move(parts));
  const uint32_t unit = rig.unit(0, SIDE);
  auto* mobility = rig.rules.get<components::MobilityComponent>(unit, components::Mobility);
  mobility->movementAbility = &rig.land;
  mobility->speed = 3.0f;
  rig.rules.add<components::ObstructionComponent>(unit);
  // The destination is matched by name, so the interned text has to equal the name the area was
  // given above.
  rig.rules.add<components::AIComponent>(unit).destinationArea =
      z2d::utils::InternedString::internString("village");
  ai::MoveToArea filter(rig.rules.store, rig.rules.positions, shared, finder, rig.entityInfo, rig.moveInfo,
                        *rig.rules.mod);
  const std::vector<float> outside =
      scores(filter, {move(unit, 2), move(unit, 3), morph(unit), move(unit, 0)}, unit);
  EXPECT_GT(outside[1], outside[0]);
  EXPECT_GT(outside[0], outside[3]);
  EXPECT_EQ(outside[2], 0.0f);

  // Moves the unit into the middle of the area by writing its position, after which the occupancy
  // must be invalidated so that the filter finds it at hex 9 and not at 0.
  rig.rules.get<components::PositionComponent>(unit, components::Position)->position = {
      rig.rules.world->gridGeometry().hexCentre(9).x, rig.rules.world->gridGeometry().hexCentre(9).y, 0.0f};
  rig.rules.positions.invalidateOccupancy();
  // Inside the area the rule turns from progress to staying: hexes 8 and 9 and the order that
  // moves nowhere get G, while hex 7, one step outside, gets nothing.
  EXPECT_EQ(scores(filter, {move(unit, 8), move(unit, 7), morph(unit), move(unit, 9)}, unit),
            (std::vector<float>{G, 0, G, G}));
}

} // namespace
