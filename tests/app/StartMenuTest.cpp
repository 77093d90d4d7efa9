// The program as a player starts it: the start menu at start-up in the design resolution the window's
// aspect calls for, settings and start-up files that are damaged or missing, a window resized from the
// settings, and a whole game played from the start menu by clicks and keys through the platform layer
// (the ridge skirmish as France with the rule die fixed: two units moved and the turn ended, then a
// ranged attack and a charge, then the players' AI test mode switched on from the console so that the
// computer plays France too until the battle ends, then the objectives, the score screen and the start
// menu again, with a picture kept at each step); --ai-test given at the start menu. Needs a display
// (scripts/test.sh starts Xvfb when none is set).
#include "tests/app/ProgramRun.h"

#include <gtest/gtest.h>

#include <sys/wait.h>

#include <algorithm>
#include <array>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace
{

using namespace apptests;

// The ridge's points the play-through clicks.
using namespace apptests::ridge;

// Window points (1024 x 768, drawn one to one) of the buttons the checks click.
constexpr const char* kScoreContinue = "632,507";
constexpr const char* kNewGameBack = "392,646";
constexpr const char* kWindowSize = "344,597";
constexpr const char* kLargestSize = "512,167";
constexpr const char* kWindowSizeOk = "400,617";
// The engine's code of the grave accent, which opens and closes the developer's console.
const int kConsoleKey = keyCode("`");

// The sample warns of nothing: the program names no news server, so its start menu asks none, and the
// scripts' messages find their panel on the battle window.
bool isKnownWarning(const std::string&)
{
  return false;
}

std::vector<std::string> unexpectedWarnings(const std::string& log)
{
  std::vector<std::string> unexpected;
  for (const std::string& line : warningLines(log))
    if (!isKnownWarning(line))
      unexpected.push_back(line);
  return unexpected;
}

// The start menu's New game button's face, not found on the other windows at that point.
bool isMenuButtonBlue(const std::array<int, 4>& c)
{
  return isButtonBlue(c);
}

using StartMenu = ProgramTest;

TEST_F(StartMenu, TheProgramOpensAtTheStartMenuWithNothingToWarnAbout)
{
  run("start-menu", "--frames 5");
  ASSERT_EQ(status, 0) << log;
  ASSERT_TRUE(read) << picture;
  EXPECT_EQ(shot.width, 1024);
  EXPECT_EQ(shot.height, 768);
  EXPECT_NE(log.find("Tarvel2D: showing the start menu"), std::string::npos) << log;
  EXPECT_NE(log.find("design resolution 4_3 (1024x768)"), std::string::npos) << log;
  EXPECT_NE(log.find("Welcome to Tarvel2D"), std::string::npos) << log;
  EXPECT_NE(log.find("the start menu's first frame after"), std::string::npos) << log;
  // No battle was started: the start menu's New game button is drawn where it belongs.
  EXPECT_EQ(log.find("Starting game:"), std::string::npos);
  EXPECT_TRUE(isMenuButtonBlue(shot.at(362, 268)));
  // The menus' music plays from the first track of their playlist.
  const std::size_t music = log.find("MusicPlayer: Playing ");
  ASSERT_NE(music, std::string::npos) << log;
  const std::string track = log.substr(music, log.find('\n', music) - music);
  EXPECT_NE(track.find("music/march.mp3"), std::string::npos) << track;
  const std::vector<std::string> unexpected = unexpectedWarnings(log);
  EXPECT_TRUE(unexpected.empty()) << unexpected.front();
}

// The window the settings name chooses the design resolution: the nearest aspect of data/start.json.
// The windows fit only a display as large as the largest: the check runs on a display of its own.
TEST_F(StartMenu, TheWindowSizeOfTheSettingsChoosesTheDesignResolution)
{
  if (!haveXvfb())
    GTEST_SKIP() << "no Xvfb to start a display of the largest window size with";
  OwnDisplay display(1920, 1080);
  ASSERT_TRUE(display.running());
  struct Case
  {
    const char* settings;
    int width, height;
    const char* design;
  };
  const Case cases[] = {
      {R"({"screen-res": "1280x800", "full-screen": "0"})", 1280, 800, "design resolution 16_10 (1280x800)"},
      {R"({"screen-res": "1920x1080", "full-screen": "0"})", 1920, 1080, "design resolution 16_9 (1366x768)"},
      {R"({"screen-res": "1024x768", "full-screen": "0"})", 1024, 768, "design resolution 4_3 (1024x768)"},
  };
  for (const Case& c : cases)
  {
    run("start-menu-" + std::to_string(c.width), "--frames 3", c.settings);
    ASSERT_EQ(status, 0) << log;
    ASSERT_TRUE(read) << picture;
    EXPECT_EQ(shot.width, c.width);
    EXPECT_EQ(shot.height, c.height);
    EXPECT_NE(log.find(c.design), std::string::npos) << c.settings << "\n" << log;
  }
}

// Settings and start-up files that are damaged or missing are said in the log and the defaults apply:
// the store's 1280 x 800 window, the 16:10 design resolution of 1280 x 800; the start menu still opens.
TEST_F(StartMenu, DamagedSettingsOrStartUpFileGiveALogLineAndTheDefaults)
{
  // The default full screen takes the display's size: a display of the default window's size.
  OwnDisplay display(1280, 800);
  ASSERT_TRUE(display.running());
  // A config.json that is not JSON.
  run("start-menu-bad-config", "--frames 3", "{\"screen-res\": \"1024x7");
  ASSERT_EQ(status, 0) << log;
  EXPECT_NE(log.find("Config: Error parsing"), std::string::npos) << log;
  EXPECT_EQ(shot.width, 1280);
  EXPECT_EQ(shot.height, 800);
  EXPECT_NE(log.find("showing the start menu"), std::string::npos) << log;

  // A window size that cannot be read is a damaged setting: the store's own size applies.
  run("start-menu-bad-size", "--frames 3", R"({"screen-res": "wide x tall", "full-screen": "0"})");
  ASSERT_EQ(status, 0) << log;
  EXPECT_NE(log.find("Config: 'screen-res' in '"), std::string::npos) << log;
  EXPECT_NE(log.find("kept the damaged settings file"), std::string::npos) << log;
  EXPECT_EQ(shot.width, 1280);
  EXPECT_EQ(shot.height, 800);

  // A bundle whose data/start.json is cut short, and one without it.
  for (const bool present : {true, false})
  {
    const std::filesystem::path bundle =
        std::filesystem::temp_directory_path() / ("tarvel-bundle-" + std::to_string(getpid()));
    makeBundleWithStartFile(bundle,
                            present ? R"({"modname": "Tarvel2D", "designratios": [{"rw": 4,)" : nullptr);
    run(present ? "start-menu-cut-start" : "start-menu-no-start", "--frames 3", kWindowSettings.c_str(),
        bundle.string());
    std::filesystem::remove_all(bundle);
    ASSERT_EQ(status, 0) << log;
    EXPECT_NE(log.find(present ? "AppDelegate: Error parsing" : "AppDelegate: cannot find 'data/start.json'"),
              std::string::npos)
        << log;
    EXPECT_NE(log.find("Did not find a design ratio."), std::string::npos) << log;
    EXPECT_NE(log.find("design resolution 16_10 (1280x800)"), std::string::npos) << log;
    EXPECT_NE(log.find("showing the start menu"), std::string::npos) << log;
  }
}

// A settings file edited by hand, five values damaged (switches neither on nor off, a number where text
// belongs, values out of range): the program starts with their defaults and the others kept, the file is
// kept aside as it was, and the start menu at 1024 x 768 says so whole, down to the kept file's name.
TEST_F(StartMenu, HandEditedSettingsAreSaidWholeAndKeptAside)
{
  const std::filesystem::path home =
      std::filesystem::temp_directory_path() / ("tarvel-settings-" + std::to_string(getpid()));
  std::filesystem::remove_all(home);
  const std::string edited = R"({"screen-res": "1024x768", "full-screen": "0", "music-enabled": "2",)"
                             R"( "game-speed": 7, "scroll-sensitivity-x": "0.5", "invert-scroll-y": "-1",)"
                             R"( "show-event-log": true})";
  runInTakingSnapshots(home, "start-menu-settings-reset", "--frames 20", {}, edited.c_str());
  const std::string kept = readText((libraryIn(home) / "config.json.damaged").string());
  const std::string written = readText((libraryIn(home) / "config.json").string());
  std::filesystem::remove_all(home);
  ASSERT_EQ(status, 0) << log;
  EXPECT_EQ(kept, edited);
  for (const char* held : {R"("screen-res": "1024x768")", R"("full-screen": "0")", R"("music-enabled": "1")",
                           R"("game-speed": "1")", R"("show-event-log": "1")"})
    EXPECT_NE(written.find(held), std::string::npos) << held << "\n" << written;
  ASSERT_TRUE(read) << picture;
  EXPECT_EQ(shot.width, 1024);
  EXPECT_EQ(shot.height, 768);
  if (haveTextRecogniser())
  {
    const std::string words = recognisedText(picture);
    EXPECT_NE(words.find("Settings reset"), std::string::npos) << words;
    EXPECT_NE(words.find("invert-scroll-y"), std::string::npos) << words;
    EXPECT_NE(words.find("kept as config.json.damaged."), std::string::npos) << words;
  }
}

// The screen-resolution window resizes the program's window: the next frames are drawn at the new size,
// filling it with the design resolution chosen for its new shape.
TEST_F(StartMenu, AResizedWindowIsDrawnAtItsNewSize)
{
  // The largest size offered is the display's own.
  OwnDisplay display(1280, 800);
  ASSERT_TRUE(display.running());
  run("start-menu-resized", tap(kStartMenuSettings, 5) + tap(kWindowSize, 12) + tap(kLargestSize, 20) +
                                tap(kWindowSizeOk, 26) + " --frames 40");
  ASSERT_EQ(status, 0) << log;
  ASSERT_TRUE(read) << picture;
  ASSERT_EQ(shot.width, 1280);
  ASSERT_EQ(shot.height, 800);
  // The window is filled as a 1280 x 800 window is at the start: the 16:10 design resolution covers
  // it whole, with no bands of the clear colour at its sides (the 4:3 one scaled to its height would
  // leave bands of about 107 pixels).
  const auto clear = [](const std::array<int, 4>& c)
  { return std::abs(c[0] - 20) < 4 && std::abs(c[1] - 31) < 4 && std::abs(c[2] - 46) < 4; };
  for (const int y : {10, 400, 790})
  {
    EXPECT_FALSE(clear(shot.at(20, y))) << y;
    EXPECT_FALSE(clear(shot.at(1260, y))) << y;
    EXPECT_FALSE(clear(shot.at(640, y))) << y;
  }
  EXPECT_NE(log.find("Tarvel2D: window 1280x800, design resolution 16_10 (1280x800)"), std::string::npos)
      << log;
}

// The grave accent opens the developer's console in the program; a command typed into it runs (here it
// opens the About window, whose Close button is drawn below the start menu's panel). Typed without the
// console, the same characters run nothing. The console is drawn over the windows.
TEST_F(StartMenu, TheConsoleKeyOpensTheConsoleAndATypedCommandRuns)
{
  const std::string command = " --type 'showWindow(\"about\");@20'";
  const auto whiteText = [](const Picture& picture)
  {
    int count = 0;
    for (int y = 280; y < 325; ++y)
      for (int x = 0; x < 160; ++x)
      {
        const std::array<int, 4> c = picture.at(x, y);
        count += c[0] > 200 && c[1] > 200 && c[2] > 200 ? 1 : 0;
      }
    return count;
  };
  run("console-closed", command + " --frames 60");
  ASSERT_EQ(status, 0) << log;
  ASSERT_TRUE(read) << picture;
  EXPECT_FALSE(isMenuButtonBlue(shot.at(430, 585)));
  EXPECT_EQ(whiteText(shot), 0);

  run("console-open", key(kConsoleKey, 10) + command + " --frames 60");
  ASSERT_EQ(status, 0) << log;
  ASSERT_TRUE(read) << picture;
  EXPECT_TRUE(isMenuButtonBlue(shot.at(430, 585)));
  // The console's lines: the command as typed and the empty input line under it.
  EXPECT_GT(whiteText(shot), 100);
  // The console lies over the window the command opened: the command's white letters cross the About
  // window's panel (whose own text is not pure white).
  int overWindow = 0;
  for (int y = 285; y < 320; ++y)
    for (int x = 170; x < 400; ++x)
    {
      const std::array<int, 4> c = shot.at(x, y);
      overWindow += c[0] >= 250 && c[1] >= 250 && c[2] >= 250 ? 1 : 0;
    }
  EXPECT_GT(overWindow, 100);
  const std::vector<std::string> unexpected = unexpectedWarnings(log);
  EXPECT_TRUE(unexpected.empty()) << unexpected.front();
}

// Pixels of the picture's rectangle (x0 <= x < x1, y0 <= y < y1) that pass the test.
int pixelsWhere(const Picture& picture, int x0, int x1, int y0, int y1,
                const std::function<bool(const std::array<int, 4>&)>& test)
{
  int count = 0;
  for (int y = y0; y < y1; ++y)
    for (int x = x0; x < x1; ++x)
      count += test(picture.at(x, y)) ? 1 : 0;
  return count;
}

// A campaign battle chosen from the start menu (Campaigns, the Danube, its first battle, standard
// difficulty): its briefing shows the battle's map, its hexes filling the framed preview.
TEST_F(StartMenu, ACampaignBattlesBriefingShowsItsMap)
{
  run("briefing",
      tap("362,328", 5) + tap("512,348", 12) + tap("512,368", 19) + tap("512,328", 26) + " --frames 40");
  ASSERT_EQ(status, 0) << log;
  ASSERT_TRUE(read) << picture;
  EXPECT_EQ(log.find("Missing preview"), std::string::npos) << log;
  // The preview's middle: the map's greens (or a river's blue), where the empty frame was dark.
  const int mapPixels = pixelsWhere(shot, 200, 380, 260, 440,
                                    [](const std::array<int, 4>& c) {
                                      return std::max({c[0], c[1], c[2]}) > 90;
                                    });
  EXPECT_GT(mapPixels, 180 * 180 * 3 / 4);
  const std::vector<std::string> unexpected = unexpectedWarnings(log);
  EXPECT_TRUE(unexpected.empty()) << unexpected.front();
}

// --die <state> starts the rule die of the game started from the start menu from that state, in place of
// the clock's seed the new game draws while it loads; a state the die cannot hold is refused at once.
TEST_F(StartMenu, TheDieOptionFixesTheRuleDieOfTheGameStarted)
{
  run("die-from-menu", "--die 777" + tap(kStartMenuNewGame, 5) + tap(kNewGameFrance, 12) +
                           tap(kNewGameEasy, 16) + tap(kNewGamePlay, 20) + " --frames 45");
  ASSERT_EQ(status, 0) << log;
  const std::size_t started = log.find("Starting game: data/scenarios/pack-skirmishes/ridge/state.json");
  ASSERT_NE(started, std::string::npos) << log;
  EXPECT_NE(log.find("Tarvel2D: the rule die starts from 777", started), std::string::npos) << log;
  EXPECT_TRUE(unexpectedWarnings(log).empty()) << log;
  // The same for the scenario given at start-up, whose game starts before the first frame.
  run("die-scenario", "--die 778 --scenario data/scenarios/pack-skirmishes/ridge/state.json --frames 3");
  ASSERT_EQ(status, 0) << log;
  EXPECT_NE(log.find("Tarvel2D: the rule die starts from 778"), std::string::npos) << log;

  // Zero and the modulus would stop the generator; text and signs are no state (the die would ignore
  // them and the game be seeded from the clock).
  for (const char* state : {"0", "2147483647", "12a", "+7"})
  {
    SCOPED_TRACE(state);
    run("die-refused", std::string("--die ") + state + " --frames 3");
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 2) << log;
    EXPECT_NE(log.find("usage:"), std::string::npos) << log;
  }
}

// The steps of the whole game and the frames their pictures are taken on (kept as
// pictures/play-through-<step>.png).
struct Step
{
  const char* name;
  int frame;
};
constexpr Step kSteps[] = {
    {"01-start-menu", 4},        {"02-new-game", 11},        {"03-difficulty", 19},
    {"04-objectives", 35},       {"05-battle", 48},          {"06-unit-chosen", 56},
    {"07-units-moved", 95},      {"08-end-turn-asked", 110}, {"09-ranged-attack-asked", 485},
    {"10-charge-asked", 625},    {"11-charged", 750},        {"12-console", 790},
    {"13-computer-plays", 1000}, {"14-battle-over", 3040},   {"15-score", 3130},
    {"16-new-game", 3200},
};

// The orders dispatched in the log between two of its places, by name.
std::vector<std::string> ordersBetween(const std::string& log, std::size_t from, std::size_t to)
{
  static const std::string kDispatched = "Dispatched an order: ";
  std::vector<std::string> orders;
  for (std::size_t at = log.find(kDispatched, from); at != std::string::npos && at < to;
       at = log.find(kDispatched, at + 1))
  {
    const std::size_t name = at + kDispatched.size();
    orders.push_back(log.substr(name, log.find('\n', name) - name));
  }
  return orders;
}

// A whole game through the program: start menu, new game, the ridge as France against an easy computer,
// the objectives; France's first turn: the hussars ride onto the high ground, where they see the British
// on the ridge, and the battery is drawn up to the hill beside it, each by two clicks, then the end-turn
// button (its question switched off on the first ending); the computer plays Britain's turn. France's
// second turn: the battery fires on the British line and the hussars charge it, each by a click on the
// unit, a click on the line's hex and the combat analysis's Attack button. Then the console is opened
// by its key and "toggleAITest();" typed into it, after which the computer plays France as well and no
// more clicks are given until the battle ends: the objectives and the score screen, the new-game window
// that follows, and the start menu again. A picture is kept at each step. The rule die is fixed, so the
// battle goes the same way every run; the second turn's clicks leave the computer's first turn time to
// end on a machine drawing sixty frames a second.
TEST_F(StartMenu, AWholeGameIsPlayedFromTheStartMenuToItsEnd)
{
  std::string taps = std::string(" --die ") + kDieState + tap(kStartMenuNewGame, 5) +
                     tap(kNewGameFrance, 12) + tap(kNewGameEasy, 16) + tap(kNewGamePlay, 20) +
                     tap(kObjectivesContinue, 40);
  // France's first turn: two moves and the end of the turn.
  taps += firstTurn(50);
  // France's second turn: the battery's ranged attack, then, once its shot is over, the hussars' charge.
  taps += tap(kBatteryForward, 460) + tap(kBritishLine, 470) + tap(kAttack, 490);
  taps += tap(kHussarsForward, 600) + tap(kBritishLine, 610) + tap(kAttack, 630);
  // The developer's console: opened by its key once the charge is given, the command typed a character
  // a frame, and closed by its key.
  taps += " --key " + std::to_string(kConsoleKey) + "@760 --type 'toggleAITest();@770' --key " +
          std::to_string(kConsoleKey) + "@800";
  // The battle's end: the objectives, the score screen, and the new-game window it leads to, which the
  // player leaves for the start menu.
  taps += tap(kObjectivesContinue, 3050) + tap(kObjectivesContinue, 3100) + tap(kScoreContinue, 3150) +
          tap(kNewGameBack, 3250);
  for (const Step& step : kSteps)
  {
    const std::string path = picturesDir() + "/play-through-" + step.name + ".png";
    std::filesystem::remove(path);
    taps += " --snapshot '" + path + "@" + std::to_string(step.frame) + "'";
  }
  run("play-through", taps + " --frames 3350");
  ASSERT_EQ(status, 0) << log;
  ASSERT_TRUE(read) << picture;

  const std::size_t menu = log.find("Tarvel2D: showing the start menu");
  const std::size_t started = log.find("Starting game: data/scenarios/pack-skirmishes/ridge/state.json");
  const std::size_t britain = log.find("It is now Turn 1, Side 1 phasing");
  const std::size_t secondTurn = log.find("It is now Turn 2, Side 0 phasing");
  // The picture taken after the charge and before the console opens: what the log holds before it
  // happened before the command.
  const std::size_t beforeCommand = log.find("play-through-11-charged.png written");
  const std::size_t britainAgain = log.find("It is now Turn 2, Side 1 phasing");
  const std::size_t thirdTurn = log.find("It is now Turn 3, Side 0 phasing");
  const std::size_t report = log.find("Battle Report");
  ASSERT_NE(menu, std::string::npos) << log;
  ASSERT_NE(started, std::string::npos) << log;
  ASSERT_NE(britain, std::string::npos) << log;
  ASSERT_NE(secondTurn, std::string::npos) << log;
  ASSERT_NE(beforeCommand, std::string::npos) << log;
  ASSERT_NE(britainAgain, std::string::npos) << log;
  ASSERT_NE(thirdTurn, std::string::npos) << log;
  ASSERT_NE(report, std::string::npos) << log;
  EXPECT_LT(menu, started);
  EXPECT_NE(log.find(std::string("the rule die starts from ") + kDieState, started), std::string::npos)
      << log;
  EXPECT_LT(britain, secondTurn);
  EXPECT_LT(secondTurn, beforeCommand);
  EXPECT_LT(beforeCommand, britainAgain);
  EXPECT_LT(thirdTurn, report);
  // Before the command France had no computer player: its orders are the clicks', exactly the two moves
  // and the end of the first turn, and the ranged attack and the charge of the second.
  EXPECT_EQ(ordersBetween(log, started, britain), (std::vector<std::string>{"Move", "Move", "EndTurn"}));
  EXPECT_EQ(ordersBetween(log, secondTurn, beforeCommand),
            (std::vector<std::string>{"RangedAttack", "Charge"}));
  // The computer gave Britain's orders.
  EXPECT_NE(log.find("Dispatched an order: Move", britain), std::string::npos);
  // After the console's command nobody clicked: the computer gave the rest of France's second turn and
  // ended it, and played France's later turns.
  const std::vector<std::string> computerOrders = ordersBetween(log, beforeCommand, britainAgain);
  ASSERT_GE(computerOrders.size(), 2u) << log.substr(beforeCommand, britainAgain - beforeCommand);
  EXPECT_EQ(computerOrders.back(), "EndTurn");
  EXPECT_FALSE(ordersBetween(log, thirdTurn, log.find("It is now Turn 3, Side 1 phasing")).empty()) << log;
  // The battle was scored for the player's side, France.
  EXPECT_NE(log.find("localUserOutcome=", report), std::string::npos) << log.substr(report);
  EXPECT_NE(log.find("localUserIndex=0", report), std::string::npos) << log.substr(report);
  // Back at the start menu.
  EXPECT_TRUE(isMenuButtonBlue(shot.at(362, 268)));
  // The start menu's music played before the battle, and the score screen's after its report.
  const std::size_t menuMusic = log.find("MusicPlayer: Playing ");
  ASSERT_NE(menuMusic, std::string::npos) << log;
  EXPECT_LT(menuMusic, started);
  EXPECT_NE(log.find("music/march.mp3", menuMusic), std::string::npos);
  const std::size_t victoryMusic = log.find("music/victory.mp3", report);
  const std::size_t defeatMusic = log.find("music/defeat.mp3", report);
  EXPECT_TRUE(victoryMusic != std::string::npos || defeatMusic != std::string::npos) << log.substr(report);

  // A picture of each step, each unlike the one before it.
  Picture previous;
  for (const Step& step : kSteps)
  {
    SCOPED_TRACE(step.name);
    const std::string path = picturesDir() + "/play-through-" + step.name + ".png";
    Picture current;
    ASSERT_TRUE(readPicture(path, current)) << path;
    EXPECT_EQ(current.width, 1024);
    EXPECT_EQ(current.height, 768);
    EXPECT_TRUE(current.rgba != previous.rgba) << "the same picture as the step before";
    previous = std::move(current);
  }
  // The objectives that greet the player state the scenario's objective in the first row, inside the
  // window's panel.
  Picture objectives;
  ASSERT_TRUE(readPicture(picturesDir() + "/play-through-04-objectives.png", objectives));
  const auto letters = [](const std::array<int, 4>& c) { return c[0] > 200 && c[1] > 190 && c[2] > 160; };
  EXPECT_GT(pixelsWhere(objectives, 290, 810, 226, 270, letters), 150);
  // The first is the start menu; the console's shows the typed command's white letters at its left.
  Picture first;
  ASSERT_TRUE(readPicture(picturesDir() + "/play-through-01-start-menu.png", first));
  EXPECT_TRUE(isMenuButtonBlue(first.at(362, 268)));
  const std::vector<std::string> unexpected = unexpectedWarnings(log);
  EXPECT_TRUE(unexpected.empty()) << unexpected.size()
                                  << " unexpected lines, the first: " << unexpected.front();
}

// --ai-test given at the start menu holds for the game started from it: the computer plays France from
// the first turn, orders and the end of the turn given without a click on the map.
TEST_F(StartMenu, TheAITestModeGivenAtStartUpPlaysTheFirstGameStarted)
{
  const std::string taps = tap(kStartMenuNewGame, 5) + tap(kNewGameFrance, 12) + tap(kNewGameEasy, 16) +
                           tap(kNewGamePlay, 20) + tap(kObjectivesContinue, 40);
  for (const bool on : {false, true})
  {
    SCOPED_TRACE(on);
    run(on ? "ai-test-from-menu" : "no-ai-test-from-menu",
        std::string(on ? "--ai-test on " : "") + taps + " --frames 500");
    ASSERT_EQ(status, 0) << log;
    const std::size_t started = log.find("Starting game: data/scenarios/pack-skirmishes/ridge/state.json");
    ASSERT_NE(started, std::string::npos) << log;
    const std::size_t britain = log.find("It is now Turn 1, Side 1 phasing");
    const std::size_t franceOrder = log.find("Dispatched an order:", started);
    if (on)
    {
      ASSERT_NE(britain, std::string::npos) << log;
      EXPECT_LT(franceOrder, britain);
    }
    else
    {
      // Without the mode the computer waits for the player.
      EXPECT_EQ(britain, std::string::npos) << log;
      EXPECT_EQ(franceOrder, std::string::npos) << log;
    }
  }
}

} // namespace
