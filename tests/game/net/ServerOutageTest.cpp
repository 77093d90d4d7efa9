// A running game's requests while the server is away: batches and the turn upload are sent again later
// and later (not every two seconds for as long as it stays down), the outage is warned about once and
// told to whoever listens, its end too, and nothing queued is lost once the server answers again.

#include "game/core/SavedGames.h"
#include "game/orders/MoveOrder.h"
#include "tests/game/net/NetRig.h"

#include <gmock/gmock.h>

#include <memory>
#include <vector>

namespace
{

using nettest::NetRig;
using nettest::RIDGE_PATH;
using testsupport::LocalHttpReply;
using testsupport::LocalHttpRequest;

class ServerOutageTest : public NetRig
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
    client.setLoadedChallenge(client.sentChallenge(0));
    client.setReachabilityCallback([this](bool reachable) { told.push_back(reachable); });
  }

  // The server answers 503 to every request of the running game while down is set.
  void goDown()
  {
    server.setOverride(
        [down = down](const LocalHttpRequest& request) -> std::optional<LocalHttpReply>
        {
          if (*down && request.target.find("GameSession") == std::string::npos)
          {
            return nettest::reply(503, "");
          }
          return std::nullopt;
        });
    *down = true;
  }
  // The frames (counted from the first) on which a request to the path reached the server, running
  // frames until the server is back up at frame upAt and for some frames after.
  std::vector<int32_t> sendFrames(const std::string& path, int32_t upAt, int32_t total)
  {
    std::vector<int32_t> at;
    std::size_t seen = requestsTo(path).size();
    for (int32_t frame = 1; frame <= total; ++frame)
    {
      if (frame == upAt)
      {
        *down = false;
      }
      frames(1);
      const std::size_t now = requestsTo(path).size();
      for (; seen < now; ++seen)
      {
        at.push_back(frame);
      }
    }
    return at;
  }
  std::size_t warningsWith(const std::string& text) const
  {
    std::size_t count = 0;
    for (const std::string& line : log.warnings())
    {
      count += line.find(text) != std::string::npos ? 1 : 0;
    }
    return count;
  }

  std::shared_ptr<bool> down = std::make_shared<bool>(false);
  std::vector<bool> told;
};

TEST_F(ServerOutageTest, RetryWaitsDoubleUpToTheirCap)
{
  const std::vector<int32_t> expected = {120, 240, 480, 960, 960, 960};
  for (std::size_t failures = 1; failures <= expected.size(); ++failures)
  {
    EXPECT_EQ(net::Client::retryFrames(static_cast<int32_t>(failures)), expected[failures - 1]) << failures;
  }
}

TEST_F(ServerOutageTest, ABatchIsResentLaterAndLaterWarnedOnceAndLostNot)
{
  goDown();
  client.queueOutgoingStep(orders::MoveOrder(7, 1), 1);
  ASSERT_TRUE(settle());
  client.queueOutgoingStep(orders::MoveOrder(7, 2), 2);
  // Down for the first send and three resends (after 120, 240 and 480 frames); up before the fourth
  // (960 frames later).
  const std::vector<int32_t> sends = sendFrames("GameMessage/send", 1000, 2000);
  ASSERT_GE(sends.size(), 5u);
  EXPECT_EQ(sends[0], 120);
  EXPECT_EQ(sends[1] - sends[0], 240);
  EXPECT_EQ(sends[2] - sends[1], 480);
  EXPECT_EQ(sends[3] - sends[2], 960);
  EXPECT_FALSE(client.hasPendingSteps());
  EXPECT_EQ(server.challenge("g1")->steps.size(), 2u);

  EXPECT_EQ(warningsWith("Got code 503 when trying to send batch"), 1u);
  EXPECT_EQ(warningsWith("The server can't be reached"), 1u);
  EXPECT_THAT(log.at(LOG_LEVEL_INFO), testing::Contains("The server can be reached again"));
  EXPECT_EQ(told, (std::vector<bool>{false, true}));
  EXPECT_FALSE(client.serverUnreachable());
}

TEST_F(ServerOutageTest, AFailedTurnUploadIsSentAgainUntilTheServerTakesIt)
{
  testsupport::writeFile(core::savedGamesDirectory() + "out-g1-n.bin", "the saved turn");
  goDown();
  std::string uploaded;
  client.sendTurn("out-g1-n.bin", "g1", 1, 3, -1, false, 8, [&](const std::string& id) { uploaded = id; });
  ASSERT_TRUE(settle());
  const std::vector<int32_t> sends = sendFrames("GameChallenge/upload", 300, 700);
  // The first upload at once, again 120 frames after it failed, then (the server back) 240 after that.
  ASSERT_EQ(sends, (std::vector<int32_t>{120, 360}));
  EXPECT_EQ(uploaded, "g1");
  EXPECT_EQ(server.challenge("g1")->state, "the saved turn");
  EXPECT_EQ(server.challenge("g1")->phasingSlot, 1);
  EXPECT_EQ(told, (std::vector<bool>{false, true}));
  EXPECT_EQ(warningsWith("when trying to send the turn of g1"), 1u);
}

// A turn the server refuses (it answers, with an error) is not sent again: the server has spoken.
TEST_F(ServerOutageTest, ARefusedTurnUploadIsNotSentAgain)
{
  testsupport::writeFile(core::savedGamesDirectory() + "out-g1-n.bin", "turn");
  server.setOverride([](const LocalHttpRequest&) -> std::optional<LocalHttpReply>
                     { return nettest::reply(200, R"({"result":5})"); });
  client.sendTurn("out-g1-n.bin", "g1", 0, 1, 0, false, 2, nullptr);
  ASSERT_TRUE(settle());
  frames(net::Client::BATCH_RETRY_MAX_FRAMES + 1);
  EXPECT_EQ(requestsTo("GameChallenge/upload").size(), 1u);
  EXPECT_TRUE(told.empty());
}

TEST_F(ServerOutageTest, AFailedMessageCheckTellsTheOutageAndAnAnswerItsEnd)
{
  goDown();
  bool answered = false;
  client.checkMessages(1, [&](const std::vector<net::StepMessage>& steps) { answered = steps.empty(); });
  ASSERT_TRUE(settle());
  EXPECT_TRUE(answered);
  EXPECT_TRUE(client.serverUnreachable());
  *down = false;
  client.checkMessages(1, nullptr);
  ASSERT_TRUE(settle());
  EXPECT_EQ(told, (std::vector<bool>{false, true}));
}

} // namespace
