// Starting play after set-up, placing units by deployment orders and resigning.

#include "game/behaviours/GameFlowActions.h"

#include "game/components/CameraComponent.h"
#include "game/components/ChildLinksComponent.h"
#include "game/components/DeploymentComponent.h"
#include "game/components/HitPointsComponent.h"
#include "game/components/PositionComponent.h"
#include "game/components/VictoryPointsComponent.h"
#include "game/orders/BasicOrders.h"
#include "game/orders/DeploymentOrder.h"
#include "tests/game/behaviours/TurnRig.h"

#include <gtest/gtest.h>

namespace
{

using turntest::SIDE_A;
using turntest::SIDE_B;

using behaviours::NodeStatus;
namespace ev = scripting::events;

constexpr uint32_t SIDE_C = 3;

// Begins in set-up, state 0, with side A phasing and first in order. Tests that need a game in
// progress set state 1 themselves.
class GameFlowTest : public ::testing::Test
{
protected:
  GameFlowTest()
  {
    rig.side(SIDE_A);
    rig.side(SIDE_B);
    rig.turnEntity(0, SIDE_A);
    rig.counter().firstSide = SIDE_A;
  }
  // A unit of the side with hit points, worth the victory points.
  uint32_t unit(int32_t hex, uint32_t side, float victoryPoints = 0.0f)
  {
    const uint32_t id = rig.unit(hex, side);
    rig.rules.add<components::HitPointsComponent>(id).current = 3;
    rig.rules.add<components::VictoryPointsComponent>(id).value = victoryPoints;
    return id;
  }
  // Returns the component itself, so a test can keep the reference and watch deployed change when
  // the node runs.
  components::DeploymentComponent& deployment(uint32_t id, uint32_t turn, bool deployed)
  {
    auto& d = rig.rules.add<components::DeploymentComponent>(id);
    d.turn = turn;
    d.deployed = deployed;
    return d;
  }
  components::SideComponent& side(uint32_t id)
  {
    return *rig.rules.get<components::SideComponent>(id, components::Side);
  }

  turntest::TurnRig rig;
  behaviours::StartGameAction startGame{0};
  // Holds a pointer into rig, so rig has to stay declared above it.
  behaviours::DeploymentAction deploy{0, &rig.spawner};
  behaviours::ResignAction resign{0};
};

TEST_F(GameFlowTest, StartGameCountsInitialStrengthAndEntersDeploymentForUnitsDueOnTurnOne)
{
  unit(0, SIDE_A, 1.5f);
  unit(1, SIDE_A, 1.5f);
  deployment(unit(2, SIDE_A, 4.0f), 1, false); // waiting: not counted, due on turn 1
  deployment(unit(3, SIDE_A, 1.0f), 0, true);  // deployed: counted
  const uint32_t uncounted = unit(4, SIDE_B, 9.0f);
  // Takes this unit out of both totals for B, leaving one unit worth 2 points. If it were counted,
  // the 9 points would stand out at once.
  rig.rules.get<components::AllegianceComponent>(uncounted, components::Allegiance)->uncounted = true;
  unit(5, SIDE_B, 2.0f);
  // A left-over number that starting the game has to reset to 0.
  side(SIDE_A).spawnedUnitCount = 7;

  EXPECT_EQ(rig.tick(startGame, rig.turn), NodeStatus::Succeeded);
  EXPECT_EQ(rig.counter().state, 1u);
  // Three of A's four units count: the two on the map and the one already deployed. The one still
  // waiting, worth 4 points, is left out. Adding 1.5, 1.5 and 1.0 first and dropping the fraction
  // afterwards would give 4 points, so the expected 3 pins the cut after every addition.
  EXPECT_EQ(side(SIDE_A).initialUnitCount, 3);
  // 1.5 + 1.5 is kept whole after each addition: 1, then 2.5 -> 2, then 3.
  EXPECT_EQ(side(SIDE_A).initialUnitVictoryPoints, 3);
  EXPECT_EQ(side(SIDE_A).spawnedUnitCount, 0);
  EXPECT_EQ(side(SIDE_B).initialUnitCount, 1);
  EXPECT_EQ(side(SIDE_B).initialUnitVictoryPoints, 2);
  EXPECT_EQ(rig.takeRaised(), (std::vector<int32_t>{ev::StartGame, ev::EnterDeployment}));
  EXPECT_EQ(rig.counter().deploymentPhase, 1u);

  // Play has started: a second start fails and changes nothing.
  EXPECT_EQ(rig.tick(startGame, rig.turn), NodeStatus::Failed);
  EXPECT_TRUE(rig.takeRaised().empty());
}

TEST_F(GameFlowTest, StartGameWithoutDueUnitsStaysOutOfDeployment)
{
  // Neither unit opens the deployment: A's is due only on turn 2, and B's is due on turn 1 but B
  // is not the phasing side.
  deployment(unit(2, SIDE_A), 2, false);
  deployment(unit(3, SIDE_B), 1, false);
  EXPECT_EQ(rig.tick(startGame, rig.turn), NodeStatus::Succeeded);
  EXPECT_EQ(rig.takeRaised(), (std::vector<int32_t>{ev::StartGame}));
  EXPECT_EQ(rig.counter().deploymentPhase, 0u);
}

TEST_F(GameFlowTest, StartGameGivesEverySideWithoutACameraOneAtTheMapCentre)
{
  // Gives B a camera in advance, with a value of 2 to tell it from the new ones, which get 1.
  const uint32_t existing = rig.rules.store.createEntity();
  rig.rules.store.addComponent(std::make_unique<components::CameraComponent>(2.0f), existing);
  rig.rules.add<components::AllegianceComponent>(existing).side = SIDE_B;

  ASSERT_EQ(rig.tick(startGame, rig.turn), NodeStatus::Succeeded);
  std::map<uint32_t, int> camerasPerSide;
  for (const auto& [id, component] : rig.rules.store.componentMap(components::Camera))
  {
    // Every camera must have an allegiance, as the lookup is dereferenced directly.
    const uint32_t sideOf = rig.rules.get<components::AllegianceComponent>(id, components::Allegiance)->side;
    ++camerasPerSide[sideOf];
    if (id != existing)
    {
      EXPECT_EQ(static_cast<components::CameraComponent*>(component.get())->value, 1.0f);
      const auto& grid = rig.rules.world->gridGeometry();
      const engine::Vector3F& at =
          rig.rules.get<components::PositionComponent>(id, components::Position)->position;
      EXPECT_FLOAT_EQ(at.x, (grid.lowerCorner().x + grid.upperCorner().x) / 2);
      EXPECT_FLOAT_EQ(at.y, (grid.lowerCorner().y + grid.upperCorner().y) / 2);
    }
  }
  // Comparing the whole map catches both faults at once: a side left without a camera, and a
  // second camera for B.
  EXPECT_EQ(camerasPerSide, (std::map<uint32_t, int>{{SIDE_A, 1}, {SIDE_B, 1}}));
}

TEST_F(GameFlowTest, StartGameFailsDuringDeployment)
{
  // With a deployment under way the start is refused and the game stays in state 0.
  rig.counter().deploymentPhase = 1;
  EXPECT_EQ(rig.tick(startGame, rig.turn), NodeStatus::Failed);
  EXPECT_EQ(rig.counter().state, 0u);
}

// Replaces the map with one that has a single deploy point, on hex (3, 1) and facing west. The
// tests place their units afterwards, so these stand on the new map.
class DeploymentActionTest : public GameFlowTest
{
protected:
  DeploymentActionTest()
  {
    staticmodel::testing::WorldParts parts;
    staticmodel::Deployment point;
    point.id = 0;
    point.name = "deploy-east";
    const engine::Vector2F centre = staticmodel::World::hexCentre(3, 1);
    point.position = engine::Vector3F(centre.x, centre.y, 0.0f);
    point.facing = engine::Vector2F(-1.0f, 0.0f);
    parts.deployments[0] = point;
    rig.remakeWorld(6, 6, {}, std::move(parts));
  }
  void order(uint32_t unit, int32_t hex)
  {
    rig.tree(unit).order = std::make_shared<orders::DeploymentOrder>(unit, 0, hex);
  }
  engine::Vector3F positionOf(uint32_t id)
  {
    return rig.rules.get<components::PositionComponent>(id, components::Position)->position;
  }
};

TEST_F(DeploymentActionTest, UnitTakesTheFacingOfADeployPointOnlyOnItsHex)
{
  struct Case
  {
    int32_t hex;
    float facingX;
  };
  // The first hex carries the deploy point, so the unit takes its facing with x = -1. The second
  // has none, so the unit keeps the (0, 1) it was given below and x stays 0.
  for (const Case& c : {Case{rig.rules.at(3, 1), -1.0f}, Case{rig.rules.at(4, 4), 0.0f}})
  {
    SCOPED_TRACE(c.hex);
    const uint32_t id = unit(0, SIDE_A);
    rig.rules.get<components::FacingComponent>(id, components::Facing)->direction =
        engine::Vector2F(0.0f, 1.0f);
    auto& d = deployment(id, 0, false);
    order(id, c.hex);
    EXPECT_EQ(rig.tick(deploy, id), NodeStatus::Succeeded);
    EXPECT_EQ(rig.rules.positions.hexIndexOfEntity(id), c.hex);
    EXPECT_EQ(rig.rules.get<components::FacingComponent>(id, components::Facing)->direction.x, c.facingX);
    EXPECT_TRUE(d.deployed);
    EXPECT_EQ(rig.tree(id).order, nullptr);
    EXPECT_EQ(rig.count(ev::Deployment), 1);
    // Empties the record, so that the next case again counts exactly one Deployment event.
    rig.takeRaised();
  }
}

TEST_F(DeploymentActionTest, LinkedChildMovesWithItsParent)
{
  const uint32_t parent = unit(0, SIDE_A);
  // The child starts on the parent's hex and is given no order, so only the link can carry it
  // along.
  const uint32_t child = rig.rules.entityInHex(0);
  auto& links = rig.rules.add<components::ChildLinksComponent>(parent);
  links.links.push_back(components::ChildLink{});
  links.links.back().entity = child;
  order(parent, rig.rules.at(2, 2));
  ASSERT_EQ(rig.tick(deploy, parent), NodeStatus::Succeeded);
  const engine::Vector3F p = positionOf(parent);
  const engine::Vector3F c = positionOf(child);
  EXPECT_FLOAT_EQ(p.x, c.x);
  EXPECT_FLOAT_EQ(p.y, c.y);
  EXPECT_EQ(rig.rules.positions.hexIndexOfEntity(child), rig.rules.at(2, 2));
}

TEST_F(DeploymentActionTest, OtherOrdersFailAndEveryOrderIsConsumed)
{
  const uint32_t id = unit(0, SIDE_A);
  // The node accepts nothing but a deployment order. Any other kind fails and is still removed
  // from the tree.
  rig.tree(id).order = std::make_shared<orders::EndTurnOrder>(id);
  EXPECT_EQ(rig.tick(deploy, id), NodeStatus::Failed);
  EXPECT_EQ(rig.tree(id).order, nullptr);

  // A unit without a Position cannot be placed: not applicable, nothing raised.
  const uint32_t nowhere = rig.rules.store.createEntity();
  // A behaviour tree is all this entity gets, enough to hold an order but not to be placed.
  rig.rules.add<components::BehaviourTreeComponent>(nowhere);
  order(nowhere, rig.rules.at(2, 2));
  EXPECT_EQ(rig.tick(deploy, nowhere), NodeStatus::NotApplicable);
  EXPECT_EQ(rig.tree(nowhere).order, nullptr);

  // A hex off the map is refused the same way, the unit staying where it was.
  order(id, 999);
  // positionOf() returns a copy, so this value is not affected by what the tick does.
  const engine::Vector3F before = positionOf(id);
  EXPECT_EQ(rig.tick(deploy, id), NodeStatus::NotApplicable);
  EXPECT_EQ(positionOf(id).x, before.x);
  EXPECT_EQ(rig.count(ev::Deployment), 0);
}

TEST_F(GameFlowTest, ResignationEndsTheGameWhenOneSideIsLeft)
{
  rig.side(SIDE_C);
  rig.counter().state = 1;
  // The resignation takes effect although the node fails. Failed only says that the game goes on,
  // as B and C are both still playing.
  EXPECT_EQ(rig.tick(resign, rig.turn), NodeStatus::Failed);
  EXPECT_TRUE(side(SIDE_A).resigned);
  EXPECT_EQ(rig.counter().state, 1u);

  // Resigning applies to the phasing side and does not pass the turn, so the test hands it to B by
  // hand. After B resigns, C is the only side left and becomes the winner.
  rig.counter().phasingSide = SIDE_B;
  EXPECT_EQ(rig.tick(resign, rig.turn), NodeStatus::Succeeded);
  EXPECT_EQ(rig.counter().state, 2u);
  EXPECT_EQ(rig.counter().winnerSide, SIDE_C);
  EXPECT_EQ(rig.takeRaised(), (std::vector<int32_t>{ev::GameOver}));

  // Only during play.
  EXPECT_EQ(rig.tick(resign, rig.turn), NodeStatus::Failed);
}

} // namespace
