// A network game of the bundled ridge skirmish between two machines, each with the computer playing
// its own side only: every order of a side reaches the other machine as a numbered step through the
// multiplayer server, is read from its record and passes the check of orders from outside before it
// is carried out there. Both machines play the battle to its end through the same states as the same
// battle played on one machine, with nothing refused, skipped or out of step.

#include "game/core/SavedGames.h"
#include "game/net/Challenge.h"
#include "game/orders/OrderWire.h"
#include "tests/game/core/CoreTestSupport.h"
#include "tests/game/shell/BundledRootTest.h"
#include "tests/game/shell/ComparableState.h"
#include "tests/game/shell/ComputerBattle.h"
#include "tests/game/utils/JsonTestSupport.h"
#include "tests/support/LogLines.h"
#include "tests/support/RecordingClient.h"

#include <gtest/gtest.h>
#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include <map>
#include <string>
#include <utility>
#include <vector>

namespace
{

using battletest::DIE;
using battletest::FRAME_CAP;

using battletest::ComputerBattle;

// Ten game turns of two sides: a generous cap of simulated steps for the game on one machine.
constexpr uint32_t ANN_SIDE = 0;
constexpr uint32_t BOB_SIDE = 1;

// The multiplayer server: the steps both machines upload, by index.
struct StepServer
{
  std::map<int32_t, std::vector<uint8_t>> steps;
  // Uploads for an index that already held a step.
  int32_t clashes = 0;
};

// One machine's client: it uploads its side's steps to the server at once and answers its requests
// for later steps on the next frame, as replies arrive after the request on the main thread.
class RelayClient final : public testsupport::RecordingClient
{
public:
  RelayClient(StepServer& server, const std::string& user) : server_(server)
  {
    logIn(user);
    net::Challenge& challenge = loadChallenge();
    challenge.stage = net::ServerChallengeStage::Playing;
    challenge.gameStateId = 1;
    challenge.participants = {{"ann", ANN_SIDE}, {"bob", BOB_SIDE}};
  }

  void queueOutgoingStep(const orders::Order& order, int32_t stepIndex) override
  {
    RecordingClient::queueOutgoingStep(order, stepIndex);
    if (!server_.steps.emplace(stepIndex, orders::writeOrderRecord(order)).second)
    {
      ++server_.clashes;
    }
  }
  void checkMessages(int32_t fromStepIndex, StepsReply reply) override
  {
    requests.push_back(fromStepIndex);
    waiting_.emplace_back(fromStepIndex, std::move(reply));
  }
  void answer()
  {
    std::vector<std::pair<int32_t, StepsReply>> due = std::move(waiting_);
    waiting_.clear();
    for (auto& [from, reply] : due)
    {
      std::vector<net::StepMessage> messages;
      for (auto step = server_.steps.lower_bound(from); step != server_.steps.end(); ++step)
      {
        messages.push_back({step->first, step->second});
      }
      reply(messages);
    }
  }

private:
  StepServer& server_;
  std::vector<std::pair<int32_t, StepsReply>> waiting_;
};

using battletest::comparableState;

using NetworkBattleTest = core::testing::BundledRootTest;

TEST_F(NetworkBattleTest, TwoMachinesPlayTheBattleTheWayOneMachineDoes)
{
  ASSERT_TRUE(searched);
  // The challenge's first state, and the same state as a game on one machine.
  {
    ComputerBattle first(config);
    ASSERT_TRUE(first.start(battletest::RIDGE, DIE));
    ASSERT_TRUE(first.game().session.writeSave("local.json"));
  }
  std::string text = testsupport::readFile(core::savedGamePath("local.json"));
  const std::string localSides = R"("netSides":{})";
  const std::size_t at = text.find(localSides);
  ASSERT_NE(at, std::string::npos);
  text.replace(at, localSides.size(), R"("netSides":{"0":"ann","1":"bob"},"netInstanceID":"ridge-1")");
  testsupport::writeFile(core::savedGamePath("challenge.json"), text);

  ComputerBattle alone(config);
  ASSERT_TRUE(alone.resume("local.json", DIE));
  ASSERT_TRUE(alone.playToEnd(FRAME_CAP));
  alone.turnStates.push_back(alone.writeState());

  StepServer server;
  RelayClient annClient(server, "ann");
  RelayClient bobClient(server, "bob");
  ComputerBattle ann(config, &annClient, ANN_SIDE);
  ComputerBattle bob(config, &bobClient, BOB_SIDE);
  testsupport::LogLines lines;
  ASSERT_TRUE(ann.resume("challenge.json", DIE));
  ASSERT_TRUE(bob.resume("challenge.json", DIE));
  ASSERT_TRUE(ann.game().players.isNetworkGame());
  ASSERT_EQ(ann.game().players.localSide(), ANN_SIDE);
  ASSERT_EQ(bob.game().players.localSide(), BOB_SIDE);

  // Stepped together, one frame each, the replies delivered between frames. The machines wait on
  // each other and poll the server, so they may take more frames than one machine does, but not
  // many times more; a side turn that begins in another state than on one machine ends the test at
  // once.
  const int64_t frameCap = 4 * alone.frames() + 2000;
  bool annOver = false;
  bool bobOver = false;
  std::map<const ComputerBattle*, std::size_t> compared;
  const auto inStep = [&](ComputerBattle& machine, const std::string& who)
  {
    for (std::size_t& turn = compared[&machine]; turn < machine.turnStates.size(); ++turn)
    {
      if (turn >= alone.turnStates.size() ||
          comparableState(machine.turnStates[turn]) != comparableState(alone.turnStates[turn]))
      {
        ADD_FAILURE() << who << " is out of step with the game on one machine at side turn " << turn;
        return false;
      }
    }
    return true;
  };
  while (!(annOver && bobOver) && ann.frames() < frameCap)
  {
    annOver = ann.playToEnd(ann.frames() + 1);
    bobOver = bob.playToEnd(bob.frames() + 1);
    annClient.answer();
    bobClient.answer();
    ASSERT_TRUE(inStep(ann, "ann's machine") && inStep(bob, "bob's machine"));
  }
  ASSERT_TRUE(annOver && bobOver) << "not over after " << ann.frames() << " frames";
  ann.turnStates.push_back(ann.writeState());
  bob.turnStates.push_back(bob.writeState());

  // Each side's orders went over the wire: every step the server holds came from one machine.
  EXPECT_EQ(server.clashes, 0);
  EXPECT_EQ(annClient.queued.size() + bobClient.queued.size(), server.steps.size());
  EXPECT_FALSE(annClient.queued.empty());
  EXPECT_FALSE(bobClient.queued.empty());
  for (const std::string& line : lines.warnings())
  {
    EXPECT_EQ(line.find("Refused an order from outside"), std::string::npos) << line;
    EXPECT_EQ(line.find("Detected failed step"), std::string::npos) << line;
    EXPECT_EQ(line.find("RemoteStepQueue got invalid step"), std::string::npos) << line;
  }
  EXPECT_EQ(lines.errors(), std::vector<std::string>{});

  // Both machines pass through the turns of the game played on one machine and end where it does.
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
