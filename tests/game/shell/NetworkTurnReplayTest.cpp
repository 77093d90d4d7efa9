// A network game whose machines are not running at the same time: ann's machine plays her turn and
// closes, bob's plays his from the server's state and closes, and when ann's machine opens the game
// again it starts from the state it kept and replays bob's turn from the server's steps, so that the
// player sees the opponent's moves, and arrives exactly at the state bob's machine uploaded; a kept
// state that no longer loads gives way to the server's.

#include "game/components/AllegianceComponent.h"
#include "game/components/SideComponent.h"
#include "game/components/TurnCounterComponent.h"
#include "game/core/SavedGames.h"
#include "game/net/Client.h"
#include "game/orders/BasicOrders.h"
#include "game/orders/MoveOrder.h"
#include "game/orders/PossibleOrders.h"
#include "game/replay/CompressedState.h"
#include "game/scripting/CommandManager.h"
#include "game/scripting/QueryManager.h"
#include "game/scripting/Timer.h"
#include "tests/engine/runtime/MainThreadPump.h"
#include "tests/game/shell/BundledRootTest.h"
#include "tests/game/shell/ComparableState.h"
#include "tests/game/shell/ComputerBattle.h"
#include "tests/game/shell/HeldReplies.h"
#include "tests/game/shell/NetworkStation.h"
#include "tests/game/shell/PlacedRidge.h"
#include "tests/game/utils/JsonTestSupport.h"
#include "tests/support/FakeMultiplayerServer.h"
#include "tests/support/LogLines.h"
#include "tests/support/TempFolder.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <string>

namespace
{

using battletest::ComputerBattle;

const std::string REPLAY_DIE = "20261217";
const std::string GAME = "turns-1";

using battletest::download;
using battletest::runUntil;
using battletest::settle;
using battletest::Station;

// This machine starts the ridge (the computer's sides at the set-up's difficulties) and saves its opening
// ("opening.json"), from which the server's game starts.
void saveOpening(core::Config& config, const state::StartSetup& setup = {},
                 const std::string& scenario = battletest::RIDGE)
{
  engine::Director::singleton();
  ComputerBattle opening(config);
  ASSERT_TRUE(opening.start(scenario, REPLAY_DIE, setup));
  if (scenario == battletest::RIDGE)
  {
    ASSERT_TRUE(opening.game().session.writeSave("opening.json"));
    return;
  }
  // A copy of the ridge is written as naming the bundled ridge's files, as the server's game does.
  testsupport::writeFile(core::savedGamePath("opening.json"), opening.writeState());
}

// Ann's and bob's machines and the server of their game.
struct TwoMachines
{
  explicit TwoMachines(core::Config& config)
      : modHolder(config), ann(modHolder.game().mod, server.root()), bob(modHolder.game().mod, server.root())
  {
  }
  testsupport::FakeMultiplayerServer server;
  ComputerBattle modHolder;
  Station ann;
  Station bob;
};

// Ann challenges bob to the ridge and bob joins; the server's game starts from the saved opening, with
// ann and bob on its sides.
void startOnTheServer(TwoMachines& machines)
{
  testsupport::FakeMultiplayerServer& server = machines.server;
  Station& ann = machines.ann;
  Station& bob = machines.bob;
  const staticmodel::Mod& mod = machines.modHolder.game().mod;
  server.addUser("ann", "ann-pass");
  server.addUser("bob", "bob-pass");
  bool ok = false;
  ann.client.logIn("ann", "ann-pass", mod.multiplayerVersion(), [&](bool in, bool) { ok = in; });
  ASSERT_TRUE(settle(ann) && ok);
  server.nameNextChallenge(GAME);
  ann.client.issueChallenge(0, 0, battletest::RIDGE.substr(5), nullptr);
  ASSERT_TRUE(settle(ann));
  ok = false;
  bob.client.logIn("bob", "bob-pass", mod.multiplayerVersion(), [&](bool in, bool) { ok = in; });
  ASSERT_TRUE(settle(bob) && ok);
  ASSERT_EQ(bob.client.openChallengeCount(), 1u);
  bob.client.joinChallenge(*bob.client.openChallenge(0), nullptr);
  ASSERT_TRUE(settle(bob));
  std::string opening = testsupport::readFile(core::savedGamePath("opening.json"));
  const std::string localSides = R"("netSides":{})";
  ASSERT_NE(opening.find(localSides), std::string::npos);
  opening.replace(opening.find(localSides), localSides.size(),
                  R"("netSides":{"0":"ann","1":"bob"},"netInstanceID":")" + GAME + R"(")");
  server.setState(GAME, *state::compressState(opening));
}

using NetworkTurnReplayTest = core::testing::BundledRootTest;

TEST_F(NetworkTurnReplayTest, TheOpponentsTurnIsReplayedFromTheStateThisMachineKeptOrTheServersWhenItFails)
{
  ASSERT_TRUE(searched);
  ASSERT_NO_FATAL_FAILURE(saveOpening(config));
  TwoMachines machines(config);
  ASSERT_NO_FATAL_FAILURE(startOnTheServer(machines));
  testsupport::FakeMultiplayerServer& server = machines.server;
  Station& ann = machines.ann;
  Station& bob = machines.bob;

  // The machines share this test's saved-games folder: what one keeps of the game is moved aside
  // while the other plays.
  const std::string kept = core::savedGamePath("out-" + GAME + "-n.bin");
  const std::string annsFolder = core::savedGamePath("anns-kept.bin");

  {
    ComputerBattle annTurn(config, &ann.client, 0);
    ASSERT_TRUE(annTurn.resume(download(ann, true), ""));
    ASSERT_TRUE(runUntil(annTurn, ann, [&] { return server.challenge(GAME)->phasingSlot == 1; }));
  }
  std::filesystem::rename(kept, annsFolder);

  std::string uploadedByBob;
  int bobsMovedUnits = 0;
  {
    ComputerBattle bobTurn(config, &bob.client, 1);
    ASSERT_TRUE(bobTurn.resume(download(bob, true), ""));
    ASSERT_TRUE(runUntil(bobTurn, bob, [&] { return server.challenge(GAME)->phasingSlot == 0; }));
    bobsMovedUnits = static_cast<int>(bobTurn.tally[1].moved.size());
    uploadedByBob = bobTurn.writeState();
  }
  ASSERT_GT(bobsMovedUnits, 0);
  std::filesystem::remove(kept);
  std::filesystem::rename(annsFolder, kept);

  const std::string keptCopy = core::savedGamePath("anns-kept-copy.bin");
  std::filesystem::copy_file(kept, keptCopy);
  {
    testsupport::LogLines lines;
    ComputerBattle annAgain(config, &ann.client, 0);
    ASSERT_TRUE(annAgain.resume(download(ann, true), ""));
    bool replaying = false;
    for (const std::string& line : lines.at(LOG_LEVEL_INFO))
    {
      replaying = replaying || line.rfind("Replaying steps", 0) == 0;
    }
    EXPECT_TRUE(replaying);
    ASSERT_EQ(annAgain.counter()->phasingSide, 1u);
    // Bob's moves play out on ann's machine until her turn begins, in game turn 2 as on his.
    ASSERT_TRUE(runUntil(annAgain, ann,
                         [&]
                         {
                           return annAgain.counter()->phasingSide == 0 &&
                                  !annAgain.game().replaySystem.replayInProgress() &&
                                  annAgain.turnStates.size() > 1;
                         }));
    EXPECT_EQ(static_cast<int>(annAgain.tally[1].moved.size()), bobsMovedUnits);
    EXPECT_EQ(annAgain.counter()->gameTurn, 2);
    EXPECT_EQ(battletest::comparableState(annAgain.turnStates.back()),
              battletest::comparableState(uploadedByBob));
  }

  // Kept in a form this machine can no longer load (a turn counter with a key it does not know), the
  // kept state gives way to the server's: the player still gets the game, at bob's end.
  std::string damaged = *state::uncompressState(testsupport::readFile(keptCopy), keptCopy);
  ASSERT_NE(damaged.find(R"("tc":{)"), std::string::npos);
  damaged.replace(damaged.find(R"("tc":{)"), 6, R"("tc":{"zz":1,)");
  testsupport::writeFile(kept, *state::compressState(damaged));
  testsupport::LogLines lines;
  ComputerBattle annFallsBack(config, &ann.client, 0);
  ASSERT_TRUE(annFallsBack.resume(download(ann, true), ""));
  EXPECT_EQ(annFallsBack.counter()->phasingSide, 0u);
  EXPECT_EQ(annFallsBack.counter()->gameTurn, 2);
  const std::vector<std::string> warnings = lines.warnings();
  EXPECT_NE(std::find(warnings.begin(), warnings.end(),
                      "This machine's state of the game did not load; loading the server's"),
            warnings.end());
}

// Bob's turn reaches the server as steps while its upload waits behind a proxy's page, so the server's
// state stays at the start of his turn. Ann views the game, his turn replays, and she plays part of her
// own before she leaves. Viewed again, the game replays his turn and then her steps, and only then lets
// her orders through: she goes on from where she left, never plays those steps a second time, and the
// server's steps of her turn are one play, each taken once.
TEST_F(NetworkTurnReplayTest, ATurnLeftHalfPlayedAfterAReplayedOpponentsTurnOpensAgainOnItsOwnSteps)
{
  ASSERT_TRUE(searched);
  ASSERT_NO_FATAL_FAILURE(saveOpening(config));
  TwoMachines machines(config);
  ASSERT_NO_FATAL_FAILURE(startOnTheServer(machines));
  testsupport::FakeMultiplayerServer& server = machines.server;
  Station& ann = machines.ann;
  Station& bob = machines.bob;
  const std::string kept = core::savedGamePath("out-" + GAME + "-n.bin");

  {
    ComputerBattle annTurn(config, &ann.client, 0);
    ASSERT_TRUE(annTurn.resume(download(ann, true), ""));
    ASSERT_TRUE(runUntil(annTurn, ann, [&] { return server.challenge(GAME)->phasingSlot == 1; }));
  }
  std::filesystem::remove(kept);
  const std::shared_ptr<bool> proxy = server.putProxyPageBefore("GameChallenge/upload");
  int32_t bobsEnd = 0;
  {
    ComputerBattle bobTurn(config, &bob.client, 1);
    ASSERT_TRUE(bobTurn.resume(download(bob, true), ""));
    ASSERT_TRUE(runUntil(
        bobTurn, bob, [&] { return bobTurn.counter()->phasingSide == 0 && !bob.client.hasPendingSteps(); }));
    bobsEnd = bobTurn.counter()->stepIndex;
  }
  std::filesystem::remove(kept);
  ASSERT_EQ(server.challenge(GAME)->phasingSlot, 1) << "bob's upload waits";
  const auto stepsAfter = [&](int32_t index)
  {
    std::map<int32_t, std::string> steps = server.challenge(GAME)->steps;
    steps.erase(steps.begin(), steps.upper_bound(index));
    return steps;
  };

  // Ann views bob's turn and plays part of hers: two orders that reached the server.
  std::map<int32_t, std::string> halfPlayed;
  std::string leftAt;
  {
    ComputerBattle annViews(config, &ann.client, 0);
    ASSERT_TRUE(annViews.resume(download(ann, false), ""));
    ASSERT_TRUE(runUntil(annViews, ann,
                         [&]
                         {
                           return annViews.counter()->phasingSide == 0 &&
                                  annViews.counter()->stepIndex >= bobsEnd + 2 &&
                                  annViews.counter()->actingEntities.empty() &&
                                  !ann.client.hasPendingSteps() && stepsAfter(bobsEnd).size() >= 2u;
                         }));
    ASSERT_EQ(annViews.counter()->phasingSide, 0u) << "she left in her turn";
    halfPlayed = stepsAfter(bobsEnd);
    leftAt = battletest::comparableState(annViews.writeState());
  }
  std::filesystem::remove(kept);

  testsupport::LogLines lines;
  ComputerBattle annAgain(config, &ann.client, 0);
  ASSERT_TRUE(annAgain.resume(download(ann, false), ""));
  ASSERT_EQ(annAgain.counter()->phasingSide, 1u) << "opened before bob's turn";
  ann.client.played.clear();
  ASSERT_TRUE(runUntil(annAgain, ann,
                       [&]
                       {
                         return annAgain.counter()->phasingSide == 0 &&
                                annAgain.counter()->stepIndex >= halfPlayed.rbegin()->first &&
                                annAgain.counter()->actingEntities.empty();
                       }));
  // Her steps replayed before any order of hers went out: none of them is played a second time.
  EXPECT_THAT(ann.client.played, testing::IsEmpty());
  EXPECT_EQ(stepsAfter(bobsEnd), halfPlayed);
  EXPECT_EQ(annAgain.counter()->stepIndex, halfPlayed.rbegin()->first);
  EXPECT_EQ(battletest::comparableState(annAgain.writeState()), leftAt);

  // She plays on to her end of turn; the proxy goes and both held turns are taken.
  ASSERT_TRUE(runUntil(
      annAgain, ann, [&] { return annAgain.counter()->phasingSide == 1 && !ann.client.hasPendingSteps(); }));
  ASSERT_THAT(ann.client.played, testing::Not(testing::IsEmpty()));
  EXPECT_GT(ann.client.played.front(), halfPlayed.rbegin()->first);
  for (const auto& [index, content] : halfPlayed)
  {
    EXPECT_EQ(server.challenge(GAME)->steps.at(index), content) << "step " << index;
  }
  for (const std::string& line : lines.warnings())
  {
    EXPECT_EQ(line.find("The server holds another step"), std::string::npos) << line;
    EXPECT_EQ(line.find("Ignoring remote step"), std::string::npos) << line;
  }
  EXPECT_EQ(ann.client.sendingRefused(), "");
  *proxy = false;
}

// Every side's visible hexes as the battle holds them now, by side.
std::map<uint32_t, std::vector<bool>> visibleSets(ComputerBattle& battle)
{
  std::map<uint32_t, std::vector<bool>> sets;
  for (const auto& [id, component] : battle.game().store.componentMap(components::Side))
  {
    sets[id] = static_cast<const components::SideComponent&>(*component).visibleHexes;
  }
  return sets;
}

// Ann and bob play their turns in turn; each turn's steps reach the server while its upload meets a
// proxy's page and waits. The battle is opened again from the server's state, where the turn's steps are
// replayed up to its EndTurn: on the player's machine (Play, the player's own turn replayed) and on the
// opponent's. Either way, once the next side's turn begins, every side sees exactly what it saw when the
// player's machine played the turn: a replay shows no player more than the fog does.
TEST_F(NetworkTurnReplayTest, AReplayedTurnLeavesEverySideTheFogThatPlayLeft)
{
  ASSERT_TRUE(searched);
  // The French play hard and the British casually: the ridge holds out past the fifth turn, whose
  // start brings the British reserves, and the later turns bring fights, losses and retreats. It does
  // so with the Allied general free behind the line, as the ridge was set up before he started joined
  // to it (joined, the line's counter-charges lose the ridge by the third turn).
  state::StartSetup setup;
  setup.aiDifficulties = {{0u, static_cast<uint32_t>(components::AIDifficulty::Hard)},
                          {1u, static_cast<uint32_t>(components::AIDifficulty::Casual)}};
  testsupport::TempFolder scenarios{"fog-replay-ridge"};
  const std::string ridge = battletest::placedRidge(
      scenarios, "ridge", {},
      [](rapidjson::Document& state) { battletest::freeGeneralOnRidge(state, 23, 2.8868, 3.0); });
  ASSERT_NO_FATAL_FAILURE(saveOpening(config, setup, ridge));
  TwoMachines machines(config);
  ASSERT_NO_FATAL_FAILURE(startOnTheServer(machines));
  testsupport::FakeMultiplayerServer& server = machines.server;
  Station& ann = machines.ann;
  Station& bob = machines.bob;
  std::shared_ptr<bool> proxy;
  // What the sides saw as the turn began, and how many hexes the reopening machine's side saw then and
  // no longer saw once the turn had been replayed to its end (counted over every reopening).
  std::map<uint32_t, std::vector<bool>> turnStart;
  int lostFromSight = 0;

  // The player plays the turn with the upload held; the game is then opened again by each player from
  // the server's state, and played on until the next side's turn begins.
  const auto holdTurnAndReopen = [&](Station& player, uint32_t side)
  {
    proxy = server.putProxyPageBefore("GameChallenge/upload");
    const uint32_t next = 1 - side;
    std::map<uint32_t, std::vector<bool>> played;
    {
      ComputerBattle turn(config, &player.client, side);
      ASSERT_TRUE(turn.resume(download(player, true), ""));
      ASSERT_EQ(turn.counter()->phasingSide, side);
      turnStart = visibleSets(turn);
      ASSERT_TRUE(runUntil(turn, player,
                           [&]
                           {
                             return turn.counter()->phasingSide == next && turn.turnStates.size() > 1 &&
                                    !player.client.hasPendingSteps();
                           }));
      played = visibleSets(turn);
    }
    ASSERT_EQ(server.challenge(GAME)->phasingSlot, static_cast<int32_t>(side)) << "the upload waits";
    ASSERT_EQ(played.size(), 2u);

    struct Opening
    {
      const char* who;
      Station& station;
      uint32_t side;
    };
    const Opening openings[] = {{"the player opens the game again", player, side},
                                {"the opponent opens the game", side == 0 ? bob : ann, next}};
    for (const Opening& again : openings)
    {
      SCOPED_TRACE(again.who);
      // The opponent opens from the server's state, where the turn's steps are replayed; the player on
      // the turn as played, which waits to leave (no state kept on this machine is newer).
      const bool playersOwn = again.side == side;
      std::filesystem::remove(core::savedGamePath("out-" + GAME + "-n.bin"));
      ComputerBattle reopened(config, &again.station.client, again.side);
      ASSERT_TRUE(reopened.resume(download(again.station, playersOwn), ""));
      ASSERT_EQ(reopened.counter()->phasingSide, playersOwn ? next : side);
      ASSERT_TRUE(runUntil(reopened, again.station,
                           [&]
                           {
                             return reopened.counter()->phasingSide == next &&
                                    !reopened.game().replaySystem.replayInProgress() &&
                                    (playersOwn || reopened.turnStates.size() > 1);
                           }));
      const std::map<uint32_t, std::vector<bool>> replayed = visibleSets(reopened);
      for (const auto& [viewer, hexes] : played)
      {
        ASSERT_EQ(replayed.count(viewer), 1u) << viewer;
        EXPECT_EQ(std::count(replayed.at(viewer).begin(), replayed.at(viewer).end(), true),
                  std::count(hexes.begin(), hexes.end(), true))
            << "side " << viewer;
        EXPECT_EQ(replayed.at(viewer), hexes) << "side " << viewer;
      }
      // Play and the replay run the same fog, so the two alike do not show that either worked the view
      // out again at the turn's end: the hexes this machine's side saw as the turn began and sees no
      // longer (a unit of its own lost or driven back) are counted, and some must be.
      const std::vector<bool>& before = turnStart.at(again.side);
      const std::vector<bool>& now = replayed.at(again.side);
      for (std::size_t hex = 0; hex < now.size() && hex < before.size(); ++hex)
      {
        lostFromSight += before[hex] && !now[hex] ? 1 : 0;
      }
    }
    // The proxy goes: the held upload is taken, and the game is the next side's on the server.
    *proxy = false;
    ASSERT_TRUE(enginetest::pumpMainThreadUntil(
        [&]
        {
          player.timer.tickFrame();
          return server.challenge(GAME)->phasingSlot == static_cast<int32_t>(next) &&
                 !player.client.hasRequestInFlight() && !player.client.hasUnsentOrders();
        }));
  };
  // Six game turns: the French (ann) move first in each, the British (bob) end it; the second starts from
  // positions where the armies have met, the fifth with the British reserves on the south slope.
  constexpr int32_t kTurns = 6;
  for (int32_t turn = 1; turn <= kTurns; ++turn)
  {
    for (const uint32_t side : {0u, 1u})
    {
      SCOPED_TRACE("turn " + std::to_string(turn) + (side == 0 ? ", ann's" : ", bob's"));
      holdTurnAndReopen(side == 0 ? ann : bob, side);
      if (HasFatalFailure())
      {
        return;
      }
    }
  }
  EXPECT_EQ(server.challenge(GAME)->turnNumber, kTurns + 1);
  // The replayed turns took hexes out of the sight of the side that watched them: a view never worked
  // out again at the turn's end would show them still.
  EXPECT_GT(lostFromSight, 0);
}

// The server holds its reply to a battle's check for steps until the battle has gone: left for the
// lobby and opened again from its file before the reply comes, left for the lobby again, and last with
// the battle's root itself ended (the client outlives it, as the lobby's does). Each late reply is
// dropped: it acts in no battle, calls back into nothing freed (the sanitizers watch), and the game
// opened afterwards replays and plays on from its own replies to the same start of bob's turn.
// The upload of a turn is under way when the battle that played it goes, left for the lobby or with
// its whole program: the reply, when it comes, reaches no battle, and the turn is on the server.
TEST_F(NetworkTurnReplayTest, ATurnUploadAnsweredAfterItsBattleHasGoneReachesNothing)
{
  ASSERT_TRUE(searched);
  ASSERT_NO_FATAL_FAILURE(saveOpening(config));
  struct Case
  {
    const char* name;
    bool programGoes;
  };
  for (const Case& test : {Case{"the battle is left for the lobby", false}, Case{"the program goes", true}})
  {
    SCOPED_TRACE(test.name);
    TwoMachines machines(config);
    ASSERT_NO_FATAL_FAILURE(startOnTheServer(machines));
    Station& ann = machines.ann;
    battletest::HeldReplies held(machines.server, "GameChallenge/upload");
    held.arm();
    auto annTurn = std::make_unique<ComputerBattle>(config, &ann.client, 0);
    ASSERT_TRUE(annTurn->resume(download(ann, true), ""));
    ASSERT_TRUE(enginetest::pumpMainThreadUntil(
        [&]
        {
          annTurn->playToEnd(annTurn->frames() + 1);
          ann.timer.tickFrame();
          return held.isHeld();
        }));
    if (test.programGoes)
    {
      annTurn.reset();
    }
    else
    {
      annTurn->game().closeGame();
    }
    held.release();
    ASSERT_TRUE(settle(ann));
    if (annTurn != nullptr)
    {
      annTurn->game().runFrames(2);
      EXPECT_EQ(annTurn->game().world(), nullptr);
    }
    EXPECT_EQ(machines.server.challenge(GAME)->phasingSlot, 1);
    EXPECT_FALSE(ann.client.hasUnsentOrders());
    std::filesystem::remove(core::savedGamePath("out-" + GAME + "-n.bin"));
  }
}

TEST_F(NetworkTurnReplayTest, RepliesThatComeAfterTheBattleThatAskedHasGoneAreDropped)
{
  ASSERT_TRUE(searched);
  ASSERT_NO_FATAL_FAILURE(saveOpening(config));
  TwoMachines machines(config);
  ASSERT_NO_FATAL_FAILURE(startOnTheServer(machines));
  testsupport::FakeMultiplayerServer& server = machines.server;
  Station& ann = machines.ann;
  Station& bob = machines.bob;
  const std::string kept = core::savedGamePath("out-" + GAME + "-n.bin");
  {
    ComputerBattle annTurn(config, &ann.client, 0);
    ASSERT_TRUE(annTurn.resume(download(ann, true), ""));
    ASSERT_TRUE(runUntil(annTurn, ann, [&] { return server.challenge(GAME)->phasingSlot == 1; }));
  }
  std::filesystem::remove(kept);

  // The server's replies to checks for steps, held when armed.
  battletest::HeldReplies held(server, "GameMessage/check");
  const auto arm = [&] { held.arm(); };
  const auto isHeld = [&] { return held.isHeld(); };
  const auto release = [&] { held.release(); };
  // Runs the battle until its check has reached the server and is held there.
  const auto untilHeld = [&](ComputerBattle& battle)
  {
    arm();
    return enginetest::pumpMainThreadUntil(
        [&]
        {
          battle.playToEnd(battle.frames() + 1);
          bob.timer.tickFrame();
          return isHeld();
        });
  };

  const std::string opened = download(bob, true);
  ASSERT_FALSE(opened.empty());
  const auto bobsTurnBegun = [&](ComputerBattle& battle)
  {
    return battle.counter()->phasingSide == 1u && !battle.game().replaySystem.replayInProgress() &&
           battle.counter()->actingEntities.empty();
  };
  std::string played;
  {
    ComputerBattle bobTurn(config, &bob.client, 1);
    ASSERT_TRUE(bobTurn.resume(opened, ""));
    ASSERT_TRUE(untilHeld(bobTurn));
    // Back to the lobby with the reply under way, and the game opened again from its file on the same
    // root before the reply comes: its own check waits behind it and is held in its turn.
    bobTurn.game().closeGame();
    ASSERT_TRUE(bobTurn.resume(opened, ""));
    arm();
    release();
    ASSERT_TRUE(enginetest::pumpMainThreadUntil(
        [&]
        {
          bobTurn.playToEnd(bobTurn.frames() + 1);
          bob.timer.tickFrame();
          return isHeld();
        }));
    // Left again: that reply comes to the lobby, where no battle is open for some frames.
    bobTurn.game().closeGame();
    release();
    ASSERT_TRUE(settle(bob));
    for (int frame = 0; frame < 2 * systems::ReplaySystem::IDLE_POLL_FRAMES; ++frame)
    {
      bobTurn.game().runFrames(1);
      bob.timer.tickFrame();
    }
    ASSERT_TRUE(settle(bob));
    ASSERT_TRUE(bobTurn.resume(opened, ""));
    ASSERT_TRUE(runUntil(bobTurn, bob, [&] { return bobsTurnBegun(bobTurn); }));
    played = battletest::comparableState(bobTurn.writeState());
  }
  // The battle's root goes while its check is held at the server.
  std::filesystem::remove(kept);
  {
    ComputerBattle bobAgain(config, &bob.client, 1);
    ASSERT_TRUE(bobAgain.resume(opened, ""));
    ASSERT_TRUE(untilHeld(bobAgain));
  }
  release();
  ASSERT_TRUE(settle(bob));

  // Opened once more, the game replays to the same start of bob's turn from its own replies.
  std::filesystem::remove(kept);
  ComputerBattle bobLast(config, &bob.client, 1);
  ASSERT_TRUE(bobLast.resume(opened, ""));
  ASSERT_TRUE(runUntil(bobLast, bob, [&] { return bobsTurnBegun(bobLast); }));
  EXPECT_EQ(battletest::comparableState(bobLast.writeState()), played);
}

// The hex every unit stands on, by entity (-1 for one off the map).
std::map<uint32_t, int32_t> unitHexes(ComputerBattle& battle)
{
  std::map<uint32_t, int32_t> hexes;
  for (const auto& [id, component] : battle.game().store.componentMap(components::Allegiance))
  {
    const staticmodel::Hex* hex = battle.game().positions.hexOfEntity(id);
    hexes[id] = hex != nullptr ? hex->getIndex() : -1;
  }
  return hexes;
}

// No computer plays any side of a battle made with this side: the test gives the orders.
constexpr uint32_t NO_COMPUTER_SIDE = 99;

// A French unit sent into the fog, with the ridge's units placed for it, and a unit given an order
// after it.
struct FoggedMove
{
  const char* name;
  uint32_t unit;
  int32_t sentTo;
  std::vector<std::pair<uint32_t, int32_t>> placements;
  uint32_t next;
};
void PrintTo(const FoggedMove& moved, std::ostream* out)
{
  *out << moved.name;
}

class FoggedMoveReplay : public NetworkTurnReplayTest, public testing::WithParamInterface<FoggedMove>
{
};

// The first move offered to the unit to the hex given (any hex for -1); null when none is.
std::shared_ptr<orders::Order> offeredMove(orders::PossibleOrders& list, uint32_t unit, int32_t hex)
{
  list.selectEntity(unit);
  for (const auto& entry : list.orders())
  {
    if (entry->order->type() == orders::Move &&
        (hex < 0 || static_cast<const orders::MoveOrder&>(*entry->order).destinationHex() == hex))
    {
      return entry->order;
    }
  }
  return nullptr;
}

// A French unit is sent into the fog past the British line, which the French do not see: on its way it
// finds the line, and the move ends as that finding leaves it (a charge made and fallen back from, or a
// stop before the line with the charge offered), and another unit of hers moves after it. Reopened from
// the server's state, on her machine (the half-played turn's own steps) and on his (the whole turn),
// the replay carries every step out as play did: the battle reaches the state play left, and no step is
// refused or sent under another's index.
TEST_P(FoggedMoveReplay, AMoveThatFoundAChargeTargetInTheFogReplaysToWherePlayLeftTheBattle)
{
  ASSERT_TRUE(searched);
  constexpr uint32_t LINE = 20;
  const FoggedMove& moved = GetParam();
  testsupport::TempFolder scenarios{"fog-charge-replay"};
  const std::string placed = battletest::placedRidge(scenarios, "ridge", moved.placements);
  ASSERT_NO_FATAL_FAILURE(saveOpening(config, {}, placed));
  TwoMachines machines(config);
  ASSERT_NO_FATAL_FAILURE(startOnTheServer(machines));
  testsupport::FakeMultiplayerServer& server = machines.server;
  Station& ann = machines.ann;
  Station& bob = machines.bob;
  const std::string kept = core::savedGamePath("out-" + GAME + "-n.bin");
  const auto idle = [](ComputerBattle& battle, Station& station)
  {
    return battle.counter()->actingEntities.empty() && !station.client.hasPendingSteps() &&
           !station.client.hasRequestInFlight() && !battle.game().replaySystem.replayInProgress();
  };
  // Runs the battle on until it is idle, some frames after an order was given.
  const auto settleOrder = [&](ComputerBattle& battle, Station& station)
  {
    const int64_t from = battle.frames() + 200;
    return runUntil(battle, station, [&] { return battle.frames() > from && idle(battle, station); });
  };
  const auto refusals = [](const testsupport::LogLines& lines)
  {
    std::vector<std::string> refused;
    for (const std::string& line : lines.warnings())
    {
      if (line.find("Refused an order") != std::string::npos ||
          line.find("holds another step") != std::string::npos || line.find("refused") != std::string::npos)
      {
        refused.push_back(line);
      }
    }
    return refused;
  };

  // Ann sends her unit into the fog, where it finds the line; then she moves another unit.
  std::map<uint32_t, int32_t> afterMoves;
  std::string afterMovesState;
  int32_t lastStep = 0;
  {
    testsupport::LogLines lines;
    ComputerBattle annTurn(config, &ann.client, NO_COMPUTER_SIDE);
    ASSERT_TRUE(annTurn.resume(download(ann, true), ""));
    ASSERT_TRUE(runUntil(annTurn, ann, [&] { return idle(annTurn, ann); }));
    ASSERT_EQ(annTurn.counter()->phasingSide, 0u);
    orders::PossibleOrders* list = annTurn.game().players.possibleOrdersOf(0);
    ASSERT_NE(list, nullptr);
    const std::shared_ptr<orders::Order> move = offeredMove(*list, moved.unit, moved.sentTo);
    ASSERT_NE(move, nullptr) << "the unit is offered no move into the fog";
    list->issueOrder(move);
    ASSERT_TRUE(settleOrder(annTurn, ann));
    const std::vector<std::string> told = lines.at(LOG_LEVEL_INFO);
    ASSERT_NE(std::find(told.begin(), told.end(),
                        "Active entity " + std::to_string(moved.unit) +
                            ": Found charge target in Fog of War: " + std::to_string(LINE)),
              told.end());
    const std::map<uint32_t, int32_t> beforeNext = unitHexes(annTurn);
    const std::shared_ptr<orders::Order> next = offeredMove(*list, moved.next, -1);
    ASSERT_NE(next, nullptr) << "unit " << moved.next << " is offered no move";
    list->issueOrder(next);
    ASSERT_TRUE(settleOrder(annTurn, ann));
    afterMoves = unitHexes(annTurn);
    ASSERT_NE(afterMoves.at(moved.next), beforeNext.at(moved.next)) << "the second move moved nothing";
    afterMovesState = battletest::comparableState(annTurn.writeState());
    EXPECT_THAT(refusals(lines), testing::IsEmpty());
    EXPECT_EQ(ann.client.sendingRefused(), "");
    ASSERT_FALSE(server.challenge(GAME)->steps.empty());
    lastStep = server.challenge(GAME)->steps.rbegin()->first;
  }

  // She opens the game again on the server's state: her own steps are replayed.
  std::filesystem::remove(kept);
  std::map<uint32_t, int32_t> atTurnEnd;
  std::string atTurnEndState;
  std::shared_ptr<bool> proxy;
  {
    testsupport::LogLines lines;
    ComputerBattle annAgain(config, &ann.client, NO_COMPUTER_SIDE);
    ASSERT_TRUE(annAgain.resume(download(ann, true), ""));
    ASSERT_TRUE(runUntil(annAgain, ann,
                         [&] { return annAgain.counter()->stepIndex >= lastStep && idle(annAgain, ann); }));
    EXPECT_EQ(annAgain.counter()->phasingSide, 0u);
    EXPECT_EQ(unitHexes(annAgain), afterMoves);
    EXPECT_EQ(battletest::comparableState(annAgain.writeState()), afterMovesState);
    EXPECT_THAT(refusals(lines), testing::IsEmpty());

    // She ends the turn; its upload waits behind a proxy's page, so the server keeps the turn's start.
    proxy = server.putProxyPageBefore("GameChallenge/upload");
    const uint32_t counterEntity = annAgain.game().store.componentMap(components::TurnCounter).begin()->first;
    annAgain.game().dispatcher.dispatch(std::make_shared<orders::EndTurnOrder>(counterEntity), 0, false);
    ASSERT_TRUE(runUntil(annAgain, ann,
                         [&] { return annAgain.counter()->phasingSide == 1u && idle(annAgain, ann); }));
    atTurnEnd = unitHexes(annAgain);
    atTurnEndState = battletest::comparableState(annAgain.writeState());
  }
  ASSERT_EQ(server.challenge(GAME)->phasingSlot, 0) << "the upload waits";

  // Bob views her turn, replayed from the server's steps, to the start of his.
  std::filesystem::remove(kept);
  testsupport::LogLines lines;
  ComputerBattle bobViews(config, &bob.client, NO_COMPUTER_SIDE);
  ASSERT_TRUE(bobViews.resume(download(bob, false), ""));
  ASSERT_EQ(bobViews.counter()->phasingSide, 0u);
  ASSERT_TRUE(
      runUntil(bobViews, bob, [&] { return bobViews.counter()->phasingSide == 1u && idle(bobViews, bob); }));
  EXPECT_EQ(unitHexes(bobViews), atTurnEnd);
  EXPECT_EQ(battletest::comparableState(bobViews.writeState()), atTurnEndState);
  EXPECT_THAT(refusals(lines), testing::IsEmpty());
  *proxy = false;
}

// The ridge's hexes: the hill before the high ground, the hex beyond it the British line holds (with
// its general), the hex in the fog past the line, and a hex of the high ground off the way, where the
// battery keeps the ridge so that the turn's end wins nothing.
constexpr int32_t HILL = 8;
constexpr int32_t LINE_HEX = 10;
constexpr int32_t SENT_TO = 16;
constexpr int32_t RIDGE_KEPT = 21;
// The hussars charge the line they find and fall back; the supply wagon (with its grenadiers aboard)
// cannot charge, and its move stops before the line. The French line infantry moves after either.
const FoggedMove FOGGED_MOVES[] = {
    {"Hussars", 11, SENT_TO, {{11, HILL}, {20, LINE_HEX}, {23, LINE_HEX}, {22, RIDGE_KEPT}}, 10},
    {"SupplyWagon",
     14,
     SENT_TO,
     {{14, HILL}, {15, HILL}, {20, LINE_HEX}, {23, LINE_HEX}, {22, RIDGE_KEPT}},
     10},
};
INSTANTIATE_TEST_SUITE_P(Units, FoggedMoveReplay, testing::ValuesIn(FOGGED_MOVES),
                         [](const testing::TestParamInfo<FoggedMove>& info) { return info.param.name; });

} // namespace
