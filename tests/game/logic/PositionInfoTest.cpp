/*
 * Checks how entity positions are turned into hex occupancy and the queries built on it: covered
 * hexes, airborne state, unit stacks, neighbour rings and map exit points. The fixture wires a
 * real entity store to the position info object, and helpers build a small map and add entities
 * with just the components a query looks at. Occupancy is cached and filled on a query, so moving
 * a unit in place requires an explicit invalidation, while creating or destroying entities and
 * changing the map take effect without one. Many expected results are computed from the hex grid,
 * so they do not depend on the cache.
 */
#include "game/logic/PositionInfo.h"

#include "game/components/AllegianceComponent.h"
#include "game/components/FacingComponent.h"
#include "game/components/NapoleonicDefenceComponent.h"
#include "game/components/ObstructionComponent.h"
#include "game/components/PositionComponent.h"
#include "game/components/QualityComponent.h"
#include "game/gamerules/base/HexFacing.h"
#include "game/gamerules/base/HexGrid.h"
#include "game/staticmodel/HeightField.h"
#include "game/staticmodel/Hex.h"
#include "game/staticmodel/World.h"
#include "tests/game/state/StateTestSupport.h"
#include "tests/game/staticmodel/ModTestSupport.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <set>
#include <vector>

namespace
{

using ::testing::ElementsAre;
using ::testing::ElementsAreArray;
using ::testing::IsEmpty;
using ::testing::UnorderedElementsAre;

// The store and the position info object refer to each other: the latter is constructed from the
// store, and the store is then told about it so that it can invalidate the occupancy.
class PositionInfoTest : public ::testing::Test
{
protected:
  PositionInfoTest()
  {
    logger_initConsoleLogger(stderr);
    systemManager.setEntityManager(store);
    store.setPositionInfo(positions);
  }

  // The world is the last member and so is destroyed first. The store has to let go of it here,
  // while the pointer is still valid.
  ~PositionInfoTest() override { store.clearWorld(); }

  // The mod is built here because ASSERT_TRUE returns from the enclosing function, which a
  // constructor does not allow.
  void SetUp() override
  {
    mod = bundle.buildMinimalWith("{}");
    ASSERT_TRUE(mod->isBuilt());
  }

  // A map of columns x rows hexes, flat except for the given elevations, handed to the store.
  const staticmodel::World& makeWorld(int32_t columns, int32_t rows,
                                      const std::map<int32_t, int32_t>& hills = {})
  {
    // The hex centres are read from the grid inside the loop, so the grid may be moved into the
    // world only afterwards.
    auto grid = std::make_unique<gamerules::HexGrid>(columns, rows);
    staticmodel::World::HexList hexes;
    for (int32_t index = 0; index < columns * rows; ++index)
    {
      const auto hill = hills.find(index);
      // Indices run along a row first: with 5 columns, index 7 is column 7 % 5 = 2 and row 7 / 5 =
      // 1.
      hexes.push_back(std::make_unique<staticmodel::Hex>(
          nullptr, nullptr, 0, hill != hills.end() ? hill->second : 0, 0, "", grid->hexCentre(index), index,
          index % columns, index / columns));
    }
    // Assigning the new world destroys the previous one, so the store has to drop its pointer
    // before that happens.
    store.clearWorld();
    world = std::make_unique<staticmodel::World>(
        std::move(grid), std::move(hexes), std::vector<staticmodel::StaticItem>{}, *mod, "test",
        staticmodel::World::AreaMap{}, nullptr, false, staticmodel::World::DeploymentMap{}, false,
        staticmodel::World::DeploymentFlagMap{});
    store.setWorld(world.get());
    return *world;
  }

  // The inverse of the split used in makeWorld: on a 7 x 7 map, (3, 3) is 3 + 3 * 7 = 24. It needs
  // a map, because the width is read from it.
  int32_t at(int32_t column, int32_t row) const { return column + row * world->columnCount(); }

  uint32_t unitAt(const engine::Vector3F& point)
  {
    const uint32_t id = store.createEntity();
    auto position = std::make_unique<components::PositionComponent>();
    position->position = point;
    store.addComponent(std::move(position), id);
    return id;
  }

  // The height is an absolute z value, not a height above the ground, which matters on a hill.
  uint32_t unitInHex(int32_t hex, float height = 0.0f)
  {
    const engine::Vector2F centre = world->gridGeometry().hexCentre(hex);
    return unitAt({centre.x, centre.y, height});
  }

  // The facing is given as a direction number and stored as a vector, the form the component
  // holds.
  void face(uint32_t id, int32_t facing)
  {
    auto component = std::make_unique<components::FacingComponent>();
    component->direction = gamerules::vectorFromFacing(facing);
    store.addComponent(std::move(component), id);
  }

  // Each of the low six bits stands for one neighbour direction, counted relative to the unit's
  // facing.
  void obstruct(uint32_t id, uint8_t neighbourMask)
  {
    auto component = std::make_unique<components::ObstructionComponent>();
    component->neighbourMask = neighbourMask;
    store.addComponent(std::move(component), id);
  }

  void ally(uint32_t id, uint32_t side)
  {
    auto component = std::make_unique<components::AllegianceComponent>();
    component->side = side;
    store.addComponent(std::move(component), id);
  }

  // A horse-and-musket unit that stacks: Allegiance, BehaviourTree and NapoleonicDefence.
  uint32_t stackedUnit(int32_t hex, components::NapoleonicTroopType troopType, bool leader = false)
  {
    const uint32_t id = unitInHex(hex);
    ally(id, 0);
    store.addComponent(std::make_unique<statetest::TestComponent>(components::BehaviourTree, 0), id);
    auto defence = std::make_unique<components::NapoleonicDefenceComponent>();
    defence->troopType = troopType;
    store.addComponent(std::move(defence), id);
    // The component is added in either case, so leaders differ from other units by the flag and
    // not by having a Quality component.
    auto quality = std::make_unique<components::QualityComponent>();
    quality->leader = leader;
    store.addComponent(std::move(quality), id);
    return id;
  }

  // Mask 0 asks for no particular component and so lists every entity in the hex. A new vector is
  // used for each call, so results of separate queries do not mix.
  std::vector<uint32_t> inHex(int32_t hex, uint64_t mask = 0)
  {
    std::vector<uint32_t> ids;
    positions.entitiesInHex(hex, mask, ids);
    return ids;
  }

  // The declaration order matters: the store is constructed from the two members above it and
  // positions from the store, and the world is destroyed before the mod it was built with.
  staticmodel::testing::ModBundle bundle;
  std::unique_ptr<staticmodel::Mod> mod;
  systems::SystemManager systemManager;
  state::EntityFactory entityFactory;
  state::EntityManager store{systemManager, entityFactory};
  logic::PositionInfo positions{store};
  std::unique_ptr<staticmodel::World> world;
};

TEST_F(PositionInfoTest, UnitsAreListedInTheHexUnderTheirPosition)
{
  makeWorld(5, 4);
  const uint32_t first = unitInHex(7);
  const uint32_t second = unitInHex(7);
  ally(second, 1);
  const uint32_t elsewhere = unitInHex(12);
  const uint32_t offMap = unitAt({-3.0f, -3.0f, 0.0f});
  // This entity has an Allegiance but no Position, so a component filter that it passes must still
  // not place it in a hex.
  const uint32_t nowhere = store.createEntity();
  ally(nowhere, 1);

  EXPECT_THAT(inHex(7), UnorderedElementsAre(first, second));
  EXPECT_THAT(inHex(7, components::componentBit(components::Allegiance)), ElementsAre(second));
  // A mask demands all of its components: second has an Allegiance but no Facing, so nothing
  // matches.
  EXPECT_THAT(inHex(7, components::componentBit(components::Allegiance) |
                           components::componentBit(components::Facing)),
              IsEmpty());
  EXPECT_THAT(inHex(12), ElementsAre(elsewhere));
  EXPECT_THAT(inHex(-1), IsEmpty());
  // The map has 5 * 4 = 20 hexes, so 20 is the first index past the end.
  EXPECT_THAT(inHex(20), IsEmpty());

  std::vector<uint32_t> fromRecord;
  positions.entitiesInHexRecord(world->hexAt(7), 0, fromRecord);
  EXPECT_THAT(fromRecord, UnorderedElementsAre(first, second));
  positions.entitiesInHexRecord(nullptr, 0, fromRecord);
  // A null hex leaves the output as it was; the two ids from the previous call are still there.
  EXPECT_EQ(fromRecord.size(), 2u);
  std::set<uint32_t> asSet;
  positions.entitiesInHexSet(world->hexAt(7), components::componentBit(components::Position), asSet);
  EXPECT_THAT(asSet, UnorderedElementsAre(first, second));

  EXPECT_TRUE(positions.anyEntityInHexWith(7, components::componentBit(components::Allegiance)));
  EXPECT_FALSE(positions.anyEntityInHexWith(12, components::componentBit(components::Allegiance)));
  // Mask 0 would accept any entity, but a hex off the map has none.
  EXPECT_FALSE(positions.anyEntityInHexWith(-1, 0));
  EXPECT_TRUE(positions.isEntityInHex(7, first));
  EXPECT_FALSE(positions.isEntityInHex(12, first));
  EXPECT_FALSE(positions.isEntityInHex(99, first));

  EXPECT_EQ(positions.hexIndexOfEntity(first), 7);
  EXPECT_EQ(positions.hexOfEntity(first), world->hexAt(7));
  EXPECT_EQ(positions.hexIndexOfEntity(offMap), -1);
  EXPECT_EQ(positions.hexOfEntity(offMap), nullptr);
  EXPECT_EQ(positions.hexIndexOfEntity(nowhere), -1);
  EXPECT_EQ(positions.hexOfEntity(nowhere), nullptr);
  // An entity without a hex has index -1 and must not turn up in any valid hex either.
  for (int32_t hex = 0; hex < world->hexCount(); ++hex)
  {
    EXPECT_FALSE(positions.isEntityInHex(hex, offMap)) << hex;
    EXPECT_FALSE(positions.isEntityInHex(hex, nowhere)) << hex;
  }
}

TEST_F(PositionInfoTest, InvalidationRebuildsFromTheStore)
{
  makeWorld(5, 4);
  const uint32_t unit = unitInHex(6);
  // This query fills the cache, so the move below really meets stale data.
  ASSERT_THAT(inHex(6), ElementsAre(unit));

  // The move system changes positions in place and then invalidates.
  auto* position =
      static_cast<components::PositionComponent*>(store.getComponent(unit, components::Position));
  const engine::Vector2F target = world->gridGeometry().hexCentre(13);
  position->position = {target.x, target.y, 0.0f};
  // The store does not notice a write through the component pointer. Without this call the unit
  // would still be listed in hex 6.
  positions.invalidateOccupancy();
  EXPECT_THAT(inHex(13), ElementsAre(unit));
  EXPECT_THAT(inHex(6), IsEmpty());

  // The store invalidates on its own when entities come and go.
  const uint32_t newcomer = unitInHex(6);
  EXPECT_THAT(inHex(6), ElementsAre(newcomer));
  store.destroyEntity(unit, systems::RemovalReason::Removed);
  EXPECT_THAT(inHex(13), IsEmpty());

  // Without a map nothing is anywhere; a new map is filled again on the next query.
  store.clearWorld();
  // Clearing the world removes the map but not the entities, which is why newcomer is found again
  // once a new map is set.
  EXPECT_THAT(inHex(6), IsEmpty());
  EXPECT_EQ(positions.hexIndexOfEntity(newcomer), -1);
  makeWorld(5, 4);
  EXPECT_THAT(inHex(6), ElementsAre(newcomer));
}

// A mask bit d covers direction (d + facing) modulo 6. The expected hexes are written as absolute
// directions.
TEST_F(PositionInfoTest, LargeUnitsCoverTheNeighboursTheirMaskTurnedByFacingPointsAt)
{
  makeWorld(7, 7);
  const int32_t centre = at(3, 3);
  const gamerules::HexGrid& grid = world->gridGeometry();
  struct Case
  {
    uint8_t mask;
    int32_t facing; // -1: no Facing component
    std::vector<int32_t> directions;
  };
  // Bit 5 with facing 2 wraps round: (5 + 2) % 6 = 1. Bits 0 and 2 with facing 1 give 1 and 3.
  // Without a Facing component the mask is not turned, and mask 0 leaves just the unit's own hex.
  const Case cases[] = {
      {63, 2, {0, 1, 2, 3, 4, 5}}, {1, 2, {2}},        {1, -1, {0}},
      {0b000101, 1, {1, 3}},       {0b100000, 2, {1}}, {0, 4, {}},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(testing::Message() << "mask " << int(c.mask) << " facing " << c.facing);
    const uint32_t unit = unitInHex(centre);
    obstruct(unit, c.mask);
    if (c.facing >= 0)
    {
      face(unit, c.facing);
    }
    // The unit's own hex is covered whatever the mask says.
    std::set<int32_t> expected = {centre};
    for (const int32_t d : c.directions)
    {
      expected.insert(grid.neighbourIndex(centre, d));
    }
    std::set<int32_t> covered;
    positions.hexesCoveredBy(unit, covered);
    EXPECT_EQ(covered, expected);
    // Membership has to agree with the covered set in both directions: true inside it and false in
    // the other hexes of the map.
    for (int32_t hex = 0; hex < world->hexCount(); ++hex)
    {
      EXPECT_EQ(positions.isEntityInHex(hex, unit), expected.count(hex) == 1) << hex;
    }
    // With no neighbour covered the unit does not count as large, so there is no centre to look
    // up. Otherwise the covered hex with the highest index must lead back to the centre.
    if (!c.directions.empty())
    {
      EXPECT_EQ(positions.centreHexOfLargeUnitIn(world->hexAt(*expected.rbegin())), centre);
    }
    // The cases share one hex, so each unit is removed before the next is added. The check after
    // the loop also relies on the hex being empty.
    store.destroyEntity(unit, systems::RemovalReason::Removed);
  }
  EXPECT_EQ(positions.centreHexOfLargeUnitIn(world->hexAt(centre)), -1);
  EXPECT_EQ(positions.centreHexOfLargeUnitIn(nullptr), -1);
}

TEST_F(PositionInfoTest, MaskBitsPointingOffTheMapAreSkipped)
{
  makeWorld(7, 7);
  const uint32_t unit = unitInHex(0);
  obstruct(unit, 63);
  std::set<int32_t> covered;
  positions.hexesCoveredBy(unit, covered);
  // Hex 0 in the bottom-left corner keeps only its neighbours up-right, right and up-left.
  EXPECT_THAT(covered, UnorderedElementsAre(0, 1, at(0, 1), at(1, 1)));
  EXPECT_TRUE(positions.isEntityInHex(at(1, 1), unit));
  EXPECT_TRUE(positions.isEntityInHex(at(0, 1), unit));

  std::set<int32_t> none;
  // A unit off the map and one without a Position cover nothing, so the set passed to both calls
  // stays empty.
  positions.hexesCoveredBy(unitAt({-9.0f, 0.0f, 0.0f}), none);
  positions.hexesCoveredBy(store.createEntity(), none);
  EXPECT_THAT(none, IsEmpty());
}

TEST_F(PositionInfoTest, AirborneFromHalfAUnitAboveTheGround)
{
  const int32_t hill = 8;
  makeWorld(5, 4, {{hill, 2}});
  const staticmodel::HeightField& ground = world->elevationModel();
  // Both a raised and a flat hex are tried, with heights taken relative to the ground at the hex's
  // centre.
  for (const int32_t hex : {hill, 1})
  {
    SCOPED_TRACE(hex);
    const engine::Vector2F centre = world->gridGeometry().hexCentre(hex);
    const float groundHeight = ground.heightAt(centre.x, centre.y);
    // The limit is inclusive: exactly 0.5 above the ground counts as airborne, and 0.49 does not.
    EXPECT_TRUE(positions.isAirborne(unitAt({centre.x, centre.y, groundHeight + 0.5f})));
    EXPECT_TRUE(positions.isAirborne(unitAt({centre.x, centre.y, groundHeight + 3.0f})));
    EXPECT_FALSE(positions.isAirborne(unitAt({centre.x, centre.y, groundHeight + 0.49f})));
    EXPECT_FALSE(positions.isAirborne(unitAt({centre.x, centre.y, groundHeight})));
  }
  // The hill is higher than half a unit, so a height that flies over flat ground stands on the hill.
  const engine::Vector2F hillCentre = world->gridGeometry().hexCentre(hill);
  // Guards the next check, which proves something only if the hill rises above 0.5.
  ASSERT_GT(ground.heightAt(hillCentre.x, hillCentre.y), 0.5f);
  EXPECT_FALSE(positions.isAirborne(unitAt({hillCentre.x, hillCentre.y, 0.5f})));
  // An entity without a Position is not airborne.
  EXPECT_FALSE(positions.isAirborne(store.createEntity()));
}

// No map is made here: raw positions are available without one, and an entity without a Position
// reads as zero.
TEST_F(PositionInfoTest, PositionsReadTheStoreDirectly)
{
  const uint32_t unit = unitAt({1.5f, 2.5f, 3.5f});
  const engine::Vector3F position = positions.positionOf(unit);
  EXPECT_EQ(position.x, 1.5f);
  EXPECT_EQ(position.y, 2.5f);
  EXPECT_EQ(position.z, 3.5f);
  const engine::Vector2F planar = positions.planarPositionOf(unit);
  EXPECT_EQ(planar.x, 1.5f);
  EXPECT_EQ(planar.y, 2.5f);
  const uint32_t bare = store.createEntity();
  EXPECT_EQ(positions.positionOf(bare).z, 0.0f);
  EXPECT_EQ(positions.planarPositionOf(bare).x, 0.0f);
}

TEST_F(PositionInfoTest, StackSortsLeaderArtilleryAndInfantry)
{
  makeWorld(5, 4);
  using Troop = components::NapoleonicTroopType;
  const int32_t hex = 7;
  const uint32_t artillery = stackedUnit(hex, Troop::Artillery);
  const uint32_t infantry = stackedUnit(hex, Troop::Infantry);
  // The leader flag outranks the troop type: this light cavalry unit fills the leader slot and
  // leaves the infantryOrCavalryUnit slot to the infantry.
  const uint32_t leader = stackedUnit(hex, Troop::LightCavalry, true);
  const uint32_t wagons = stackedUnit(hex, Troop::Wagons);
  const uint32_t notAUnit = unitInHex(hex); // no BehaviourTree or defence: not stacked
  ally(notAUnit, 0);

  const logic::UnitStack stack = positions.unitStackAt(hex);
  EXPECT_EQ(stack.artilleryUnit, artillery);
  EXPECT_EQ(stack.infantryOrCavalryUnit, infantry);
  EXPECT_EQ(stack.leader, leader);
  EXPECT_THAT(stack.units, UnorderedElementsAre(artillery, infantry, leader, wagons));
  // Besides holding the same units, the stack keeps the order in which the hex lists them.
  EXPECT_THAT(stack.units,
              ElementsAreArray(inHex(hex, components::componentBit(components::NapoleonicDefence))));
  // The kind is that of the last unit classified in the hex's order; wagons are not classified.
  const std::map<uint32_t, logic::UnitStack::Kind> kinds = {{artillery, logic::UnitStack::ArtilleryKind},
                                                            {infantry, logic::UnitStack::InfantryKind},
                                                            {leader, logic::UnitStack::LeaderKind}};
  // The order within a hex is not assumed, so the expected kind is worked out from the stack
  // itself. If it were artillery, infantry, leader, wagons, the result would be LeaderKind, since
  // the wagons change nothing.
  logic::UnitStack::Kind lastKind = logic::UnitStack::NoKind;
  for (const uint32_t id : stack.units)
  {
    if (kinds.count(id) == 1)
    {
      lastKind = kinds.at(id);
    }
  }
  EXPECT_EQ(stack.kind, lastKind);
  // atEnd takes an index into the four units: 3 is the last valid one and 4 is past the end.
  EXPECT_FALSE(stack.atEnd(3));
  EXPECT_TRUE(stack.atEnd(4));
}

TEST_F(PositionInfoTest, StackOfCavalryAndOfAnEmptyHex)
{
  makeWorld(5, 4);
  using Troop = components::NapoleonicTroopType;
  // Four troop types share one kind and one slot. Each rider is destroyed after its turn, which
  // also leaves hex 3 empty for the loop that follows.
  for (const Troop troop : {Troop::ArmouredCavalry, Troop::HeavyCavalry, Troop::Lancers, Troop::LightCavalry})
  {
    const uint32_t rider = stackedUnit(3, troop);
    const logic::UnitStack stack = positions.unitStackAt(3);
    EXPECT_EQ(stack.infantryOrCavalryUnit, rider);
    EXPECT_EQ(stack.kind, logic::UnitStack::CavalryKind);
    EXPECT_EQ(stack.artilleryUnit, logic::UnitStack::NO_UNIT);
    store.destroyEntity(rider, systems::RemovalReason::Removed);
  }
  // Hex 3 is on the map but empty, while -1 and 500 are off it; all three must give the same empty
  // stack.
  for (const int32_t hex : {3, -1, 500})
  {
    const logic::UnitStack empty = positions.unitStackAt(hex);
    EXPECT_EQ(empty.leader, logic::UnitStack::NO_UNIT);
    EXPECT_EQ(empty.artilleryUnit, logic::UnitStack::NO_UNIT);
    EXPECT_EQ(empty.infantryOrCavalryUnit, logic::UnitStack::NO_UNIT);
    EXPECT_EQ(empty.kind, logic::UnitStack::NoKind);
    EXPECT_TRUE(empty.atEnd(0));
  }
}

TEST_F(PositionInfoTest, NeighboursAndTheSecondRing)
{
  makeWorld(9, 9);
  // One unit is created per hex in index order, so a hex index is also the position of its unit in
  // this vector.
  std::vector<uint32_t> unitOfHex;
  for (int32_t hex = 0; hex < world->hexCount(); ++hex)
  {
    unitOfHex.push_back(unitInHex(hex));
  }
  // The centre is four hexes from the nearest border, so both rings are complete and each
  // direction has a neighbour to dereference.
  const staticmodel::Hex* centre = world->hexAt(at(4, 4));

  std::vector<uint32_t> around;
  positions.entitiesAroundHex(centre, 0, around);
  std::vector<uint32_t> expectedAround;
  for (int32_t d = 0; d < 6; ++d)
  {
    expectedAround.push_back(unitOfHex[static_cast<std::size_t>(centre->getNeighbour(d)->getIndex())]);
  }
  // Compared as vectors, so the neighbours must come in direction order, from 0 to 5.
  EXPECT_EQ(around, expectedAround);

  std::vector<uint32_t> inAndAround;
  positions.entitiesInAndAroundHex(centre, 0, inAndAround);
  ASSERT_EQ(inAndAround.size(), 7u);
  // The hex's own unit comes first, followed by the neighbours in the same order as above.
  EXPECT_EQ(inAndAround.front(), unitOfHex[static_cast<std::size_t>(centre->getIndex())]);
  EXPECT_TRUE(std::equal(expectedAround.begin(), expectedAround.end(), inAndAround.begin() + 1));

  std::set<uint32_t> aroundSet;
  positions.entitiesAroundHexSet(centre, 0, aroundSet);
  std::set<uint32_t> ring;
  positions.entitiesInSecondRing(centre, 0, ring);
  std::set<uint32_t> expectedRing;
  std::set<uint32_t> expectedAroundSet;
  for (int32_t hex = 0; hex < world->hexCount(); ++hex)
  {
    // The expected sets are built from distances across the whole map, independently of how the
    // query walks from neighbour to neighbour.
    const int32_t distance = centre->distanceTo(world->hexAt(hex));
    if (distance == 2)
    {
      expectedRing.insert(unitOfHex[static_cast<std::size_t>(hex)]);
    }
    if (distance == 1)
    {
      expectedAroundSet.insert(unitOfHex[static_cast<std::size_t>(hex)]);
    }
  }
  // A complete second ring has 12 hexes with one unit in each; the centre and the first ring must
  // not appear.
  EXPECT_EQ(ring.size(), 12u);
  EXPECT_EQ(ring, expectedRing);
  EXPECT_EQ(aroundSet, expectedAroundSet);

  // At the map's corner only the existing hexes count; null hexes give nothing.
  std::set<uint32_t> cornerRing;
  positions.entitiesInSecondRing(world->hexAt(0), 0, cornerRing);
  for (const uint32_t id : cornerRing)
  {
    EXPECT_EQ(world->hexAt(0)->distanceTo(positions.hexOfEntity(id)), 2);
  }
  // The loop above would also pass on an empty set, so this makes sure that something was found.
  EXPECT_FALSE(cornerRing.empty());
  std::vector<uint32_t> none;
  positions.entitiesAroundHex(nullptr, 0, none);
  positions.entitiesInAndAroundHex(nullptr, 0, none);
  EXPECT_THAT(none, IsEmpty());
}

TEST_F(PositionInfoTest, MapExitPointLiesBeyondTheBorderTowardsTheSide)
{
  // Without a map there is no border to leave by, and the x coordinate comes back as 0 although
  // the unit stands at 1.
  EXPECT_EQ(positions.mapExitPoint(unitAt({1.0f, 1.0f, 0.0f})).x, 0.0f); // no map yet

  makeWorld(10, 8);
  const gamerules::HexGrid& grid = world->gridGeometry();
  const engine::Vector2F lower = grid.lowerCorner();
  const engine::Vector2F upper = grid.upperCorner();
  // Three units of side 1 near the upper right corner give the side a clear direction from the
  // map's middle.
  for (const int32_t hex : {at(8, 6), at(9, 7), at(7, 7)})
  {
    ally(unitInHex(hex), 1);
  }
  const uint32_t leaving = unitInHex(at(5, 4));
  ally(leaving, 1);
  const engine::Vector2F exit = positions.mapExitPoint(leaving);
  // Either border is accepted, as long as the point lies on it or at most half a unit beyond.
  const bool onTop = exit.y >= upper.y && exit.y <= upper.y + 0.5f;
  const bool onRight = exit.x >= upper.x && exit.x <= upper.x + 0.5f;
  EXPECT_TRUE(onTop || onRight) << exit.x << ", " << exit.y;
  EXPECT_LE(exit.x, upper.x + 0.5f);
  EXPECT_LE(exit.y, upper.y + 0.5f);
  EXPECT_GE(exit.x, lower.x - 0.5f);
  EXPECT_GE(exit.y, lower.y - 0.5f);
  // It leaves away from the map's middle, towards its side's units.
  EXPECT_GT(exit.x, positions.planarPositionOf(leaving).x);
  EXPECT_GT(exit.y, positions.planarPositionOf(leaving).y);

  // A lone unit of another side standing exactly in the middle has no direction: it leaves downwards,
  // clamped to half a unit below the map.
  const uint32_t lone = unitAt({(lower.x + upper.x) / 2.0f, (lower.y + upper.y) / 2.0f, 0.0f});
  ally(lone, 2);
  const engine::Vector2F down = positions.mapExitPoint(lone);
  // Going straight down keeps x unchanged; y ends at the lower border minus 0.5.
  EXPECT_FLOAT_EQ(down.x, (lower.x + upper.x) / 2.0f);
  EXPECT_FLOAT_EQ(down.y, lower.y - 0.5f);
}

} // namespace
