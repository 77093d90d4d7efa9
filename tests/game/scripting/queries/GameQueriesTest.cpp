#include "game/scripting/queries/GameQueries.h"

#include "game/components/ActionPointsComponent.h"
#include "game/components/AllegianceComponent.h"
#include "game/components/BehaviourTreeComponent.h"
#include "game/components/BlueprintManager.h"
#include "game/components/ChildLinksComponent.h"
#include "game/components/CloseWeaponComponent.h"
#include "game/components/ControlPointComponent.h"
#include "game/components/HitPointsComponent.h"
#include "game/components/MobilityComponent.h"
#include "game/components/ObstructionComponent.h"
#include "game/components/ParentLinkComponent.h"
#include "game/components/PositionComponent.h"
#include "game/components/QualityComponent.h"
#include "game/components/ScriptComponent.h"
#include "game/components/SideComponent.h"
#include "game/components/TurnCounterComponent.h"
#include "game/components/VictoryPointsComponent.h"
#include "game/components/VisionComponent.h"
#include "game/core/Config.h"
#include "game/gamerules/base/Die.h"
#include "game/logic/CombatInfo.h"
#include "game/scripting/EvalContext.h"
#include "game/scripting/QueryManager.h"
#include "game/staticmodel/Hex.h"
#include "tests/game/gamerules/RulesTestSupport.h"
#include "tests/game/scripting/ParseHelpers.h"
#include "tests/support/LogLines.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{

using scripting::GameQueries;

// Replaces every "{name}" in the text with the decimal id given for it.
std::string withIds(std::string text, const std::vector<std::pair<std::string, uint32_t>>& ids)
{
  for (const auto& [name, id] : ids)
  {
    const std::string key = "{" + name + "}";
    for (auto at = text.find(key); at != std::string::npos; at = text.find(key))
      text.replace(at, key.size(), std::to_string(id));
  }
  return text;
}

// A 6 x 4 map with two sides: side A holds three units (two stacked in hex 0, one that fills its
// neighbours beside the area "Beside"), side B one unit; a turn counter, a script variable store,
// action points and two control points.
class GameQueriesTest : public ::testing::Test
{
protected:
  static constexpr int32_t kColumns = 6;
  static constexpr int32_t kRows = 4;

  GameQueriesTest()
  {
    // The hex beside the obstructing unit's hex 14, to hold the area it touches only through its
    // neighbours.
    rules.makeWorld(kColumns, kRows);
    beside = rules.world->hexAt(14)->getNeighbour(0)->getIndex();
    staticmodel::testing::WorldParts parts;
    parts.areas.emplace("North", staticmodel::Area("North", {0, 1}, 0));
    parts.areas.emplace("Beside", staticmodel::Area("Beside", {beside}, 1));
    parts.areas.emplace("Far", staticmodel::Area("Far", {22, 23}, 2));
    rules.makeWorld(kColumns, kRows, {}, std::move(parts));

    sideA = side(7, 3);
    sideB = side(2, 0);
    a1 = unit(0, sideA);
    a2 = unit(0, sideA);
    a3 = unit(14, sideA);
    b1 = unit(23, sideB);
    rules.add<components::ObstructionComponent>(a3).neighbourMask = 0x3F;
    rules.add<components::QualityComponent>(a1).quality = components::TroopQuality::Elite;
    rules.add<components::MobilityComponent>(a1).movedThisTurn = components::MovedThisTurn::Normal;
    rules.add<components::MobilityComponent>(a2);
    rules.add<components::CloseWeaponComponent>(a1).attackedThisTurn = true;
    rules.add<components::ParentLinkComponent>(a2).parent = a1;
    rules.add<components::ParentLinkComponent>(a3);
    auto& links = rules.add<components::ChildLinksComponent>(a1).links;
    links.push_back({a2, -1, {0.0f, 1.0f}, false});
    links.push_back({GameQueries::NO_ENTITY, -1, {0.0f, 1.0f}, false});
    links.push_back({b1, -1, {0.0f, 1.0f}, true});

    turns = rules.store.createEntity();
    auto& counter = rules.add<components::TurnCounterComponent>(turns);
    counter.gameTurn = 4;
    counter.phasingSide = sideB;

    const uint32_t scripts = rules.store.createEntity();
    auto& script = rules.add<components::ScriptComponent>(scripts);
    script.variables["t"]["n"] = "  -12.5e1abc";
    script.variables["t"]["w"] = "abc";
    script.variables["t"]["huge"] = "1e999";

    const uint32_t points = rules.store.createEntity();
    rules.add<components::AllegianceComponent>(points).side = sideA;
    auto& action = rules.add<components::ActionPointsComponent>(points);
    action.available = 5;
    action.perTurn = 2;
    action.scenarioPoints = 9;
    const uint32_t poorPoints = rules.store.createEntity();
    rules.add<components::AllegianceComponent>(poorPoints).side = sideB;
    auto& poor = rules.add<components::ActionPointsComponent>(poorPoints);
    poor.available = 1;
    poor.perTurn = 4;

    cp1 = controlPoint(sideA, 10.0f);
    cp2 = controlPoint(sideA, 2.5f);
    cp3 = rules.store.createEntity();
    rules.add<components::ControlPointComponent>(cp3);

    queries.setWorld(rules.world.get());
  }

  uint32_t side(int32_t initialCount, int32_t adHoc)
  {
    const uint32_t id = rules.store.createEntity();
    auto& record = rules.add<components::SideComponent>(id);
    record.initialUnitCount = initialCount;
    record.initialUnitVictoryPoints = 11;
    record.spawnedUnitCount = 1;
    record.spawnedUnitVictoryPoints = 2;
    record.exitedUnitVictoryPoints = 6;
    record.adHocVictoryPoints = adHoc;
    return id;
  }

  uint32_t unit(int32_t hex, uint32_t ofSide)
  {
    const uint32_t id = rules.entityInHex(hex);
    rules.add<components::AllegianceComponent>(id).side = ofSide;
    rules.add<components::BehaviourTreeComponent>(id);
    rules.add<components::HitPointsComponent>(id).current = 3;
    rules.add<components::VisionComponent>(id).range = 3;
    return id;
  }

  uint32_t controlPoint(uint32_t ofSide, float value)
  {
    const uint32_t id = rules.store.createEntity();
    rules.add<components::ControlPointComponent>(id);
    rules.add<components::AllegianceComponent>(id).side = ofSide;
    rules.add<components::VictoryPointsComponent>(id).value = value;
    return id;
  }

  std::vector<std::pair<std::string, uint32_t>> ids() const
  {
    return {{"A", sideA}, {"B", sideB}, {"a1", a1},   {"a2", a2},      {"a3", a3},
            {"b1", b1},   {"cp1", cp1}, {"cp3", cp3}, {"turns", turns}};
  }

  // The expression's value as the script engine computes it.
  double eval(const std::string& text)
  {
    const std::string expanded = withIds(text, ids());
    scriptingtest::Parsed parsed = scriptingtest::parse(registry, expanded);
    EXPECT_EQ(parsed.error, "") << expanded;
    if (!parsed.tree)
      return -12345.0;
    return parsed.tree->evalNumber(scripting::EvalContext{});
  }

  rulestest::RulesWorld rules;
  components::BlueprintManager blueprints{rules.entityFactory};
  logic::CombatInfo combat{rules.store, blueprints, *rules.mod, rules.positions};
  core::Config config;
  gamerules::Die die;
  scripting::QueryManager registry;
  GameQueries queries{registry, rules.store, config, rules.positions, die, combat};
  int32_t beside = -1;
  uint32_t sideA = 0, sideB = 0, a1 = 0, a2 = 0, a3 = 0, b1 = 0, cp1 = 0, cp2 = 0, cp3 = 0, turns = 0;
};

struct QueryCase
{
  const char* expression;
  double expected;
  // The one warning the call logs, or "" for none.
  const char* warning;
};

TEST_F(GameQueriesTest, QueriesAnswerAndFailAsScriptsExpect)
{
  const QueryCase cases[] = {
      // Side records, and 0 for an id that names no side.
      {"initialUnitCount({A})", 7, ""},
      {"initialUnitCount({a1})", 0, ""},
      {"initialUnitVictoryPoints({A})", 11, ""},
      {"spawnedUnitCount({A})", 1, ""},
      {"spawnedUnitVictoryPoints({A})", 2, ""},
      {"exitedUnitVictoryPoints({A})", 6, ""},
      {"adHocVPs({A})", 3, ""},
      {"adHocVPs(12)", 0, ""},
      {"lossesCount({A})", 0, ""},
      {"lossesVictoryPoints({A})", 0, ""},
      // Control points: held by the side, their points summed; unheld ones and non-points.
      {"controlPointVictoryPoints({A})", 12.5, ""},
      {"controlPointVictoryPoints({B})", 0, ""},
      {"controlPointVictoryPoints({a1})", 0, ""},
      {"controlPointsHeld({A})", 2, ""},
      {"controlPointsHeld({a1})", 0, ""},
      {"control({cp3})", 4294967296.0, ""},
      {"control({a1})", 4294967296.0, ""},
      // The turn counter.
      {"gameTurn()", 4, ""},
      // Existence.
      {"entityExists({a1})", 1, ""},
      {"entityExists(77)", 0, ""},
      {"originalEntityExists({a1})", 1, ""},
      {"originalEntityExists(77)", 0, ""},
      // Areas: stacked units count each once; a unit filling its neighbours counts next to an area.
      {"countUnitsOfSideInArea(\"North\", {A})", 2, ""},
      {"countUnitsOfSideInArea(\"Beside\", {A})", 1, ""},
      {"countUnitsOfSideInArea(\"Far\", {A})", 0, ""},
      {"countUnitsOfSideInArea(\"Far\", {B})", 1, ""},
      {"countUnitsOfSideInArea(\"Nowhere\", {A})", 0, "No such ScriptingArea: 'Nowhere'"},
      {"countUnitsOfSideInArea(\"Nowhere\", {a1})", 0, "No such side: {a1}"},
      {"unitOfSideInArea(\"North\", {A})", 1, ""},
      {"unitOfSideInArea(\"North\", {B})", 0, ""},
      {"unitOfSideInArea(\"Nowhere\", {B})", 0, "No such ScriptingArea: 'Nowhere'"},
      {"unitOfSideInArea(\"North\", 5)", 0, "No such side: 5"},
      {"countUnitsOfSideOnMap({A})", 3, ""},
      {"countUnitsOfSideOnMap({b1})", 0, "No such side: {b1}"},
      {"entityInArea(\"North\", {a2})", 1, ""},
      {"entityInArea(\"Beside\", {a3})", 1, ""},
      {"entityInArea(\"North\", {b1})", 0, ""},
      {"entityInArea(\"North\", {turns})", 0, ""},
      {"entityInArea(\"Nowhere\", {a1})", 0, "No such ScriptingArea: 'Nowhere'"},
      {"unoccupiedHexInArea(\"North\")", 1, ""},
      {"unoccupiedHexInArea(\"Nowhere\")", 0, ""},
      // Components.
      {"entityHasComponent({a1}, \"Quality\")", 1, ""},
      {"entityHasComponent({a2}, \"Quality\")", 0, ""},
      {"entityHasComponent(77, \"Quality\")", 0, ""},
      {"entityHasComponent({a1}, \"Qualit\")", 0, "No such component type: 'Qualit'"},
      {"hitPoints({a1})", 3, ""},
      {"hitPoints({turns})", 0, ""},
      {"isContained({a2})", 1, ""},
      {"isContained({a3})", 0, ""},
      {"isContained({a1})", 0, ""},
      {"movedThisPlayerTurn({a1})", 1, ""},
      {"movedThisPlayerTurn({a2})", 0, ""},
      {"movedThisPlayerTurn({b1})", 0, ""},
      {"countOfUnitsWithin({a1})", 1, ""},
      {"countOfUnitsWithin({a2})", 0, ""},
      {"closeCombatAttackedThisPlayerTurn({a1})", 1, ""},
      {"closeCombatAttackedThisPlayerTurn({a2})", 0, ""},
      {"rangedAttackedThisPlayerTurn({a1})", 0, ""},
      {"quality({a1})", 4, ""},
      {"quality({a2})", 2, ""},
      {"quality(77)", 2, ""},
      {"allegiance({turns})", 4294967296.0, ""},
      {"allegiance(77)", 4294967296.0, ""},
      // Trigger variables: the leading number, else 0.
      {"triggerVar(\"t\", \"n\")", -125, ""},
      {"triggerVar(\"t\", \"w\")", 0, ""},
      {"triggerVar(\"t\", \"huge\")", 0, ""},
      {"triggerVar(\"t\", \"unset\")", 0, ""},
      {"triggerVar(\"other\", \"n\")", 0, ""},
      // Action points.
      {"actionPoints({A})", 5, ""},
      {"actionPoints({a1})", 0, ""},
      {"randomActionPoints({A})", 3, ""},
      {"randomActionPoints({B})", 0, ""},
      {"scenarioPoints({A})", 9, ""},
      {"scenarioPoints({a1})", 0, ""},
      // Stacks: the unit and its stack mate in hex 0; a unit alone; an entity off the map.
      {"stackedEntities({a1})", 2, ""},
      {"stackedEntities({a3})", 1, ""},
      {"stackedEntities({turns})", 0, ""},
      {"stackedEntity({a3}, 0)", 0, ""},
      {"stackedEntity({a1}, 1)", 0, ""},
      {"stackedEntity({turns}, 0)", 0, ""},
      {"humanPlayer({A})", 0, ""},
      {"settingValue(\"no such setting\")", 0, ""},
  };
  for (const QueryCase& c : cases)
  {
    SCOPED_TRACE(c.expression);
    testsupport::LogLines log;
    EXPECT_EQ(eval(c.expression), c.expected);
    const std::string warning = withIds(c.warning, ids());
    if (warning.empty())
      EXPECT_TRUE(log.warnings().empty());
    else
      EXPECT_EQ(log.warnings(), std::vector<std::string>{warning});
  }
}

TEST_F(GameQueriesTest, ResultsCarryingIdsStayExactAndUnsigned)
{
  // Program-assigned ids start at 0x80000000: a float would round them, a signed conversion
  // would make them negative.
  ASSERT_GE(a2, 0x80000000u);
  ASSERT_NE(static_cast<double>(static_cast<float>(a2)), static_cast<double>(a2));
  EXPECT_EQ(eval("allegiance({a1})"), static_cast<double>(sideA));
  EXPECT_EQ(eval("phasingSide()"), static_cast<double>(sideB));
  EXPECT_EQ(eval("control({cp1})"), static_cast<double>(sideA));
  EXPECT_EQ(eval("stackedEntity({a1}, 0)"), static_cast<double>(a2));
  EXPECT_EQ(eval("stackedEntity({a2}, 0)"), static_cast<double>(a1));
  // An id read back from a query goes on naming the same entity.
  EXPECT_EQ(eval("hitPoints(stackedEntity({a1}, 0))"), 3.0);
  EXPECT_EQ(eval("allegiance({b1}) == {B}"), 1.0);
  // The no-entity id keeps the value scripts compare with.
  EXPECT_EQ(eval("allegiance(77) == 4294967296"), 1.0);
  EXPECT_EQ(eval("isContained(allegiance(77))"), 0.0);
}

TEST_F(GameQueriesTest, StackedEntityListsTheOthersInPositionOrder)
{
  const uint32_t a4 = unit(0, sideA);
  // Only units with an allegiance and a tree stack.
  const uint32_t marker = rules.entityInHex(0);
  rules.add<components::AllegianceComponent>(marker).side = sideA;
  EXPECT_EQ(eval("stackedEntities({a1})"), 3.0);
  EXPECT_EQ(eval("stackedEntity({a2}, 0)"), static_cast<double>(a1));
  EXPECT_EQ(eval("stackedEntity({a2}, 1)"), static_cast<double>(a4));
  EXPECT_EQ(eval("stackedEntity({a2}, 2)"), 0.0);
  EXPECT_EQ(eval("unoccupiedHexInArea(\"North\")"), 1.0);
  const uint32_t filler = unit(1, sideB);
  (void)filler;
  EXPECT_EQ(eval("unoccupiedHexInArea(\"North\")"), 0.0);
}

TEST_F(GameQueriesTest, NeighbourFillingCountsOnlyWithTheFlag)
{
  EXPECT_EQ(eval("entityInArea(\"Beside\", {a3})"), 1.0);
  rules.get<components::ObstructionComponent>(a3, components::Obstruction)->neighbourMask = 0;
  EXPECT_EQ(eval("entityInArea(\"Beside\", {a3})"), 0.0);
  EXPECT_EQ(eval("countUnitsOfSideInArea(\"Beside\", {A})"), 0.0);
}

// a2 rides in a1 on hex 0 of "North": as a transport's rider it is not counted beside the transport a
// player sees; linked to a unit that is no transport, to a transport of no unit or of the other side,
// it is counted on its own.
TEST_F(GameQueriesTest, ARiderInATransportIsCountedOnlyThroughItsTransport)
{
  struct Case
  {
    const char* carrier;
    bool transport;
    bool carrierIsAUnit;
    bool carrierOnTheSide;
    // Side A's units in "North" (a1, a2) and on the map (a1, a2, a3) as the queries count them.
    double inNorth;
    double onMap;
  };
  const Case cases[] = {
      {"a transport of the side", true, true, true, 1.0, 3.0},
      {"a unit that carries nobody", false, true, true, 2.0, 3.0},
      {"a transport without hit points", true, false, true, 1.0, 2.0},
      {"a transport of the other side", true, true, false, 1.0, 2.0},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.carrier);
    rules.get<components::ChildLinksComponent>(a1, components::ChildLinks)->transport = c.transport;
    rules.get<components::AllegianceComponent>(a1, components::Allegiance)->side =
        c.carrierOnTheSide ? sideA : sideB;
    if (c.carrierIsAUnit && rules.get<components::HitPointsComponent>(a1, components::HitPoints) == nullptr)
      rules.add<components::HitPointsComponent>(a1).current = 3;
    if (!c.carrierIsAUnit)
      rules.store.removeComponent(a1, components::HitPoints);
    EXPECT_EQ(eval("countUnitsOfSideInArea(\"North\", {A})"), c.inNorth);
    EXPECT_EQ(eval("unitOfSideInArea(\"North\", {A})"), 1.0);
    // The map still holds every unit of the side, riders included.
    EXPECT_EQ(eval("countUnitsOfSideOnMap({A})"), c.onMap);
  }
}

TEST_F(GameQueriesTest, WithoutAMapAreaAndSightQueriesAnswerZeroSilently)
{
  queries.clearWorld();
  testsupport::LogLines log;
  for (const char* expression :
       {"countUnitsOfSideInArea(\"North\", {A})", "unitOfSideInArea(\"North\", {A})",
        "countUnitsOfSideOnMap({A})", "entityInArea(\"North\", {a1})", "unoccupiedHexInArea(\"North\")",
        "canSeeEnemy({a1})", "countUnitsOfSideInArea(\"Nowhere\", {A})"})
  {
    EXPECT_EQ(eval(expression), 0.0) << expression;
  }
  EXPECT_TRUE(log.warnings().empty());
  // The side test still comes first.
  EXPECT_EQ(eval("countUnitsOfSideOnMap(5)"), 0.0);
  EXPECT_EQ(log.warnings(), std::vector<std::string>{"No such side: 5"});
}

TEST_F(GameQueriesTest, RandomAdvancesTheDie)
{
  gamerules::Die same;
  const double first = eval("random()");
  const double second = eval("random()");
  EXPECT_EQ(first, static_cast<double>(static_cast<float>(same.nextFraction())));
  EXPECT_EQ(second, static_cast<double>(static_cast<float>(same.nextFraction())));
  EXPECT_NE(first, second);
  EXPECT_GT(first, 0.0);
  EXPECT_LE(first, 1.0);
}

TEST_F(GameQueriesTest, HumanPlayerAsksWhichSidesTheComputerPlays)
{
  queries.setPlayerInfo([this](uint32_t side) { return side == sideB; }, nullptr);
  EXPECT_EQ(eval("humanPlayer({A})"), 1.0);
  EXPECT_EQ(eval("humanPlayer({B})"), 0.0);
  EXPECT_EQ(eval("humanPlayer({a1})"), 0.0);
}

TEST_F(GameQueriesTest, LeadingNumbersOfVariableTexts)
{
  const std::pair<const char*, double> cases[] = {{"7", 7.0},   {" +2.5x", 2.5}, {"-3e2", -300.0},
                                                  {"", 0.0},    {"x1", 0.0},     {"1e400", 0.0},
                                                  {"inf", 0.0}, {"nan", 0.0}};
  for (const auto& [text, expected] : cases)
    EXPECT_EQ(GameQueries::leadingNumber(text), expected) << text;
}

// Sight: side A's unit in hex 0 with vision 3; side B's own unit stands out of range in hex 23.
using CanSeeEnemyTest = GameQueriesTest;

TEST_F(CanSeeEnemyTest, SeesEnemiesWithinTheSmallerRangeOnly)
{
  EXPECT_EQ(eval("canSeeEnemy({a1})"), 0.0);
  const uint32_t near = unit(rules.at(2, 0), sideB);
  EXPECT_EQ(eval("canSeeEnemy({a1})"), 1.0);
  // The turn counter's sight range caps the unit's own.
  rules.get<components::TurnCounterComponent>(turns, components::TurnCounter)->sightRange = 1;
  EXPECT_EQ(eval("canSeeEnemy({a1})"), 0.0);
  rules.get<components::TurnCounterComponent>(turns, components::TurnCounter)->sightRange = 5;
  rules.get<components::VisionComponent>(a1, components::Vision)->range = 1;
  EXPECT_EQ(eval("canSeeEnemy({a1})"), 0.0);
  // Friends are no enemies, and the unit's own hex counts.
  rules.get<components::AllegianceComponent>(near, components::Allegiance)->side = sideA;
  rules.get<components::VisionComponent>(a1, components::Vision)->range = 3;
  EXPECT_EQ(eval("canSeeEnemy({a1})"), 0.0);
  const uint32_t beside = unit(0, sideB);
  (void)beside;
  EXPECT_EQ(eval("canSeeEnemy({a1})"), 1.0);
  // A unit whose side has no Side record sees nothing.
  EXPECT_EQ(eval("canSeeEnemy({turns})"), 0.0);
}

TEST_F(CanSeeEnemyTest, HillsBlockUnlessTheUnitIsRaised)
{
  // A ridge across column 1 between the unit in column 0 and the enemy in column 2.
  std::vector<staticmodel::testing::HexValues> values(kColumns * kRows);
  for (int32_t row = 0; row < kRows; ++row)
    values[static_cast<std::size_t>(rules.at(1, row))].elevation = 3;
  rules.makeWorld(kColumns, kRows, values);
  queries.setWorld(rules.world.get());
  unit(rules.at(2, 0), sideB);
  EXPECT_EQ(eval("canSeeEnemy({a1})"), 0.0);
  auto* position = rules.get<components::PositionComponent>(a1, components::Position);
  position->position.z = 0.3f;
  EXPECT_EQ(eval("canSeeEnemy({a1})"), 0.0);
  position->position.z = 0.34f;
  EXPECT_EQ(eval("canSeeEnemy({a1})"), 1.0);
}

// On open flat ground a unit sees an enemy exactly when it stands within range: the enemy is
// placed on every hex in turn, for viewers on even and odd rows, in the middle and at the edges
// and corners of the map, and for ranges from 0 to past the map's size.
TEST(CanSeeEnemyRangeTest, SeesExactlyTheHexesWithinRange)
{
  constexpr int32_t columns = 11;
  constexpr int32_t rows = 9;
  rulestest::RulesWorld rules;
  rules.makeWorld(columns, rows);
  components::BlueprintManager blueprints{rules.entityFactory};
  logic::CombatInfo combat{rules.store, blueprints, *rules.mod, rules.positions};
  core::Config config;
  gamerules::Die die;
  scripting::QueryManager registry;
  GameQueries queries{registry, rules.store, config, rules.positions, die, combat};
  queries.setWorld(rules.world.get());
  const auto unitOf = [&rules](int32_t hex, uint32_t side)
  {
    const uint32_t id = rules.entityInHex(hex);
    rules.add<components::AllegianceComponent>(id).side = side;
    rules.add<components::BehaviourTreeComponent>(id);
    return id;
  };
  const uint32_t own = rules.store.createEntity();
  rules.add<components::SideComponent>(own);
  const uint32_t other = rules.store.createEntity();
  rules.add<components::SideComponent>(other);
  const uint32_t viewer = unitOf(0, own);
  auto& vision = rules.add<components::VisionComponent>(viewer);
  const uint32_t enemy = unitOf(0, other);
  const auto moveTo = [&rules](uint32_t id, int32_t hex)
  {
    const engine::Vector2F centre = rules.world->gridGeometry().hexCentre(hex);
    rules.get<components::PositionComponent>(id, components::Position)->position = {centre.x, centre.y, 0.0f};
    rules.positions.invalidateOccupancy();
  };

  const std::pair<int32_t, int32_t> places[] = {{5, 4}, {5, 5},  {0, 0}, {10, 8},
                                                {0, 7}, {10, 1}, {3, 0}, {7, 8}};
  for (const auto& [column, row] : places)
  {
    const staticmodel::Hex* from = rules.world->hexAt(rules.at(column, row));
    moveTo(viewer, from->getIndex());
    for (const int32_t range : {0, 1, 2, 3, 5, 12})
    {
      vision.range = range;
      for (int32_t hex = 0; hex < columns * rows; ++hex)
      {
        moveTo(enemy, hex);
        const double expected = from->distanceTo(rules.world->hexAt(hex)) <= range ? 1.0 : 0.0;
        ASSERT_EQ(queries.canSeeEnemy(viewer), expected)
            << "viewer at (" << column << ", " << row << "), range " << range << ", enemy in hex " << hex;
      }
    }
  }
  queries.clearWorld();
}

} // namespace
