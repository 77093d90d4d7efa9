// The sample orchard skirmish played headless on the composition root with its trigger script: the turn
// entity's tree starts the game and scripted EndTurn orders pass the turns; the script's triggers read the
// battle through the queries and change it through the commands (a message, reinforcements spawned into the
// orchard, objectives, victory), and once the game is over no trigger fires any more.

#include "game/components/AllegianceComponent.h"
#include "game/components/BehaviourTreeComponent.h"
#include "game/components/ObjectiveComponent.h"
#include "game/components/ScriptComponent.h"
#include "game/components/TurnCounterComponent.h"
#include "game/shell/GameRoot.h"
#include "game/orders/BasicOrders.h"
#include "tests/game/shell/HeldClock.h"
#include "tests/game/state/AllComponentFactories.h"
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
    return scriptUIRecord().controls["map-overlay"]["messageText"][ScriptComponent::Text];
  }
  const std::string& messageShown()
  {
    return scriptUIRecord().controls["map-overlay"]["messagePanel"][ScriptComponent::Visible];
  }
  uint32_t objective(uint32_t id)
  {
    return static_cast<ObjectiveComponent*>(game.store.getComponent(id, Objective))->state;
  }
  // Runs frames until no tree is acting any more (at most a simulated second).
  void settle() { game.runFrames(60); }
  void endTurn()
  {
    auto* tree = static_cast<BehaviourTreeComponent*>(game.store.getComponent(turnEntity(), BehaviourTree));
    ASSERT_NE(tree, nullptr);
    tree->order = std::make_shared<orders::EndTurnOrder>(turnEntity());
    settle();
  }

  testsupport::LogLines log;
  statetest::SampleModBundle bundle;
  core::Config config;
  // The game as the composition root builds it.
  core::GameServices game{bundle.sides, bundle.mod, config, core::testing::withHeldComputerClock()};
  std::vector<uint32_t> spawned;
  std::vector<int32_t> gameOverInTurn;
};

TEST_F(ScriptedBattle, ReinforcementsHoldTheOrchardUntilTheAlliesWinAndThenTheScriptFallsSilent)
{
  ASSERT_TRUE(game.startScenario(std::string(TARVEL_BUNDLE_DIR) +
                                 "/data/scenarios/pack-skirmishes/orchard/state.json"));
  ASSERT_NE(game.script(), nullptr);
  // A new game seeds the rule die from the clock, and the French computer player's fights go by it (with
  // some seeds the skirmishers arrive disordered): the dice are fixed so that every run plays one battle.
  ASSERT_TRUE(game.die.restoreStateText("12345"));

  // The orchard opens with no set-up stage: nobody is told to deploy, and no message covers the map.
  settle();
  ASSERT_EQ(counter().state, 1u);
  EXPECT_EQ(message(), "");
  EXPECT_NE(messageShown(), "1");

  // Five game turns pass without a trigger acting.
  for (int i = 0; i < 10; ++i)
    endTurn();
  ASSERT_EQ(counter().gameTurn, 6);
  // Turn 6 begins: the skirmishers are spawned from their template into the orchard, once.
  ASSERT_EQ(spawned.size(), 1u);
  const uint32_t guard = spawned[0];
  EXPECT_GE(guard, state::FIRST_AUTOMATIC_ID);
  EXPECT_EQ(game.store.blueprintOf(guard)->name(), "br-line-infantry");
  EXPECT_EQ(static_cast<AllegianceComponent*>(game.store.getComponent(guard, Allegiance))->side, 1u);
  const staticmodel::Area* orchard = game.world()->findArea("orchard");
  ASSERT_NE(orchard, nullptr);
  EXPECT_EQ(orchard->hexes().count(game.positions.hexIndexOfEntity(guard)), 1u);
  EXPECT_EQ(game.gameQueries.triggerVar("FarmReinforced", "arrived"), 1.0);
  EXPECT_EQ(message(), "Skirmishers come up from the farm.");
  EXPECT_EQ(messageShown(), "1");
  // The message stays for the turn it came with, then leaves the map clear.
  endTurn();
  EXPECT_EQ(messageShown(), "0");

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
  game.stateCommands.setTriggerVar("FarmReinforced", "arrived", "0");
  counter().gameTurn = 6;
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
