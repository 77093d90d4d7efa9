// The computer player's decisions in a small battle: the turn's minimum length on an injected clock,
// refusing to fire by difficulty and draw, staying awake when nothing can be ordered, deciding again
// when an order starts nothing, never going past the order gate nor asking it for ever, and the player
// manager building it for the computer's sides.

#include "game/ai/AIPlayer.h"
#include "game/ai/LongDistanceHexPathPool.h"
#include "game/ai/PathFinder.h"
#include "game/ai/ReachableRegionCache.h"
#include "game/components/HitPointsComponent.h"
#include "game/components/NapoleonicDefenceComponent.h"
#include "game/components/QualityComponent.h"
#include "game/orders/RangedAttackOrder.h"
#include "tests/game/ai/AIRig.h"
#include "tests/support/LogLines.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>

namespace
{

using aitest::ENEMY;
using aitest::SIDE;

// Always the same draw: next() - 1 scaled by 2^-31.
class FixedDraws final : public ai::DrawSource
{
public:
  // The added 1 undoes the subtraction made when the draw is read back, and keeps next() above
  // zero. A draw of 0.25 is stored as 536870913; less 1 and scaled by 2^-31 it is exactly 0.25
  // again.
  explicit FixedDraws(float draw) : value_(static_cast<uint32_t>(draw * 2147483648.0f) + 1u) {}
  uint32_t next() override { return value_; }
  // Seeding is ignored, so the draw stays the same however often a player seeds its source.
  void seed(uint32_t) override {}

private:
  uint32_t value_;
};

// An 8 x 3 map, side 1 phasing in play with action points; the computer plays side 1.
class Battle
{
public:
  // Prepares everything except the game itself. A test may still change the difficulty, the draw,
  // the phasing side or the units, and then calls rig.setUpGame, which has the computer player
  // built.
  Battle()
  {
    rig.map(8, 3);
    rig.side(SIDE, 9);
    rig.side(ENEMY, 9);
    rig.seesAll(SIDE);
    const uint32_t turn = rig.turnEntity(1, SIDE);
    // Ending the turn is an order offered by the turn entity's tree, like the units' orders, and
    // goes through the same dispatcher and log.
    rig.rules.add<components::BehaviourTreeComponent>(turn).tree = rig.treeFor({orders::EndTurn});
    musket = rig.weapon("musket", R"("attacks": [{"byrange": [1, 0.5, 0.25]}])");
    // Runs when the player manager asks for a player, not here, so it reads draw as it stands at
    // that moment. It captures this, which ties the Battle to its address.
    rig.makeComputerPlayer = [this](uint32_t, orders::PossibleOrders& list)
    {
      shared.setWorld(rig.rules.world.get());
      auto player = std::make_unique<ai::AIPlayer>(
          rig.rules.store, rig.events, *rig.rules.mod, *rig.rules.world, rig.combatFactory, rig.combatInfo,
          rig.entityInfo, rig.rules.positions, rig.moveInfo, list, rig.timer, shared, rig.blueprints, finder,
          rig.replay,
          draw >= 0.0f ? std::unique_ptr<ai::DrawSource>(std::make_unique<FixedDraws>(draw))
                       : std::make_unique<ai::SeededDraws>(5),
          5, [this] { return now; });
      // Only an observer: ownership leaves with the returned pointer, and ai stays null until
      // setUpGame has run.
      ai = player.get();
      return player;
    };
  }
  // A unit that can fire its musket and turn, but not move.
  uint32_t shooter(int32_t hex, uint32_t side)
  {
    const uint32_t id = rig.unit(hex, side, {orders::RangedAttack, orders::Face});
    rig.rules.add<components::HitPointsComponent>(id).current = 10;
    rig.rules.add<components::NapoleonicDefenceComponent>(id);
    rig.arm(id, musket);
    return id;
  }
  void difficulty(components::AIDifficulty level)
  {
    rig.rules.get<components::SideComponent>(SIDE, components::Side)->aiDifficulty =
        static_cast<uint32_t>(level);
  }
  void steps(int count)
  {
    for (int i = 0; i < count; ++i)
    {
      rig.timer.tickGameStep();
    }
  }
  // The orders the dispatcher has carried out, by their text.
  const std::vector<std::string>& issued() const { return rig.displays.log; }
  // Any order other than the end of the turn counts, a change of facing included. The units here
  // cannot move, so a true result means that a unit was ordered to do something.
  bool fired() const
  {
    return std::any_of(issued().begin(), issued().end(),
                       [](const std::string& text)
                       { return text.find("End the turn") == std::string::npos; });
  }
  bool endedTurn() const
  {
    return std::find(issued().begin(), issued().end(), "End the turn") != issued().end();
  }

  aitest::AIRig rig;
  // The pool precedes the finder and the region cache because both are constructed from it, and
  // members are initialised in order of declaration.
  ai::LongDistanceHexPathPool pool;
  ai::PathFinder finder{pool};
  ai::ReachableRegionCache shared{pool};
  const staticmodel::RangedWeaponSpec* musket = nullptr;
  // The player's clock in milliseconds. It moves only when a test changes it, independently of the
  // game steps, so elapsed time and the number of looks can be tested apart.
  int64_t now = 10000;
  // Negative selects the seeded draws; zero or more fixes the draw at that value.
  float draw = -1.0f;
  ai::AIPlayer* ai = nullptr;
};

// Battle is kept apart from the gtest fixture so that table tests can build a new battle for each
// case.
class AIBattle : public ::testing::Test, public Battle
{
};

// The looks fall on steps 1, 33 and 65. The second comes at 999 ms and is too early; at 1000 ms
// nothing happens until the third, because time passing does not itself wake the player.
TEST_F(AIBattle, EndsATurnOnlyAfterItsMinimumLength)
{
  rig.setUpGame({SIDE});
  ASSERT_NE(ai, nullptr);
  ASSERT_TRUE(ai->hasPendingDecision()) << "a decision follows the scenario's load";
  steps(1);
  EXPECT_FALSE(endedTurn()) << "no time has passed since the turn began";
  now += 999;
  steps(32);
  EXPECT_FALSE(endedTurn()) << "999 ms are not enough";
  now += 1;
  steps(31);
  EXPECT_FALSE(endedTurn()) << "the next look comes 32 steps after the last";
  steps(1);
  EXPECT_TRUE(endedTurn());
  EXPECT_FALSE(ai->hasPendingDecision());
}

TEST_F(AIBattle, FirstCompletedActionOfATurnRestartsItsClock)
{
  // With the enemy phasing during setup, loading asks for no decision and starts no clock for the
  // computer's turn.
  rig.counter().phasingSide = ENEMY;
  rig.setUpGame({SIDE});
  EXPECT_FALSE(ai->hasPendingDecision()) << "not its turn";
  rig.counter().phasingSide = SIDE;
  now = 50000;
  rig.events.raise(scripting::EventData(scripting::events::ActionCompleted));
  EXPECT_TRUE(ai->hasPendingDecision());
  now = 50500;
  steps(2);
  EXPECT_FALSE(endedTurn()) << "the turn began at the first ActionCompleted";
  now = 50900;
  rig.events.raise(scripting::EventData(scripting::events::ActionCompleted));
  steps(2);
  EXPECT_FALSE(endedTurn());
  // This is 1001 ms after the first completion but only 101 ms after the second, so the turn can
  // end here only if the second one left the clock alone.
  now = 51001;
  rig.events.raise(scripting::EventData(scripting::events::ActionCompleted));
  steps(2);
  EXPECT_TRUE(endedTurn()) << "later completions do not restart the clock";
}

TEST_F(AIBattle, KeepsOneDecisionWaitingAtATime)
{
  // Hard never refuses to fire, whatever the draw, which makes the shot certain in the tests that
  // count orders.
  difficulty(components::AIDifficulty::Hard);
  shooter(rig.rules.at(1, 1), SIDE);
  shooter(rig.rules.at(3, 1), ENEMY);
  // Setting up in the enemy's turn keeps the decision that follows a load from adding to the ones
  // asked for below.
  rig.counter().phasingSide = ENEMY;
  rig.setUpGame({SIDE});
  rig.counter().phasingSide = SIDE;
  // Two completions in one step ask for one decision, not two.
  rig.events.raise(scripting::EventData(scripting::events::ActionCompleted));
  rig.events.raise(scripting::EventData(scripting::events::ActionCompleted));
  steps(2);
  EXPECT_EQ(issued().size(), 1u);
}

TEST_F(AIBattle, RefusesToFireByDifficultyAndItsDrawOfTheTurn)
{
  struct Case
  {
    components::AIDifficulty level;
    float draw;
    bool fires;
  };
  // The pairs close in on each level's limit: 0.2 refuses at Casual yet fires at Standard, 0.25
  // already fires at Casual, and Hard fires even at 0, the lowest draw.
  const Case cases[] = {
      {components::AIDifficulty::Casual, 0.2f, false},    {components::AIDifficulty::Casual, 0.25f, true},
      {components::AIDifficulty::Standard, 0.05f, false}, {components::AIDifficulty::Standard, 0.2f, true},
      {components::AIDifficulty::Hard, 0.0f, true},
  };
  for (const Case& c : cases)
  {
    Battle battle;
    // Has to precede setUpGame, since the draw source is chosen when the player is built.
    battle.draw = c.draw;
    battle.difficulty(c.level);
    battle.shooter(battle.rig.rules.at(1, 1), SIDE);
    battle.shooter(battle.rig.rules.at(3, 1), ENEMY);
    battle.rig.setUpGame({SIDE});
    battle.steps(1);
    EXPECT_EQ(battle.fired(), c.fires) << "difficulty " << static_cast<int>(c.level) << ", draw " << c.draw;
    if (!c.fires)
    {
      // The refusal holds all turn: later looks do not fire either.
      battle.steps(64);
      EXPECT_FALSE(battle.fired());
    }
  }
}

TEST_F(AIBattle, AUnitWithNothingBetterThanStayingPassesToTheNext)
{
  difficulty(components::AIDifficulty::Hard);
  // Nearest the enemy (first in order), but it can neither move nor fire.
  const uint32_t idle = rig.unit(rig.rules.at(5, 1), SIDE, {orders::Face});
  rig.rules.add<components::NapoleonicDefenceComponent>(idle);
  const uint32_t gunner = shooter(rig.rules.at(1, 1), SIDE);
  const uint32_t enemy = shooter(rig.rules.at(3, 1), ENEMY);
  rig.setUpGame({SIDE});
  steps(1);
  ASSERT_EQ(issued().size(), 1u);
  EXPECT_EQ(rig.tree(idle).order, nullptr);
  // An assertion that stops the test, because the lines below dereference the order.
  ASSERT_NE(rig.tree(gunner).order, nullptr) << "the next unit fires in the same decision";
  EXPECT_EQ(rig.tree(gunner).order->type(), orders::RangedAttack);
  EXPECT_EQ(static_cast<const orders::RangedAttackOrder&>(*rig.tree(gunner).order).targetEntity(), enemy);
}

TEST_F(AIBattle, NothingToOrderAndNoEndOfTurnOfferedDoesNotStallTheGame)
{
  rig.setUpGame({SIDE});
  // An action runs when the decision comes: nothing is offered, not even the end of the turn.
  rig.counter().actingEntities.insert(77);
  now += 5000;
  steps(1);
  EXPECT_TRUE(issued().empty());
  EXPECT_TRUE(ai->hasPendingDecision()) << "it looks again later rather than wait for an event";
  rig.counter().actingEntities.clear();
  steps(32);
  EXPECT_TRUE(endedTurn());
}

TEST_F(AIBattle, NeverIssuesWhatTheGateWouldRefuse)
{
  difficulty(components::AIDifficulty::Hard);
  shooter(rig.rules.at(1, 1), SIDE);
  shooter(rig.rules.at(3, 1), ENEMY);
  rig.setUpGame({SIDE});
  rig.replay.setReplayInProgress(true);
  // Covers the looks at steps 1 and 33, both refused. The 32 steps after the replay reach the one
  // at step 65, which shows that a few refusals do not make the player give up the shot.
  steps(40);
  EXPECT_TRUE(issued().empty()) << "nothing passes while a replay runs";
  rig.replay.setReplayInProgress(false);
  steps(32);
  EXPECT_TRUE(fired());
}

// The rig's trees never act: every order the player gives starts nothing, as a move that meets a
// hidden enemy and becomes a charge the unit cannot make does in a real battle.
TEST_F(AIBattle, AnOrderThatStartsNothingIsSetAsideAndTheTurnGoesOn)
{
  difficulty(components::AIDifficulty::Hard);
  shooter(rig.rules.at(1, 1), SIDE);
  shooter(rig.rules.at(3, 1), ENEMY);
  rig.setUpGame({SIDE});
  testsupport::LogLines log;
  // Puts the turn past its minimum length, so its end can be ordered as soon as the shot has been
  // set aside.
  now += 5000;
  steps(1);
  ASSERT_EQ(issued().size(), 1u);
  ASSERT_TRUE(fired());
  steps(31);
  EXPECT_EQ(issued().size(), 1u) << "the order has a while to start";
  steps(1);
  ASSERT_EQ(issued().size(), 2u) << "it decides again";
  EXPECT_EQ(issued()[1], "End the turn") << "without the order that started nothing, nothing is left";
  // One line at info level and no warning: an order that starts nothing is an expected event for
  // the player.
  const auto info = log.at(LOG_LEVEL_INFO);
  EXPECT_EQ(std::count_if(info.begin(), info.end(),
                          [](const std::string& line)
                          { return line.find("started nothing") != std::string::npos; }),
            1);
  EXPECT_TRUE(log.warnings().empty());
}

// The counterpart of the order that starts nothing. Either sign of an action, a higher step index
// or an entity still acting, must keep the player from setting the order aside, so it waits for
// ActionCompleted however many steps pass.
TEST_F(AIBattle, AnOrderWhoseActionIsUnderWayIsWaitedFor)
{
  struct Case
  {
    const char* what;
    bool countsAnAction;
    bool leavesAnActor;
  };
  const Case cases[] = {
      {"an action started and ended", true, false},
      {"an action runs", false, true},
  };
  for (const Case& c : cases)
  {
    Battle battle;
    battle.difficulty(components::AIDifficulty::Hard);
    battle.shooter(battle.rig.rules.at(1, 1), SIDE);
    battle.shooter(battle.rig.rules.at(3, 1), ENEMY);
    battle.rig.setUpGame({SIDE});
    battle.now += 5000;
    battle.steps(1);
    ASSERT_EQ(battle.issued().size(), 1u) << c.what;
    battle.rig.counter().stepIndex += c.countsAnAction ? 1 : 0;
    if (c.leavesAnActor)
    {
      battle.rig.counter().actingEntities.insert(77);
    }
    // More than three times the 32 steps after which an order without any action would have been
    // given up.
    battle.steps(100);
    EXPECT_EQ(battle.issued().size(), 1u) << c.what << ": no second order before the action completes";
    EXPECT_FALSE(battle.ai->hasPendingDecision()) << c.what;
    // An entity still acting would leave nothing to offer, so it has to be gone before the
    // completion wakes the player.
    battle.rig.counter().actingEntities.clear();
    battle.rig.events.raise(scripting::EventData(scripting::events::ActionCompleted));
    battle.steps(2);
    ASSERT_EQ(battle.issued().size(), 2u) << c.what;
    EXPECT_NE(battle.issued()[1], "End the turn") << c.what << ": the unit may fire again";
  }
}

TEST_F(AIBattle, AGateThatKeepsRefusingIsAskedABoundedNumberOfTimes)
{
  difficulty(components::AIDifficulty::Hard);
  shooter(rig.rules.at(1, 1), SIDE);
  shooter(rig.rules.at(3, 1), ENEMY);
  rig.setUpGame({SIDE});
  testsupport::LogLines log;
  rig.replay.setReplayInProgress(true);
  now += 5000;
  // Refused at once and then every 32 steps.
  steps(1 + 32 * 6);
  EXPECT_TRUE(log.warnings().empty()) << "seven refusals are not yet too many";
  EXPECT_TRUE(ai->hasPendingDecision());
  steps(32);
  EXPECT_TRUE(issued().empty()) << "the end of the turn is refused too while a replay runs";
  ASSERT_EQ(log.warnings().size(), 1u);
  EXPECT_NE(log.warnings()[0].find("cannot be ended"), std::string::npos) << log.warnings()[0];
  EXPECT_FALSE(ai->hasPendingDecision()) << "it stops asking";
  // Time for ten more looks, which shows that the player has really stopped and does not repeat
  // its warning.
  steps(320);
  EXPECT_EQ(log.warnings().size(), 1u);

  // A completed action wakes it again.
  rig.replay.setReplayInProgress(false);
  rig.events.raise(scripting::EventData(scripting::events::ActionCompleted));
  steps(2);
  // The shot is still chosen after the wake-up, so orders the gate refused are not set aside like
  // those that started nothing.
  EXPECT_TRUE(fired());
}

TEST_F(AIBattle, StopsLookingOnceTheGameIsOver)
{
  rig.setUpGame({SIDE});
  // Set after setup, so one decision is pending when the game ends. It must be used up without an
  // order and without asking for another look.
  rig.counter().state = 2;
  now += 5000;
  steps(1);
  EXPECT_TRUE(issued().empty());
  EXPECT_FALSE(ai->hasPendingDecision());
}

TEST_F(AIBattle, LeavesTheOtherSidesToTheirPlayers)
{
  rig.counter().phasingSide = ENEMY;
  rig.setUpGame({SIDE});
  now += 5000;
  steps(100);
  EXPECT_TRUE(issued().empty());
}

TEST_F(AIBattle, PlayerManagerBuildsComputerPlayersThroughTheFactory)
{
  const staticmodel::World* loaded = rig.rules.world.get();
  // The map is handed over as a function that reads loaded on each call, which lets the test take
  // the map away later without making a new factory.
  ai::AIPlayerServices services{rig.rules.store,
                                rig.events,
                                *rig.rules.mod,
                                [&] { return loaded; },
                                rig.combatFactory,
                                rig.combatInfo,
                                rig.entityInfo,
                                rig.rules.positions,
                                rig.moveInfo,
                                rig.timer,
                                shared,
                                rig.blueprints,
                                finder,
                                rig.replay};
  services.clock = [this] { return now; };
  // The lambda in Battle normally does this. Since it is replaced below, the shared regions need
  // their map here, and ai stays null throughout this test.
  shared.setWorld(loaded);
  const auto factory = ai::makeComputerPlayerFactory(services);
  rig.makeComputerPlayer = factory;
  rig.setUpGame({SIDE});
  now += 999;
  steps(1);
  EXPECT_FALSE(endedTurn());
  now += 1;
  steps(32);
  EXPECT_TRUE(endedTurn()) << "the factory's player ends its empty turn";

  // Comes after the first player has finished its turn; from here on the factory finds no map and
  // must return null instead of a player.
  loaded = nullptr;
  orders::PossibleOrders* list = rig.players.possibleOrdersOf(SIDE);
  ASSERT_NE(list, nullptr);
  EXPECT_EQ(factory(SIDE, *list), nullptr) << "no player without a map";
}

} // namespace
