// The hexes on which a unit may be deployed now: its side's area or its named points, the turn and
// action-point rules, and the hexes its movement rules refuse.

#include "game/components/DeploymentComponent.h"
#include "game/components/ObstructionComponent.h"
#include "game/orders/DeploymentOrder.h"
#include "game/staticmodel/TerrainTypes.h"
#include "game/utils/InternedString.h"
#include "tests/game/orders/OrdersRig.h"

#include <gtest/gtest.h>

namespace
{

using orderstest::OrdersRig;

constexpr int32_t kImpassable = 3;
constexpr int32_t kColumns = 6;

staticmodel::Deployment point(int32_t id, const std::string& name, int32_t side, int32_t hex)
{
  staticmodel::Deployment deployment;
  deployment.id = id;
  deployment.name = name;
  deployment.alliance = side;
  const engine::Vector2F centre = staticmodel::World::hexCentre(hex % kColumns, hex / kColumns);
  deployment.position = {centre.x, centre.y, 0.0f};
  return deployment;
}

// A 6 x 3 map where side 1 has the area "deploy1" (hexes 0, 1, 2, 6) and both sides have points named
// "north"; hex 2 is water and hex 6 impassable. Side 1 is phasing in the given stage and turn.
class DeploymentBattle
{
public:
  DeploymentBattle(uint32_t stage, int32_t gameTurn, bool withArea = true)
      : rig(R"("actionPoints": true)", true)
  {
    std::vector<rulestest::HexValues> values(18);
    values[2].terrain = staticmodel::kWaterTerrain;
    values[6].terrain = kImpassable;
    rulestest::WorldParts parts;
    if (withArea)
    {
      parts.areas.emplace("deploy1", staticmodel::Area("deploy1", {0, 1, 2, 6}, 0));
    }
    parts.areas.emplace("deploy2", staticmodel::Area("deploy2", {17}, 1));
    parts.deployments.emplace(1, point(1, "north", 1, 4));
    parts.deployments.emplace(2, point(2, "north", 1, 10));
    parts.deployments.emplace(3, point(3, "north", 2, 11));
    parts.deployments.emplace(4, point(4, "northern", 1, 5));
    rig.map(kColumns, 3, values, std::move(parts));
    rig.side(1, 3);
    rig.side(2, 3);
    rig.turnEntity(stage, 1);
    rig.counter().gameTurn = gameTurn;
  }
  // A reinforcement of side 1 waiting in hex 16 that may deploy from turn t at the cost c.
  uint32_t reinforcement(int32_t t, uint32_t cost, bool mobile = true)
  {
    const uint32_t id = rig.unit(16, 1, {orders::Deployment, orders::Morph});
    if (mobile)
    {
      rig.rules.get<components::MobilityComponent>(id, components::Mobility)->movementAbility = &rig.land;
    }
    else
    {
      rig.rules.store.removeComponent(id, components::Mobility);
    }
    rig.rules.add<components::ObstructionComponent>(id).interpenetrationType =
        rig.rules.mod->interpenetrationTypes().find("foot");
    auto& deployment = rig.rules.add<components::DeploymentComponent>(id);
    deployment.turn = static_cast<uint32_t>(t);
    deployment.cost = cost;
    deployment.arrivalArea = z2d::utils::InternedString::internString("north");
    return id;
  }
  std::vector<int32_t> hexes(uint32_t unit)
  {
    orders::PossibleOrderList list;
    orders::DeploymentOrder::appendPossibleDeployments(
        unit, rig.rules.store, *rig.rules.mod, *rig.rules.world, list, rig.rules.positions, rig.entityInfo);
    std::vector<int32_t> result;
    for (const auto& entry : list)
    {
      const auto& order = static_cast<const orders::DeploymentOrder&>(*entry->order);
      EXPECT_EQ(order.entity(), unit);
      cost = order.actionPointCost();
      result.push_back(order.targetHex());
    }
    return result;
  }

  OrdersRig rig;
  int32_t cost = -1;
};

TEST(DeploymentListing, TheSidesAreaBeatsNamedPointsAndHexesTheUnitCannotEnterAreLeftOut)
{
  DeploymentBattle b(0, 0);
  const uint32_t unit = b.reinforcement(0, 0);
  // Water (2) and impassable ground (6) refuse a unit on foot.
  EXPECT_EQ(b.hexes(unit), (std::vector<int32_t>{0, 1}));
  // It never gets the hex it stands on.
  b.rig.rules.get<components::PositionComponent>(unit, components::Position)->position =
      b.rig.rules.world->hexAt(1)->positionRef();
  b.rig.rules.positions.invalidateOccupancy();
  EXPECT_EQ(b.hexes(unit), std::vector<int32_t>{0});
}

// A map may split a side's area into parts named after it, as army battles' maps do: every part of the
// unit's side counts, a part of another side (deploy2-..., deploy12-...) does not, and the parts beat the
// named points as the whole area does.
TEST(DeploymentListing, EveryPartOfTheSidesAreaIsOffered)
{
  DeploymentBattle b(0, 0, false);
  const uint32_t unit = b.reinforcement(0, 0);
  struct Case
  {
    const char* name;
    std::vector<std::pair<std::string, std::set<int32_t>>> areas;
    std::vector<int32_t> expected;
  };
  const std::vector<Case> cases = {
      {"parts only", {{"deploy1-centre", {0, 1}}, {"deploy1-left", {12, 13}}}, {0, 1, 12, 13}},
      {"the whole area and a part", {{"deploy1", {0}}, {"deploy1-rear", {7}}}, {0, 7}},
      {"other sides' parts", {{"deploy1-centre", {1}}, {"deploy12-centre", {8}}, {"deploy2-left", {9}}}, {1}},
      {"a name that only begins the same", {{"deploy1centre", {8}}}, {4, 10}},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.name);
    std::vector<rulestest::HexValues> values(18);
    rulestest::WorldParts parts;
    for (const auto& [name, hexes] : c.areas)
    {
      parts.areas.emplace(name, staticmodel::Area(name, hexes, static_cast<int32_t>(parts.areas.size())));
    }
    parts.deployments.emplace(1, point(1, "north", 1, 4));
    parts.deployments.emplace(2, point(2, "north", 1, 10));
    b.rig.map(kColumns, 3, values, std::move(parts));
    b.rig.rules.positions.invalidateOccupancy();
    EXPECT_EQ(b.hexes(unit), c.expected);
  }
}

TEST(DeploymentListing, WithoutAnAreaTheUnitsNamedPointsOfItsSide)
{
  DeploymentBattle b(0, 0, false);
  const uint32_t unit = b.reinforcement(0, 0);
  EXPECT_EQ(b.hexes(unit), (std::vector<int32_t>{4, 10}));
  // Off the map the points are not offered.
  b.rig.rules.get<components::PositionComponent>(unit, components::Position)->position = {-40.0f, -40.0f,
                                                                                          0.0f};
  b.rig.rules.positions.invalidateOccupancy();
  EXPECT_TRUE(b.hexes(unit).empty());
}

TEST(DeploymentListing, AnImmobileUnitAvoidsObstructedImpassableAndBlockedHexes)
{
  DeploymentBattle b(0, 0);
  const uint32_t gun = b.reinforcement(0, 0, false);
  b.rig.rules.add<components::ObstructionComponent>(b.rig.rules.entityInHex(1));
  // Water takes a gun that does not move; impassable ground does not.
  EXPECT_EQ(b.hexes(gun), (std::vector<int32_t>{0, 2}));
}

TEST(DeploymentListing, TurnPointsAndDeployedRules)
{
  struct Case
  {
    const char* name;
    uint32_t stage;
    int32_t gameTurn;
    int32_t t;
    uint32_t cost;
    uint32_t points;
    bool deployed;
    bool offered;
  };
  const Case cases[] = {
      {"from turn 2, in turn 1", 1, 1, 2, 0, 3, false, false},
      {"from turn 2, in turn 2", 1, 2, 2, 0, 3, false, true},
      {"set-up only, in set-up", 0, 0, 0, 0, 3, false, true},
      {"set-up only, in play", 1, 1, 0, 0, 3, false, false},
      {"any time", 1, 5, -1, 0, 3, false, true},
      {"costs 3 with 2 points left", 1, 2, 1, 3, 2, false, false},
      {"costs 3 with 3 points left", 1, 2, 1, 3, 3, false, true},
      {"costs nothing with no points left", 1, 2, 1, 0, 0, false, true},
      {"deployed, moved again in set-up", 0, 0, 0, 0, 3, true, true},
      {"deployed, not again in play", 1, 2, -1, 0, 3, true, false},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.name);
    DeploymentBattle b(c.stage, c.gameTurn);
    const uint32_t unit = b.reinforcement(c.t, c.cost);
    b.rig.points(1) = c.points;
    b.rig.rules.get<components::DeploymentComponent>(unit, components::Deployment)->deployed = c.deployed;
    EXPECT_EQ(b.hexes(unit).empty(), !c.offered);
    if (c.offered)
    {
      EXPECT_EQ(b.cost, static_cast<int32_t>(c.cost));
    }
  }
}

} // namespace
