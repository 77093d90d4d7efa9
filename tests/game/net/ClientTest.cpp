// The multiplayer client's protocol against the fake server: what each request sends (path, body,
// headers), the session kept across requests, the lists built from the replies, and what each
// failed, unreadable, oversized or late reply does (a clear log line, no change to local state).

#include "game/core/SavedGames.h"
#include "game/orders/MoveOrder.h"
#include "game/utils/Paths.h"
#include "tests/game/net/NetRig.h"
#include "tests/game/shell/HeldReplies.h"

#include <gmock/gmock.h>

#include <condition_variable>
#include <filesystem>
#include <mutex>

namespace
{

using nettest::NetRig;
using nettest::RIDGE_PATH;
using testing::ElementsAre;
using testsupport::LocalHttpReply;
using testsupport::LocalHttpRequest;

using ClientTest = NetRig;

// Builds a client of its own, since the starting values can only be seen on one that has sent
// nothing. It has no connection until the first request, and it shares the rig's store, timer and
// server.
TEST_F(ClientTest, ANewClientIsIdleAndItsFirstRequestOpensTheConnectionOnce)
{
  std::string product = "tarvel-skirmish";
  net::Client fresh(store, timer, product, version);
  // Changed after construction: a client that kept a reference to the caller's string would send
  // "changed" in the body checked below.
  product = "changed";
  EXPECT_EQ(fresh.userName(), "");
  EXPECT_EQ(fresh.sessionId(), "");
  // Counts cannot be negative, so a sum of zero means that each of the five lists is empty.
  EXPECT_EQ(fresh.openChallengeCount() + fresh.sentChallengeCount() + fresh.playingChallengeCount(true) +
                fresh.playingChallengeCount(false) + fresh.completedChallengeCount(),
            0u);
  EXPECT_EQ(fresh.loadedChallenge(), nullptr);
  EXPECT_FALSE(fresh.hasPendingSteps());
  EXPECT_FALSE(fresh.wasLoggedOut());
  EXPECT_EQ(fresh.nextBatchNumber(), 0);
  EXPECT_FALSE(fresh.hasConnection());

  fresh.setServerRoot(server.root());
  bool done = false;
  // The callback writes to a local by reference, so the reply has to be settled before the test
  // body ends. The same holds for the callbacks throughout these tests.
  fresh.registerUser("cat", "pw", "cat@example.org", [&](bool, const std::string&) { done = true; });
  ASSERT_TRUE(settle(fresh));
  EXPECT_TRUE(done);
  EXPECT_TRUE(fresh.hasConnection());
  // The copy of the product went out, not the caller's later text.
  ASSERT_EQ(requestsTo("GameSession/register").size(), 1u);
  EXPECT_NE(requestsTo("GameSession/register")[0].body.find("\"MultiplayerProduct\":\"tarvel-skirmish\""),
            std::string::npos);

  // Replies handled: the next request reuses the idle request instead of making a new one.
  fresh.registerUser("dan", "pw", "dan@example.org", nullptr);
  ASSERT_TRUE(settle(fresh));
  EXPECT_EQ(fresh.requestPoolSize(), 1u);
}

TEST_F(ClientTest, RegisterSendsItsJsonBodyAndReportsTheServersAnswer)
{
  // One row per answer: a name that the server accepts, and one it already has, whose refusal text
  // must reach the callback unchanged.
  struct Case
  {
    std::string user;
    bool success;
    std::string message;
  };
  for (const Case& test : {Case{"cat", true, ""}, Case{"ann", false, "That user name is taken"}})
  {
    // Starts as the opposite of what is expected, so a callback that never runs fails the check
    // instead of passing by luck. The message starts as "unset" for the same reason.
    bool success = !test.success;
    std::string message = "unset";
    client.registerUser(test.user, "pw\"1", "m@example.org",
                        [&](bool ok, const std::string& text)
                        {
                          success = ok;
                          message = text;
                        });
    ASSERT_TRUE(settle());
    EXPECT_EQ(success, test.success) << test.user;
    EXPECT_EQ(message, test.message) << test.user;
  }
  // The oldest register request is the one for "cat", as the loop sends that row first. Its
  // password holds a double quote, which must appear in the body as \" or the JSON would end
  // early.
  const LocalHttpRequest sent = requestsTo("GameSession/register").front();
  EXPECT_EQ(sent.method, "POST");
  EXPECT_EQ(sent.header("Content-Type"), "application/json");
  EXPECT_EQ(sent.body, R"({"UserName":"cat","Password":"pw\"1","Email":"m@example.org",)"
                       R"("MultiplayerProduct":"tarvel-skirmish","Version":"1.3.0"})");
}

// Follows one challenge through two clients: ann issues it, bob finds and joins it, and both then
// list it as being played. Each step also checks the exact request that went out.
TEST_F(ClientTest, LogInKeepsTheSessionForLaterRequestsAndSortsTheChallenges)
{
  // Bob's client is given the same store as the rig's client. The comparison of the two clients'
  // pointers at the end depends on this.
  net::Client bob(store, timer, "tarvel-skirmish", version);
  bob.setServerRoot(server.root());
  ASSERT_TRUE(logIn(client, "ann", "ann-secret-1"));
  EXPECT_EQ(client.userName(), "ann");
  // Kept to build the expected bodies and paths below, each of which must carry the session from
  // this log-in.
  const std::string session = client.sessionId();
  ASSERT_FALSE(session.empty());
  EXPECT_EQ(
      requestsTo("GameSession/login")[0].body,
      R"({"UserName":"ann","Password":"ann-secret-1","MultiplayerProduct":"tarvel-skirmish","Version":"1.3.0"})");

  bool issued = false;
  // The first number is the issuer's own side and the second is the side to move, so ann takes
  // side 1 and whoever joins gets side 0 and the first turn.
  client.issueChallenge(1, 0, RIDGE_PATH, [&] { issued = true; });
  ASSERT_TRUE(settle());
  EXPECT_TRUE(issued);
  EXPECT_EQ(requestsTo("GameChallenge/issue")[0].body,
            R"({"SessionID":")" + session +
                R"(","ChallengerSideIndex":1,"PhasingSideIndex":0,"SideCount":2,"ScenarioPath":")" +
                RIDGE_PATH + R"(","MultiplayerProduct":"tarvel-skirmish","Version":"1.3.0"})");

  bool listed = false;
  client.listChallenges([&] { listed = true; }, net::ServerChallengeStage::Pregame);
  ASSERT_TRUE(settle());
  EXPECT_TRUE(listed);
  EXPECT_EQ(requestsTo("GameChallenge/list").back().target,
            "/api/GameChallenge/list/" + session + "/tarvel-skirmish/0");
  // A listing carries its arguments in the path (session, product, then the stage, 0 for Pregame),
  // so it has no body and names no content type.
  EXPECT_EQ(requestsTo("GameChallenge/list").back().header("Content-Type"), "");
  ASSERT_EQ(client.sentChallengeCount(), 1u);
  EXPECT_EQ(client.openChallengeCount(), 0u);
  // Points into the shared store. It is used again after bob's log-in and join, which works
  // because a record with a known id is updated in place rather than replaced.
  const net::Challenge* mine = client.sentChallenge(0);
  EXPECT_EQ(mine->challengerName(), "ann");
  EXPECT_EQ(mine->scenarioPath(), RIDGE_PATH);
  // An index past the end or below zero gives null. The lookups in later tests count upwards until
  // they meet that null.
  EXPECT_EQ(client.sentChallenge(1), nullptr);
  EXPECT_EQ(client.sentChallenge(-1), nullptr);

  // Bob sees it among the open challenges at log-in, joins it, and then it is his opponent's turn.
  ASSERT_TRUE(logIn(bob, "bob", "bob-secret-2"));
  // Bob has asked for no listing yet, so this entry came with the log-in reply. It is open to him
  // because the issuer is another user.
  ASSERT_EQ(bob.openChallengeCount(), 1u);
  EXPECT_EQ(bob.sentChallengeCount(), 0u);
  bool joined = false;
  bob.joinChallenge(*bob.openChallenge(0), [&] { joined = true; });
  ASSERT_TRUE(settle(bob));
  EXPECT_TRUE(joined);
  EXPECT_EQ(requestsTo("GameChallenge/join")[0].body, R"({"SessionID":")" + bob.sessionId() +
                                                          R"(","ChallengeID":")" + mine->id() +
                                                          R"(","Version":"1.3.0"})");
  bob.listChallenges(nullptr, net::ServerChallengeStage::Playing);
  client.listChallenges(nullptr, net::ServerChallengeStage::Playing);
  // Each client has its own requests in flight, so both have to be settled before either list is
  // read.
  ASSERT_TRUE(settle(bob) && settle());
  // Ann issued for slot 1 with slot 0 phasing: bob, in slot 0, has the turn.
  EXPECT_EQ(bob.playingChallengeCount(true), 1u);
  EXPECT_EQ(bob.playingChallengeCount(false), 0u);
  ASSERT_EQ(client.playingChallengeCount(false), 1u);
  EXPECT_EQ(client.playingChallengeCount(true), 0u);
  // One store holds one record per id: both clients' lists point at it, updated in place.
  EXPECT_EQ(client.playingChallenge(false, 0), bob.playingChallenge(true, 0));
  // The opponent depends on who asks: given "ann", the record names the other participant.
  EXPECT_EQ(client.playingChallenge(false, 0)->opponentName("ann"), "bob");
  EXPECT_EQ(client.playingChallenge(false, 0)->phasingPlayerName(), "bob");
  EXPECT_EQ(client.playingChallenge(false, 0)->challengerSide(), 1);
}

// Feeds the log-in one raw reply after another. A log-in counts only when the result is the number
// 0 and the session can be used; in every other row the client must stay logged out.
TEST_F(ClientTest, LogInRepliesAreReadAsTheResultAndSessionSay)
{
  struct Case
  {
    const char* reply;
    bool success;
    bool versionNotFound;
  };
  // Result 12 means an unknown version only when a session comes with it, so the first two rows
  // differ in that alone. With result 0, the session must still be non-empty and free of
  // characters such as "/" and blanks, because it becomes one segment of later request paths. The
  // last rows are no JSON, no object, and a result given as a string.
  const Case cases[] = {
      {R"({"result":12,"sessionID":""})", false, false},
      {R"({"result":12,"sessionID":"S9"})", false, true},
      {R"({"result":0,"sessionID":""})", false, false},
      {R"({"result":0,"sessionID":"../../x"})", false, false},
      {R"({"result":0,"sessionID":"S1 2"})", false, false},
      {R"(not json)", false, false},
      {R"([1,2])", false, false},
      {R"({"result":"0","sessionID":"S9"})", false, false},
  };
  for (const Case& test : cases)
  {
    server.setOverride([&](const LocalHttpRequest&) -> std::optional<LocalHttpReply>
                       { return nettest::reply(200, test.reply); });
    // Both flags start as the opposite of the expected values, so each row proves that the
    // callback ran and set them.
    bool success = !test.success;
    bool missing = !test.versionNotFound;
    client.logIn("ann", "pw", version,
                 [&](bool ok, bool notFound)
                 {
                   success = ok;
                   missing = notFound;
                 });
    ASSERT_TRUE(settle());
    EXPECT_EQ(success, test.success) << test.reply;
    EXPECT_EQ(missing, test.versionNotFound) << test.reply;
    // Holds for the "S9" row with result 12 too: a session that comes with a failed log-in is not
    // kept.
    EXPECT_EQ(client.sessionId(), "") << test.reply;
    EXPECT_EQ(client.userName(), "") << test.reply;
  }
  // A log-in without "challenges" keeps the lists from before.
  server.setOverride(nullptr);
  // Asked for while there is no session. It must leave no challenge behind: the count of one
  // further down belongs to the issue made after the log-in.
  client.issueChallenge(0, 0, RIDGE_PATH, nullptr);
  ASSERT_TRUE(logIn(client, "ann", "ann-secret-1"));
  client.issueChallenge(0, 0, RIDGE_PATH, nullptr);
  ASSERT_TRUE(settle());
  client.listChallenges(nullptr, net::ServerChallengeStage::Pregame);
  ASSERT_TRUE(settle());
  ASSERT_EQ(client.sentChallengeCount(), 1u);
  server.setOverride([](const LocalHttpRequest&) -> std::optional<LocalHttpReply>
                     { return nettest::reply(200, R"({"result":0,"sessionID":"S77"})"); });
  // The override answers whatever the password is. The session is replaced by S77, while the
  // missing "challenges" member means "no news", not "no challenges".
  ASSERT_TRUE(logIn(client, "ann", "x"));
  EXPECT_EQ(client.sessionId(), "S77");
  EXPECT_EQ(client.sentChallengeCount(), 1u);
}

TEST_F(ClientTest, ListingsSplitByUserRecordVersionChecksAndCallOnlyTheLastRequestedStage)
{
  ASSERT_TRUE(logIn(client, "ann", "ann-secret-1"));
  // The largest unsigned 64-bit value. A checksum that passed through a signed integer or a double
  // on its way would come back changed.
  server.setVersionCheck("1.3.0", 18446744073709551615ull);
  server.setVersionCheck("1.2.0", 42);
  client.issueChallenge(0, 0, RIDGE_PATH, nullptr);
  ASSERT_TRUE(settle());
  int playingCalls = 0;
  int pregameCalls = 0;
  // Two listings are asked for before either is answered. The second takes the place of the first
  // as the one the lobby waits for, so the Playing callback must stay silent even though a reply
  // arrives.
  client.listChallenges([&] { ++playingCalls; }, net::ServerChallengeStage::Playing);
  client.listChallenges([&] { ++pregameCalls; }, net::ServerChallengeStage::Pregame);
  ASSERT_TRUE(settle());
  EXPECT_EQ(playingCalls, 0);
  EXPECT_EQ(pregameCalls, 1);
  EXPECT_FALSE(client.isLobbyRequestPending());
  EXPECT_EQ(client.versionChecksum(z2d::utils::VersionNumber(1, 3, 0)), 18446744073709551615ull);
  EXPECT_EQ(client.versionChecksum(z2d::utils::VersionNumber(1, 2, 0)), 42u);
  // A version that no reply has mentioned has checksum 0.
  EXPECT_EQ(client.versionChecksum(z2d::utils::VersionNumber(9, 0, 0)), 0u);

  // A Pregame record in a Playing listing is left out with a warning naming both stages.
  const std::optional<testsupport::FakeMultiplayerServer::ServerChallenge> issued =
      server.challenge(client.sentChallenge(0)->id());
  ASSERT_TRUE(issued.has_value());
  server.setOverride(
      [&](const LocalHttpRequest& request) -> std::optional<LocalHttpReply>
      {
        // Only listings are answered by hand; for anything else, nullopt lets the fake server
        // reply as usual.
        if (request.target.find("/list/") == std::string::npos)
        {
          return std::nullopt;
        }
        // The stage is 0 (Pregame) although Playing is asked for. The version checks hold a
        // negative checksum and a bare 7 that is no object; neither may disturb what was recorded
        // before.
        const std::string body =
            R"({"challenges":[{"id":")" + issued->id + R"(","scenarioPath":")" + RIDGE_PATH +
            R"(","sideCount":2,"stage":0,"participants":[{"sideIndex":0,"userName":"ann"},)"
            R"({"sideIndex":1}]}],"versionChecks":[{"version":"1.2.0","checksum":-5},7]})";
        return nettest::reply(200, body);
      });
  client.listChallenges(nullptr, net::ServerChallengeStage::Playing);
  ASSERT_TRUE(settle());
  EXPECT_EQ(client.playingChallengeCount(true) + client.playingChallengeCount(false), 0u);
  EXPECT_THAT(log.warnings(),
              testing::Contains("Received a challenge at stage 'Pregame' after requesting stage 'Playing'"));
  // A negative checksum leaves the entry as it was.
  EXPECT_EQ(client.versionChecksum(z2d::utils::VersionNumber(1, 2, 0)), 42u);
}

// A listing that tells nothing must not look like an empty one: the lists stay as they were, but
// the callback still runs, so that a caller waiting for it is not left hanging.
TEST_F(ClientTest, AFailedOrUnreadableListingKeepsTheListsAndStillCallsBack)
{
  ASSERT_TRUE(logIn(client, "ann", "ann-secret-1"));
  client.issueChallenge(0, 0, RIDGE_PATH, nullptr);
  client.listChallenges(nullptr, net::ServerChallengeStage::Pregame);
  ASSERT_TRUE(settle());
  ASSERT_EQ(client.sentChallengeCount(), 1u);
  // Compared by address below, which shows that the record itself was left alone and not just
  // rebuilt with equal contents.
  const net::Challenge* before = client.sentChallenge(0);
  // Three ways to fail: success with a page that is no JSON, an error code with well-formed JSON,
  // and JSON cut off in the middle.
  const LocalHttpReply replies[] = {nettest::reply(200, "<html>busy</html>"), nettest::reply(500, "{}"),
                                    nettest::reply(200, "{\"challenges\":")};
  for (const LocalHttpReply& reply : replies)
  {
    server.setOverride([&](const LocalHttpRequest&) -> std::optional<LocalHttpReply> { return reply; });
    bool called = false;
    client.listChallenges([&] { called = true; }, net::ServerChallengeStage::Pregame);
    ASSERT_TRUE(settle());
    EXPECT_TRUE(called) << reply.body;
    ASSERT_EQ(client.sentChallengeCount(), 1u) << reply.body;
    EXPECT_EQ(client.sentChallenge(0), before);
  }
  EXPECT_THAT(log.warnings(), testing::Contains("Could not parse Pregame challenges response"));
}

// The challenge's version says which game it was issued for, and the client's says what it runs.
// The later of the two goes out, compared as versions.
TEST_F(ClientTest, JoinSendsTheHigherOfTheChallengesAndTheClientsVersion)
{
  ASSERT_TRUE(logIn(client, "bob", "bob-secret-2"));
  struct Case
  {
    const char* issuedFor;
    const char* sent;
  };
  // The client runs 1.3.0. A challenge for 1.2.0 is therefore joined with 1.3.0, one for 1.4.0
  // with 1.4.0, and equal versions leave nothing to choose.
  for (const Case& test : {Case{"1.2.0", "1.3.0"}, Case{"1.4.0", "1.4.0"}, Case{"1.3.0", "1.3.0"}})
  {
    const std::string body = std::string(R"({"id":"j1","scenarioPath":")") + RIDGE_PATH +
                             R"(","sideCount":2,"stage":0,"version":")" + test.issuedFor +
                             R"(","participants":[{"sideIndex":0,"userName":"ann"},{"sideIndex":1}]})";
    rapidjson::Document json;
    json.Parse(body.c_str());
    // Read straight from JSON and never put in the store: joining needs only the challenge's own
    // id and version.
    net::Challenge challenge;
    ASSERT_TRUE(challenge.read(json, campaigns));
    bool joined = false;
    client.joinChallenge(challenge, [&] { joined = true; });
    ASSERT_TRUE(settle());
    // The server knows no challenge "j1": the callback comes whatever the answer.
    EXPECT_TRUE(joined);
    // Each round adds one more join request to the server's record, so the last one belongs to
    // this row.
    EXPECT_NE(
        requestsTo("GameChallenge/join").back().body.find(std::string("\"Version\":\"") + test.sent + "\""),
        std::string::npos)
        << test.issuedFor;
  }
  EXPECT_THAT(log.at(LOG_LEVEL_INFO), testing::Contains("About to join challenge 'j1'"));
}

TEST_F(ClientTest, CancelAndStateDownloadUseTheChallengeAndLoadIt)
{
  ASSERT_TRUE(logIn(client, "ann", "ann-secret-1"));
  // Fixes the id the server will give, so that the log line, the file name and the request paths
  // below can be written out in full.
  server.nameNextChallenge("ridge-7");
  client.issueChallenge(0, 0, RIDGE_PATH, nullptr);
  // Queued behind the issue without waiting for its answer. The listing must come second for the
  // new challenge to be in it.
  client.listChallenges(nullptr, net::ServerChallengeStage::Pregame);
  ASSERT_TRUE(settle());
  ASSERT_EQ(client.sentChallengeCount(), 1u);
  // A reference to the stored record, not a copy: the download below must make this very object
  // the loaded challenge.
  net::Challenge& challenge = *client.sentChallenge(0);

  // No state on the server yet: logged, no callback, nothing loaded.
  bool downloaded = false;
  client.downloadState(challenge, [&](const std::string&) { downloaded = true; });
  ASSERT_TRUE(settle());
  EXPECT_FALSE(downloaded);
  EXPECT_EQ(client.loadedChallenge(), nullptr);
  EXPECT_THAT(log.at(LOG_LEVEL_INFO), testing::Contains("Failed on download-state for ridge-7 (code=404)"));

  server.setState("ridge-7", "{\"state\":1}");
  std::string fileName;
  client.downloadState(challenge, [&](const std::string& name) { fileName = name; });
  ASSERT_TRUE(settle());
  // The name is built around the challenge's id. The callback gets just the file name, and
  // savedGamePath turns it into the full path.
  EXPECT_EQ(fileName, "instance-ridge-7-n.bin");
  EXPECT_EQ(testsupport::readFile(core::savedGamePath(fileName)), "{\"state\":1}");
  // Loading is a side effect of a successful download; the failed attempt above left it null.
  EXPECT_EQ(client.loadedChallenge(), &challenge);
  EXPECT_EQ(requestsTo("GameChallenge/download")[0].target,
            "/api/GameChallenge/download/" + client.sessionId() + "/ridge-7");

  bool cancelled = false;
  client.cancelChallenge(challenge, [&] { cancelled = true; });
  ASSERT_TRUE(settle());
  EXPECT_TRUE(cancelled);
  EXPECT_EQ(requestsTo("GameChallenge/cancel")[0].body,
            R"({"SessionID":")" + client.sessionId() + R"(","ChallengeID":"ridge-7"})");
  EXPECT_FALSE(server.challenge("ridge-7").has_value());
}

TEST_F(ClientTest, VersionDownloadWritesTheVersionsFileOrReportsFailure)
{
  ASSERT_TRUE(logIn(client, "ann", "ann-secret-1"));
  // The length is given because the second byte is zero: built from the literal alone, the string
  // would end after one byte. The six bytes are 1, 0 and the four letters, and all must reach the
  // file unchanged.
  server.setVersionFile("1.3.0", std::string("\x01\x00hash", 6));
  bool result = false;
  client.downloadVersion(version, [&](bool ok) { result = ok; });
  ASSERT_TRUE(settle());
  EXPECT_TRUE(result);
  EXPECT_EQ(testsupport::readFile(z2d::utils::libraryDirectory() + "versions/v1.3.0.bin"),
            std::string("\x01\x00hash", 6));
  EXPECT_EQ(requestsTo("GameVersion/download")[0].target,
            "/api/GameVersion/download/" + client.sessionId() + "/tarvel-skirmish/1.3.0");

  // Still true from the download before; set again so that the false below can only come from this
  // callback.
  result = true;
  client.downloadVersion(z2d::utils::VersionNumber(2, 0, 0), [&](bool ok) { result = ok; });
  ASSERT_TRUE(settle());
  EXPECT_FALSE(result);
  // A failed download must leave no file, not even an empty one, since a later look for the
  // version would take it as present.
  EXPECT_FALSE(std::filesystem::exists(z2d::utils::libraryDirectory() + "versions/v2.0.0.bin"));
}

// A window asks for a download or a cancel, closes, and the next window asks for another one before
// the first reply comes: that reply, when it comes, is dropped, and the later ask gets its own answer.
TEST_F(ClientTest, ALateReplyToAClosedWindowsAskLeavesTheLaterAskItsAnswer)
{
  ASSERT_TRUE(logIn(client, "ann", "ann-secret-1"));
  // Settled one at a time, because the name set on the server is meant for the next issue only.
  for (const char* id : {"ridge-a", "ridge-b"})
  {
    server.nameNextChallenge(id);
    client.issueChallenge(0, 0, RIDGE_PATH, nullptr);
    ASSERT_TRUE(settle());
    server.setState(id, std::string("{\"state\":\"") + id + "\"}");
  }
  client.listChallenges(nullptr, net::ServerChallengeStage::Pregame);
  ASSERT_TRUE(settle());
  ASSERT_EQ(client.sentChallengeCount(), 2u);
  // Looks a challenge up by id, so that the test does not depend on the order of the list. If none
  // matches, it records a failure and returns the first entry, as a reference has to refer to
  // something.
  const auto sent = [this](const std::string& id) -> net::Challenge&
  {
    for (int64_t i = 0; client.sentChallenge(i) != nullptr; ++i)
    {
      if (client.sentChallenge(i)->id() == id)
      {
        return *client.sentChallenge(i);
      }
    }
    ADD_FAILURE() << "no challenge " << id;
    return *client.sentChallenge(0);
  };
  server.setVersionFile("1.3.0", "first");
  server.setVersionFile("2.0.0", "second");

  // One kind of request, asked twice. "first" is also the piece of the request path by which the
  // held reply is picked, so it must match the first ask.
  struct Case
  {
    const char* name;
    const char* first;
    const char* second;
    // Asks for the one the path names; the callback tells what came, "" for a failure.
    std::function<void(const std::string&, std::function<void(const std::string&)>)> ask;
    // What the second ask is to be answered with.
    std::string answer;
    // Whether the second ask had its real effect, on disk or on the server, and not only its
    // callback.
    std::function<bool()> stored;
  };
  // Both cancels go to the same path, so the path cannot tell the first ask from the second; this
  // flag does.
  bool cancelAsked = false;
  const Case cases[] = {
      {"the state that opens a game", "/ridge-a", "/ridge-b",
       [&](const std::string& gate, std::function<void(const std::string&)> told)
       { client.downloadState(sent(gate.substr(1)), told); },
       "instance-ridge-b-n.bin",
       [&]
       {
         return client.loadedChallenge() != nullptr && client.loadedChallenge()->id() == "ridge-b" &&
                testsupport::readFile(core::savedGamePath("instance-ridge-b-n.bin")) ==
                    "{\"state\":\"ridge-b\"}";
       }},
      {"the list of game files of a version", "/1.3.0", "/2.0.0",
       [&](const std::string& gate, std::function<void(const std::string&)> told)
       {
         client.downloadVersion(gate == "/1.3.0" ? z2d::utils::VersionNumber(1, 3, 0)
                                                 : z2d::utils::VersionNumber(2, 0, 0),
                                [told](bool ok) { told(ok ? "ok" : ""); });
       },
       "ok",
       [&]
       { return testsupport::readFile(z2d::utils::libraryDirectory() + "versions/v2.0.0.bin") == "second"; }},
      // The server refuses the cancel of a challenge it does not know (the first) and takes the other's.
      {"the cancel of a challenge", "GameChallenge/cancel", "GameChallenge/cancel",
       [&](const std::string&, std::function<void(const std::string&)> told)
       {
         // Static, so that it outlives the call while the request is under way. Both arms of the
         // choice below are lvalues, so the client is given the object itself and no copy.
         static const net::Challenge unknown;
         const bool first = !cancelAsked;
         cancelAsked = true;
         client.cancelChallenge(
             first ? unknown : sent("ridge-a"), [this, told]
             { told(client.lastReplyFault() == net::Client::ReplyFault::None ? "taken" : "refused"); });
       },
       "taken", [&] { return !server.challenge("ridge-a").has_value(); }},
  };
  // The order of the rows matters: the cancel comes last because it removes ridge-a, which the
  // first row still needs.
  for (const Case& test : cases)
  {
    SCOPED_TRACE(test.name);
    battletest::HeldReplies held(server, test.first);
    held.arm();
    std::vector<std::string> firstTold;
    std::vector<std::string> secondTold;
    test.ask(test.first, [&](const std::string& what) { firstTold.push_back(what); });
    // Waits until the first request has reached the server. Closing the window earlier would test
    // a request not yet sent, which is another situation.
    ASSERT_TRUE(enginetest::pumpMainThreadUntil([&] { return held.isHeld(); }));
    // The first window closes; the next one asks, and its request goes once the first is answered.
    client.cancelLobbyCallbacks();
    test.ask(test.second, [&](const std::string& what) { secondTold.push_back(what); });
    held.release();
    ASSERT_TRUE(settle());
    // An empty list means that the closed window heard nothing at all, and the next check, on a
    // whole list, catches a wrong answer as well as a second one.
    EXPECT_TRUE(firstTold.empty());
    EXPECT_EQ(secondTold, std::vector<std::string>{test.answer});
    EXPECT_TRUE(test.stored());
  }
}

// A lobby cancels a sent challenge and is closed while the cancel is on its way; the next lobby asks for the
// same cancel. Nothing more is sent (a server that has carried out the first would refuse a second), the
// first's answer is the later ask's, and it sets the lists as the server said: a cancel done takes the
// challenge off them at once, one refused leaves it listed, and one whose answer does not say what the server
// did leaves it not to be offered until the next listing says.
TEST_F(ClientTest, ACancelAskedAgainWhileUnderWayWaitsForTheFirstAnswerWhichSetsTheLists)
{
  ASSERT_TRUE(logIn(client, "ann", "ann-secret-1"));
  // A null "answer" lets the server carry out the cancel and reply itself. Otherwise the given
  // reply is sent in its place and the challenge stays on the server.
  struct Case
  {
    const char* name;
    battletest::HeldReplies::Answer answer;
    net::Client::ReplyFault told;
    bool listedAfter;
    bool stillBeingCancelled;
  };
  // Only the unreachable row ends in doubt: a 503 does not tell whether the cancel was carried
  // out, so the challenge stays listed and marked as being cancelled. A refusal is a clear answer
  // and lifts the mark.
  const Case cases[] = {
      {"done", nullptr, net::Client::ReplyFault::None, false, false},
      {"refused", [](const LocalHttpRequest&) { return nettest::reply(200, R"({"result":3})"); },
       net::Client::ReplyFault::Refused, true, false},
      {"not reached", [](const LocalHttpRequest&) { return nettest::reply(503, ""); },
       net::Client::ReplyFault::Unreachable, true, true},
  };
  // Returns null for a challenge that is not listed, as that is an expected outcome here and no
  // failure.
  const auto listed = [this](const std::string& id) -> net::Challenge*
  {
    for (int64_t i = 0; client.sentChallenge(i) != nullptr; ++i)
    {
      if (client.sentChallenge(i)->id() == id)
      {
        return client.sentChallenge(i);
      }
    }
    return nullptr;
  };
  for (const Case& test : cases)
  {
    SCOPED_TRACE(test.name);
    // The distance from the start of the array is the row's index, which gives ridge-0, ridge-1
    // and ridge-2. This needs the loop variable to be a reference into the array.
    const std::string id = "ridge-" + std::to_string(&test - cases);
    server.nameNextChallenge(id);
    client.issueChallenge(0, 0, RIDGE_PATH, nullptr);
    client.listChallenges(nullptr, net::ServerChallengeStage::Pregame);
    ASSERT_TRUE(settle());
    ASSERT_NE(listed(id), nullptr);
    // The server's record grows over the rounds, so the check below compares with the number
    // before this round.
    const std::size_t sent = requestsTo("GameChallenge/cancel").size();
    battletest::HeldReplies held(server, "GameChallenge/cancel", test.answer);
    held.arm();
    int firstTold = 0;
    std::vector<net::Client::ReplyFault> secondTold;
    client.cancelChallenge(*listed(id), [&] { ++firstTold; });
    ASSERT_TRUE(enginetest::pumpMainThreadUntil([&] { return held.isHeld(); }));
    EXPECT_TRUE(client.isBeingCancelled(id));
    client.cancelLobbyCallbacks();
    // Dropping the callbacks does not touch the lists: the next lobby still sees the challenge and
    // can ask again.
    ASSERT_NE(listed(id), nullptr);
    client.cancelChallenge(*listed(id), [&] { secondTold.push_back(client.lastReplyFault()); });
    held.release();
    ASSERT_TRUE(settle());
    // One more request for two asks: the second joined the one already under way.
    EXPECT_EQ(requestsTo("GameChallenge/cancel").size(), sent + 1);
    EXPECT_EQ(firstTold, 0);
    EXPECT_EQ(secondTold, std::vector<net::Client::ReplyFault>{test.told});
    EXPECT_EQ(client.isBeingCancelled(id), test.stillBeingCancelled);
    EXPECT_EQ(listed(id) != nullptr, test.listedAfter);
    EXPECT_EQ(server.challenge(id).has_value(), test.listedAfter);
    // A fresh listing settles what was in doubt. The mark is gone in all rows, and the challenge
    // is listed exactly where the server still has it.
    client.listChallenges(nullptr, net::ServerChallengeStage::Pregame);
    ASSERT_TRUE(settle());
    EXPECT_FALSE(client.isBeingCancelled(id));
    EXPECT_EQ(listed(id) != nullptr, test.listedAfter);
  }
}

// The lobby issues a challenge, is closed, and the next one issues another before the first reply
// comes; the server refuses the first and takes the second. The later lobby is told once, when its own
// reply is in, and hears that it was taken, not the first one's refusal.
TEST_F(ClientTest, ALateRefusalOfAClosedLobbysChallengeIsNotTheLaterLobbysAnswer)
{
  ASSERT_TRUE(logIn(client, "ann", "ann-secret-1"));
  // The override waits inside the server while the test pumps the main thread, so the two flags
  // are shared between threads and are only touched under this lock.
  std::mutex lock;
  std::condition_variable released;
  bool held = false;
  bool release = false;
  server.setOverride(
      [&](const LocalHttpRequest& request) -> std::optional<LocalHttpReply>
      {
        std::unique_lock<std::mutex> guard(lock);
        // Holds the first issue only. Once "held" is set, the second one passes through to the
        // fake server, which accepts it.
        if (request.target.find("GameChallenge/issue") == std::string::npos || held)
        {
          return std::nullopt;
        }
        held = true;
        // Waiting gives up the lock, so the test can read "held" and set "release" meanwhile. The
        // condition also covers a release that comes before the wait and a wake-up without cause.
        released.wait(guard, [&] { return release; });
        return nettest::reply(500, "");
      });
  int firstTold = 0;
  std::vector<net::Client::ReplyFault> secondTold;
  client.issueChallenge(0, 0, RIDGE_PATH, [&] { ++firstTold; });
  ASSERT_TRUE(enginetest::pumpMainThreadUntil(
      [&]
      {
        std::lock_guard<std::mutex> guard(lock);
        return held;
      }));
  client.cancelLobbyCallbacks();
  // Asked while the first request is still unanswered. The fault is read inside the callback,
  // where it must describe this request's reply and not the 500 before it.
  client.issueChallenge(0, 0, RIDGE_PATH, [&] { secondTold.push_back(client.lastReplyFault()); });
  {
    std::lock_guard<std::mutex> guard(lock);
    release = true;
  }
  released.notify_all();
  ASSERT_TRUE(settle());
  // The override refers to the lock and flags of this test body, which are gone before the rig is
  // taken down.
  server.setOverride(nullptr);
  EXPECT_EQ(firstTold, 0);
  EXPECT_EQ(secondTold, std::vector<net::Client::ReplyFault>{net::Client::ReplyFault::None});
}

TEST_F(ClientTest, LogOutForgetsEverythingAndNoEarlierCallbackRuns)
{
  ASSERT_TRUE(logIn(client, "ann", "ann-secret-1"));
  client.issueChallenge(0, 0, RIDGE_PATH, nullptr);
  client.listChallenges(nullptr, net::ServerChallengeStage::Pregame);
  ASSERT_TRUE(settle());
  ASSERT_EQ(client.sentChallengeCount(), 1u);
  client.setLoadedChallenge(client.sentChallenge(0));
  // Copied now, because logging out clears the client's session while the logout request must
  // still carry it.
  const std::string session = client.sessionId();

  bool called = false;
  // Two requests of different kinds are left unanswered at the log-out. They share one flag, so
  // either callback would be noticed.
  client.listChallenges([&] { called = true; }, net::ServerChallengeStage::Pregame);
  client.registerUser("eve", "pw", "e@example.org", [&](bool, const std::string&) { called = true; });
  client.logOut();
  ASSERT_TRUE(settle());
  EXPECT_FALSE(called);
  EXPECT_TRUE(client.wasLoggedOut());
  EXPECT_EQ(client.sessionId(), "");
  EXPECT_EQ(client.userName(), "");
  EXPECT_EQ(client.loadedChallenge(), nullptr);
  EXPECT_EQ(client.sentChallengeCount() + client.openChallengeCount(), 0u);
  // The loaded game's record is freed as well, though a newer listing would have spared it.
  EXPECT_EQ(store.size(), 0u);
  EXPECT_EQ(requestsTo("GameSession/logout")[0].body, R"({"SessionID":")" + session + "\"}");
  // The flag stays set after the log-out until it is cleared by hand.
  client.clearLoggedOut();
  EXPECT_FALSE(client.wasLoggedOut());
}

// A reply nested far deeper than any real one (well-formed or cut short) is read without
// exhausting the call stack, at each reply that is read as JSON, and is refused as the wrong shape.
TEST_F(ClientTest, RepliesNestedFarPastAnyRealOneAreRefusedWithoutExhaustingTheStack)
{
  ASSERT_TRUE(logIn(client, "ann", "ann-secret-1"));
  client.issueChallenge(0, 0, RIDGE_PATH, nullptr);
  client.listChallenges(nullptr, net::ServerChallengeStage::Pregame);
  ASSERT_TRUE(settle());
  ASSERT_EQ(client.sentChallengeCount(), 1u);
  client.setLoadedChallenge(client.sentChallenge(0));
  std::string session = client.sessionId();
  // A parser that calls itself once per bracket would go 200000 calls deep here.
  const std::string open(200000, '[');
  // The first body is cut short and the second is well-formed, so one fails as JSON and the other
  // has to be refused for its shape.
  for (const std::string& body : {open, open + std::string(200000, ']')})
  {
    server.setOverride([&](const LocalHttpRequest&) -> std::optional<LocalHttpReply>
                       { return nettest::reply(200, body); });
    bool loggedIn = true;
    client.logIn("ann", "ann-secret-1", version, [&](bool ok, bool) { loggedIn = ok; });
    ASSERT_TRUE(settle());
    EXPECT_FALSE(loggedIn);
    // A failed log-in leaves the present session in force; it does not log the user out.
    EXPECT_EQ(client.sessionId(), session);

    bool listed = false;
    client.listChallenges([&] { listed = true; }, net::ServerChallengeStage::Pregame);
    ASSERT_TRUE(settle());
    EXPECT_TRUE(listed);
    EXPECT_EQ(client.sentChallengeCount(), 1u);

    // Starts with one message, so the empty list checked below must have come from the callback.
    std::vector<net::StepMessage> messages{net::StepMessage{}};
    client.checkMessages(0, [&](const std::vector<net::StepMessage>& got) { messages = got; });
    ASSERT_TRUE(settle());
    EXPECT_TRUE(messages.empty());

    // The batch's reply is no acknowledgement: it is still pending.
    client.queueOutgoingStep(orders::MoveOrder(7, 12), 1);
    ASSERT_TRUE(settle());
    EXPECT_TRUE(client.hasPendingSteps());
    // Logging out drops the lists and the loaded game, so the rest of the loop builds them again
    // for the next body. The challenge is still on the server and need not be issued anew, but the
    // session has to be read again.
    client.logOut();
    server.setOverride(nullptr);
    ASSERT_TRUE(settle());
    ASSERT_TRUE(logIn(client, "ann", "ann-secret-1"));
    session = client.sessionId();
    client.listChallenges(nullptr, net::ServerChallengeStage::Pregame);
    ASSERT_TRUE(settle());
    ASSERT_EQ(client.sentChallengeCount(), 1u);
    client.setLoadedChallenge(client.sentChallenge(0));
  }
  EXPECT_THAT(log.warnings(), testing::Contains("Could not parse Pregame challenges response"));
}

// One listing holds at most MAX_LISTED_CHALLENGES challenges, and the records that a newer listing
// replaced are freed, except those still in use (the loaded game).
TEST_F(ClientTest, AListingIsBoundedAndANewerOneFreesTheRecordsItReplaced)
{
  ASSERT_TRUE(logIn(client, "ann", "ann-secret-1"));
  // Writes a listing with consecutive ids: listing(5000, 3) holds c5000, c5001 and c5002, each
  // sent by ann and still waiting for an opponent.
  auto listing = [](int first, int count)
  {
    std::string body = R"({"challenges":[)";
    for (int i = first; i < first + count; ++i)
    {
      body +=
          (i == first ? "" : ",") + std::string(R"({"id":"c)") + std::to_string(i) + R"(","scenarioPath":")" +
          RIDGE_PATH +
          R"(","sideCount":2,"stage":0,"participants":[{"sideIndex":0,"userName":"ann"},{"sideIndex":1}]})";
    }
    return body + "]}";
  };
  const std::string large = listing(0, 3000);
  server.setOverride([&](const LocalHttpRequest&) -> std::optional<LocalHttpReply>
                     { return nettest::reply(200, large); });
  client.listChallenges(nullptr, net::ServerChallengeStage::Pregame);
  ASSERT_TRUE(settle());
  EXPECT_EQ(client.sentChallengeCount(), net::ChallengeStore::MAX_LISTED_CHALLENGES);
  EXPECT_EQ(store.size(), net::ChallengeStore::MAX_LISTED_CHALLENGES);
  // The cut keeps the order of the reply: with a limit of 1000, the last one kept is c999.
  EXPECT_EQ(client.sentChallenge(999)->id(), "c999");
  EXPECT_THAT(log.warnings(), testing::Contains("A list of 3000 challenges was cut to its first 1000"));

  // Marks c5 as in use. It is the one old record that the next listing may not free.
  client.setLoadedChallenge(client.sentChallenge(5));
  const std::string small = listing(5000, 3);
  server.setOverride([&](const LocalHttpRequest&) -> std::optional<LocalHttpReply>
                     { return nettest::reply(200, small); });
  client.listChallenges(nullptr, net::ServerChallengeStage::Pregame);
  ASSERT_TRUE(settle());
  EXPECT_EQ(client.sentChallengeCount(), 3u);
  // The three new records and c5, which is no longer listed but still loaded. c6, its neighbour,
  // is gone.
  EXPECT_EQ(store.size(), 4u);
  ASSERT_NE(client.loadedChallenge(), nullptr);
  EXPECT_EQ(client.loadedChallenge()->id(), "c5");
  EXPECT_EQ(store.find("c6"), nullptr);
}

TEST_F(ClientTest, ResultCodesAreNamed)
{
  struct Case
  {
    int32_t code;
    const char* text;
  };
  // The last two rows lie just outside the named range, above 13 and below 0. They must give a
  // text with the number in it instead of reading past a table.
  for (const Case& test : {Case{0, "0 OK"}, Case{9, "9 DuplicateStep"}, Case{13, "13 IdentityError"},
                           Case{14, "14 (unrecognised)"}, Case{-1, "-1 (unrecognised)"}})
  {
    EXPECT_EQ(net::Client::resultCodeText(test.code), test.text);
  }
}

TEST_F(ClientTest, AnOversizedReplyIsRefusedAndChangesNothing)
{
  ASSERT_TRUE(logIn(client, "ann", "ann-secret-1"));
  const std::string session = client.sessionId();
  server.setOverride(
      [](const LocalHttpRequest&) -> std::optional<LocalHttpReply>
      {
        // A reply that would log in as S2 if it were read: the padding alone is as long as the
        // limit, so the whole is over it, and size is the only reason to refuse it.
        std::string body = R"({"result":0,"sessionID":"S2","pad":")";
        body.append(net::Client::MAX_REPLY_BYTES, 'x');
        body += "\"}";
        return nettest::reply(200, body);
      });
  bool success = true;
  client.logIn("ann", "ann-secret-1", version, [&](bool ok, bool) { success = ok; });
  ASSERT_TRUE(settle());
  EXPECT_FALSE(success);
  EXPECT_EQ(client.sessionId(), session);
  EXPECT_EQ(client.userName(), "ann");
}

TEST_F(ClientTest, ALateReplyEndsAsAFailureWithinTheTransferTimeAndChangesNothing)
{
  // Short limits, so that the request gives up by itself while the server is still holding its
  // reply.
  client.setLobbyTimeouts(1, 1);
  server.setOverride(
      [&](const LocalHttpRequest&) -> std::optional<LocalHttpReply>
      {
        server.waitForRelease();
        return nettest::reply(200, R"({"result":0,"sessionID":"S5"})");
      });
  bool answered = false;
  bool success = true;
  // The held reply would be a good log-in with session S5. The callback must still come, as a
  // failure, and without that session.
  client.logIn("ann", "ann-secret-1", version,
               [&](bool ok, bool)
               {
                 answered = true;
                 success = ok;
               });
  ASSERT_TRUE(settle());
  // Only after the client has settled: an earlier release could let the reply through in time. It
  // is needed all the same, to let the waiting handler go on.
  server.release();
  EXPECT_TRUE(answered);
  EXPECT_FALSE(success);
  EXPECT_EQ(client.sessionId(), "");
  EXPECT_EQ(client.userName(), "");
}

TEST_F(ClientTest, PasswordsAndTheSessionNeverReachTheLog)
{
  ASSERT_TRUE(logIn(client, "ann", "ann-secret-1"));
  const std::string session = client.sessionId();
  // Both passwords contain "secret", so one search at the end finds either of them in a log line.
  client.registerUser("cat", "cat-secret-3", "c@example.org", nullptr);
  client.issueChallenge(0, 0, RIDGE_PATH, nullptr);
  client.listChallenges(nullptr, net::ServerChallengeStage::Pregame);
  ASSERT_TRUE(settle());
  client.joinChallenge(*client.sentChallenge(0), nullptr);
  ASSERT_TRUE(settle());
  // From here on the requests fail, because failures write log lines of their own, which must be
  // as discreet as the others.
  server.setOverride([](const LocalHttpRequest&) -> std::optional<LocalHttpReply>
                     { return nettest::reply(500, ""); });
  client.listChallenges(nullptr, net::ServerChallengeStage::Playing);
  client.issueChallenge(0, 0, RIDGE_PATH, nullptr);
  ASSERT_TRUE(settle());
  client.logOut();
  ASSERT_TRUE(settle());
  // With an empty log the loop would check nothing and the test would pass without proving
  // anything.
  ASSERT_FALSE(log.messages().empty());
  for (const auto& [level, line] : log.messages())
  {
    EXPECT_EQ(line.find("secret"), std::string::npos) << line;
    EXPECT_EQ(line.find(session), std::string::npos) << line;
  }
}

} // namespace
