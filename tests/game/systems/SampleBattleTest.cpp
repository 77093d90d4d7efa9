// The sample river-crossing scenario played from its start: the turn entity's tree starts the game,
// EndTurn orders pass two full game turns, the reinforcement arrives on its point on turn 2, and the
// control point keeps its holder with nobody near it; then the same with orders given through the
// sides' order lists: a battalion boards the supply wagon, which carries it and the grenadiers east.

#include "game/components/DeploymentComponent.h"
#include "game/components/ParentLinkComponent.h"
#include "game/components/TurnCounterComponent.h"
#include "game/core/log/Logger.h"
#include "game/shell/GameRoot.h"
#include "game/orders/BasicOrders.h"
#include "game/orders/PossibleOrders.h"
#include "tests/game/state/AllComponentFactories.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <vector>

namespace
{

namespace ev = scripting::events;

constexpr uint32_t REINFORCEMENT = 16;
constexpr uint32_t CONTROL_POINT = 30;

// The scenario's computer side, played by hand here: it gives no order of its own.
class HandPlayedSide final : public core::ComputerPlayer
{
public:
  void scenarioLoaded() override {}
};

core::GameRootOptions playedByHand()
{
  core::GameRootOptions options;
  options.computerPlayers = [](uint32_t, orders::PossibleOrders&)
  { return std::make_unique<HandPlayedSide>(); };
  return options;
}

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
  // The game as the composition root builds it, every side's orders given by the test.
  core::GameServices game{bundle.sides, bundle.mod, config, playedByHand()};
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

namespace
{

constexpr uint32_t LINE_INFANTRY = 10;
constexpr uint32_t WAGON = 14;
constexpr uint32_t GRENADIERS = 15;
constexpr uint32_t DRAGOONS = 21;

// The battle played by orders given as a player gives them: each passes the side's order list and its
// gate, and the trees carry it out over the following steps.
class ScriptedBattle : public SampleBattle
{
protected:
  ScriptedBattle()
  {
    game.events.subscribeAll(
        [this](const scripting::EventData* event)
        {
          if (event->event == ev::LoadUnit)
          {
            const auto& load = static_cast<const scripting::EventDataUU&>(*event);
            loads.push_back({load.arg0, load.arg1});
          }
        });
  }
  // Gives the order of that description from the unit's list; false when the list does not offer it.
  bool order(uint32_t side, uint32_t unit, const std::string& description)
  {
    orders::PossibleOrders* list = game.players.possibleOrdersOf(side);
    if (list == nullptr)
    {
      return false;
    }
    list->selectEntity(unit);
    for (const auto& possible : list->orders())
    {
      if (possible->order->describe() == description)
      {
        list->issueOrder(possible->order);
        list->selectEntity(state::NO_ENTITY);
        settle();
        return true;
      }
    }
    list->selectEntity(state::NO_ENTITY);
    return false;
  }
  int32_t hexOf(uint32_t unit) { return game.positions.hexIndexOfEntity(unit); }
  uint32_t parentOf(uint32_t unit)
  {
    const auto* link = static_cast<const components::ParentLinkComponent*>(
        game.store.getComponent(unit, components::ParentLink));
    return link != nullptr ? link->parent : state::NO_ENTITY;
  }
  int count(const std::vector<int32_t>& events, int32_t event)
  {
    return static_cast<int>(std::count(events.begin(), events.end(), event));
  }

  std::vector<std::pair<uint32_t, uint32_t>> loads;
};

TEST_F(ScriptedBattle, StartDeploymentAndTwoFullTurnsOfOrders)
{
  ASSERT_TRUE(game.startScenario(std::string(TARVEL_BUNDLE_DIR) +
                                 "/data/scenarios/campaign-danube/crossing/state.json"));
  settle();
  ASSERT_EQ(counter().state, 1u);
  take();

  // Turn 1, side 0: the line battalion marches onto the wagon and boards it beside the grenadiers.
  ASSERT_EQ(hexOf(WAGON), 60);
  ASSERT_TRUE(order(0, LINE_INFANTRY, "Move 10 to 60"));
  EXPECT_EQ(hexOf(LINE_INFANTRY), 60);
  EXPECT_EQ(parentOf(LINE_INFANTRY), WAGON);
  EXPECT_EQ(loads, (std::vector<std::pair<uint32_t, uint32_t>>{{LINE_INFANTRY, WAGON}}));
  std::vector<int32_t> events = take();
  EXPECT_EQ(count(events, ev::LoadUnit), 1);
  EXPECT_GE(count(events, ev::ChangeHexes), 1);

  // The wagon carries both units east.
  ASSERT_TRUE(order(0, WAGON, "Move 14 to 63"));
  EXPECT_EQ(hexOf(WAGON), 63);
  EXPECT_EQ(hexOf(GRENADIERS), 63);
  EXPECT_EQ(hexOf(LINE_INFANTRY), 63);
  take();

  endTurn();
  EXPECT_EQ(counter().phasingSide, 1u);
  EXPECT_EQ(counter().gameTurn, 1);
  EXPECT_EQ(take(), (std::vector<int32_t>{ev::EndTurn, ev::StartTurn}));
  EXPECT_FALSE(order(0, WAGON, "Move 14 to 64")) << "side 0 is not phasing";

  // Side 1 moves its dragoons.
  const int32_t dragoonsTo = hexOf(DRAGOONS) - 1;
  ASSERT_TRUE(order(1, DRAGOONS, "Move 21 to " + std::to_string(dragoonsTo)));
  EXPECT_EQ(hexOf(DRAGOONS), dragoonsTo);
  take();

  // Turn 2: side 0's reinforcement deploys, and the wagon goes on.
  endTurn();
  EXPECT_EQ(counter().gameTurn, 2);
  EXPECT_EQ(counter().phasingSide, 0u);
  EXPECT_EQ(take(), (std::vector<int32_t>{ev::EndTurn, ev::EndGameTurn, ev::EnterDeployment,
                                          ev::StartGameTurn, ev::Deployment, ev::StartTurn}));
  EXPECT_NE(hexOf(REINFORCEMENT), -1);
  ASSERT_TRUE(order(0, WAGON, "Move 14 to 65"));
  EXPECT_EQ(hexOf(WAGON), 65);
  EXPECT_EQ(hexOf(GRENADIERS), 65);
  EXPECT_EQ(hexOf(LINE_INFANTRY), 65);
  EXPECT_EQ(parentOf(GRENADIERS), WAGON);
  EXPECT_EQ(parentOf(LINE_INFANTRY), WAGON);

  endTurn();
  endTurn();
  EXPECT_EQ(counter().gameTurn, 3);
  EXPECT_EQ(counter().phasingSide, 0u);
  EXPECT_TRUE(counter().actingEntities.empty());
}

} // namespace
