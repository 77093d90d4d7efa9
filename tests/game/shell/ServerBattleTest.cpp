// Network games of the bundled skirmishes between two machines through the real multiplayer client
// and a multiplayer server on this machine: ann issues the challenge, bob joins it, both download the
// first state, and the computer plays each machine's side. Every order travels as a numbered step in
// the client's batches, every turn end uploads the saved game, and both machines play the battle
// alike: the ridge to where the same battle played on one machine ends, the outpost through the
// French set-up deployment first.

#include "game/core/SavedGames.h"
#include "game/net/Client.h"
#include "game/replay/CompressedState.h"
#include "game/scripting/CommandManager.h"
#include "game/scripting/EventManager.h"
#include "game/scripting/QueryManager.h"
#include "game/scripting/Timer.h"
#include "tests/engine/runtime/MainThreadPump.h"
#include "tests/game/core/CoreTestSupport.h"
#include "tests/game/shell/BundledRootTest.h"
#include "tests/game/shell/ComparableState.h"
#include "tests/game/shell/ComputerBattle.h"
#include "tests/game/shell/NetworkStation.h"
#include "tests/game/utils/JsonTestSupport.h"
#include "tests/support/FakeMultiplayerServer.h"
#include "tests/support/LogLines.h"

#include <gtest/gtest.h>
#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace
{

using battletest::ComputerBattle;

const std::string SERVER_DIE = "20261214";
constexpr int64_t SERVER_FRAME_CAP = 400000;
constexpr uint32_t ANN = 0;
constexpr uint32_t BOB = 1;
// The ridge with the French setting their units up before play.
using core::testing::OUTPOST;

using Machine = battletest::Station;

bool settled(Machine& machine)
{
  return battletest::settle(machine);
}

using battletest::comparableState;

// Ann issues a challenge of the scenario, bob joins it, the server is given the challenge's first
// state (the saved game of that name with the users and the challenge named), and both machines
// download it: the names of the downloaded files by machine, empty on a failure (reported).
std::map<net::Client*, std::string> openChallenge(testsupport::FakeMultiplayerServer& server,
                                                  const staticmodel::Mod& mod, Machine& annMachine,
                                                  Machine& bobMachine, const std::string& scenario,
                                                  const std::string& savedName, const std::string& id)
{
  std::map<net::Client*, std::string> files;
  net::Client& annClient = annMachine.client;
  net::Client& bobClient = bobMachine.client;
  bool loggedIn = false;
  annClient.logIn("ann", "ann-pass", mod.multiplayerVersion(), [&](bool ok, bool) { loggedIn = ok; });
  if (!settled(annMachine) || !loggedIn)
  {
    ADD_FAILURE() << "ann is not logged in";
    return {};
  }
  server.nameNextChallenge(id);
  const std::string scenarioPath = scenario.substr(std::string("data/").size());
  annClient.issueChallenge(0, 0, scenarioPath, nullptr);
  loggedIn = false;
  if (!settled(annMachine))
  {
    return {};
  }
  bobClient.logIn("bob", "bob-pass", mod.multiplayerVersion(), [&](bool ok, bool) { loggedIn = ok; });
  if (!settled(bobMachine) || !loggedIn || bobClient.openChallengeCount() != 1u)
  {
    ADD_FAILURE() << "bob is not logged in or sees no challenge";
    return {};
  }
  bobClient.joinChallenge(*bobClient.openChallenge(0), nullptr);
  if (!settled(bobMachine))
  {
    return {};
  }

  // The challenge's first state is the local game's, with the users and the challenge named.
  std::string text = testsupport::readFile(core::savedGamePath(savedName));
  const std::string localSides = R"("netSides":{})";
  const std::size_t at = text.find(localSides);
  if (at == std::string::npos)
  {
    ADD_FAILURE() << "no sides in the saved game";
    return {};
  }
  text.replace(at, localSides.size(), R"("netSides":{"0":"ann","1":"bob"},"netInstanceID":")" + id + R"(")");
  // The server holds states in the compressed form the session uploads.
  const std::optional<std::string> compressed = state::compressState(text);
  if (!compressed.has_value())
  {
    ADD_FAILURE() << "the state does not compress";
    return {};
  }
  server.setState(id, *compressed);

  for (Machine* machine : {&annMachine, &bobMachine})
  {
    machine->client.listChallenges(nullptr, net::ServerChallengeStage::Playing);
    const bool annsTurn = machine == &annMachine;
    if (!settled(*machine) || machine->client.playingChallengeCount(annsTurn) != 1u)
    {
      ADD_FAILURE() << "the challenge is not listed as playing";
      return {};
    }
    machine->client.downloadState(*machine->client.playingChallenge(annsTurn, 0),
                                  [&, machine](const std::string& name) { files[&machine->client] = name; });
    if (!settled(*machine) || machine->client.loadedChallenge() == nullptr)
    {
      ADD_FAILURE() << "the state is not downloaded";
      return {};
    }
  }
  return files;
}

// Each machine runs a frame, its client's timer ticks, and the replies it waits for arrive before
// the other machine runs: the two share one saved-games folder here. Nothing saves or uploads by hand:
// each machine's end of turn uploads the turn itself. True when the battle is over on both.
bool playBothToEnd(ComputerBattle& ann, Machine& annMachine, ComputerBattle& bob, Machine& bobMachine,
                   int64_t frameCap)
{
  bool annOver = false;
  bool bobOver = false;
  while (!(annOver && bobOver) && ann.frames() < frameCap)
  {
    annOver = ann.playToEnd(ann.frames() + 1);
    annMachine.timer.tickFrame();
    bobOver = bob.playToEnd(bob.frames() + 1);
    bobMachine.timer.tickFrame();
    if (!settled(annMachine) || !settled(bobMachine))
    {
      ADD_FAILURE() << "a request never ends";
      return false;
    }
  }
  return annOver && bobOver;
}

// No order was refused, skipped or out of step on either machine.
void expectNoStepTrouble(const testsupport::LogLines& lines)
{
  for (const std::string& line : lines.warnings())
  {
    EXPECT_EQ(line.find("Refused an order from outside"), std::string::npos) << line;
    EXPECT_EQ(line.find("Detected failed step"), std::string::npos) << line;
    EXPECT_EQ(line.find("RemoteStepQueue got invalid step"), std::string::npos) << line;
  }
  EXPECT_EQ(lines.errors(), std::vector<std::string>{});
}

using ServerBattleTest = core::testing::BundledRootTest;

TEST_F(ServerBattleTest, TwoClientsPlayTheBattleThroughTheServerTheWayOneMachineDoes)
{
  ASSERT_TRUE(searched);
  engine::Director::singleton();
  std::string first;
  {
    ComputerBattle opening(config);
    ASSERT_TRUE(opening.start(battletest::RIDGE, SERVER_DIE));
    ASSERT_TRUE(opening.game().session.writeSave("local.json"));
  }
  ComputerBattle alone(config);
  ASSERT_TRUE(alone.resume("local.json", SERVER_DIE));
  ASSERT_TRUE(alone.playToEnd(SERVER_FRAME_CAP));
  alone.turnStates.push_back(alone.writeState());

  testsupport::FakeMultiplayerServer server;
  server.addUser("ann", "ann-pass");
  server.addUser("bob", "bob-pass");
  // The mod each machine runs: built by a root that plays nothing.
  ComputerBattle modHolder(config);
  const staticmodel::Mod& mod = modHolder.game().mod;
  Machine annMachine(mod, server.root());
  Machine bobMachine(mod, server.root());
  net::Client& annClient = annMachine.client;
  net::Client& bobClient = bobMachine.client;
  std::map<net::Client*, std::string> files =
      openChallenge(server, mod, annMachine, bobMachine, battletest::RIDGE, "local.json", "ridge-1");
  ASSERT_EQ(files[&annClient], "instance-ridge-1-n.bin");

  ComputerBattle ann(config, &annClient, ANN);
  ComputerBattle bob(config, &bobClient, BOB);
  testsupport::LogLines lines;
  ASSERT_TRUE(ann.resume(files[&annClient], SERVER_DIE));
  ASSERT_TRUE(bob.resume(files[&bobClient], SERVER_DIE));
  ASSERT_TRUE(ann.game().players.isNetworkGame());
  ASSERT_EQ(ann.game().players.localSide(), ANN);
  ASSERT_EQ(bob.game().players.localSide(), BOB);

  ASSERT_TRUE(playBothToEnd(ann, annMachine, bob, bobMachine, 8 * alone.frames() + 5000))
      << "not over after " << ann.frames() << " frames";
  ann.turnStates.push_back(ann.writeState());
  bob.turnStates.push_back(bob.writeState());

  expectNoStepTrouble(lines);
  const std::optional<testsupport::FakeMultiplayerServer::ServerChallenge> onServer =
      server.challenge("ridge-1");
  ASSERT_TRUE(onServer.has_value());
  EXPECT_FALSE(onServer->steps.empty());
  EXPECT_GT(onServer->uploads, 0);

  ASSERT_GT(alone.turnStates.size(), 4u);
  for (ComputerBattle* machine : {&ann, &bob})
  {
    const std::string who = machine == &ann ? "ann's machine" : "bob's machine";
    ASSERT_EQ(machine->turnStates.size(), alone.turnStates.size()) << who;
    for (std::size_t turn = 0; turn < alone.turnStates.size(); ++turn)
    {
      ASSERT_EQ(comparableState(machine->turnStates[turn]), comparableState(alone.turnStates[turn]))
          << who << ", side turn " << turn;
    }
  }
}

// The outpost opens with the French deployment. Played as a network game of two computer sides over
// the server, both machines enter that deployment, its end reaches bob's machine as ann's EndTurn
// step, play starts on both, and both pass through the same states to the same end.
TEST_F(ServerBattleTest, ASetUpDeploymentIsPlayedAlikeOnBothMachines)
{
  ASSERT_TRUE(searched);
  engine::Director::singleton();
  {
    // Saved before its first step: the game is still in set-up.
    ComputerBattle opening(config);
    ASSERT_TRUE(opening.start(OUTPOST, SERVER_DIE));
    ASSERT_TRUE(opening.game().session.writeSave("outpost.json"));
  }
  // The same battle on one machine, which skips the deployment of a computer side, bounds the frames.
  ComputerBattle alone(config);
  ASSERT_TRUE(alone.resume("outpost.json", SERVER_DIE));
  ASSERT_TRUE(alone.playToEnd(SERVER_FRAME_CAP));
  testsupport::FakeMultiplayerServer server;
  server.addUser("ann", "ann-pass");
  server.addUser("bob", "bob-pass");
  ComputerBattle modHolder(config);
  const staticmodel::Mod& mod = modHolder.game().mod;
  Machine annMachine(mod, server.root());
  Machine bobMachine(mod, server.root());
  std::map<net::Client*, std::string> files =
      openChallenge(server, mod, annMachine, bobMachine, OUTPOST, "outpost.json", "outpost-1");
  ASSERT_FALSE(files[&annMachine.client].empty());
  ASSERT_FALSE(files[&bobMachine.client].empty());

  ComputerBattle ann(config, &annMachine.client, ANN);
  ComputerBattle bob(config, &bobMachine.client, BOB);
  std::map<ComputerBattle*, std::vector<uint32_t>> deploying;
  for (ComputerBattle* machine : {&ann, &bob})
  {
    machine->game().events.subscribeU(scripting::events::EnterDeployment, machine,
                                      [&deploying, machine](uint32_t side)
                                      { deploying[machine].push_back(side); });
  }
  testsupport::LogLines lines;
  ASSERT_TRUE(ann.resume(files[&annMachine.client], SERVER_DIE));
  ASSERT_TRUE(bob.resume(files[&bobMachine.client], SERVER_DIE));
  ASSERT_TRUE(ann.game().players.isNetworkGame());
  ASSERT_EQ(ann.counter()->state, 0u);
  ASSERT_EQ(bob.counter()->state, 0u);

  ASSERT_TRUE(playBothToEnd(ann, annMachine, bob, bobMachine, 8 * alone.frames() + 5000))
      << "not over after " << ann.frames() << " frames";
  ann.turnStates.push_back(ann.writeState());
  bob.turnStates.push_back(bob.writeState());

  expectNoStepTrouble(lines);
  EXPECT_EQ(deploying[&ann], std::vector<uint32_t>{0u});
  EXPECT_EQ(deploying[&bob], std::vector<uint32_t>{0u});
  const std::optional<testsupport::FakeMultiplayerServer::ServerChallenge> onServer =
      server.challenge("outpost-1");
  ASSERT_TRUE(onServer.has_value());
  EXPECT_FALSE(onServer->steps.empty());
  ASSERT_GT(ann.turnStates.size(), 4u);
  ASSERT_EQ(bob.turnStates.size(), ann.turnStates.size());
  for (std::size_t turn = 0; turn < ann.turnStates.size(); ++turn)
  {
    ASSERT_EQ(comparableState(bob.turnStates[turn]), comparableState(ann.turnStates[turn]))
        << "side turn " << turn;
  }
}

} // namespace
