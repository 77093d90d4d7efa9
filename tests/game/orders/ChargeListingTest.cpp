// The charges a unit is offered: one per destination hex next to a seen enemy, never at an enemy
// next to the charger, the pruning to the shortest ways, the evade flag, the rules that keep a unit
// from charging, and the path drawn for a charge; and the hexes a charge reaches in the enemy's first
// turn, as the deployment planner counts them.

#include "game/components/CloseWeaponComponent.h"
#include "game/components/HitPointsComponent.h"
#include "game/components/NapoleonicDefenceComponent.h"
#include "game/components/ObstructionComponent.h"
#include "game/components/SideComponent.h"
#include "game/components/SightBlockComponent.h"
#include "game/gamerules/NapoleonicCloseCombat.h"
#include "game/orders/ChargeOrder.h"
#include "game/orders/FirstTurnReach.h"
#include "game/staticmodel/CloseWeaponSpec.h"
#include "game/staticmodel/Hex.h"
#include "tests/game/orders/OrdersRig.h"

#include <gtest/gtest.h>
#include <rapidjson/document.h>

#include <functional>
#include <map>
#include <set>

namespace
{

using orderstest::OrdersRig;

std::string chargeSet(bool restricted, bool actionPoints = false)
{
  return std::string(R"("era": "Napoleonic", "actionPoints": )") + (actionPoints ? "true" : "false") +
         R"(, "restrictedChargeMoves": )" + (restricted ? "true" : "false") + R"(,
    "napoleonictroops": {
      "Infantry": {"description": "Infantry", "abbr": "Inf", "modifiers": [0, 1, 2, 0, 2, -1, -1, -1, 0]},
      "LightCavalry": {"description": "Hussars", "abbr": "Hus", "modifiers": [0, 2, 2, 0, 2, -1, -1, -1, 0]}})";
}

// A 9 x 9 open map; hussars of side 1 (phasing, seeing every hex) in (1, 4) with an allowance of 4.
class ChargeBattle
{
public:
  explicit ChargeBattle(bool restricted = false, bool actionPoints = false)
      : rig(chargeSet(restricted, actionPoints), true)
  {
    rig.map(9, 9);
    rig.side(1);
    rig.side(2);
    rig.turnEntity(1, 1);
    rig.seesAll(1);
    rig.moveInfo.setWorld(rig.rules.world.get());
    rapidjson::Document document;
    document.Parse(R"({"strength": 2})");
    sabre = std::make_unique<staticmodel::CloseWeaponSpec>(document, "sabre", "", "sabre");
    hussars = unit(at(1, 4), 1, "horse", components::NapoleonicFormation::Cavalry);
    auto& defence =
        *rig.rules.get<components::NapoleonicDefenceComponent>(hussars, components::NapoleonicDefence);
    defence.troopType = components::NapoleonicTroopType::LightCavalry;
    rig.rules.add<components::CloseWeaponComponent>(hussars).spec = sabre.get();
    auto* mobility = rig.rules.get<components::MobilityComponent>(hussars, components::Mobility);
    mobility->speed = 4.0f;
  }

  uint32_t unit(int32_t hex, uint32_t side, const char* kind, components::NapoleonicFormation formation)
  {
    const uint32_t id = rig.unit(hex, side, {orders::Move, orders::Charge});
    auto* mobility = rig.rules.get<components::MobilityComponent>(id, components::Mobility);
    mobility->movementAbility = &rig.land;
    mobility->speed = 1.0f;
    rig.rules.add<components::ObstructionComponent>(id).interpenetrationType =
        rig.rules.mod->interpenetrationTypes().find(kind);
    rig.rules.add<components::HitPointsComponent>(id).current = 6;
    rig.rules.add<components::NapoleonicDefenceComponent>(id).formation = formation;
    return id;
  }
  uint32_t infantry(int32_t hex,
                    components::NapoleonicFormation formation = components::NapoleonicFormation::Line)
  {
    return unit(hex, 2, "foot", formation);
  }

  orders::PossibleOrderList list(uint32_t id)
  {
    orders::PossibleOrderList out;
    orders::ChargeOrder::appendPossibleCharges(id, rig.rules.store, *rig.rules.world, out, rig.entityInfo,
                                               rig.combatInfo, rig.rules.positions, rig.moveInfo,
                                               *rig.rules.mod);
    return out;
  }
  // The destination hexes of the charges listed against the target.
  std::set<int32_t> destinations(uint32_t id, uint32_t target)
  {
    std::set<int32_t> result;
    for (const auto& entry : list(id))
    {
      const auto& charge = static_cast<const orders::ChargeOrder&>(*entry->order);
      EXPECT_EQ(charge.entity(), id);
      if (charge.targetEntity() == target)
      {
        EXPECT_EQ(charge.attackHex(), rig.rules.positions.hexIndexOfEntity(target));
        EXPECT_TRUE(result.insert(charge.destinationHex()).second) << "one charge per destination";
      }
    }
    return result;
  }
  // The neighbours of the hex at most the given distance from the hussars.
  std::set<int32_t> neighboursWithin(int32_t hex, int32_t low, int32_t high)
  {
    std::set<int32_t> result;
    const staticmodel::Hex* start = rig.rules.world->hexAt(at(1, 4));
    for (int32_t d = 0; d < staticmodel::Hex::kDirectionCount; ++d)
    {
      const staticmodel::Hex* n = rig.rules.world->hexAt(hex)->getNeighbour(d);
      if (n != nullptr && n->distanceTo(start) >= low && n->distanceTo(start) <= high)
      {
        result.insert(n->getIndex());
      }
    }
    return result;
  }
  int32_t at(int32_t column, int32_t row) const { return rig.rules.at(column, row); }

  OrdersRig rig;
  std::unique_ptr<staticmodel::CloseWeaponSpec> sabre;
  uint32_t hussars = 0;
};

class ChargeListing : public ::testing::Test, public ChargeBattle
{
};

TEST_F(ChargeListing, OneChargePerReachableHexNextToTheEnemy)
{
  const uint32_t target = infantry(at(5, 4));
  const auto listed = destinations(hussars, target);
  EXPECT_EQ(listed, neighboursWithin(at(5, 4), 1, 4));
  EXPECT_GE(listed.size(), 3u);
  for (const auto& entry : list(hussars))
  {
    const auto& possible = static_cast<const orders::PossibleCharge&>(*entry);
    EXPECT_GT(possible.expectedDefenderLosses, 0.0f);
    EXPECT_FALSE(possible.targetEvades);
  }
}

TEST(ChargeListingRestricted, OnlyTheNearestDestinationsAlongTheShortestPathsRemain)
{
  ChargeBattle battle(true);
  const uint32_t target = battle.infantry(battle.at(5, 4));
  const auto nearest = battle.neighboursWithin(battle.at(5, 4), 0, 3);
  ASSERT_FALSE(nearest.empty());
  EXPECT_EQ(battle.destinations(battle.hussars, target), nearest);
}

TEST_F(ChargeListing, AnEnemyNextToTheChargerOrUnseenIsNotOffered)
{
  const uint32_t adjacent = infantry(at(2, 4));
  EXPECT_TRUE(destinations(hussars, adjacent).empty());

  const uint32_t hidden = infantry(at(1, 7));
  EXPECT_FALSE(destinations(hussars, hidden).empty());
  rig.rules.get<components::SideComponent>(1, components::Side)->visibleHexes[static_cast<size_t>(at(1, 7))] =
      false;
  EXPECT_TRUE(destinations(hussars, hidden).empty());
}

TEST_F(ChargeListing, LooseInfantryChargedByCavalryEvades)
{
  const uint32_t skirmishers = infantry(at(5, 4), components::NapoleonicFormation::OpenOrder);
  const auto out = list(hussars);
  ASSERT_FALSE(out.empty());
  const auto& first = static_cast<const orders::PossibleCharge&>(*out.front());
  EXPECT_TRUE(first.targetEvades);

  // The estimate of the order is the charger's model fought from the destination hex.
  const auto& order = static_cast<const orders::ChargeOrder&>(*first.order);
  const auto estimate =
      orders::ChargeOrder::makeCloseCombat(order, *rig.rules.world, rig.rules.store, *rig.rules.mod,
                                           rig.combatInfo, rig.rules.positions, rig.entityInfo);
  const gamerules::NapoleonicCloseCombat model(hussars, skirmishers, &sabre->name(), rig.rules.store,
                                               rig.rules.world->hexAt(order.destinationHex()), rig.combatInfo,
                                               rig.rules.positions, rig.entityInfo, *rig.rules.mod);
  ASSERT_NE(estimate, nullptr);
  EXPECT_EQ(estimate->attackerHitNumber(), model.attackerHitNumber());
  EXPECT_FLOAT_EQ(first.expectedDefenderLosses, model.attackerExpectedHits());
  EXPECT_FLOAT_EQ(first.expectedAttackerLosses, model.expectedHitsOnAttacker());
}

TEST_F(ChargeListing, AUnitThatMovedFiredFoughtOrIsDoneGetsNoCharges)
{
  infantry(at(5, 4));
  const std::vector<std::pair<const char*, std::function<void(bool)>>> cases = {
      {"moved",
       [this](bool on)
       {
         rig.rules.get<components::MobilityComponent>(hussars, components::Mobility)->movedThisTurn =
             on ? components::MovedThisTurn::Normal : components::MovedThisTurn::No;
       }},
      {"fired",
       [this](bool on)
       {
         auto* weapons = rig.rules.get<components::RangedWeaponComponent>(hussars, components::RangedWeapon);
         if (weapons == nullptr)
         {
           weapons = &rig.rules.add<components::RangedWeaponComponent>(hussars);
           weapons->links.emplace_back();
         }
         weapons->links.front().fired = on;
       }},
      {"fought",
       [this](bool on)
       {
         rig.rules.get<components::CloseWeaponComponent>(hussars, components::CloseWeapon)->attackedThisTurn =
             on;
       }},
      {"done for the turn", [this](bool on) { rig.tree(hussars).doneForTurn = on; }},
      {"ceasefire", [this](bool on) { rig.counter().ceasefire = on; }},
  };
  for (const auto& [name, set] : cases)
  {
    set(true);
    EXPECT_TRUE(list(hussars).empty()) << name;
    set(false);
    EXPECT_FALSE(list(hussars).empty()) << name;
  }
}

TEST(ChargeListingWithActionPoints, NoChargesAtAll)
{
  ChargeBattle battle(false, true);
  battle.infantry(battle.at(5, 4));
  EXPECT_TRUE(battle.list(battle.hussars).empty());
}

TEST_F(ChargeListing, TheDrawnPathRunsFromTheChargerToTheDestination)
{
  infantry(at(5, 4));
  const auto out = list(hussars);
  ASSERT_FALSE(out.empty());
  for (const auto& entry : out)
  {
    const auto& charge = static_cast<const orders::ChargeOrder&>(*entry->order);
    std::vector<const staticmodel::Hex*> path;
    orders::ChargeOrder::chargePathHexes(path, hussars, charge.destinationHex(), rig.rules.store,
                                         *rig.rules.world, *rig.rules.mod, rig.entityInfo);
    ASSERT_GE(path.size(), 2u);
    EXPECT_EQ(path.front()->getIndex(), at(1, 4));
    EXPECT_EQ(path.back()->getIndex(), charge.destinationHex());
    for (size_t i = 1; i < path.size(); ++i)
    {
      EXPECT_EQ(path[i - 1]->distanceTo(path[i]), 1);
    }
  }
  std::vector<const staticmodel::Hex*> none;
  orders::ChargeOrder::chargePathHexes(none, hussars, at(8, 8), rig.rules.store, *rig.rules.world,
                                       *rig.rules.mod, rig.entityInfo);
  EXPECT_TRUE(none.empty()) << "beyond the allowance";
}

// Horse with no firearm still reaches a general in its first turn: on the open map a charge may end in
// any hex within the hussars' allowance of 4 and strike a neighbour of it, but never the charger's own
// neighbours (those it would melee instead). So the reach is every hex 2 to 5 steps from the hussars,
// each reached by the one unit, though the general stands far off and the hussars cannot see him; and
// nothing at all where the rules forbid the charge now.
TEST_F(ChargeListing, TheFirstTurnReachHoldsEveryHexAChargeCouldStrike)
{
  orders::FirstTurnReach reach(rig.rules.store, *rig.rules.mod, rig.combatInfo, rig.entityInfo,
                               rig.rules.positions, rig.moveInfo, rig.replay);
  const int32_t home = at(8, 8);
  const uint32_t general = infantry(home);
  rig.rules.get<components::SideComponent>(1, components::Side)->visibleHexes.assign(81, false);
  const staticmodel::Hex* start = rig.rules.world->hexAt(at(1, 4));
  std::map<int32_t, int32_t> ringsTwoToFive;
  for (int32_t column = 0; column < 9; ++column)
  {
    for (int32_t row = 0; row < 9; ++row)
    {
      const int32_t steps = rig.rules.world->hexAt(at(column, row))->distanceTo(start);
      if (steps >= 2 && steps <= 5)
      {
        ringsTwoToFive[at(column, row)] = 1;
      }
    }
  }
  ASSERT_EQ(ringsTwoToFive.count(at(6, 4)), 1u);
  ASSERT_EQ(ringsTwoToFive.count(at(7, 4)), 0u);
  EXPECT_EQ(reach.unitsReaching(*rig.rules.world, 2, general), ringsTwoToFive);
  EXPECT_EQ(rig.rules.positions.hexIndexOfEntity(general), home) << "the general is back where he stood";
  EXPECT_EQ(rig.rules.get<components::SideComponent>(1, components::Side)->visibleHexes,
            std::vector<bool>(81, false))
      << "the hussars' sight is as it was";

  const std::vector<std::pair<const char*, std::function<void(bool)>>> forbidden = {
      {"moved",
       [this](bool on)
       {
         rig.rules.get<components::MobilityComponent>(hussars, components::Mobility)->movedThisTurn =
             on ? components::MovedThisTurn::Normal : components::MovedThisTurn::No;
       }},
      {"done for the turn", [this](bool on) { rig.tree(hussars).doneForTurn = on; }},
      {"ceasefire", [this](bool on) { rig.counter().ceasefire = on; }},
  };
  for (const auto& [name, set] : forbidden)
  {
    set(true);
    EXPECT_EQ(reach.unitsReaching(*rig.rules.world, 2, general), (std::map<int32_t, int32_t>{})) << name;
    set(false);
  }
  EXPECT_EQ(reach.unitsReaching(*rig.rules.world, 2, general), ringsTwoToFive) << "allowed again";
}

// What could close with a unit a general might join: the hussars charge a battalion anywhere a charge of
// theirs could strike it, though they do not see it; one beyond their allowance they cannot reach; and nothing while the rules forbid them to charge. Their sight and
// place are as they were afterwards.
TEST_F(ChargeListing, TheUnitsClosingAreThoseThatCouldChargeOrMeleeIt)
{
  orders::FirstTurnReach reach(rig.rules.store, *rig.rules.mod, rig.combatInfo, rig.entityInfo,
                               rig.rules.positions, rig.moveInfo, rig.replay);
  const uint32_t inReach = infantry(at(4, 4));
  const uint32_t far = infantry(at(8, 8));
  rig.rules.get<components::SideComponent>(1, components::Side)->visibleHexes.assign(81, false);
  EXPECT_EQ(reach.unitsClosing(*rig.rules.world, 2, inReach), 1);
  EXPECT_EQ(reach.unitsClosing(*rig.rules.world, 2, far), 0);
  EXPECT_EQ(rig.rules.positions.hexIndexOfEntity(hussars), at(1, 4))
      << "the hussars are back where they stood";
  EXPECT_EQ(rig.rules.get<components::SideComponent>(1, components::Side)->visibleHexes,
            std::vector<bool>(81, false))
      << "the hussars' sight is as it was";
  rig.counter().ceasefire = true;
  EXPECT_EQ(reach.unitsClosing(*rig.rules.world, 2, inReach), 0) << "ceasefire";
  rig.counter().ceasefire = false;
}

// What the planner weighs among hexes in equal reach: the hexes the other sides' units see from where they
// stand. A unit of the general's side in the line hides the hexes behind it as it stops direct fire, and
// only the other sides' units count as watching.
TEST_F(ChargeListing, TheEnemysSightStopsAtTheGeneralsLine)
{
  orders::FirstTurnReach reach(rig.rules.store, *rig.rules.mod, rig.combatInfo, rig.entityInfo,
                               rig.rules.positions, rig.moveInfo, rig.replay);
  infantry(at(8, 8));
  const uint32_t line = infantry(at(3, 4));
  rig.rules.add<components::SightBlockComponent>(line).blocksSight = false;
  const std::map<int32_t, int32_t> screened = reach.unitsSeeing(*rig.rules.world, 2);
  for (const auto& [hex, count] : screened)
  {
    EXPECT_EQ(count, 1) << "hex " << hex << ": only the hussars watch side 2";
  }
  EXPECT_EQ(screened.count(at(2, 4)), 1u) << "in front of the line";
  EXPECT_EQ(screened.count(at(1, 7)), 1u) << "off to the side";
  EXPECT_EQ(screened.count(at(5, 4)), 0u) << "behind the line";
  EXPECT_EQ(screened.count(at(7, 4)), 0u) << "far behind the line";

  rig.rules.store.removeComponent(line, components::SightBlock);
  const std::map<int32_t, int32_t> open = reach.unitsSeeing(*rig.rules.world, 2);
  EXPECT_EQ(open.count(at(5, 4)), 1u) << "with nothing between, the hussars see it";
}

} // namespace
