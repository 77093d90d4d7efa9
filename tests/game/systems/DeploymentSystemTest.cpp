// Reinforcements arrive on their named deployment points at the start of their side's turn and after
// completed moves, fall back to a search outward from the points when enemies block them, and the
// markers of the names show on the turn before an arrival.

#include "game/systems/DeploymentSystem.h"

#include "game/components/BlueprintManager.h"
#include "game/components/DeploymentComponent.h"
#include "game/components/FacingComponent.h"
#include "game/components/ObstructionComponent.h"
#include "game/components/StaticDrawComponent.h"
#include "game/components/TurnCounterComponent.h"
#include "game/gamerules/MovementAbility.h"
#include "game/gamerules/base/Die.h"
#include "game/logic/EntityInfo.h"
#include "game/replay/ReplaySystem.h"
#include "game/utils/InternedString.h"
#include "tests/game/systems/MapGameSupport.h"
#include "tests/support/LogLines.h"
#include "tests/support/RecordingReplaySystem.h"

#include <gtest/gtest.h>

#include <set>

namespace
{

using systemstest::SIDE_A;
using systemstest::SIDE_B;

using components::ComponentType;

constexpr uint32_t TURN = 3;
constexpr uint32_t MARKER = 40;
constexpr int32_t COLUMNS = 5;

// Lets a unit enter any hex in which no unit with hit points stands, and remembers every hex asked.
class OccupancyAbility : public gamerules::MovementAbility
{
public:
  OccupancyAbility(state::EntityManager& store, logic::PositionInfo& positions)
      : store_(store), positions_(positions)
  {
  }
  gamerules::StepResult stepResult(const gamerules::MoverContext& context,
                                   gamerules::StepNote& note) const override
  {
    note = gamerules::StepNote::None;
    asked.push_back(context.toHex);
    std::vector<uint32_t> there;
    positions_.entitiesInHex(context.toHex, uint64_t{1} << components::HitPoints, there);
    return there.empty() ? gamerules::StepResult::Enter : gamerules::StepResult::Blocked;
  }
  gamerules::StepResult terrainStepResult(const staticmodel::InterpenetrationType*, int32_t, int32_t,
                                          const staticmodel::World&, bool,
                                          const components::ChildLinksComponent*) const override
  {
    return gamerules::StepResult::Enter;
  }
  gamerules::MovementAbilityType abilityType() const override { return gamerules::MovementAbilityType::Land; }
  mutable std::vector<int32_t> asked;

private:
  state::EntityManager& store_;
  logic::PositionInfo& positions_;
};

staticmodel::Deployment point(int32_t id, const std::string& name, engine::Vector3F position,
                              engine::Vector2F facing = {1.0f, 0.0f})
{
  staticmodel::Deployment d;
  d.id = id;
  d.name = name;
  d.position = position;
  d.facing = facing;
  return d;
}

engine::Vector3F centreOf(int32_t hex)
{
  return engine::Vector3F(staticmodel::World::hexCentre(hex % COLUMNS, hex / COLUMNS).x,
                          staticmodel::World::hexCentre(hex % COLUMNS, hex / COLUMNS).y, 0.0f);
}

// Points "north-1" at hex 2, "north-2" at hex 7, "ford" at hex 12, "far" off the map and "lone" at
// hex 20; the name "ford" has a marker.
staticmodel::testing::WorldParts parts()
{
  staticmodel::testing::WorldParts p;
  p.deployments[0] = point(0, "north-1", centreOf(2));
  p.deployments[1] = point(1, "north-2", centreOf(7));
  p.deployments[2] = point(2, "ford", centreOf(12), {0.0f, -1.0f});
  p.deployments[3] = point(3, "far-away", engine::Vector3F(-50.0f, -50.0f, 0.0f));
  p.deployments[4] = point(4, "far-lone", centreOf(20));
  p.deploymentFlags["ford"] = static_cast<int32_t>(MARKER);
  return p;
}

class DeploymentSystemTest : public ::testing::Test
{
protected:
  DeploymentSystemTest()
  {
    game.systemManager.addSystem(&system);
    game.addSide(SIDE_A, "red");
    game.addSide(SIDE_B, "blue");
    auto& counter = game.add<components::TurnCounterComponent>(TURN);
    counter.gameTurn = 1;
    counter.phasingSide = SIDE_A;
    system.scenarioLoaded(*game.world);
  }

  // A unit of the side waiting off the map for the named points from the turn.
  uint32_t waiting(uint32_t id, uint32_t side, const std::string& name, uint32_t turn = 1, bool mobile = true)
  {
    game.addUnit(id, side, -1);
    game.place(id, engine::Vector3F(-100.0f, -100.0f, 0.0f));
    game.add<components::ObstructionComponent>(id);
    game.add<components::FacingComponent>(id).direction = engine::Vector2F(0.0f, 1.0f);
    auto& deployment = game.add<components::DeploymentComponent>(id);
    deployment.turn = turn;
    deployment.arrivalArea = z2d::utils::InternedString::internString(name);
    game.get<components::MobilityComponent>(id, components::Mobility)->movementAbility =
        mobile ? &ability : nullptr;
    return id;
  }
  int32_t hexOf(uint32_t id) { return game.positions.hexIndexOfEntity(id); }
  components::TurnCounterComponent& counter()
  {
    return *game.get<components::TurnCounterComponent>(TURN, components::TurnCounter);
  }
  void startTurn() { game.events.raise(scripting::EventData(scripting::events::StartTurn)); }
  void moveCompleted() { game.events.raise(scripting::EventData(scripting::events::MoveCompleted)); }

  systemstest::MapGame game{COLUMNS, 5, parts()};
  OccupancyAbility ability{game.store, game.positions};
  components::BlueprintManager blueprints{game.entityFactory};
  testsupport::RecordingReplaySystem replay{game.store, game.entityFactory, blueprints, game.map.mod(),
                                            game.positions};
  logic::EntityInfo entityInfo{game.store, replay, game.positions, game.map.mod(), blueprints, game.events};
  gamerules::Die die;
  systems::DeploymentSystem system{game.events, game.store, game.positions, entityInfo, die};
};

TEST_F(DeploymentSystemTest, TurnStartPlacesOnePerPointAndMovesAddOneMore)
{
  // "north" names two points: both units arrive at once, facing the points' way.
  waiting(10, SIDE_A, "north");
  waiting(11, SIDE_A, "north");
  // "ford" has one point: only the first unit arrives at the turn start.
  waiting(12, SIDE_A, "ford");
  waiting(13, SIDE_A, "ford");
  startTurn();
  EXPECT_EQ((std::set<int32_t>{hexOf(10), hexOf(11)}), (std::set<int32_t>{2, 7}));
  EXPECT_EQ(hexOf(12), 12);
  EXPECT_EQ(hexOf(13), -1);
  EXPECT_EQ(game.get<components::FacingComponent>(12, components::Facing)->direction.y, -1.0f);
  EXPECT_TRUE(game.get<components::DeploymentComponent>(12, components::Deployment)->deployed);
  EXPECT_EQ(game.count(scripting::events::Deployment), 3);

  // The point is held by a friend: the second unit waits, without a log line, until it is free.
  moveCompleted();
  EXPECT_EQ(hexOf(13), -1);
  game.place(12, game.centre(0));
  moveCompleted();
  EXPECT_EQ(hexOf(13), 12);
}

TEST_F(DeploymentSystemTest, AfterAMoveOnlyOneUnitPerNameArrives)
{
  waiting(10, SIDE_A, "north");
  waiting(11, SIDE_A, "north");
  moveCompleted();
  EXPECT_EQ((hexOf(10) >= 0) + (hexOf(11) >= 0), 1);
  moveCompleted();
  EXPECT_TRUE(hexOf(10) >= 0 && hexOf(11) >= 0);
}

TEST_F(DeploymentSystemTest, EnemyOnThePointSendsTheUnitToTheFirstFreeNeighbour)
{
  testsupport::LogLines log;
  game.addUnit(20, SIDE_B, 12);
  waiting(10, SIDE_A, "ford");
  startTurn();
  // Neighbours of hex 12 are tried in direction order; the first one free takes the unit.
  const staticmodel::Hex* expected = game.world->hexAt(12)->getNeighbour(0);
  ASSERT_NE(expected, nullptr);
  EXPECT_EQ(hexOf(10), expected->getIndex());
  EXPECT_EQ(log.at(LOG_LEVEL_INFO),
            (std::vector<std::string>{"Allowing alternative reinforcement hex for entity 10"}));
}

TEST_F(DeploymentSystemTest, OnlyThePhasingSidesDueUnitsArrive)
{
  struct Case
  {
    const char* name;
    uint32_t side;
    uint32_t turn;
    bool placed;
  };
  for (const Case& c : {Case{"other side", SIDE_B, 1, false}, Case{"due later", SIDE_A, 2, false},
                        Case{"due from turn 0", SIDE_A, 0, true}, Case{"due now", SIDE_A, 1, true}})
  {
    SCOPED_TRACE(c.name);
    const uint32_t id = 50 + c.turn + c.side * 10;
    waiting(id, c.side, "lone", c.turn);
    startTurn();
    EXPECT_EQ(hexOf(id) == 20, c.placed);
    game.store.destroyEntity(id, systems::RemovalReason::Removed);
  }
}

TEST_F(DeploymentSystemTest, OffMapPointIsRefusedWithoutAskingTheRulesAboutIt)
{
  // "far" names a point off the map and one at hex 20; whichever the die draws first, the unit ends
  // on hex 20 and the rules were never asked about a hex that does not exist.
  for (uint32_t seed : {1u, 2u, 3u, 4u})
  {
    SCOPED_TRACE(seed);
    die.restoreStateText(std::to_string(seed));
    ability.asked.clear();
    const uint32_t id = 60 + seed;
    waiting(id, SIDE_A, "far");
    startTurn();
    EXPECT_EQ(hexOf(id), 20);
    for (int32_t hex : ability.asked)
    {
      EXPECT_TRUE(hex >= 0 && hex < game.world->hexCount()) << hex;
    }
    game.store.destroyEntity(id, systems::RemovalReason::Removed);
  }
}

TEST_F(DeploymentSystemTest, NameWithoutPointsWarnsAndTheUnitWaits)
{
  testsupport::LogLines log;
  waiting(10, SIDE_A, "nowhere");
  startTurn();
  EXPECT_EQ(hexOf(10), -1);
  EXPECT_EQ(log.at(LOG_LEVEL_WARNING), (std::vector<std::string>{"No deployments named 'nowhere'"}));
}

TEST_F(DeploymentSystemTest, SameDieStateGivesTheSamePoints)
{
  std::vector<int32_t> first;
  for (int run = 0; run < 2; ++run)
  {
    die.restoreStateText("12345");
    waiting(10, SIDE_A, "north");
    moveCompleted();
    first.push_back(hexOf(10));
    game.store.destroyEntity(10, systems::RemovalReason::Removed);
  }
  EXPECT_EQ(first[0], first[1]);
  EXPECT_GE(first[0], 0);
}

TEST_F(DeploymentSystemTest, MarkerShowsOnTheTurnBeforeAnArrivalAndHidesAfterIt)
{
  auto& marker = game.add<components::StaticDrawComponent>(MARKER);
  marker.hidden = true;
  marker.refresh = false;
  // Side B's unit due on turn 2: the marker follows it although side A is phasing.
  waiting(10, SIDE_B, "ford", 2);
  game.events.raise(scripting::EventData(scripting::events::StartGame));
  EXPECT_FALSE(marker.hidden);
  EXPECT_TRUE(marker.refresh);

  counter().gameTurn = 2;
  counter().phasingSide = SIDE_B;
  startTurn();
  EXPECT_EQ(hexOf(10), 12);
  EXPECT_TRUE(marker.hidden);
}

} // namespace
