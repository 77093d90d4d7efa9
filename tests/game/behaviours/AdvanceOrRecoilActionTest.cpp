// After a fight: advancing into the hex an enemy left, recoiling along the charge path to the nearest
// free hex, the advance after a rout, the refusals; and setting a unit back onto its hex centre.

#include "game/behaviours/AdvanceOrRecoilAction.h"
#include "game/behaviours/PathMoveAction.h"
#include "game/behaviours/SetBackAction.h"
#include "game/components/PositionComponent.h"
#include "game/components/SideComponent.h"
#include "game/orders/ChargeOrder.h"
#include "game/staticmodel/Hex.h"
#include "tests/game/behaviours/ActionRig.h"
#include "tests/support/FixedMovementAbility.h"
#include "tests/support/LogLines.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace
{

using actiontest::ActionRig;
using behaviours::AdvanceOrRecoilAction;
using behaviours::NodeStatus;
using ::testing::ElementsAre;
namespace ev = scripting::events;

// Lets every step through except into the hexes it is told are closed.
class TerrainAbility : public testsupport::FixedMovementAbility
{
public:
  // The base class supplies the remaining answers of a land mover; this class replaces the terrain
  // step alone.
  TerrainAbility() : FixedMovementAbility(gamerules::MovementAbilityType::Land) {}
  gamerules::StepResult terrainStepResult(const staticmodel::InterpenetrationType*, int32_t, int32_t to,
                                          const staticmodel::World&, bool,
                                          const components::ChildLinksComponent*) const override
  {
    // Looks at the destination and nothing else, so a closed hex is closed from every side and for
    // every unit sharing this ability.
    return closed.count(to) != 0 ? gamerules::StepResult::Blocked : gamerules::StepResult::EnterAndStop;
  }
  std::set<int32_t> closed;
};

// Two sides, an attacker at the end of its charge along a row and its defender in the next hex.
struct Battle
{
  explicit Battle(bool recoil = true) : node(6, recoil)
  {
    // The sides are entities whose own numbers, 1 and 2, are the side values that the fighters
    // below carry.
    for (uint32_t side : {1u, 2u})
    {
      EXPECT_TRUE(rig.rules.store.createEntityWithId(side, state::ScenarioEntity));
      rig.rules.add<components::SideComponent>(side);
    }
    // The charge came along the row: c0 -> c1 -> c2, and the fight is in c3.
    charge = {rig.at(1, 2), rig.at(2, 2), rig.at(3, 2)};
    fight = rig.at(4, 2);
    // The attacker stands on the last hex of its path, c2, next to the fight in c3.
    attacker = fighter(charge.back(), 1, 3);
    defender = fighter(fight, 2, 2);
    // Makes the attacker the last unit to have charged; the recoil is walked back along this path,
    // and a test can hand it to another unit to provoke a refusal.
    rig.replay.setAttackPath(attacker, charge);
  }
  uint32_t fighter(int32_t hex, uint32_t side, uint32_t hits)
  {
    const uint32_t id = rig.mover(hex, side);
    // With an Obstruction the fighter takes up its hex, which is what makes a friend or a guard
    // stand in the way.
    rig.rules.add<components::ObstructionComponent>(id);
    auto& points = rig.rules.add<components::HitPointsComponent>(id);
    points.current = hits;
    points.full = 3;
    // A plain pointer into this Battle, so inserting into ability.closed changes the ground for
    // fighters already placed.
    rig.get<components::MobilityComponent>(id, components::Mobility)->movementAbility = &ability;
    return id;
  }
  // Reports the fight's outcome to the node. Judging by the tests, the attacker has won when hits
  // reach retreat: (2, 2) and (1, 2) allow an advance, while (2, 1) is a repulse and (3, 2) falls
  // short. The event dies at the end of the statement, so the node has to take what it needs
  // during the call.
  void fought(int32_t retreat, int32_t hits)
  {
    node.handleEvent(
        std::make_unique<scripting::EventDataCloseCombat>(fight, attacker, defender, retreat, hits).get(),
        rig.tree(attacker), rig.context, attacker);
  }
  NodeStatus tick() { return node.tick(rig.tree(attacker), rig.context, attacker, 0.0f); }
  // Gives an empty list both when there is no move record and when the record has no path, so
  // empty means that no walk was handed on.
  std::vector<int32_t> walk()
  {
    const auto* record = behaviours::findPathMoveRecord(rig.tree(attacker));
    return record != nullptr && record->path != nullptr ? *record->path : std::vector<int32_t>{};
  }

  ActionRig rig;
  TerrainAbility ability;
  AdvanceOrRecoilAction node;
  std::vector<int32_t> charge;
  int32_t fight = -1;
  uint32_t attacker = 0;
  uint32_t defender = 0;
};

// Inheriting Battle gives each test a ready fight by plain member names; tests that loop over
// cases build a Battle per case so that no outcome or path carries over.
class AfterCombat : public ::testing::Test, public Battle
{
};

TEST_F(AfterCombat, TheAttackerAdvancesIntoTheHexOfADestroyedDefender)
{
  // Without hit points the defender counts as destroyed, yet its entity is still in the store, and
  // the walk names it in warnEntities below.
  rig.get<components::HitPointsComponent>(defender, components::HitPoints)->current = 0;
  fought(2, 2);
  EXPECT_EQ(tick(), NodeStatus::Running);
  EXPECT_TRUE(walk().empty()) << "the outcome is weighed in one tick, the path handed on in the next";
  EXPECT_EQ(tick(), NodeStatus::Succeeded);
  EXPECT_EQ(walk(), (std::vector<int32_t>{charge.back(), fight}));
  EXPECT_EQ(behaviours::findPathMoveRecord(rig.tree(attacker))->warnEntities, (std::set<uint32_t>{defender}));
  EXPECT_EQ(tick(), NodeStatus::Failed) << "nothing is left to hand on";
}

TEST_F(AfterCombat, NoAdvanceIntoClosedGroundOrPastAnEnemyThatStays)
{
  struct Case
  {
    const char* name;
    bool closed;
    bool guard;
    int32_t retreat;
  };
  for (const Case& c : {Case{"closed ground", true, false, 1}, Case{"a guard stays", false, true, 1},
                        Case{"too few hits", false, false, 3}})
  {
    // Recoil is switched off, so a failure here means the advance was refused and no fallback can
    // take its place.
    Battle fresh(false);
    fresh.rig.get<components::HitPointsComponent>(fresh.defender, components::HitPoints)->current = 0;
    if (c.closed)
    {
      fresh.ability.closed.insert(fresh.fight);
    }
    if (c.guard)
    {
      // A living enemy in the contested hex, even with a single hit point, keeps the attacker out
      // although the defender itself is gone.
      fresh.fighter(fresh.fight, 2, 1);
    }
    // The first two cases pass 2 hits against 1, so the ground or the guard is the sole obstacle;
    // the third passes 2 against 3.
    fresh.fought(c.retreat, 2);
    fresh.tick();
    EXPECT_EQ(fresh.tick(), NodeStatus::Failed) << c.name;
    EXPECT_TRUE(fresh.walk().empty()) << c.name;
  }
}

TEST_F(AfterCombat, ARepulsedAttackerFallsBackAlongItsChargeToTheNearestFreeHex)
{
  // A friend stands in the middle hex of the charge path, so the recoil goes on to the first one.
  const uint32_t friendUnit = fighter(charge[1], 1, 3);
  // One hit short of the 2 needed, with the defender still alive: the attacker is repulsed.
  fought(2, 1);
  EXPECT_EQ(tick(), NodeStatus::Running);
  EXPECT_EQ(tick(), NodeStatus::Succeeded);
  // The friend's hex can be walked through but not ended in, so the walk runs c2, c1, c0.
  EXPECT_EQ(walk(), (std::vector<int32_t>{charge[2], charge[1], charge[0]}));

  rig.rules.store.destroyEntity(friendUnit, systems::RemovalReason::Removed);
  // Drops the first walk, so that the path read below can only come from the second outcome.
  behaviours::pathMoveRecordOf(rig.tree(attacker)).path.reset();
  fought(2, 1);
  tick();
  EXPECT_EQ(tick(), NodeStatus::Succeeded);
  // With c1 free again the recoil stops there, one hex back.
  EXPECT_EQ(walk(), (std::vector<int32_t>{charge[2], charge[1]}));
}

TEST_F(AfterCombat, RefusalsLeaveTheAttackerWhereItIs)
{
  struct Case
  {
    const char* name;
    bool recoilFlag;
    uint32_t attackerHits;
    bool otherCharger;
  };
  for (const Case& c :
       {Case{"no recoil in the tree", false, 3, false}, Case{"attacker destroyed", true, 0, false},
        Case{"another unit charged last", true, 3, true}})
  {
    Battle fresh(c.recoilFlag);
    testsupport::LogLines log;
    fresh.rig.get<components::HitPointsComponent>(fresh.attacker, components::HitPoints)->current =
        c.attackerHits;
    if (c.otherCharger)
    {
      // Replaces the attacker as the last charger while keeping the same path, so the mismatch of
      // units is the one thing that differs.
      fresh.rig.replay.setAttackPath(fresh.defender, fresh.charge);
    }
    fresh.fought(2, 1);
    // The refusal is not visible yet: the first tick takes up the outcome, and the second finds no
    // walk to hand on.
    EXPECT_EQ(fresh.tick(), NodeStatus::Running) << c.name;
    EXPECT_EQ(fresh.tick(), NodeStatus::Failed) << c.name;
    EXPECT_TRUE(fresh.walk().empty()) << c.name;
    if (c.otherCharger)
    {
      EXPECT_THAT(log.warnings(),
                  ElementsAre("Expected last charged entity to be " + std::to_string(fresh.attacker) +
                              ", but it was actually " + std::to_string(fresh.defender)));
    }
  }
}

// A fight from place follows no charge: the charge remembered is another unit's, so the attacker
// stays where it fought whether it was repulsed or blocked by a stayer, and nothing is logged.
TEST_F(AfterCombat, AnAttackerThatFoughtFromPlaceStaysWithoutAWarning)
{
  for (const bool blocked : {false, true})
  {
    Battle fresh;
    testsupport::LogLines log;
    // The melee's blow is struck and its order done with before the fight's outcome arrives.
    behaviours::noteStruckFromPlace(fresh.rig.tree(fresh.attacker));
    // The same swap of chargers draws a warning in the test above; here the mark set by
    // noteStruckFromPlace keeps it quiet.
    fresh.rig.replay.setAttackPath(fresh.defender, fresh.charge);
    if (blocked)
    {
      // The defender is gone but a guard stays in its hex, and another enemy presses the attacker.
      fresh.rig.get<components::HitPointsComponent>(fresh.defender, components::HitPoints)->current = 0;
      fresh.fighter(fresh.fight, 2, 1);
      fresh.fighter(fresh.rig.at(3, 3), 2, 2);
    }
    // Blocked uses the winning numbers (1, 2), so the guard is what stops the advance; otherwise
    // (2, 1) is a plain repulse.
    fresh.fought(blocked ? 1 : 2, blocked ? 2 : 1);
    EXPECT_EQ(fresh.tick(), NodeStatus::Running) << blocked;
    EXPECT_EQ(fresh.tick(), NodeStatus::Failed) << blocked;
    EXPECT_TRUE(fresh.walk().empty()) << blocked;
    // Comparing with an empty list, rather than asking whether it is empty, prints the unexpected
    // lines on failure.
    EXPECT_EQ(log.warnings(), std::vector<std::string>{}) << blocked;
  }
}

TEST_F(AfterCombat, WithoutAnOutcomeThereIsNothingToDo)
{
  EXPECT_EQ(tick(), NodeStatus::Failed);
  // Another unit's fight is not this one's.
  node.handleEvent(std::make_unique<scripting::EventDataCloseCombat>(fight, defender, attacker, 0, 3).get(),
                   rig.tree(attacker), rig.context, attacker);
  // The event had the roles swapped, with the ticking unit as defender. Had it been taken up, this
  // tick would have been Running.
  EXPECT_EQ(tick(), NodeStatus::Failed);
}

TEST_F(AfterCombat, ARoutedDefendersHexIsTakenUnlessAFreshEnemyStandsBesideTheChargeEnd)
{
  for (const bool threatened : {false, true})
  {
    Battle fresh;
    // After a rout it is the charge order that holds the end of the charge, the fight hex and the
    // target.
    fresh.rig.tree(fresh.attacker).order = std::make_shared<orders::ChargeOrder>(
        fresh.attacker, fresh.charge.back(), fresh.fight, fresh.defender);
    fresh.rig.rules.store.destroyEntity(fresh.defender, systems::RemovalReason::Removed);
    if (threatened)
    {
      // Column 3, row 3 lies beside c2, where the charge ended.
      const uint32_t enemy = fresh.fighter(fresh.rig.at(3, 3), 2, 2);
      fresh.rig.rules.add<components::NapoleonicDefenceComponent>(enemy);
    }
    fresh.node.handleEvent(
        std::make_unique<scripting::EventDataUUI>(ev::AutoRout, fresh.attacker, fresh.defender, fresh.fight)
            .get(),
        fresh.rig.tree(fresh.attacker), fresh.rig.context, fresh.attacker);
    // A rout is settled within a single tick, unlike a close combat, which needs two.
    EXPECT_EQ(fresh.tick(), threatened ? NodeStatus::Failed : NodeStatus::Succeeded) << threatened;
    EXPECT_EQ(fresh.walk(),
              threatened ? std::vector<int32_t>{} : (std::vector<int32_t>{fresh.charge.back(), fresh.fight}));
  }
}

TEST(SetBack, AUnitOffItsHexCentreIsGivenAStraightLineBack)
{
  ActionRig rig;
  const behaviours::SetBackAction node(2);
  const int32_t hex = rig.at(3, 3);
  const engine::Vector2F centre = rig.centre(hex);
  // One offset on each side of the action's tolerance: 0.15 is corrected and 0.05 is left alone.
  for (const float off : {0.15f, 0.05f})
  {
    // A new unit for each offset, so the record of the first cannot be mistaken for one made by
    // the second.
    const uint32_t unit = rig.mover(hex);
    rig.place(unit, engine::Vector2F(centre.x + off, centre.y));
    const NodeStatus status = node.tick(rig.tree(unit), rig.context, unit, 0.0f);
    const auto* record = behaviours::findPathMoveRecord(rig.tree(unit));
    if (off > 0.1f)
    {
      EXPECT_EQ(status, NodeStatus::Succeeded);
      ASSERT_NE(record, nullptr);
      ASSERT_NE(record->curve, nullptr);
      // A length equal to the offset proves the line straight, since a bent one to the same end
      // would be longer.
      EXPECT_NEAR(record->curve->length(), off, 1e-5f);
      EXPECT_NEAR(record->curve->endPoint().x, centre.x, 1e-5f);
      // The way back is a curve within one hex, so there is no list of hexes to go with it.
      EXPECT_EQ(record->path, nullptr);
      EXPECT_FALSE(record->arrived);
    }
    else
    {
      EXPECT_EQ(status, NodeStatus::Failed);
      // A refusal leaves no record at all, not even an empty one.
      EXPECT_EQ(record, nullptr);
    }
  }
}

} // namespace
