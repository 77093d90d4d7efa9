// The ranged attacks a unit is offered: targets in reach and in sight, the rules that stop a unit
// firing again, fire groups, arcs and friendly fire; and the scan of units that can still fire.

#include "game/components/AncientDefenceComponent.h"
#include "game/components/ChildLinksComponent.h"
#include "game/components/DeploymentComponent.h"
#include "game/components/HitPointsComponent.h"
#include "game/components/NapoleonicDefenceComponent.h"
#include "game/components/ParentLinkComponent.h"
#include "game/components/SpaceDefenceComponent.h"
#include "game/components/TankDefenceComponent.h"
#include "game/gamerules/ModernCombat.h"
#include "game/gamerules/NapoleonicCombat.h"
#include "game/gamerules/SpaceCombat.h"
#include "game/gamerules/TankCombat.h"
#include "game/orders/RangedAttackOrder.h"
#include "tests/game/orders/OrdersRig.h"

#include <gtest/gtest.h>

#include <cmath>
#include <tuple>

namespace
{

using orderstest::OrdersRig;

// Arcs are given in radians: the tests set kPi / 2, a width that takes in a target straight ahead
// and leaves out one directly behind.
constexpr float kPi = 3.14159265f;

// What one listed attack says: firing entity, target, weapon index, out-of-arc mark.
using Offer = std::tuple<uint32_t, uint32_t, int32_t, bool>;

// An 8 x 4 map with two sides of 3 action points each; side 1 is phasing and sees every hex.
class RangedBattle
{
public:
  // The modSet text is a list of JSON members without the enclosing braces, so a fixture that
  // wants another rule repeats "actionPoints" and adds its own members after a comma.
  explicit RangedBattle(const std::string& modSet = R"("actionPoints": true)",
                        const std::vector<rulestest::HexValues>& values = {})
      : rig(modSet)
  {
    // The map and both sides come before seesAll(1), because sight is kept on the side's component
    // as one flag per hex. The tests later clear single flags to hide a hex.
    rig.map(8, 4, values);
    rig.side(1, 3);
    rig.side(2, 3);
    rig.turnEntity(1, 1);
    rig.seesAll(1);
    // Three entries in "byrange" give a range of 3 hexes. Later tests lean on that number: a
    // target 2 hexes away is in reach and one 4 or 5 hexes away is not.
    musket = rig.weapon("musket", R"("attacks": [{"byrange": [1, 0.5, 0.25]}])");
  }

  // A unit of the side in the hex whose tree handles ranged attacks.
  uint32_t soldier(int32_t hex, uint32_t side)
  {
    // The tree, the hit points and the defence all matter to the listing. The defence picks the
    // combat model when this unit is the target, and also the firing rule when it is the shooter,
    // so tests that need another defence build their unit with rig.unit instead.
    const uint32_t id = rig.unit(hex, side, {orders::Move, orders::RangedAttack, orders::Face});
    rig.rules.add<components::HitPointsComponent>(id).current = 10;
    rig.rules.add<components::NapoleonicDefenceComponent>(id);
    return id;
  }
  // Runs the listing on a fresh list and flattens each entry to a tuple, so that a test can
  // compare the whole result, order included, with one EXPECT_EQ. Repeated calls do not add up,
  // which lets a test change the state and simply ask again.
  std::vector<Offer> offers(uint32_t unit)
  {
    orders::PossibleOrderList list;
    orders::RangedAttackOrder::appendPossibleRangedAttacks(
        unit, rig.rules.store, *rig.rules.mod, *rig.rules.world, list, rig.combatFactory, rig.combatInfo,
        rig.entityInfo, rig.rules.positions, rig.replay);
    std::vector<Offer> result;
    for (const auto& entry : list)
    {
      // The casts rely on the listing adding nothing but ranged attacks to the list; the check on
      // the order type below holds it to that.
      const auto& attack = static_cast<const orders::RangedAttackOrder&>(*entry->order);
      const auto& possible = static_cast<const orders::PossibleRangedAttack&>(*entry);
      // The order belongs to the unit even when a turret does the shooting, so entity() is
      // compared with the unit while firingEntity() goes into the tuple and may differ.
      EXPECT_EQ(attack.entity(), unit);
      EXPECT_EQ(attack.type(), orders::RangedAttack);
      result.emplace_back(attack.firingEntity(), attack.targetEntity(), attack.weaponIndex(),
                          possible.outOfArc);
    }
    return result;
  }
  int32_t at(int32_t column, int32_t row) const { return rig.rules.at(column, row); }

  OrdersRig rig;
  // Points at the weapon held by the rig's data. Tests pass this pointer to rig.arm and compare it
  // by address with the weapon an order names.
  const staticmodel::RangedWeaponSpec* musket = nullptr;
};

// The battle is a class of its own, mixed in here, so that the table tests can build a new
// RangedBattle for each case while the other tests get one from the fixture.
class RangedListingTest : public ::testing::Test, public RangedBattle
{
protected:
  explicit RangedListingTest(const std::string& modSet = R"("actionPoints": true)",
                             const std::vector<rulestest::HexValues>& values = {})
      : RangedBattle(modSet, values)
  {
  }
};

TEST_F(RangedListingTest, OffersSeenEnemiesInRangeWithTheirEstimate)
{
  // The shooter at (1, 1) has one valid target, inRange, 2 hexes away at (3, 1). Every other unit
  // placed below fails exactly one condition, so a second entry in the list would point to the
  // check that let it through.
  const uint32_t shooter = soldier(at(1, 1), 1);
  rig.arm(shooter, musket);
  const uint32_t inRange = soldier(at(3, 1), 2);
  soldier(at(6, 1), 2);                         // beyond the range of 3
  const uint32_t unseen = soldier(at(2, 2), 2); // in range but in a hex side 1 does not see
  rig.rules.get<components::SideComponent>(1, components::Side)
      ->visibleHexes[static_cast<std::size_t>(at(2, 2))] = false;
  soldier(at(2, 1), 1); // a friend
  // This enemy is next to the shooter in a hex the side sees, so its parent link is the one thing
  // that keeps it off the list: attached units are not targets of their own.
  const uint32_t carried = soldier(at(1, 2), 2);
  rig.rules.add<components::ParentLinkComponent>(carried).parent = unseen;

  orders::PossibleOrderList list;
  // Called directly instead of through offers(), because the estimate checked below is not part of
  // the Offer tuple.
  orders::RangedAttackOrder::appendPossibleRangedAttacks(
      shooter, rig.rules.store, *rig.rules.mod, *rig.rules.world, list, rig.combatFactory, rig.combatInfo,
      rig.entityInfo, rig.rules.positions, rig.replay);
  // An ASSERT, as the next line reads list[0] and must not run on an empty list.
  ASSERT_EQ(list.size(), 1u);
  const auto& offer = static_cast<const orders::PossibleRangedAttack&>(*list[0]);
  const auto& order = static_cast<const orders::RangedAttackOrder&>(*offer.order);
  EXPECT_EQ(order.targetEntity(), inRange);
  EXPECT_EQ(order.firingEntity(), shooter);
  // Compares addresses: the order refers to the very weapon the unit was armed with, not to a copy
  // with equal values.
  EXPECT_EQ(&order.weaponSpec(), musket);
  EXPECT_GT(offer.expectedResult, 0.0f);
  EXPECT_EQ(offer.chanceOfNoEffect, 1.0f);
  EXPECT_FALSE(offer.outOfArc);

  // The same enemy once the side no longer sees its hex is not offered either.
  rig.rules.get<components::SideComponent>(1, components::Side)
      ->visibleHexes[static_cast<std::size_t>(at(3, 1))] = false;
  // The listing reads the sight flags at the time of the call, so a change made after an earlier
  // listing takes effect at once.
  EXPECT_TRUE(offers(shooter).empty());
}

// Each case arms one shooter against one seen enemy 2 hexes away and varies only the state of the
// shooter or of its side. The row "fresh" proves that the set-up itself permits the shot; without
// it, the refusals would prove nothing.
TEST(RangedListing, UnitStateThatStopsFiring)
{
  struct Case
  {
    const char* name;
    components::MovedThisTurn moved;
    // Zero forbids firing after a normal move and a value above zero allows it. The strategic,
    // charge and leader rows use 0.5, so that their refusal comes from the kind of move and not
    // from this multiplier.
    float moveAndShoot;
    bool deployedFlag; // with a Deployment component of that "d"
    bool ceasefire;
    // Action points belong to the side, not to the unit: with 0 left, a unit that is otherwise
    // ready gets no offer.
    uint32_t points;
    bool listed;
  };
  using M = components::MovedThisTurn;
  const Case cases[] = {
      {"fresh", M::No, 0.0f, true, false, 3, true},
      {"moved, may not fire after moving", M::Normal, 0.0f, true, false, 3, false},
      {"moved, may fire after moving", M::Normal, 0.5f, true, false, 3, true},
      {"strategic move", M::Strategic, 0.5f, true, false, 3, false},
      {"charged", M::Charge, 0.5f, true, false, 3, false},
      {"moved as a leader", M::Leader, 0.5f, true, false, 3, false},
      {"not deployed", M::No, 0.0f, false, false, 3, false},
      {"ceasefire", M::No, 0.0f, true, true, 3, false},
      {"no action points", M::No, 0.0f, true, false, 0, false},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.name);
    // A new battle for every case, since the states set below would otherwise carry over into the
    // next row.
    RangedBattle b;
    const uint32_t shooter = b.soldier(b.at(1, 1), 1);
    b.rig.arm(shooter, b.musket).moveAndShootMultiplier = c.moveAndShoot;
    b.rig.rules.get<components::MobilityComponent>(shooter, components::Mobility)->movedThisTurn = c.moved;
    b.rig.rules.add<components::DeploymentComponent>(shooter).deployed = c.deployedFlag;
    // The ceasefire flag sits on the turn counter and so stops the shooter without any change to
    // the unit.
    b.rig.counter().ceasefire = c.ceasefire;
    b.rig.points(1) = c.points;
    b.soldier(b.at(3, 1), 2);
    // One weapon and one target give at most one offer, so the size alone tells listed from not
    // listed.
    EXPECT_EQ(b.offers(shooter).size(), c.listed ? 1u : 0u);
  }
}

// The shooter has two weapon entries, of which entry 0 has fired. A fired entry is not offered
// again in any case; the question is whether entry 1 still is. That depends on the shooter's
// defence, and for a tank on the two flags that let it go on firing.
TEST(RangedListing, FiredEntriesAndTheOncePerTurnRule)
{
  struct Case
  {
    const char* name;
    components::ComponentType defence;
    bool otherGroups; // "tg"
    bool sameGroup;   // "fawog"
    // Indexes into the shooter's weapon entries. An empty list means the unit is done for the
    // turn, though entry 1 has not fired.
    std::vector<int32_t> offeredEntries;
  };
  const Case cases[] = {
      {"horse-and-musket unit fires its other entry", components::NapoleonicDefence, false, false, {1}},
      {"a tank is done after one shot", components::TankDefence, false, false, {}},
      {"a tank whose group may go on", components::TankDefence, false, true, {1}},
      {"a tank whose other groups may fire", components::TankDefence, true, false, {1}},
      {"a space unit is done after one shot", components::SpaceDefence, false, false, {}},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.name);
    RangedBattle b;
    auto& rules = b.rig.rules;
    // Built with rig.unit and not with soldier(), which would add a Napoleonic defence and so blur
    // which rule applies to the tank and space cases.
    const uint32_t shooter = b.rig.unit(b.at(1, 1), 1, {orders::RangedAttack});
    if (c.defence == components::TankDefence)
    {
      rules.add<components::TankDefenceComponent>(shooter);
    }
    else if (c.defence == components::SpaceDefence)
    {
      rules.add<components::SpaceDefenceComponent>(shooter);
    }
    else
    {
      rules.add<components::NapoleonicDefenceComponent>(shooter);
    }
    // The order of the two calls fixes the indexes: the fired weapon becomes entry 0 and the fresh
    // one entry 1, the number the table expects.
    b.rig.arm(shooter, b.musket).fired = true;
    b.rig.arm(shooter, b.musket);
    auto* weapons = rules.get<components::RangedWeaponComponent>(shooter, components::RangedWeapon);
    // Both flags sit on the weapon component and cover the unit as a whole, whereas "fired" is
    // kept for each entry.
    weapons->otherGroupsMayFire = c.otherGroups;
    weapons->sameGroupMayFire = c.sameGroup;
    const uint32_t target = b.soldier(b.at(2, 1), 2);
    std::vector<Offer> expected;
    for (const int32_t entry : c.offeredEntries)
    {
      // The target is a fixed neighbour without any arc in play, so the tuples differ in the
      // weapon index alone and the last value is false.
      expected.emplace_back(shooter, target, entry, false);
    }
    EXPECT_EQ(b.offers(shooter), expected);
  }
}

TEST_F(RangedListingTest, FireGroupContinuationKeepsASpaceUnitOnItsTarget)
{
  // The entries are 0 in group 0, and 1 and 2 in group 2, with entry 1 already fired. The steps
  // below change this one unit in turn and build on each other, so moving a step changes the
  // figures of those after it.
  const uint32_t shooter = rig.unit(at(1, 1), 1, {orders::RangedAttack});
  rig.rules.add<components::SpaceDefenceComponent>(shooter);
  rig.arm(shooter, musket, 0);
  rig.arm(shooter, musket, 2).fired = true;
  rig.arm(shooter, musket, 2);
  auto* weapons = rig.rules.get<components::RangedWeaponComponent>(shooter, components::RangedWeapon);
  // A space unit is done after one shot by default. Both flags are set so that the steps below
  // show the limits of the fire group and not that rule.
  weapons->otherGroupsMayFire = true;
  weapons->sameGroupMayFire = true;
  const uint32_t first = soldier(at(2, 1), 2);
  const uint32_t second = soldier(at(3, 1), 2);

  // Group 2 fired at the first target and has an entry left: only that entry, only that target.
  rig.replay.fireRecord() = {shooter, shooter, first, 2};
  // Entry 0 is unfired and the second target is in range, yet neither shows up: while the recorded
  // group has a weapon left, the unit has to finish that group on the same target.
  EXPECT_EQ(offers(shooter), (std::vector<Offer>{{shooter, first, 2, false}}));

  // The whole group has fired: any target, any group.
  weapons->links[2].fired = true;
  // Entry 0 is now the last one unfired. One entry against two targets gives two offers, listed in
  // the order in which the targets were created.
  EXPECT_EQ(offers(shooter), (std::vector<Offer>{{shooter, first, 0, false}, {shooter, second, 0, false}}));

  // ... unless the unit keeps to one group per turn.
  weapons->oneGroupPerTurn = true;
  // Group 2 has fired, so under this rule entry 0 of group 0 is refused, even though
  // otherGroupsMayFire is still set.
  EXPECT_TRUE(offers(shooter).empty());

  // Another unit fired last: no restriction at all.
  rig.replay.fireRecord() = {second, second, shooter, 2};
  // oneGroupPerTurn is still on, but the record now names another unit and so does not bind this
  // one. With entry 2 made fresh again, entries 0 and 2 against two targets make the 4 offers
  // checked next.
  weapons->links[2].fired = false;
  EXPECT_EQ(offers(shooter).size(), 4u);

  // A unit with fewer than two groups keeps to group 0 against its target.
  weapons->links[1].group = 0;
  // All three entries are now in group 0 and, after the next line, unfired. The record names the
  // second target, so the first drops out and three entries against one target give three offers.
  weapons->links[2].group = 0;
  weapons->links[1].fired = false;
  rig.replay.fireRecord() = {shooter, shooter, second, 0};
  EXPECT_EQ(offers(shooter),
            (std::vector<Offer>{
                {shooter, second, 0, false}, {shooter, second, 1, false}, {shooter, second, 2, false}}));
}

// Places one enemy 2 hexes in front of the shooter and one 2 hexes behind. Both are seen and
// within the musket's range of 3, so whatever separates them in a test is the arc. The fixture
// gives the shooter no weapon; each test decides whether the hull or a turret carries it.
class ArcListingTest : public RangedListingTest
{
protected:
  explicit ArcListingTest(const std::string& modSet = R"("actionPoints": true)") : RangedListingTest(modSet)
  {
    shooter = soldier(at(3, 1), 1);
    // The direction points along the row towards higher columns: (5, 1) lies straight ahead of (3,
    // 1) and (1, 1) straight behind.
    rig.rules.get<components::FacingComponent>(shooter, components::Facing)->direction = {1.0f, 0.0f};
    // Created before the enemy behind, which is why it comes first in the expected lists.
    ahead = soldier(at(5, 1), 2);
    behind = soldier(at(1, 1), 2);
  }
  uint32_t shooter = 0;
  uint32_t ahead = 0;
  uint32_t behind = 0;
};

TEST_F(ArcListingTest, ATurretFiresOnlyWithinItsArc)
{
  // The turret is an entity with no hex, side or facing of its own. It counts as part of the
  // shooter through the child link and takes position and direction from there.
  const uint32_t turret = rig.rules.store.createEntity();
  // This arc is set on the single weapon entry, unlike hullArc, which is set on the component and
  // covers the unit's own weapons.
  rig.arm(turret, musket).arc = kPi / 2.0f;
  auto& links = rig.rules.add<components::ChildLinksComponent>(shooter);
  links.links.emplace_back().entity = turret;
  // The turret is named as the firing entity, while offers() has checked that the order itself
  // belongs to the shooter. The enemy behind is left out, not marked.
  EXPECT_EQ(offers(shooter), (std::vector<Offer>{{turret, ahead, 0, false}}));
}

TEST_F(ArcListingTest, TheUnitsOwnArcIsHardWithoutFireTeamRules)
{
  rig.arm(shooter, musket);
  // The hull's arc shuts out the enemy behind entirely, although the soldier's tree contains a
  // Face order. The fire team test further down uses the same set-up and gets a different answer.
  rig.rules.get<components::RangedWeaponComponent>(shooter, components::RangedWeapon)->hullArc = kPi / 2.0f;
  EXPECT_EQ(offers(shooter), (std::vector<Offer>{{shooter, ahead, 0, false}}));
  // Without a facing no arc applies.
  rig.rules.store.removeComponent(shooter, components::Facing);
  // An arc needs a direction to be measured from. With the facing gone, both enemies are offered
  // and neither is marked as out of arc, though hullArc is still set.
  EXPECT_EQ(offers(shooter), (std::vector<Offer>{{shooter, ahead, 0, false}, {shooter, behind, 0, false}}));
}

// The same shooter and enemies as in the base class; the one change is the "fireTeamCombat" rule,
// so differences from the tests above come from that rule.
class FireTeamArcTest : public ArcListingTest
{
protected:
  FireTeamArcTest() : ArcListingTest(R"("actionPoints": true, "fireTeamCombat": true)") {}
};

TEST_F(FireTeamArcTest, AUnitThatCanTurnIsOfferedTargetsOutsideItsArcMarked)
{
  rig.arm(shooter, musket);
  rig.rules.get<components::RangedWeaponComponent>(shooter, components::RangedWeapon)->hullArc = kPi / 2.0f;
  // The enemy behind is now listed with its last value true, so that the caller can tell a shot
  // that needs a turn from one that can be fired as the unit stands.
  EXPECT_EQ(offers(shooter), (std::vector<Offer>{{shooter, ahead, 0, false}, {shooter, behind, 0, true}}));
}

// A cliff in hex (2, 1) between the shooter at (1, 1) and the target at (3, 1).
std::vector<rulestest::HexValues> cliffMap()
{
  // One default value for each of the 32 hexes, stored row by row.
  std::vector<rulestest::HexValues> values(8 * 4);
  // The index is column + row * 8, so (2, 1) is 2 + 8 = 10.
  values[static_cast<std::size_t>(2 + 8)].terrain = 3;
  return values;
}

class SightListingTest : public RangedListingTest
{
protected:
  SightListingTest() : RangedListingTest(R"("actionPoints": true)", cliffMap()) {}
};

// Side 1 sees every hex here, the target's included, and still the musket gets no offer. Sight of
// the side and the line of sight from shooter to target are two checks, and an offer needs both
// unless the weapon fires over everything.
TEST_F(SightListingTest, ATargetOutOfSightNeedsFireOverEverything)
{
  const uint32_t shooter = soldier(at(1, 1), 1);
  const uint32_t target = soldier(at(3, 1), 2);
  rig.arm(shooter, musket);
  EXPECT_TRUE(offers(shooter).empty());
  const auto* mortar =
      rig.weapon("mortar", R"("indirectfire": "OverEverything", "attacks": [{"byrange": [1, 1, 1]}])");
  rig.arm(shooter, mortar);
  // The weapon index is 1 because the mortar was armed second. The musket at index 0 stays
  // blocked, so the line of sight is judged weapon by weapon and not once for the unit.
  EXPECT_EQ(offers(shooter), (std::vector<Offer>{{shooter, target, 1, false}}));
}

class ModernListingTest : public RangedListingTest
{
protected:
  ModernListingTest() : RangedListingTest(R"("actionPoints": true, "era": "Modern")") {}
  uint32_t trooper(int32_t hex, uint32_t side)
  {
    // Has a space defence in place of the Napoleonic one, and a tree that holds ranged attacks but
    // neither Move nor Face.
    const uint32_t id = rig.unit(hex, side, {orders::RangedAttack});
    rig.rules.add<components::HitPointsComponent>(id).current = 5;
    rig.rules.add<components::SpaceDefenceComponent>(id);
    return id;
  }
};

// The shell has eight range entries, enough for both enemies. The one at (5, 0) has a friend of
// the shooter beside it at (6, 0) and is dropped; the one at (5, 3), three rows away from that
// friend, remains.
TEST_F(ModernListingTest, ALargeBlastSparesTargetsNextToFriends)
{
  const auto* shell =
      rig.weapon("shell", R"("blast": "Large", "attacks": [{"byrange": [1, 1, 1, 1, 1, 1, 1, 1]}])");
  const uint32_t shooter = trooper(at(0, 1), 1);
  rig.arm(shooter, shell);
  const uint32_t alone = trooper(at(5, 3), 2);
  trooper(at(5, 0), 2);
  trooper(at(6, 0), 1); // a friend next to the enemy at (5, 0)
  EXPECT_EQ(offers(shooter), (std::vector<Offer>{{shooter, alone, 0, false}}));
}

// The rifle reaches 4 hexes, with one enemy at distance 1 and one at 3. The first check shows that
// both are valid targets as long as the neighbour is unarmed.
TEST_F(ModernListingTest, AssaultCapableNeighboursLimitTheRangeToOne)
{
  const uint32_t shooter = trooper(at(2, 1), 1);
  rig.arm(shooter, rig.weapon("rifle", R"("attacks": [{"byrange": [1, 1, 1, 1]}])"));
  const uint32_t near = trooper(at(3, 1), 2);
  const uint32_t far = trooper(at(5, 1), 2);
  EXPECT_EQ(offers(shooter).size(), 2u);
  rig.arm(near, musket);
  // With a weapon and an assault value of 0 the neighbour counts as able to assault, so the
  // shooter's range shrinks from 4 to 1 and the enemy at distance 3 is lost.
  rig.rules.get<components::RangedWeaponComponent>(near, components::RangedWeapon)->assaultValue = 0;
  EXPECT_EQ(offers(shooter), (std::vector<Offer>{{shooter, near, 0, false}}));
  (void)far;
}

// Checks the scan over all units, then the two questions the player's order list answers from it.
// Of three armed units one is ready, one has fired and one belongs to the side that is not
// phasing.
TEST_F(RangedListingTest, UnitsThatCanStillFireAndNothingLeftToOrder)
{
  // Has to run before the next line, which dereferences the order list of player 1.
  rig.setUpGame();
  orders::PossibleOrders& list = *rig.players.possibleOrdersOf(1);
  const uint32_t ready = soldier(at(1, 1), 1);
  rig.arm(ready, musket);
  const uint32_t spent = soldier(at(1, 2), 1);
  rig.arm(spent, musket).fired = true;
  const uint32_t enemy = soldier(at(2, 1), 2);
  rig.arm(enemy, musket);
  // Nobody can move any more.
  for (const uint32_t id : {ready, spent, enemy})
  {
    // With moves ruled out, firing is the one thing left that can keep the list from being empty.
    // The ready unit passes only because rig.arm gives it a weapon that may fire after a normal
    // move.
    rig.rules.get<components::MobilityComponent>(id, components::Mobility)->movedThisTurn =
        components::MovedThisTurn::Normal;
  }
  std::set<uint32_t> units;
  orders::RangedAttackOrder::collectUnitsThatCanFire(units, rig.rules.store, *rig.rules.world,
                                                     rig.combatFactory, rig.entityInfo, rig.combatInfo,
                                                     rig.rules.positions, *rig.rules.mod, rig.replay);
  EXPECT_EQ(units, std::set<uint32_t>{ready});

  // Starts as true so that the later check for false proves the call wrote to it.
  bool offMapOnly = true;
  EXPECT_FALSE(list.nothingLeftToOrder(offMapOnly));
  EXPECT_FALSE(offMapOnly);
  std::set<uint32_t> withOrders;
  list.collectUnitsWithOrders(withOrders, false);
  EXPECT_EQ(withOrders, std::set<uint32_t>{ready});

  // This was the last unfired weapon of the phasing side. Once it is spent, the same list reports
  // that nothing is left, without being rebuilt by the test.
  rig.rules.get<components::RangedWeaponComponent>(ready, components::RangedWeapon)->links[0].fired = true;
  EXPECT_TRUE(list.nothingLeftToOrder(offMapOnly));
}

// The combat the interface shows for an order follows the target's defence.
TEST_F(RangedListingTest, TheOrdersCombatIsTheModelOfTheTargetsDefence)
{
  // Stands for the expected combat class, so that one table can drive the four checks below; None
  // stands for a null result.
  enum class Model
  {
    None,
    Napoleonic,
    Tank,
    Space
  };
  const uint32_t shooter = soldier(at(1, 1), 1);
  rig.arm(shooter, musket);
  struct Case
  {
    const char* defence;
    Model model;
  };
  // The ancient defence shares the Napoleonic model, so five defences lead to three models and one
  // null. The shooter is Napoleonic throughout, which shows that its own defence has no say.
  for (const Case& c : {Case{"napoleonic", Model::Napoleonic}, Case{"ancient", Model::Napoleonic},
                        Case{"tank", Model::Tank}, Case{"space", Model::Space}, Case{"none", Model::None}})
  {
    // Made with rig.unit, because soldier() would add a Napoleonic defence to every target.
    const uint32_t target = rig.unit(at(2, 1), 2);
    rig.rules.add<components::HitPointsComponent>(target).current = 4;
    const std::string defence = c.defence;
    if (defence == "napoleonic")
    {
      rig.rules.add<components::NapoleonicDefenceComponent>(target);
    }
    else if (defence == "ancient")
    {
      rig.rules.add<components::AncientDefenceComponent>(target);
    }
    else if (defence == "tank")
    {
      rig.rules.add<components::TankDefenceComponent>(target);
    }
    else if (defence == "space")
    {
      rig.rules.add<components::SpaceDefenceComponent>(target);
    }
    // The shooter appears twice, as the unit that gives the order and as the entity that fires;
    // with a turret the second would differ.
    const orders::RangedAttackOrder order(shooter, shooter, target, 0, *musket);
    const std::unique_ptr<gamerules::RangedCombat> combat =
        order.makeCombat(*rig.rules.world, rig.rules.store, *rig.rules.mod, rig.combatInfo,
                         rig.rules.positions, rig.entityInfo, rig.replay);
    const gamerules::RangedCombat* raw = combat.get();
    // A target without a defence has no combat to show, so makeCombat returns null and callers
    // must test for it. The casts below accept null and yield null, so they hold for that case
    // too.
    EXPECT_EQ(raw == nullptr, c.model == Model::None) << c.defence;
    EXPECT_EQ(dynamic_cast<const gamerules::NapoleonicCombat*>(raw) != nullptr, c.model == Model::Napoleonic)
        << c.defence;
    EXPECT_EQ(dynamic_cast<const gamerules::TankCombat*>(raw) != nullptr, c.model == Model::Tank)
        << c.defence;
    EXPECT_EQ(dynamic_cast<const gamerules::SpaceCombat*>(raw) != nullptr, c.model == Model::Space)
        << c.defence;
    if (c.model == Model::Napoleonic)
    {
      // The same figures as the estimate of the listing.
      const auto estimate = gamerules::NapoleonicCombat::fromPositions(
          shooter, target, musket, rig.rules.store, *rig.rules.mod, rig.combatInfo, rig.rules.positions);
      // The interface and the listing reach the figures by different calls, so this guards against
      // a player being shown one estimate and offered another.
      EXPECT_FLOAT_EQ(raw->result(), estimate.result()) << c.defence;
      EXPECT_GT(raw->result(), 0.0f) << c.defence;
    }
    // The next target goes into the same hex, so this one is removed to leave a single enemy there
    // in each round.
    rig.rules.store.destroyEntity(target, systems::RemovalReason::Removed);
  }
}

// A space defence gives SpaceCombat in the test above. With "fireTeamCombat" on, the same defence
// leads to ModernCombat, so the model depends on the rules as well as on the target.
TEST_F(FireTeamArcTest, TheOrdersCombatOfAFireTeamTargetIsTheModernModel)
{
  rig.arm(shooter, musket);
  rig.rules.add<components::SpaceDefenceComponent>(ahead);
  // The fixture made this enemy with soldier(). Its Napoleonic defence has to go, or the target
  // would carry two defences and the test could not tell which one chose the model.
  rig.rules.store.removeComponent(ahead, components::NapoleonicDefence);
  const orders::RangedAttackOrder order(shooter, shooter, ahead, 0, *musket);
  const auto combat = order.makeCombat(*rig.rules.world, rig.rules.store, *rig.rules.mod, rig.combatInfo,
                                       rig.rules.positions, rig.entityInfo, rig.replay);
  EXPECT_NE(dynamic_cast<const gamerules::ModernCombat*>(combat.get()), nullptr);
}

// A cliff at (2, 1) hides (3, 1) from (1, 1); (0, 2) is blocked ground.
std::vector<rulestest::HexValues> reachMap()
{
  std::vector<rulestest::HexValues> values = cliffMap();
  // Index 0 + 2 * 8 = 16, added to the cliff that is already at index 10.
  values[static_cast<std::size_t>(0 + 2 * 8)].terrain = 4;
  return values;
}

class ReachTest : public RangedListingTest
{
protected:
  ReachTest() : RangedListingTest(R"("actionPoints": true)", reachMap()) {}
  // Collects the hexes one weapon can reach, or with a null weapon those of all the unit's
  // weapons. Each call starts from an empty set, so results of different weapons do not mix.
  std::set<int32_t> reach(uint32_t unit, const staticmodel::RangedWeaponSpec* weapon)
  {
    std::set<int32_t> hexes;
    if (weapon != nullptr)
    {
      orders::RangedAttackOrder::weaponReachHexes(unit, rig.rules.store, *rig.rules.world, *weapon,
                                                  rig.combatInfo, rig.rules.positions, hexes, *rig.rules.mod);
    }
    else
    {
      orders::RangedAttackOrder::reachHexesOfAllWeapons(unit, rig.rules.store, *rig.rules.world,
                                                        rig.combatInfo, rig.rules.positions, hexes,
                                                        *rig.rules.mod);
    }
    return hexes;
  }
};

// The hexes need not hold an enemy: reach is a matter of range, sight and ground. Two weapons of
// equal range are compared, so that a hex they disagree on is decided by sight.
TEST_F(ReachTest, HexesInRangeAndSightOnGroundThatCanBeFiredAt)
{
  const uint32_t shooter = soldier(at(1, 1), 1);
  rig.arm(shooter, musket);
  const auto* mortar =
      rig.weapon("mortar", R"("indirectfire": "OverEverything", "attacks": [{"byrange": [1, 1, 1]}])");
  rig.arm(shooter, mortar);
  const std::set<int32_t> musketReach = reach(shooter, musket);
  const std::set<int32_t> mortarReach = reach(shooter, mortar);
  struct Case
  {
    int32_t hex;
    bool byMusket;
    bool byMortar;
  };
  // The range is 3 for both weapons. (3, 1) and (4, 1) lie 2 and 3 hexes away behind the cliff, so
  // only the mortar gets them. (5, 1) is 4 away and too far for both. The shooter's own hex and
  // the blocked ground at (0, 2) are refused even to the mortar.
  for (const Case& c : {Case{at(1, 2), true, true}, Case{at(1, 3), true, true}, Case{at(4, 1), false, true},
                        Case{at(3, 1), false, true}, Case{at(1, 1), false, false},
                        Case{at(5, 1), false, false}, Case{at(0, 2), false, false}})
  {
    EXPECT_EQ(musketReach.count(c.hex) == 1, c.byMusket) << "hex " << c.hex;
    EXPECT_EQ(mortarReach.count(c.hex) == 1, c.byMortar) << "hex " << c.hex;
  }
  std::set<int32_t> both = musketReach;
  both.insert(mortarReach.begin(), mortarReach.end());
  // The result for all weapons is the union of the single ones, with a hex that both reach counted
  // once.
  EXPECT_EQ(reach(shooter, nullptr), both);

  // A unit without a side record reaches nothing.
  const uint32_t stranger = soldier(at(6, 3), 7);
  // Side 7 was not set up. The unit is armed all the same, so that the empty result comes from the
  // missing side and not from a missing weapon.
  rig.arm(stranger, musket);
  EXPECT_TRUE(reach(stranger, musket).empty());
}

TEST_F(ArcListingTest, ReachOfATurretStaysWithinItsArc)
{
  const uint32_t turret = rig.rules.store.createEntity();
  rig.arm(turret, musket).arc = kPi / 2.0f;
  rig.rules.add<components::ChildLinksComponent>(shooter).links.emplace_back().entity = turret;
  std::set<int32_t> hexes;
  // The weapon is carried by the turret, yet the call names the parent unit: the search follows
  // the child links and applies the arc of the entry it finds there.
  orders::RangedAttackOrder::weaponReachHexes(shooter, rig.rules.store, *rig.rules.world, *musket,
                                              rig.combatInfo, rig.rules.positions, hexes, *rig.rules.mod);
  EXPECT_EQ(hexes.count(at(5, 1)), 1u);
  EXPECT_EQ(hexes.count(at(1, 1)), 0u);
}

// Here the hex behind is included just like the one ahead. A set of hexes has no room for the
// out-of-arc mark, so that difference shows up in the listed attacks alone.
TEST_F(FireTeamArcTest, ReachOfAUnitThatCanTurnIgnoresItsArc)
{
  rig.arm(shooter, musket);
  rig.rules.get<components::RangedWeaponComponent>(shooter, components::RangedWeapon)->hullArc = kPi / 2.0f;
  std::set<int32_t> hexes;
  orders::RangedAttackOrder::weaponReachHexes(shooter, rig.rules.store, *rig.rules.world, *musket,
                                              rig.combatInfo, rig.rules.positions, hexes, *rig.rules.mod);
  EXPECT_EQ(hexes.count(at(5, 1)), 1u);
  EXPECT_EQ(hexes.count(at(1, 1)), 1u);
}

} // namespace
