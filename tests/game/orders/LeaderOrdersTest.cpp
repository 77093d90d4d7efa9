// Join, unjoin and rally listings, and the force-march roll offer.

#include "game/orders/LeaderOrders.h"
#include "game/components/CloseWeaponComponent.h"
#include "game/components/HitPointsComponent.h"
#include "game/components/MoralePointsComponent.h"
#include "game/components/NapoleonicDefenceComponent.h"
#include "game/components/ParentLinkComponent.h"
#include "game/components/QualityComponent.h"
#include "game/components/RangedWeaponComponent.h"
#include "game/orders/ForceMarchRollOrder.h"
#include "tests/game/orders/OrdersRig.h"
#include "tests/support/LogLines.h"

#include <gtest/gtest.h>

namespace
{

using orderstest::OrdersRig;

// Builds small groups of leaders and units on a rig and checks which join, unjoin, rally and
// force-march roll orders are listed for them. The tests place units with freeUnit, leaderAt or
// rallyUnit, change their components directly, and ask the listings again through joins,
// unjoinOffered or rallies, which reduce a list of polymorphic entries to leader and unit pairs or
// to a yes or no. The store is read at each request, so one changed component is enough to turn an
// offer into a refusal. The force-march tests also dispatch the order and follow the side's action
// points.
class LeaderOrders : public ::testing::Test
{
protected:
  LeaderOrders()
  {
    // Side 1 has the turn and starts with 3 action points, so a case that spends or clears the
    // points has to put back 3.
    rig.side(1, 3);
    rig.side(2, 3);
    rig.turnEntity(1, 1);
  }
  // The fresh ChildLinks names no leader, and that is what makes the unit free to be joined.
  uint32_t freeUnit(int32_t hex, uint32_t side)
  {
    const uint32_t id = rig.unit(hex, side);
    rig.rules.add<components::ChildLinksComponent>(id);
    return id;
  }
  // The leader flag in Quality is what makes this a leader. No ParentLink is added, so the leader
  // starts unattached.
  uint32_t leaderAt(int32_t hex, uint32_t side)
  {
    const uint32_t id = rig.unit(hex, side);
    rig.rules.add<components::QualityComponent>(id).leader = true;
    return id;
  }
  // A unit with the five components a rally needs, morale current/full.
  uint32_t rallyUnit(int32_t hex, uint32_t side, bool leader, uint32_t current, uint32_t full)
  {
    // Mobility is not added here although the tests fetch it from these units, so rig.unit has to
    // supply it.
    const uint32_t id = leader ? leaderAt(hex, side) : freeUnit(hex, side);
    rig.rules.add<components::HitPointsComponent>(id);
    rig.rules.add<components::NapoleonicDefenceComponent>(id);
    auto& morale = rig.rules.add<components::MoralePointsComponent>(id);
    // A unit counts as shaken while current is below full: 1 of 3 can be rallied, 3 of 3 cannot.
    morale.current = current;
    morale.full = full;
    return id;
  }
  // Pairs come back as leader first and unit second, whichever of the two was asked about.
  std::vector<std::pair<uint32_t, uint32_t>> joins(uint32_t entity)
  {
    orders::PossibleOrderList out;
    orders::JoinOrder::appendPossibleJoins(entity, rig.rules.store, *rig.rules.mod, *rig.rules.world, out,
                                           rig.entityInfo, rig.rules.positions);
    std::vector<std::pair<uint32_t, uint32_t>> pairs;
    for (const auto& entry : out)
    {
      // The cast is to a reference, so an entry of another kind throws std::bad_cast and fails the
      // test instead of being passed over.
      const auto& join = dynamic_cast<const orders::PossibleJoin&>(*entry);
      // The entry names the pair twice, in its own fields and inside its order, and both must
      // agree.
      EXPECT_TRUE(entry->order->equals(orders::JoinOrder(join.leader, join.unit)));
      pairs.emplace_back(join.leader, join.unit);
    }
    return pairs;
  }
  bool unjoinOffered(uint32_t entity)
  {
    orders::PossibleOrderList out;
    orders::UnjoinOrder::appendPossibleUnjoins(entity, rig.rules.store, *rig.rules.mod, *rig.rules.world, out,
                                               rig.entityInfo, rig.rules.positions);
    // The order must name the entity that was asked about, be it the leader or the unit. The
    // emptiness test comes first because out[0] needs an entry.
    return !out.empty() && out[0]->order->equals(orders::UnjoinOrder(entity));
  }
  std::vector<std::pair<uint32_t, uint32_t>> rallies(uint32_t entity)
  {
    orders::PossibleOrderList out;
    orders::RallyOrder::appendPossibleRallies(entity, rig.rules.store, *rig.rules.mod, *rig.rules.world, out,
                                              rig.rules.positions);
    std::vector<std::pair<uint32_t, uint32_t>> pairs;
    for (const auto& entry : out)
    {
      const auto& rally = dynamic_cast<const orders::PossibleRally&>(*entry);
      // The rally order belongs to the shaken unit, even when the list was requested for the
      // leader.
      EXPECT_EQ(entry->order->entity(), rally.unit);
      pairs.emplace_back(rally.leader, rally.unit);
    }
    return pairs;
  }
  OrdersRig rig;
};

TEST_F(LeaderOrders, FreeLeaderJoinsEveryFreeUnitOfItsSideInItsHex)
{
  const uint32_t leader = leaderAt(7, 1);
  const uint32_t a = freeUnit(7, 1);
  const uint32_t b = freeUnit(7, 1);
  const uint32_t taken = freeUnit(7, 1);
  // This test creates no leader numbered 99. A filled link is enough to take the unit out of the
  // offers.
  rig.rules.get<components::ChildLinksComponent>(taken, components::ChildLinks)->leader = 99;
  freeUnit(7, 2);                       // another side
  leaderAt(7, 1);                       // two leaders never join
  freeUnit(8, 1);                       // another hex
  const uint32_t bare = rig.unit(7, 1); // no ChildLinks: cannot take a leader
  // The comparison depends on order, so the offers must follow the order in which a and b were
  // created.
  EXPECT_EQ(joins(leader), (std::vector<std::pair<uint32_t, uint32_t>>{{leader, a}, {leader, b}}));
  // The missing component also rules out the join when the question is put from the unit's end.
  EXPECT_TRUE(joins(bare).empty());
}

TEST_F(LeaderOrders, FreeUnitListsEveryLeaderOfItsSide)
{
  const uint32_t unit = freeUnit(7, 1);
  const uint32_t first = leaderAt(7, 1);
  const uint32_t joined = leaderAt(7, 1);
  // An attached leader stays in a free unit's list, while the same leader asked for its own joins
  // would get none, as the next test shows.
  rig.rules.add<components::ParentLinkComponent>(joined).parent = 55;
  leaderAt(7, 2);
  EXPECT_EQ(joins(unit), (std::vector<std::pair<uint32_t, uint32_t>>{{first, unit}, {joined, unit}}))
      << "the leader's own attachment is not looked at";
}

TEST_F(LeaderOrders, JoinedPairsAreOfferedUnjoinNotJoin)
{
  const uint32_t leader = leaderAt(7, 1);
  const uint32_t unit = freeUnit(7, 1);
  EXPECT_FALSE(unjoinOffered(leader));
  EXPECT_FALSE(unjoinOffered(unit));
  // A join is recorded at both ends, as the leader's parent and as the unit's leader, so the test
  // sets both links by hand.
  rig.rules.add<components::ParentLinkComponent>(leader).parent = unit;
  rig.rules.get<components::ChildLinksComponent>(unit, components::ChildLinks)->leader = leader;
  EXPECT_TRUE(joins(leader).empty());
  EXPECT_TRUE(joins(unit).empty());
  EXPECT_TRUE(unjoinOffered(leader));
  EXPECT_TRUE(unjoinOffered(unit));
  // A tree without the HaveOrder condition refuses.
  rig.tree(unit).tree = rig.treeFor({0});
  // Both links are still in place, so only the exchanged tree can cause this refusal.
  EXPECT_FALSE(unjoinOffered(unit));
}

TEST_F(LeaderOrders, UnjoinFinishesOnlyAUnitThatActed)
{
  const uint32_t unit = freeUnit(7, 1);
  // One order object serves both checks, because finishesUnit looks at the store when it is called
  // and not when the order is built.
  const orders::UnjoinOrder order(unit);
  EXPECT_FALSE(order.finishesUnit(rig.rules.store));
  // emplace_back returns the new weapon link, so this both arms the unit and marks it as having
  // fired.
  rig.rules.add<components::RangedWeaponComponent>(unit).links.emplace_back().fired = true;
  EXPECT_TRUE(order.finishesUnit(rig.rules.store));
}

TEST_F(LeaderOrders, RallyPairsALeaderWithAShakenUnitOfItsSide)
{
  const uint32_t leader = rallyUnit(7, 1, true, 3, 3);
  // The enemy is the only shaken unit at this point, so an empty list shows that its side rules it
  // out.
  const uint32_t enemyShaken = rallyUnit(7, 2, false, 1, 3);
  EXPECT_TRUE(rallies(leader).empty()) << "an enemy in the hex is never rallied";
  const uint32_t shaken = rallyUnit(7, 1, false, 1, 3);
  EXPECT_EQ(rallies(leader), (std::vector<std::pair<uint32_t, uint32_t>>{{leader, shaken}}));
  EXPECT_EQ(rallies(shaken), (std::vector<std::pair<uint32_t, uint32_t>>{{leader, shaken}}));
  EXPECT_TRUE(rallies(enemyShaken).empty()) << "not the phasing side";
}

TEST_F(LeaderOrders, RallyRefusals)
{
  const uint32_t leader = rallyUnit(7, 1, true, 3, 3);
  const uint32_t unit = rallyUnit(7, 1, false, 1, 3);
  struct Case
  {
    const char* what;
    std::function<void()> change;
    std::function<void()> undo;
  };
  // The component is looked up at every call, so no case keeps a pointer while another adds or
  // removes components.
  auto morale = [&](uint32_t id)
  { return rig.rules.get<components::MoralePointsComponent>(id, components::MoralePoints); };
  auto mobility = [&](uint32_t id)
  { return rig.rules.get<components::MobilityComponent>(id, components::Mobility); };
  // Each case breaks one condition and its undo restores the starting value, for example 3 points
  // or morale 1. A wrong undo would let later cases be refused for an earlier reason.
  const std::vector<Case> cases = {
      {"no action points", [&] { rig.points(1) = 0; }, [&] { rig.points(1) = 3; }},
      {"full morale", [&] { morale(unit)->current = 3; }, [&] { morale(unit)->current = 1; }},
      {"unit moved", [&] { mobility(unit)->movedThisTurn = components::MovedThisTurn::Normal; },
       [&] { mobility(unit)->movedThisTurn = components::MovedThisTurn::No; }},
      {"leader moved", [&] { mobility(leader)->movedThisTurn = components::MovedThisTurn::Normal; },
       [&] { mobility(leader)->movedThisTurn = components::MovedThisTurn::No; }},
      {"leader rallied already", [&] { morale(leader)->rallyUsed = true; },
       [&] { morale(leader)->rallyUsed = false; }},
      {"unit rallied already", [&] { morale(unit)->rallyUsed = true; },
       [&] { morale(unit)->rallyUsed = false; }},
      {"artillery",
       [&]
       {
         rig.rules.get<components::NapoleonicDefenceComponent>(unit, components::NapoleonicDefence)
             ->troopType = components::NapoleonicTroopType::Artillery;
       },
       [&]
       {
         rig.rules.get<components::NapoleonicDefenceComponent>(unit, components::NapoleonicDefence)
             ->troopType = components::NapoleonicTroopType::Infantry;
       }},
      {"unit fought", [&] { rig.rules.add<components::CloseWeaponComponent>(unit).attackedThisTurn = true; },
       [&] { rig.rules.store.removeComponent(unit, components::CloseWeapon); }},
      {"unit done for the turn", [&] { rig.tree(unit).doneForTurn = true; },
       [&] { rig.tree(unit).doneForTurn = false; }},
  };
  // Without this starting offer, a listing that was always empty would satisfy every refusal
  // below.
  ASSERT_EQ(rallies(leader).size(), 1u);
  for (const Case& c : cases)
  {
    c.change();
    EXPECT_TRUE(rallies(leader).empty()) << c.what;
    EXPECT_TRUE(rallies(unit).empty()) << c.what;
    c.undo();
    // Seeing the offer return proves that the change alone removed it and that the next case
    // starts from a valid pair.
    EXPECT_EQ(rallies(leader).size(), 1u) << "after undoing " << c.what;
  }
}

TEST_F(LeaderOrders, ForceMarchRollOffer)
{
  const uint32_t unit = rallyUnit(7, 1, false, 3, 3);
  auto offered = [&]
  {
    orders::PossibleOrderList out;
    orders::ForceMarchRollOrder::appendPossibleForceMarchRoll(unit, rig.rules.store, out);
    return out.size() == 1 && out[0]->order->equals(orders::ForceMarchRollOrder(unit));
  };
  auto* mobility = rig.rules.get<components::MobilityComponent>(unit, components::Mobility);
  auto* defence = rig.rules.get<components::NapoleonicDefenceComponent>(unit, components::NapoleonicDefence);
  rig.points(1) = 2;
  EXPECT_TRUE(offered());
  rig.points(1) = 1;
  EXPECT_FALSE(offered()) << "one action point is not enough";
  rig.points(1) = 2;
  for (const auto type :
       {components::NapoleonicTroopType::Artillery, components::NapoleonicTroopType::LightCavalry})
  {
    defence->troopType = type;
    EXPECT_FALSE(offered());
  }
  // The troop type goes back to Infantry before the flags are tried, so each later refusal has a
  // single cause.
  defence->troopType = components::NapoleonicTroopType::Infantry;
  mobility->forceMarchRolled = true;
  EXPECT_FALSE(offered());
  mobility->forceMarchRolled = false;
  // Having rolled and having marched are separate flags, and either one alone withdraws the offer.
  mobility->forceMarched = true;
  EXPECT_FALSE(offered());
  mobility->forceMarched = false;
  rig.rules.add<components::RangedWeaponComponent>(unit).links.emplace_back().fired = true;
  EXPECT_FALSE(offered());
  // Dispatching the roll with 2 points leaves 1.
  rig.rules.store.removeComponent(unit, components::RangedWeapon);
  // Removing the weapon component also removes its fired mark, which brings the offer back before
  // the dispatch.
  ASSERT_TRUE(offered());
  rig.dispatcher.dispatch(std::make_shared<orders::ForceMarchRollOrder>(unit), 1, false);
  EXPECT_EQ(rig.points(1), 1u);
}

// A roll from a peer's step is not in the unit's listing: it passes when the force-march control
// would be offered it here, and is refused otherwise (one point left, or the game not in play).
TEST_F(LeaderOrders, AForceMarchRollFromOutsidePassesOnlyWhenOfferedHere)
{
  const uint32_t unit = rallyUnit(7, 1, false, 3, 3);
  rig.setUpGame();
  struct Case
  {
    const char* what;
    uint32_t points;
    uint32_t stage;
    bool accepted;
  };
  // The accepted case comes last because it leaves an order in the unit's tree. A refused case
  // after it would start with an order already there.
  const std::vector<Case> cases = {
      {"one action point left", 1, 1, false},
      {"during set-up", 2, 0, false},
      {"offered in play", 2, 1, true},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.what);
    // A new collector in each pass keeps the warning count to that case.
    testsupport::LogLines lines;
    rig.points(1) = c.points;
    rig.counter().state = c.stage;
    rig.dispatcher.dispatch(std::make_shared<orders::ForceMarchRollOrder>(unit), 1, true);
    EXPECT_EQ(rig.tree(unit).order != nullptr, c.accepted);
    // Acceptance costs one point, so 2 becomes 1. A refusal leaves the 1 or 2 as it was.
    EXPECT_EQ(rig.points(1), c.accepted ? c.points - 1 : c.points);
    // A refusal is reported by exactly one warning, and an accepted roll by none.
    EXPECT_EQ(lines.warnings().size(), c.accepted ? 0u : 1u);
  }
}

} // namespace
