// Planning a move: the route handed to the path-move record, the refusals, hidden enemies that spoil
// the shown route (going as far as the unit really can, or charging an enemy found in the fog), and
// leaving a leader's unit. Flying: take-off, cruise, descent or holding height, and a landing that
// sets off a minefield.

#include "game/behaviours/PathfindAction.h"
#include "game/behaviours/PathFlyAction.h"
#include "game/behaviours/PathMoveAction.h"
#include "game/components/ChildLinksComponent.h"
#include "game/components/CloseWeaponComponent.h"
#include "game/components/ParentLinkComponent.h"
#include "game/components/PositionComponent.h"
#include "game/components/SelectableComponent.h"
#include "game/components/SideComponent.h"
#include "game/core/Config.h"
#include "game/gamerules/AirMovementAbility.h"
#include "game/gamerules/LandMovementAbility.h"
#include "game/gamerules/SpaceCloseCombat.h"
#include "game/gameui/EventLogView.h"
#include "game/gameui/SpaceAnalysis.h"
#include "game/logic/CombatInfo.h"
#include "game/orders/ChargeOrder.h"
#include "game/orders/MoveOrder.h"
#include "game/staticmodel/CloseWeaponSpec.h"
#include "game/staticmodel/Hex.h"
#include "tests/game/behaviours/ActionRig.h"
#include "tests/game/behaviours/BehaviourTestSupport.h"
#include "tests/support/LogLines.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <rapidjson/document.h>

namespace
{

using actiontest::ActionRig;
using actiontest::Raised;
using behaviours::NodeStatus;
using ::testing::Contains;
using ::testing::ElementsAre;
namespace ev = scripting::events;

// Two sides that see nothing of each other, on a map of the movement rules.
class Planning
{
public:
  // The side entities must exist with their flags before a unit is placed, because foot takes the
  // side as an entity id and the tests pass 1 and 2 literally.
  Planning(int32_t columns, int32_t rows, const std::string& modSet = "") : rig(modSet, columns, rows, true)
  {
    for (uint32_t side : {1u, 2u})
    {
      EXPECT_TRUE(rig.rules.store.createEntityWithId(side, state::ScenarioEntity));
      // One flag for each hex of the world the rig has just built, all false. A test that swaps
      // the world keeps the map size, so the list still fits: CorridorMap goes from 8 by 3 to 8 by
      // 3, 24 flags both times.
      rig.rules.add<components::SideComponent>(side).visibleHexes.assign(
          static_cast<size_t>(rig.rules.world->hexCount()), false);
    }
  }
  // A unit of the side; the other side's units are of a kind that blocks the way only once seen.
  uint32_t foot(int32_t hex, uint32_t side, bool zoneOfControl = false)
  {
    const uint32_t id = rig.mover(hex, side);
    auto* mobility = rig.get<components::MobilityComponent>(id, components::Mobility);
    // A plain pointer to the fixture's own member, so the unit may be planned only while this
    // Planning object lives.
    mobility->movementAbility = &land;
    mobility->speed = 6.0f;
    // Side 1 is the moving side and gets "foot"; another side gets "camp". Tests that need another
    // kind overwrite this field afterwards, as the horse cases do.
    rig.rules.add<components::ObstructionComponent>(id).interpenetrationType =
        rig.rules.mod->interpenetrationTypes().find(side == 1 ? "foot" : "camp");
    auto& points = rig.rules.add<components::HitPointsComponent>(id);
    points.current = 3;
    points.full = 3;
    // Off by default, so an enemy on the route hinders it by standing there; the zone test
    // switches it on to act on the hexes beside it.
    points.zoc = zoneOfControl;
    return id;
  }
  // The units are in place: the zones of control are worked out again.
  void ready() { rig.moveInfo.setWorld(rig.rules.world.get()); }
  // Runs a single tick with no time passing. The order is read from the unit's tree, so it has to
  // be set there before this call.
  NodeStatus plan(uint32_t unit) { return pathfind.tick(rig.tree(unit), rig.context, unit, 0.0f); }
  // Returns a copy of the planned hexes, start included. A missing record and a record without a
  // path both give an empty list, which lets the failure tests simply check for empty.
  std::vector<int32_t> route(uint32_t unit)
  {
    const auto* record = behaviours::findPathMoveRecord(rig.tree(unit));
    return record != nullptr && record->path != nullptr ? *record->path : std::vector<int32_t>{};
  }

  // Declared before land and pathfind because members are built in order of declaration and both
  // of those take parts of the rig.
  ActionRig rig;
  // The world is not among these arguments. A test that calls makeWorld therefore has to call
  // ready afterwards, which hands the current world to moveInfo.
  gamerules::LandMovementAbility land{rig.rules.store,
                                      rig.rules.mod->secondaryHexTerrains(),
                                      rig.rules.mod->hexSideTerrains(),
                                      rig.moveInfo,
                                      rig.rules.positions,
                                      rig.entityInfo,
                                      *rig.rules.mod};
  // No event log is passed here; the test of the fog charge's event lines builds its own action
  // with one.
  behaviours::PathfindAction pathfind{3, *rig.rules.mod, rig.blueprints, &rig.replay, nullptr};
};

TEST(Pathfind, TheRouteGoesToThePathMoveRecordAndTheOrderStays)
{
  Planning p(8, 8);
  const int32_t start = p.rig.at(1, 3);
  const int32_t destination = p.rig.at(4, 3);
  const uint32_t unit = p.foot(start, 1);
  p.ready();
  p.rig.tree(unit).order = std::make_shared<orders::MoveOrder>(unit, destination);
  ASSERT_EQ(p.plan(unit), NodeStatus::Succeeded);
  const std::vector<int32_t> hexes = p.route(unit);
  // From column 1 to column 4 is three steps, and the start hex counts as well, so four entries.
  ASSERT_EQ(hexes.size(), 4u);
  EXPECT_EQ(hexes.front(), start);
  EXPECT_EQ(hexes.back(), destination);
  // Starts at 1 to compare each hex with the one before it: the route must be unbroken, since
  // right ends alone would also fit a route with a gap.
  for (size_t i = 1; i < hexes.size(); ++i)
  {
    EXPECT_EQ(p.rig.rules.world->hexAt(hexes[i - 1])->distanceTo(p.rig.rules.world->hexAt(hexes[i])), 1);
  }
  const auto& record = behaviours::pathMoveRecordOf(p.rig.tree(unit));
  EXPECT_FALSE(record.overAllowance);
  EXPECT_EQ(record.turnFactorEntity, -1);
  EXPECT_NE(p.rig.tree(unit).order, nullptr) << "the order stays for the move itself";
}

TEST(Pathfind, AChargeRecordsItsPathAndAnnouncesTheAttack)
{
  Planning p(8, 8);
  const int32_t start = p.rig.at(1, 3);
  const uint32_t unit = p.foot(start, 1);
  const uint32_t enemy = p.foot(p.rig.at(4, 3), 2);
  p.ready();
  // The arguments are the unit, the hex it stops in, the hex it attacks and the target. It stops
  // at column 3, next to the enemy at column 4.
  p.rig.tree(unit).order = std::make_shared<orders::ChargeOrder>(unit, p.rig.at(3, 3), p.rig.at(4, 3), enemy);
  ASSERT_EQ(p.plan(unit), NodeStatus::Succeeded);
  EXPECT_EQ(p.rig.replay.attackMoveUnit(), unit);
  EXPECT_EQ(p.rig.replay.attackPath(), p.route(unit));
  // Comparing the whole list demands exactly one announcement; a second one for the same charge
  // would fail here.
  EXPECT_EQ(p.rig.raisedOf(ev::AttackOrdered),
            (std::vector<Raised>{{ev::AttackOrdered, {unit, enemy, -1}, ""}}));
  EXPECT_THAT(behaviours::pathMoveRecordOf(p.rig.tree(unit)).warnEntities, Contains(enemy));
}

TEST(Pathfind, OrdersThatCannotBePlannedFailWithTheirReason)
{
  struct Case
  {
    const char* name;
    int32_t order; // -1 none
    bool offMap;
    bool water;
    // Searched for as a part of the last warning, so hex numbers and positions in the text need
    // not be spelled out.
    std::string message;
    // Whether the tick itself takes the order off the tree. An order of the wrong kind is left in
    // place, while a move that cannot be carried out is removed.
    bool dropped;
  };
  const Case cases[] = {
      {"no order", -1, false, false, "PathfindAction: null order", false},
      {"not a move", orders::Face, false, false, "PathfindAction: expected move order, got test order",
       false},
      {"off the map", orders::Move, true, false, "is off-map (", true},
      {"no shown route", orders::Move, false, true, "Could not find a highlight path to ", true},
  };
  for (const Case& c : cases)
  {
    Planning p(8, 8);
    if (c.water)
    {
      // An 8 by 8 map has 64 hexes. Just the destination becomes water, so the start and the
      // ground between stay passable and the failure comes from the goal.
      std::vector<rulestest::HexValues> values(64);
      values[static_cast<size_t>(p.rig.at(4, 3))].terrain = rulestest::WATER;
      p.rig.makeWorld(8, 8, values);
    }
    testsupport::LogLines log;
    const uint32_t unit = p.foot(p.rig.at(1, 3), 1);
    p.ready();
    if (c.offMap)
    {
      // Moved after ready, and the order still names a hex on the map, so it is the unit's own
      // position that is refused.
      p.rig.place(unit, engine::Vector2F(-50.0f, -50.0f));
    }
    // Order -1 matches neither branch and leaves the tree without an order, which is the first
    // case.
    if (c.order == orders::Move)
    {
      p.rig.tree(unit).order = std::make_shared<orders::MoveOrder>(unit, p.rig.at(4, 3));
    }
    else if (c.order >= 0)
    {
      p.rig.tree(unit).order = std::make_shared<behaviourtest::TestOrder>(c.order, unit);
    }
    EXPECT_EQ(p.plan(unit), NodeStatus::Failed) << c.name;
    ASSERT_FALSE(log.warnings().empty()) << c.name;
    EXPECT_NE(log.warnings().back().find(c.message), std::string::npos) << log.warnings().back();
    // The order is null afterwards either because it was dropped or because none was given. For
    // "no order", dropped is false but the order is -1, so null is still expected.
    EXPECT_EQ(p.rig.tree(unit).order == nullptr, c.dropped || c.order < 0) << c.name;
    EXPECT_TRUE(p.route(unit).empty()) << c.name;
  }
}

// A corridor one hex wide through water (hexes 0 to 6 below): nothing can go round a unit standing
// in it.
struct CorridorMap : Planning
{
  // The base builds a world of the same size first; makeWorld then replaces it with the corridor.
  // Units go in afterwards.
  explicit CorridorMap(const std::string& modSet = "") : Planning(8, 3, modSet)
  {
    std::vector<rulestest::HexValues> values(24);
    for (size_t i = 0; i < values.size(); ++i)
    {
      // Row 1 of the 8 by 3 map, without its last column, is open: hexes 8 to 14. Hex 15 and the
      // rows above and below are water.
      values[i].terrain = i / 8 == 1 && i % 8 < 7 ? 0 : rulestest::WATER;
    }
    rig.makeWorld(8, 3, values);
  }
  // The hex of the corridor at that place.
  static int32_t at(int32_t place) { return 8 + place; }
  // Hides the base's foot so that corridor tests speak of places: place 3 is hex 11. The call
  // needs the Planning:: prefix, or it would call itself without end.
  uint32_t foot(int32_t place, uint32_t side, bool zoneOfControl = false)
  {
    return Planning::foot(at(place), side, zoneOfControl);
  }
  // Undoes at(): hexes 8, 9, 10 come back as places 0, 1, 2, so expectations read in the same
  // terms as the set-up.
  std::vector<int32_t> places(uint32_t unit)
  {
    std::vector<int32_t> out;
    for (int32_t hex : route(unit))
    {
      out.push_back(hex - 8);
    }
    return out;
  }
  // The common start: a side 1 unit at place 0 ordered to place 5. The caller adds whatever stands
  // in the way and then calls ready.
  uint32_t orderedUnit(bool closeWeapon)
  {
    const uint32_t unit = foot(0, 1);
    if (closeWeapon)
    {
      // The component comes without a spec; a test that needs combat values sets one itself.
      rig.rules.add<components::CloseWeaponComponent>(unit);
    }
    rig.tree(unit).order = std::make_shared<orders::MoveOrder>(unit, at(5));
    return unit;
  }
};

// The test framework builds this anew for each test, but not for each turn of a loop. Tests that
// loop over cases make their own CorridorMap so that units and orders of one case do not reach the
// next.
class Corridor : public ::testing::Test, public CorridorMap
{
};

TEST_F(Corridor, AHiddenEnemyStopsTheMoveAtTheLastHexReallyReached)
{
  const uint32_t unit = orderedUnit(true);
  foot(3, 2);
  ready();
  ASSERT_EQ(plan(unit), NodeStatus::Succeeded);
  // The order asks for place 5 and the unseen enemy stands at 3, so the route is cut to end at 2
  // and the tick still succeeds.
  EXPECT_EQ(places(unit), (std::vector<int32_t>{0, 1, 2}));
}

TEST_F(Corridor, AHiddenEnemyRightAheadIsChargedFromWhereTheUnitStands)
{
  // The outcome must be the same with and without a close weapon component.
  for (const bool closeWeapon : {true, false})
  {
    CorridorMap fresh;
    testsupport::LogLines log;
    const uint32_t unit = fresh.orderedUnit(closeWeapon);
    const uint32_t enemy = fresh.foot(1, 2);
    fresh.ready();
    // Failed here does not mean that nothing happened: the move has been replaced on the tree by a
    // charge, which a later tick can plan.
    EXPECT_EQ(fresh.plan(unit), NodeStatus::Failed);
    const auto charge = std::dynamic_pointer_cast<orders::ChargeOrder>(fresh.rig.tree(unit).order);
    ASSERT_NE(charge, nullptr) << closeWeapon;
    // With the enemy at place 1 there is no free hex before it, so the charge's destination is the
    // hex the unit already stands in.
    EXPECT_EQ(charge->destinationHex(), at(0));
    EXPECT_EQ(charge->attackHex(), at(1));
    EXPECT_EQ(charge->targetEntity(), enemy);
    EXPECT_THAT(log.at(LOG_LEVEL_INFO),
                Contains("Active entity " + std::to_string(unit) +
                         ": Found charge target in Fog of War: " + std::to_string(enemy)));
  }
}

TEST_F(Corridor, AHiddenZoneOfControlBesideTheFirstStepTurnsTheMoveIntoACharge)
{
  for (const bool closeWeapon : {true, false})
  {
    CorridorMap fresh;
    const uint32_t unit = fresh.orderedUnit(closeWeapon);
    // One hex further off than in the previous test, but with a zone of control that covers place
    // 1. The unit can therefore take its first step, and the charge goes from place 1 instead of
    // place 0.
    const uint32_t enemy = fresh.foot(2, 2, true);
    fresh.ready();
    EXPECT_EQ(fresh.plan(unit), NodeStatus::Failed);
    const auto charge = std::dynamic_pointer_cast<orders::ChargeOrder>(fresh.rig.tree(unit).order);
    ASSERT_NE(charge, nullptr) << closeWeapon;
    EXPECT_EQ(charge->targetEntity(), enemy);
    EXPECT_EQ(charge->destinationHex(), at(1)) << "the first step, beside the enemy";
    EXPECT_EQ(charge->attackHex(), at(2));
    EXPECT_TRUE(fresh.route(unit).empty());
  }
}

// The charge at an enemy found in the fog reaches no dispatcher, so the action tells the event log of
// it as the dispatcher tells it of the orders it hands on: in the space era its probable outcome, once;
// planning the charge it then holds tells nothing more.
TEST(PathfindFogCharge, TheEventLogTellsTheChargesProbableOutcomeOnce)
{
  CorridorMap map(R"("era": "Space")");
  ActionRig& rig = map.rig;
  rapidjson::Document document;
  document.Parse(R"({"attacks": 2})");
  const staticmodel::CloseWeaponSpec blade(document, "blade", "", "blade");
  const uint32_t unit = map.orderedUnit(true);
  // The component holds a plain pointer to the local spec, so blade must stay alive while the unit
  // is planned and its combat estimated.
  rig.get<components::CloseWeaponComponent>(unit, components::CloseWeapon)->spec = &blade;
  const uint32_t enemy = map.foot(1, 2);
  for (const uint32_t id : {unit, enemy})
  {
    rig.rules.add<components::SelectableComponent>(id).name = id == unit ? "Raiders" : "Sentries";
  }
  map.ready();

  core::Config config;
  logic::CombatInfo combatInfo{rig.rules.store, rig.blueprints, *rig.rules.mod, rig.rules.positions};
  gameui::SpaceRangedAnalysis ranged{rig.rules.store, rig.entityInfo, combatInfo, rig.rules.positions,
                                     *rig.rules.mod};
  gameui::SpaceCloseAnalysis close{rig.rules.store, rig.entityInfo};
  // The view and the expected text below share the same combatInfo and the same close analysis, so
  // both work from the same figures.
  gameui::EventLogView log{
      config,         ranged,     close,     rig.rules.store, *rig.rules.mod, combatInfo, rig.rules.positions,
      rig.entityInfo, rig.replay, rig.events};
  log.setUp(nullptr, rig.rules.world.get());
  // Used in place of the fixture's own action, which has no event log to write to.
  const behaviours::PathfindAction pathfind{3, *rig.rules.mod, rig.blueprints, &rig.replay, nullptr, &log};

  EXPECT_EQ(pathfind.tick(rig.tree(unit), rig.context, unit, 0.0f), NodeStatus::Failed);
  const auto charge = std::dynamic_pointer_cast<orders::ChargeOrder>(rig.tree(unit).order);
  ASSERT_NE(charge, nullptr);
  ASSERT_EQ(charge->targetEntity(), enemy);
  // The expected text is worked out from the order the action left on the tree, not written down
  // here, so a change in the combat rules does not break the test while both sides agree.
  const std::shared_ptr<const gamerules::CloseCombat> estimate =
      orders::ChargeOrder::makeCloseCombat(*charge, *rig.rules.world, rig.rules.store, *rig.rules.mod,
                                           combatInfo, rig.rules.positions, rig.entityInfo);
  const auto* space = dynamic_cast<const gamerules::SpaceCloseCombat*>(estimate.get());
  ASSERT_NE(space, nullptr);
  const std::string text = close.describe(*space);
  ASSERT_NE(text.find("Probable Outcome:"), std::string::npos) << text;
  // The block in the log opens with a line holding a single space, before the text of the outcome.
  std::vector<std::string> expected{" "};
  // Splits the text at line breaks. For "a\nb" the first turn takes "a" and sets start to 2; the
  // second finds no further break, takes the rest, "b", and leaves the loop.
  for (std::size_t start = 0;;)
  {
    const std::size_t end = text.find('\n', start);
    expected.push_back(text.substr(start, end == std::string::npos ? std::string::npos : end - start));
    if (end == std::string::npos)
    {
      break;
    }
    start = end + 1;
  }
  EXPECT_EQ(log.pendingLines(), expected);

  // The tree now holds the charge, so this tick plans a charge and not the move. The list must be
  // unchanged, neither longer nor repeated.
  pathfind.tick(rig.tree(unit), rig.context, unit, 0.0f);
  EXPECT_EQ(log.pendingLines(), expected) << "the held charge is not told again";
}

// A move or a charge that meets an enemy hidden in the fog ends at the route hex before the enemy
// when the unit may stop there. Where the unit may pass that hex but not end its move on it (horse
// rides through a friendly horse but may not stop in its hex), there is no hex to charge from: the
// order is dropped with its log line instead of being turned into a charge from no hex at all.
TEST_F(Corridor, AnEnemyMetInTheFogEndsTheMoveBeforeItOrDropsTheOrder)
{
  struct Case
  {
    const char* name;
    bool charge;
    bool friendBefore;
  };
  const Case cases[] = {
      {"move, the hex before is free", false, false},
      {"move, a friend holds the hex before", false, true},
      {"charge, the hex before is free", true, false},
      {"charge, a friend holds the hex before", true, true},
  };
  for (const Case& c : cases)
  {
    CorridorMap fresh;
    testsupport::LogLines log;
    // Replaces the kind that foot has just set, so it must run after the unit is made.
    const auto horse = [&fresh](uint32_t id)
    {
      fresh.rig.get<components::ObstructionComponent>(id, components::Obstruction)->interpenetrationType =
          fresh.rig.rules.mod->interpenetrationTypes().find("horse");
    };
    const uint32_t unit = fresh.orderedUnit(true);
    horse(unit);
    if (c.charge)
    {
      // The charge aims at an enemy further on; another one stands unseen on the way.
      const uint32_t aimed = fresh.foot(6, 2);
      // Takes the place of the move from orderedUnit. The destination is place 5 in both kinds of
      // case, so the checks below can be shared.
      fresh.rig.tree(unit).order = std::make_shared<orders::ChargeOrder>(unit, at(5), at(6), aimed);
    }
    if (c.friendBefore)
    {
      // The friend stands at place 2, the very hex where the unit would have to stop before the
      // enemy at 3.
      horse(fresh.foot(2, 1));
    }
    fresh.foot(3, 2);
    fresh.ready();
    const NodeStatus status = fresh.plan(unit);
    if (!c.friendBefore)
    {
      EXPECT_EQ(status, NodeStatus::Succeeded) << c.name;
      EXPECT_EQ(fresh.places(unit), (std::vector<int32_t>{0, 1, 2})) << c.name;
      EXPECT_NE(fresh.rig.tree(unit).order, nullptr) << c.name;
      continue;
    }
    EXPECT_EQ(status, NodeStatus::Failed) << c.name;
    EXPECT_EQ(fresh.rig.tree(unit).order, nullptr) << c.name << ": no charge from hex -1";
    EXPECT_TRUE(fresh.route(unit).empty()) << c.name;
    // No charge was made, so no charge target may be reported either.
    EXPECT_THAT(log.at(LOG_LEVEL_INFO), ::testing::Not(Contains(::testing::HasSubstr("Fog of War"))))
        << c.name;
    // Place 5 is hex 13, the destination of the order, not the hex where the way was blocked.
    EXPECT_THAT(log.warnings(),
                Contains(::testing::HasSubstr("Could not find an actual path to " + std::to_string(at(5)))))
        << c.name;
  }
}

TEST(Pathfind, LeavingALeadersUnitTurnsItBackIntoItsPlainForm)
{
  Planning p(8, 8);
  p.rig.blueprint("battalion", R"("ndef": {"tt": "Infantry", "f": "Line"})");
  p.rig.blueprint("battalion-leader", R"("ndef": {"tt": "Infantry", "f": "Column"})");
  const uint32_t battalion = p.foot(p.rig.at(2, 2), 1);
  p.rig.rules.add<components::NapoleonicDefenceComponent>(battalion).formation =
      components::NapoleonicFormation::Line;
  // Puts the battalion into its form with a leader before planning, so the plain blueprint at the
  // end can only come from the tick.
  p.rig.rules.store.setBlueprint(battalion, p.rig.find("battalion-leader"));
  const uint32_t general = p.foot(p.rig.at(2, 2), 1);
  // The attachment is recorded at both ends, in the battalion's child list and in the general's
  // parent link. Both are set here and both must be cleared when he leaves.
  auto& links = p.rig.rules.add<components::ChildLinksComponent>(battalion);
  links.links.resize(1);
  links.links[0].entity = general;
  // A link that is not permanent, so the general may be taken out of the unit.
  links.links[0].permanent = false;
  p.rig.rules.add<components::ParentLinkComponent>(general).parent = battalion;
  p.ready();
  // The order goes to the general, not the battalion. The battalion's links and blueprint change
  // as a side effect of his move.
  p.rig.tree(general).order = std::make_shared<orders::MoveOrder>(general, p.rig.at(4, 2));
  ASSERT_EQ(p.plan(general), NodeStatus::Succeeded);
  EXPECT_EQ(p.rig.get<components::ChildLinksComponent>(battalion, components::ChildLinks)->links[0].entity,
            state::NO_ENTITY);
  EXPECT_EQ(p.rig.get<components::ParentLinkComponent>(general, components::ParentLink)->parent,
            state::NO_ENTITY);
  EXPECT_EQ(p.rig.rules.store.blueprintOf(battalion), p.rig.find("battalion"));
}

class Flight : public ::testing::Test
{
protected:
  Flight()
  {
    plane = rig.mover(rig.at(1, 3));
    auto* move = rig.get<components::MoveComponent>(plane, components::Move);
    // The speeds expected below follow from these two: a tenth of 2.0 is 0.2 on take-off, and the
    // acceleration of 1.0 enters the cruise formula.
    move->maxSpeed = 2.0f;
    move->maxAcceleration = 1.0f;
    auto& flight = behaviours::pathFlyRecordOf(rig.tree(plane));
    flight.hexes = std::make_unique<std::vector<int32_t>>(std::vector<int32_t>{rig.at(1, 3), rig.at(6, 3)});
  }
  // No time passes in a tick and the tests do not rely on the plane moving by itself; they put it
  // where they want it with at() between ticks.
  NodeStatus tick() { return node.tick(rig.tree(plane), rig.context, plane, 0.0f); }
  behaviours::PathFlyActionData& record() { return behaviours::pathFlyRecordOf(rig.tree(plane)); }
  void at(const engine::Vector2F& point, float height)
  {
    rig.get<components::PositionComponent>(plane, components::Position)->position = {point.x, point.y,
                                                                                     height};
    // The position was written straight into the component, so what the position index knows about
    // occupied hexes is out of date and must be discarded.
    rig.rules.positions.invalidateOccupancy();
  }
  // Expects exactly one climb request since the last call and then empties the queue, so calling
  // it once after each tick checks that tick alone.
  float climb()
  {
    EXPECT_EQ(rig.climbs.count, 1u);
    const float value = rig.climbs.entries[0].verticalSpeed;
    rig.climbs.clear();
    return value;
  }

  ActionRig rig;
  behaviours::PathFlyAction node{9, *rig.rules.mod, rig.blueprints, &rig.replay, nullptr};
  uint32_t plane = 0;
};

TEST_F(Flight, TakesOffThenCruisesAtItsHeightTowardsTheEnd)
{
  EXPECT_EQ(tick(), NodeStatus::Running);
  EXPECT_EQ(record().phase, behaviours::PathFlyActionData::TakeOff);
  EXPECT_FLOAT_EQ(climb(), 20.0f);
  EXPECT_FLOAT_EQ(rig.speeds.entries[0].groundSpeed, 0.2f) << "a tenth of top speed while climbing";
  // Without this, entries[0] below would still be the speed from the take-off tick.
  rig.clearQueues();
  at(rig.centre(rig.at(2, 3)), 0.6f);
  EXPECT_EQ(tick(), NodeStatus::Running);
  EXPECT_EQ(record().phase, behaviours::PathFlyActionData::Cruise);
  // The climb equals the height still missing: 1.1 - 0.6 gives 0.5.
  EXPECT_NEAR(climb(), 1.1f - 0.6f, 1e-5f);
  const float distance = rig.centre(rig.at(2, 3)).distanceBetween(rig.centre(rig.at(6, 3)));
  // The speed falls with the distance left. It stays under the top speed of 2.0 for distances
  // below 8, since the root of 8 * 1.0 * 0.5 is 2.
  EXPECT_NEAR(rig.speeds.entries[0].groundSpeed, std::sqrt(distance * 1.0f * 0.5f), 1e-5f);
}

TEST_F(Flight, AtTheEndItHoldsItsHeightOrLandsAndSetsOffAMinefield)
{
  rapidjson::Document document;
  document.Parse(R"({"minefield": 1})");
  const staticmodel::CloseWeaponSpec mines(document, "mines", "", "mines");
  const int32_t end = rig.at(6, 3);
  const uint32_t field = rig.rules.entityInHex(end);
  // The mines hang on the entity of the end hex itself, so the hex is what the plane touches on
  // landing.
  rig.rules.add<components::CloseWeaponComponent>(field).spec = &mines;
  for (const bool lands : {false, true})
  {
    rig.get<components::MobilityComponent>(plane, components::Mobility)->lands = lands;
    auto& flight = record();
    // Both rounds use the same plane and record, so the hexes, path, phase and arrival flag of the
    // first round are set back by hand before the second.
    flight.hexes = std::make_unique<std::vector<int32_t>>(std::vector<int32_t>{rig.at(1, 3), end});
    flight.path.reset();
    flight.phase = behaviours::PathFlyActionData::Cruise;
    flight.arrived = false;
    at(rig.centre(end), 1.1f);
    rig.clearQueues();
    rig.climbs.clear();
    // At the end of its path a plane that holds its height is done at once, while one that lands
    // still has to come down.
    EXPECT_EQ(tick(), lands ? NodeStatus::Running : NodeStatus::Succeeded) << lands;
    EXPECT_EQ(record().phase,
              lands ? behaviours::PathFlyActionData::Descent : behaviours::PathFlyActionData::Hold);
    if (lands)
    {
      EXPECT_LT(climb(), 0.0f);
      // Being above the mined hex is not enough; the contact is due only at height 0.
      EXPECT_EQ(rig.contacts.count, 0u);
      at(rig.centre(end), 0.0f);
      EXPECT_EQ(tick(), NodeStatus::Succeeded);
      ASSERT_EQ(rig.contacts.count, 1u);
      EXPECT_EQ(rig.contacts.entries[0].entity, field);
      EXPECT_EQ(rig.contacts.entries[0].touched, plane);
    }
    else
    {
      // The gap between 1.1 and 1.1 is nothing, so the request is still queued but with speed 0.
      EXPECT_NEAR(climb(), 0.0f, 1e-5f) << "already at its holding height";
      EXPECT_EQ(rig.contacts.count, 0u);
    }
    EXPECT_TRUE(record().arrived);
    EXPECT_EQ(rig.get<components::MobilityComponent>(plane, components::Mobility)->movedThisTurn,
              components::MovedThisTurn::Normal);
  }
}

} // namespace
