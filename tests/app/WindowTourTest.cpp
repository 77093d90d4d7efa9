// The army builder's and online play's windows as a player reaches them in the program, by clicks and
// typing from the start menu: each opens with its own controller (its buttons work, its lists fill)
// and leads back, and nothing is refused or warned about. The online windows talk to a fake server
// the settings point the program at, and keep the password in a private keyring; what the log-in and
// registration windows refuse (no name, a long name, a name with accents) is said on the screen and in
// the log, and nothing is sent. Needs a display (scripts/test.sh starts Xvfb when none is set).
#include "tests/app/ProgramRun.h"
#include "tests/support/FakeMultiplayerServer.h"
#include "tests/support/PrivateKeyring.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{

using namespace apptests;

// The lines every start-menu run warns with: the news server cannot be reached from the test machine.
std::vector<std::string> unexpectedWarnings(const std::string& log)
{
  std::vector<std::string> unexpected;
  for (const std::string& line : warningLines(log))
    if (line.find("StartMenuController: Error parsing http response") == std::string::npos)
      unexpected.push_back(line);
  return unexpected;
}

using WindowTour = ProgramTest;

// Window points (1024 x 768, drawn one to one) of what the army tour clicks. The army editor's rows are
// as tall as a group's title and its first unit: the headquarters' general is the list's first unit row
// and the hussars the first of the divisional cavalry.
constexpr const char* kArmyBuilder = "362,508";
constexpr const char* kNewArmy = "400,698";
constexpr const char* kListBack = "624,698";
constexpr const char* kFrance = "332,238";
constexpr const char* kFirstTemplate = "676,200";
constexpr const char* kHussarsTaken = "761,461";
constexpr const char* kEditBack = "512,678";
constexpr const char* kNewArmyBack = "512,688";
constexpr const char* kRowEdit = "716,158";
constexpr const char* kRowPlay = "896,158";
constexpr const char* kChooseBack = "512,698";

TEST_F(WindowTour, TheArmyBuilderFromTheStartMenuBuildsAnArmyThatTheListEditsAndPlays)
{
  runTakingSnapshots("tour-armies",
                     "--frames 310" + tap(kArmyBuilder, 20) + tap(kNewArmy, 40) + tap(kFrance, 60) +
                         tap(kFirstTemplate, 90) + tap(kHussarsTaken, 130) + tap(kEditBack, 160) +
                         tap(kNewArmyBack, 180) + tap(kRowEdit, 205) + tap(kEditBack, 230) +
                         tap(kRowPlay, 245) + tap(kChooseBack, 270) + tap(kListBack, 290),
                     {35, 55, 120, 150, 200, 225, 265, 285});
  ASSERT_EQ(status, 0) << log;
  ASSERT_EQ(shots.size(), 8u);
  ASSERT_TRUE(read) << picture;
  // The empty list: its controller keeps the deletion's confirmation hidden.
  EXPECT_FALSE(isButtonBlue(shots[35].at(412, 418)));
  // The new army offers the era's nations and templates: the list's first template is a button.
  EXPECT_TRUE(isButtonBlue(shots[55].at(676, 200)));
  // The chosen template opens the army editor, the compulsory slots taken; taking the hussars
  // changes the points used (the title's second line).
  EXPECT_TRUE(isButtonGrey(shots[120].at(761, 241)));
  EXPECT_GT(changedPixels(shots[120], shots[150], 440, 85, 590, 112), 20);
  // Back through the new army, the list shows the saved army with its buttons; its editor shows it
  // as it was left.
  EXPECT_TRUE(isButtonBlue(shots[200].at(716, 158)));
  EXPECT_EQ(changedPixels(shots[150], shots[225], 440, 85, 590, 112), 0);
  // Play asks for the computer's army; back leads to the list and then to the start menu.
  EXPECT_TRUE(isButtonBlue(shots[265].at(812, 166)));
  EXPECT_TRUE(isButtonBlue(shots[285].at(716, 158)));
  EXPECT_TRUE(isButtonBlue(shot.at(362, 268)));
  EXPECT_TRUE(isButtonBlue(shot.at(362, 508)));
  EXPECT_EQ(log.find("refused"), std::string::npos) << log;
  const std::vector<std::string> unexpected = unexpectedWarnings(log);
  EXPECT_TRUE(unexpected.empty()) << unexpected.front();
}

// The lobby's first challenge row (its scenario and opponent).
constexpr std::array<int, 4> kChallengeRow{305, 150, 800, 185};

// Window points of what the online tour clicks.
constexpr const char* kRegisterCancel = "612,620";
constexpr const char* kLobbyClose = "150,668";

TEST_F(WindowTour, OnlinePlayRefusesBadNamesOnScreenThenLogsInToTheLobbyAndLeadsBack)
{
  testsupport::PrivateKeyring keyring;
  if (!testsupport::requireKeyring(keyring))
    return;
  testsupport::FakeMultiplayerServer server;
  server.addUser("ann", "ann-secret-1");
  // Bob's challenge waits in the lobby.
  testsupport::FakeMultiplayerServer::ServerChallenge challenge;
  challenge.id = "c1";
  challenge.scenarioPath = "scenarios/pack-skirmishes/ridge/state.json";
  challenge.version = "1.0.0";
  challenge.users = {"bob", ""};
  server.addChallenge(challenge);
  // The longest text the program types in one go: far more than any name the server takes.
  const std::string longName(200, 'x');
  const std::string settings =
      R"({"screen-res": "1024x768", "full-screen": "0", "multiplayer-server": ")" + server.root() + "\"}";
  runTakingSnapshots(
      "tour-online",
      "--frames 580" + tap(kOnlinePlay, 20) +
          // No name.
          tap(kLogIn, 60) +
          // A name longer than any the server takes.
          tap(kLogInName, 80) + type(longName, 85) + tap(kLogInPassword, 290) + type("pw", 295) +
          tap(kLogIn, 305) +
          // A new player whose name has an accent.
          tap(kNewPlayer, 320) + tap(kRegisterName, 335) + type("k\xc3\xa4the", 340) +
          tap(kRegisterEmail, 350) + type("k@example.org", 355) + tap(kRegisterPassword, 372) +
          type("pw", 375) + tap(kRegisterConfirm, 382) + type("pw", 385) + tap(kRegister, 392) +
          // Back to the log-in, and in as ann, to bob's challenge.
          tap(kRegisterCancel, 405) + tap(kLogInName, 420) + type("ann", 425) + tap(kLogInPassword, 435) +
          type("ann-secret-1", 440) + tap(kLogIn, 460) + tap(kLobbyClose, 550),
      {55, 75, 315, 400, 415, 540}, settings.c_str());
  server.stop();
  ASSERT_EQ(status, 0) << log;
  // Each refusal is told, in order, and the window shows it below the fields.
  const std::vector<std::string> told = {
      "LogInController: Please enter a username",
      "LogInController: Usernames are at most 32 characters long",
      "LogInController: Usernames use only English letters, digits and symbols",
  };
  std::size_t at = 0;
  for (const std::string& line : told)
  {
    at = log.find(line, at);
    EXPECT_NE(at, std::string::npos) << line << "\n" << log;
  }
  EXPECT_GT(changedPixels(shots[55], shots[75], 260, 440, 760, 500), 50);
  EXPECT_GT(changedPixels(shots[75], shots[315], 260, 440, 760, 500), 50);
  // Nothing of the refused names reached the server; ann logged in once.
  int logIns = 0;
  for (const testsupport::LocalHttpRequest& request : server.requests())
  {
    EXPECT_EQ(request.body.find("xxxxxxxxxx"), std::string::npos) << request.body;
    EXPECT_EQ(request.body.find("k\xc3\xa4the"), std::string::npos) << request.body;
    if (request.body.find("ann-secret-1") != std::string::npos)
      ++logIns;
  }
  EXPECT_GE(logIns, 1);
  EXPECT_EQ(log.find("ann-secret-1"), std::string::npos);
  // The lobby lists bob's challenge, its sides' flags drawn.
  EXPECT_GT(lightPixels(shots[540], kChallengeRow), 100);
  EXPECT_EQ(log.find("Missing frame"), std::string::npos) << log;
  // The lobby closes to the start menu.
  ASSERT_TRUE(read) << picture;
  EXPECT_TRUE(isButtonBlue(shot.at(362, 268)));
  EXPECT_EQ(log.find("refused"), std::string::npos) << log;
  const std::vector<std::string> unexpected = unexpectedWarnings(log);
  EXPECT_TRUE(unexpected.empty()) << unexpected.front();
}

} // namespace
