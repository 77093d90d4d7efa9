// The sample orchard skirmish played headless with its trigger script: the turn entity's tree starts
// the game and scripted EndTurn orders pass the turns; the script's triggers read the battle through
// the queries and change it through the commands (a message, reinforcements spawned into the
// orchard, objectives, victory), and once the game is over no trigger fires any more.

#include "game/components/AllegianceComponent.h"
#include "game/components/BehaviourTreeComponent.h"
#include "game/components/ObjectiveComponent.h"
#include "game/components/ScriptComponent.h"
#include "game/components/TurnCounterComponent.h"
#include "game/logic/EntityInfo.h"
#include "game/menuui/WindowManager.h"
#include "game/orders/BasicOrders.h"
#include "game/scripting/commands/StateCommands.h"
#include "game/systems/BehaviourTreeSystem.h"
#include "game/systems/ControlPointSystem.h"
#include "game/systems/DeploymentSystem.h"
#include "game/systems/ScriptUISystem.h"
#include "tests/game/state/LoadedGame.h"
#include "tests/support/LogLines.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{

using namespace components;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

namespace ev = scripting::events;

constexpr uint32_t FRENCH_OBJECTIVE = 40;
constexpr uint32_t ALLIED_OBJECTIVE = 41;

class ScriptedBattle : public ::testing::Test
{
protected:
  ScriptedBattle()
  {
    game.systemManager.addSystem(&trees);
    game.systemManager.addSystem(&controlPoints);
    game.systemManager.addSystem(&deployment);
    game.systemManager.addSystem(&scriptUI);
    commands.setBehaviourTreeSystem(&trees);
    commands.setControlPointSystem(&controlPoints);
    game.events.subscribeUU(ev::EntitySpawned, this,
                            [this](uint32_t entity, uint32_t) { spawned.push_back(entity); });
    game.events.subscribe(ev::GameOver, this, [this] { gameOverInTurn.push_back(counter().gameTurn); });
  }
  ~ScriptedBattle() override
  {
    game.events.unsubscribe(ev::EntitySpawned, this);
    game.events.unsubscribe(ev::GameOver, this);
  }

  TurnCounterComponent& counter()
  {
    return *static_cast<TurnCounterComponent*>(game.store.componentMap(TurnCounter).begin()->second.get());
  }
  uint32_t turnEntity() { return game.store.componentMap(TurnCounter).begin()->first; }
  ScriptComponent& scriptUIRecord()
  {
    return *static_cast<ScriptComponent*>(game.store.componentMap(ScriptUI).begin()->second.get());
  }
  const std::string& message()
  {
    return scriptUIRecord().controls["ingame"]["messageText"][ScriptComponent::Text];
  }
  uint32_t objective(uint32_t id)
  {
    return static_cast<ObjectiveComponent*>(game.store.getComponent(id, Objective))->state;
  }
  // Steps until no tree is acting any more (at most a simulated second).
  void settle()
  {
    for (int i = 0; i < 60; ++i)
      game.systemManager.update(false, systems::STEP_LENGTH);
  }
  void endTurn()
  {
    auto* tree = static_cast<BehaviourTreeComponent*>(game.store.getComponent(turnEntity(), BehaviourTree));
    ASSERT_NE(tree, nullptr);
    tree->order = std::make_shared<orders::EndTurnOrder>(turnEntity());
    settle();
  }

  testsupport::LogLines log;
  statetest::LoadedGame game;
  logic::EntityInfo entityInfo{game.store,      game.replaySystem, game.positions,
                               game.bundle.mod, game.blueprints,   game.events};
  systems::BehaviourTreeSystem trees{
      game.store,      game.events,          game.positions,     &entityInfo, &game.combatInfo,
      &game.moveInfo,  game.factories.trees, &game.replaySystem, nullptr,     game.commands,
      game.blueprints, &game.spawner,        game.bundle.mod};
  systems::ControlPointSystem controlPoints{game.events, game.store, game.factories.modelSpecs,
                                            game.factories.modelResources, game.positions};
  systems::DeploymentSystem deployment{game.events, game.store, game.positions, entityInfo,
                                       game.factories.treeDie};
  menuui::WindowManager windows;
  systems::ScriptUISystem scriptUI{game.store, windows, game.commands};
  scripting::StateCommands commands{game.store, game.spawnables, game.spawner, game.commands, game.events};
  std::vector<uint32_t> spawned;
  std::vector<int32_t> gameOverInTurn;
};

TEST_F(ScriptedBattle, ReinforcementsHoldTheOrchardUntilTheAlliesWinAndThenTheScriptFallsSilent)
{
  ASSERT_TRUE(
      game.load(std::string(TARVEL_BUNDLE_DIR) + "/data/scenarios/pack-skirmishes/orchard/state.json"));
  game.systemManager.scenarioLoaded(*game.world);
  entityInfo.setWorld(game.world.get());
  commands.setWorld(game.world.get());

  // StartGame: the mod's briefing trigger writes the message and shows its panel.
  settle();
  ASSERT_EQ(counter().state, 1u);
  EXPECT_EQ(message(), "Read your orders, then deploy your troops.");
  EXPECT_EQ(scriptUIRecord().controls["ingame"]["messagePanel"][ScriptComponent::Visible], "1");

  // Two game turns pass without a trigger acting.
  for (int i = 0; i < 4; ++i)
    endTurn();
  ASSERT_EQ(counter().gameTurn, 3);
  // Turn 3 begins: the skirmishers are spawned from their template into the orchard, once.
  ASSERT_EQ(spawned.size(), 1u);
  const uint32_t guard = spawned[0];
  EXPECT_GE(guard, state::FIRST_AUTOMATIC_ID);
  EXPECT_EQ(game.store.blueprintOf(guard)->name(), "br-line-infantry");
  EXPECT_EQ(static_cast<AllegianceComponent*>(game.store.getComponent(guard, Allegiance))->side, 1u);
  const staticmodel::Area* orchard = game.world->findArea("orchard");
  ASSERT_NE(orchard, nullptr);
  EXPECT_EQ(orchard->hexes().count(game.positions.hexIndexOfEntity(guard)), 1u);
  EXPECT_EQ(game.gameQueries.triggerVar("FarmReinforced", "arrived"), 1.0);
  EXPECT_EQ(message(), "Skirmishers come up from the farm.");

  // Nobody contests the orchard: the Allies hold it alone when the sixth turn ends.
  for (int i = 0; i < 20 && gameOverInTurn.empty(); ++i)
    endTurn();
  EXPECT_THAT(gameOverInTurn, ElementsAre(6));
  EXPECT_EQ(counter().state, 2u);
  EXPECT_EQ(counter().winnerSide, 1u);
  EXPECT_EQ(objective(ALLIED_OBJECTIVE), 1u);
  EXPECT_EQ(objective(FRENCH_OBJECTIVE), 2u);
  EXPECT_EQ(spawned.size(), 1u);

  // Once the game is over no trigger fires: not the reinforcement, whose conditions hold again,
  // nor the briefing, nor the turn limit.
  commands.setTriggerVar("FarmReinforced", "arrived", "0");
  counter().gameTurn = 3;
  game.events.raise(scripting::EventData(ev::StartGameTurn));
  game.events.raise(scripting::EventData(ev::StartGame));
  counter().gameTurn = 12;
  game.events.raise(scripting::EventData(ev::EndGameTurn));
  EXPECT_EQ(spawned.size(), 1u);
  EXPECT_EQ(message(), "Skirmishers come up from the farm.");
  EXPECT_EQ(counter().winnerSide, 1u);
  EXPECT_THAT(gameOverInTurn, ElementsAre(6));
  EXPECT_THAT(log.errors(), IsEmpty());
}

} // namespace
