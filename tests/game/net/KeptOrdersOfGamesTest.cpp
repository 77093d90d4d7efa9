// Orders of several games in play between ann (slot 0) and bob (slot 1): a turn kept from an earlier
// session is sent at log-in only while the server's game still stands where that turn was played from,
// and the server's refusal of one game holds up that game alone, in the session and at the next log-in.

#include "game/core/SavedGames.h"
#include "game/net/UnsentSteps.h"
#include "game/orders/MoveOrder.h"
#include "game/orders/OrderWire.h"
#include "game/staticmodel/ScenarioDetails.h"
#include "tests/game/net/NetRig.h"

#include <gmock/gmock.h>

#include <filesystem>
#include <memory>
#include <set>

namespace
{

using nettest::NetRig;
using nettest::RIDGE_PATH;
using testsupport::FakeMultiplayerServer;
using testsupport::LocalHttpReply;
using testsupport::LocalHttpRequest;

// Bob's turn (the EndTurn step 11 and the state) kept from an earlier session as the record of this
// version or of the first one holds it; played from ann's turn before it, who moves first in the ridge.
void keepBobsTurn(const std::string& kept, bool firstVersion, int32_t turnNumber, const std::string& state)
{
  if (firstVersion)
  {
    testsupport::writeFile(kept, nettest::firstVersionRecord("bob", 0, turnNumber, state));
    return;
  }
  net::UnsentRecord record;
  record.userName = "bob";
  net::UnsentTurn turn;
  turn.phasingSlot = 0;
  turn.turnNumber = turnNumber;
  turn.stepIndex = 11;
  turn.state = state;
  turn.playedFrom = net::GamePosition{1, turnNumber - 1, true};
  record.turn = turn;
  testsupport::writeFile(kept, net::writeUnsent(record));
}

// The challenge id a request of the running game names (a multipart field), or empty.
std::string challengeOf(const LocalHttpRequest& request)
{
  const std::optional<std::vector<testsupport::FormPart>> form = testsupport::parseMultipart(request.body);
  if (form.has_value())
  {
    for (const testsupport::FormPart& part : *form)
    {
      if (part.name == "ChallengeID")
      {
        return part.value;
      }
    }
  }
  return "";
}

class KeptOrdersOfGamesTest : public NetRig
{
protected:
  void SetUp() override
  {
    NetRig::SetUp();
    core::savedGamesDirectory();
  }

  // A game in play whose turn 4 is bob's move, with the state ann uploaded when she ended her turn.
  void addGame(const std::string& id)
  {
    FakeMultiplayerServer::ServerChallenge game;
    game.id = id;
    game.scenarioPath = RIDGE_PATH;
    game.stage = 1;
    game.phasingSlot = 1;
    game.turnNumber = 4;
    game.version = version.toString();
    game.users = {"ann", "bob"};
    game.state = "ann's turn 4";
    server.addChallenge(game);
  }

  // The server's game as it stands after the last upload: the slot to move, the turn, the state.
  void setGame(const std::string& id, int32_t phasingSlot, int32_t turn, const std::string& state,
               const std::vector<std::string>& users = {"ann", "bob"})
  {
    FakeMultiplayerServer::ServerChallenge game;
    if (const auto found = server.challenge(id))
    {
      game = *found;
    }
    game.id = id;
    game.scenarioPath = RIDGE_PATH;
    game.stage = 1;
    game.phasingSlot = phasingSlot;
    game.turnNumber = turn;
    game.version = version.toString();
    game.users = users;
    game.state = state;
    server.addChallenge(game);
  }
  // A client of its own run, logged in.
  std::unique_ptr<net::Client> run(const std::string& user, net::ChallengeStore& store,
                                   scripting::Timer& clock)
  {
    auto made = std::make_unique<net::Client>(store, clock, "tarvel-skirmish", version);
    made->setServerRoot(server.root());
    EXPECT_TRUE(logIn(*made, user, user == "ann" ? "ann-secret-1" : "bob-secret-2"));
    return made;
  }
  // The games in play as the lobby lists them after a log-in: only then does it show their rows.
  void listInPlay(net::Client& which)
  {
    bool done = false;
    which.listChallenges([&] { done = true; }, net::ServerChallengeStage::Playing);
    ASSERT_TRUE(settle(which) && done);
  }
  net::Challenge* listed(net::Client& which, const std::string& id)
  {
    for (const bool mine : {true, false})
    {
      for (std::size_t i = 0; i < which.playingChallengeCount(mine); ++i)
      {
        if (which.playingChallenge(mine, static_cast<int64_t>(i))->id() == id)
        {
          return which.playingChallenge(mine, static_cast<int64_t>(i));
        }
      }
    }
    return nullptr;
  }
  // Ends the loaded game's turn as the session does: the saved state, then the upload.
  void endTurn(net::Client& which, const std::string& id, int32_t phasingSlot, int32_t turn,
               const std::string& state, int32_t stepIndex)
  {
    testsupport::writeFile(core::savedGamesDirectory() + "out-" + id + "-n.bin", state);
    which.sendTurn("out-" + id + "-n.bin", id, phasingSlot, turn, -1, false, stepIndex, nullptr);
    ASSERT_TRUE(settle(which));
  }
  void runFrames(net::Client& which, int32_t count)
  {
    for (int32_t i = 0; i < count; ++i)
    {
      timer.tickFrame();
      ASSERT_TRUE(settle(which));
    }
  }
  std::string title() const { return staticmodel::ScenarioDetails("data/" + RIDGE_PATH, campaigns).title(); }
  std::vector<std::string> warningsWith(const std::string& text) const
  {
    std::vector<std::string> found;
    for (const std::string& line : log.warnings())
    {
      if (line.find(text) != std::string::npos)
      {
        found.push_back(line);
      }
    }
    return found;
  }
};

// Bob ends his turn and the server does not take the upload: a proxy's page answers it, or the server
// refuses it. Opened again in the same run (the lobby lists the game again first), the game opens on the
// turn he played, never on the server's state from before it, on which he would play the turn a second
// time; a game that has no state on the server yet (his first turn) opens on it too. Once the server has
// taken the turn, the game opens on the server's state again.
TEST_F(KeptOrdersOfGamesTest, AGameOpenedWhileItsTurnWaitsOpensOnThatTurnAsPlayed)
{
  struct Case
  {
    const char* what;
    const char* id;
    int status;
    int32_t turn;
    const char* serverState;
    // The turn bob's upload hands the game to ann at.
    int32_t handedAt;
  };
  const Case cases[] = {
      {"a proxy's page answers the upload", "held-page", 200, 4, "ann's turn 4", 5},
      {"the server refuses the upload", "held-refused", 403, 4, "ann's turn 4", 5},
      {"bob's first turn, a proxy's page answers the upload", "held-first", 200, 1, "", 1},
  };
  ASSERT_TRUE(logIn(client, "bob", "bob-secret-2"));
  for (const Case& test : cases)
  {
    SCOPED_TRACE(test.what);
    setGame(test.id, 1, test.turn, test.serverState);
    client.listChallenges(nullptr, net::ServerChallengeStage::Playing);
    ASSERT_TRUE(settle());
    ASSERT_NE(listed(client, test.id), nullptr);
    client.setLoadedChallenge(listed(client, test.id));
    const int status = test.status;
    server.setOverride(
        [status](const LocalHttpRequest& request) -> std::optional<LocalHttpReply>
        {
          if (request.target.find("GameChallenge/upload") != std::string::npos)
          {
            return nettest::reply(status, status == 200 ? "<html>Bad gateway</html>" : "");
          }
          return std::nullopt;
        });
    endTurn(client, test.id, 0, test.handedAt, "bob's turn", 21);
    ASSERT_EQ(server.challenge(test.id)->uploads, 0);
    ASSERT_TRUE(client.holdsTurnOf(test.id));

    const auto open = [&]
    {
      client.listChallenges(nullptr, net::ServerChallengeStage::Playing);
      EXPECT_TRUE(settle());
      std::string opened;
      client.downloadState(*listed(client, test.id), [&](const std::string& name) { opened = name; });
      runFrames(client, 2);
      EXPECT_EQ(client.loadedChallenge(), listed(client, test.id));
      return opened.empty() ? std::string("nothing opened")
                            : testsupport::readFile(core::savedGamePath(opened));
    };
    const auto downloads = [&]
    {
      std::size_t count = 0;
      for (const LocalHttpRequest& request : requestsTo("GameChallenge/download"))
      {
        count += request.target.find(test.id) != std::string::npos ? 1 : 0;
      }
      return count;
    };
    EXPECT_EQ(open(), "bob's turn");
    EXPECT_EQ(downloads(), 0u) << "the server's state from before the turn is not what the game opens on";

    server.setOverride(nullptr);
    if (status != 200)
    {
      // Refused: the turn stays kept until the next log-in, and the game keeps opening on it.
      runFrames(client, net::Client::BATCH_RETRY_MAX_FRAMES + 1);
      EXPECT_EQ(open(), "bob's turn");
      EXPECT_EQ(server.challenge(test.id)->uploads, 0);
      continue;
    }
    runFrames(client, net::Client::BATCH_RETRY_MAX_FRAMES + 1);
    ASSERT_EQ(server.challenge(test.id)->uploads, 1);
    EXPECT_FALSE(client.holdsTurnOf(test.id));
    EXPECT_EQ(open(), "bob's turn");
    EXPECT_EQ(downloads(), 1u) << "taken, the turn is the server's state";
    EXPECT_EQ(server.challenge(test.id)->uploads, 1);
  }
}

// Bob ends turn 4: his EndTurn step reaches the server, his upload is refused. What the server's game
// has become by his next log-in decides what becomes of the turn he kept: sent while the game is still
// at his move, not sent over ann's later turn (kept aside, and he is told which game), and not sent a
// second time when the server already holds it.
TEST_F(KeptOrdersOfGamesTest, AKeptTurnIsSentOnlyWhileTheServersGameIsWhereItWasPlayedFrom)
{
  enum class Meanwhile
  {
    Nothing,
    AnnPlaysTurn5,
    TheServerTookBobsTurn,
  };
  struct Case
  {
    const char* what;
    Meanwhile meanwhile;
    // The server's game after bob's next log-in.
    int32_t phasingSlot;
    int32_t turn;
    const char* state;
    bool bobUploads;
    bool setAside;
  };
  const Case cases[] = {
      {"the game still waits for bob's turn", Meanwhile::Nothing, 0, 5, "bob's turn 4", true, false},
      {"ann has played turn 5 since", Meanwhile::AnnPlaysTurn5, 1, 5, "ann's turn 5", false, true},
      {"the server took bob's turn, its answer lost", Meanwhile::TheServerTookBobsTurn, 0, 5, "bob's turn 4",
       false, false},
  };
  for (const Case& test : cases)
  {
    SCOPED_TRACE(test.what);
    addGame("c3");
    const std::string kept = core::savedGamePath(net::unsentFileName("c3"));
    std::filesystem::remove(kept);
    std::filesystem::remove(kept + ".older");
    log.clear();
    {
      scripting::Timer earlierTimer{commands};
      net::ChallengeStore earlierStore{campaigns};
      std::unique_ptr<net::Client> bob = run("bob", earlierStore, earlierTimer);
      ASSERT_NE(listed(*bob, "c3"), nullptr);
      bob->setLoadedChallenge(listed(*bob, "c3"));
      bob->queueOutgoingStep(orders::MoveOrder(7, 1), 11);
      ASSERT_TRUE(settle(*bob));
      server.setOverride(
          [](const LocalHttpRequest& request) -> std::optional<LocalHttpReply>
          {
            if (request.target.find("GameChallenge/upload") != std::string::npos)
            {
              return nettest::reply(409, "");
            }
            return std::nullopt;
          });
      endTurn(*bob, "c3", 0, 5, "bob's turn 4", 11);
      server.setOverride(nullptr);
      ASSERT_FALSE(bob->sendingRefused().empty());
    }
    ASSERT_EQ(server.challenge("c3")->steps.count(11), 1u) << "the EndTurn step reached the server";
    ASSERT_TRUE(std::filesystem::exists(kept));

    if (test.meanwhile == Meanwhile::AnnPlaysTurn5)
    {
      // Ann gets bob's steps, plays her turn 5 and ends it: bob's move again. (Her program runs on
      // another machine: what it keeps on disk is not bob's.)
      FakeMultiplayerServer::ServerChallenge played = *server.challenge("c3");
      played.phasingSlot = 1;
      played.turnNumber = 5;
      played.state = "ann's turn 5";
      played.steps[12] = "ann's EndTurn";
      server.addChallenge(played);
    }
    else if (test.meanwhile == Meanwhile::TheServerTookBobsTurn)
    {
      FakeMultiplayerServer::ServerChallenge took = *server.challenge("c3");
      took.phasingSlot = 0;
      took.turnNumber = 5;
      took.state = "bob's turn 4";
      server.addChallenge(took);
    }
    const std::size_t uploadsBefore = requestsTo("GameChallenge/upload").size();
    std::vector<std::string> told;
    net::ChallengeStore laterStore{campaigns};
    auto later = std::make_unique<net::Client>(laterStore, timer, "tarvel-skirmish", version);
    later->setServerRoot(server.root());
    later->setRefusalCallback([&](const std::string& why) { told.push_back(why); });
    ASSERT_TRUE(logIn(*later, "bob", "bob-secret-2"));
    runFrames(*later, net::Client::BATCH_CHECK_FRAMES * 3);

    const auto onServer = server.challenge("c3");
    EXPECT_EQ(onServer->phasingSlot, test.phasingSlot);
    EXPECT_EQ(onServer->turnNumber, test.turn);
    EXPECT_EQ(onServer->state, test.state);
    EXPECT_EQ(requestsTo("GameChallenge/upload").size(), uploadsBefore + (test.bobUploads ? 1 : 0));
    EXPECT_FALSE(std::filesystem::exists(kept)) << "nothing is left to send";
    EXPECT_FALSE(later->hasUnsentOrders());
    EXPECT_EQ(std::filesystem::exists(kept + ".older"), test.setAside);
    if (test.setAside)
    {
      // The kept record is whole beside the game's name, for whoever looks into it.
      const std::optional<net::UnsentRecord> aside = net::readUnsent(testsupport::readFile(kept + ".older"));
      ASSERT_TRUE(aside.has_value());
      ASSERT_TRUE(aside->turn.has_value());
      EXPECT_EQ(aside->turn->state, "bob's turn 4");
      const std::vector<std::string> lines = warningsWith("kept aside");
      ASSERT_EQ(lines.size(), 1u);
      EXPECT_THAT(lines[0], testing::HasSubstr("c3"));
      EXPECT_THAT(lines[0], testing::HasSubstr(title()));
      ASSERT_EQ(told.size(), 1u);
      EXPECT_THAT(told[0], testing::HasSubstr("\"" + title() + "\" against ann"));
      EXPECT_THAT(told[0], testing::HasSubstr("not sent"));
      // Both lobbies list the game as the server holds it: bob's move.
      later->listChallenges(nullptr, net::ServerChallengeStage::Playing);
      ASSERT_TRUE(settle(*later));
      EXPECT_EQ(later->playingChallengeCount(true), 1u);
    }
    else
    {
      EXPECT_TRUE(told.empty());
      EXPECT_TRUE(warningsWith("kept aside").empty());
    }
  }
}

// A player opens the game with View while the opponent still plays, takes the opponent's turn live,
// plays the next turn and ends it: the EndTurn step reaches the server, the upload is refused. The turn is
// kept with the place it was played from, whichever of the two moves first in a game turn (ann does in
// the Ridge), so that the next log-in sends it while the server's game still waits for it, and sets it
// aside, telling the player which game, once the opponent has played on over it.
TEST_F(KeptOrdersOfGamesTest, AKeptTurnOfAGameOpenedAtTheOpponentsMoveIsNotSentOverTheOpponentsNextTurn)
{
  struct Case
  {
    const char* what;
    const char* user;
    const char* opponent;
    int32_t userSlot;
    // The server's turn when the user opens the game at the opponent's move; the turn the opponent's
    // upload hands to the user; the turn the user's upload hands back; the turn the opponent's next
    // upload hands to the user again.
    int32_t openedAt;
    int32_t playedFrom;
    int32_t handedBackAt;
    int32_t playedOnTo;
    bool opponentPlaysOn;
  };
  const Case cases[] = {
      {"bob, who moves second; the game waits for him", "bob", "ann", 1, 5, 5, 6, 6, false},
      {"bob, who moves second; ann has played on", "bob", "ann", 1, 5, 5, 6, 6, true},
      {"ann, who moves first; the game waits for her", "ann", "bob", 0, 4, 5, 5, 6, false},
      {"ann, who moves first; bob has played on", "ann", "bob", 0, 4, 5, 5, 6, true},
  };
  for (const Case& test : cases)
  {
    SCOPED_TRACE(test.what);
    const std::string id = "c7";
    const int32_t opponentSlot = 1 - test.userSlot;
    const std::string kept = core::savedGamePath(net::unsentFileName(id));
    std::filesystem::remove(kept);
    std::filesystem::remove(kept + ".older");
    FakeMultiplayerServer::ServerChallenge fresh;
    fresh.id = id;
    server.addChallenge(fresh);
    setGame(id, opponentSlot, test.openedAt, "the opening state");
    log.clear();
    const std::string usersTurn = std::string(test.user) + "'s turn";
    {
      scripting::Timer earlierTimer{commands};
      net::ChallengeStore earlierStore{campaigns};
      std::unique_ptr<net::Client> user = run(test.user, earlierStore, earlierTimer);
      ASSERT_EQ(user->playingChallengeCount(true), 0u);
      ASSERT_EQ(user->playingChallengeCount(false), 1u) << "listed under the opponent's turn";
      std::string downloaded;
      user->downloadState(*user->playingChallenge(false, 0),
                          [&](const std::string& name) { downloaded = name; });
      ASSERT_TRUE(settle(*user));
      ASSERT_FALSE(downloaded.empty()) << "opened through View";
      ASSERT_NE(user->loadedChallenge(), nullptr);

      // The opponent's turn arrives live: its steps, then its upload hands the game over.
      FakeMultiplayerServer::ServerChallenge live = *server.challenge(id);
      live.steps[30] = "the opponent's EndTurn";
      server.addChallenge(live);
      setGame(id, test.userSlot, test.playedFrom, std::string(test.opponent) + "'s turn");
      std::size_t received = 0;
      user->checkMessages(30, [&](const std::vector<net::StepMessage>& steps) { received = steps.size(); });
      ASSERT_TRUE(settle(*user));
      ASSERT_EQ(received, 1u);

      user->queueOutgoingStep(orders::MoveOrder(7, 1), 31);
      ASSERT_TRUE(settle(*user));
      server.setOverride(
          [](const LocalHttpRequest& request) -> std::optional<LocalHttpReply>
          {
            if (request.target.find("GameChallenge/upload") != std::string::npos)
            {
              return nettest::reply(409, "");
            }
            return std::nullopt;
          });
      endTurn(*user, id, opponentSlot, test.handedBackAt, usersTurn, 31);
      server.setOverride(nullptr);
      ASSERT_FALSE(user->sendingRefused().empty());
    }
    ASSERT_EQ(server.challenge(id)->steps.count(31), 1u) << "the EndTurn step reached the server";
    const std::optional<net::UnsentRecord> record = net::readUnsent(testsupport::readFile(kept));
    ASSERT_TRUE(record.has_value());
    ASSERT_TRUE(record->turn.has_value());
    EXPECT_EQ(record->turn->playedFrom, (net::GamePosition{test.userSlot, test.playedFrom, true}))
        << "the kept turn says where it was played from";

    if (test.opponentPlaysOn)
    {
      setGame(id, test.userSlot, test.playedOnTo, std::string(test.opponent) + "'s next turn");
    }
    const FakeMultiplayerServer::ServerChallenge before = *server.challenge(id);
    const std::size_t uploadsBefore = requestsTo("GameChallenge/upload").size();
    std::vector<std::string> told;
    net::ChallengeStore laterStore{campaigns};
    net::Client later{laterStore, timer, "tarvel-skirmish", version};
    later.setServerRoot(server.root());
    later.setRefusalCallback([&](const std::string& why) { told.push_back(why); });
    ASSERT_TRUE(logIn(later, test.user, test.userSlot == 0 ? "ann-secret-1" : "bob-secret-2"));
    runFrames(later, net::Client::BATCH_CHECK_FRAMES * 3);

    const auto onServer = server.challenge(id);
    EXPECT_FALSE(std::filesystem::exists(kept)) << "nothing is left to send";
    EXPECT_FALSE(later.hasUnsentOrders());
    if (!test.opponentPlaysOn)
    {
      EXPECT_EQ(requestsTo("GameChallenge/upload").size(), uploadsBefore + 1);
      EXPECT_EQ(onServer->state, usersTurn);
      EXPECT_EQ(onServer->phasingSlot, opponentSlot);
      EXPECT_EQ(onServer->turnNumber, test.handedBackAt);
      EXPECT_FALSE(std::filesystem::exists(kept + ".older"));
      EXPECT_TRUE(told.empty());
      continue;
    }
    EXPECT_EQ(requestsTo("GameChallenge/upload").size(), uploadsBefore) << "not sent over the newer turn";
    EXPECT_EQ(onServer->state, before.state);
    EXPECT_EQ(onServer->phasingSlot, test.userSlot);
    EXPECT_EQ(onServer->turnNumber, test.playedOnTo);
    ASSERT_TRUE(std::filesystem::exists(kept + ".older"));
    const std::optional<net::UnsentRecord> aside = net::readUnsent(testsupport::readFile(kept + ".older"));
    ASSERT_TRUE(aside.has_value());
    ASSERT_TRUE(aside->turn.has_value());
    EXPECT_EQ(aside->turn->state, usersTurn);
    const std::vector<std::string> lines = warningsWith("kept aside");
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_THAT(lines[0], testing::HasSubstr(id));
    ASSERT_EQ(told.size(), 1u);
    EXPECT_THAT(told[0], testing::HasSubstr("\"" + title() + "\" against " + test.opponent));
    EXPECT_THAT(told[0], testing::HasSubstr("not sent"));
    // The user's lobby lists the game at the user's move, as the server holds it.
    EXPECT_EQ(later.playingChallengeCount(true), 1u);
  }
}

// A turn kept by an earlier version says only the turn number it hands the game over at. At the next
// log-in it is sent where the server's game is behind that number, taken for sent where the server holds
// it, and set aside where the game is at that number or past it: at that number the game may wait for the
// turn (its player moves first in a game turn) or be the opponent's next turn over it (its player moves
// second), and sending it in the second case would put the game back.
TEST_F(KeptOrdersOfGamesTest, ATurnKeptByAnEarlierVersionIsSetAsideWhereItsTurnNumberCannotTell)
{
  struct Case
  {
    const char* what;
    int32_t phasingSlot;
    int32_t turn;
    bool sent;
    bool setAside;
    // What bob is told, as far as it is known: at the turn's own number the game may wait for the turn.
    const char* told;
  };
  // Bob's kept turn hands the game to ann (slot 0) at turn 5.
  const Case cases[] = {
      {"bob's move at turn 4, the turn he played", 1, 4, true, false, ""},
      {"bob's move at turn 5, ann's next turn over his", 1, 5, false, true,
       "was not sent: it was kept by an earlier version of the game, which did not note where the turn was "
       "played from, and it could not be matched to the game on the server. It is kept aside."},
      {"bob's move at turn 6", 1, 6, false, true,
       "was not sent: the game on the server has gone on since. It is kept aside."},
      {"ann's move at turn 5, bob's turn taken", 0, 5, false, false, ""},
  };
  for (const Case& test : cases)
  {
    SCOPED_TRACE(test.what);
    const std::string id = "c8";
    const std::string kept = core::savedGamePath(net::unsentFileName(id));
    std::filesystem::remove(kept + ".older");
    setGame(id, test.phasingSlot, test.turn, "the server's state");
    testsupport::writeFile(kept, nettest::firstVersionRecord("bob", 0, 5, "bob's turn 4"));
    log.clear();
    const std::size_t uploadsBefore = requestsTo("GameChallenge/upload").size();
    std::vector<std::string> told;
    net::ChallengeStore laterStore{campaigns};
    net::Client later{laterStore, timer, "tarvel-skirmish", version};
    later.setServerRoot(server.root());
    later.setRefusalCallback([&](const std::string& why) { told.push_back(why); });
    ASSERT_TRUE(logIn(later, "bob", "bob-secret-2"));
    runFrames(later, net::Client::BATCH_CHECK_FRAMES * 3);

    EXPECT_EQ(requestsTo("GameChallenge/upload").size(), uploadsBefore + (test.sent ? 1 : 0));
    EXPECT_EQ(server.challenge(id)->state, test.sent ? "bob's turn 4" : "the server's state");
    EXPECT_FALSE(std::filesystem::exists(kept));
    EXPECT_EQ(std::filesystem::exists(kept + ".older"), test.setAside);
    ASSERT_EQ(told.size(), test.setAside ? 1u : 0u);
    if (test.setAside)
    {
      // Bob moves second in each game turn: his turn 4 hands the game to ann at turn 5.
      EXPECT_THAT(told[0], testing::HasSubstr("Your turn 4 in \"" + title() + "\" against ann"));
      EXPECT_THAT(told[0], testing::EndsWith(test.told));
    }
  }
}

// Bob plays two games. The server refuses the orders of c3: c4's steps and turn go on as before, and
// the refusal names the game it holds.
TEST_F(KeptOrdersOfGamesTest, ARefusedGameHoldsUpNoOtherInTheSession)
{
  addGame("c3");
  addGame("c4");
  server.setOverride(
      [](const LocalHttpRequest& request) -> std::optional<LocalHttpReply>
      {
        if (challengeOf(request) == "c3")
        {
          return nettest::reply(404, "");
        }
        return std::nullopt;
      });
  std::vector<std::string> told;
  client.setRefusalCallback([&](const std::string& why) { told.push_back(why); });
  ASSERT_TRUE(logIn(client, "bob", "bob-secret-2"));
  client.setLoadedChallenge(listed(client, "c3"));
  client.queueOutgoingStep(orders::MoveOrder(7, 1), 11);
  ASSERT_TRUE(settle());
  ASSERT_EQ(told.size(), 1u);
  EXPECT_THAT(told[0], testing::HasSubstr("\"" + title() + "\" against ann"));
  EXPECT_THAT(told[0], testing::HasSubstr("HTTP 404"));
  EXPECT_THAT(warningsWith("The server refused the orders of c3"), testing::SizeIs(1));

  client.setLoadedChallenge(listed(client, "c4"));
  client.queueOutgoingStep(orders::MoveOrder(7, 2), 11);
  frames(net::Client::BATCH_CHECK_FRAMES);
  client.queueOutgoingStep(orders::MoveOrder(7, 3), 12);
  endTurn(client, "c4", 0, 5, "bob's turn 4 of c4", 12);
  frames(net::Client::BATCH_CHECK_FRAMES * 3);
  const auto c4 = server.challenge("c4");
  EXPECT_EQ(c4->steps.size(), 2u);
  EXPECT_EQ(c4->state, "bob's turn 4 of c4");
  EXPECT_EQ(c4->phasingSlot, 0);
  EXPECT_FALSE(client.hasPendingSteps()) << "c4, the loaded game, has nothing left to send";
  EXPECT_TRUE(client.sendingRefused().empty()) << "c4 is not refused";
  // c3 is held, its step kept on disk; nothing of it was asked again.
  EXPECT_TRUE(server.challenge("c3")->steps.empty());
  EXPECT_TRUE(std::filesystem::exists(core::savedGamePath(net::unsentFileName("c3"))));
  EXPECT_EQ(told.size(), 1u);
}

// Bob plays two games of the Ridge against ann, and the server refuses the orders of both: each line
// that names a game says which of the two it is in what the lobby shows of it (the turn its row stands at
// and the side he plays, the list it stands under, when it was updated, its row in that list), the first
// of these that tells the two apart.
TEST_F(KeptOrdersOfGamesTest, TwoGamesOfOneScenarioAgainstOneOpponentAreToldApart)
{
  struct Game
  {
    int32_t turn;
    std::vector<std::string> users;
    // Whether bob is to move (the game stands under "My Turn").
    bool bobsMove;
    std::string updated;
    // What the lines add to the scenario and the opponent.
    std::string told;
  };
  struct Case
  {
    const char* what;
    Game c3;
    Game c4;
  };
  const std::string march = "2020-03-15T12:00:00Z";
  const std::string april = "2020-04-15T12:00:00Z";
  const Case cases[] = {
      {"at different turns",
       {4, {"ann", "bob"}, true, march, ", now at turn 4, as Britain"},
       {6, {"ann", "bob"}, true, march, ", now at turn 6, as Britain"}},
      {"on different sides",
       {4, {"ann", "bob"}, true, march, ", now at turn 4, as Britain"},
       {4, {"bob", "ann"}, true, march, ", now at turn 4, as France"}},
      {"under different lists",
       {4, {"ann", "bob"}, true, march, ", now at turn 4, as Britain, under \"My Turn\""},
       {4, {"ann", "bob"}, false, march, ", now at turn 4, as Britain, under \"Opponent's Turn\""}},
      // Long ago, the lobby shows the month and the year.
      {"updated at different times",
       {4, {"ann", "bob"}, true, march, ", now at turn 4, as Britain, updated Mar 2020, under \"My Turn\""},
       {4, {"ann", "bob"}, true, april, ", now at turn 4, as Britain, updated Apr 2020, under \"My Turn\""}},
      {"alike but for their rows",
       {4,
        {"ann", "bob"},
        true,
        march,
        ", now at turn 4, as Britain, updated Mar 2020, listed 1st under \"My Turn\""},
       {4,
        {"ann", "bob"},
        true,
        march,
        ", now at turn 4, as Britain, updated Mar 2020, listed 2nd under \"My Turn\""}},
  };
  server.setOverride(
      [](const LocalHttpRequest& request) -> std::optional<LocalHttpReply>
      {
        if (request.target.find("GameMessage/send") != std::string::npos)
        {
          return nettest::reply(404, "");
        }
        return std::nullopt;
      });
  for (const Case& test : cases)
  {
    SCOPED_TRACE(test.what);
    for (const auto& [id, game] : {std::pair{"c3", test.c3}, std::pair{"c4", test.c4}})
    {
      const int32_t bobsSlot = game.users[0] == "bob" ? 0 : 1;
      setGame(id, game.bobsMove ? bobsSlot : 1 - bobsSlot, game.turn, "ann's turn", game.users);
      FakeMultiplayerServer::ServerChallenge updated = *server.challenge(id);
      updated.lastUpdate = game.updated;
      server.addChallenge(updated);
      std::filesystem::remove(core::savedGamePath(net::unsentFileName(id)));
    }
    std::vector<std::string> told;
    net::ChallengeStore store{campaigns};
    net::Client bob{store, timer, "tarvel-skirmish", version};
    bob.setServerRoot(server.root());
    bob.setRefusalCallback([&](const std::string& why) { told.push_back(why); });
    ASSERT_TRUE(logIn(bob, "bob", "bob-secret-2"));
    listInPlay(bob);
    for (const char* id : {"c3", "c4"})
    {
      bob.setLoadedChallenge(listed(bob, id));
      bob.queueOutgoingStep(orders::MoveOrder(7, 1), 11);
      runFrames(bob, net::Client::BATCH_CHECK_FRAMES);
    }
    ASSERT_EQ(told.size(), 2u);
    const std::string name = "your game \"" + title() + "\" against ann";
    for (const auto& [line, game] : {std::pair{told[0], test.c3}, std::pair{told[1], test.c4}})
    {
      EXPECT_THAT(line, testing::HasSubstr(name + game.told + " (HTTP 404)"));
    }
    EXPECT_NE(told[0], told[1]);
    // The lobby lists the games where the lines say: under "My Turn" exactly when bob is to move, c3 in
    // the first row and c4 in the second when both stand there.
    for (const auto& [id, game] : {std::pair{"c3", test.c3}, std::pair{"c4", test.c4}})
    {
      const net::Challenge* game3 = listed(bob, id);
      ASSERT_NE(game3, nullptr);
      EXPECT_EQ(game3->phasingPlayerName() == "bob", game.bobsMove) << id;
    }
    if (test.c3.bobsMove && test.c4.bobsMove)
    {
      ASSERT_EQ(bob.playingChallengeCount(true), 2u);
      EXPECT_EQ(bob.playingChallenge(true, 0)->id(), "c3");
      EXPECT_EQ(bob.playingChallenge(true, 1)->id(), "c4");
    }
  }
  server.setOverride(nullptr);
}

// An earlier run kept orders of both games. At the next log-in the server refuses c3's again: c4's leave
// all the same, whichever game the listing names first, and c3's stay kept for a later log-in.
TEST_F(KeptOrdersOfGamesTest, ARecordRefusedAgainAtLogInBlocksNoOther)
{
  for (const bool refusedFirst : {true, false})
  {
    SCOPED_TRACE(refusedFirst ? "c3 listed first" : "c3 listed last");
    const std::string refused = refusedFirst ? "c3" : "c5";
    const std::string other = refusedFirst ? "c4" : "c6";
    addGame(refusedFirst ? refused : other);
    addGame(refusedFirst ? other : refused);
    for (const std::string& id : {refused, other})
    {
      net::UnsentRecord record;
      record.userName = "bob";
      record.steps.emplace_back(11, orders::writeOrderRecord(orders::MoveOrder(7, 1)));
      // As records of earlier versions hold it: nothing says where the turn was played from.
      net::UnsentTurn turn;
      turn.phasingSlot = 0;
      turn.turnNumber = 5;
      turn.stepIndex = 11;
      turn.state = "bob's turn 4 of " + id;
      record.turn = turn;
      testsupport::writeFile(core::savedGamePath(net::unsentFileName(id)), net::writeUnsent(record));
    }
    server.setOverride(
        [refused](const LocalHttpRequest& request) -> std::optional<LocalHttpReply>
        {
          if (challengeOf(request) == refused)
          {
            return nettest::reply(200, R"({"result":10})");
          }
          return std::nullopt;
        });
    std::vector<std::string> told;
    net::ChallengeStore laterStore{campaigns};
    net::Client later{laterStore, timer, "tarvel-skirmish", version};
    later.setServerRoot(server.root());
    later.setRefusalCallback([&](const std::string& why) { told.push_back(why); });
    ASSERT_TRUE(logIn(later, "bob", "bob-secret-2"));
    runFrames(later, net::Client::BATCH_CHECK_FRAMES * 3);

    EXPECT_EQ(server.challenge(other)->steps.size(), 1u);
    EXPECT_EQ(server.challenge(other)->state, "bob's turn 4 of " + other);
    EXPECT_FALSE(std::filesystem::exists(core::savedGamePath(net::unsentFileName(other))));
    EXPECT_TRUE(server.challenge(refused)->steps.empty());
    EXPECT_EQ(server.challenge(refused)->state, "ann's turn 4");
    EXPECT_TRUE(std::filesystem::exists(core::savedGamePath(net::unsentFileName(refused))));
    ASSERT_EQ(told.size(), 1u);
    EXPECT_THAT(told[0], testing::HasSubstr("10 TooManySteps"));
    server.setOverride(nullptr);
  }
}

// Bob kept his turn of a game that ended on the server before it could leave (ann resigned). The log-in
// lists no finished game, yet the kept turn is settled there: it is not sent over the finished game, it is
// kept aside, and bob is told at once which game it was and why, with no need to open it from Results. A
// game still in play is settled as before, and a log-in with nothing kept asks for no finished game.
TEST_F(KeptOrdersOfGamesTest, AKeptTurnOfAGameThatEndedOnTheServerIsSetAsideAndToldAtLogIn)
{
  struct Case
  {
    const char* what;
    // The record as this version or the first one kept it.
    bool firstVersion;
  };
  const Case cases[] = {{"a record of this version", false}, {"a record of the first version", true}};
  for (const Case& test : cases)
  {
    SCOPED_TRACE(test.what);
    const std::string id = "c9";
    const std::string kept = core::savedGamePath(net::unsentFileName(id));
    std::filesystem::remove(kept + ".older");
    // Bob played his turn 4 from the server's game at his move; ann resigned before it left.
    setGame(id, 1, 4, "ann's turn 4");
    FakeMultiplayerServer::ServerChallenge ended = *server.challenge(id);
    ended.stage = 2;
    ended.winnerSlot = 1;
    server.addChallenge(ended);
    addGame("c10");
    keepBobsTurn(kept, test.firstVersion, 5, "bob's turn 4");
    const std::size_t uploadsBefore = requestsTo("GameChallenge/upload").size();
    std::vector<std::string> told;
    net::ChallengeStore laterStore{campaigns};
    net::Client later{laterStore, timer, "tarvel-skirmish", version};
    later.setServerRoot(server.root());
    later.setRefusalCallback([&](const std::string& why) { told.push_back(why); });
    ASSERT_TRUE(logIn(later, "bob", "bob-secret-2"));
    ASSERT_TRUE(settle(later));
    runFrames(later, net::Client::BATCH_CHECK_FRAMES * 3);

    // c10, of the same scenario against ann and in play, is told apart by the list each stands under.
    const std::string words =
        "Your turn 4 in \"" + title() +
        "\" against ann, now at turn 4, as Britain, under \"Results\" kept from an "
        "earlier session was not sent: the game on the server is over. It is kept aside.";
    EXPECT_EQ(told, std::vector<std::string>{words});
    EXPECT_EQ(later.ordersNotice(), words);
    EXPECT_EQ(requestsTo("GameChallenge/upload").size(), uploadsBefore);
    EXPECT_EQ(server.challenge(id)->state, "ann's turn 4");
    EXPECT_FALSE(std::filesystem::exists(kept));
    EXPECT_TRUE(std::filesystem::exists(kept + ".older"));
    EXPECT_FALSE(later.hasUnsentOrders());
  }
  // Nothing kept: the log-in settles nothing and asks for no finished game.
  const std::size_t listingsBefore = requestsTo("GameChallenge/list/").size();
  net::ChallengeStore laterStore{campaigns};
  net::Client later{laterStore, timer, "tarvel-skirmish", version};
  later.setServerRoot(server.root());
  ASSERT_TRUE(logIn(later, "bob", "bob-secret-2"));
  ASSERT_TRUE(settle(later));
  EXPECT_EQ(requestsTo("GameChallenge/list/").size(), listingsBefore);
  EXPECT_EQ(later.ordersNotice(), "");
}

// The state a turn upload reads is a copy of the turn's own, made as it leaves. Whatever becomes of the
// turn, no copy outlives it: while the turn waits the saved-games folder holds the game's record of it,
// once the game has ended the record set aside, and nothing else of the turn; and no log-in takes a copy
// for the record of a game "<id>-n" that is not in play, so none asks for the finished games in vain. A
// copy an earlier version left beside the record is known for one, and goes; a record of a game whose id
// ends like a copy's name is still a record.
TEST_F(KeptOrdersOfGamesTest, NoCopyOfAnUploadOutlivesItsTurn)
{
  enum class Upload
  {
    Refused,
    AnsweredByAPage,
    RefusedAsEnded,
    KeptByAnEarlierVersion,
  };
  struct Case
  {
    const char* what;
    const char* id;
    Upload upload;
    // The game ends on the server (ann wins) before the next log-in.
    bool ends;
    // Files of the game in the saved-games folder after each later log-in has settled.
    std::set<std::string> afterLogIn;
  };
  const Case cases[] = {
      {"the server refuses the upload", "cp-refused", Upload::Refused, false, {"out-cp-refused-n.bin"}},
      {"a proxy's page answers the upload until the program closes",
       "cp-closed",
       Upload::AnsweredByAPage,
       false,
       {"out-cp-closed-n.bin"}},
      {"the program closes while the upload waits, and the game ends meanwhile",
       "cp-gone",
       Upload::AnsweredByAPage,
       true,
       {"out-cp-gone-n.bin", "unsent-cp-gone.bin.older"}},
      {"the server refuses the upload as the game has ended",
       "cp-ended",
       Upload::RefusedAsEnded,
       true,
       {"out-cp-ended-n.bin", "unsent-cp-ended.bin.older"}},
      {"an earlier version left its copy beside the record",
       "cp-early",
       Upload::KeptByAnEarlierVersion,
       false,
       {}},
      {"a record of another game is named as an earlier version's copy of this one",
       "cp",
       Upload::KeptByAnEarlierVersion,
       false,
       {}},
  };
  // The files under the saved-games folder (its subfolders too) that name the game.
  const auto filesOf = [](const std::string& id)
  {
    std::set<std::string> found;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(core::savedGamesDirectory()))
    {
      const std::string name = entry.path().filename().string();
      if (entry.is_regular_file() && (name.find("-" + id + ".") != std::string::npos ||
                                      name.find("-" + id + "-n.") != std::string::npos))
      {
        found.insert(name);
      }
    }
    return found;
  };
  const auto finishedListings = [this]
  {
    std::size_t count = 0;
    for (const LocalHttpRequest& request : requestsTo("GameChallenge/list/"))
    {
      count += request.target.size() >= 2 && request.target.compare(request.target.size() - 2, 2, "/2") == 0;
    }
    return count;
  };
  for (const Case& test : cases)
  {
    SCOPED_TRACE(test.what);
    const std::string id = test.id;
    // Bob's move at turn 4; his turn hands the game to ann at turn 5.
    setGame(id, 1, 4, "ann's turn 4");
    if (test.upload == Upload::KeptByAnEarlierVersion)
    {
      testsupport::writeFile(core::savedGamePath(net::unsentFileName(id)),
                             nettest::firstVersionRecord("bob", 0, 5, "bob's turn 4"));
      if (id == "cp")
      {
        // The name an earlier version's copy of this game's upload would have is the record of the game
        // "cp-n", which is in play and kept a turn of its own.
        setGame("cp-n", 1, 4, "ann's turn 4");
        testsupport::writeFile(core::savedGamePath(net::unsentFileName("cp-n")),
                               nettest::firstVersionRecord("bob", 0, 5, "bob's other turn 4"));
      }
      else
      {
        testsupport::writeFile(core::savedGamePath("unsent-" + id + "-n.bin"), "bob's turn 4");
      }
    }
    else
    {
      net::ChallengeStore firstStore{campaigns};
      std::unique_ptr<net::Client> first = run("bob", firstStore, timer);
      first->setLoadedChallenge(listed(*first, id));
      const Upload upload = test.upload;
      server.setOverride(
          [id, upload](const LocalHttpRequest& request) -> std::optional<LocalHttpReply>
          {
            if (request.target.find("GameChallenge/upload") == std::string::npos ||
                challengeOf(request) != id)
            {
              return std::nullopt;
            }
            return upload == Upload::Refused          ? nettest::reply(403, "")
                   : upload == Upload::RefusedAsEnded ? nettest::reply(200, "{\"result\":5}")
                                                      : nettest::reply(200, "<html>Bad gateway</html>");
          });
      endTurn(*first, id, 0, 5, "bob's turn 4", 21);
      runFrames(*first, net::Client::BATCH_RETRY_FRAMES + 1);
      ASSERT_TRUE(first->holdsTurnOf(id));
      ASSERT_EQ(server.challenge(id)->uploads, 0);
      if (upload != Upload::AnsweredByAPage)
      {
        EXPECT_EQ(filesOf(id), (std::set<std::string>{"out-" + id + "-n.bin", net::unsentFileName(id)}))
            << "refused, the turn is its record alone";
      }
      if (test.ends)
      {
        FakeMultiplayerServer::ServerChallenge ended = *server.challenge(id);
        ended.stage = 2;
        ended.winnerSlot = 0;
        server.addChallenge(ended);
      }
      server.setOverride(nullptr);
    }
    // The program closes; it is opened and logged in again, twice.
    for (const int logIn : {1, 2})
    {
      SCOPED_TRACE(logIn == 1 ? "the next log-in" : "the log-in after");
      const std::size_t finishedBefore = finishedListings();
      net::ChallengeStore laterStore{campaigns};
      std::unique_ptr<net::Client> later = run("bob", laterStore, timer);
      runFrames(*later, net::Client::BATCH_CHECK_FRAMES * 3);
      const bool asks = test.ends && logIn == 1;
      EXPECT_EQ(finishedListings() - finishedBefore, asks ? 1u : 0u)
          << "the finished games are asked for once for the ended game's record, else never";
      EXPECT_EQ(filesOf(id), test.afterLogIn);
      EXPECT_FALSE(later->hasUnsentOrders());
    }
    if (test.ends)
    {
      EXPECT_EQ(server.challenge(id)->uploads, 0);
    }
    else
    {
      EXPECT_EQ(server.challenge(id)->uploads, 1);
      EXPECT_EQ(server.challenge(id)->state, "bob's turn 4");
    }
    if (id == "cp")
    {
      EXPECT_EQ(server.challenge("cp-n")->state, "bob's other turn 4")
          << "the record named like a copy was sent";
      EXPECT_EQ(filesOf("cp-n"), std::set<std::string>{});
    }
  }
}

// Bob (France, who moves first in each game turn) opens a game and plays on in the battle past the turn the
// lobby listed it at. What the battle tells him of a refusal names the turn the refused orders are for, not
// the lists' turn from when he opened it; the game's row is named as the lists stand, which still tells it
// apart from his other game of the same scenario against ann, at turn 7.
TEST_F(KeptOrdersOfGamesTest, ARefusalToldInTheBattleNamesTheTurnOfTheRefusedOrders)
{
  enum class Refused
  {
    Step,
    Upload,
  };
  struct Case
  {
    const char* what;
    // The slot to move in the lobby's list when bob opens w1, at turn 2.
    int32_t openedAtSlot;
    // Bob ends his turn 2 (taken by the server), and ann's turn 2 is played on live, before what is refused.
    bool playsOn;
    Refused refused;
    int32_t toldTurn;
  };
  const Case cases[] = {
      {"opened at ann's move: his step in turn 3 is refused", 1, false, Refused::Step, 3},
      {"opened at ann's move: the upload ending his turn 3 is refused", 1, false, Refused::Upload, 3},
      {"opened at his move: his step in that turn is refused", 0, false, Refused::Step, 2},
      {"opened at his move, played on: his step in turn 3 is refused", 0, true, Refused::Step, 3},
      {"opened at his move, played on: the upload ending his turn 3 is refused", 0, true, Refused::Upload, 3},
  };
  int32_t games = 0;
  for (const Case& test : cases)
  {
    SCOPED_TRACE(test.what);
    // Each case its own pair of games.
    ++games;
    const std::string id = "w" + std::to_string(games);
    setGame(id, test.openedAtSlot, 2, "a turn 2", {"bob", "ann"});
    setGame("x" + std::to_string(games), 1, 7, "ann's turn 7", {"bob", "ann"});
    std::vector<std::string> told;
    net::ChallengeStore laterStore{campaigns};
    std::unique_ptr<net::Client> bob = run("bob", laterStore, timer);
    listInPlay(*bob);
    bob->setRefusalCallback([&](const std::string& why) { told.push_back(why); });
    std::string opened;
    bob->downloadState(*listed(*bob, id), [&](const std::string& name) { opened = name; });
    ASSERT_TRUE(settle(*bob));
    ASSERT_FALSE(opened.empty());
    if (test.playsOn)
    {
      bob->queueOutgoingStep(orders::MoveOrder(7, 1), 11);
      endTurn(*bob, id, 1, 2, "bob's turn 2", 12);
      runFrames(*bob, net::Client::BATCH_CHECK_FRAMES + 1);
      ASSERT_EQ(server.challenge(id)->uploads, 1);
    }
    if (test.openedAtSlot == 1 || test.playsOn)
    {
      // Ann ends her turn 2 on the server while bob's battle plays it on.
      setGame(id, 0, 3, "ann's turn 2", {"bob", "ann"});
    }
    const Refused refused = test.refused;
    server.setOverride(
        [refused, id](const LocalHttpRequest& request) -> std::optional<LocalHttpReply>
        {
          const bool hit =
              request.target.find(refused == Refused::Step ? "GameMessage/send" : "GameChallenge/upload") !=
              std::string::npos;
          return hit && challengeOf(request) == id ? std::optional(nettest::reply(403, "")) : std::nullopt;
        });
    bob->queueOutgoingStep(orders::MoveOrder(7, 2), 21);
    runFrames(*bob, net::Client::BATCH_CHECK_FRAMES + 1);
    if (refused == Refused::Upload)
    {
      endTurn(*bob, id, 1, test.toldTurn, "bob's turn 3", 22);
      runFrames(*bob, net::Client::BATCH_CHECK_FRAMES + 1);
    }
    server.setOverride(nullptr);
    const std::string words =
        "The server refused the orders of turn " + std::to_string(test.toldTurn) + " of your game \"" +
        title() + "\" against ann, now at turn 2, as France (HTTP 403): they are kept, and sent again only " +
        "after you log in again.";
    EXPECT_EQ(told, std::vector<std::string>{words});
    // The case's games pass to other players: no later case's battle finds them alike.
    setGame(id, 0, 9, "dan's turn 9", {"dan", "carl"});
    setGame("x" + std::to_string(games), 0, 9, "dan's turn 9", {"dan", "carl"});
  }
}

// Bob plays two games of the Ridge against ann and opens c3 while it stands under "Opponent's Turn", before
// the lobby has listed the games in play (the log-in's lists alone hold them). While he plays, the lists
// change on the server: ann plays on in c3, later again. The refusal of c3's orders names the turn they
// are for, and no row the lobby has not listed; once it lists them, the game is worded from the lists as
// the lobby shows them when it is read, not as they stood when the game was opened, so that bob finds the
// row it speaks of.
TEST_F(KeptOrdersOfGamesTest, ARefusalNamesTheGameAsTheListsStandWhenItIsRead)
{
  const auto setUpdated = [this](const std::string& id, int32_t phasingSlot, const std::string& updated)
  {
    setGame(id, phasingSlot, 1, "ann's turn");
    FakeMultiplayerServer::ServerChallenge game = *server.challenge(id);
    game.lastUpdate = updated;
    server.addChallenge(game);
  };
  setUpdated("c3", 0, "2020-03-15T12:00:00Z");
  setUpdated("c4", 1, "2020-03-15T12:00:00Z");
  server.setOverride(
      [](const LocalHttpRequest& request) -> std::optional<LocalHttpReply>
      {
        if (challengeOf(request) == "c3")
        {
          return nettest::reply(403, "");
        }
        return std::nullopt;
      });
  std::vector<std::string> told;
  client.setRefusalCallback([&](const std::string& why) { told.push_back(why); });
  ASSERT_TRUE(logIn(client, "bob", "bob-secret-2"));
  client.setLoadedChallenge(listed(client, "c3"));
  const std::string name =
      "The server refused the orders of turn 1 of your game \"" + title() + "\" against ann";
  const std::string after = " (HTTP 403): they are kept, and sent again only after you log in again.";

  // Told in the battle as the lists stand then.
  setUpdated("c3", 1, "2020-04-15T12:00:00Z");
  client.queueOutgoingStep(orders::MoveOrder(7, 1), 11);
  ASSERT_TRUE(settle());
  // Only the side: the lobby has listed no row of it yet.
  const std::string whenOpened = name + ", as Britain" + after;
  EXPECT_EQ(told, std::vector<std::string>{whenOpened});
  EXPECT_EQ(client.ordersNotice(), whenOpened);

  struct Change
  {
    const char* what;
    // c3's last update on the server before the lobby lists the games again.
    const char* updated;
    const char* words;
  };
  const Change changes[] = {
      {"ann played on: both games stand under My Turn, c3 updated later", "2020-04-15T12:00:00Z",
       ", now at turn 1, as Britain, updated Apr 2020, under \"My Turn\""},
      {"c3 updated again", "2020-05-15T12:00:00Z",
       ", now at turn 1, as Britain, updated May 2020, under \"My Turn\""},
  };
  for (const Change& change : changes)
  {
    SCOPED_TRACE(change.what);
    setUpdated("c3", 1, change.updated);
    bool listed = false;
    client.listChallenges([&] { listed = true; }, net::ServerChallengeStage::Playing);
    ASSERT_TRUE(settle() && listed);
    ASSERT_EQ(client.playingChallengeCount(true), 2u);
    EXPECT_EQ(client.ordersNotice(), name + change.words + after);
    EXPECT_EQ(client.sendingRefusedOf("c3"), name + change.words + after);
    EXPECT_EQ(client.sendingRefused(), name + change.words + after);
  }
  EXPECT_EQ(told.size(), 1u) << "told once in the session";
  server.setOverride(nullptr);
}

// Bob (France, who moves first in each game turn) plays his turn 3 of w, listed in the lobby at his move,
// while his other game of the Ridge against ann stands at turn 7. The server refuses the turn's orders (a
// step, or the upload that ends it), and then the game on the server goes on to turn 4. Every word of the
// refusal names turn 3, the turn of the orders: what the battle tells at once, the log line, and the
// lobby's notice once it lists the games again, where the game's row is named as it stands then.
TEST_F(KeptOrdersOfGamesTest, ARefusalNamesTheTurnOfItsOrdersAfterTheGameWentOn)
{
  enum class Refused
  {
    Step,
    Upload,
  };
  const std::string game = "of turn 3 of your game \"" + title() + "\" against ann, now at turn ";
  const std::string after =
      ", as France (HTTP 403): they are kept, and sent again only after you log in again.";
  for (const Refused refused : {Refused::Step, Refused::Upload})
  {
    SCOPED_TRACE(refused == Refused::Step ? "a step refused" : "the upload refused");
    const std::string id = refused == Refused::Step ? "w1" : "w2";
    setGame(id, 0, 3, "ann's turn 2", {"bob", "ann"});
    setGame("x", 1, 7, "ann's turn 7", {"bob", "ann"});
    net::ChallengeStore laterStore{campaigns};
    std::unique_ptr<net::Client> bob = run("bob", laterStore, timer);
    listInPlay(*bob);
    std::vector<std::string> told;
    bob->setRefusalCallback([&](const std::string& why) { told.push_back(why); });
    std::string opened;
    bob->downloadState(*listed(*bob, id), [&](const std::string& name) { opened = name; });
    ASSERT_TRUE(settle(*bob));
    ASSERT_FALSE(opened.empty());
    server.setOverride(
        [refused, id](const LocalHttpRequest& request) -> std::optional<LocalHttpReply>
        {
          const bool hit =
              request.target.find(refused == Refused::Step ? "GameMessage/send" : "GameChallenge/upload") !=
              std::string::npos;
          return hit && challengeOf(request) == id ? std::optional(nettest::reply(403, "")) : std::nullopt;
        });
    log.clear();
    bob->queueOutgoingStep(orders::MoveOrder(7, 2), 21);
    runFrames(*bob, net::Client::BATCH_CHECK_FRAMES + 1);
    if (refused == Refused::Upload)
    {
      endTurn(*bob, id, 1, 3, "bob's turn 3", 22);
      runFrames(*bob, net::Client::BATCH_CHECK_FRAMES + 1);
    }
    server.setOverride(nullptr);
    EXPECT_EQ(told, std::vector<std::string>{"The server refused the orders " + game + "3" + after});
    EXPECT_EQ(warningsWith("The server refused the orders of " + id),
              std::vector<std::string>{"The server refused the orders of " + id + " (turn 3 of your game \"" +
                                       title() +
                                       "\" against ann, now at turn 3, as France, HTTP 403): they "
                                       "are kept and not sent again before the next log-in"});

    // The game goes on without them (ann's turn 3, say, and the server's own), and the lobby lists it again.
    setGame(id, 0, 4, "ann's turn 3", {"bob", "ann"});
    listInPlay(*bob);
    const std::string inLobby = "The server refused the orders " + game + "4" + after;
    EXPECT_EQ(bob->ordersNotice(), inLobby);
    EXPECT_EQ(bob->sendingRefusedOf(id), inLobby);
    // The case's games pass to other players: the next case's battle finds none of them alike.
    setGame(id, 0, 9, "dan's turn 9", {"dan", "carl"});
    setGame("x", 0, 9, "dan's turn 9", {"dan", "carl"});
  }
}

// Bob (Britain, who moves second in each game turn) kept his turn 3 of c9 from an earlier session; the
// game on the server has gone on since, to his move at turn 5, and his other game of the Ridge against ann
// stands at turn 4. At the log-in the turn is set aside, and what he is told names turn 3, as the record
// holds it (or, in a record of the first version, as the turn it hands the game to says), and no row of
// the game before the lobby has listed it; once the lobby lists the games, the row as it stands.
TEST_F(KeptOrdersOfGamesTest, AKeptTurnSetAsideAtLogInNamesItsOwnTurn)
{
  struct Case
  {
    const char* what;
    bool firstVersion;
  };
  const Case cases[] = {{"a record of this version", false}, {"a record of the first version", true}};
  for (const Case& test : cases)
  {
    SCOPED_TRACE(test.what);
    const std::string id = "c9";
    const std::string kept = core::savedGamePath(net::unsentFileName(id));
    std::filesystem::remove(kept + ".older");
    setGame(id, 1, 5, "ann's turn 4");
    addGame("c10");
    keepBobsTurn(kept, test.firstVersion, 4, "bob's turn 3");
    std::vector<std::string> told;
    net::ChallengeStore laterStore{campaigns};
    net::Client later{laterStore, timer, "tarvel-skirmish", version};
    later.setServerRoot(server.root());
    later.setRefusalCallback([&](const std::string& why) { told.push_back(why); });
    ASSERT_TRUE(logIn(later, "bob", "bob-secret-2"));
    ASSERT_TRUE(settle(later));
    ASSERT_TRUE(std::filesystem::exists(kept + ".older"));
    const std::string turn = "Your turn 3 in \"" + title() + "\" against ann";
    const std::string after =
        " kept from an earlier session was not sent: the game on the server has gone on since. It is kept "
        "aside.";
    EXPECT_EQ(told, std::vector<std::string>{turn + ", as Britain" + after});
    EXPECT_EQ(later.ordersNotice(), turn + ", as Britain" + after);
    listInPlay(later);
    EXPECT_EQ(later.ordersNotice(), turn + ", now at turn 5, as Britain" + after);
  }
}

// The lobby's Results list is the server's list of finished games, whichever request brought it: the one
// a log-in asks to settle a turn kept for a finished game, or the lobby's own listing. A turn upload, even
// the one that ends a game, changes the list only once the server lists it again; a finished-games reply
// that fails leaves the list as the player saw it.
TEST_F(KeptOrdersOfGamesTest, TheResultsListIsTheServersFinishedGamesWhicheverRequestListedThem)
{
  const auto finish = [this](const std::string& id)
  {
    setGame(id, 1, 6, "ann's last turn");
    FakeMultiplayerServer::ServerChallenge ended = *server.challenge(id);
    ended.stage = 2;
    ended.winnerSlot = 0;
    server.addChallenge(ended);
  };
  const auto results = [](const net::Client& which)
  {
    std::vector<std::string> ids;
    for (int64_t i = 0; const net::Challenge* game = which.completedChallenge(i); ++i)
    {
      ids.push_back(game->id());
    }
    return ids;
  };
  const auto keepTurnOf = [](const std::string& id)
  {
    testsupport::writeFile(core::savedGamePath(net::unsentFileName(id)),
                           nettest::firstVersionRecord("bob", 0, 5, "bob's turn 4"));
  };
  finish("c9");
  addGame("c10");
  finish("c11");
  keepTurnOf("c9");
  ASSERT_TRUE(logIn(client, "bob", "bob-secret-2"));
  ASSERT_TRUE(settle());
  EXPECT_EQ(results(client), (std::vector<std::string>{"c9", "c11"})) << "listed for the kept turn";
  EXPECT_EQ(client.ordersNoticeCount(), 1u);

  // Bob wins c10: the upload leaves, and the list is the server's once it lists it again.
  client.setLoadedChallenge(listed(client, "c10"));
  testsupport::writeFile(core::savedGamesDirectory() + "out-c10-n.bin", "bob's winning turn");
  client.sendTurn("out-c10-n.bin", "c10", 0, 5, 1, false, 12, nullptr);
  runFrames(client, net::Client::BATCH_CHECK_FRAMES + 1);
  ASSERT_EQ(server.challenge("c10")->stage, 2);
  EXPECT_EQ(results(client), (std::vector<std::string>{"c9", "c11"}));
  bool done = false;
  client.listChallenges([&] { done = true; }, net::ServerChallengeStage::Complete);
  ASSERT_TRUE(settle() && done);
  EXPECT_EQ(results(client), (std::vector<std::string>{"c9", "c10", "c11"}));

  // A later log-in asks again for a turn kept of c11, and its reply fails.
  keepTurnOf("c11");
  server.setOverride(
      [](const LocalHttpRequest& request) -> std::optional<LocalHttpReply>
      {
        return request.target.find("GameChallenge/list/") != std::string::npos
                   ? std::optional(nettest::reply(500, ""))
                   : std::nullopt;
      });
  log.clear();
  ASSERT_TRUE(logIn(client, "bob", "bob-secret-2"));
  ASSERT_TRUE(settle());
  server.setOverride(nullptr);
  EXPECT_THAT(warningsWith("Could not list the finished games"), testing::SizeIs(1));
  EXPECT_EQ(results(client), (std::vector<std::string>{"c9", "c10", "c11"}));
  EXPECT_TRUE(std::filesystem::exists(core::savedGamePath(net::unsentFileName("c11"))))
      << "settled at a later log-in";
}

} // namespace
