// The steps of a running game: numbered batches in the wire format, gathered while one is
// unacknowledged and resent until the server takes them; the turn upload held until then; and the
// opponent's steps fetched and checked before anyone sees them.

#include "game/core/SavedGames.h"
#include "game/orders/MoveOrder.h"
#include "game/orders/OrderWire.h"
#include "tests/game/net/NetRig.h"
#include "tests/support/Base64Text.h"

#include <gmock/gmock.h>

#include <cstdlib>

namespace
{

using nettest::NetRig;
using nettest::RIDGE_PATH;
using testing::ElementsAre;
using testsupport::LocalHttpReply;
using testsupport::LocalHttpRequest;

class StepBatchTest : public NetRig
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
  }

  static std::vector<uint8_t> record(int32_t hex)
  {
    return orders::writeOrderRecord(orders::MoveOrder(7, hex));
  }
  static std::string wire(int32_t index, const std::vector<uint8_t>& bytes)
  {
    std::string out;
    for (int shift = 0; shift < 32; shift += 8)
    {
      out += static_cast<char>(static_cast<uint32_t>(index) >> shift);
    }
    out += static_cast<char>(bytes.size() & 0xFF);
    out += static_cast<char>(bytes.size() >> 8);
    out.append(bytes.begin(), bytes.end());
    return out;
  }
  std::vector<std::string> sentBatches() const
  {
    std::vector<std::string> batches;
    for (const LocalHttpRequest& request : requestsTo("GameMessage/send"))
    {
      const auto form = testsupport::parseMultipart(request.body);
      batches.push_back(form && !form->empty() ? form->back().value : "unreadable");
    }
    return batches;
  }
  // Fails the next count batch sends with status 500 (the server keeps nothing of them).
  void failBatches(int count)
  {
    auto left = std::make_shared<int>(count);
    server.setOverride(
        [left](const LocalHttpRequest& request) -> std::optional<LocalHttpReply>
        {
          if (request.target.find("GameMessage/send") == std::string::npos || *left == 0)
          {
            return std::nullopt;
          }
          --*left;
          return nettest::reply(500, "");
        });
  }
};

TEST_F(StepBatchTest, TheFirstStepLeavesAtOnceAsBatchZeroInTheWireFormat)
{
  client.queueOutgoingStep(orders::MoveOrder(7, 12), 1);
  ASSERT_TRUE(settle());
  const std::vector<LocalHttpRequest> sent = requestsTo("GameMessage/send");
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0].header("Content-Type").rfind("multipart/form-data", 0), 0u);
  const auto form = testsupport::parseMultipart(sent[0].body);
  ASSERT_TRUE(form.has_value());
  std::map<std::string, testsupport::FormPart> parts;
  for (const testsupport::FormPart& part : *form)
  {
    parts[part.name] = part;
  }
  EXPECT_EQ(parts["SessionID"].value, client.sessionId());
  EXPECT_EQ(parts["ChallengeID"].value, "g1");
  EXPECT_EQ(parts["Content"].fileName, "m");
  EXPECT_EQ(parts["Content"].contentType, "application/octet-stream");
  EXPECT_EQ(parts["Content"].value, wire(1, record(12)));
  EXPECT_EQ(parts["Content"].value.size(), record(12).size() + 6);
  EXPECT_FALSE(client.hasPendingSteps());
  const std::vector<uint8_t> bytes = record(12);
  EXPECT_EQ(server.challenge("g1")->steps.at(1), std::string(bytes.begin(), bytes.end()));
}

TEST_F(StepBatchTest, StepsGatherWhileABatchIsUnacknowledgedAndSixteenForceAFlush)
{
  failBatches(1);
  client.queueOutgoingStep(orders::MoveOrder(7, 1), 1);
  ASSERT_TRUE(settle());
  EXPECT_EQ(client.awaitingBatchCount(), 1u);
  for (int32_t step = 2; step <= 16; ++step)
  {
    client.queueOutgoingStep(orders::MoveOrder(7, step), step);
  }
  ASSERT_TRUE(settle());
  EXPECT_EQ(sentBatches().size(), 1u);
  EXPECT_EQ(client.queuedStepCount(), 15u);
  client.queueOutgoingStep(orders::MoveOrder(7, 17), 17);
  ASSERT_TRUE(settle());
  std::string expected;
  for (int32_t step = 2; step <= 17; ++step)
  {
    expected += wire(step, record(step));
  }
  ASSERT_EQ(sentBatches().size(), 2u);
  EXPECT_EQ(sentBatches()[1], expected);
  EXPECT_EQ(client.nextBatchNumber(), 2);
  EXPECT_TRUE(client.hasPendingSteps());

  // Batch 0 goes again, same bytes, 120 frames after its failed reply; then nothing is pending.
  frames(119);
  EXPECT_EQ(sentBatches().size(), 2u);
  frames(1);
  ASSERT_EQ(sentBatches().size(), 3u);
  EXPECT_EQ(sentBatches()[2], sentBatches()[0]);
  EXPECT_THAT(log.at(LOG_LEVEL_INFO), testing::Contains("Retrying sending batch 0"));
  EXPECT_THAT(log.warnings(), testing::Contains("Got code 500 when trying to send batch 0"));
  EXPECT_FALSE(client.hasPendingSteps());
  EXPECT_EQ(server.challenge("g1")->steps.size(), 17u);
}

TEST_F(StepBatchTest, OnlyOkAcknowledgesABatchOutright)
{
  struct Case
  {
    long status;
    const char* body;
    bool acknowledged;
  };
  // A result that refuses the batch stops the sending for the session: it is the last case. A duplicate
  // is taken only once the server is seen to hold the same step, which this server does not (the batch's
  // one send failed).
  const Case cases[] = {{200, R"({"result":0})", true},
                        {200, R"({"result":9})", false},
                        {200, R"({"result":"0"})", false},
                        {200, R"([0])", false},
                        {200, "garbage", false},
                        {500, R"({"result":0})", false},
                        {-1, "", false},
                        {200, R"({"result":3})", false}};
  for (const Case& test : cases)
  {
    const bool refusal = std::string(test.body) == R"({"result":3})";
    failBatches(1);
    client.queueOutgoingStep(orders::MoveOrder(7, 3), 3);
    ASSERT_TRUE(settle());
    ASSERT_EQ(client.awaitingBatchCount(), 1u);
    const std::string number = std::to_string(client.nextBatchNumber() - 1);
    // A reply for a batch that does not await changes nothing.
    client.sendStepBatchResponse(200, "999", R"({"result":0})");
    client.sendStepBatchResponse(200, "x", R"({"result":0})");
    EXPECT_EQ(client.awaitingBatchCount(), 1u);
    client.sendStepBatchResponse(test.status, number, test.body);
    // A duplicate is taken once the server's steps are found to be the same: that check is a request.
    ASSERT_TRUE(settle());
    EXPECT_EQ(client.awaitingBatchCount(), test.acknowledged ? 0u : 1u) << test.body;
    if (refusal)
    {
      // Refused: kept, and not sent again.
      frames(net::Client::BATCH_RETRY_MAX_FRAMES + 1);
      EXPECT_EQ(client.awaitingBatchCount(), 1u);
      EXPECT_FALSE(client.sendingRefused().empty());
      continue;
    }
    // Whatever is left goes again and the server takes it (as a duplicate when it has it).
    frames(121);
    EXPECT_EQ(client.awaitingBatchCount(), 0u) << test.body;
    // One more check finds nothing to wait for and stops: the next step leaves at once again.
    frames(net::Client::BATCH_CHECK_FRAMES + 1);
  }
}

// The server answers that it holds a step of the batch already (the batch went again after its
// acknowledgement was lost, or the turn was played again). The batch is taken only when the server's step
// at that index is this very step; another step there is a second play of the turn, which is said and
// never taken, and the turn upload that would follow it is not sent over the server's steps.
TEST_F(StepBatchTest, AStepTheServerHoldsIsTakenOnlyWhenItIsTheSameStep)
{
  client.queueOutgoingStep(orders::MoveOrder(7, 5), 5);
  ASSERT_TRUE(settle());
  ASSERT_FALSE(client.hasPendingSteps());
  frames(net::Client::BATCH_CHECK_FRAMES + 1);

  // The same step again: the server's answer that it holds it, and its steps, say it is taken.
  client.queueOutgoingStep(orders::MoveOrder(7, 5), 5);
  ASSERT_TRUE(settle());
  EXPECT_FALSE(client.hasPendingSteps());
  EXPECT_TRUE(client.sendingRefused().empty());
  EXPECT_EQ(requestsTo("GameMessage/check").size(), 1u);
  frames(net::Client::BATCH_CHECK_FRAMES + 1);

  // While the server's steps cannot be read, nothing is taken; the batch goes again later.
  auto checks = std::make_shared<int>(0);
  server.setOverride(
      [checks](const LocalHttpRequest& request) -> std::optional<LocalHttpReply>
      {
        if (request.target.find("GameMessage/check") == std::string::npos || ++*checks > 1)
        {
          return std::nullopt;
        }
        return nettest::reply(503, "");
      });
  client.queueOutgoingStep(orders::MoveOrder(7, 5), 5);
  ASSERT_TRUE(settle());
  EXPECT_TRUE(client.hasPendingSteps());
  frames(net::Client::BATCH_RETRY_FRAMES + 1);
  EXPECT_FALSE(client.hasPendingSteps());
  EXPECT_EQ(*checks, 2);
  server.setOverride(nullptr);
  frames(net::Client::BATCH_CHECK_FRAMES + 1);

  // Another step at the index the server holds, and a turn after it: a conflict, said, never taken.
  std::string refused;
  client.setRefusalCallback([&](const std::string& why) { refused = why; });
  client.queueOutgoingStep(orders::MoveOrder(7, 99), 5);
  client.queueOutgoingStep(orders::MoveOrder(7, 6), 6);
  ASSERT_TRUE(settle());
  testsupport::writeFile(core::savedGamesDirectory() + "out-g1-n.bin", "the second play");
  client.sendTurn("out-g1-n.bin", "g1", 1, 1, -1, false, 6, nullptr);
  frames(net::Client::BATCH_RETRY_MAX_FRAMES + 1);
  // Kept, for the next log-in; nothing of this session waits on them.
  EXPECT_TRUE(client.hasUnsentOrders());
  EXPECT_FALSE(client.hasPendingSteps());
  EXPECT_THAT(client.sendingRefused(), testing::HasSubstr("step 5"));
  EXPECT_THAT(refused, testing::HasSubstr("step 5"));
  EXPECT_THAT(log.warnings(),
              testing::Contains("The server holds another step 5 of g1 than this machine played"));
  EXPECT_TRUE(requestsTo("GameChallenge/upload").empty());
  const std::vector<uint8_t> first = record(5);
  EXPECT_EQ(server.challenge("g1")->steps.at(5), std::string(first.begin(), first.end()));
}

TEST_F(StepBatchTest, ATurnUploadWaitsUntilEveryStepIsAcknowledged)
{
  testsupport::writeFile(core::savedGamesDirectory() + "out-g1-n.bin", "the saved turn");
  failBatches(1);
  client.queueOutgoingStep(orders::MoveOrder(7, 4), 8);
  ASSERT_TRUE(settle());
  std::string uploaded;
  client.sendTurn("out-g1-n.bin", "g1", 1, 3, -1, false, 8, [&](const std::string& id) { uploaded = id; });
  ASSERT_TRUE(settle());
  EXPECT_TRUE(requestsTo("GameChallenge/upload").empty());
  EXPECT_TRUE(client.loadedChallengeHasServerState());
  frames(121);
  const std::vector<LocalHttpRequest> uploads = requestsTo("GameChallenge/upload");
  ASSERT_EQ(uploads.size(), 1u);
  EXPECT_EQ(uploaded, "g1");
  const auto form = testsupport::parseMultipart(uploads[0].body);
  ASSERT_TRUE(form.has_value());
  std::map<std::string, std::string> fields;
  for (const testsupport::FormPart& part : *form)
  {
    fields[part.name] = part.value;
  }
  EXPECT_EQ(fields, (std::map<std::string, std::string>{{"SessionID", client.sessionId()},
                                                        {"ChallengeID", "g1"},
                                                        {"PhasingSideIndex", "1"},
                                                        {"TurnNumber", "3"},
                                                        {"StepIndex", "8"},
                                                        {"WinnerSideIndex", "-1"},
                                                        {"Draw", "0"},
                                                        {"File", "the saved turn"}}));
  EXPECT_EQ(server.challenge("g1")->state, "the saved turn");
}

TEST_F(StepBatchTest, ARefusedTurnUploadCallsNothing)
{
  testsupport::writeFile(core::savedGamesDirectory() + "out-g1-n.bin", "turn");
  server.setOverride([](const LocalHttpRequest&) -> std::optional<LocalHttpReply>
                     { return nettest::reply(200, R"({"result":5})"); });
  bool called = false;
  client.sendTurn("out-g1-n.bin", "other", 0, 1, 0, false, 2, [&](const std::string&) { called = true; });
  ASSERT_TRUE(settle());
  EXPECT_FALSE(called);
  EXPECT_THAT(log.warnings(), testing::Contains("Sending turn for a challenge other than the loaded one"));
}

std::string encoded(const std::string& bytes)
{
  return testsupport::base64OfText(bytes);
}

TEST_F(StepBatchTest, FetchedStepsStartAtTheFirstIndexAndKeepTheReplysOrder)
{
  const std::string body =
      R"([{"stepIndex":3,"content":")" + encoded("three") + R"("},)" + R"({"stepIndex":7,"content":")" +
      encoded("seven") + R"("},)" + R"({"stepIndex":5,"content":")" + encoded("five") + R"("},)" +
      R"({"stepIndex":6,"content":"@@@"},{"stepIndex":6,"content":""},)" + R"({"stepIndex":5,"content":")" +
      encoded("again") + R"("},7,)" + R"({"content":")" + encoded("no index") + R"("}])";
  server.setOverride([&](const LocalHttpRequest&) -> std::optional<LocalHttpReply>
                     { return nettest::reply(200, body); });
  std::vector<std::pair<int32_t, std::string>> seen;
  bool called = false;
  client.checkMessages(5,
                       [&](const std::vector<net::StepMessage>& messages)
                       {
                         called = true;
                         for (const net::StepMessage& message : messages)
                         {
                           seen.emplace_back(message.stepIndex,
                                             std::string(message.content.begin(), message.content.end()));
                         }
                       });
  ASSERT_TRUE(settle());
  ASSERT_TRUE(called);
  EXPECT_THAT(seen, ElementsAre(std::pair<int32_t, std::string>{7, "seven"},
                                std::pair<int32_t, std::string>{5, "five"},
                                std::pair<int32_t, std::string>{5, "again"}));
  EXPECT_THAT(log.warnings(), testing::Contains("Message response: invalid content at index 6"));
  EXPECT_EQ(requestsTo("GameMessage/check")[0].target,
            "/api/GameMessage/check/" + client.sessionId() + "/g1/5");

  // A failed check hands on an empty list; without a loaded challenge nothing is asked.
  server.setOverride([](const LocalHttpRequest&) -> std::optional<LocalHttpReply>
                     { return nettest::reply(503, "[]"); });
  called = false;
  seen.clear();
  client.checkMessages(0, [&](const std::vector<net::StepMessage>& messages) { called = messages.empty(); });
  ASSERT_TRUE(settle());
  EXPECT_TRUE(called);
  client.setLoadedChallenge(nullptr);
  client.checkMessages(0, [&](const std::vector<net::StepMessage>&) { ADD_FAILURE(); });
  ASSERT_TRUE(settle());
  EXPECT_THAT(log.warnings(), testing::Contains("Can't check messages as no challenge is loaded."));
}

TEST_F(StepBatchTest, WithoutALoadedChallengeNoStepIsQueued)
{
  client.setLoadedChallenge(nullptr);
  client.queueOutgoingStep(orders::MoveOrder(7, 1), 1);
  EXPECT_FALSE(client.hasPendingSteps());
  ASSERT_TRUE(settle());
  EXPECT_TRUE(requestsTo("GameMessage/send").empty());
}

TEST_F(StepBatchTest, LogOutDropsQueuedStepsAndTheHeldUpload)
{
  failBatches(100);
  client.queueOutgoingStep(orders::MoveOrder(7, 1), 1);
  client.queueOutgoingStep(orders::MoveOrder(7, 2), 2);
  client.sendTurn("out-g1-n.bin", "g1", 1, 1, -1, false, 2, nullptr);
  ASSERT_TRUE(settle());
  client.logOut();
  EXPECT_FALSE(client.hasPendingSteps());
  frames(300);
  EXPECT_EQ(sentBatches().size(), 1u);
  EXPECT_TRUE(requestsTo("GameChallenge/upload").empty());
}

} // namespace
