// A network game played to its end by two instances of the program, each with its own home, through
// the project's fake server run by the check: ann issues a challenge in the lobby, bob accepts it, and
// then each plays a side turn in a run of its own from the lobby's My Turn list (the computer playing
// the local side), until bob resigns. Each end of turn reaches the other machine through the server;
// the machine whose turn it is replays the opponent's moves from the state it kept and counts game
// turns as the other does; the server going away in the middle of a turn loses no order and is said
// in the battle. Needs a display (scripts/test.sh starts Xvfb when none is set) and a private keyring.
#include "engine/device/FileUtilsApple.h"
#include "engine/foundation/FileUtils.h"
#include "game/state/ContentHash.h"
#include "tests/app/ProgramRun.h"
#include "tests/app/WindowSystemDriving.h"
#include "tests/support/FakeMultiplayerServer.h"
#include "tests/support/PrivateKeyring.h"
#include "tests/support/PublishedContentList.h"

#include <gtest/gtest.h>

#include <array>
#include <atomic>
#include <chrono>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace
{

using namespace apptests;
using testsupport::LocalHttpReply;
using testsupport::LocalHttpRequest;

constexpr const char* kChallenge = "net-1";
const std::string kRidge = "scenarios/pack-skirmishes/ridge/state.json";

// Window points (1024 x 768, drawn one to one) of the lobby's status rows, its first challenge row and
// action button, the new-challenge view's ridge row and issue button, the briefing's play button, the
// battle menu's resign and its confirmation.
constexpr const char* kStatusMyTurn = "150,238";
constexpr const char* kFirstChallenge = "630,164";
constexpr const char* kLobbyAction = "860,668";
constexpr const char* kNewChallenge = "150,528";
constexpr const char* kRidgeRow = "510,164";
constexpr const char* kFirstSide = "835,164";
constexpr const char* kIssue = "630,478";
constexpr const char* kBriefingPlay = "632,633";
constexpr const char* kTopBarMenu = "928,24";
constexpr const char* kMenuResign = "512,300";
constexpr const char* kConfirmResign = "397,468";
constexpr const char* kMenuToLobby = "512,492";
constexpr const char* kStatusTheirTurn = "150,286";
constexpr const char* kLogOut = "150,598";
// Frames a run from the lobby has for loading the game, the computer's turn and its upload.
constexpr int kTurnFrames = 800;

// A versions file (text length, compressed length, the zlib text, one hash per line) listing the
// ridge's content files as this bundle has them: the content version the server publishes.
std::string versionsFile()
{
  engine::FileUtils::destroyShared();
  engine::FileUtilsApple::installShared();
  engine::FileUtils::shared()->assignSearchDirectories(
      {std::string(TARVEL_BUNDLE_DIR) + "/art/", std::string(TARVEL_BUNDLE_DIR) + "/"});
  const std::string bytes =
      testsupport::publishedContentList(state::ContentHash("data/" + kRidge).entries(), true);
  engine::FileUtils::destroyShared();
  return bytes;
}

// The lines of a run's log that hold the text, in order.
std::vector<std::string> linesWith(const std::string& log, const std::string& text)
{
  std::vector<std::string> found;
  std::istringstream lines(log);
  std::string line;
  while (std::getline(lines, line))
    if (line.find(text) != std::string::npos)
      found.push_back(line.substr(line.find(text)));
  return found;
}

// The suite's checks run the program mostly by clicks placed on frames; the one that plays a turn by hand
// drives it through the window system, waiting for what the screen shows before each click.
class NetworkGame : public driving::WindowSystemTest
{
protected:
  // One machine's run from the start menu, in its home, with the computer playing its side.
  void play(const std::string& who, const std::string& name, const std::string& arguments,
            const std::vector<int>& snapshots)
  {
    const std::string settings =
        R"({"screen-res": "1024x768", "full-screen": "0", "multiplayer-server": ")" + server.root() + "\"}";
    runInTakingSnapshots(homeOf(who), name, arguments, snapshots, settings.c_str());
    ASSERT_EQ(status, 0) << name << "\n" << log;
  }
  std::filesystem::path homeOf(const std::string& who)
  {
    const std::filesystem::path path =
        std::filesystem::temp_directory_path() / ("tarvel-net-" + std::to_string(getpid()) + "-" + who);
    homes.push_back(path);
    return path;
  }
  void TearDown() override
  {
    for (const std::filesystem::path& path : homes)
      std::filesystem::remove_all(path);
    driving::WindowSystemTest::TearDown();
  }
  // A ridge game of ann's and bob's under way on the server, of version 1.0.0.
  void addRidgeGame(const char* id)
  {
    testsupport::FakeMultiplayerServer::ServerChallenge fresh;
    fresh.id = id;
    fresh.scenarioPath = kRidge;
    fresh.stage = 1;
    fresh.version = "1.0.0";
    fresh.users = {"ann", "bob"};
    server.addChallenge(fresh);
  }
  // ann and bob on the server, which publishes this build's list of game files for version 1.0.0.
  void publishUsersAndGameFiles()
  {
    server.addUser("ann", "ann-secret-1");
    server.addUser("bob", "bob-secret-2");
    const std::string published = versionsFile();
    const std::string scratch =
        (std::filesystem::temp_directory_path() / ("tarvel-net-version-" + std::to_string(getpid()) + ".bin"))
            .string();
    std::ofstream(scratch, std::ios::binary) << published;
    server.setVersionFile("1.0.0", published);
    server.setVersionCheck("1.0.0", state::ContentHash::hashFile(scratch));
    std::filesystem::remove(scratch);
  }

  // Her units that can act are marked; the first with a French counter on its hex is selected, and sent
  // to a marked hex beside it, open ground with no counter on it: the hex it was sent to, once it stands
  // there.
  void sendAUnitOfHersBeside(driving::RunningProgram& program, const std::string& name, Picture& picture,
                             std::array<double, 2>& to);
  // The game opened from the lobby's list at the point (My Turn or Opponent's Turn) with the action
  // button (Play or View), once the list shows it in its first row.
  void openTheGameFromLobby(driving::RunningProgram& program, const Placement& at, const std::string& shot,
                            const char* list, Picture& picture);
  // Back to the lobby through the battle menu.
  void backToTheLobby(driving::RunningProgram& program, const Placement& at, const std::string& name,
                      Picture& picture);

  testsupport::FakeMultiplayerServer server;
  std::vector<std::filesystem::path> homes;
};

// The lobby from the start menu: on the first visit through the log-in window.
std::string toLobby(const std::string& user, const std::string& password, bool firstVisit)
{
  std::string taps = tap(kOnlinePlay, 20);
  if (firstVisit)
    taps +=
        tap(kLogInName, 40) + type(user, 45) + tap(kLogInPassword, 60) + type(password, 65) + tap(kLogIn, 85);
  return taps;
}

// The game of the lobby's My Turn list, from the start menu of a machine that has logged in before.
std::string myTurnGame()
{
  return tap(kOnlinePlay, 20) + tap(kStatusMyTurn, 60) + tap(kLobbyAction, 90);
}

// Ann plays her turn of a game under way while the server takes none of her orders, and closes the
// program: the battle tells her the orders are kept and sent later, and so does the close, in the log.
// Her next run only logs in (the lobby opens, no game is opened) and that sends them; bob's lobby then
// lists the game under My Turn, and not under Opponent's Turn.
TEST_F(NetworkGame, OrdersKeptThroughAnOutageLeaveAtTheNextLogIn)
{
  constexpr const char* kKept = "net-kept";
  // The lobby's first challenge row (x0, y0, x1, y1).
  constexpr std::array<int, 4> kRow{305, 150, 800, 185};
  testsupport::PrivateKeyring keyring;
  if (!testsupport::requireKeyring(keyring))
    return;
  publishUsersAndGameFiles();
  testsupport::FakeMultiplayerServer::ServerChallenge under;
  under.id = kKept;
  under.scenarioPath = kRidge;
  under.stage = 1;
  under.version = "1.0.0";
  under.users = {"ann", "bob"};
  server.addChallenge(under);

  // Ann's turn, with the server down for every order and the turn; the program ends with them unsent.
  auto refused = std::make_shared<std::atomic<int>>(0);
  server.setOverride(
      [refused](const LocalHttpRequest& request) -> std::optional<LocalHttpReply>
      {
        if (request.target.find("GameMessage/send") == std::string::npos &&
            request.target.find("GameChallenge/upload") == std::string::npos)
          return std::nullopt;
        ++*refused;
        LocalHttpReply down;
        down.status = 503;
        return down;
      });
  const std::filesystem::path ann = homeOf("ann");
  play("ann", "net-ann-kept",
       "--ai-test on --die 12345 --frames " + std::to_string(kTurnFrames + 100) +
           toLobby("ann", "ann-secret-1", true) + tap(kStatusMyTurn, 140) + tap(kLobbyAction, 175) +
           tap(kBriefingPlay, 250),
       {});
  server.setOverride(nullptr);
  EXPECT_GT(refused->load(), 1) << log;
  ASSERT_TRUE(server.challenge(kKept)->steps.empty());
  ASSERT_EQ(server.challenge(kKept)->uploads, 0);
  const std::filesystem::path kept =
      libraryIn(ann) / "savedgames" / (std::string("unsent-") + kKept + ".bin");
  ASSERT_TRUE(std::filesystem::exists(kept)) << log;
  EXPECT_EQ(linesWith(log, "It is now Turn"), (std::vector<std::string>{"It is now Turn 1, Side 1 phasing"}));
  EXPECT_EQ(linesWith(log, "Orders of this game have not reached the server yet: they are kept").size(), 1u)
      << log;
  // The battle said what becomes of them (its event log keeps the notice).
  if (haveTextRecogniser())
  {
    EXPECT_NE(recognisedText(picture).find("orders are kept"), std::string::npos) << picture;
  }

  // Ann's next run logs in at the lobby and opens nothing: the kept steps and the turn leave.
  play("ann", "net-ann-logs-in", "--frames 300" + tap(kOnlinePlay, 20), {});
  EXPECT_EQ(linesWith(log, "kept from an earlier run").size(), 1u) << log;
  EXPECT_EQ(linesWith(log, "Loaded multiplayer state").size(), 0u) << log;
  std::optional<testsupport::FakeMultiplayerServer::ServerChallenge> game = server.challenge(kKept);
  ASSERT_FALSE(game->steps.empty()) << log;
  EXPECT_EQ(static_cast<std::size_t>(game->steps.rbegin()->first - game->steps.begin()->first + 1),
            game->steps.size());
  EXPECT_EQ(game->uploads, 1) << log;
  EXPECT_EQ(game->phasingSlot, 1) << log;
  EXPECT_FALSE(std::filesystem::exists(kept));

  // Bob's lobby lists the game as his turn.
  play("bob", "net-bob-finds-the-turn",
       "--frames 260" + toLobby("bob", "bob-secret-2", true) + tap(kStatusMyTurn, 150) +
           tap(kStatusTheirTurn, 210),
       {200, 250});
  EXPECT_GT(lightPixels(shots[200], kRow), 100) << "My Turn lists the game";
  EXPECT_LT(lightPixels(shots[250], kRow), 5) << "Opponent's Turn does not";
}

// The fields of the last turn upload the server saw for the game.
std::map<std::string, std::string> lastUploadOf(const testsupport::FakeMultiplayerServer& server,
                                                const std::string& id)
{
  std::map<std::string, std::string> fields;
  for (const LocalHttpRequest& request : server.requests())
  {
    if (request.target.find("GameChallenge/upload") == std::string::npos)
      continue;
    const auto form = testsupport::parseMultipart(request.body);
    std::map<std::string, std::string> parts;
    for (const testsupport::FormPart& part : form.value_or(std::vector<testsupport::FormPart>{}))
      parts[part.name] = part.value;
    if (parts["ChallengeID"] == id)
      fields = parts;
  }
  return fields;
}

// A proxy's page answers every turn upload: ann's first turn reaches the server as steps and waits to
// leave as an upload. She leaves the battle for the lobby, whose row of the game says the turn waits,
// and opens the game again with Play (the server still lists it as her move, with no state yet): it
// opens on her turn as played, with the outage line, not on the briefing of a new game, and she never
// plays the turn a second time. Once the proxy is gone her next log-in sends that turn once; the server's
// steps and the upload tell one play, and bob's battle opens on it and plays on.
TEST_F(NetworkGame, ATurnWaitingToLeaveOpensAsPlayedWhenTheGameIsOpenedAgainWithPlay)
{
  constexpr const char* kHeld = "net-held";
  testsupport::PrivateKeyring keyring;
  if (!testsupport::requireKeyring(keyring))
    return;
  publishUsersAndGameFiles();
  addRidgeGame(kHeld);

  const std::shared_ptr<bool> proxy = server.putProxyPageBefore("GameChallenge/upload");
  // Her turn, then back to the lobby (the battle menu) and the game opened again; the briefing's Play pressed
  // as if the game had started anew.
  constexpr int kLeave = kTurnFrames + 100;
  constexpr int kLobbyShown = kLeave + 100;
  play("ann", "net-ann-reopens",
       "--ai-test on --die 12345 --frames " + std::to_string(kLeave + kTurnFrames) +
           toLobby("ann", "ann-secret-1", true) + tap(kStatusMyTurn, 140) + tap(kLobbyAction, 175) +
           tap(kBriefingPlay, 250) + tap(kTopBarMenu, kLeave) + tap(kMenuToLobby, kLeave + 6) +
           tap(kStatusMyTurn, kLobbyShown - 10) + tap(kLobbyAction, kLobbyShown + 20) +
           tap(kBriefingPlay, kLobbyShown + 100),
       {kLobbyShown, kLeave + kTurnFrames - 1});
  const std::string ann = log;
  EXPECT_EQ(linesWith(ann, "It is now Turn"), (std::vector<std::string>{"It is now Turn 1, Side 1 phasing"}))
      << "the turn is played once";
  EXPECT_EQ(linesWith(ann, "on its turn that waits to be uploaded").size(), 1u) << ann;
  EXPECT_TRUE(linesWith(ann, "holds another step").empty()) << ann;
  std::optional<testsupport::FakeMultiplayerServer::ServerChallenge> game = server.challenge(kHeld);
  ASSERT_TRUE(game.has_value());
  EXPECT_EQ(game->uploads, 0);
  ASSERT_FALSE(game->steps.empty()) << ann;
  const std::map<int32_t, std::string> steps = game->steps;
  if (haveTextRecogniser())
  {
    // The row's last column, read alone and enlarged: the highlight of the selected row hides its small
    // words from the recogniser in the whole window's picture.
    const std::string lobby = snapshotPath("net-ann-reopens", kLobbyShown);
    const std::string column = snapshotPath("net-ann-reopens-row", kLobbyShown);
    ASSERT_EQ(runTool("convert '" + lobby + "' -crop 160x40+805+145 +repage -resize 300% '" + column + "'"),
              0);
    const std::string row = recognisedText(column);
    EXPECT_NE(row.find("Turn not sent"), std::string::npos) << lobby << " reads: " << row;
    const std::string battle = snapshotPath("net-ann-reopens", kLeave + kTurnFrames - 1);
    const std::string words = recognisedText(battle);
    EXPECT_NE(words.find("cannot be reached"), std::string::npos) << battle << " reads: " << words;
    EXPECT_EQ(words.find("End turn"), std::string::npos) << battle << " reads: " << words;
  }

  // The proxy is gone: her next log-in sends the turn, once, over the steps of that same play.
  *proxy = false;
  play("ann", "net-ann-sends", "--frames 300" + tap(kOnlinePlay, 20), {});
  game = server.challenge(kHeld);
  EXPECT_EQ(game->uploads, 1) << log;
  EXPECT_EQ(game->phasingSlot, 1) << log;
  EXPECT_EQ(game->steps, steps);
  EXPECT_EQ(lastUploadOf(server, kHeld)["StepIndex"], std::to_string(steps.rbegin()->first));

  // Bob's battle opens on that turn and plays on from it.
  play("bob", "net-bob-plays-on",
       "--ai-test on --frames " + std::to_string(kTurnFrames) + toLobby("bob", "bob-secret-2", true) +
           tap(kStatusMyTurn, 140) + tap(kLobbyAction, 175),
       {});
  EXPECT_EQ(linesWith(log, "It is now Turn"), (std::vector<std::string>{"It is now Turn 2, Side 0 phasing"}))
      << log;
  EXPECT_EQ(server.challenge(kHeld)->uploads, 2) << log;
}

// The server refuses every turn upload of ann's, from the one that opens the game on her turn 1. She goes
// back to the lobby through the battle menu, where the refusal is told as it was in the battle: by the turn
// of the orders, and the game's row as the lobby lists it, which tells it from her other game of the Ridge
// against bob; she opens the game again with Play.
TEST_F(NetworkGame, ARefusedTurnIsToldByItsTurnInTheBattleAndInTheLobby)
{
  constexpr const char* kRefused = "net-refused";
  testsupport::PrivateKeyring keyring;
  if (!testsupport::requireKeyring(keyring))
    return;
  publishUsersAndGameFiles();
  addRidgeGame(kRefused);
  testsupport::FakeMultiplayerServer::ServerChallenge other = *server.challenge(kRefused);
  other.id = "net-other";
  other.phasingSlot = 1;
  other.turnNumber = 3;
  other.state = "bob's turn 3";
  server.addChallenge(other);
  server.setOverride(
      [](const LocalHttpRequest& request) -> std::optional<LocalHttpReply>
      {
        if (request.target.find("GameChallenge/upload") == std::string::npos)
          return std::nullopt;
        LocalHttpReply refused;
        refused.status = 403;
        return refused;
      });

  constexpr int kLeave = kTurnFrames + 100;
  constexpr int kLobbyShown = kLeave + 100;
  play("ann", "net-ann-refused",
       "--ai-test on --die 12345 --frames " + std::to_string(kLobbyShown + 400) +
           toLobby("ann", "ann-secret-1", true) + tap(kStatusMyTurn, 140) + tap(kLobbyAction, 175) +
           tap(kBriefingPlay, 250) + tap(kTopBarMenu, kLeave) + tap(kMenuToLobby, kLeave + 6) +
           tap(kStatusMyTurn, kLobbyShown - 10) + tap(kLobbyAction, kLobbyShown + 20),
       {kLobbyShown - 20});
  server.setOverride(nullptr);
  EXPECT_EQ(server.challenge(kRefused)->uploads, 0) << log;
  const std::string words = "The server refused the orders of turn 1 of your game \"Skirmish on the Ridge\" "
                            "against bob, now at turn 0, as France (HTTP 403): they are kept, and sent again "
                            "only after you log in again.";
  EXPECT_FALSE(linesWith(log, "MultiplayerController: " + words).empty()) << log;
  // Opened again with Play, on the turn as she played it (the server has none of it).
  EXPECT_EQ(linesWith(log, "Opening net-refused on its turn that waits to be uploaded").size(), 1u) << log;
  if (haveTextRecogniser())
  {
    // The lobby's message, read alone and enlarged.
    const std::string lobby = snapshotPath("net-ann-refused", kLobbyShown - 20);
    const std::string message = snapshotPath("net-ann-refused-message", kLobbyShown - 20);
    ASSERT_EQ(runTool("convert '" + lobby + "' -crop 440x80+298+608 +repage -resize 300% '" + message + "'"),
              0);
    const std::string read = recognisedText(message);
    EXPECT_NE(read.find("turn 1 of your game"), std::string::npos) << lobby << " reads: " << read;
  }
}

// A proxy's page answers every turn upload, of both players. Bob's first turn reaches the server as
// steps and waits to leave; ann views it from Opponent's Turn, plays her turn 2 on from it, and goes back
// to the lobby, where the game is still under Opponent's Turn (the server still has bob to move) and its
// row says her turn waits to leave. Opened again with View, it opens on her turn as played: bob's turn is
// not replayed again and hers is never played a second time. Once the proxy is gone, their next log-ins
// send both turns, each once, and bob's battle replays her turn from the server's steps to the state she
// uploaded.
TEST_F(NetworkGame, ATurnWaitingToLeaveOpensAsPlayedWhenTheGameIsOpenedAgainWithView)
{
  constexpr const char* kHeld = "net-viewed";
  testsupport::PrivateKeyring keyring;
  if (!testsupport::requireKeyring(keyring))
    return;
  publishUsersAndGameFiles();
  addRidgeGame(kHeld);

  play("ann", "net-ann-first",
       "--ai-test on --die 12345 --frames " + std::to_string(kTurnFrames) +
           toLobby("ann", "ann-secret-1", true) + tap(kStatusMyTurn, 140) + tap(kLobbyAction, 175) +
           tap(kBriefingPlay, 250),
       {});
  ASSERT_EQ(server.challenge(kHeld)->phasingSlot, 1) << log;
  // Her game's opening state and her first turn.
  const int32_t annsUploads = server.challenge(kHeld)->uploads;

  const std::shared_ptr<bool> proxy = server.putProxyPageBefore("GameChallenge/upload");
  play("bob", "net-bob-waits",
       "--ai-test on --frames " + std::to_string(kTurnFrames) + toLobby("bob", "bob-secret-2", true) +
           tap(kStatusMyTurn, 140) + tap(kLobbyAction, 175),
       {});
  EXPECT_EQ(linesWith(log, "It is now Turn"), (std::vector<std::string>{"It is now Turn 2, Side 0 phasing"}));
  ASSERT_EQ(server.challenge(kHeld)->phasingSlot, 1) << "bob's turn waits to leave";

  // Ann views bob's turn and plays hers on from it; then back to the lobby and View again.
  constexpr int kLeave = kTurnFrames + 500;
  constexpr int kLobbyShown = kLeave + 100;
  play("ann", "net-ann-views-again",
       "--ai-test on --die 777 --frames " + std::to_string(kLobbyShown + kTurnFrames + 400) +
           tap(kOnlinePlay, 20) + tap(kStatusTheirTurn, 60) + tap(kLobbyAction, 90) +
           tap(kTopBarMenu, kLeave) + tap(kMenuToLobby, kLeave + 6) +
           tap(kStatusTheirTurn, kLobbyShown - 10) + tap(kLobbyAction, kLobbyShown + 20),
       {kLobbyShown, kLobbyShown + kTurnFrames + 399});
  const std::string ann = log;
  EXPECT_EQ(linesWith(ann, "It is now Turn"), (std::vector<std::string>{"It is now Turn 2, Side 0 phasing",
                                                                        "It is now Turn 2, Side 1 phasing"}))
      << "bob's turn is replayed once and hers played once";
  EXPECT_EQ(linesWith(ann, "on its turn that waits to be uploaded").size(), 1u) << ann;
  EXPECT_TRUE(linesWith(ann, "holds another step").empty()) << ann;
  std::optional<testsupport::FakeMultiplayerServer::ServerChallenge> game = server.challenge(kHeld);
  EXPECT_EQ(game->uploads, annsUploads);
  EXPECT_EQ(game->phasingSlot, 1);
  const std::map<int32_t, std::string> steps = game->steps;
  if (haveTextRecogniser())
  {
    const std::string lobby = snapshotPath("net-ann-views-again", kLobbyShown);
    const std::string column = snapshotPath("net-ann-views-again-row", kLobbyShown);
    ASSERT_EQ(runTool("convert '" + lobby + "' -crop 160x40+805+145 +repage -resize 300% '" + column + "'"),
              0);
    const std::string row = recognisedText(column);
    EXPECT_NE(row.find("Turn not sent"), std::string::npos) << lobby << " reads: " << row;
    const std::string battle = snapshotPath("net-ann-views-again", kLobbyShown + kTurnFrames + 399);
    const std::string words = recognisedText(battle);
    EXPECT_NE(words.find("cannot be reached"), std::string::npos) << battle << " reads: " << words;
  }

  // The proxy is gone: bob's log-in sends his turn, ann's hers, each once, over the steps of her one play.
  *proxy = false;
  play("bob", "net-bob-sends", "--frames 300" + tap(kOnlinePlay, 20), {});
  EXPECT_EQ(server.challenge(kHeld)->uploads, annsUploads + 1) << log;
  play("ann", "net-ann-sends", "--frames 300" + tap(kOnlinePlay, 20), {});
  game = server.challenge(kHeld);
  EXPECT_EQ(game->uploads, annsUploads + 2) << log;
  EXPECT_EQ(game->phasingSlot, 1) << log;
  EXPECT_EQ(game->turnNumber, 2) << log;
  EXPECT_EQ(game->steps, steps);
  EXPECT_EQ(lastUploadOf(server, kHeld)["StepIndex"], std::to_string(steps.rbegin()->first));

  // Bob's machine replays her turn from the state it kept and arrives where hers did.
  play("bob", "net-bob-replays", "--frames 700" + myTurnGame(), {});
  EXPECT_EQ(linesWith(log, "Replaying steps").size(), 1u) << log;
  EXPECT_EQ(linesWith(log, "It is now Turn"), (std::vector<std::string>{"It is now Turn 2, Side 1 phasing"}))
      << log;
}

// The ridge's hexes as a 1024 x 768 window draws them (the map fits the window and does not scroll): a
// map unit across is 86.6 pixels (neighbours in a row stand 100 apart), one down 65 (a row). A window
// point (x, y) is the map position (x / 86.6, -y / 65) on it, so that the rig's waits for a French counter
// take window points.
const driving::MapOnScreen kWindowMap{true, 0.0, 0.0, 86.6, 65.0};

std::array<double, 2> onWindowMap(const std::array<double, 2>& windowPoint)
{
  return {windowPoint[0] / kWindowMap.pixelsPerX, -windowPoint[1] / kWindowMap.pixelsPerY};
}

std::string shownPoint(const std::array<double, 2>& point)
{
  return "(" + std::to_string(std::lround(point[0])) + ", " + std::to_string(std::lround(point[1])) + ")";
}

void NetworkGame::openTheGameFromLobby(driving::RunningProgram& program, const Placement& at,
                                       const std::string& shot, const char* list, Picture& picture)
{
  // The lobby's first challenge row (x0, y0, x1, y1).
  static constexpr std::array<int, 4> kRow{305, 150, 800, 185};
  ASSERT_NO_FATAL_FAILURE(
      awaitScreen(program, shot + "-lobby", "the lobby's Log out", buttonShown(at, kLogOut), picture));
  program.click(driving::layoutPoint(at, list));
  ASSERT_NO_FATAL_FAILURE(awaitScreen(
      program, shot + "-listed", "the game listed with its action",
      [&at](const Picture& shown)
      { return lightPixels(shown, kRow) > 100 && buttonShown(at, kLobbyAction)(shown); },
      picture));
  program.click(driving::layoutPoint(at, kLobbyAction));
}

void NetworkGame::backToTheLobby(driving::RunningProgram& program, const Placement& at,
                                 const std::string& name, Picture& picture)
{
  ASSERT_NO_FATAL_FAILURE(awaitScreen(program, name + "-menu-button", "the battle's Menu",
                                      buttonShown(at, kTopBarMenu), picture));
  program.click(driving::layoutPoint(at, kTopBarMenu));
  ASSERT_NO_FATAL_FAILURE(awaitScreen(program, name + "-menu", "the battle menu's way to the lobby",
                                      buttonShown(at, kMenuToLobby), picture));
  program.click(driving::layoutPoint(at, kMenuToLobby));
}

void NetworkGame::sendAUnitOfHersBeside(driving::RunningProgram& program, const std::string& name,
                                        Picture& picture, std::array<double, 2>& to)
{
  ASSERT_NO_FATAL_FAILURE(awaitScreen(
      program, name + "-her-turn", "her units' marks",
      [](const Picture& shown) { return !driving::tintedAreas(shown, 400).empty(); }, picture));
  std::array<double, 2> unit{-1.0, -1.0};
  for (const std::array<double, 2>& marked : driving::tintedAreas(picture, 400))
    if (unit[0] < 0.0 && !kWindowMap.counterNear(picture, onWindowMap(marked)).empty())
      unit = marked;
  ASSERT_GE(unit[0], 0.0) << "no marked hex holds a French counter: " << pictureOf(name + "-her-turn");
  program.click(kWindowMap.point(onWindowMap(unit)));
  ASSERT_NO_FATAL_FAILURE(awaitSelection(program, name));
  // A hex beside hers (neighbours in a row stand 100 pixels apart, in the rows above and below 50 to the
  // side and 65 up or down) that her selection marks as one she may go to, its middle open ground with no
  // counter on it. The hexes are taken by where they stand: the marks of neighbouring hexes run into one
  // another, and the middle of marks run together is no hex's.
  const auto openHexBeside = [&unit](const Picture& shown)
  {
    constexpr std::array<std::array<double, 2>, 6> kBeside{
        {{100.0, 0.0}, {-100.0, 0.0}, {50.0, -65.0}, {-50.0, -65.0}, {50.0, 65.0}, {-50.0, 65.0}}};
    for (const std::array<double, 2>& step : kBeside)
    {
      const std::array<double, 2> hex{unit[0] + step[0], unit[1] + step[1]};
      int marked = 0;
      int all = 0;
      for (int y = static_cast<int>(hex[1]) - 12; y <= static_cast<int>(hex[1]) + 12; y += 3)
        for (int x = static_cast<int>(hex[0]) - 12; x <= static_cast<int>(hex[0]) + 12; x += 3)
        {
          if (x < 0 || y < 0 || x >= shown.width || y >= shown.height)
            continue;
          ++all;
          marked += isMoveMarkedGround(shown.at(x, y)) ? 1 : 0;
        }
      if (all > 0 && marked * 4 >= all * 3 && kWindowMap.counterNear(shown, onWindowMap(hex)).empty())
        return hex;
    }
    return std::array<double, 2>{-1.0, -1.0};
  };
  ASSERT_NO_FATAL_FAILURE(awaitScreen(
      program, name + "-moves", "an open hex beside hers that the selected unit may go to",
      [&openHexBeside](const Picture& shown) { return openHexBeside(shown)[0] >= 0.0; }, picture));
  to = openHexBeside(picture);
  ASSERT_GE(to[0], 0.0) << "the unit at " << shownPoint(unit)
                        << " has no marked open hex beside it: " << pictureOf(name + "-moves");
  const int movesBefore = driving::countInLog(program.logFile(), "Dispatched an order: Move");
  program.click(kWindowMap.point(onWindowMap(to)));
  ASSERT_TRUE(program.waitForLog("Dispatched an order: Move", movesBefore + 1))
      << "no order was given by the click at " << shownPoint(to) << "\n"
      << tailOfLog(name);
  ASSERT_NO_FATAL_FAILURE(awaitArrival(program, name + "-sent", kWindowMap, onWindowMap(to)));
}

// Ann views bob's turn, which waits to leave behind a proxy's page, and plays part of her turn 2 herself:
// a unit of hers clicked and sent to a hex its selection marks. She goes back to the lobby through the
// battle menu and views the game again: it opens on the server's state, from before bob's turn, replays
// his turn and then her own step, and only then takes her orders. Her unit stands where she sent it, her
// end of turn follows the step she played, and the server's steps of her turn are one play; once the
// proxy is gone both turns are taken, each once, and bob's battle replays hers to where she left it.
TEST_F(NetworkGame, ATurnLeftHalfPlayedAfterAViewedTurnOpensAgainOnHerOwnMoves)
{
  constexpr const char* kHalf = "net-half";
  testsupport::PrivateKeyring keyring;
  if (!testsupport::requireKeyring(keyring))
    return;
  OwnDisplay display(1280, 800);
  ASSERT_TRUE(display.running()) << display.failure();
  publishUsersAndGameFiles();
  addRidgeGame(kHalf);

  play("ann", "net-half-ann-first",
       "--ai-test on --die 12345 --frames " + std::to_string(kTurnFrames) +
           toLobby("ann", "ann-secret-1", true) + tap(kStatusMyTurn, 140) + tap(kLobbyAction, 175) +
           tap(kBriefingPlay, 250),
       {});
  ASSERT_EQ(server.challenge(kHalf)->phasingSlot, 1) << log;
  const int32_t annsUploads = server.challenge(kHalf)->uploads;
  const std::shared_ptr<bool> proxy = server.putProxyPageBefore("GameChallenge/upload");
  play("bob", "net-half-bob-waits",
       "--ai-test on --frames " + std::to_string(kTurnFrames) + toLobby("bob", "bob-secret-2", true) +
           tap(kStatusMyTurn, 140) + tap(kLobbyAction, 175),
       {});
  ASSERT_EQ(server.challenge(kHalf)->phasingSlot, 1) << "bob's turn waits to leave";
  const int32_t bobsEnd = server.challenge(kHalf)->steps.rbegin()->first;
  const auto stepsOfHerTurn = [&]
  {
    std::map<int32_t, std::string> steps = server.challenge(kHalf)->steps;
    steps.erase(steps.begin(), steps.upper_bound(bobsEnd));
    return steps;
  };

  const std::string name = "net-half-ann-by-hand";
  const Placement at = Placement::inWindow(1024, 768);
  driving::RunningProgram program(homeOf("ann"), "--die 777", logOf(name));
  ASSERT_NO_FATAL_FAILURE(waitUntilShown(program, name, "the start menu's first frame"));
  Picture picture;
  ASSERT_NO_FATAL_FAILURE(
      awaitScreen(program, name + "-start-menu", "the start menu", startMenuShown(at), picture));
  program.click(driving::layoutPoint(at, kOnlinePlay));
  // The game opened from the lobby's Opponent's Turn list with View, once the list shows it.
  const auto viewTheGame = [&](const std::string& shot)
  { ASSERT_NO_FATAL_FAILURE(openTheGameFromLobby(program, at, shot, kStatusTheirTurn, picture)); };
  // The battle takes her orders once its status line bids her select a unit after the turn came to her
  // (the times given) and after any replay of her own steps began: no longer "Replay in progress...",
  // which it says while her orders are held.
  const auto awaitOrdersTaken = [&](int turnsComeToHer)
  {
    const auto deadline = std::chrono::steady_clock::now() + kRigLimit;
    for (;;)
    {
      const std::string text = readText(logOf(name));
      std::size_t from = std::string::npos;
      for (int i = 0; i < turnsComeToHer; ++i)
        from = text.find("It is now Turn 2, Side 0 phasing", from == std::string::npos ? 0 : from + 1);
      if (from != std::string::npos &&
          text.find("Replaying this side's own steps", from) != std::string::npos)
        from = text.find("Replaying this side's own steps", from);
      const std::vector<std::string> said = from == std::string::npos
                                                ? std::vector<std::string>()
                                                : linesWith(text.substr(from), "Status line: ");
      if (!said.empty() && said.back() == "Status line: Click a unit to select it.")
        return;
      ASSERT_FALSE(program.endedWhile("waited for the battle to take her orders"));
      ASSERT_LT(std::chrono::steady_clock::now(), deadline)
          << "the battle did not take her orders within " << kRigLimit.count() << " s\n"
          << tailOfLog(name);
      driving::pause(100);
    }
  };

  ASSERT_NO_FATAL_FAILURE(viewTheGame(name + "-first"));
  ASSERT_TRUE(program.waitForLog("It is now Turn 2, Side 0 phasing")) << tailOfLog(name);
  ASSERT_NO_FATAL_FAILURE(awaitOrdersTaken(1));

  std::array<double, 2> to{-1.0, -1.0};
  ASSERT_NO_FATAL_FAILURE(sendAUnitOfHersBeside(program, name, picture, to));
  // Her step has reached the server.
  const auto sentDeadline = std::chrono::steady_clock::now() + kRigLimit;
  while (stepsOfHerTurn().empty())
  {
    ASSERT_LT(std::chrono::steady_clock::now(), sentDeadline) << "her move did not reach the server\n"
                                                              << tailOfLog(name);
    driving::pause(100);
  }
  const std::map<int32_t, std::string> halfPlayed = stepsOfHerTurn();

  // Back to the lobby through the battle menu, and View again.
  ASSERT_NO_FATAL_FAILURE(backToTheLobby(program, at, name, picture));
  ASSERT_NO_FATAL_FAILURE(viewTheGame(name + "-again"));
  ASSERT_TRUE(program.waitForLog("It is now Turn 2, Side 0 phasing", 2)) << tailOfLog(name);
  // Her step reaches the battle again: replayed, or (as before the mend) ignored.
  const auto stepMet = [&]
  {
    return driving::countInLog(program.logFile(), "Replaying this side's own steps") >= 2 ||
           driving::countInLog(program.logFile(), "Ignoring remote step") > 0;
  };
  const auto metDeadline = std::chrono::steady_clock::now() + kRigLimit;
  while (!stepMet() && std::chrono::steady_clock::now() < metDeadline && !program.ended())
    driving::pause(100);
  const std::string reopened = readText(logOf(name));
  ASSERT_EQ(linesWith(reopened, "Ignoring remote step"), std::vector<std::string>())
      << "her own step was not replayed\n"
      << tailOfLog(name);
  ASSERT_EQ(linesWith(reopened, "Replaying this side's own steps"),
            (std::vector<std::string>(2, "Replaying this side's own steps from step " +
                                             std::to_string(bobsEnd + 1))))
      << tailOfLog(name);
  ASSERT_NO_FATAL_FAILURE(awaitArrival(program, name + "-replayed", kWindowMap, onWindowMap(to)));
  ASSERT_NO_FATAL_FAILURE(awaitOrdersTaken(2));
  EXPECT_EQ(stepsOfHerTurn(), halfPlayed) << "her step is not played a second time";

  // She plays on: her end of turn, by its button and its question.
  ASSERT_NO_FATAL_FAILURE(awaitScreen(program, name + "-end-turn", "the end-turn button",
                                      buttonShown(at, ridge::kEndTurn), picture));
  program.click(driving::layoutPoint(at, ridge::kEndTurn));
  ASSERT_NO_FATAL_FAILURE(awaitScreen(program, name + "-end-turn-question", "the end turn's confirmation",
                                      buttonShown(at, ridge::kConfirmEndTurn), picture));
  program.click(driving::layoutPoint(at, ridge::kConfirmEndTurn));
  ASSERT_TRUE(program.waitForLog("It is now Turn 2, Side 1 phasing")) << tailOfLog(name);
  ASSERT_TRUE(program.waitForLog("Retrying sending the turn of " + std::string(kHalf))) << tailOfLog(name);
  ASSERT_TRUE(program.capture(picture, pictureOf(name + "-turn-ended")));
  ASSERT_TRUE(program.close());
  EXPECT_EQ(program.exitStatus, 0) << tailOfLog(name);
  const std::string ann = readText(logOf(name));
  EXPECT_EQ(linesWith(ann, "It is now Turn"),
            (std::vector<std::string>{"It is now Turn 2, Side 0 phasing", "It is now Turn 2, Side 0 phasing",
                                      "It is now Turn 2, Side 1 phasing"}));
  EXPECT_TRUE(linesWith(ann, "holds another step").empty()) << ann;
  // Her turn's steps on the server: the step she played first, then the rest of one play, each index once.
  const std::map<int32_t, std::string> played = stepsOfHerTurn();
  ASSERT_GT(played.size(), halfPlayed.size()) << ann;
  EXPECT_EQ(played.begin()->first, bobsEnd + 1);
  EXPECT_EQ(static_cast<std::size_t>(played.rbegin()->first - played.begin()->first + 1), played.size());
  for (const auto& [index, step] : halfPlayed)
    EXPECT_EQ(played.at(index), step) << "step " << index;
  EXPECT_EQ(server.challenge(kHalf)->uploads, annsUploads);
  const std::map<int32_t, std::string> steps = server.challenge(kHalf)->steps;

  // The proxy is gone: bob's log-in sends his turn, ann's hers, each once, over the steps of her one play.
  *proxy = false;
  play("bob", "net-half-bob-sends", "--frames 300" + tap(kOnlinePlay, 20), {});
  EXPECT_EQ(server.challenge(kHalf)->uploads, annsUploads + 1) << log;
  play("ann", "net-half-ann-sends", "--frames 300" + tap(kOnlinePlay, 20), {});
  std::optional<testsupport::FakeMultiplayerServer::ServerChallenge> game = server.challenge(kHalf);
  EXPECT_EQ(game->uploads, annsUploads + 2) << log;
  EXPECT_EQ(game->phasingSlot, 1) << log;
  EXPECT_EQ(game->steps, steps);
  EXPECT_EQ(lastUploadOf(server, kHalf)["StepIndex"], std::to_string(steps.rbegin()->first));

  // Bob's machine replays her turn from the state it kept and arrives where hers did.
  play("bob", "net-half-bob-replays", "--frames 700" + myTurnGame(), {});
  EXPECT_EQ(linesWith(log, "Replaying steps").size(), 1u) << log;
  EXPECT_EQ(linesWith(log, "It is now Turn"), (std::vector<std::string>{"It is now Turn 2, Side 1 phasing"}))
      << log;
}

// The server refuses ann's steps in her first turn (403): the battle says so over the map. She goes back
// to the lobby and opens the game again with Play: the battle asks the server for its steps as any battle
// does (it no longer waits on steps that leave only at her next log-in), says again that the game's
// orders are kept until then, and, as her move is kept and not on the map, takes no order of hers, saying
// why rather than "Replay in progress...". Her next log-in sends the move, once.
TEST_F(NetworkGame, ARefusedGameOpenedAgainWithPlaySaysItsOrdersWaitForTheNextLogIn)
{
  constexpr const char* kRefused = "net-refused";
  testsupport::PrivateKeyring keyring;
  if (!testsupport::requireKeyring(keyring))
    return;
  OwnDisplay display(1280, 800);
  ASSERT_TRUE(display.running()) << display.failure();
  publishUsersAndGameFiles();
  addRidgeGame(kRefused);
  // Her first log-in, which her keyring keeps for the run she plays by hand.
  play("ann", "net-refused-ann-logs-in", "--frames 200" + toLobby("ann", "ann-secret-1", true), {});

  auto sends = std::make_shared<std::atomic<int>>(0);
  server.setOverride(
      [sends](const LocalHttpRequest& request) -> std::optional<LocalHttpReply>
      {
        if (request.target.find("GameMessage/send") == std::string::npos)
          return std::nullopt;
        ++*sends;
        LocalHttpReply no;
        no.status = 403;
        return no;
      });
  const auto checksOfTheGame = [this]
  {
    int count = 0;
    for (const LocalHttpRequest& request : server.requests())
      count += request.target.find("GameMessage/check") != std::string::npos &&
                       request.target.find(kRefused) != std::string::npos
                   ? 1
                   : 0;
    return count;
  };

  const std::string name = "net-refused-ann";
  const Placement at = Placement::inWindow(1024, 768);
  driving::RunningProgram program(homeOf("ann"), "--die 777", logOf(name));
  ASSERT_NO_FATAL_FAILURE(waitUntilShown(program, name, "the start menu's first frame"));
  Picture picture;
  ASSERT_NO_FATAL_FAILURE(
      awaitScreen(program, name + "-start-menu", "the start menu", startMenuShown(at), picture));
  program.click(driving::layoutPoint(at, kOnlinePlay));
  // The game opened from the lobby's My Turn list with Play, through its briefing the first time; opened
  // again, it goes to the battle at once.
  const auto playTheGame = [&](const std::string& shot, bool briefing)
  {
    ASSERT_NO_FATAL_FAILURE(openTheGameFromLobby(program, at, shot, kStatusMyTurn, picture));
    if (!briefing)
      return;
    ASSERT_NO_FATAL_FAILURE(awaitScreen(program, shot + "-briefing", "the briefing's Play",
                                        buttonShown(at, kBriefingPlay), picture));
    program.click(driving::layoutPoint(at, kBriefingPlay));
  };

  ASSERT_NO_FATAL_FAILURE(playTheGame(name + "-first", true));
  ASSERT_TRUE(program.waitForLog("Status line: Click a unit to select it.")) << tailOfLog(name);
  std::array<double, 2> to{-1.0, -1.0};
  ASSERT_NO_FATAL_FAILURE(sendAUnitOfHersBeside(program, name, picture, to));
  ASSERT_TRUE(program.waitForLog("The server refused the orders of " + std::string(kRefused)))
      << tailOfLog(name);
  const int checksBefore = checksOfTheGame();

  // Back to the lobby through the battle menu, and Play again.
  ASSERT_NO_FATAL_FAILURE(backToTheLobby(program, at, name, picture));
  ASSERT_NO_FATAL_FAILURE(playTheGame(name + "-again", false));
  ASSERT_TRUE(program.waitForLog("Status line: Orders wait for next log-in."))
      << "the battle holds her orders without saying why\n"
      << tailOfLog(name);
  EXPECT_GT(checksOfTheGame(), checksBefore) << "the battle opened again asks the server for its steps";
  // The battle shows the refusal's notice and the status line's words.
  ASSERT_NO_FATAL_FAILURE(awaitScreen(
      program, name + "-reopened", "the battle opened again",
      [&at](const Picture& shown) { return buttonShown(at, kTopBarMenu)(shown); }, picture));
  if (haveTextRecogniser())
  {
    // The notice over the map, read alone (the event log beside it keeps the first one's words), and the
    // status line.
    const std::string shown = pictureOf(name + "-reopened");
    const std::string notice = pictureOf(name + "-reopened-notice");
    ASSERT_EQ(runTool("convert '" + shown + "' -crop 540x90+245+50 +repage -resize 200% '" + notice + "'"),
              0);
    const std::string words = recognisedText(notice);
    EXPECT_NE(words.find("refused the orders"), std::string::npos) << notice << " reads: " << words;
    const std::string status = pictureOf(name + "-reopened-status");
    ASSERT_EQ(runTool("convert '" + shown + "' -crop 290x40+215+718 +repage -resize 200% '" + status + "'"),
              0);
    const std::string line = recognisedText(status);
    EXPECT_NE(line.find("next log-in"), std::string::npos) << status << " reads: " << line;
  }
  ASSERT_TRUE(program.close());
  EXPECT_EQ(program.exitStatus, 0) << tailOfLog(name);
  const std::string ann = readText(logOf(name));
  EXPECT_EQ(sends->load(), 1) << "refused once, not sent again in the session";
  EXPECT_EQ(linesWith(ann, "Dispatched an order: Move").size(), 1u) << ann;
  server.setOverride(nullptr);
  ASSERT_TRUE(server.challenge(kRefused)->steps.empty());

  // Her next log-in sends the kept move, once.
  play("ann", "net-refused-ann-sends", "--frames 300" + tap(kOnlinePlay, 20), {});
  const std::map<int32_t, std::string> steps = server.challenge(kRefused)->steps;
  EXPECT_EQ(steps.size(), 1u) << log;
}

// Bob's first turn waits to leave behind a proxy's page; ann views it from Opponent's Turn and plays on
// into her turn 2, where the server refuses her move (403). Back in the lobby, the game is still under
// Opponent's Turn; opened again with View, the battle replays bob's turn from the server's steps (it no
// longer waits on her refused steps, which leave only at her next log-in), says again that the game's
// orders are kept, and, her move kept and not on the map, takes no order of hers, saying why.
TEST_F(NetworkGame, ARefusedGameOpenedAgainWithViewReplaysAndSaysItsOrdersWaitForTheNextLogIn)
{
  constexpr const char* kRefused = "net-refused-view";
  testsupport::PrivateKeyring keyring;
  if (!testsupport::requireKeyring(keyring))
    return;
  OwnDisplay display(1280, 800);
  ASSERT_TRUE(display.running()) << display.failure();
  publishUsersAndGameFiles();
  addRidgeGame(kRefused);
  play("ann", "net-refused-view-ann-first",
       "--ai-test on --die 12345 --frames " + std::to_string(kTurnFrames) +
           toLobby("ann", "ann-secret-1", true) + tap(kStatusMyTurn, 140) + tap(kLobbyAction, 175) +
           tap(kBriefingPlay, 250),
       {});
  ASSERT_EQ(server.challenge(kRefused)->phasingSlot, 1) << log;
  const std::shared_ptr<bool> proxy = server.putProxyPageBefore("GameChallenge/upload");
  play("bob", "net-refused-view-bob-waits",
       "--ai-test on --frames " + std::to_string(kTurnFrames) + toLobby("bob", "bob-secret-2", true) +
           tap(kStatusMyTurn, 140) + tap(kLobbyAction, 175),
       {});
  ASSERT_EQ(server.challenge(kRefused)->phasingSlot, 1) << "bob's turn waits to leave";
  const int32_t bobsEnd = server.challenge(kRefused)->steps.rbegin()->first;
  // Bob is gone; from now on the server refuses ann's steps.
  server.setOverride(
      [](const LocalHttpRequest& request) -> std::optional<LocalHttpReply>
      {
        if (request.target.find("GameMessage/send") == std::string::npos)
          return std::nullopt;
        LocalHttpReply no;
        no.status = 403;
        return no;
      });

  const std::string name = "net-refused-view-ann";
  const Placement at = Placement::inWindow(1024, 768);
  driving::RunningProgram program(homeOf("ann"), "--die 777", logOf(name));
  ASSERT_NO_FATAL_FAILURE(waitUntilShown(program, name, "the start menu's first frame"));
  Picture picture;
  ASSERT_NO_FATAL_FAILURE(
      awaitScreen(program, name + "-start-menu", "the start menu", startMenuShown(at), picture));
  program.click(driving::layoutPoint(at, kOnlinePlay));
  ASSERT_NO_FATAL_FAILURE(openTheGameFromLobby(program, at, name + "-first", kStatusTheirTurn, picture));
  ASSERT_TRUE(program.waitForLog("It is now Turn 2, Side 0 phasing")) << tailOfLog(name);
  ASSERT_TRUE(program.waitForLog("Status line: Click a unit to select it.")) << tailOfLog(name);
  std::array<double, 2> to{-1.0, -1.0};
  ASSERT_NO_FATAL_FAILURE(sendAUnitOfHersBeside(program, name, picture, to));
  ASSERT_TRUE(program.waitForLog("The server refused the orders of " + std::string(kRefused)))
      << tailOfLog(name);

  ASSERT_NO_FATAL_FAILURE(backToTheLobby(program, at, name, picture));
  ASSERT_NO_FATAL_FAILURE(openTheGameFromLobby(program, at, name + "-again", kStatusTheirTurn, picture));
  ASSERT_TRUE(program.waitForLog("It is now Turn 2, Side 0 phasing", 2))
      << "bob's turn did not replay up to hers\n"
      << tailOfLog(name);
  ASSERT_TRUE(program.waitForLog("Status line: Orders wait for next log-in."))
      << "the battle holds her orders without saying why\n"
      << tailOfLog(name);
  ASSERT_NO_FATAL_FAILURE(awaitScreen(program, name + "-reopened", "the battle opened again",
                                      buttonShown(at, kTopBarMenu), picture));
  if (haveTextRecogniser())
  {
    const std::string shown = pictureOf(name + "-reopened");
    const std::string notice = pictureOf(name + "-reopened-notice");
    ASSERT_EQ(runTool("convert '" + shown + "' -crop 540x90+245+50 +repage -resize 200% '" + notice + "'"),
              0);
    const std::string words = recognisedText(notice);
    EXPECT_NE(words.find("refused the orders"), std::string::npos) << notice << " reads: " << words;
  }
  ASSERT_TRUE(program.close());
  EXPECT_EQ(program.exitStatus, 0) << tailOfLog(name);
  EXPECT_EQ(server.challenge(kRefused)->steps.rbegin()->first, bobsEnd) << "none of her steps was taken";
  server.setOverride(nullptr);
}

TEST_F(NetworkGame, TwoProgramsPlayAChallengeToItsEndThroughTheServer)
{
  testsupport::PrivateKeyring keyring;
  if (!testsupport::requireKeyring(keyring))
    return;
  publishUsersAndGameFiles();
  server.nameNextChallenge(kChallenge);

  // Ann issues the ridge; bob accepts it.
  play("ann", "net-ann-issues",
       "--frames 240" + toLobby("ann", "ann-secret-1", true) + tap(kNewChallenge, 140) + tap(kRidgeRow, 160) +
           tap(kFirstSide, 175) + tap(kIssue, 190),
       {180, 230});
  ASSERT_TRUE(server.challenge(kChallenge).has_value()) << log;
  play("bob", "net-bob-accepts",
       "--frames 220" + toLobby("bob", "bob-secret-2", true) + tap(kFirstChallenge, 140) +
           tap(kLobbyAction, 160),
       {150});
  ASSERT_EQ(server.challenge(kChallenge)->stage, 1) << log;
  const std::vector<std::string> users = server.challenge(kChallenge)->users;
  EXPECT_EQ(users, (std::vector<std::string>{"ann", "bob"}));

  // Ann starts the game from her My Turn list through the briefing; the computer plays her side, and
  // her end of turn hands the game to bob on the server.
  play("ann", "net-ann-turn-1",
       "--ai-test on --die 12345 --frames " + std::to_string(kTurnFrames) + myTurnGame() +
           tap(kBriefingPlay, 150),
       {100, 140, 270});
  // Her briefing is France's, the side she issued the challenge with.
  if (haveTextRecogniser())
  {
    const std::string briefing = snapshotPath("net-ann-turn-1", 140);
    const std::string words = recognisedText(briefing);
    EXPECT_NE(words.find("Clear the ridge"), std::string::npos) << briefing << " reads: " << words;
    EXPECT_EQ(words.find("Delay the enemy"), std::string::npos) << briefing << " reads: " << words;
  }
  std::optional<testsupport::FakeMultiplayerServer::ServerChallenge> game = server.challenge(kChallenge);
  ASSERT_FALSE(game->state.empty()) << log;
  EXPECT_EQ(game->phasingSlot, 1) << log;
  EXPECT_EQ(linesWith(log, "It is now Turn"), (std::vector<std::string>{"It is now Turn 1, Side 1 phasing"}));
  const std::size_t annSteps = game->steps.size();
  ASSERT_GT(annSteps, 1u);

  // Bob's first turn opens on ann's finished moves (his machine kept no state of the game before);
  // his end of turn begins game turn 2 with ann.
  play("bob", "net-bob-turn-1", "--ai-test on --frames " + std::to_string(kTurnFrames) + myTurnGame(),
       {100, 210});
  game = server.challenge(kChallenge);
  EXPECT_EQ(game->phasingSlot, 0) << log;
  EXPECT_EQ(linesWith(log, "It is now Turn"), (std::vector<std::string>{"It is now Turn 2, Side 0 phasing"}));
  const std::size_t bobSteps = game->steps.size() - annSteps;
  ASSERT_GT(bobSteps, 1u);

  // Ann's second turn: her machine replays bob's moves from the state it kept and arrives at game
  // turn 2 as bob's did. The server goes away at her first order and comes back after refusing two
  // requests: the battle says so, and every order reaches it.
  auto refused = std::make_shared<std::atomic<int>>(-1);
  server.setOverride(
      [refused](const LocalHttpRequest& request) -> std::optional<LocalHttpReply>
      {
        const bool game = request.target.find("GameMessage") != std::string::npos ||
                          request.target.find("GameChallenge/upload") != std::string::npos;
        if (!game)
          return std::nullopt;
        if (*refused < 0 && request.target.find("GameMessage/send") != std::string::npos)
          *refused = 0;
        if (*refused < 0 || *refused >= 2)
          return std::nullopt;
        ++*refused;
        LocalHttpReply down;
        down.status = 503;
        return down;
      });
  play("ann", "net-ann-turn-2", "--ai-test on --frames " + std::to_string(kTurnFrames + 400) + myTurnGame(),
       {});
  server.setOverride(nullptr);
  EXPECT_EQ(refused->load(), 2);
  EXPECT_EQ(linesWith(log, "Replaying steps").size(), 1u) << log;
  EXPECT_EQ(linesWith(log, "It is now Turn"), (std::vector<std::string>{"It is now Turn 2, Side 0 phasing",
                                                                        "It is now Turn 2, Side 1 phasing"}));
  EXPECT_EQ(linesWith(log, "The server can't be reached").size(), 1u) << log;
  EXPECT_EQ(linesWith(log, "The server can be reached again").size(), 1u) << log;
  // The battle's event log keeps the notice.
  if (haveTextRecogniser())
  {
    EXPECT_NE(recognisedText(picture).find("server cannot be reached"), std::string::npos) << picture;
  }
  game = server.challenge(kChallenge);
  EXPECT_EQ(game->phasingSlot, 1) << log;
  // No step is missing between the first and the last.
  ASSERT_FALSE(game->steps.empty());
  EXPECT_EQ(static_cast<std::size_t>(game->steps.rbegin()->first - game->steps.begin()->first + 1),
            game->steps.size());

  // Bob replays ann's second turn the same way, arriving where her machine was, and resigns.
  play("bob", "net-bob-resigns",
       "--frames 720" + myTurnGame() + tap(kTopBarMenu, 640) + tap(kMenuResign, 660) +
           tap(kConfirmResign, 680),
       {630});
  EXPECT_EQ(linesWith(log, "Replaying steps").size(), 1u) << log;
  EXPECT_EQ(linesWith(log, "It is now Turn"), (std::vector<std::string>{"It is now Turn 2, Side 1 phasing"}));
  game = server.challenge(kChallenge);
  EXPECT_EQ(game->stage, 2) << log;
  EXPECT_EQ(game->winnerSlot, 0) << log;
}

} // namespace
