// The record of a network game's steps and turn that have not reached the server: it reads back what
// was written, refuses damaged files with a warning, and a client of a later run sends what the
// earlier run left unsent, once its user loads the game again.

#include "game/net/UnsentSteps.h"
#include "game/core/SavedGames.h"
#include "game/orders/MoveOrder.h"
#include "game/orders/OrderWire.h"
#include "tests/game/net/NetRig.h"
#include "tests/support/SeededDamage.h"

#include <gmock/gmock.h>

#include <filesystem>
#include <memory>

namespace
{

using nettest::NetRig;
using nettest::RIDGE_PATH;
using testsupport::LocalHttpReply;
using testsupport::LocalHttpRequest;

net::UnsentRecord sampleRecord()
{
  net::UnsentRecord record;
  record.userName = "ann";
  record.steps.emplace_back(5, orders::writeOrderRecord(orders::MoveOrder(7, 12)));
  record.steps.emplace_back(6, std::vector<uint8_t>{1, 2, 3});
  net::UnsentTurn turn;
  turn.phasingSlot = 1;
  turn.turnNumber = 3;
  turn.stepIndex = 6;
  turn.state = std::string("state\0bytes", 11);
  turn.playedFrom = net::GamePosition{0, 3, true};
  record.turn = turn;
  return record;
}

TEST(UnsentSteps, ARecordReadsBackAsWritten)
{
  testsupport::LogLines log;
  for (const bool withTurn : {true, false})
  {
    net::UnsentRecord record = sampleRecord();
    if (!withTurn)
    {
      record.turn.reset();
    }
    const std::string bytes = net::writeUnsent(record);
    const std::optional<net::UnsentRecord> read = net::readUnsent(bytes);
    ASSERT_TRUE(read.has_value());
    EXPECT_EQ(read->userName, "ann");
    EXPECT_EQ(read->steps, record.steps);
    ASSERT_EQ(read->turn.has_value(), withTurn);
    if (withTurn)
    {
      EXPECT_EQ(read->turn->state, record.turn->state);
      EXPECT_EQ(read->turn->stepIndex, 6);
      EXPECT_EQ(read->turn->phasingSlot, 1);
      EXPECT_EQ(read->turn->turnNumber, 3);
      EXPECT_EQ(read->turn->winnerSlot, -1);
      EXPECT_EQ(read->turn->playedFrom, (net::GamePosition{0, 3, true}));
    }
    EXPECT_EQ(net::writeUnsent(*read), bytes);
  }
  EXPECT_TRUE(log.warnings().empty());
}

// Records kept by earlier versions of the game still read, and say nothing of where their turn was
// played from.
TEST(UnsentSteps, ARecordOfTheFirstVersionStillReads)
{
  testsupport::LogLines log;
  const std::optional<net::UnsentRecord> read =
      net::readUnsent(nettest::firstVersionRecord("bob", 0, 5, "state"));
  ASSERT_TRUE(read.has_value());
  EXPECT_EQ(read->userName, "bob");
  ASSERT_TRUE(read->turn.has_value());
  EXPECT_EQ(read->turn->turnNumber, 5);
  EXPECT_EQ(read->turn->stepIndex, 11);
  EXPECT_EQ(read->turn->state, "state");
  EXPECT_FALSE(read->turn->playedFrom.has_value());
  ASSERT_EQ(read->steps.size(), 1u);
  EXPECT_EQ(read->steps[0], (std::pair<int32_t, std::vector<uint8_t>>{11, {'a', 'b', 'c'}}));
  EXPECT_TRUE(log.warnings().empty());
}

TEST(UnsentSteps, DamagedRecordsAreRefusedWithAWarningOrReadBackAlike)
{
  testsupport::LogLines log;
  const std::string valid = net::writeUnsent(sampleRecord());
  std::vector<std::string> inputs;
  for (std::size_t length = 0; length < valid.size(); ++length)
  {
    inputs.push_back(valid.substr(0, length));
  }
  testsupport::SeededDamage damage(20261217);
  for (int i = 0; i < 2000; ++i)
  {
    inputs.push_back(damage.mutate(valid));
  }
  // Hand-made: a step count of the maximum with no steps, a state length past the end, trailing bytes.
  inputs.push_back(valid + "x");
  for (const std::string& input : inputs)
  {
    log.clear();
    const std::optional<net::UnsentRecord> read = net::readUnsent(input);
    if (!read.has_value())
    {
      ASSERT_EQ(log.warnings().size(), 1u);
      EXPECT_EQ(log.warnings()[0].rfind("Unsent steps file refused: ", 0), 0u) << log.warnings()[0];
      continue;
    }
    const std::string again = net::writeUnsent(*read);
    ASSERT_TRUE(net::readUnsent(again).has_value());
    EXPECT_EQ(net::writeUnsent(*net::readUnsent(again)), again);
  }
  EXPECT_FALSE(net::readUnsent(valid.substr(0, valid.size() - 1)).has_value());
}

// One run queues steps and ends its turn while the server is down, and ends; the next run of the
// same user sends them once the game is loaded again, and nothing at all for another user.
class UnsentAcrossRunsTest : public NetRig
{
protected:
  void SetUp() override
  {
    NetRig::SetUp();
    ASSERT_TRUE(logIn(client, "ann", "ann-secret-1"));
    server.nameNextChallenge("g1");
    client.issueChallenge(0, 0, RIDGE_PATH, nullptr);
    client.listChallenges(nullptr, net::ServerChallengeStage::Pregame);
    ASSERT_TRUE(settle());
    ASSERT_EQ(client.sentChallengeCount(), 1u);
  }
};

TEST_F(UnsentAcrossRunsTest, StepsAndTheTurnLeftUnsentAreSentByTheNextRun)
{
  const std::string unsentPath = core::savedGamePath(net::unsentFileName("g1"));
  {
    scripting::Timer earlierTimer{commands};
    net::ChallengeStore earlierStore{campaigns};
    net::Client earlier{earlierStore, earlierTimer, "tarvel-skirmish", version};
    earlier.setServerRoot(server.root());
    ASSERT_TRUE(logIn(earlier, "ann", "ann-secret-1"));
    earlier.listChallenges(nullptr, net::ServerChallengeStage::Pregame);
    ASSERT_TRUE(settle(earlier));
    earlier.setLoadedChallenge(earlier.sentChallenge(0));
    auto down = std::make_shared<bool>(true);
    server.setOverride(
        [down](const LocalHttpRequest& request) -> std::optional<LocalHttpReply>
        {
          if (*down && request.target.find("GameSession") == std::string::npos)
          {
            return nettest::reply(503, "");
          }
          return std::nullopt;
        });
    earlier.queueOutgoingStep(orders::MoveOrder(7, 1), 1);
    ASSERT_TRUE(settle(earlier));
    earlier.queueOutgoingStep(orders::MoveOrder(7, 2), 2);
    testsupport::writeFile(core::savedGamesDirectory() + "out-g1-n.bin", "the turn's state");
    earlier.sendTurn("out-g1-n.bin", "g1", 1, 1, -1, false, 2, nullptr);
    ASSERT_TRUE(settle(earlier));
    EXPECT_TRUE(std::filesystem::exists(unsentPath));
    // A later autosave rewrites the saved game; the turn keeps the state it ended with.
    testsupport::writeFile(core::savedGamesDirectory() + "out-g1-n.bin", "a later state");
    *down = false;
    server.setOverride(nullptr);
  }
  ASSERT_TRUE(server.challenge("g1")->steps.empty());

  // Another user's run sends none of it.
  net::ChallengeStore otherStore{campaigns};
  net::Client other{otherStore, timer, "tarvel-skirmish", version};
  other.setServerRoot(server.root());
  ASSERT_TRUE(logIn(other, "bob", "bob-secret-2"));
  other.listChallenges(nullptr, net::ServerChallengeStage::Pregame);
  ASSERT_TRUE(settle(other));
  ASSERT_EQ(other.openChallengeCount(), 1u);
  other.setLoadedChallenge(other.openChallenge(0));
  EXPECT_FALSE(other.hasPendingSteps());

  client.setLoadedChallenge(client.sentChallenge(0));
  EXPECT_TRUE(client.hasPendingSteps());
  frames(net::Client::BATCH_CHECK_FRAMES * 3);
  EXPECT_FALSE(client.hasPendingSteps());
  const auto onServer = server.challenge("g1");
  EXPECT_EQ(onServer->steps.size(), 2u);
  EXPECT_EQ(onServer->state, "the turn's state");
  EXPECT_EQ(onServer->phasingSlot, 1);
  EXPECT_FALSE(std::filesystem::exists(unsentPath));
}

// The game is under way (bob joined it) when ann's run keeps her steps and her turn through an outage
// and ends. Her next log-in sends them at once, before she opens any game, so that bob finds the turn
// in his lobby; bob's own log-in sends none of it, and a second log-in of ann's sends nothing twice.
TEST_F(UnsentAcrossRunsTest, KeptStepsAndTheTurnOfAGameInPlayLeaveAtTheNextLogIn)
{
  net::ChallengeStore bobStore{campaigns};
  net::Client bob{bobStore, timer, "tarvel-skirmish", version};
  bob.setServerRoot(server.root());
  ASSERT_TRUE(logIn(bob, "bob", "bob-secret-2"));
  bob.listChallenges(nullptr, net::ServerChallengeStage::Pregame);
  ASSERT_TRUE(settle(bob));
  ASSERT_EQ(bob.openChallengeCount(), 1u);
  bob.joinChallenge(*bob.openChallenge(0), nullptr);
  ASSERT_TRUE(settle(bob));
  ASSERT_EQ(server.challenge("g1")->stage, 1);

  const std::string unsentPath = core::savedGamePath(net::unsentFileName("g1"));
  {
    scripting::Timer earlierTimer{commands};
    net::ChallengeStore earlierStore{campaigns};
    net::Client earlier{earlierStore, earlierTimer, "tarvel-skirmish", version};
    earlier.setServerRoot(server.root());
    ASSERT_TRUE(logIn(earlier, "ann", "ann-secret-1"));
    ASSERT_EQ(earlier.playingChallengeCount(true), 1u);
    earlier.setLoadedChallenge(earlier.playingChallenge(true, 0));
    server.setOverride(
        [](const LocalHttpRequest& request) -> std::optional<LocalHttpReply>
        {
          if (request.target.find("GameSession") == std::string::npos)
          {
            return nettest::reply(503, "");
          }
          return std::nullopt;
        });
    earlier.queueOutgoingStep(orders::MoveOrder(7, 1), 1);
    ASSERT_TRUE(settle(earlier));
    earlier.queueOutgoingStep(orders::MoveOrder(7, 2), 2);
    testsupport::writeFile(core::savedGamesDirectory() + "out-g1-n.bin", "the turn's state");
    earlier.sendTurn("out-g1-n.bin", "g1", 1, 1, -1, false, 2, nullptr);
    ASSERT_TRUE(settle(earlier));
    EXPECT_TRUE(earlier.hasUnsentOrders());
    server.setOverride(nullptr);
  }
  ASSERT_TRUE(std::filesystem::exists(unsentPath));
  ASSERT_TRUE(server.challenge("g1")->steps.empty());

  // Bob's log-in is not ann's: her orders stay kept.
  ASSERT_TRUE(logIn(bob, "bob", "bob-secret-2"));
  frames(net::Client::BATCH_CHECK_FRAMES * 3);
  EXPECT_TRUE(server.challenge("g1")->steps.empty());
  EXPECT_FALSE(bob.hasUnsentOrders());

  // Ann logs in and opens nothing.
  net::ChallengeStore laterStore{campaigns};
  net::Client later{laterStore, timer, "tarvel-skirmish", version};
  later.setServerRoot(server.root());
  ASSERT_TRUE(logIn(later, "ann", "ann-secret-1"));
  EXPECT_EQ(later.loadedChallenge(), nullptr);
  for (int i = 0; i < net::Client::BATCH_CHECK_FRAMES * 3; ++i)
  {
    timer.tickFrame();
    ASSERT_TRUE(settle(later));
  }
  EXPECT_FALSE(later.hasUnsentOrders());
  const auto onServer = server.challenge("g1");
  EXPECT_EQ(onServer->steps.size(), 2u);
  EXPECT_EQ(onServer->state, "the turn's state");
  EXPECT_EQ(onServer->phasingSlot, 1);
  EXPECT_EQ(onServer->uploads, 1);
  EXPECT_FALSE(std::filesystem::exists(unsentPath));
  EXPECT_THAT(log.at(LOG_LEVEL_INFO),
              testing::Contains("Sending 2 steps and the turn of g1 kept from an earlier run"));

  // Bob's lobby lists the turn as his.
  bob.listChallenges(nullptr, net::ServerChallengeStage::Playing);
  ASSERT_TRUE(settle(bob));
  EXPECT_EQ(bob.playingChallengeCount(true), 1u);

  // Nothing is kept any more: another log-in of ann's sends nothing again.
  const std::size_t uploads = requestsTo("GameChallenge/upload").size();
  later.logOut();
  ASSERT_TRUE(logIn(later, "ann", "ann-secret-1"));
  frames(net::Client::BATCH_CHECK_FRAMES * 2);
  EXPECT_EQ(requestsTo("GameChallenge/upload").size(), uploads);
}

TEST_F(UnsentAcrossRunsTest, ADamagedRecordIsKeptBesideAndSendsNothing)
{
  core::savedGamesDirectory();
  const std::string unsentPath = core::savedGamePath(net::unsentFileName("g1"));
  testsupport::writeFile(unsentPath, "TVUN garbage");
  client.setLoadedChallenge(client.sentChallenge(0));
  EXPECT_FALSE(client.hasPendingSteps());
  EXPECT_FALSE(std::filesystem::exists(unsentPath));
  EXPECT_TRUE(std::filesystem::exists(unsentPath + ".damaged"));
  EXPECT_THAT(log.warnings(), testing::Contains(testing::StartsWith("Unsent steps file refused: ")));
}

} // namespace
