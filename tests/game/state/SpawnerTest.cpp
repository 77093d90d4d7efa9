/*
 * Spawns units from blueprints onto a small map and checks where they land, whom they join, and
 * what is counted, logged and raised. HexListAbility takes the place of the movement rules: a test
 * fills its sets of refused and boarding hexes, spawns, and then reads back which hexes were asked
 * about. The fixture's unit blueprints point at that one ability, so changing the sets between two
 * spawns changes the next answers. The list of asked hexes keeps growing, so it has to be cleared
 * before the order of a later search is checked.
 */
#include "game/state/Spawner.h"

#include "game/components/AllegianceComponent.h"
#include "game/components/Blueprint.h"
#include "game/components/BlueprintManager.h"
#include "game/components/ChildLinksComponent.h"
#include "game/components/HitPointsComponent.h"
#include "game/components/MobilityComponent.h"
#include "game/components/ObjectiveComponent.h"
#include "game/components/ParentLinkComponent.h"
#include "game/components/PositionComponent.h"
#include "game/components/SideComponent.h"
#include "game/components/VictoryPointsComponent.h"
#include "game/gamerules/MovementAbility.h"
#include "game/logic/CombatInfo.h"
#include "game/logic/MoveInfo.h"
#include "game/scripting/EventData.h"
#include "game/scripting/EventManager.h"
#include "tests/game/gamerules/RulesTestSupport.h"
#include "tests/game/state/StateTestSupport.h"
#include "tests/support/LogLines.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <set>
#include <vector>

namespace
{

using namespace components;
using statetest::TestComponent;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

// Answers the arrival question from fixed hex sets and records the hexes it was asked about.
class HexListAbility : public gamerules::MovementAbility
{
public:
  // The two sets are independent: a hex in boarding gives the Load note together with Enter,
  // unless it is also in refused, which turns the result into PassThrough.
  gamerules::StepResult stepResult(const gamerules::MoverContext& context,
                                   gamerules::StepNote& note) const override
  {
    asked.push_back(context.toHex);
    note = boarding.count(context.toHex) != 0 ? gamerules::StepNote::Load : gamerules::StepNote::None;
    return refused.count(context.toHex) != 0 ? gamerules::StepResult::PassThrough
                                             : gamerules::StepResult::Enter;
  }
  // Terrain is never an obstacle here, so the outcome of a search depends on the refused set
  // alone.
  gamerules::StepResult terrainStepResult(const staticmodel::InterpenetrationType*, int32_t, int32_t,
                                          const staticmodel::World&, bool,
                                          const components::ChildLinksComponent*) const override
  {
    return gamerules::StepResult::Enter;
  }
  gamerules::MovementAbilityType abilityType() const override { return gamerules::MovementAbilityType::Land; }

  std::set<int32_t> refused;
  std::set<int32_t> boarding;
  // Mutable because stepResult is const. Hexes are kept in the order of the questions, repeats
  // included, which is what makes the search order visible.
  mutable std::vector<int32_t> asked;
};

// Holds a spawner with everything it refers to. The members are built in the order of their
// declaration, so the store, positions and events exist before the objects that take references to
// them.
class SpawnerTest : public ::testing::Test
{
protected:
  // Hexes are numbered row by row, so an index is row * 8 + column: hex 11 is row 1, column 3, and
  // the last one is 47.
  static constexpr int32_t COLUMNS = 8;
  static constexpr int32_t ROWS = 6;

  SpawnerTest()
  {
    // The escort blueprint is read from a file with a "pos" value, which needs this factory.
    entityFactory().addFactory(positionFactory);
    staticmodel::testing::WorldParts parts;
    // The order of the list matters, since arrivals try the area's hexes in it. All three lie in
    // row 1, away from the edge of the map.
    parts.areas.emplace("north", staticmodel::Area("north", {10, 11, 12}, 0));
    game.makeWorld(COLUMNS, ROWS, {}, std::move(parts));
    // The spawner is constructed before the world is made, so it has to be given the world here.
    spawner.setWorld(game.world.get());
    // A side's number is also the ID of its entity, so side 0 is found as entity 0. This takes the
    // IDs 0 and 1, which the test of a refused ID relies on.
    for (uint32_t side : {0u, 1u})
    {
      game.store.createEntityWithId(side, state::ScenarioEntity);
      game.add<SideComponent>(side);
    }
    // Other events are left out, so that a test can compare the whole list with just the spawn
    // events it expects.
    events.subscribeAll(
        [this](const scripting::EventData* event)
        {
          if (event->event == scripting::events::EntitySpawned ||
              event->event == scripting::events::SpawnedOnMorph)
          {
            raised.push_back(event->event);
          }
        });
  }

  state::EntityFactory& entityFactory() { return game.entityFactory; }

  // A unit of side 0 that moves with the test's ability and counts for its side.
  std::unique_ptr<Blueprint> unit(const char* name, bool positioned = true, Blueprint::ChildMap children = {})
  {
    Blueprint::ComponentMap parts;
    if (positioned)
    {
      parts[Position] = std::make_unique<PositionComponent>();
    }
    auto mobility = std::make_unique<MobilityComponent>();
    // A pointer to the fixture's ability, not a copy: sets changed after the blueprint is built
    // still apply to its later spawns.
    mobility->movementAbility = &ability;
    parts[Mobility] = std::move(mobility);
    auto allegiance = std::make_unique<AllegianceComponent>();
    allegiance->side = 0;
    parts[Allegiance] = std::move(allegiance);
    auto points = std::make_unique<VictoryPointsComponent>();
    // A fraction, so that the side's whole-number total shows when the truncation happens.
    points->value = 2.5f;
    parts[VictoryPoints] = std::move(points);
    return std::make_unique<Blueprint>(std::move(parts), nullptr, std::move(children), name, 1);
  }

  // A unit of a side standing in the hex: arrivals in the area pass its hex by.
  uint32_t standingUnit(int32_t hex, uint32_t side = 1)
  {
    const uint32_t id = game.entityInHex(hex);
    game.add<AllegianceComponent>(id).side = side;
    // The behaviour tree is what makes an arrival treat the hex as taken. A bare TestComponent
    // will do, as its presence is what matters.
    game.store.addComponent(std::make_unique<TestComponent>(BehaviourTree, 0), id);
    return id;
  }

  int32_t hexOf(uint32_t id) { return game.positions.hexIndexOfEntity(id); }
  // Dereferences without a check, so the entity must have a position, which a unit built with
  // positioned = false lacks.
  const PositionComponent& positionOf(uint32_t id) { return *game.get<PositionComponent>(id, Position); }
  SideComponent& side0() { return *game.get<SideComponent>(0, Side); }

  // Outlives the entity factory that it is registered with.
  PositionComponentFactory positionFactory;
  rulestest::RulesWorld game;
  HexListAbility ability;
  scripting::EventManager events;
  BlueprintManager blueprints{game.entityFactory};
  logic::MoveInfo moveInfo{game.store, game.positions, events, *game.mod};
  logic::CombatInfo combatInfo{game.store, blueprints, *game.mod, game.positions};
  state::Spawner spawner{game.store, blueprints, events, game.positions, moveInfo, combatInfo, *game.mod};
  std::vector<int32_t> raised;
};

TEST_F(SpawnerTest, BlueprintWithoutPositionSkipsTheArrivalSearch)
{
  // Hex 0 is where a position left at zero would lie. Refusing it would set off a search if the
  // spawner asked about units that have no position.
  ability.refused = {0};
  const auto blueprint = unit("courier", false);
  const uint32_t id = spawner.spawn(blueprint.get(), 40, state::ScriptSpawn, {}, state::NO_ENTITY, "north");
  ASSERT_EQ(id, 40u);
  EXPECT_THAT(ability.asked, IsEmpty());
  // The exact mask shows that no position was added on the way, even though an arrival area was
  // named.
  EXPECT_EQ(game.store.entityRecord(id).mask,
            (uint64_t{1} << Mobility) | (uint64_t{1} << Allegiance) | (uint64_t{1} << VictoryPoints));
  EXPECT_EQ(game.store.blueprintOf(id), blueprint.get());
  EXPECT_THAT(raised, ElementsAre(scripting::events::EntitySpawned));
}

TEST_F(SpawnerTest, BuiltElsewhereOrWithoutBlueprintCreatesNothing)
{
  const auto blueprint = unit("line");
  // For these types the requested ID comes back although nothing is created, so the return value
  // alone does not prove that the entity exists. A null blueprint gives NO_ENTITY instead.
  for (uint32_t type : {0u, 1u, 5u, 8u})
  {
    EXPECT_EQ(spawner.spawn(blueprint.get(), 12, type, {}, state::NO_ENTITY, ""), 12u);
  }
  EXPECT_EQ(spawner.spawn(nullptr, 12, state::ScriptSpawn, {}, state::NO_ENTITY, ""), state::NO_ENTITY);
  EXPECT_FALSE(game.store.entityExists(12));
}

TEST_F(SpawnerTest, ArrivalAreaGivesItsFirstHexWithoutAUnitThenTheNextAcceptedOne)
{
  // The standing unit takes hex 10, the first of the area, so the first arrival gets 11.
  standingUnit(10);
  const auto blueprint = unit("line");
  const uint32_t first =
      spawner.spawn(blueprint.get(), state::NO_ENTITY, state::ScriptSpawn, {}, state::NO_ENTITY, "north");
  EXPECT_EQ(hexOf(first), 11);
  const engine::Vector2F centre = game.world->gridGeometry().hexCentre(11);
  EXPECT_FLOAT_EQ(positionOf(first).position.x, centre.x);
  EXPECT_FLOAT_EQ(positionOf(first).position.y, centre.y);

  // Spawned units carry no behaviour tree, so 11 stays in the list; the rules refusing it, the next
  // hex of the area is asked.
  ability.refused = {11};
  ability.asked.clear();
  const uint32_t second =
      spawner.spawn(blueprint.get(), state::NO_ENTITY, state::ScriptSpawn, {}, state::NO_ENTITY, "north");
  EXPECT_EQ(hexOf(second), 12);
  // Hex 10 is missing from the questions: the standing unit rules it out before the ability is
  // asked.
  EXPECT_THAT(ability.asked, ElementsAre(11, 12));

  // Every area hex refused: the search goes around the first one.
  ability.refused = {11, 12};
  ability.asked.clear();
  const uint32_t third =
      spawner.spawn(blueprint.get(), state::NO_ENTITY, state::ScriptSpawn, {}, state::NO_ENTITY, "north");
  // Two refusals from the area and at least one question about a hex around 11. Which neighbour is
  // taken is left open; the distance of 1 is what counts.
  ASSERT_GE(ability.asked.size(), 3u);
  EXPECT_THAT(std::vector<int32_t>(ability.asked.begin(), ability.asked.begin() + 2), ElementsAre(11, 12));
  EXPECT_EQ(game.world->hexAt(11)->distanceTo(game.world->hexAt(hexOf(third))), 1);
}

TEST_F(SpawnerTest, CrowdedAreaLeavesThePositionAtZeroAndSearchesFromThere)
{
  for (int32_t hex : {10, 11, 12})
  {
    standingUnit(hex);
  }
  // With the whole area taken, the position stays at zero, which is in hex 0. Refusing that hex as
  // well forces one more step, to a neighbour.
  ability.refused = {0};
  const auto blueprint = unit("line");
  const uint32_t id =
      spawner.spawn(blueprint.get(), state::NO_ENTITY, state::ScriptSpawn, {}, state::NO_ENTITY, "north");
  ASSERT_NE(id, state::NO_ENTITY);
  // The first question is about hex 0, so none of the area's hexes was offered to the rules.
  EXPECT_EQ(ability.asked.front(), 0);
  EXPECT_EQ(game.world->hexAt(0)->distanceTo(game.world->hexAt(hexOf(id))), 1);
}

// From an edge hex the search prefers an edge hex within three to a nearer inner hex; an inner hex
// is taken only when no edge hex qualifies.
TEST_F(SpawnerTest, ArrivalOnTheEdgePrefersAnotherEdgeHex)
{
  const auto blueprint = unit("line");
  const int32_t start = 3; // top row
  std::set<int32_t> refused;
  for (int32_t hex = 0; hex < COLUMNS * ROWS; ++hex)
  {
    const int32_t column = hex % COLUMNS;
    const int32_t row = hex / COLUMNS;
    const bool edge = row == 0 || row == ROWS - 1 || column == 0 || column == COLUMNS - 1;
    // Refuses the whole edge, the start included, except hex 6, which is in the same row and three
    // hexes away. Inner hexes stay open, among them direct neighbours of the start, so landing on
    // 6 shows that the edge goes before distance.
    if (edge && !(row == 0 && column == 6))
    {
      refused.insert(hex);
    }
  }
  ability.refused = refused;
  const engine::Vector2F centre = game.world->gridGeometry().hexCentre(start);
  const uint32_t onEdge = spawner.spawn(blueprint.get(), state::NO_ENTITY, state::DeploymentPlacement,
                                        {centre.x, centre.y, 0.0f}, 0, "");
  EXPECT_EQ(hexOf(onEdge), 6);

  // With 6 refused too, no edge hex is left and the search has to fall back on the inner ones.
  ability.refused.insert(6);
  ability.refused.insert(start);
  ability.asked.clear();
  const uint32_t inner = spawner.spawn(blueprint.get(), state::NO_ENTITY, state::DeploymentPlacement,
                                       {centre.x, centre.y, 0.0f}, 0, "");
  ASSERT_NE(inner, state::NO_ENTITY);
  const staticmodel::Hex* taken = game.world->hexAt(hexOf(inner));
  // The start is in row 0, so an inner hex next to it can only be in row 1.
  EXPECT_EQ(taken->getRow(), 1);
  EXPECT_EQ(game.world->hexAt(start)->distanceTo(taken), 1);
  // The first inner candidate in search order: the neighbours of the start in direction order.
  for (int32_t d = 0; d < 6; ++d)
  {
    // Some directions lead off the map from the top row and give null, so they are skipped along
    // with the refused edge hexes. The first hex that remains must be the one taken.
    const staticmodel::Hex* next = game.world->hexAt(start)->getNeighbour(d);
    if (next != nullptr && ability.refused.count(next->getIndex()) == 0)
    {
      EXPECT_EQ(next, taken);
      break;
    }
  }
}

TEST_F(SpawnerTest, NoPlaceWithinThreeHexesFailsWithTheCrowdingMessage)
{
  for (int32_t hex = 0; hex < COLUMNS * ROWS; ++hex)
  {
    ability.refused.insert(hex);
  }
  const auto blueprint = unit("line");
  testsupport::LogLines log;
  // Without an area or a position the search starts at hex 0, and it finds nothing with all 48
  // hexes refused. The failure must leave no entity under the requested ID 30.
  EXPECT_EQ(spawner.spawn(blueprint.get(), 30, state::ScriptSpawn, {}, state::NO_ENTITY, ""),
            state::NO_ENTITY);
  EXPECT_FALSE(game.store.entityExists(30));
  EXPECT_THAT(
      log.warnings(),
      ElementsAre("Failed to find spawning alternative hex for: 30, line (This is not necessarily a bug, it "
                  "might just be that the arrival area was too crowded.)"));
}

TEST_F(SpawnerTest, SideStatisticsCountScriptSpawnsButNotUncountedOnesOrObjectives)
{
  const auto plain = unit("line");
  auto withObjective = unit("flag");
  Blueprint::ComponentMap parts;
  // The map owns its components and cannot be copied, so each one is cloned before the objective
  // is added. Apart from that the blueprint matches a counted unit, so the objective must be what
  // keeps it out of the statistics.
  for (const auto& [type, component] : withObjective->components())
  {
    parts[type] = component->clone();
  }
  parts[Objective] = std::make_unique<ObjectiveComponent>();
  const Blueprint objective(std::move(parts), nullptr, Blueprint::ChildMap{}, "flag", 1);

  // The counts are running totals for side 0, so the order of the rows matters. Points are
  // truncated after each spawn: 0 + 2.5 gives 2, then 2 + 2.5 gives 4, where adding first and
  // truncating once would give 5. The last two rows must leave 2 and 4 as they are.
  struct Case
  {
    const Blueprint* blueprint;
    uint32_t type;
    int32_t count;
    int32_t points;
    bool uncounted;
  } cases[] = {
      {plain.get(), state::ScriptSpawn, 1, 2, false},
      {plain.get(), state::ScriptSpawn, 2, 4, false}, // 2 + 2.5 truncated
      {plain.get(), state::ScriptSpawnUncounted, 2, 4, true},
      {&objective, state::ScriptSpawn, 2, 4, false},
  };
  for (const Case& c : cases)
  {
    const uint32_t id = spawner.spawn(c.blueprint, state::NO_ENTITY, c.type, {}, state::NO_ENTITY, "north");
    ASSERT_NE(id, state::NO_ENTITY);
    EXPECT_EQ(side0().spawnedUnitCount, c.count);
    EXPECT_EQ(side0().spawnedUnitVictoryPoints, c.points);
    EXPECT_EQ(game.get<AllegianceComponent>(id, Allegiance)->uncounted, c.uncounted);
  }
}

TEST_F(SpawnerTest, WeaponAndDeploymentSpawnsTakeTheGivenSide)
{
  Blueprint::ComponentMap parts;
  parts[Position] = std::make_unique<PositionComponent>();
  // The blueprint has no allegiance, so the one found after the spawn was added by the spawner
  // with the side passed in. Without mobility there is no ability to ask either, and the shell
  // stays in hex 20.
  const Blueprint shell(std::move(parts), nullptr, Blueprint::ChildMap{}, "shell", 1);
  const engine::Vector2F centre = game.world->gridGeometry().hexCentre(20);
  const uint32_t id =
      spawner.spawn(&shell, state::NO_ENTITY, state::WeaponSpawn, {centre.x, centre.y, 3.0f}, 1, "");
  ASSERT_NE(id, state::NO_ENTITY);
  EXPECT_EQ(game.get<AllegianceComponent>(id, Allegiance)->side, 1u);
  EXPECT_EQ(hexOf(id), 20);
  EXPECT_EQ(game.get<SideComponent>(1, Side)->spawnedUnitCount, 1);
}

TEST_F(SpawnerTest, ArrivalThatBoardsJoinsTheFirstSameSideTransportWithAFreePlace)
{
  const int32_t hex = 11;
  auto transportAt = [&](uint32_t side, bool freePlace)
  {
    const uint32_t id = game.entityInHex(hex);
    game.add<AllegianceComponent>(id).side = side;
    auto& links = game.add<ChildLinksComponent>(id);
    links.transport = true;
    links.links.push_back(ChildLink{});
    // A permanent link does not count as a free place even while its entity is NO_ENTITY, which is
    // how the full transport is made without any passenger.
    links.links.back().permanent = !freePlace;
    return id;
  };
  // The two unsuitable transports are put in the hex before the right one: the first fails on its
  // side, the second on its place. Taking simply the first transport found would pick the wrong
  // one.
  const uint32_t enemy = transportAt(1, true);
  const uint32_t full = transportAt(0, false);
  const uint32_t boat = transportAt(0, true);
  ability.boarding = {hex};
  const auto blueprint = unit("line");
  const engine::Vector2F centre = game.world->gridGeometry().hexCentre(hex);
  const uint32_t id = spawner.spawn(blueprint.get(), state::NO_ENTITY, state::AtEntityLocation,
                                    {centre.x, centre.y, 0.0f}, 0, "");
  ASSERT_NE(id, state::NO_ENTITY);
  // Boarding is recorded at both ends: the transport's link names the unit, and the unit's parent
  // link names the transport. The other two transports must stay untouched.
  EXPECT_EQ(game.get<ChildLinksComponent>(boat, ChildLinks)->links[0].entity, id);
  EXPECT_EQ(game.get<ChildLinksComponent>(enemy, ChildLinks)->links[0].entity, state::NO_ENTITY);
  EXPECT_EQ(game.get<ChildLinksComponent>(full, ChildLinks)->links[0].entity, state::NO_ENTITY);
  EXPECT_EQ(game.get<ParentLinkComponent>(id, ParentLink)->parent, boat);
}

TEST_F(SpawnerTest, ChildLinksAreFilledFromTheBlueprintsChildrenWithTheirMessages)
{
  // The file's own position of 9, 9, 9 must give way to the parent's, so the child's x is compared
  // with the centre of hex 27 below.
  game.bundle.write("data/blueprints/escort.json", R"({"components": {"pos": [9, 9, 9]}})");
  // One case for each index: 0 is spawned, 1 is permanent but has no name, 2 has a name but its
  // link is not permanent, and 3 lies beyond the three links the entity has. Cases 1 and 3 give a
  // warning; case 2 is passed over silently.
  auto parent = unit("column", true, {{0, "escort"}, {1, ""}, {2, "escort"}, {3, "escort"}});
  const engine::Vector2F centre = game.world->gridGeometry().hexCentre(27);
  const uint32_t id = game.entityInHex(27);
  auto& links = game.add<ChildLinksComponent>(id);
  links.links.resize(3);
  links.links[2].permanent = false;
  // The entity was placed by hand and not spawned, so it has to be tied to its blueprint here.
  game.store.setBlueprint(id, parent.get());

  testsupport::LogLines log;
  spawner.spawnChildLinks(id, state::MorphChild, parent.get());
  const uint32_t child = game.get<ChildLinksComponent>(id, ChildLinks)->links[0].entity;
  ASSERT_TRUE(game.store.entityExists(child));
  EXPECT_EQ(game.get<ParentLinkComponent>(child, ParentLink)->parent, id);
  EXPECT_FLOAT_EQ(positionOf(child).position.x, centre.x);
  EXPECT_EQ(game.store.blueprintOf(child), blueprints.getBlueprint("escort", false));
  EXPECT_EQ(game.get<ChildLinksComponent>(id, ChildLinks)->links[1].entity, state::NO_ENTITY);
  EXPECT_EQ(game.get<ChildLinksComponent>(id, ChildLinks)->links[2].entity, state::NO_ENTITY);
  const std::string entity = "Entity " + std::to_string(id);
  EXPECT_THAT(
      log.warnings(),
      ElementsAre(entity + " (blueprint 'column'): Child link index 1 is marked as permanent, but there is "
                           "no child blueprint name to spawn!",
                  entity + ": Blueprint 'column' expects childLink index 3, but only have 3"));
  // A morph child raises its own event in place of EntitySpawned, and just once, as a single link
  // was filled.
  EXPECT_THAT(raised, ElementsAre(scripting::events::SpawnedOnMorph));

  // A second pass finds the link filled and spawns nothing more.
  raised.clear();
  spawner.spawnChildLinks(id, state::MorphChild, parent.get());
  EXPECT_THAT(raised, IsEmpty());
}

TEST_F(SpawnerTest, RefusedIdFailsTheSpawn)
{
  const auto blueprint = unit("line");
  testsupport::LogLines log;
  // ID 1 already belongs to the entity of side 1. The spawn fails instead of choosing another ID,
  // and two warnings follow in order: the reason, then the spawn that was given up.
  EXPECT_EQ(spawner.spawn(blueprint.get(), 1, state::ScriptSpawn, {}, state::NO_ENTITY, "north"),
            state::NO_ENTITY);
  EXPECT_THAT(log.warnings(),
              ElementsAre("There is already an entity with the ID 1", "spawn of entity 1 failed"));
}

} // namespace
