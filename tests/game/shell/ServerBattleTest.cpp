// A network game of the bundled ridge skirmish between two machines through the real multiplayer
// client and a multiplayer server on this machine: ann issues the challenge, bob joins it, both
// download the first state, and the computer plays each machine's side. Every order travels as a
// numbered step in the client's batches, every turn end uploads the saved game, and both machines
// end where the same battle played on one machine ends.

#include "game/core/SavedGames.h"
#include "game/net/Client.h"
#include "game/replay/CompressedState.h"
#include "game/scripting/CommandManager.h"
#include "game/scripting/QueryManager.h"
#include "game/scripting/Timer.h"
#include "tests/engine/runtime/MainThreadPump.h"
#include "tests/game/core/CoreTestSupport.h"
#include "tests/game/shell/BundledRootTest.h"
#include "tests/game/shell/ComparableState.h"
#include "tests/game/shell/ComputerBattle.h"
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

// One machine's multiplayer client with the frame timer it paces its batches on.
struct Machine
{
  Machine(const staticmodel::Mod& mod, const std::string& root)
      : store(mod.campaigns()), client(store, timer, mod.multiplayerProduct(), mod.multiplayerVersion())
  {
    client.setServerRoot(root);
  }
  scripting::QueryManager queries;
  scripting::CommandManager commands{queries};
  scripting::Timer timer{commands};
  net::ChallengeStore store;
  net::Client client;
};

bool settled(Machine& machine)
{
  return enginetest::pumpMainThreadUntil([&] { return !machine.client.hasRequestInFlight(); });
}

using battletest::comparableState;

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

  bool loggedIn = false;
  annClient.logIn("ann", "ann-pass", mod.multiplayerVersion(), [&](bool ok, bool) { loggedIn = ok; });
  ASSERT_TRUE(settled(annMachine) && loggedIn);
  server.nameNextChallenge("ridge-1");
  const std::string scenarioPath = battletest::RIDGE.substr(std::string("data/").size());
  annClient.issueChallenge(0, 0, scenarioPath, nullptr);
  ASSERT_TRUE(settled(annMachine));
  loggedIn = false;
  bobClient.logIn("bob", "bob-pass", mod.multiplayerVersion(), [&](bool ok, bool) { loggedIn = ok; });
  ASSERT_TRUE(settled(bobMachine) && loggedIn);
  ASSERT_EQ(bobClient.openChallengeCount(), 1u);
  bobClient.joinChallenge(*bobClient.openChallenge(0), nullptr);
  ASSERT_TRUE(settled(bobMachine));

  // The challenge's first state is the local game's, with the users and the challenge named.
  std::string text = testsupport::readFile(core::savedGamePath("local.json"));
  const std::string localSides = R"("netSides":{})";
  const std::size_t at = text.find(localSides);
  ASSERT_NE(at, std::string::npos);
  text.replace(at, localSides.size(), R"("netSides":{"0":"ann","1":"bob"},"netInstanceID":"ridge-1")");
  // The server holds states in the compressed form the session uploads.
  const std::optional<std::string> compressed = state::compressState(text);
  ASSERT_TRUE(compressed.has_value());
  server.setState("ridge-1", *compressed);

  std::map<net::Client*, std::string> files;
  for (Machine* machine : {&annMachine, &bobMachine})
  {
    machine->client.listChallenges(nullptr, net::ServerChallengeStage::Playing);
    ASSERT_TRUE(settled(*machine));
    const bool annsTurn = machine == &annMachine;
    ASSERT_EQ(machine->client.playingChallengeCount(annsTurn), 1u);
    machine->client.downloadState(*machine->client.playingChallenge(annsTurn, 0),
                                  [&, machine](const std::string& name) { files[&machine->client] = name; });
    ASSERT_TRUE(settled(*machine));
    ASSERT_NE(machine->client.loadedChallenge(), nullptr);
  }
  ASSERT_EQ(files[&annClient], "instance-ridge-1-n.bin");

  ComputerBattle ann(config, &annClient, ANN);
  ComputerBattle bob(config, &bobClient, BOB);
  testsupport::LogLines lines;
  ASSERT_TRUE(ann.resume(files[&annClient], SERVER_DIE));
  ASSERT_TRUE(bob.resume(files[&bobClient], SERVER_DIE));
  ASSERT_TRUE(ann.game().players.isNetworkGame());
  ASSERT_EQ(ann.game().players.localSide(), ANN);
  ASSERT_EQ(bob.game().players.localSide(), BOB);

  // Each machine runs a frame, its client's timer ticks, and the replies it waits for arrive
  // before the other machine runs: the two share one saved-games folder here.
  const int64_t frameCap = 8 * alone.frames() + 5000;
  bool annOver = false;
  bool bobOver = false;
  while (!(annOver && bobOver) && ann.frames() < frameCap)
  {
    // Each side turn's start saves the game as the battle screen does, which uploads the turn when
    // the other machine's side has it.
    annOver = ann.playToEnd(ann.frames() + 1, [&](int32_t, uint32_t) { ann.game().session.autosave(); });
    annMachine.timer.tickFrame();
    ASSERT_TRUE(settled(annMachine));
    bobOver = bob.playToEnd(bob.frames() + 1, [&](int32_t, uint32_t) { bob.game().session.autosave(); });
    bobMachine.timer.tickFrame();
    ASSERT_TRUE(settled(bobMachine));
  }
  ASSERT_TRUE(annOver && bobOver) << "not over after " << ann.frames() << " frames";
  ann.turnStates.push_back(ann.writeState());
  bob.turnStates.push_back(bob.writeState());

  for (const std::string& line : lines.warnings())
  {
    EXPECT_EQ(line.find("Refused an order from outside"), std::string::npos) << line;
    EXPECT_EQ(line.find("Detected failed step"), std::string::npos) << line;
    EXPECT_EQ(line.find("RemoteStepQueue got invalid step"), std::string::npos) << line;
  }
  EXPECT_EQ(lines.errors(), std::vector<std::string>{});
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

} // namespace
