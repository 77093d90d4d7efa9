// Move listing, the advance after combat, the force-march rule and whether a move finishes the unit.

#include "game/components/ChildLinksComponent.h"
#include "game/components/MorphableComponent.h"
#include "game/components/NapoleonicDefenceComponent.h"
#include "game/components/ObstructionComponent.h"
#include "game/components/RangedWeaponComponent.h"
#include "game/orders/MoveOrder.h"
#include "game/orders/OrderWire.h"
#include "game/staticmodel/WeaponSpecManager.h"
#include "tests/game/orders/OrdersRig.h"

#include <gtest/gtest.h>

namespace
{

using orderstest::OrdersRig;

// Every test here starts from a freshly built board of its own: gtest constructs the fixture anew
// for each TEST_F, so a test may drain points, add components or swap the unit's tree without
// putting anything back. The constructor leaves one foot unit of side 1 in the interior of a 10 by
// 10 map, with 3 points per side and side 1 to move. Tests then change one condition at a time and
// look at what MoveOrder lists or decides.
class MoveOrders : public ::testing::Test
{
protected:
  MoveOrders() : rig(R"("actionPoints": true)", true)
  {
    // The world has to exist before the lines below use it: setWorld takes the raw pointer held by
    // the rig, and the unit is placed on a hex number that at() works out for this map.
    rig.rules.makeWorld(10, 10);
    rig.side(1, 3);
    rig.side(2, 3);
    rig.turnEntity(1, 1);
    rig.moveInfo.setWorld(rig.rules.world.get());
    unit = rig.unit(rig.rules.at(2, 2), 1);
    // A speed of 1 on this land ability gives an allowance of exactly one hex, which is what the
    // expected ring of six neighbours rests on.
    auto* mobility = rig.rules.get<components::MobilityComponent>(unit, components::Mobility);
    mobility->movementAbility = &rig.land;
    mobility->speed = 1.0f;
    rig.rules.add<components::ObstructionComponent>(unit).interpenetrationType =
        rig.rules.mod->interpenetrationTypes().find("foot");
  }
  // Collects what MoveOrder appends for one unit, cast to the move type so that tests can read its
  // flags. The cast gives null for an entry of another kind, and that is reported with EXPECT
  // because gtest's ASSERT macros can only be used in functions returning void.
  std::vector<std::shared_ptr<orders::PossibleMove>> moves(uint32_t id)
  {
    orders::PossibleOrderList out;
    orders::MoveOrder::appendPossibleMoves(id, rig.rules.store, *rig.rules.world, out, rig.entityInfo,
                                           rig.rules.positions, rig.moveInfo, *rig.rules.mod, rig.replay);
    std::vector<std::shared_ptr<orders::PossibleMove>> result;
    for (const auto& entry : out)
    {
      result.push_back(std::dynamic_pointer_cast<orders::PossibleMove>(entry));
      EXPECT_NE(result.back(), nullptr);
    }
    return result;
  }
  OrdersRig rig;
  uint32_t unit = 0;
};

TEST_F(MoveOrders, ListsTheHexesWithinTheAllowanceButNotItsOwn)
{
  // The set drops duplicates, so a size of 6 means six different hexes. Together with the distance
  // check and the absence of the unit's own hex, this pins the listing to the full ring around (2,
  // 2), with no hex missing and none further out.
  const auto listed = moves(unit);
  std::set<int32_t> hexes;
  for (const auto& move : listed)
  {
    const auto& order = static_cast<const orders::MoveOrder&>(*move->order);
    hexes.insert(order.destinationHex());
    EXPECT_EQ(order.actionPointCost(), 1);
    EXPECT_FALSE(move->firstFlag);
    EXPECT_TRUE(move->secondFlag) << "no ranged weapon, not an ancient era";
  }
  EXPECT_EQ(hexes.size(), 6u);
  EXPECT_FALSE(hexes.contains(rig.rules.at(2, 2)));
  for (const int32_t hex : hexes)
  {
    EXPECT_EQ(rig.rules.world->hexAt(hex)->distanceTo(rig.rules.world->hexAt(rig.rules.at(2, 2))), 1);
  }
}

// Each of the three states must empty the listing by itself, so the one before is undone first.
// Otherwise a later check would pass on the strength of an earlier cause.
TEST_F(MoveOrders, NoMovesForAUnitThatMovedFiredOrIsDone)
{
  auto* mobility = rig.rules.get<components::MobilityComponent>(unit, components::Mobility);
  mobility->movedThisTurn = components::MovedThisTurn::Normal;
  EXPECT_TRUE(moves(unit).empty());
  mobility->movedThisTurn = components::MovedThisTurn::No;
  rig.rules.add<components::RangedWeaponComponent>(unit).links.emplace_back().fired = true;
  EXPECT_TRUE(moves(unit).empty());
  // Takes the fired weapon away again, so that only doneForTurn can explain the last empty
  // listing.
  rig.rules.store.removeComponent(unit, components::RangedWeapon);
  rig.tree(unit).doneForTurn = true;
  EXPECT_TRUE(moves(unit).empty());
}

TEST_F(MoveOrders, AdvanceAfterCombatIsAllTheOfferedUnitGetsEvenWithoutPoints)
{
  // With no points left and no offer yet, nothing may be listed. The same unit gets moves further
  // down only because it becomes the offered entity.
  rig.points(1) = 0;
  EXPECT_TRUE(moves(unit).empty()) << "advance-only mode";
  rig.replay.setAdvanceOfferEntity(unit);
  rig.replay.addAdvanceOfferHex(9);
  rig.replay.addAdvanceOfferHex(3);
  const auto listed = moves(unit);
  // Exactly the two offered hexes, so ordinary moves are not mixed in. ASSERT is needed as
  // listed[0] is read next.
  ASSERT_EQ(listed.size(), 2u);
  // Hex 9 was offered before hex 3, yet 3 is listed first, so the listing does not follow the
  // order of the offers.
  EXPECT_EQ(static_cast<const orders::MoveOrder&>(*listed[0]->order).destinationHex(), 3);
  for (const auto& move : listed)
  {
    EXPECT_EQ(move->order->actionPointCost(), 0);
    EXPECT_FALSE(move->firstFlag);
    EXPECT_TRUE(move->secondFlag);
    EXPECT_EQ(move->stepValue, 0);
  }
}

// Infantry force-marches when the distance exceeds its allowance and a march is possible: 4
// against 3 costs 2, while 3 against 3 costs 1. Cavalry goes by a fixed distance instead: 4 hexes
// is a force march even with an allowance of 9, and 3 hexes is not even with an allowance of 1.
TEST_F(MoveOrders, ForceMarchRuleByTroopTypeAndDistance)
{
  using components::NapoleonicTroopType;
  struct Case
  {
    const char* what;
    bool hasDefence;
    NapoleonicTroopType troops;
    float allowance;
    int32_t distance;
    bool possible;
    bool forceMarch;
    int32_t cost;
  };
  const std::vector<Case> cases = {
      {"infantry beyond its allowance", true, NapoleonicTroopType::Infantry, 3.0f, 4, true, true, 2},
      {"infantry without a leader", true, NapoleonicTroopType::Infantry, 3.0f, 4, false, false, 1},
      {"infantry within its allowance", true, NapoleonicTroopType::Infantry, 3.0f, 3, true, false, 1},
      {"cavalry from four hexes", true, NapoleonicTroopType::LightCavalry, 9.0f, 4, true, true, 2},
      {"cavalry from three hexes", true, NapoleonicTroopType::HeavyCavalry, 1.0f, 3, true, false, 1},
      {"artillery never", true, NapoleonicTroopType::Artillery, 1.0f, 5, true, false, 1},
      {"no defence component", false, NapoleonicTroopType::Infantry, 1.0f, 5, true, false, 1},
  };
  for (const Case& c : cases)
  {
    if (c.hasDefence)
    {
      // The rows share one unit, so the component may be left from the row before. It is reused
      // when present and added only when missing.
      auto* defence =
          rig.rules.get<components::NapoleonicDefenceComponent>(unit, components::NapoleonicDefence);
      (defence != nullptr ? *defence : rig.rules.add<components::NapoleonicDefenceComponent>(unit))
          .troopType = c.troops;
    }
    else
    {
      rig.rules.store.removeComponent(unit, components::NapoleonicDefence);
    }
    rig.rules.get<components::MobilityComponent>(unit, components::Mobility)->speed = c.allowance;
    // Starts with the force-march flag set and a cost of 7, which no row expects. A result of 1 or
    // 2 therefore shows that the rule wrote the cost, and a false flag shows that it was cleared.
    // The longest row reaches column 2 + 5 = 7, still on the map.
    orders::MoveOrder order(unit, rig.rules.at(2 + c.distance, 2), true, 7);
    orders::MoveOrder::applyForceMarch(unit, order.destinationHex(), c.possible, order, rig.rules.positions,
                                       *rig.rules.world, rig.rules.store);
    EXPECT_EQ(order.isForceMarch(), c.forceMarch) << c.what;
    EXPECT_EQ(order.actionPointCost(), c.cost) << c.what;
  }
  // The 10 by 10 map has no hex 500. The last row left the unit without a defence component, which
  // on the map would give cost 1, so a cost of 7 means the rule returned without touching the
  // order.
  orders::MoveOrder offMap(unit, 500, true, 7);
  orders::MoveOrder::applyForceMarch(unit, 500, true, offMap, rig.rules.positions, *rig.rules.world,
                                     rig.rules.store);
  EXPECT_EQ(offMap.actionPointCost(), 7) << "no hex there: left unchanged";
}

// A move from a peer's step or a replay travels without its force march, and its record's cost is not
// read: it is carried out in the form this machine lists, so that both machines charge the same points
// and march the same way. Cases: an infantry battalion with its leader joined force-marches two hexes
// (listed at 2 points); a unit offered an advance after combat moves into an offered hex (listed free).
TEST_F(MoveOrders, AMoveFromOutsideIsChargedAndMarchedAsListedHere)
{
  struct Case
  {
    const char* what;
    bool advance;
    int32_t destination;
    bool forceMarch;
    // Side 1 starts with 3 points: the force march leaves 3 - 2 = 1 and the free advance leaves 3
    // - 0 = 3. Charging the decoded order's own cost of 1 would leave 2, which neither case
    // accepts.
    uint32_t pointsLeft;
  };
  const std::vector<Case> cases = {
      {"force march", false, rig.rules.at(4, 2), true, 1},
      {"advance after combat", true, rig.rules.at(3, 2), false, 3},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.what);
    // Dispatching changes points and trees, so each case gets its own game. The destinations were
    // computed on the fixture's map and fit here because both maps are 10 by 10.
    OrdersRig local(R"("actionPoints": true)", true);
    local.rules.makeWorld(10, 10);
    local.side(1, 3);
    local.side(2, 3);
    local.turnEntity(1, 1);
    local.moveInfo.setWorld(local.rules.world.get());
    const uint32_t mover = local.unit(local.rules.at(2, 2), 1);
    auto* mobility = local.rules.get<components::MobilityComponent>(mover, components::Mobility);
    mobility->movementAbility = &local.land;
    mobility->speed = 1.0f;
    local.rules.add<components::ObstructionComponent>(mover).interpenetrationType =
        local.rules.mod->interpenetrationTypes().find("foot");
    local.rules.add<components::NapoleonicDefenceComponent>(mover).troopType =
        components::NapoleonicTroopType::Infantry;
    if (c.advance)
    {
      local.replay.setAdvanceOfferEntity(mover);
      local.replay.addAdvanceOfferHex(c.destination);
    }
    else
    {
      // A joined leader that has not moved makes the march possible.
      const uint32_t leader = local.unit(local.rules.at(2, 2), 1);
      local.rules.add<components::ChildLinksComponent>(mover).leader = leader;
    }
    local.setUpGame();

    const std::vector<uint8_t> record = orders::writeOrderRecord(orders::MoveOrder(mover, c.destination));
    bool ok = false;
    // An empty weapon manager is enough, as a move record names no weapon.
    staticmodel::WeaponSpecManager weapons;
    const auto sent = orders::readOrderRecord(record.data(), record.size(), weapons, ok);
    ASSERT_TRUE(ok);
    // Confirms that the decoded order still has the plain cost, so the right charge afterwards
    // must come from the dispatch.
    ASSERT_EQ(sent->actionPointCost(), 1);
    local.dispatcher.dispatch(sent, 1, true);

    // The cast yields null if the unit has no order or one of another kind, hence the ASSERT
    // before it is read.
    const auto* carried = dynamic_cast<const orders::MoveOrder*>(local.tree(mover).order.get());
    ASSERT_NE(carried, nullptr);
    EXPECT_EQ(carried->destinationHex(), c.destination);
    EXPECT_EQ(carried->isForceMarch(), c.forceMarch);
    EXPECT_EQ(local.points(1), c.pointsLeft);
  }
}

// The checks build on each other: a reason to stay active is added, then neutralised, before the
// next one is tried.
TEST_F(MoveOrders, FinishesUnitOnlyWhenNothingIsLeftAfterTheMove)
{
  const orders::MoveOrder order(unit, 0);
  EXPECT_FALSE(order.finishesUnit(rig.rules.store)) << "its tree still handles Face orders";
  // Unload in the tree does not keep the unit active by itself; it counts only once there is cargo
  // that is not permanent.
  rig.tree(unit).tree = rig.treeFor({orders::Move, orders::Unload});
  EXPECT_TRUE(order.finishesUnit(rig.rules.store));
  auto& links = rig.rules.add<components::ChildLinksComponent>(unit);
  auto& cargo = links.links.emplace_back();
  cargo.entity = 99;
  cargo.permanent = false;
  EXPECT_FALSE(order.finishesUnit(rig.rules.store)) << "it carries cargo it could unload";
  cargo.permanent = true;
  EXPECT_TRUE(order.finishesUnit(rig.rules.store));
  auto& weapons = rig.rules.add<components::RangedWeaponComponent>(unit);
  weapons.links.emplace_back().moveAndShootMultiplier = 0.5f;
  EXPECT_FALSE(order.finishesUnit(rig.rules.store)) << "it may still fire after moving";
  // A multiplier of zero rules out firing after the move, which leaves the morph component as the
  // only reason for the last result.
  weapons.links[0].moveAndShootMultiplier = 0.0f;
  rig.rules.add<components::MorphableComponent>(unit);
  EXPECT_FALSE(order.finishesUnit(rig.rules.store)) << "it may still morph";
}

} // namespace
