// The melees a unit is offered: the action-point costs, the rules that keep a unit out of close
// combat, the ring of targets of a unit that covers its neighbours, the leader skip and the estimates.

#include "game/components/AncientDefenceComponent.h"
#include "game/components/ChildLinksComponent.h"
#include "game/components/CloseWeaponComponent.h"
#include "game/components/HitPointsComponent.h"
#include "game/components/MoralePointsComponent.h"
#include "game/components/NapoleonicDefenceComponent.h"
#include "game/components/ObstructionComponent.h"
#include "game/components/ParentLinkComponent.h"
#include "game/components/QualityComponent.h"
#include "game/components/SpaceDefenceComponent.h"
#include "game/gamerules/NapoleonicCloseCombat.h"
#include "game/orders/MeleeOrder.h"
#include "game/orders/MoveOrder.h"
#include "game/staticmodel/CloseWeaponSpec.h"
#include "tests/game/orders/OrdersRig.h"

#include <gtest/gtest.h>
#include <rapidjson/document.h>

#include <functional>
#include <utility>

namespace
{

using orderstest::OrdersRig;

// A horse-and-musket mod with a troop table, so that melee estimates have something to compute.
std::string napoleonicSet(bool actionPoints)
{
  // The result is a run of JSON members without outer braces, to be placed inside a larger object.
  // The flag is spliced in as the bare word true or false, so it parses as a boolean and not as a
  // string.
  return std::string(R"("era": "Napoleonic", "actionPoints": )") + (actionPoints ? "true" : "false") + R"(,
    "napoleonictroops": {
      "Infantry": {"description": "Infantry", "abbr": "Inf", "modifiers": [0, 1, 2, 0, 2, -1, -1, -1, 0]},
      "LightCavalry": {"description": "Hussars", "abbr": "Hus", "modifiers": [0, 2, 2, 0, 2, -1, -1, -1, 0]}})";
}

// A 7 x 7 map; side 1 (phasing, 3 action points) against side 2. The melee unit stands in (3, 3).
class MeleeBattle
{
public:
  explicit MeleeBattle(bool actionPoints = true) : rig(napoleonicSet(actionPoints))
  {
    rig.map(7, 7);
    rig.side(1, 3);
    rig.side(2, 3);
    rig.turnEntity(1, 1);
    rapidjson::Document document;
    document.Parse(R"({"strength": 2, "unavailableformations": [2]})");
    // The specification has to exist before the attacker is armed below, since the weapon
    // component is given its address.
    bayonet = std::make_unique<staticmodel::CloseWeaponSpec>(document, "bayonet", "", "bayonet");
    // The attacker needs both a tree that handles Melee and a close weapon. The last test of the
    // file takes the tree's part away from a unit that has the weapon.
    attacker = soldier(at(3, 3), 1, {orders::Move, orders::Melee});
    // The component receives a plain pointer, while ownership stays with the bayonet member of
    // this battle.
    rig.rules.add<components::CloseWeaponComponent>(attacker).spec = bayonet.get();
  }

  // A unit of the side in the hex that any melee listing may take as a target.
  uint32_t soldier(int32_t hex, uint32_t side, const std::vector<int32_t>& types = {orders::Move})
  {
    // The tree handles only Move by default, which is enough for a target: being attacked does not
    // call for a tree that can melee.
    const uint32_t id = rig.unit(hex, side, types);
    rig.rules.add<components::HitPointsComponent>(id).current = 6;
    auto& morale = rig.rules.add<components::MoralePointsComponent>(id);
    morale.current = 3;
    morale.full = 3;
    rig.rules.add<components::ObstructionComponent>(id);
    // Only the Napoleonic defence is added. A battle without action points also needs the ancient
    // one, which its test adds itself.
    rig.rules.add<components::NapoleonicDefenceComponent>(id);
    return id;
  }
  // The targets listed for the unit with their costs.
  std::vector<std::pair<uint32_t, int32_t>> offers(uint32_t unit, const orders::PossibleOrderList& moves = {})
  {
    // The listing receives the moves already found and consults them for the leader rule, so they
    // have to be in the list before it runs.
    orders::PossibleOrderList list = moves;
    orders::MeleeOrder::appendPossibleMelees(unit, rig.rules.store, *rig.rules.mod, *rig.rules.world, list,
                                             rig.combatInfo, rig.entityInfo, rig.rules.positions);
    std::vector<std::pair<uint32_t, int32_t>> result;
    // Entries below moves.size() are the ones passed in. Counting starts after them, so only the
    // melees added by this call are returned.
    for (size_t i = moves.size(); i < list.size(); ++i)
    {
      const auto* possible = dynamic_cast<const orders::PossibleMelee*>(list[i].get());
      EXPECT_NE(possible, nullptr);
      const auto& melee = static_cast<const orders::MeleeOrder&>(*list[i]->order);
      EXPECT_EQ(melee.entity(), unit);
      result.emplace_back(melee.targetEntity(), melee.actionPointCost());
    }
    return result;
  }
  int32_t at(int32_t column, int32_t row) const { return rig.rules.at(column, row); }
  // The pointer is dereferenced without a test, so the entity must already have the component.
  template <typename T> T& component(uint32_t id, components::ComponentType type)
  {
    return *rig.rules.get<T>(id, type);
  }

  OrdersRig rig;
  std::unique_ptr<staticmodel::CloseWeaponSpec> bayonet;
  uint32_t attacker = 0;
};

// Deriving from the battle lets tests use its members directly and hand *this to helpers that take
// a MeleeBattle. The fixture is built with the default argument, so action points are on.
class MeleeListing : public ::testing::Test, public MeleeBattle
{
};

using Offers = std::vector<std::pair<uint32_t, int32_t>>;

TEST_F(MeleeListing, EveryAdjacentEnemyAtTwoPointsAndAJoinedLeaderMakesItThree)
{
  const uint32_t north = soldier(at(3, 2), 2);
  const uint32_t south = soldier(at(3, 4), 2);
  soldier(at(2, 3), 1); // a friend
  soldier(at(3, 1), 2); // two hexes away
  const uint32_t attached = soldier(at(4, 3), 2);
  // This enemy is adjacent as well, so its parent link is the only thing that keeps it out of the
  // list.
  rig.rules.add<components::ParentLinkComponent>(attached).parent = north;
  EXPECT_EQ(offers(attacker), (Offers{{north, 2}, {south, 2}}));

  const uint32_t leader = soldier(at(3, 3), 1);
  // The link on the attacker raises the cost from 2 to 3 for every target. The leader needs no
  // parent link for this.
  rig.rules.add<components::ChildLinksComponent>(attacker).leader = leader;
  EXPECT_EQ(offers(attacker), (Offers{{north, 3}, {south, 3}}));
}

TEST(MeleeListingWithoutActionPoints, EveryMeleeIsFreeAndTargetsNeedTheEraDefence)
{
  // The battle is a local object here because the fixture cannot pass false to the constructor.
  MeleeBattle battle(false);
  const uint32_t target = battle.soldier(battle.at(3, 2), 2);
  // Outside the action-point rules the target set asks for the ancient defence in this era.
  EXPECT_TRUE(battle.offers(battle.attacker).empty());
  battle.rig.rules.add<components::AncientDefenceComponent>(target);
  // The same target appears once it has the second defence component, and the melee costs 0
  // instead of 2.
  EXPECT_EQ(battle.offers(battle.attacker), (Offers{{target, 0}}));
}

TEST_F(MeleeListing, SideActionPointsMustExceedOneWithTheUndeterminedValuePassing)
{
  const uint32_t target = soldier(at(3, 2), 2);
  for (const auto& [points, listed] :
       std::vector<std::pair<uint32_t, bool>>{{0, false}, {1, false}, {2, true}, {0xFFFFFFFFu, true}})
  {
    // The count is unsigned, so 0xFFFFFFFF is far above 1 and passes. Compared as a signed value
    // it would be -1 and be refused. The lowest ordinary value that passes is 2, which equals the
    // cost of the melee.
    rig.points(1) = points;
    EXPECT_EQ(offers(attacker), (listed ? Offers{{target, 2}} : Offers{})) << points;
  }
}

TEST_F(MeleeListing, AUnitThatFiredMovedFoughtOrIsHeldBackIsOfferedNothing)
{
  soldier(at(3, 2), 2);
  // Each entry switches one state on or off. The loop demands no offer while it is on and exactly
  // one after it is off, so no state can leak into the next case.
  const std::vector<std::pair<const char*, std::function<void(MeleeBattle&, bool)>>> cases = {
      {"fired",
       [](MeleeBattle& b, bool on)
       {
         auto* weapons =
             b.rig.rules.get<components::RangedWeaponComponent>(b.attacker, components::RangedWeapon);
         // The weapon is created by the first call and kept by the second, which only clears
         // fired. The offer that then returns shows that carrying a ranged weapon does not prevent
         // a melee, only having fired it.
         if (weapons == nullptr)
         {
           weapons = &b.rig.rules.add<components::RangedWeaponComponent>(b.attacker);
           weapons->links.emplace_back();
         }
         weapons->links.front().fired = on;
       }},
      {"moved",
       [](MeleeBattle& b, bool on)
       {
         b.component<components::MobilityComponent>(b.attacker, components::Mobility).movedThisTurn =
             on ? components::MovedThisTurn::Normal : components::MovedThisTurn::No;
       }},
      {"attacked in close combat",
       [](MeleeBattle& b, bool on)
       {
         b.component<components::CloseWeaponComponent>(b.attacker, components::CloseWeapon).attackedThisTurn =
             on;
       }},
      {"rallied",
       [](MeleeBattle& b, bool on) {
         b.component<components::MoralePointsComponent>(b.attacker, components::MoralePoints).rallyUsed = on;
       }},
      {"ceasefire", [](MeleeBattle& b, bool on) { b.rig.counter().ceasefire = on; }},
      {"infantry in square",
       [](MeleeBattle& b, bool on)
       {
         b.component<components::NapoleonicDefenceComponent>(b.attacker, components::NapoleonicDefence)
             .formation =
             on ? components::NapoleonicFormation::Square : components::NapoleonicFormation::Line;
       }},
  };
  for (const auto& [name, set] : cases)
  {
    set(*this, true);
    EXPECT_TRUE(offers(attacker).empty()) << name;
    set(*this, false);
    EXPECT_EQ(offers(attacker).size(), 1u) << name;
  }
}

TEST_F(MeleeListing, AUnitCoveringItsNeighboursReachesTheSecondRingInstead)
{
  const uint32_t adjacent = soldier(at(3, 2), 2);
  const uint32_t beyond = soldier(at(3, 1), 2);
  const uint32_t farther = soldier(at(3, 0), 2);
  // The value 63 has six bits set, one for each side of a hex, so all neighbours are covered. From
  // (3, 3) the enemy at distance 1 drops out, the one at distance 2 is listed and the one at
  // distance 3 stays out of reach.
  component<components::ObstructionComponent>(attacker, components::Obstruction).neighbourMask = 63;
  EXPECT_EQ(offers(attacker), (Offers{{beyond, 2}}));
  (void)adjacent;
  (void)farther;
}

TEST_F(MeleeListing, ALeaderIsSkippedWhenItSharesItsHexOrTheUnitCouldWalkOntoIt)
{
  const uint32_t leader = soldier(at(3, 2), 2);
  rig.rules.add<components::QualityComponent>(leader).leader = true;
  // A leader alone in its hex is an ordinary target as long as no move onto that hex is listed.
  EXPECT_EQ(offers(attacker), (Offers{{leader, 2}}));

  orders::PossibleOrderList moves;
  // The move ends in the leader's own hex, (3, 2), and its presence in the list is enough to drop
  // the melee.
  moves.push_back(std::make_shared<orders::PossibleMove>(
      std::make_shared<orders::MoveOrder>(attacker, at(3, 2)), false, true, 0));
  EXPECT_TRUE(offers(attacker, moves).empty());

  const uint32_t escort = soldier(at(3, 2), 2);
  // No moves are passed this time, so it is the escort in the same hex that hides the leader,
  // while the escort itself can be attacked.
  EXPECT_EQ(offers(attacker), (Offers{{escort, 2}}));
}

TEST_F(MeleeListing, EstimatesComeFromTheTargetsCloseCombatModel)
{
  const uint32_t target = soldier(at(3, 2), 2);
  orders::PossibleOrderList list;
  orders::MeleeOrder::appendPossibleMelees(attacker, rig.rules.store, *rig.rules.mod, *rig.rules.world, list,
                                           rig.combatInfo, rig.entityInfo, rig.rules.positions);
  // This has to stop the test on failure, because front() on an empty list is undefined.
  ASSERT_EQ(list.size(), 1u);
  const auto& melee = static_cast<const orders::PossibleMelee&>(*list.front());
  // The model is built separately from the same positions and weapon name, which gives the listed
  // estimates something independent to match.
  const auto model = gamerules::NapoleonicCloseCombat::fromPositions(
      attacker, target, &bayonet->name(), rig.rules.store, rig.combatInfo, rig.rules.positions,
      rig.entityInfo, *rig.rules.mod);
  ASSERT_TRUE(model.isValid());
  // Without this check, two estimates of zero would agree and prove nothing.
  EXPECT_GT(melee.expectedDefenderLosses, 0.0f);
  // The sides cross over: the defender's losses are the hits expected from the attacker, and the
  // attacker's losses are those expected from the defender.
  EXPECT_FLOAT_EQ(melee.expectedDefenderLosses, model.attackerExpectedHits());
  EXPECT_FLOAT_EQ(melee.expectedAttackerLosses, model.defenderExpectedHits());

  const auto estimate = orders::MeleeOrder::makeCloseCombat(
      static_cast<const orders::MeleeOrder&>(*melee.order), *rig.rules.world, rig.rules.store, *rig.rules.mod,
      rig.combatInfo, rig.rules.positions, rig.entityInfo);
  ASSERT_NE(estimate, nullptr);
  EXPECT_EQ(estimate->attackerHitNumber(), model.attackerHitNumber());

  // Without the target's defence component no model can be made and the result is null, so a
  // caller has to test it before use.
  rig.rules.store.removeComponent(target, components::NapoleonicDefence);
  EXPECT_EQ(orders::MeleeOrder::makeCloseCombat(static_cast<const orders::MeleeOrder&>(*melee.order),
                                                *rig.rules.world, rig.rules.store, *rig.rules.mod,
                                                rig.combatInfo, rig.rules.positions, rig.entityInfo),
            nullptr);
}

TEST_F(MeleeListing, NothingForAUnitWhoseTreeCannotMeleeOrThatHasNoCloseWeapon)
{
  soldier(at(3, 2), 2);
  const uint32_t unarmed = soldier(at(3, 4), 1, {orders::Melee});
  EXPECT_TRUE(offers(unarmed).empty());
  const uint32_t untrained = soldier(at(2, 2), 1, {orders::Move});
  // This unit has the weapon and an enemy in the next hex, so only its tree, which lacks Melee,
  // stands in the way.
  rig.rules.add<components::CloseWeaponComponent>(untrained).spec = bayonet.get();
  EXPECT_TRUE(offers(untrained).empty());
}

} // namespace
