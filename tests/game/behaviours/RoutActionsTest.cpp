// Fleeing after a lost close combat, evading a mover that comes close, a leader's flight after an
// attack, destruction when a compulsory flight finds no way out; and losing formation after a lost
// fight or a failed leadership test.

#include "game/behaviours/RoutActions.h"

#include "game/behaviours/ActionRecords.h"
#include "game/behaviours/PathMoveAction.h"
#include "game/components/HitPointsComponent.h"
#include "game/components/ObstructionComponent.h"
#include "game/staticmodel/Hex.h"
#include "tests/game/behaviours/TurnRig.h"
#include "tests/support/FixedMovementAbility.h"
#include "tests/support/LogLines.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <optional>

namespace
{

using turntest::SIDE_A;
using turntest::SIDE_B;

using behaviours::GoUnformedAction;
using behaviours::NodeStatus;
using behaviours::RoutAction;
using components::NapoleonicFormation;
using ::testing::Contains;
namespace ev = scripting::events;

// Lets every step through except into the hexes it is told are closed.
class ClosableAbility : public testsupport::FixedMovementAbility
{
public:
  // One object serves each unit made by soldier(), so a hex closed here is closed to them all.
  ClosableAbility() : FixedMovementAbility(gamerules::MovementAbilityType::Land) {}
  gamerules::StepResult stepResult(const gamerules::MoverContext& context,
                                   gamerules::StepNote& note) const override
  {
    // Written on each call because the caller passes the note in by reference and may reuse it.
    note = gamerules::StepNote::None;
    // Looks at the hex being entered and not the one being left, so a unit standing on a closed
    // hex can still leave it.
    return closed.contains(context.toHex) ? gamerules::StepResult::Blocked : gamerules::StepResult::Enter;
  }
  // Holds hex indices, not directions. It carries over between the cases of a table unless it is
  // cleared.
  std::set<int32_t> closed;
};

class RoutTest : public ::testing::Test
{
protected:
  // The node is built for the same era as the rig's rules.
  RoutTest() : rig(R"("era": "Napoleonic")"), node(7, staticmodel::Era::Napoleonic)
  {
    rig.map(9, 9);
    rig.side(SIDE_A);
    rig.side(SIDE_B);
    // Comes after the map and the sides are set up, since the system is handed the world they
    // belong to.
    rig.system.scenarioLoaded(*rig.rules.world);
    rig.combatInfo.setWorld(rig.rules.world.get());
    rig.turnEntity(1, SIDE_A);
    rig.seesAll(SIDE_A);
    rig.seesAll(SIDE_B);
    rig.events.subscribeAll(
        [this](const scripting::EventData* event)
        {
          // Checks the signature as well as the id, because the cast below is valid for a UUI
          // record alone.
          if (event->event == ev::AutoRout && event->recordSignature() == scripting::signatureUUI)
          {
            const auto& rout = static_cast<const scripting::EventDataUUI&>(*event);
            // Stored as attacker, router and hex. The hex index is converted to unsigned so that
            // the three fit one array.
            autoRouts.push_back({rout.arg0, rout.arg1, static_cast<uint32_t>(rout.arg2)});
          }
        });
  }

  // A unit of the side with strength, obstruction, the closable ability and the given allowance.
  uint32_t soldier(int32_t hex, uint32_t side, float allowance = 3.0f)
  {
    const uint32_t id = rig.unit(hex, side);
    // The unit made by the rig already has a mobility component, so it is adjusted here and not
    // added.
    auto* mobility = rig.rules.get<components::MobilityComponent>(id, components::Mobility);
    mobility->movementAbility = &ability;
    mobility->speed = allowance;
    auto& hits = rig.rules.add<components::HitPointsComponent>(id);
    // Full strength, so that the unit counts as alive when a fight or a warning is handled.
    hits.current = 3;
    hits.full = 3;
    rig.rules.add<components::ObstructionComponent>(id);
    return id;
  }
  void quality(uint32_t id, components::TroopQuality level)
  {
    rig.rules.add<components::QualityComponent>(id).quality = level;
  }
  // Returns -1 where the map ends, so a test should start far enough from the edge for the
  // directions it uses.
  int32_t neighbour(int32_t hex, int32_t direction) const
  {
    const staticmodel::Hex* next = rig.rules.world->hexAt(hex)->getNeighbour(direction);
    return next != nullptr ? next->getIndex() : -1;
  }
  int32_t distance(int32_t a, int32_t b) const
  {
    return rig.rules.world->hexAt(a)->distanceTo(rig.rules.world->hexAt(b));
  }
  // The hexes the unit's path move was given; empty for none.
  std::vector<int32_t> flight(uint32_t id)
  {
    const auto* record = behaviours::findPathMoveRecord(rig.tree(id));
    // A record without a path counts as no flight, just like a missing record. The path is copied
    // out, and where there is one its first hex is the unit's own.
    return record != nullptr && record->path != nullptr ? *record->path : std::vector<int32_t>{};
  }
  components::RoutedOrEvaded routState(uint32_t id)
  {
    return rig.rules.get<components::MobilityComponent>(id, components::Mobility)->routedOrEvaded;
  }
  // Hands a close combat result straight to the node on behalf of the defender, without going
  // through the event bus. The loss difference is hits minus retreat: retreat 2 and hits 5 give 3.
  void fought(uint32_t attacker, uint32_t defender, int32_t retreat, int32_t hits)
  {
    const scripting::EventDataCloseCombat event(rig.rules.positions.hexIndexOfEntity(defender), attacker,
                                                defender, retreat, hits);
    node.handleEvent(&event, rig.tree(defender), rig.context(), defender);
  }
  // The warning names the mover first and then the unit being approached, and it is handled with
  // the approached unit's tree.
  void warned(uint32_t mover, uint32_t unit)
  {
    const scripting::EventDataUU event(ev::CollisionWarning, mover, unit);
    node.handleEvent(&event, rig.tree(unit), rig.context(), unit);
  }
  NodeStatus tick(uint32_t id) { return node.tick(rig.tree(id), rig.context(), id, systems::STEP_LENGTH); }
  // Takes the units of one table case off the map.
  void removeAll(std::initializer_list<uint32_t> ids)
  {
    // Units that a test has already destroyed are passed over, so a case can list everything it
    // made.
    for (const uint32_t id : ids)
    {
      if (rig.rules.store.entityExists(id))
      {
        rig.rules.store.destroyEntity(id, systems::RemovalReason::Retired);
      }
    }
    // The store is changed directly, so the occupancy has to be refreshed here; otherwise the next
    // case could still find its hexes taken.
    rig.rules.positions.invalidateOccupancy();
  }

  turntest::TurnRig rig;
  ClosableAbility ability;
  RoutAction node;
  std::vector<std::array<uint32_t, 3>> autoRouts;
};

// A defender routs when hits minus retreat reaches the threshold for its quality: 4 for elite, 0
// for levy and 2 without a quality. Equality is enough, as the elite case with 6 - 2 = 4 shows.
TEST_F(RoutTest, QualityDecidesHowBigALossMakesTheDefenderRout)
{
  struct Case
  {
    // Empty means that the unit gets no quality component at all, which is a case of its own.
    std::optional<components::TroopQuality> quality;
    int32_t retreat;
    int32_t hits;
    bool routs;
    const char* line;
  };
  // The rows come in pairs on either side of each threshold, so a shift by one in the comparison
  // or the threshold breaks a row.
  const Case cases[] = {
      {components::TroopQuality::Elite, 2, 5, false,
       " Loss difference=3; loss difference for rout=4; D. will not rout."},
      {components::TroopQuality::Elite, 2, 6, true,
       " Loss difference=4; loss difference for rout=4; D. will rout."},
      {components::TroopQuality::Levy, 2, 2, true,
       " Loss difference=0; loss difference for rout=0; D. will rout."},
      {components::TroopQuality::Levy, 3, 2, false,
       " Loss difference=-1; loss difference for rout=0; D. will not rout."},
      {std::nullopt, 1, 3, true, " Loss difference=2; loss difference for rout=2; D. will rout."},
      {std::nullopt, 1, 2, false, " Loss difference=1; loss difference for rout=2; D. will not rout."},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.line);
    const uint32_t attacker = soldier(rig.rules.at(4, 3), SIDE_A);
    // An allowance of 1 makes a slow router, which is spared the extra limits on where a fast one
    // may go.
    const uint32_t defender = soldier(rig.rules.at(4, 4), SIDE_B, 1.0f);
    if (c.quality)
    {
      quality(defender, *c.quality);
    }
    // Created anew for each case, so a line logged by an earlier row cannot satisfy this one.
    testsupport::LogLines log;
    fought(attacker, defender, c.retreat, c.hits);
    EXPECT_THAT(log.at(LOG_LEVEL_INFO), Contains(c.line));
    // The path and the state are checked before the tick, because the rout is set up while the
    // event is handled; the tick afterwards just reports it.
    EXPECT_EQ(!flight(defender).empty(), c.routs);
    EXPECT_EQ(routState(defender),
              c.routs ? components::RoutedOrEvaded::InProgress : components::RoutedOrEvaded::No);
    EXPECT_EQ(tick(defender), c.routs ? NodeStatus::Running : NodeStatus::Failed);
    removeAll({attacker, defender});
  }
}

// After a rout is set, the node reports Running for three ticks and success once, then fails again
// until something new starts it.
TEST_F(RoutTest, TheNodeRunsThreeTimesThenSucceedsThenFails)
{
  const uint32_t attacker = soldier(rig.rules.at(4, 3), SIDE_A);
  const uint32_t defender = soldier(rig.rules.at(4, 4), SIDE_B, 1.0f);
  EXPECT_EQ(tick(defender), NodeStatus::Failed) << "no rout set yet";
  // A difference of 3 is above the threshold of 2 for a unit without quality, so this fight sets a
  // rout.
  fought(attacker, defender, 0, 3);
  std::vector<NodeStatus> statuses;
  for (int i = 0; i < 5; ++i)
  {
    statuses.push_back(tick(defender));
  }
  EXPECT_THAT(statuses, ::testing::ElementsAre(NodeStatus::Running, NodeStatus::Running, NodeStatus::Running,
                                               NodeStatus::Succeeded, NodeStatus::Failed));
}

// Compares a slow and a fast router from the same fight. The boundary used in the checks, 1.99,
// lies between the two allowances of 1 and 3.
TEST_F(RoutTest, AFastRouterKeepsClearOfTheAttackerAndOffTheAttackPath)
{
  const int32_t fight = rig.rules.at(4, 4);
  const int32_t from = neighbour(fight, 0);
  for (const float allowance : {1.0f, 3.0f})
  {
    SCOPED_TRACE(allowance);
    const uint32_t attacker = soldier(from, SIDE_A);
    const uint32_t defender = soldier(fight, SIDE_B, allowance);
    // The attack came from the far side; its path is closed to the router.
    const std::vector<int32_t> attackPath = {neighbour(from, 0), from};
    // Must be set before the fight is handled, because the flight path is chosen there and has to
    // avoid these hexes.
    rig.replay.setAttackPath(attacker, attackPath);
    fought(attacker, defender, 0, 3);
    const std::vector<int32_t> hexes = flight(defender);
    // Stops the test if there is no step to look at, since front and back are read below.
    ASSERT_GE(hexes.size(), 2u);
    EXPECT_EQ(hexes.front(), fight);
    // Starts at the second hex: the first is the router's own, which lies right beside the
    // attacker and would fail the distance check.
    for (std::size_t i = 1; i < hexes.size(); ++i)
    {
      EXPECT_THAT(attackPath, ::testing::Not(Contains(hexes[i])));
      if (allowance > 1.99f)
      {
        EXPECT_GE(distance(hexes[i], from), 2) << "the attacker's neighbours are closed to a fast router";
      }
    }
    // A slow router stops at the first hex beside no enemy; a fast one may not stop two hexes from
    // the attacker either.
    EXPECT_EQ(distance(hexes.back(), from), allowance > 1.99f ? 3 : 2);
    removeAll({attacker, defender});
  }
}

// The loss makes the rout compulsory and the closed ring leaves no step, so the unit is destroyed
// and one AutoRout event is sent.
TEST_F(RoutTest, ACompulsoryRoutWithNoWayOutDestroysTheRouterOnce)
{
  const int32_t fight = rig.rules.at(4, 4);
  const uint32_t attacker = soldier(neighbour(fight, 0), SIDE_A);
  const uint32_t defender = soldier(fight, SIDE_B, 1.0f);
  // The fight is in the middle of the 9 by 9 map, so each of the six directions gives a real hex
  // to close.
  for (int32_t d = 0; d < 6; ++d)
  {
    ability.closed.insert(neighbour(fight, d));
  }
  {
    testsupport::LogLines log;
    fought(attacker, defender, 0, 3);
    EXPECT_THAT(log.at(LOG_LEVEL_INFO),
                Contains("Destroying entity " + std::to_string(defender) +
                         " because no path could be found for its compulsory rout move."));
  }
  // Nothing was set running, so the node has no rout to report even though the unit had to flee.
  EXPECT_EQ(tick(defender), NodeStatus::Failed);
  // The test looks for the destruction after a system update, so a removal that is merely
  // requested has been carried out by then.
  rig.system.update(false, systems::STEP_LENGTH);
  EXPECT_FALSE(rig.rules.store.entityExists(defender));
  ASSERT_EQ(autoRouts.size(), 1u);
  EXPECT_EQ(autoRouts[0], (std::array<uint32_t, 3>{attacker, defender, static_cast<uint32_t>(fight)}));
}

// The same closed ring and the same loss as in the test above, but the unit is already routing. It
// then stays on the map, with a line in the log and no AutoRout event.
TEST_F(RoutTest, ARouterAlreadyInFlightThatFindsNoWayOutStays)
{
  const int32_t fight = rig.rules.at(4, 4);
  const uint32_t attacker = soldier(neighbour(fight, 0), SIDE_A);
  const uint32_t defender = soldier(fight, SIDE_B, 1.0f);
  // Set before the fight is handled; this is what separates the case from the one that ends in
  // destruction.
  rig.rules.get<components::MobilityComponent>(defender, components::Mobility)->routedOrEvaded =
      components::RoutedOrEvaded::InProgress;
  for (int32_t d = 0; d < 6; ++d)
  {
    ability.closed.insert(neighbour(fight, d));
  }
  testsupport::LogLines log;
  fought(attacker, defender, 0, 3);
  EXPECT_THAT(log.at(LOG_LEVEL_INFO),
              Contains("Could not find a rout path for entity " + std::to_string(defender)));
  // Gives a pending destruction the chance to happen, so that the check below means something.
  rig.system.update(false, systems::STEP_LENGTH);
  EXPECT_TRUE(rig.rules.store.entityExists(defender));
  EXPECT_TRUE(autoRouts.empty());
}

// A loose unit next to the hex where a formed mover passes evades it. Where the mover's destination
// lies beside the unit, the two neighbours flanking that side are closed; a destination further off
// has no such side and closes nothing extra (the unit may leave by any neighbour the path leaves free).
TEST_F(RoutTest, EvadingAMoverClosesTheFlanksOnlyOfAnAdjacentDestination)
{
  const int32_t here = rig.rules.at(4, 4);
  // Direction 3 is the side the mover comes from, opposite direction 0.
  const int32_t contact = neighbour(here, 3);
  struct Case
  {
    const char* name;
    std::vector<int32_t> moverPath;
    // Counted from the evading unit's hex and turned into hex indices when the case is set up.
    std::vector<int32_t> closedDirections;
    // The neighbour the flight leaves by; -1 when none is open and the unit is destroyed.
    int32_t leavesBy;
  };
  // The first two rows leave one way out, with direction 3 taken by the mover's path. In the third
  // the destination itself lies in direction 3, so 2 and 4 are its flanks; with 0, 1 and 5 closed
  // as well, no hex is left.
  const Case cases[] = {
      {"far destination, only direction 0 open", {contact, neighbour(contact, 3)}, {1, 2, 4, 5}, 0},
      {"far destination, only direction 4 open", {contact, neighbour(contact, 3)}, {0, 1, 2, 5}, 4},
      {"adjacent destination, its flanks closed", {neighbour(contact, 3), contact}, {0, 1, 5}, -1},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.name);
    // Both lists belong to the fixture, so what the previous case closed or recorded has to go
    // first.
    ability.closed.clear();
    autoRouts.clear();
    const uint32_t unit = soldier(here, SIDE_B);
    // Open order makes the unit loose and so able to evade; the mover below is in line and counts
    // as formed.
    rig.rules.add<components::NapoleonicDefenceComponent>(unit).formation = NapoleonicFormation::OpenOrder;
    const uint32_t mover = rig.unit(c.moverPath.front(), SIDE_A);
    rig.rules.add<components::NapoleonicDefenceComponent>(mover).formation = NapoleonicFormation::Line;
    // Needed before the warning, because the unit judges the mover by its path and does not evade
    // a mover without one.
    behaviours::pathMoveRecordOf(rig.tree(mover)).assignPath(c.moverPath);
    for (const int32_t d : c.closedDirections)
    {
      ability.closed.insert(neighbour(here, d));
    }
    warned(mover, unit);
    const std::vector<int32_t> hexes = flight(unit);
    // With a way out, the second hex of the path is the one the unit leaves by. Without one, the
    // unit meets the same end as a compulsory rout with no path.
    if (c.leavesBy >= 0)
    {
      ASSERT_GE(hexes.size(), 2u);
      EXPECT_EQ(hexes[1], neighbour(here, c.leavesBy));
      EXPECT_EQ(tick(unit), NodeStatus::Running);
    }
    else
    {
      EXPECT_TRUE(hexes.empty());
      rig.system.update(false, systems::STEP_LENGTH);
      EXPECT_FALSE(rig.rules.store.entityExists(unit));
      EXPECT_EQ(autoRouts.size(), 1u);
    }
    removeAll({unit, mover});
  }
}

// Breaks one condition at a time and restores it before the next, then sends the same warning with
// nothing in the way. The evasion at the end shows that the earlier refusals came from the broken
// conditions.
TEST_F(RoutTest, OnlyAFreshLooseUnitNotOnAPathEvades)
{
  const int32_t here = rig.rules.at(4, 4);
  const int32_t contact = neighbour(here, 3);
  const uint32_t unit = soldier(here, SIDE_B);
  rig.rules.add<components::NapoleonicDefenceComponent>(unit).formation = NapoleonicFormation::OpenOrder;
  const uint32_t mover = rig.unit(contact, SIDE_A);
  rig.rules.add<components::NapoleonicDefenceComponent>(mover).formation = NapoleonicFormation::Line;

  warned(mover, unit);
  EXPECT_TRUE(flight(unit).empty()) << "the mover has no path record";

  // From here on the mover has a path, so the later refusals must have another cause.
  behaviours::pathMoveRecordOf(rig.tree(mover)).assignPath({contact, neighbour(contact, 3)});
  auto* mobility = rig.rules.get<components::MobilityComponent>(unit, components::Mobility);
  mobility->routedOrEvaded = components::RoutedOrEvaded::Completed;
  warned(mover, unit);
  EXPECT_TRUE(flight(unit).empty()) << "a unit that has routed or evaded before stands";

  // Restored so that the next warning tests the formation alone.
  mobility->routedOrEvaded = components::RoutedOrEvaded::No;
  rig.rules.get<components::NapoleonicDefenceComponent>(unit, components::NapoleonicDefence)->formation =
      NapoleonicFormation::Line;
  warned(mover, unit);
  EXPECT_TRUE(flight(unit).empty()) << "a formed unit stands";

  rig.rules.get<components::NapoleonicDefenceComponent>(unit, components::NapoleonicDefence)->formation =
      NapoleonicFormation::OpenOrder;
  // The same mover and path as before, with a fresh unit in open order: now the flight is set.
  warned(mover, unit);
  EXPECT_FALSE(flight(unit).empty());
  EXPECT_EQ(routState(unit), components::RoutedOrEvaded::InProgress);
}

// The leader starts near one corner and the friendly unit stands near the other, far beyond an
// allowance of 1, so a path can exist only with the increase for a fleeing leader.
TEST_F(RoutTest, ALeaderThatSurvivedAnAttackFleesTowardsFriends)
{
  const int32_t here = rig.rules.at(1, 1);
  const uint32_t attacker = soldier(neighbour(here, 3), SIDE_A);
  const uint32_t general = soldier(here, SIDE_B, 1.0f);
  // Marks the unit as a leader; the quality level is left at its default.
  rig.rules.add<components::QualityComponent>(general).leader = true;
  const int32_t friends = rig.rules.at(7, 7);
  soldier(friends, SIDE_B);
  // This event names the survivor first and the attacker second, the reverse of the collision
  // warning, where the other party comes first.
  const scripting::EventDataUU survived(ev::LeaderSurvived, general, attacker);
  node.handleEvent(&survived, rig.tree(general), rig.context(), general);
  const std::vector<int32_t> hexes = flight(general);
  ASSERT_FALSE(hexes.empty()) << "the leader's allowance of 1 grows by 128 to reach friends";
  // A distance of 0 or 1 is accepted, so the flight may end on the friends' hex or beside it.
  EXPECT_LE(distance(hexes.back(), friends), 1);
  EXPECT_EQ(tick(general), NodeStatus::Running);
}

// Reuses the rig and the helpers of the rout tests and adds blueprints whose links decide whether
// a unit has an unformed form to change into.
class GoUnformedTest : public RoutTest
{
protected:
  GoUnformedTest()
  {
    // The line and the mob lead to each other, while the two drill forms lead back to each other
    // and never reach an unformed one. The skirmish form does lead to the mob, so a refusal there
    // comes from its open order and not from a missing step.
    rig.blueprint("line", R"("ndef": {"tt": "Infantry", "f": "Line"}, "ma": {"b": "mob"})");
    rig.blueprint("mob", R"("ndef": {"tt": "Infantry", "f": "Unformed"}, "ma": {"b": "line"})");
    rig.blueprint("drill", R"("ndef": {"tt": "Infantry", "f": "Line"}, "ma": {"b": "drill-column"})");
    rig.blueprint("drill-column", R"("ndef": {"tt": "Infantry", "f": "Column"}, "ma": {"b": "drill"})");
    rig.blueprint("skirmish", R"("ndef": {"tt": "Infantry", "f": "OpenOrder"}, "ma": {"b": "mob"})");
  }
  // Makes a living unit straight from one of the blueprints above, which supplies its formation;
  // the strength has to be added here.
  uint32_t battalion(const std::string& blueprint)
  {
    const uint32_t id = rig.unitOf(blueprint, rig.rules.at(2, 2), SIDE_B);
    auto& hits = rig.rules.add<components::HitPointsComponent>(id);
    hits.current = 2;
    hits.full = 2;
    return id;
  }
  NodeStatus tickUnformed(const GoUnformedAction& action, uint32_t id)
  {
    // Must be given the same tree and id as handleEvent, so that the tick finds the wait which the
    // event started.
    return action.tick(rig.tree(id), rig.context(), id, systems::STEP_LENGTH);
  }
};

TEST_F(GoUnformedTest, WhoCanGoUnformed)
{
  struct Case
  {
    const char* blueprint;
    uint32_t moraleCurrent;
    uint32_t moraleFull;
    bool acceptDisrupted;
    bool can;
  };
  // The two skirmish rows at 1/1 differ in the flag alone, and that decides the result. The last
  // row has the flag set but morale 0 of 1, so there is nothing left to disrupt.
  const Case cases[] = {
      {"line", 2, 2, false, true},      // line with an unformed step in its chain
      {"drill", 2, 2, false, false},    // no unformed formation to change into
      {"skirmish", 2, 2, false, false}, // open order is not a formation to lose
      {"skirmish", 1, 1, true, true},   // a steady one-point unit, when the node accepts it
      {"skirmish", 1, 1, false, false}, {"drill", 0, 1, true, false}, // already disrupted
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(std::string(c.blueprint) + " " + std::to_string(c.moraleCurrent) + "/" +
                 std::to_string(c.moraleFull) + (c.acceptDisrupted ? " accepting" : ""));
    const uint32_t id = battalion(c.blueprint);
    auto& morale = rig.rules.add<components::MoralePointsComponent>(id);
    morale.current = c.moraleCurrent;
    morale.full = c.moraleFull;
    // Asked directly on the class with no event or tick before it, so this tests the condition by
    // itself.
    EXPECT_EQ(GoUnformedAction::canGoUnformed(id, &rig.entityInfo, rig.rules.store, c.acceptDisrupted),
              c.can);
    removeAll({id});
  }
}

// One unit and one action go through all the triggers in turn, so each row relies on the previous
// one leaving no wait behind.
TEST_F(GoUnformedTest, ALostFightOrAFailedTestStartsTheWait)
{
  const GoUnformedAction action(3, false);
  const uint32_t id = battalion("line");
  const uint32_t enemy = soldier(rig.rules.at(3, 2), SIDE_A);
  EXPECT_EQ(tickUnformed(action, id), NodeStatus::Failed) << "nothing started";

  struct Trigger
  {
    const char* name;
    // Held through the base type because the rows use two kinds of event record.
    std::shared_ptr<scripting::EventData> event;
    bool starts;
  };
  const int32_t hex = rig.rules.at(2, 2);
  // In the fights the last two numbers are retreat and hits: 1 against 2 is lost and 2 against 2
  // is drawn. In the third row the unit is the attacker, so the defender's loss is not its own. In
  // the tests, 1 stands for failure, and a final 1 for the third kind keeps it from starting
  // anything.
  const Trigger triggers[] = {
      {"lost close combat", std::make_shared<scripting::EventDataCloseCombat>(hex, enemy, id, 1, 2), true},
      {"drawn close combat", std::make_shared<scripting::EventDataCloseCombat>(hex, enemy, id, 2, 2), false},
      {"someone else's fight", std::make_shared<scripting::EventDataCloseCombat>(hex, id, enemy, 1, 2),
       false},
      {"failed test", std::make_shared<scripting::EventDataUII>(ev::LeadershipTest, id, 1, 0), true},
      {"failed test of the third kind",
       std::make_shared<scripting::EventDataUII>(ev::LeadershipTest, id, 1, 1), false},
      {"passed test", std::make_shared<scripting::EventDataUII>(ev::LeadershipTest, id, 0, 0), false},
  };
  for (const Trigger& t : triggers)
  {
    SCOPED_TRACE(t.name);
    action.handleEvent(t.event.get(), rig.tree(id), rig.context(), id);
    // Without drawn art the wait is over in the next step.
    EXPECT_EQ(tickUnformed(action, id), t.starts ? NodeStatus::Succeeded : NodeStatus::Failed);
    // A second tick has to fail in each row, which shows that a finished wait reports success
    // once. The unit can still start again afterwards, as the failed test row needs after the lost
    // fight.
    EXPECT_EQ(tickUnformed(action, id), NodeStatus::Failed);
  }
}

// The formation is looked at again when the wait ends, not just when it starts, so a change in
// between turns the result into a failure.
TEST_F(GoUnformedTest, AUnitThatReformedDuringTheWaitFails)
{
  const GoUnformedAction action(3, false);
  const uint32_t id = battalion("line");
  const scripting::EventDataUII failed(ev::LeadershipTest, id, 1, 0);
  action.handleEvent(&failed, rig.tree(id), rig.context(), id);
  // Changed after the event and before the tick; if it came earlier, the wait would not start and
  // the test would pass for the wrong reason.
  rig.rules.get<components::NapoleonicDefenceComponent>(id, components::NapoleonicDefence)->formation =
      NapoleonicFormation::OpenOrder;
  EXPECT_EQ(tickUnformed(action, id), NodeStatus::Failed);
}

// The fight is clearly lost, with retreat 0 and hits 2, so the missing strength is what stops the
// wait from starting.
TEST_F(GoUnformedTest, ADestroyedDefenderDoesNotStart)
{
  const GoUnformedAction action(3, false);
  const uint32_t id = battalion("line");
  const uint32_t enemy = soldier(rig.rules.at(3, 2), SIDE_A);
  // Set to 0 before the event, because the strength matters at the moment the loss is handled.
  rig.rules.get<components::HitPointsComponent>(id, components::HitPoints)->current = 0;
  const scripting::EventDataCloseCombat lost(rig.rules.at(2, 2), enemy, id, 0, 2);
  action.handleEvent(&lost, rig.tree(id), rig.context(), id);
  EXPECT_EQ(tickUnformed(action, id), NodeStatus::Failed);
}

} // namespace
