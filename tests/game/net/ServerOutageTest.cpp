// A running game's requests while the server is away: batches and the turn upload are sent again later
// and later (not every two seconds for as long as it stays down), the outage is warned about once and
// told to whoever listens, its end too, and nothing queued is lost once the server answers again.

#include "game/core/SavedGames.h"
#include "game/net/UnsentSteps.h"
#include "game/orders/MoveOrder.h"
#include "tests/game/net/NetRig.h"

#include <gmock/gmock.h>

#include <filesystem>
#include <functional>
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

  // Something other than the server (a proxy) answers the requests whose target holds the path with a
  // page of its own, while the flag returned stays set.
  std::shared_ptr<bool> proxyPageOn(const std::string& path) { return server.putProxyPageBefore(path); }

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

// A server that answers no in a way asking again will not change (a 4xx other than a timeout or too many
// requests, or a result other than OK and DuplicateStep) is not asked again: the batch and every later
// step stay kept on disk, the player is told why once, and the outage notices stay silent, since the
// server answered. Answers that may change (a timeout, too many requests, a proxy's unreadable page) are
// still asked again.
TEST_F(ServerOutageTest, ARefusalStopsTheResendsKeepsTheStepsAndSaysWhy)
{
  struct Case
  {
    int status;
    const char* body;
    // Empty: the batch is sent again.
    const char* why;
  };
  const Case cases[] = {
      {404, "", "HTTP 404"},
      {400, "", "HTTP 400"},
      {403, "", "HTTP 403"},
      {200, R"({"result":1})", "1 ChallengeNotFound"},
      {200, R"({"result":5})", "5 ChallengeHasEnded"},
      {408, "", ""},
      {429, "", ""},
      {200, "<html>proxy</html>", ""},
  };
  const std::string unsentPath = core::savedGamePath(net::unsentFileName("g1"));
  for (const Case& test : cases)
  {
    SCOPED_TRACE(std::to_string(test.status) + " " + test.body);
    // A new session each time, with nothing kept from the last case.
    client.logOut();
    std::filesystem::remove(unsentPath);
    ASSERT_TRUE(logIn(client, "ann", "ann-secret-1"));
    client.listChallenges(nullptr, net::ServerChallengeStage::Pregame);
    ASSERT_TRUE(settle());
    ASSERT_EQ(client.sentChallengeCount(), 1u);
    client.setLoadedChallenge(client.sentChallenge(0));
    told.clear();
    std::vector<std::string> refusals;
    client.setRefusalCallback([&](const std::string& why) { refusals.push_back(why); });
    auto answered = std::make_shared<int>(0);
    server.setOverride(
        [test, answered](const LocalHttpRequest& request) -> std::optional<LocalHttpReply>
        {
          if (request.target.find("GameMessage/send") == std::string::npos)
          {
            return std::nullopt;
          }
          // A refusal stands; an answer that may change is given once.
          const bool first = (*answered)++ == 0;
          if (!first && *test.why == '\0')
          {
            return std::nullopt;
          }
          return nettest::reply(test.status, test.body);
        });
    const std::size_t before = requestsTo("GameMessage/send").size();
    client.queueOutgoingStep(orders::MoveOrder(7, 1), 1);
    ASSERT_TRUE(settle());
    frames(net::Client::BATCH_RETRY_MAX_FRAMES * 2);
    if (*test.why == '\0')
    {
      EXPECT_FALSE(client.keepsRefusedStepsAfter(0));
      EXPECT_EQ(requestsTo("GameMessage/send").size(), before + 2);
      EXPECT_FALSE(client.hasUnsentOrders());
      EXPECT_TRUE(refusals.empty());
      continue;
    }
    EXPECT_EQ(requestsTo("GameMessage/send").size(), before + 1) << "sent once, never again";
    ASSERT_EQ(refusals.size(), 1u);
    EXPECT_NE(refusals[0].find(test.why), std::string::npos) << refusals[0];
    EXPECT_EQ(client.sendingRefused(), refusals[0]);
    EXPECT_TRUE(told.empty()) << "the server answered: no outage";
    // A later step and the turn are kept with it and not sent either.
    client.queueOutgoingStep(orders::MoveOrder(7, 2), 2);
    testsupport::writeFile(core::savedGamesDirectory() + "out-g1-n.bin", "turn");
    client.sendTurn("out-g1-n.bin", "g1", 1, 1, -1, false, 2, nullptr);
    ASSERT_TRUE(settle());
    frames(net::Client::BATCH_RETRY_MAX_FRAMES * 2);
    EXPECT_EQ(requestsTo("GameMessage/send").size(), before + 1);
    EXPECT_TRUE(requestsTo("GameChallenge/upload").empty());
    EXPECT_EQ(refusals.size(), 1u) << "told once";
    EXPECT_TRUE(client.hasUnsentOrders());
    const std::optional<net::UnsentRecord> kept = net::readUnsent(testsupport::readFile(unsentPath));
    ASSERT_TRUE(kept.has_value());
    EXPECT_EQ(kept->steps.size(), 2u);
    EXPECT_TRUE(kept->turn.has_value());
    // Nothing of the game leaves before the next log-in, so nothing waits on its steps (the replay of
    // the game opened again asks the server for the opponent's), and the game tells which steps it
    // keeps, the same when it is opened again in the session.
    for (const bool reopened : {false, true})
    {
      SCOPED_TRACE(reopened ? "opened again" : "still open");
      if (reopened)
      {
        client.setLoadedChallenge(nullptr);
        client.setLoadedChallenge(client.sentChallenge(0));
      }
      EXPECT_FALSE(client.hasPendingSteps());
      EXPECT_TRUE(client.keepsRefusedStepsAfter(0));
      EXPECT_TRUE(client.keepsRefusedStepsAfter(1));
      EXPECT_FALSE(client.keepsRefusedStepsAfter(2));
      EXPECT_EQ(client.sendingRefused(), refusals[0]);
    }
    server.setOverride(nullptr);
    client.setRefusalCallback(nullptr);
  }
}

// A turn upload refused with a 4xx is not sent again either, and stays kept.
TEST_F(ServerOutageTest, ATurnUploadRefusedByStatusIsKeptAndNotSentAgain)
{
  testsupport::writeFile(core::savedGamesDirectory() + "out-g1-n.bin", "turn");
  server.setOverride([](const LocalHttpRequest&) -> std::optional<LocalHttpReply>
                     { return nettest::reply(404, ""); });
  bool called = false;
  client.sendTurn("out-g1-n.bin", "g1", 0, 1, -1, false, 2, [&](const std::string&) { called = true; });
  ASSERT_TRUE(settle());
  frames(net::Client::BATCH_RETRY_MAX_FRAMES * 2);
  EXPECT_EQ(requestsTo("GameChallenge/upload").size(), 1u);
  EXPECT_FALSE(called);
  EXPECT_NE(client.sendingRefused().find("HTTP 404"), std::string::npos);
  const std::optional<net::UnsentRecord> kept =
      net::readUnsent(testsupport::readFile(core::savedGamePath(net::unsentFileName("g1"))));
  ASSERT_TRUE(kept.has_value());
  EXPECT_TRUE(kept->turn.has_value());
}

// Something other than the server answers 200 with a page of its own (a proxy's): the batch, the turn
// and the message check are held and asked again as in an outage, which is told at the first such reply,
// once, and withdrawn when a reply reads again; nothing of the orders is taken for sent meanwhile.
TEST_F(ServerOutageTest, RepliesThatDoNotReadAreToldAsAnOutageAndWithdrawnWhenOneReads)
{
  testsupport::writeFile(core::savedGamesDirectory() + "out-g1-n.bin", "the saved turn");
  struct Case
  {
    const char* path;
    std::function<void()> send;
    std::function<bool()> arrived;
  };
  bool checked = false;
  const Case cases[] = {
      {"GameMessage/send", [this] { client.queueOutgoingStep(orders::MoveOrder(7, 1), 1); },
       [this] { return server.challenge("g1")->steps.size() == 1; }},
      {"GameChallenge/upload", [this] { client.sendTurn("out-g1-n.bin", "g1", 1, 1, -1, false, 1, nullptr); },
       [this] { return server.challenge("g1")->state == "the saved turn"; }},
      {"GameMessage/check",
       [&]
       {
         client.checkMessages(1, [&](const std::vector<net::StepMessage>& steps)
                              { checked = steps.size() == 1; });
       },
       [&] { return checked; }},
  };
  for (const Case& test : cases)
  {
    SCOPED_TRACE(test.path);
    told.clear();
    log.clear();
    const std::shared_ptr<bool> proxy = proxyPageOn(test.path);
    test.send();
    ASSERT_TRUE(settle());
    EXPECT_EQ(told, (std::vector<bool>{false})) << "told at the first reply that does not read";
    EXPECT_TRUE(client.serverUnreachable());
    EXPECT_FALSE(test.arrived());
    frames(net::Client::BATCH_RETRY_FRAMES * 4);
    if (std::string(test.path) == "GameMessage/check")
    {
      test.send();
      ASSERT_TRUE(settle());
    }
    EXPECT_EQ(told, (std::vector<bool>{false})) << "told once";
    EXPECT_EQ(warningsWith("The server's replies can't be read"), 1u);
    EXPECT_FALSE(test.arrived());
    *proxy = false;
    if (std::string(test.path) == "GameMessage/check")
    {
      test.send();
      ASSERT_TRUE(settle());
    }
    frames(net::Client::BATCH_RETRY_MAX_FRAMES + 1);
    EXPECT_TRUE(test.arrived());
    EXPECT_EQ(told, (std::vector<bool>{false, true})) << "withdrawn when a reply reads";
    EXPECT_FALSE(client.serverUnreachable());
    EXPECT_FALSE(client.hasUnsentOrders());
  }
  server.setOverride(nullptr);
}

// Something between this machine and the server answers one kind of the game's requests alone with a
// page of its own (a proxy's), while the battle's message checks get through and read. The outage is told
// at the first page and stays told, once, while what it holds up waits, whatever the checks get through;
// it is withdrawn when that has left.
TEST_F(ServerOutageTest, TheOutageStaysToldWhileWhatItHeldUpWaits)
{
  testsupport::writeFile(core::savedGamesDirectory() + "out-g1-n.bin", "the saved turn");
  struct Case
  {
    const char* path;
    std::function<void()> send;
    std::function<bool()> arrived;
  };
  const Case cases[] = {
      {"GameChallenge/upload", [this] { client.sendTurn("out-g1-n.bin", "g1", 1, 1, -1, false, 1, nullptr); },
       [this] { return server.challenge("g1")->state == "the saved turn"; }},
      {"GameMessage/send", [this] { client.queueOutgoingStep(orders::MoveOrder(7, 1), 1); },
       [this] { return server.challenge("g1")->steps.size() == 1; }},
  };
  for (const Case& test : cases)
  {
    SCOPED_TRACE(test.path);
    told.clear();
    log.clear();
    const std::shared_ptr<bool> proxy = proxyPageOn(test.path);
    test.send();
    ASSERT_TRUE(settle());
    ASSERT_EQ(told, (std::vector<bool>{false}));
    // The battle asks for the opponent's steps every so often; each answer reads.
    int32_t checksRead = 0;
    const auto checkAfter = [&](int32_t count)
    {
      frames(count);
      client.checkMessages(1, [&](const std::vector<net::StepMessage>&) { ++checksRead; });
      ASSERT_TRUE(settle());
    };
    for (int32_t round = 0; round < 12; ++round)
    {
      ASSERT_NO_FATAL_FAILURE(checkAfter(120));
      EXPECT_TRUE(client.serverUnreachable()) << "round " << round;
    }
    EXPECT_EQ(checksRead, 12);
    EXPECT_FALSE(test.arrived());
    EXPECT_EQ(told, (std::vector<bool>{false})) << "said once, and not withdrawn while it waits";
    EXPECT_EQ(warningsWith("The server's replies can't be read"), 1u);

    *proxy = false;
    for (int32_t round = 0; round < 12 && !test.arrived(); ++round)
    {
      ASSERT_NO_FATAL_FAILURE(checkAfter(120));
    }
    ASSERT_TRUE(test.arrived());
    frames(net::Client::BATCH_CHECK_FRAMES);
    EXPECT_EQ(told, (std::vector<bool>{false, true})) << "withdrawn once it has left";
    EXPECT_FALSE(client.serverUnreachable());
    EXPECT_FALSE(client.hasUnsentOrders());
  }
  server.setOverride(nullptr);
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
