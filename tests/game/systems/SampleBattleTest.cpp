// The sample river-crossing scenario played from its start: the turn entity's tree starts the game,
// scripted EndTurn orders pass two full game turns, the reinforcement arrives on its point on turn 2,
// and the control point keeps its holder with nobody near it.

#include "game/components/DeploymentComponent.h"
#include "game/components/TurnCounterComponent.h"
#include "game/core/log/Logger.h"
#include "game/core/shell/GameRoot.h"
#include "game/orders/BasicOrders.h"
#include "tests/game/state/AllComponentFactories.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{

namespace ev = scripting::events;

constexpr uint32_t REINFORCEMENT = 16;
constexpr uint32_t CONTROL_POINT = 30;

class SampleBattle : public ::testing::Test
{
protected:
  SampleBattle()
  {
    game.events.subscribeAll(
        [this](const scripting::EventData* event)
        {
          // The sight updates that follow each flow event are watched apart from the flow itself.
          if (event->event == ev::FogOfWarChange)
          {
            fogChanges.push_back(static_cast<const scripting::EventDataU*>(event)->arg0);
          }
          else if (event->event != ev::ActionStarted && event->event != ev::ActionCompleted)
          {
            raised.push_back(event->event);
          }
        });
  }

  components::TurnCounterComponent& counter()
  {
    return *static_cast<components::TurnCounterComponent*>(
        game.store.componentMap(components::TurnCounter).begin()->second.get());
  }
  uint32_t turnEntity() { return game.store.componentMap(components::TurnCounter).begin()->first; }
  // Steps until no tree is acting any more (at most a simulated second).
  void settle()
  {
    for (int i = 0; i < 60; ++i)
    {
      game.runFrames(1);
    }
  }
  void endTurn()
  {
    auto* tree = static_cast<components::BehaviourTreeComponent*>(
        game.store.getComponent(turnEntity(), components::BehaviourTree));
    ASSERT_NE(tree, nullptr);
    tree->order = std::make_shared<orders::EndTurnOrder>(turnEntity());
    settle();
  }
  std::vector<int32_t> take()
  {
    std::vector<int32_t> taken;
    taken.swap(raised);
    return taken;
  }

  // The sample mod logs while it is read.
  bool logging = []
  {
    logger_initConsoleLogger(stderr);
    return true;
  }();
  statetest::SampleModBundle bundle;
  core::Config config;
  // The game as the composition root builds it.
  core::GameServices game{bundle.sides, bundle.mod, config};
  std::vector<int32_t> raised;
  std::vector<uint32_t> fogChanges;
};

TEST_F(SampleBattle, StartGameThenTwoFullTurnsWithAReinforcementOnTurnTwo)
{
  ASSERT_TRUE(game.startScenario(std::string(TARVEL_BUNDLE_DIR) +
                                 "/data/scenarios/campaign-danube/crossing/state.json"));
  // Starting a new game raises PreGameStart before play.
  EXPECT_EQ(take(), (std::vector<int32_t>{ev::PreGameStart}));
  ASSERT_EQ(counter().state, 0u);
  EXPECT_EQ(static_cast<components::AllegianceComponent*>(
                game.store.getComponent(CONTROL_POINT, components::Allegiance))
                ->side,
            1u);

  // The turn tree starts the game on its own in the first step.
  settle();
  EXPECT_EQ(counter().state, 1u);
  EXPECT_EQ(counter().gameTurn, 1);
  EXPECT_EQ(counter().phasingSide, 0u);
  EXPECT_EQ(take(), (std::vector<int32_t>{ev::StartGame}));
  // Starting the game works out what each side sees and tells both sides.
  EXPECT_EQ(fogChanges, (std::vector<uint32_t>{0, 1}));
  // A camera for each side.
  EXPECT_EQ(game.store.componentMap(components::Camera).size(), 2u);

  endTurn();
  EXPECT_EQ(counter().phasingSide, 1u);
  EXPECT_EQ(counter().gameTurn, 1);
  EXPECT_EQ(take(), (std::vector<int32_t>{ev::EndTurn, ev::StartTurn}));

  // Turn 2 of side 0: its reinforcement arrives on the bridgehead, facing east.
  EXPECT_EQ(game.positions.hexIndexOfEntity(REINFORCEMENT), -1);
  endTurn();
  EXPECT_EQ(counter().phasingSide, 0u);
  EXPECT_EQ(counter().gameTurn, 2);
  // Side 0 has a unit due: it enters deployment; the reinforcement is placed by the deployment
  // system's StartTurn handler, which the bus calls before the recorder hears StartTurn.
  EXPECT_EQ(take(), (std::vector<int32_t>{ev::EndTurn, ev::EndGameTurn, ev::EnterDeployment,
                                          ev::StartGameTurn, ev::Deployment, ev::StartTurn}));
  const staticmodel::Hex* bridgehead = game.world()->hexAtPosition(12.1244f, 7.0f, 0.0f);
  ASSERT_NE(bridgehead, nullptr);
  EXPECT_EQ(game.positions.hexIndexOfEntity(REINFORCEMENT), bridgehead->getIndex());
  EXPECT_TRUE(static_cast<components::DeploymentComponent*>(
                  game.store.getComponent(REINFORCEMENT, components::Deployment))
                  ->deployed);

  endTurn();
  endTurn();
  EXPECT_EQ(counter().phasingSide, 0u);
  EXPECT_EQ(counter().gameTurn, 3);
  EXPECT_EQ(take(), (std::vector<int32_t>{ev::EndTurn, ev::StartTurn, ev::EndTurn, ev::EndGameTurn,
                                          ev::StartGameTurn, ev::StartTurn}));
  EXPECT_TRUE(counter().actingEntities.empty());
  EXPECT_EQ(static_cast<components::AllegianceComponent*>(
                game.store.getComponent(CONTROL_POINT, components::Allegiance))
                ->side,
            1u);
}

} // namespace
