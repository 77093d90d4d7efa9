// What the client tells its callers of a reply that failed, so that the lobby can say it: the
// server's own refusal, a server that cannot be reached (no connection, an error status, no answer in
// time) and an answer that cannot be read are told apart; a silent server holds a lobby request only
// for its time limit, and the next request then gets through.

#include "tests/game/net/NetRig.h"

#include <gtest/gtest.h>

#include <atomic>

namespace
{

using nettest::NetRig;
using nettest::reply;
using testsupport::LocalHttpReply;
using testsupport::LocalHttpRequest;
using Fault = net::Client::ReplyFault;

using ReplyFaultTest = NetRig;

TEST_F(ReplyFaultTest, ALogInTellsARefusalFromAServerThatFailsOrAnswersNonsense)
{
  struct Case
  {
    const char* name;
    std::optional<LocalHttpReply> answer;
    const char* password;
    bool success;
    Fault fault;
  };
  LocalHttpReply cut;
  cut.raw = "HTTP/1.1 200 OK\r\nContent-Length: 400\r\n\r\n{\"result\":0,\"sessi";
  const Case cases[] = {
      {"accepted", std::nullopt, "ann-secret-1", true, Fault::None},
      {"wrong password", std::nullopt, "wrong", false, Fault::Refused},
      {"refused by status", reply(401, ""), "ann-secret-1", false, Fault::Refused},
      {"server error", reply(503, "busy"), "ann-secret-1", false, Fault::Unreachable},
      {"gateway timeout", reply(504, ""), "ann-secret-1", false, Fault::Unreachable},
      {"dropped connection", cut, "ann-secret-1", false, Fault::Unreachable},
      {"garbage", reply(200, "<html>Bad gateway {{{"), "ann-secret-1", false, Fault::Unreadable},
      {"not an object", reply(200, "[1,2]"), "ann-secret-1", false, Fault::Unreadable},
      {"no such address", reply(404, "not here"), "ann-secret-1", false, Fault::Unreadable},
  };
  for (const Case& test : cases)
  {
    SCOPED_TRACE(test.name);
    server.setOverride([&test](const LocalHttpRequest&) { return test.answer; });
    bool success = !test.success;
    Fault fault = Fault::None;
    client.logIn("ann", test.password, version,
                 [&](bool ok, bool)
                 {
                   success = ok;
                   fault = client.lastReplyFault();
                 });
    ASSERT_TRUE(settle());
    EXPECT_EQ(success, test.success);
    EXPECT_EQ(fault, test.fault);
    client.logOut();
    ASSERT_TRUE(settle());
    client.clearLoggedOut();
  }
}

TEST_F(ReplyFaultTest, NothingListeningIsUnreachableAndAListingThatFailsKeepsTheLists)
{
  ASSERT_TRUE(logIn(client, "bob", "bob-secret-2"));
  bool issued = false;
  client.issueChallenge(0, 0, nettest::RIDGE_PATH, [&] { issued = true; });
  ASSERT_TRUE(settle());
  ASSERT_TRUE(issued);
  EXPECT_EQ(client.lastReplyFault(), Fault::None);
  bool listed = false;
  client.listChallenges([&] { listed = true; }, net::ServerChallengeStage::Pregame);
  ASSERT_TRUE(settle());
  ASSERT_TRUE(listed);
  ASSERT_EQ(client.sentChallengeCount(), 1u);

  // The server goes away: the listing says so and the player's list stays.
  client.setServerRoot("http://127.0.0.1:" + std::to_string(testsupport::closedLocalPort()) + "/api/");
  Fault fault = Fault::None;
  client.listChallenges([&] { fault = client.lastReplyFault(); }, net::ServerChallengeStage::Pregame);
  ASSERT_TRUE(settle());
  EXPECT_EQ(fault, Fault::Unreachable);
  EXPECT_EQ(client.sentChallengeCount(), 1u);

  // A join the server refuses in its answer is a refusal; one it cannot be asked is unreachable.
  client.setServerRoot(server.root());
  server.setOverride(
      [](const LocalHttpRequest& request) -> std::optional<LocalHttpReply>
      {
        if (request.target.find("GameChallenge/join") != std::string::npos)
        {
          return reply(200, R"({"result":4})");
        }
        return std::nullopt;
      });
  client.joinChallenge(*client.sentChallenge(0), [&] { fault = client.lastReplyFault(); });
  ASSERT_TRUE(settle());
  EXPECT_EQ(fault, Fault::Refused);
  server.setOverride([](const LocalHttpRequest&) { return std::optional<LocalHttpReply>(reply(502, "")); });
  client.cancelChallenge(*client.sentChallenge(0), [&] { fault = client.lastReplyFault(); });
  ASSERT_TRUE(settle());
  EXPECT_EQ(fault, Fault::Unreachable);
}

TEST_F(ReplyFaultTest, ASilentServerIsGivenUpWithinTheLobbyTimeAndTheNextRequestGetsThrough)
{
  std::atomic<int> logIns{0};
  server.setOverride(
      [&](const LocalHttpRequest& request) -> std::optional<LocalHttpReply>
      {
        if (request.target.find("GameSession/login") != std::string::npos && ++logIns == 1)
        {
          server.waitForRelease();
        }
        return std::nullopt;
      });
  // Short limits keep the test short; the program's own are a few seconds.
  client.setLobbyTimeouts(1, 1);
  bool called = false;
  bool success = true;
  Fault fault = Fault::None;
  client.logIn("ann", "ann-secret-1", version,
               [&](bool ok, bool)
               {
                 called = true;
                 success = ok;
                 fault = client.lastReplyFault();
               });
  ASSERT_TRUE(settle());
  EXPECT_TRUE(called);
  EXPECT_FALSE(success);
  EXPECT_EQ(fault, Fault::Unreachable);
  // The silent request no longer holds the way: the next log-in is answered.
  EXPECT_TRUE(logIn(client, "ann", "ann-secret-1"));
  EXPECT_EQ(client.lastReplyFault(), Fault::None);
  server.release();
}

} // namespace
