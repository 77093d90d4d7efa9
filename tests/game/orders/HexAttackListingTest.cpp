// The hexes a spawning weapon may be aimed at: open ground next to the unit, water with dry banks for
// a bridge layer, any seen hex for an air bomb; and the unit states that offer nothing.

#include "game/components/BridgeComponent.h"
#include "game/components/CloseWeaponComponent.h"
#include "game/components/ObstructionComponent.h"
#include "game/gamerules/base/HexGrid.h"
#include "game/orders/AttackHexOrder.h"
#include "game/staticmodel/TerrainTypes.h"
#include "tests/game/orders/OrdersRig.h"
#include "tests/support/LogLines.h"

#include <gtest/gtest.h>

namespace
{

using orderstest::OrdersRig;

// The tests place one armed unit on a small map, change the terrain, the sight or the unit's
// state, and compare the hexes offered to it with a set worked out by hand. Hexes are numbered row
// by row, so column 2 of row 2 is 2 + 2 * 6 = 14, and neighbours are looked up through a grid of
// the same size as the map. Changing either dimension moves the fixed indices used in the air bomb
// test.
constexpr int32_t kAttackColumns = 6;
constexpr int32_t kRows = 5;
// Hexes with this terrain value are refused to the sapper although they are dry.
constexpr int32_t kCliff = 3;

// A 6 x 5 map, open unless the terrain of some hexes is given, with side 1 phasing and seeing all.
class HexAttackBattle
{
public:
  explicit HexAttackBattle(const std::map<int32_t, int32_t>& terrain = {})
  {
    std::vector<rulestest::HexValues> values(kAttackColumns * kRows);
    for (const auto& [hex, type] : terrain)
    {
      values[static_cast<std::size_t>(hex)].terrain = type;
    }
    rig.map(kAttackColumns, kRows, values);
    rig.side(1, 3);
    rig.side(2, 3);
    rig.turnEntity(1, 1);
    rig.seesAll(1);
    // The listing looks up what a weapon spawns under "weapon-spawn-" followed by the weapon's
    // name, so these names must stay in step with the weapons created below.
    addSpawnable("weapon-spawn-sapper", false);
    addSpawnable("weapon-spawn-bridger", true);
    addSpawnable("weapon-spawn-bomb", false);
    sapper = rig.weapon("sapper", R"("spawning": true)");
    bridger = rig.weapon("bridger", R"("spawning": true)");
    bomb = rig.weapon("bomb", R"("spawning": true, "airbomb": true)");
  }
  void addSpawnable(const std::string& name, bool bridge)
  {
    components::Blueprint::ComponentMap parts;
    // A Bridge component in the blueprint is what makes a weapon a bridge layer. The weapon's own
    // specification says nothing about it.
    if (bridge)
    {
      parts.emplace(components::Bridge, std::make_unique<components::BridgeComponent>());
    }
    rig.spawnables.add(name, std::make_unique<components::Blueprint>(
                                 std::move(parts), nullptr, components::Blueprint::ChildMap{}, name, 0));
  }
  uint32_t engineer(int32_t hex, const staticmodel::RangedWeaponSpec* weapon)
  {
    const uint32_t id = rig.unit(hex, 1, {orders::AttackHex, orders::Move});
    rig.arm(id, weapon);
    return id;
  }
  std::set<int32_t> targets(uint32_t unit)
  {
    orders::PossibleOrderList list;
    orders::AttackHexOrder::appendPossibleHexAttacks(unit, rig.rules.store, *rig.rules.mod, *rig.rules.world,
                                                     list, rig.combatInfo, rig.entityInfo,
                                                     rig.rules.positions, rig.spawnables);
    std::set<int32_t> hexes;
    for (const auto& entry : list)
    {
      const auto& order = static_cast<const orders::AttackHexOrder&>(*entry->order);
      EXPECT_EQ(order.entity(), unit);
      // A set would silently swallow a hex offered twice, so the result of the insertion is
      // checked.
      EXPECT_TRUE(hexes.insert(order.targetHex()).second) << "hex listed twice: " << order.targetHex();
      weaponsUsed.insert(order.weapon().name());
    }
    return hexes;
  }

  OrdersRig rig;
  const staticmodel::RangedWeaponSpec* sapper = nullptr;
  const staticmodel::RangedWeaponSpec* bridger = nullptr;
  const staticmodel::RangedWeaponSpec* bomb = nullptr;
  // Names gather here over all calls of targets and are not cleared between them.
  std::set<std::string> weaponsUsed;
};

const gamerules::HexGrid& grid()
{
  static const gamerules::HexGrid hexes(kAttackColumns, kRows);
  return hexes;
}
// This hex lies far enough from the edges to have all six neighbours on the map, so a neighbour
// missing from a result was refused by a rule.
int32_t centre()
{
  return 2 + 2 * kAttackColumns;
}
int32_t next(int32_t hex, int32_t direction)
{
  return grid().neighbourIndex(hex, direction);
}

TEST(HexAttackListing, SpawningWeaponsAimAtDrySeenFreeHexesNextToTheUnit)
{
  // Four of the six neighbours are each spoilt in a different way: direction 1 by water, 2 by the
  // cliff, 3 by an obstruction and 4 by being unseen. That leaves 0 and 5.
  const int32_t water = next(centre(), 1);
  const int32_t cliff = next(centre(), 2);
  HexAttackBattle b({{water, staticmodel::kWaterTerrain}, {cliff, kCliff}});
  const uint32_t unit = b.engineer(centre(), b.sapper);
  const uint32_t wall = b.rig.rules.entityInHex(next(centre(), 3));
  b.rig.rules.add<components::ObstructionComponent>(wall);
  b.rig.rules.get<components::SideComponent>(1, components::Side)
      ->visibleHexes[static_cast<std::size_t>(next(centre(), 4))] = false;
  EXPECT_EQ(b.targets(unit), (std::set<int32_t>{next(centre(), 0), next(centre(), 5)}));
  EXPECT_EQ(b.weaponsUsed, std::set<std::string>{"sapper"});
}

TEST(HexAttackListing, ABridgeLayerNeedsWaterWithDryBanksInLine)
{
  // East of the unit a one-hex stream with dry land beyond; west of it a broad water two hexes deep;
  // up to the right, a pond two hexes away.
  const int32_t stream = next(centre(), 1);
  // The unit's own hex 14 is one bank. Going east, 15 is water and 16 is dry, so a bridge fits.
  // Going west, 13 and 12 are both water, so there is no far bank. The pond is out of reach, and
  // the dry neighbours are no use to a bridge layer.
  const int32_t broad = next(centre(), 4);
  const int32_t pond = next(next(centre(), 0), 0);
  HexAttackBattle b({{stream, staticmodel::kWaterTerrain},
                     {broad, staticmodel::kWaterTerrain},
                     {next(broad, 4), staticmodel::kWaterTerrain},
                     {pond, staticmodel::kWaterTerrain}});
  const uint32_t unit = b.engineer(centre(), b.bridger);
  EXPECT_EQ(b.targets(unit), std::set<int32_t>{stream});
}

TEST(HexAttackListing, AnAirBombMayHitAnySeenDryHexOfTheMap)
{
  // This is hex 29, the last one of the map. It is made visible below with the others, so only its
  // water can keep it out of the result.
  const int32_t lake = 5 + 4 * kAttackColumns;
  HexAttackBattle b(std::map<int32_t, int32_t>{{lake, staticmodel::kWaterTerrain}});
  auto& seen = b.rig.rules.get<components::SideComponent>(1, components::Side)->visibleHexes;
  // The battle starts with every hex seen. Sight is cleared first so that the bomb's targets come
  // down to the few hexes named next, none of which touches the bomber in hex 14.
  seen.assign(seen.size(), false);
  for (const int32_t hex : {0, 5, 17, 23, lake})
  {
    b.rig.sees(1, hex);
  }
  const uint32_t bomber = b.engineer(centre(), b.bomb);
  EXPECT_EQ(b.targets(bomber), (std::set<int32_t>{0, 5, 17, 23}));

  // A bomber flying off the map bombs the same hexes.
  b.rig.rules.get<components::PositionComponent>(bomber, components::Position)->position = {-50.0f, -50.0f,
                                                                                            3.0f};
  // The position was written directly, so the stored occupancy has to be dropped or the bomber
  // could still be found in its old hex.
  b.rig.rules.positions.invalidateOccupancy();
  EXPECT_EQ(b.targets(bomber), (std::set<int32_t>{0, 5, 17, 23}));
}

TEST(HexAttackListing, AMissingSpawnableIsWarnedAboutAndCountsAsNoBridge)
{
  HexAttackBattle b;
  const uint32_t unit = b.engineer(centre(), b.rig.weapon("ghost", R"("spawning": true)"));
  testsupport::LogLines log;
  // Without a blueprint the weapon is treated like the sapper and gets all six dry neighbours. The
  // warning comes once for the whole listing, not once per hex.
  EXPECT_EQ(b.targets(unit).size(), 6u);
  EXPECT_EQ(log.at(LOG_LEVEL_WARNING), std::vector<std::string>{"Missing spawnable 'weapon-spawn-ghost'"});
}

TEST(HexAttackListing, UnitStatesThatOfferNothing)
{
  struct Case
  {
    const char* name;
    components::MovedThisTurn moved;
    float moveAndShoot;
    bool fired;
    bool closeAttacked;
    uint32_t points;
    bool offered;
  };
  using M = components::MovedThisTurn;
  // The refused rows differ from an offered one in a single value, so each shows one rule. A
  // multiplier of 0.5 lets a unit fire after a normal move, where 0 does not, but it does not help
  // after a strategic move.
  const Case cases[] = {
      {"fresh", M::No, 0.0f, false, false, 3, true},
      {"moved, may not fire after moving", M::Normal, 0.0f, false, false, 3, false},
      {"moved, may fire after moving", M::Normal, 0.5f, false, false, 3, true},
      {"strategic move", M::Strategic, 0.5f, false, false, 3, false},
      {"already fired", M::No, 0.0f, true, false, 3, false},
      {"fought in close combat", M::No, 0.0f, false, true, 3, false},
      {"no action points left", M::No, 0.0f, false, false, 0, false},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.name);
    // A new battle for each row keeps the flags of one case out of the next.
    HexAttackBattle b;
    const uint32_t unit = b.engineer(centre(), b.sapper);
    auto& entry =
        b.rig.rules.get<components::RangedWeaponComponent>(unit, components::RangedWeapon)->links[0];
    entry.moveAndShootMultiplier = c.moveAndShoot;
    entry.fired = c.fired;
    b.rig.rules.get<components::MobilityComponent>(unit, components::Mobility)->movedThisTurn = c.moved;
    // The component is added in every row, so it is the attack made this turn that bars the unit
    // and not merely having a close combat weapon.
    b.rig.rules.add<components::CloseWeaponComponent>(unit).attackedThisTurn = c.closeAttacked;
    b.rig.points(1) = c.points;
    EXPECT_EQ(b.targets(unit).empty(), !c.offered);
  }
  // A tree that does not carry out attacks on hexes is offered nothing either.
  HexAttackBattle b;
  // The hex, the weapon and the 3 points are those of the fresh case. Only the orders its tree can
  // carry out differ, and being able to make a ranged attack is not enough.
  const uint32_t unit = b.rig.unit(centre(), 1, {orders::Move, orders::RangedAttack});
  b.rig.arm(unit, b.sapper);
  EXPECT_TRUE(b.targets(unit).empty());
}

} // namespace
