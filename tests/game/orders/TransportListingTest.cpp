// Loads and unloads offered by order: which transporters may set their cargo down where they stand,
// and which transporters may come for a unit.

#include "game/components/ChildLinksComponent.h"
#include "game/components/MoveComponent.h"
#include "game/components/ObstructionComponent.h"
#include "game/components/ParentLinkComponent.h"
#include "game/orders/TransportOrders.h"
#include "game/staticmodel/TerrainTypes.h"
#include "tests/game/orders/OrdersRig.h"

#include <gtest/gtest.h>

namespace
{

using orderstest::OrdersRig;

// A terrain number, used as the first field of HexValues.
constexpr int32_t kBeach = 1;

// A 6 x 3 map (some hexes of given terrain) with side 1 phasing.
class TransportBattle
{
public:
  explicit TransportBattle(const std::vector<rulestest::HexValues>& values = {})
      : rig(R"("actionPoints": true)", true)
  {
    rig.map(6, 3, values);
    rig.side(1, 3);
    rig.side(2, 3);
    rig.turnEntity(1, 1);
  }
  // A unit of the side on foot in the hex.
  uint32_t trooper(int32_t hex, uint32_t side)
  {
    // The trooper gets a movement ability and the "foot" type because loading and unloading ask
    // whether a hex or transporter will take it. The ability is a pointer into the rig, which
    // outlives the unit.
    const uint32_t id = rig.unit(hex, side);
    rig.rules.get<components::MobilityComponent>(id, components::Mobility)->movementAbility = &rig.land;
    rig.rules.add<components::ObstructionComponent>(id).interpenetrationType = type("foot");
    return id;
  }
  // A transporter of the side in the hex whose cargo gets off by order, with the given places.
  uint32_t transporter(int32_t hex, uint32_t side, const std::vector<uint32_t>& places)
  {
    // Each value in places becomes one cargo place, and NO_ENTITY makes a free one. An empty list
    // would give a transporter that can carry nothing.
    const uint32_t id = rig.unit(hex, side, {orders::Move, orders::Unload, orders::Load});
    rig.rules.add<components::MoveComponent>(id);
    auto& links = rig.rules.add<components::ChildLinksComponent>(id);
    links.transport = true;
    // Marks cargo that gets off by order. The first table test switches it off to show that no
    // unload is then offered.
    links.leavesMapOnUnload = true;
    for (const uint32_t cargo : places)
    {
      components::ChildLink& link = links.links.emplace_back();
      link.entity = cargo;
      // The places are not permanent, so their cargo may get off and others may get on.
      link.permanent = false;
    }
    return id;
  }
  components::ChildLinksComponent& linksOf(uint32_t id)
  {
    return *rig.rules.get<components::ChildLinksComponent>(id, components::ChildLinks);
  }
  const staticmodel::InterpenetrationType* type(const std::string& name) const
  {
    return rig.rules.mod->interpenetrationTypes().find(name);
  }
  std::vector<std::string> unloads(uint32_t unit)
  {
    orders::PossibleOrderList list;
    orders::UnloadOrder::appendPossibleUnloads(unit, rig.rules.store, *rig.rules.world, list, rig.entityInfo,
                                               rig.rules.positions, rig.moveInfo, *rig.rules.mod);
    // The listing is compared by the orders' descriptions, such as "Unload 12", where the number
    // is the transporter's.
    return texts(list);
  }
  std::vector<std::string> loads(uint32_t unit)
  {
    orders::PossibleOrderList list;
    orders::LoadOrder::appendPossibleLoads(unit, rig.rules.store, *rig.rules.world, list, rig.entityInfo,
                                           rig.rules.positions, *rig.rules.mod);
    for (const auto& entry : list)
    {
      // The order belongs to the transporter, so its description does not say who boards; the
      // cargo is checked here instead.
      EXPECT_EQ(static_cast<const orders::LoadOrder&>(*entry->order).cargo(), unit);
    }
    return texts(list);
  }
  static std::vector<std::string> texts(const orders::PossibleOrderList& list)
  {
    std::vector<std::string> result;
    for (const auto& entry : list)
    {
      result.push_back(entry->order->describe());
    }
    return result;
  }

  OrdersRig rig;
};

// All cases use hex 7, which is column 1, row 1 on a map 6 wide. The last case has open ground and
// is still refused, so both the hex and the kind of cargo have to fit.
TEST(TransportListing, UnloadNeedsOrderedCargoOnALandingHex)
{
  struct Case
  {
    const char* name;
    rulestest::HexValues hex;
    bool byOrder;
    bool listed;
  };
  const Case cases[] = {
      {"open ground", {}, true, true},
      {"beach", {kBeach, 0, 0, ""}, true, true},
      {"woods", {0, rulestest::LIGHT_WOODS, 0, ""}, true, false},
      {"marsh", {0, rulestest::MARSH, 0, ""}, true, false},
      {"cargo that gets off by itself", {}, false, false},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.name);
    std::vector<rulestest::HexValues> values(18);
    values[7] = c.hex;
    TransportBattle b(values);
    const uint32_t cargo = b.trooper(7, 1);
    // The first place is free and the cargo sits in the second, so a listing that looked no
    // further than the first place would fail here.
    const uint32_t boat = b.transporter(7, 1, {state::NO_ENTITY, cargo});
    b.linksOf(boat).leavesMapOnUnload = c.byOrder;
    EXPECT_EQ(b.unloads(boat), c.listed ? std::vector<std::string>{"Unload " + std::to_string(boat)}
                                        : std::vector<std::string>{});
  }
}

// The same call is made twice with one flag changed. Without it nothing is collected, even though
// one boat could unload; with it that boat is found, while the empty one and the one of the other
// side stay out.
TEST(TransportListing, UnloadingTransportersAreCollectedOnlyForTheComputerPlayer)
{
  TransportBattle b;
  const uint32_t boat = b.transporter(7, 1, {b.trooper(7, 1)});
  b.transporter(8, 1, {state::NO_ENTITY}); // empty
  b.transporter(9, 2, {b.trooper(9, 2)});  // not phasing
  std::set<uint32_t> units;
  orders::UnloadOrder::collectUnloadingTransporters(units, b.rig.rules.store, b.rig.rules.positions,
                                                    b.rig.moveInfo, b.rig.entityInfo, *b.rig.rules.world,
                                                    false, *b.rig.rules.mod);
  EXPECT_TRUE(units.empty());
  orders::UnloadOrder::collectUnloadingTransporters(units, b.rig.rules.store, b.rig.rules.positions,
                                                    b.rig.moveInfo, b.rig.entityInfo, *b.rig.rules.world,
                                                    true, *b.rig.rules.mod);
  EXPECT_EQ(units, std::set<uint32_t>{boat});
}

// Four transporters, each but the first failing one condition: no free place, another unit
// remembered as last unloaded, or the wrong side. The waiting one at hex 2 is not in the unit's
// hex, so a load brings the transporter to the unit.
TEST(TransportListing, LoadsComeFromWaitingTransportersWithAFreePlace)
{
  TransportBattle b;
  const uint32_t unit = b.trooper(7, 1);
  const uint32_t waiting = b.transporter(2, 1, {state::NO_ENTITY});
  const uint32_t full = b.transporter(3, 1, {b.trooper(3, 1)});
  const uint32_t other = b.transporter(4, 1, {state::NO_ENTITY});
  const uint32_t enemy = b.transporter(5, 2, {state::NO_ENTITY});
  for (const uint32_t boat : {waiting, full, enemy})
  {
    b.linksOf(boat).lastUnloaded = unit;
  }
  // This boat has a free place and is on the right side. It remembers some other entity, which
  // alone rules it out: a transporter comes back for the unit it set down last.
  b.linksOf(other).lastUnloaded = full;
  EXPECT_EQ(b.loads(unit), std::vector<std::string>{"Load " + std::to_string(waiting)});

  // A transporter that the unit's hex refuses is not offered.
  b.rig.rules.add<components::ObstructionComponent>(waiting).interpenetrationType = b.type("foot");
  // The obstruction goes on the entity of the hex itself, not on the unit in it. A "wall" there
  // refuses the "foot" type just given to the transporter, and the offer that was valid before
  // disappears.
  b.rig.rules.add<components::ObstructionComponent>(b.rig.rules.entityInHex(7)).interpenetrationType =
      b.type("wall");
  EXPECT_TRUE(b.loads(unit).empty());
}

// Three units that cannot be fetched: one on water, one attached to a parent, and one that is
// itself a transporter.
TEST(TransportListing, NoLoadForTransportersAttachedUnitsOrUnitsOffLandingHexes)
{
  std::vector<rulestest::HexValues> values(18);
  values[8].terrain = staticmodel::kWaterTerrain;
  TransportBattle b(values);
  // Both places are free, so lack of room cannot be the reason for an empty list.
  const uint32_t boat = b.transporter(2, 1, {state::NO_ENTITY, state::NO_ENTITY});
  const uint32_t swimmer = b.trooper(8, 1);
  const uint32_t carried = b.trooper(7, 1);
  b.rig.rules.add<components::ParentLinkComponent>(carried).parent = boat;
  const uint32_t otherBoat = b.transporter(7, 1, {state::NO_ENTITY});
  for (const uint32_t unit : {swimmer, carried, otherBoat})
  {
    // Set anew for each unit, as a boat that remembers another one would not be offered anyway and
    // the test would pass for the wrong reason.
    b.linksOf(boat).lastUnloaded = unit;
    EXPECT_TRUE(b.loads(unit).empty()) << unit;
  }
}

} // namespace
