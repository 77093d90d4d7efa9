// Online play as a player meets it in the program when things go wrong: a first visit, a server that
// cannot be reached, one that answers garbage or stays silent, a machine without a keyring, and a
// server that lacks the list of game files at first. Each is told on the screen within seconds, the
// windows stay usable, and the player still logs in and starts the game. The program talks to a fake
// server (or to a closed port) that its settings name; "no keyring" is a session bus address where no
// secret service answers. Needs a display (scripts/test.sh starts Xvfb when none is set).
#include "game/state/ContentHash.h"
#include "tests/app/ProgramRun.h"
#include "tests/app/WindowSystemDriving.h"
#include "tests/support/FakeMultiplayerServer.h"
#include "tests/support/KeptTurnRecord.h"
#include "tests/support/PublishedContentList.h"
#include "tests/support/ScopedEnv.h"

#include <gtest/gtest.h>

#include <array>
#include <atomic>
#include <condition_variable>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <string>
#include <vector>

namespace
{

using namespace apptests;
using testsupport::LocalHttpReply;
using testsupport::LocalHttpRequest;

using OnlineLobby = ProgramTest;

// Window points (1024 x 768, drawn one to one) of the lobby's action button (Accept, Play), its status rows
// "Open Challenges" and "Sent Challenges", and its first challenge row.
constexpr const char* kLobbyAction = "860,668";
constexpr const char* kOpenChallenges = "150,143";
constexpr const char* kSentChallenges = "150,191";
constexpr const char* kOpponentsTurn = "150,286";
constexpr std::array<int, 4> kChallengeRow{305, 150, 800, 185};
// The start menu's "More games" button.
constexpr int kMoreGamesX = 662;
constexpr int kMoreGamesY = 448;
// The log-in window's warning, below the fields; the lobby's message view, left of the action button.
constexpr int kWarning[4] = {262, 440, 762, 500};
constexpr int kLobbyMessage[4] = {300, 612, 760, 724};
constexpr int kRegisterWarning[4] = {262, 540, 762, 610};

const std::string kRidge = "scenarios/pack-skirmishes/ridge/state.json";

// A session bus address where nothing listens: the program finds no secret service to keep a password.
std::string noKeyring()
{
  return "unix:path=" + (std::filesystem::temp_directory_path() / "tarvel-no-bus-here").string();
}

std::string settingsFor(const std::string& server)
{
  return R"({"screen-res": "1024x768", "full-screen": "0", "multiplayer-server": ")" + server + "\"}";
}

// The info line the log-in window or the lobby writes for what it tells the player.
bool told(const std::string& log, const std::string& who, const std::string& text)
{
  return log.find(who + ": " + text) != std::string::npos;
}

// The versions file of the ridge skirmish as the bundle holds it (text length, packed length, the packed
// list of paths below data/, one hash per file), as the server publishes it.
std::string publishedRidgeList()
{
  return testsupport::publishedContentList(state::ContentHash("data/" + kRidge).entries(), true);
}

TEST_F(OnlineLobby, AFirstVisitAsksForALogInAndAnUnreachableServerIsNotBlamedOnThePassword)
{
  const testsupport::ScopedEnv bus("DBUS_SESSION_BUS_ADDRESS", noKeyring());
  const std::string settings =
      settingsFor("http://127.0.0.1:" + std::to_string(testsupport::closedLocalPort()) + "/api/");
  runTakingSnapshots("online-unreachable",
                     "--frames 290" + tap(kOnlinePlay, 20) + tap(kLogInName, 50) + type("ann", 52) +
                         tap(kLogInPassword, 60) + type("pw-1", 62) + tap(kLogIn, 80) + tap(kLogIn, 130) +
                         tap(kNewPlayer, 175) + tap(kRegisterName, 185) + type("cat", 187) +
                         tap(kRegisterEmail, 200) + type("cat@example.org", 202) +
                         tap(kRegisterPassword, 225) + type("pw-2", 227) + tap(kRegisterConfirm, 240) +
                         type("pw-2", 242) + tap(kRegister, 255),
                     {15, 45, 125, 170, 250}, settings.c_str());
  ASSERT_EQ(status, 0) << log;
  // No page of other games is named: the start menu offers none.
  EXPECT_FALSE(isButtonBlue(shots[15].at(kMoreGamesX, kMoreGamesY)));
  // The first visit opens the log-in window with nothing refused, before anything is typed.
  EXPECT_EQ(log.find("Unrecognised username or password"), std::string::npos) << log;
  EXPECT_TRUE(isButtonBlue(shots[45].at(322, 532)));
  // The server cannot be reached: said so, on the screen, twice (the window stays usable), and the
  // name and password are not blamed.
  EXPECT_TRUE(told(log, "LogInController", "Cannot reach the multiplayer server, please try again later"))
      << log;
  EXPECT_GT(changedPixels(shots[45], shots[125], kWarning[0], kWarning[1], kWarning[2], kWarning[3]), 50);
  EXPECT_EQ(changedPixels(shots[125], shots[170], kWarning[0], kWarning[1], kWarning[2], kWarning[3]), 0);
  // And the window's other buttons still work: New player opens the registration window, whose
  // registration is told the same.
  EXPECT_GT(changedPixels(shots[170], shots[250]), 2000);
  ASSERT_TRUE(read) << picture;
  EXPECT_GT(changedPixels(shots[250], shot, kRegisterWarning[0], kRegisterWarning[1], kRegisterWarning[2],
                          kRegisterWarning[3]),
            50);
  std::size_t told = 0;
  for (std::size_t at = log.find("Cannot reach the multiplayer server"); at != std::string::npos;
       at = log.find("Cannot reach the multiplayer server", at + 1))
    ++told;
  EXPECT_EQ(told, 3u) << "two log-ins and the registration";
  EXPECT_EQ(log.find("Couldn't register"), std::string::npos) << log;
  // The password was kept for the run though no keyring took it; it is nowhere in the log.
  EXPECT_NE(log.find("the password is kept only until the game closes"), std::string::npos) << log;
  EXPECT_EQ(log.find("pw-1"), std::string::npos);
}

TEST_F(OnlineLobby, GarbageAndSilenceAreToldThenAPlayerWithoutAKeyringLogsInAcceptsAndPlays)
{
  const testsupport::ScopedEnv bus("DBUS_SESSION_BUS_ADDRESS", noKeyring());
  testsupport::FakeMultiplayerServer server;
  server.addUser("ann", "ann-secret-1");
  // Bob's challenge: he plays the first side, ann (who accepts) the second and moves first.
  testsupport::FakeMultiplayerServer::ServerChallenge challenge;
  challenge.id = "c1";
  challenge.scenarioPath = kRidge;
  challenge.challengerSlot = 0;
  challenge.phasingSlot = 1;
  challenge.version = "1.0.0";
  challenge.users = {"bob", ""};
  server.addChallenge(challenge);
  const std::string published = publishedRidgeList();
  ASSERT_GT(published.size(), 8u);
  const std::string scratch = picturesDir() + "/online-published.bin";
  std::ofstream(scratch, std::ios::binary) << published;
  server.setVersionCheck("1.0.0", state::ContentHash::hashFile(scratch));
  // The first log-in is answered with garbage, the second never; the first download of the list of game
  // files finds none, and the server has it from then on.
  std::atomic<int> logIns{0};
  std::atomic<int> downloads{0};
  std::atomic<int> listings{0};
  server.setOverride(
      [&](const LocalHttpRequest& request) -> std::optional<LocalHttpReply>
      {
        if (request.target.find("GameSession/login") != std::string::npos)
        {
          const int count = ++logIns;
          if (count == 1)
          {
            LocalHttpReply garbage;
            garbage.body = "<html>Bad gateway {{{";
            return garbage;
          }
          if (count == 2)
            server.waitForRelease();
        }
        // The first refresh of a list finds the server down.
        if (request.target.find("GameChallenge/list") != std::string::npos && ++listings == 1)
        {
          LocalHttpReply down;
          down.status = 503;
          return down;
        }
        if (request.target.find("GameVersion/download") != std::string::npos && ++downloads == 1)
        {
          server.setVersionFile("1.0.0", published);
          LocalHttpReply missing;
          missing.status = 404;
          return missing;
        }
        return std::nullopt;
      });
  // The silent log-in is given up by the program within seconds: 420 frames are 7 seconds at the
  // program's sixty frames a second.
  runTakingSnapshots("online-lobby",
                     "--frames 940" + tap(kOnlinePlay, 20) + tap(kLogInName, 40) + type("ann", 42) +
                         tap(kLogInPassword, 60) + type("ann-secret-1", 62) + tap(kLogIn, 90) +
                         tap(kLogIn, 140) + tap(kLogIn, 580) + tap(kSentChallenges, 620) +
                         tap(kOpenChallenges, 655) + tap(kLobbyAction, 720) + tap(kLobbyAction, 800) +
                         tap(kLobbyAction, 880),
                     {85, 135, 570, 615, 650, 710, 790, 870}, settingsFor(server.root()).c_str());
  server.stop();
  ASSERT_EQ(status, 0) << log;
  // Garbage, then silence: each said as what it is, on the screen.
  EXPECT_TRUE(told(log, "LogInController", "The multiplayer server's reply could not be read")) << log;
  EXPECT_TRUE(told(log, "LogInController", "Cannot reach the multiplayer server, please try again later"))
      << log;
  EXPECT_EQ(log.find("Unrecognised username or password"), std::string::npos) << log;
  EXPECT_GT(changedPixels(shots[85], shots[135], kWarning[0], kWarning[1], kWarning[2], kWarning[3]), 50);
  EXPECT_GT(changedPixels(shots[135], shots[570], kWarning[0], kWarning[1], kWarning[2], kWarning[3]), 50);
  EXPECT_EQ(logIns.load(), 3) << "the log-in after the silent one got through";
  // In the lobby: told once that the password was not saved, bob's challenge listed with its flags.
  EXPECT_TRUE(
      told(log, "MultiplayerController",
           "Your password could not be saved on this computer: it is kept only until the game closes"))
      << log;
  EXPECT_GT(changedPixels(shots[570], shots[615], kLobbyMessage[0], kLobbyMessage[1], kLobbyMessage[2],
                          kLobbyMessage[3]),
            50);
  EXPECT_GT(lightPixels(shots[615], kChallengeRow), 100);
  EXPECT_EQ(log.find("Missing frame"), std::string::npos) << log;
  // A refresh that finds the server down says so; the next one that gets through clears it and lists
  // the challenge again.
  EXPECT_TRUE(
      told(log, "MultiplayerController", "Cannot reach the multiplayer server, please try again later"))
      << log;
  EXPECT_GT(changedPixels(shots[615], shots[650], kLobbyMessage[0], kLobbyMessage[1], kLobbyMessage[2],
                          kLobbyMessage[3]),
            50);
  EXPECT_LT(lightPixels(shots[710], {kLobbyMessage[0], kLobbyMessage[1], kLobbyMessage[2], kLobbyMessage[3]}),
            5);
  EXPECT_GT(lightPixels(shots[710], kChallengeRow), 100);
  // Accepting shows where the game went; the first Play finds no list of game files and says so; the
  // next starts the game's briefing.
  EXPECT_TRUE(told(log, "MultiplayerController", "Challenge accepted: the game is under \"My Turn\"")) << log;
  EXPECT_TRUE(told(log, "MultiplayerController",
                   "Can't start new game: the server has no list of game files for v1.0.0"))
      << log;
  EXPECT_GT(changedPixels(shots[790], shots[870], kLobbyMessage[0], kLobbyMessage[1], kLobbyMessage[2],
                          kLobbyMessage[3]),
            50);
  EXPECT_EQ(listings.load(), 5)
      << "the two refreshes, the listing after the challenge was accepted, and the "
         "one each Play asks for (it brings the current list of game files' checksum)";
  EXPECT_EQ(downloads.load(), 2);
  ASSERT_TRUE(read) << picture;
  EXPECT_GT(changedPixels(shots[870], shot), 20000) << "the briefing replaced the lobby";
  EXPECT_EQ(server.challenge("c1")->stage, 1);
  EXPECT_EQ(log.find("ann-secret-1"), std::string::npos);
}

// A kept turn as the first version of the program kept it: the user's turn handing the game to the slot
// at the turn number, with a state, and no step.
std::string keptTurn(const std::string& user, int32_t phasingSlot, int32_t turn)
{
  return testsupport::firstVersionRecord(user, phasingSlot, turn, "the turn's state", {});
}

// Ann's machine kept her turns 4 of three games that moved on without them: two the opponent played on in,
// one that ended. She logs in as a player does; the lobby tells her of each, at the log-in, in one
// message that its view shows from its first line, the rest a turn of the wheel away. Each names the turn
// it was; the two games in play, alike but for their rows, are named by no row before the lobby lists
// them, and by their rows once she opens Opponent's Turn.
TEST_F(OnlineLobby, KeptTurnsOfGamesThatMovedOnAreToldAtLogIn)
{
  const testsupport::ScopedEnv bus("DBUS_SESSION_BUS_ADDRESS", noKeyring());
  testsupport::FakeMultiplayerServer server;
  server.addUser("ann", "ann-secret-1");
  const std::filesystem::path home = std::filesystem::path(picturesDir()) / "kept-turns-home";
  std::filesystem::remove_all(home);
  std::filesystem::create_directories(apptests::libraryIn(home) / "savedgames");
  std::ofstream(apptests::libraryIn(home) / "config.json") << settingsFor(server.root());
  for (const std::string id : {"g1", "g2", "g3"})
  {
    testsupport::FakeMultiplayerServer::ServerChallenge game;
    game.id = id;
    game.scenarioPath = kRidge;
    game.stage = id == "g3" ? 2 : 1;
    game.winnerSlot = id == "g3" ? 1 : -1;
    game.phasingSlot = 1;
    game.turnNumber = 7;
    game.version = "1.0.0";
    game.users = {"ann", "bob"};
    game.state = "bob's turn 7";
    server.addChallenge(game);
    std::ofstream(apptests::libraryIn(home) / "savedgames" / ("unsent-" + id + ".bin"), std::ios::binary)
        << keptTurn("ann", 1, 4);
  }
  runInTakingSnapshots(home, "online-kept-turns",
                       "--frames 400" + tap(kOnlinePlay, 20) + tap(kLogInName, 40) + type("ann", 42) +
                           tap(kLogInPassword, 60) + type("ann-secret-1", 62) + tap(kLogIn, 90) +
                           tap(kOpponentsTurn, 200),
                       {85, 390});
  server.stop();
  ASSERT_EQ(status, 0) << log;
  const std::string over = "Your turn 4 in \"Skirmish on the Ridge\" against bob, now at turn 7, as France, "
                           "under \"Results\" kept from an earlier session was not sent: the game on the "
                           "server is over. It is kept aside.";
  EXPECT_NE(log.find(over), std::string::npos) << log;
  const std::string goneOn = " kept from an earlier session was not sent: the game on the server has gone on "
                             "since. It is kept aside.";
  EXPECT_NE(
      log.find("MultiplayerController: Your turn 4 in \"Skirmish on the Ridge\" against bob, as France" +
               goneOn),
      std::string::npos)
      << "told at the log-in, before the lobby lists the games in play";
  for (const char* row : {"1st", "2nd"})
  {
    EXPECT_NE(log.find(std::string("listed ") + row + " under \"Opponent's Turn\"" + goneOn),
              std::string::npos)
        << row;
  }
  for (const char* id : {"g1", "g2", "g3"})
  {
    EXPECT_TRUE(std::filesystem::exists(apptests::libraryIn(home) / "savedgames" /
                                        (std::string("unsent-") + id + ".bin.older")))
        << id;
  }
  // Drawn in the lobby's message view, from its top line down to its last row.
  EXPECT_GT(changedPixels(shots[85], shots[390], kLobbyMessage[0], kLobbyMessage[1], kLobbyMessage[2],
                          kLobbyMessage[1] + 20),
            50);
  EXPECT_GT(changedPixels(shots[85], shots[390], kLobbyMessage[0], kLobbyMessage[3] - 20, kLobbyMessage[2],
                          kLobbyMessage[3]),
            50);
  std::filesystem::remove_all(home);
}

// The lobby as ann plays it by hand, through the window system, each click once the window shows what it
// clicks.
using OnlineLobbyByHand = driving::WindowSystemTest;

// The server's cancels, each carried out at once and its answer held until the check lets it go: an answer
// that comes late for what the server has done. It counts the cancels and the listings it is asked for.
struct LateCancels
{
  std::mutex lock;
  std::condition_variable changed;
  int cancels = 0;
  int listings = 0;
  bool held = false;
  bool letGo = false;

  std::optional<LocalHttpReply> answer(testsupport::FakeMultiplayerServer& server,
                                       const LocalHttpRequest& request)
  {
    if (request.target.find("GameChallenge/list") != std::string::npos)
    {
      std::lock_guard<std::mutex> guard(lock);
      ++listings;
      changed.notify_all();
      return std::nullopt;
    }
    if (request.target.find("GameChallenge/cancel") == std::string::npos)
      return std::nullopt;
    LocalHttpReply done = server.carryOut(request);
    std::unique_lock<std::mutex> guard(lock);
    ++cancels;
    held = true;
    letGo = false;
    changed.notify_all();
    changed.wait_for(guard, kRigLimit, [this] { return letGo; });
    held = false;
    return done;
  }
  // Waits until the condition holds, up to the rig's limit.
  bool awaits(const std::function<bool()>& condition)
  {
    std::unique_lock<std::mutex> guard(lock);
    return changed.wait_for(guard, kRigLimit, condition);
  }
  void release()
  {
    std::lock_guard<std::mutex> guard(lock);
    letGo = true;
    changed.notify_all();
  }
};

// Ann cancels her two sent challenges in the lobby. The server carries the first cancel out and answers it
// only after the program has given it up: the lobby's listing shows it gone, and no failure is told. The
// second cancel's answer is slow to come, and ann closes the lobby meanwhile and opens it again: the
// challenge is listed as being cancelled and offers nothing (her Cancel sends no second cancel, which the
// server would refuse); the answer, when it comes, takes it off the list, and nothing is told.
TEST_F(OnlineLobbyByHand, ACancelAnsweredLateOrStillOnItsWayIsListedAsTheServerCarriedItOut)
{
  // Where the rows of the challenge list show, and where a sent challenge's row says it is being cancelled.
  constexpr std::array<int, 4> kFirstRow{305, 150, 800, 185};
  constexpr std::array<int, 4> kSecondRow{305, 194, 800, 229};
  constexpr std::array<int, 4> kFirstRowNote{810, 150, 930, 185};
  constexpr const char* kLobbyLogOut = "150,598";
  constexpr const char* kLobbyClose = "150,668";
  const testsupport::ScopedEnv bus("DBUS_SESSION_BUS_ADDRESS", noKeyring());
  OwnDisplay display(1280, 800);
  ASSERT_TRUE(display.running()) << display.failure();
  testsupport::FakeMultiplayerServer server;
  server.addUser("ann", "ann-secret-1");
  for (const char* id : {"s1", "s2"})
  {
    testsupport::FakeMultiplayerServer::ServerChallenge sent;
    sent.id = id;
    sent.scenarioPath = kRidge;
    sent.version = "1.0.0";
    sent.users = {"ann", ""};
    server.addChallenge(sent);
  }
  LateCancels late;
  server.setOverride([&](const LocalHttpRequest& request) { return late.answer(server, request); });
  // Whatever ends the check, no handler of the server still waits when it stops.
  const std::shared_ptr<void> stopping(nullptr,
                                       [&](void*)
                                       {
                                         late.release();
                                         server.stop();
                                       });

  const std::string name = "online-late-cancels";
  const Placement at = Placement::inWindow(1024, 768);
  driving::RunningProgram program(home, "", logOf(name), settingsFor(server.root()));
  ASSERT_NO_FATAL_FAILURE(waitUntilShown(program, name, "the start menu's first frame"));
  Picture picture;
  ASSERT_NO_FATAL_FAILURE(
      awaitScreen(program, name + "-start-menu", "the start menu", startMenuShown(at), picture));
  program.click(driving::layoutPoint(at, kOnlinePlay));
  ASSERT_NO_FATAL_FAILURE(
      awaitScreen(program, name + "-log-in", "the log-in window's Log in", buttonShown(at, kLogIn), picture));
  program.click(driving::layoutPoint(at, kLogInName));
  ASSERT_TRUE(program.xdotool("type ann"));
  program.click(driving::layoutPoint(at, kLogInPassword));
  ASSERT_TRUE(program.xdotool("type ann-secret-1"));
  program.click(driving::layoutPoint(at, kLogIn));
  ASSERT_NO_FATAL_FAILURE(
      awaitScreen(program, name + "-lobby", "the lobby's Log out", buttonShown(at, kLobbyLogOut), picture));
  program.click(driving::layoutPoint(at, kSentChallenges));
  ASSERT_NO_FATAL_FAILURE(awaitScreen(
      program, name + "-sent", "both sent challenges with Cancel",
      [&](const Picture& shown)
      {
        return lightPixels(shown, kFirstRow) > 100 && lightPixels(shown, kSecondRow) > 100 &&
               buttonShown(at, kLobbyAction)(shown);
      },
      picture));

  // The first cancel: carried out, and answered once the program has given it up and listed again.
  const Picture beforeCancels = picture;
  int listings = 0;
  {
    std::lock_guard<std::mutex> guard(late.lock);
    listings = late.listings;
  }
  program.click(driving::layoutPoint(at, kLobbyAction));
  ASSERT_TRUE(late.awaits([&] { return late.cancels == 1 && late.held; })) << "no cancel reached the server";
  ASSERT_TRUE(late.awaits([&] { return late.listings > listings; }))
      << "the program did not list the challenges after it gave the cancel up\n"
      << tailOfLog(name);
  late.release();
  ASSERT_NO_FATAL_FAILURE(awaitScreen(
      program, name + "-first-cancelled", "one sent challenge left, with Cancel",
      [&](const Picture& shown)
      {
        return lightPixels(shown, kFirstRow) > 100 && lightPixels(shown, kSecondRow) < 5 &&
               buttonShown(at, kLobbyAction)(shown);
      },
      picture));
  EXPECT_EQ(driving::countInLog(logOf(name), "Could not cancel the challenge"), 0) << tailOfLog(name);
  // The lobby's message is the log-in's, as before the cancel.
  EXPECT_EQ(changedPixels(beforeCancels, picture, kLobbyMessage[0], kLobbyMessage[1], kLobbyMessage[2],
                          kLobbyMessage[3]),
            0)
      << pictureOf(name + "-first-cancelled");

  // The second cancel: its answer waits while ann closes the lobby and opens it again.
  program.click(driving::layoutPoint(at, kLobbyAction));
  ASSERT_TRUE(late.awaits([&] { return late.cancels == 2 && late.held; }))
      << "no second cancel reached the server";
  int listingsWhileHeld = 0;
  {
    std::lock_guard<std::mutex> guard(late.lock);
    listingsWhileHeld = late.listings;
  }
  int actionX = 0;
  int actionY = 0;
  std::sscanf(driving::layoutPoint(at, kLobbyAction).c_str(), "%d,%d", &actionX, &actionY);
  const auto offersNothing = [&](const Picture& shown)
  { return lightPixels(shown, kFirstRow) > 100 && isButtonGrey(shown.at(actionX, actionY)); };
  ASSERT_NO_FATAL_FAILURE(awaitScreen(program, name + "-being-cancelled", "the challenge with Cancel greyed",
                                      offersNothing, picture));
  EXPECT_GT(lightPixels(picture, kFirstRowNote), 30)
      << "the row says it is being cancelled: " << pictureOf(name + "-being-cancelled");
  program.click(driving::layoutPoint(at, kLobbyClose));
  ASSERT_NO_FATAL_FAILURE(
      awaitScreen(program, name + "-closed", "the start menu after the lobby", startMenuShown(at), picture));
  program.click(driving::layoutPoint(at, kOnlinePlay));
  ASSERT_NO_FATAL_FAILURE(awaitScreen(program, name + "-lobby-again", "the lobby's Log out",
                                      buttonShown(at, kLobbyLogOut), picture));
  program.click(driving::layoutPoint(at, kSentChallenges));
  ASSERT_NO_FATAL_FAILURE(awaitScreen(
      program, name + "-sent-again", "Sent Challenges chosen",
      [](const Picture& shown)
      {
        const std::array<int, 4> highlight = shown.at(45, 180);
        return highlight[0] - highlight[2] > 20;
      },
      picture));
  const Picture reopened = picture;
  if (lightPixels(picture, kFirstRow) > 100)
  {
    EXPECT_TRUE(offersNothing(picture)) << pictureOf(name + "-sent-again");
    EXPECT_GT(lightPixels(picture, kFirstRowNote), 30) << pictureOf(name + "-sent-again");
    // Her Cancel, once the lobby has drawn it, before the answer comes.
    program.click(driving::layoutPoint(at, kLobbyAction));
    ASSERT_TRUE(program.drawsFrames(5));
  }
  else
  {
    // Only a program that has given the cancel up and listed since (a machine so busy that the lobby took
    // longer to come back than the program waits for an answer) lists the challenge no more before the
    // answer comes; its listing then reached the server while the answer waited.
    std::lock_guard<std::mutex> guard(late.lock);
    ASSERT_GT(late.listings, listingsWhileHeld)
        << "the challenge is not listed while its cancel is on its way: " << pictureOf(name + "-sent-again");
  }
  late.release();
  ASSERT_NO_FATAL_FAILURE(awaitScreen(
      program, name + "-second-cancelled", "the list without the challenge",
      [&](const Picture& shown) { return lightPixels(shown, kFirstRow) < 5; }, picture));
  // A listing asked now goes after every request the lobby had sent before it.
  {
    std::lock_guard<std::mutex> guard(late.lock);
    listings = late.listings;
  }
  program.click(driving::layoutPoint(at, kOpenChallenges));
  ASSERT_TRUE(late.awaits([&] { return late.listings > listings; })) << tailOfLog(name);
  ASSERT_TRUE(program.drawsFrames(10));
  ASSERT_TRUE(program.capture(picture, pictureOf(name + "-end")));
  {
    std::lock_guard<std::mutex> guard(late.lock);
    EXPECT_EQ(late.cancels, 2) << "a cancel of a challenge being cancelled was sent";
  }
  EXPECT_EQ(driving::countInLog(logOf(name), "Could not cancel the challenge"), 0) << tailOfLog(name);
  EXPECT_EQ(changedPixels(reopened, picture, kLobbyMessage[0], kLobbyMessage[1], kLobbyMessage[2],
                          kLobbyMessage[3]),
            0)
      << "the lobby tells nothing: " << pictureOf(name + "-end");
  EXPECT_FALSE(server.challenge("s1").has_value());
  EXPECT_FALSE(server.challenge("s2").has_value());
}

} // namespace
