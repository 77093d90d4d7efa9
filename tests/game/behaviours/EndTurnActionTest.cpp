// The end of a player turn: the turn passes and its events are raised, air support departs and
// arrives on its rolls, and the side that finished recovers from suppression, ammunition shortage
// and disruption.

#include "game/behaviours/EndTurnAction.h"

#include "game/components/AirSupportComponent.h"
#include "game/components/BuffComponent.h"
#include "game/components/DeploymentComponent.h"
#include "game/components/InventoryComponent.h"
#include "game/components/MoralePointsComponent.h"
#include "game/components/MoveComponent.h"
#include "game/components/PositionComponent.h"
#include "game/components/QualityComponent.h"
#include "game/components/RangedWeaponComponent.h"
#include "game/orders/BasicOrders.h"
#include "game/staticmodel/RangedWeaponSpec.h"
#include "tests/game/behaviours/TurnRig.h"
#include "tests/support/LogLines.h"

#include <gtest/gtest.h>

#include <rapidjson/document.h>

namespace
{

using turntest::SIDE_A;
using turntest::SIDE_B;

using behaviours::NodeStatus;
namespace ev = scripting::events;
using turntest::loadDie;

// Every test begins in game turn 1 with side A both first in order and phasing, so one endTurn()
// hands over to B and a second one wraps back to A. Tests that need another starting point
// overwrite the counter before they tick.
class EndTurnTest : public ::testing::Test
{
protected:
  // The argument is a fragment of JSON members handed on to the rig. A derived fixture passes its
  // own fragment to switch on other rules, and it then replaces this default completely.
  explicit EndTurnTest(const std::string& modSet = R"("actionPoints": true, "usesSuppressed": true)")
      : rig(modSet)
  {
    rig.side(SIDE_A);
    rig.side(SIDE_B);
    rig.turnEntity(1, SIDE_A);
    rig.counter().firstSide = SIDE_A;
    rig.counter().gameTurn = 1;
  }
  // Queues a fresh order on the turn entity and ticks the node once. The node uses the order up,
  // so each end of turn needs a new one; to continue a node that answered Running, call rig.tick
  // directly instead.
  NodeStatus endTurn()
  {
    rig.treeOf(rig.turn).order = std::make_shared<orders::EndTurnOrder>(rig.turn);
    return rig.tick(action, rig.turn);
  }
  // An air-support unit of the side at the point.
  uint32_t aircraft(uint32_t side, engine::Vector3F at, components::AirSupportFrequency frequency)
  {
    // The position is a free map point rather than a hex index, which lets a test park the
    // aircraft outside the map, where no hex index exists.
    const uint32_t id = rig.rules.store.createEntity();
    rig.rules.add<components::PositionComponent>(id).position = at;
    rig.rules.add<components::MoveComponent>(id);
    rig.rules.add<components::AllegianceComponent>(id).side = side;
    rig.rules.add<components::BehaviourTreeComponent>(id);
    rig.rules.add<components::MobilityComponent>(id);
    rig.rules.add<components::AirSupportComponent>(id).frequency = frequency;
    return id;
  }
  // Builds a weapon spec from JSON text. The fixed part ends in a comma, so extra must hold at
  // least one member: RapidJSON's default parse rejects a trailing comma. The returned pointer
  // stays valid while specs lives, because growing the vector moves the unique_ptrs and not the
  // objects they own.
  const staticmodel::RangedWeaponSpec* weapon(const std::string& name, const std::string& extra)
  {
    rapidjson::Document document;
    const std::string text = R"({"projectile": "ball", "attacks": [{"byrange": [1]}], )" + extra + "}";
    document.Parse(text.c_str());
    specs.push_back(std::make_unique<staticmodel::RangedWeaponSpec>(document, name, true));
    return specs.back().get();
  }
  // Dereferences the lookup unchecked, so call it only for an entity that has an
  // AirSupportComponent, such as one made by aircraft().
  components::AirSupportComponent& air(uint32_t id)
  {
    return *rig.rules.get<components::AirSupportComponent>(id, components::AirSupport);
  }

  turntest::TurnRig rig;
  // Built from addresses and references into rig, so it has to be declared after rig: members are
  // initialised in order of declaration and destroyed in reverse.
  behaviours::EndTurnAction action{0, &rig.spawner, rig.blueprints, *rig.rules.mod, rig.die, &rig.players};
  // Owns the specs that weapon links refer to by raw pointer. Dropping an entry during a test
  // would leave its links dangling.
  std::vector<std::unique_ptr<staticmodel::RangedWeaponSpec>> specs;
};

TEST_F(EndTurnTest, TurnPassesToTheNextSideAndWrapsToANewGameTurn)
{
  EXPECT_EQ(endTurn(), NodeStatus::Succeeded);
  EXPECT_EQ(rig.counter().phasingSide, SIDE_B);
  EXPECT_EQ(rig.counter().gameTurn, 1);
  EXPECT_EQ(rig.takeRaised(), (std::vector<int32_t>{ev::EndTurn, ev::StartTurn}));
  EXPECT_EQ(rig.treeOf(rig.turn).order, nullptr);

  // B is the last side in the order that starts at A, so this end of turn also closes the game
  // turn. The two game-turn events fall between EndTurn and StartTurn. The list holds only the new
  // events, as takeRaised() above emptied the record.
  EXPECT_EQ(endTurn(), NodeStatus::Succeeded);
  EXPECT_EQ(rig.counter().phasingSide, SIDE_A);
  EXPECT_EQ(rig.counter().gameTurn, 2);
  EXPECT_EQ(rig.takeRaised(),
            (std::vector<int32_t>{ev::EndTurn, ev::EndGameTurn, ev::StartGameTurn, ev::StartTurn}));
}

TEST_F(EndTurnTest, SideOrderStartsAtTheFirstSide)
{
  // B goes first: after B comes A in the same game turn, after A the turn wraps back to B.
  rig.counter().firstSide = SIDE_B;
  // The fixture left A phasing. With B first, A is the last side, so without this line the first
  // endTurn() would already wrap into game turn 2.
  rig.counter().phasingSide = SIDE_B;
  endTurn();
  EXPECT_EQ(rig.counter().phasingSide, SIDE_A);
  EXPECT_EQ(rig.counter().gameTurn, 1);
  endTurn();
  EXPECT_EQ(rig.counter().phasingSide, SIDE_B);
  EXPECT_EQ(rig.counter().gameTurn, 2);
}

TEST_F(EndTurnTest, OverGameRaisesTheEndEventsButKeepsTheTurn)
{
  // State 2 is a finished game. B is last in the order, so the game turn's end is raised along
  // with the turn's end, but no start event follows and neither the side nor the turn number
  // moves.
  rig.counter().state = 2;
  rig.counter().phasingSide = SIDE_B;
  endTurn();
  EXPECT_EQ(rig.takeRaised(), (std::vector<int32_t>{ev::EndTurn, ev::EndGameTurn}));
  EXPECT_EQ(rig.counter().phasingSide, SIDE_B);
  EXPECT_EQ(rig.counter().gameTurn, 1);
}

// In a network game the set-up's EndTurn ends the phasing side's deployment, whichever side is
// phasing; the side and the stage stay for the start-game node, and no turn event is raised.
TEST_F(EndTurnTest, NetworkSetUpEndTurnEndsTheDeployment)
{
  rig.setUpGame({}, {{SIDE_A, "anna"}, {SIDE_B, "bert"}});
  for (const uint32_t phasing : {SIDE_A, SIDE_B})
  {
    SCOPED_TRACE(phasing);
    rig.counter().state = 0;
    // Reset in each round, since ending the deployment leaves the phase at 2. The round for B
    // would otherwise begin with its deployment already over and prove nothing.
    rig.counter().deploymentPhase = 1;
    rig.counter().phasingSide = phasing;
    endTurn();
    EXPECT_EQ(rig.counter().state, 0u);
    EXPECT_EQ(rig.counter().deploymentPhase, 2u);
    EXPECT_EQ(rig.counter().phasingSide, phasing);
    EXPECT_EQ(rig.counter().gameTurn, 1);
    EXPECT_TRUE(rig.takeRaised().empty());
  }
}

TEST_F(EndTurnTest, WithoutATurnCounterTheNodeFailsAndStillConsumesTheOrder)
{
  // An ordinary unit carries no turn counter, so the node has nothing to advance. It must drop the
  // order even so, or the same order would still be waiting at the next tick.
  const uint32_t other = rig.unit(0, SIDE_A);
  rig.tree(other).order = std::make_shared<orders::EndTurnOrder>(other);
  EXPECT_EQ(rig.tick(action, other), NodeStatus::Failed);
  EXPECT_EQ(rig.tree(other).order, nullptr);
}

TEST_F(EndTurnTest, NextSideEntersDeploymentWhenItHasUnitsDue)
{
  const uint32_t waiting = rig.unit(0, SIDE_B);
  // Turn 1 equals the current game turn, so the unit is due as soon as side B takes over.
  // EnterDeployment is therefore raised after EndTurn and before StartTurn.
  rig.rules.add<components::DeploymentComponent>(waiting).turn = 1;
  endTurn();
  EXPECT_EQ(rig.counter().deploymentPhase, 1u);
  EXPECT_EQ(rig.takeRaised(), (std::vector<int32_t>{ev::EndTurn, ev::EnterDeployment, ev::StartTurn}));
}

TEST_F(EndTurnTest, AirSupportDepartsOnItsRollAndTheTurnWaitsForTheDeparture)
{
  struct Case
  {
    components::AirSupportFrequency frequency;
    int roll;
    bool departs;
  };
  using F = components::AirSupportFrequency;
  // The pairs pin the lowest roll that departs: Normal stays on 3 and leaves on 4, Dedicated stays
  // on 4 and leaves on 5. For Sporadic a 3 is enough, a roll on which Normal stays.
  for (const Case& c : {Case{F::Normal, 3, false}, Case{F::Normal, 4, true}, Case{F::Dedicated, 4, false},
                        Case{F::Dedicated, 5, true}, Case{F::Sporadic, 3, true}})
  {
    SCOPED_TRACE(std::to_string(static_cast<int>(c.frequency)) + " roll " + std::to_string(c.roll));
    rig.counter().phasingSide = SIDE_A;
    const uint32_t plane = aircraft(SIDE_A, rig.rules.world->hexAt(7)->positionRef(), c.frequency);
    air(plane).attacked = true;
    // The first die decides the departure. For an aircraft that leaves, the second one gives the
    // turns until its return, which is why returnCountdown is expected to be 2 below.
    loadDie(rig.die, {{6, c.roll}, {6, 2}});
    // Discards what the previous case raised, so that the departure can be compared as a complete
    // list.
    rig.takeRaised();
    if (!c.departs)
    {
      EXPECT_EQ(endTurn(), NodeStatus::Succeeded);
      EXPECT_EQ(rig.counter().phasingSide, SIDE_B);
      // An aircraft that stays keeps its attacked mark; only departing clears it.
      EXPECT_TRUE(air(plane).attacked);
    }
    else
    {
      // The departure suspends the end of turn: EndTurn has not been raised yet and the side has
      // not changed. Later ticks pick up from here without a new order.
      EXPECT_EQ(endTurn(), NodeStatus::Running);
      EXPECT_EQ(rig.takeRaised(), (std::vector<int32_t>{ev::AirSupportDeparture}));
      EXPECT_EQ(air(plane).returnCountdown, 2);
      EXPECT_FALSE(air(plane).attacked);
      // Waits while the departing unit acts, then hands the turn on.
      rig.counter().actingEntities = {rig.turn, plane};
      EXPECT_EQ(rig.tick(action, rig.turn), NodeStatus::Running);
      // The turn entity may stay in the list without holding anything up. It is the aircraft's
      // entry that kept the node Running.
      rig.counter().actingEntities = {rig.turn};
      EXPECT_EQ(rig.tick(action, rig.turn), NodeStatus::Succeeded);
      EXPECT_EQ(rig.counter().phasingSide, SIDE_B);
    }
    // Leaves the next case with a single aircraft. A survivor of this side would take part in
    // later rolls and use up the loaded dice.
    rig.counter().actingEntities.clear();
    rig.rules.store.destroyEntity(plane, systems::RemovalReason::Removed);
  }
}

TEST_F(EndTurnTest, AirSupportArrivesOnTheNearestEdgeHexAfterItsCountdown)
{
  // A Normal unit of side B waits off the map left of the first row; it arrives on a 4.
  const engine::Vector2F edge = rig.rules.world->hexAt(rig.rules.at(0, 2))->getPosition();
  const uint32_t plane = aircraft(SIDE_B, engine::Vector3F(edge.x - 1.0f, edge.y, 3.0f),
                                  components::AirSupportFrequency::Normal);
  // The countdown belongs to side B and is worked off when A's turn ends, that is, when B is about
  // to start. From 1 it reaches 0 in the first endTurn().
  air(plane).returnCountdown = 1;
  air(plane).attacked = true;

  // The countdown runs first: no roll, no arrival.
  loadDie(rig.die, {{6, 6}});
  endTurn();
  // A 6 would have been enough to arrive, so staying off the map shows that the step which brings
  // the countdown to 0 does not roll as well. The hex index -1 means the aircraft is on no hex.
  EXPECT_EQ(air(plane).returnCountdown, 0);
  EXPECT_EQ(rig.rules.positions.hexIndexOfEntity(plane), -1);

  // The turn has passed to B. Making A phasing again lets the next endTurn() lead into B's turn
  // once more, the only moment at which B's aircraft can roll here.
  rig.counter().phasingSide = SIDE_A;
  loadDie(rig.die, {{6, 3}});
  endTurn();
  EXPECT_EQ(rig.rules.positions.hexIndexOfEntity(plane), -1);

  rig.counter().phasingSide = SIDE_A;
  loadDie(rig.die, {{6, 4}});
  // Empties the record so that the ChangeHexes counted below comes from the arrival alone.
  rig.takeRaised();
  endTurn();
  EXPECT_EQ(rig.rules.positions.hexIndexOfEntity(plane), rig.rules.at(0, 2));
  EXPECT_FALSE(air(plane).attacked);
  EXPECT_EQ(rig.count(ev::ChangeHexes), 1);
}

TEST_F(EndTurnTest, SuppressedUnitsRecoverOnTheRollTheirQualityNeeds)
{
  struct Case
  {
    components::TroopQuality quality;
    int roll;
    int needed;
    bool recovers;
  };
  using Q = components::TroopQuality;
  // The needed roll is not kept in any component the test reads, so the log line is what confirms
  // the threshold itself and not just the outcome.
  testsupport::LogLines log;
  // Recovery takes a roll equal to or above the needed number: a Veteran succeeds on 3 against 3
  // and fails on 2, while a Levy needing 5 still fails on 4.
  for (const Case& c : {Case{Q::Veteran, 3, 3, true}, Case{Q::Veteran, 2, 3, false},
                        Case{Q::Levy, 4, 5, false}, Case{Q::Elite, 2, 2, true}})
  {
    SCOPED_TRACE(static_cast<int>(c.quality));
    rig.counter().phasingSide = SIDE_A;
    const uint32_t unit = rig.unit(3, SIDE_A);
    rig.rules.add<components::QualityComponent>(unit).quality = c.quality;
    rig.rules.add<components::BuffComponent>(unit).addBuff(components::BuffType::Suppressed, 0);
    loadDie(rig.die, {{6, c.roll}});
    endTurn();
    EXPECT_EQ(rig.rules.get<components::BuffComponent>(unit, components::Buff)
                  ->hasBuff(components::BuffType::Suppressed),
              !c.recovers);
    const std::string line = "Entity " + std::to_string(unit) +
                             " roll to recover from Suppressed=" + std::to_string(c.roll) + ", needed " +
                             std::to_string(c.needed);
    const auto lines = log.at(LOG_LEVEL_INFO);
    EXPECT_NE(std::find(lines.begin(), lines.end(), line), lines.end()) << line;
    // Each case loads a single die. A suppressed unit left over from an earlier case would roll
    // too and could take it.
    rig.rules.store.destroyEntity(unit, systems::RemovalReason::Removed);
  }
}

TEST_F(EndTurnTest, AmmunitionRecoversOnTheThresholdOfWhetherTheWeaponFired)
{
  struct Case
  {
    const char* name;
    bool fired;
    bool noRecovery;
    int roll;
    int32_t expected;
  };
  // A weapon that fired needs 10 and an idle one 7, each tested at the threshold and one below.
  // The last case loads a 12, enough for either, to show that the spec's no-ammo-recovery entry
  // overrules the roll.
  for (const Case& c : {Case{"fired, 10", true, false, 10, 1}, Case{"fired, 9", true, false, 9, 0},
                        Case{"idle, 7", false, false, 7, 1}, Case{"idle, 6", false, false, 6, 0},
                        Case{"no recovery", false, true, 12, 0}})
  {
    SCOPED_TRACE(c.name);
    rig.counter().phasingSide = SIDE_A;
    const uint32_t unit = rig.unit(4, SIDE_A);
    const auto* spec = weapon("shot", std::string(R"("maxammolevel": 3)") +
                                          (c.noRecovery ? R"(, "no-ammo-recovery": true)" : ""));
    components::WeaponLink link;
    link.spec = spec;
    link.fired = c.fired;
    rig.rules.add<components::RangedWeaponComponent>(unit).links.push_back(link);
    // Starts at zero, below the maximum level of 3, so there is room to recover. Success adds one
    // round and raises one event, which lets expected serve for both the count and the number of
    // events.
    rig.rules.add<components::InventoryComponent>(unit).counts["shot"] = 0;
    loadDie(rig.die, {{12, c.roll}});
    rig.takeRaised();
    endTurn();
    EXPECT_EQ(rig.rules.get<components::InventoryComponent>(unit, components::Inventory)->counts["shot"],
              c.expected);
    EXPECT_EQ(rig.count(ev::AmmoStatusChange), c.expected);
    // The mark is cleared whether or not the roll succeeded. A weapon that missed its 10 is
    // therefore judged by the idle threshold of 7 at its next recovery, unless it fires again.
    EXPECT_FALSE(
        rig.rules.get<components::RangedWeaponComponent>(unit, components::RangedWeapon)->links[0].fired);
    rig.rules.store.destroyEntity(unit, systems::RemovalReason::Removed);
  }
}

TEST_F(EndTurnTest, DisruptedUnitsOfTheFinishedSideRecoverTheirMorale)
{
  const uint32_t own = rig.unit(5, SIDE_A);
  const uint32_t enemy = rig.unit(6, SIDE_B);
  for (uint32_t id : {own, enemy})
  {
    auto& morale = rig.rules.add<components::MoralePointsComponent>(id);
    morale.current = 0;
    morale.full = 1;
    morale.rallyUsed = true;
  }
  // The unit has moved normally and still recovers, so movement does not bar recovery. The same
  // end of turn sets the value back to No.
  rig.rules.get<components::MobilityComponent>(own, components::Mobility)->movedThisTurn =
      components::MovedThisTurn::Normal;
  endTurn();
  const auto* ownMorale = rig.rules.get<components::MoralePointsComponent>(own, components::MoralePoints);
  const auto* enemyMorale = rig.rules.get<components::MoralePointsComponent>(enemy, components::MoralePoints);
  EXPECT_EQ(ownMorale->current, 1u);
  // The two sides are treated in opposite ways: the finished side regains its morale but keeps its
  // rally marked as used, while the side about to play gets its rally back and stays disrupted.
  EXPECT_TRUE(ownMorale->rallyUsed);
  EXPECT_EQ(enemyMorale->current, 0u);
  EXPECT_FALSE(enemyMorale->rallyUsed);
  EXPECT_EQ(rig.count(ev::ChangeMorale), 1);
  EXPECT_EQ(rig.rules.get<components::MobilityComponent>(own, components::Mobility)->movedThisTurn,
            components::MovedThisTurn::No);
}

TEST_F(EndTurnTest, DisruptedUnformedUnitReformsIntoLineInsteadOfRecoveringDirectly)
{
  rig.blueprint("line", R"("ndef": {"tt": "Infantry", "f": "Line"}, "ma": {"b": "mob", "mt": "Formation"},
                           "hp": {"c": 2, "f": 2}, "mp": {"c": 1, "f": 1})");
  // Each blueprint names the other under "ma". The mob starts with 0 of 1 morale, so it is
  // disrupted as soon as it is created.
  rig.blueprint("mob", R"("ndef": {"tt": "Infantry", "f": "Unformed"}, "ma": {"b": "line"},
                          "hp": {"c": 2, "f": 2}, "mp": {"c": 0, "f": 1})");
  const uint32_t mob = rig.unitOf("mob", 3, SIDE_A);
  endTurn();
  EXPECT_EQ(
      rig.rules.get<components::NapoleonicDefenceComponent>(mob, components::NapoleonicDefence)->formation,
      components::NapoleonicFormation::Line);
  // The entity keeps its id through the change and only its blueprint is exchanged, which is why
  // mob can still be used for the lookups.
  EXPECT_EQ(rig.rules.store.blueprintOf(mob), rig.find("line"));
  EXPECT_EQ(rig.count(ev::Morph), 1);
}

// Runs with its own rule switches in place of the fixture's default, so usesSuppressed is not
// among them.
class GoneToGroundTest : public EndTurnTest
{
protected:
  GoneToGroundTest() : EndTurnTest(R"("actionPoints": true, "usesGoneToGround": true)") {}
};

TEST_F(GoneToGroundTest, IdleArmedLandUnitsOfTheFinishedSideGoToGround)
{
  const auto* musket = weapon("musket", R"("maxammolevel": -1)");
  const auto armed = [&](int32_t hex, uint32_t side, components::MovedThisTurn moved)
  {
    const uint32_t id = rig.unit(hex, side);
    auto* mobility = rig.rules.get<components::MobilityComponent>(id, components::Mobility);
    mobility->movementAbility = &rig.land;
    mobility->movedThisTurn = moved;
    components::WeaponLink link;
    link.spec = musket;
    rig.rules.add<components::RangedWeaponComponent>(id).links.push_back(link);
    return id;
  };
  // The other two units each differ from this one in a single respect, having moved or belonging
  // to the other side, so each refusal has one cause.
  const uint32_t idle = armed(1, SIDE_A, components::MovedThisTurn::No);
  const uint32_t moved = armed(2, SIDE_A, components::MovedThisTurn::Normal);
  const uint32_t enemy = armed(3, SIDE_B, components::MovedThisTurn::No);
  endTurn();
  const auto hasBuff = [&](uint32_t id)
  {
    // The helper above gives its units no BuffComponent, so a null result is a valid answer and
    // counts as not having the buff.
    const auto* buffs = rig.rules.get<components::BuffComponent>(id, components::Buff);
    return buffs != nullptr && buffs->hasBuff(components::BuffType::GoneToGround);
  };
  EXPECT_TRUE(hasBuff(idle));
  EXPECT_FALSE(hasBuff(moved));
  EXPECT_FALSE(hasBuff(enemy));
  EXPECT_EQ(rig.count(ev::BuffAdded), 1);
}

} // namespace
