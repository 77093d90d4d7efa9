// The battle menu as the player meets it in the program: Escape and the top bar's Menu button open it
// over the ridge skirmish; from it a game is saved into a slot, the battle is left for the start menu,
// and the slot loaded there is the same battle (saved again into another slot from the loaded battle,
// the two slot files are the same). Settings and help open from it and close back to it. A config.json
// that cannot be read is kept beside as config.json.damaged, byte for byte, and the player is told on
// the start menu. Needs a display (scripts/test.sh starts Xvfb when none is set).
#include "tests/app/ProgramRun.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <array>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace
{

using namespace apptests;

// Window points (1024 x 768, drawn one to one) of what the checks click.
constexpr const char* kTopBarMenu = "928,24";
constexpr const char* kMenuResume = "512,236";
constexpr const char* kMenuSave = "512,300";
constexpr const char* kMenuLoad = "512,364";
constexpr const char* kMenuSettings = "512,428";
constexpr const char* kMenuHelp = "512,492";
constexpr const char* kMenuLeave = "512,556";
constexpr const char* kSlot1 = "262,208";
constexpr const char* kSlot2 = "262,312";
constexpr const char* kSettingsClose = "848,598";
constexpr const char* kHelpClose = "512,708";
constexpr const char* kStartMenuLoad = "362,388";
const int kEscapeKey = keyCode("escape");

std::string snapshot(const std::string& name, int frame)
{
  const std::string path = picturesDir() + "/battle-menu-" + name + ".png";
  std::filesystem::remove(path);
  return " --snapshot '" + path + "@" + std::to_string(frame) + "'";
}

bool readSnapshot(const std::string& name, Picture& picture)
{
  return readPicture(picturesDir() + "/battle-menu-" + name + ".png", picture);
}

// Runs the program as runProgram does, but keeps its home folder (its saves and settings) for the check
// to read; the folder is removed when the object goes.
class KeptHome
{
public:
  KeptHome()
      : home_(std::filesystem::temp_directory_path() /
              ("tarvel-battle-menu-" + std::to_string(getpid()) + "-" + std::to_string(++count_)))
  {
    std::filesystem::remove_all(home_);
    std::filesystem::create_directories(library());
  }
  ~KeptHome() { std::filesystem::remove_all(home_); }
  KeptHome(const KeptHome&) = delete;
  KeptHome& operator=(const KeptHome&) = delete;

  std::filesystem::path library() const { return libraryIn(home_); }

  // Each run starts from the settings given.
  int run(const std::string& arguments, const std::string& log, const std::string& settings) const
  {
    std::ofstream(library() / "config.json") << settings;
    return runProgramIn(home_, arguments, log, nullptr);
  }

private:
  static inline int count_ = 0;
  std::filesystem::path home_;
};

// Pixels of the battle map's open ground.
int countGround(const Picture& shot)
{
  int count = 0;
  for (int y = 0; y < shot.height; ++y)
    for (int x = 0; x < shot.width; ++x)
      count += isOpenGround(shot.at(x, y)) ? 1 : 0;
  return count;
}

using BattleMenu = ProgramTest;

TEST_F(BattleMenu, ASavedBattleLeftAndLoadedFromTheStartMenuIsTheSameBattle)
{
  std::string steps = kRidge + tap(kObjectivesContinue, 5);
  // Escape opens the menu; Save game, slot 1: both windows close, back on the battle.
  steps += key(kEscapeKey, 30) + snapshot("menu", 36) + tap(kMenuSave, 40) + snapshot("save-window", 46) +
           tap(kSlot1, 50) + snapshot("saved", 56);
  // The top bar's Menu, Leave battle: the start menu; its Load game, slot 1.
  steps += tap(kTopBarMenu, 60) + tap(kMenuLeave, 66) + snapshot("left", 72) + tap(kStartMenuLoad, 76) +
           snapshot("load-window", 82) + tap(kSlot1, 86);
  // The loaded battle greets with its objectives; then it is saved again into slot 2.
  steps += tap(kObjectivesContinue, 124) + snapshot("loaded", 128) + tap(kTopBarMenu, 130) +
           tap(kMenuSave, 136) + tap(kSlot2, 142) + " --frames 150 --screenshot '" + picturesDir() +
           "/battle-menu-end.png'";
  KeptHome home;
  const std::string log = picturesDir() + "/battle-menu-save-load.log";
  const int status = home.run(steps, log, kWindowSettings);
  const std::string text = readText(log);
  ASSERT_EQ(status, 0) << text;

  const std::filesystem::path saves = home.library() / "savedgames";
  const std::string first = readText((saves / "save_local_1.json").string());
  const std::string second = readText((saves / "save_local_2.json").string());
  ASSERT_FALSE(first.empty()) << text;
  ASSERT_FALSE(second.empty()) << text;
  EXPECT_EQ(first, second) << "the loaded battle is the one saved";
  EXPECT_NE(first.find("\"originalstate\""), std::string::npos);
  EXPECT_NE(text.find("Loading saved game: savedgames/save_local_1.json"), std::string::npos) << text;
  EXPECT_EQ(text.find("Game already loaded."), std::string::npos) << text;

  // What the player saw: the menu's buttons, the battle again after the save (its green ground), the
  // start menu after leaving, the load window's filled first slot, and the loaded battle.
  Picture menu, saved, left, loadWindow, loaded;
  ASSERT_TRUE(readSnapshot("menu", menu));
  ASSERT_TRUE(readSnapshot("saved", saved));
  ASSERT_TRUE(readSnapshot("left", left));
  ASSERT_TRUE(readSnapshot("load-window", loadWindow));
  ASSERT_TRUE(readSnapshot("loaded", loaded));
  EXPECT_TRUE(isButtonBlue(menu.at(512, 236))) << "Resume";
  EXPECT_TRUE(isButtonBlue(menu.at(512, 556))) << "Leave battle";
  EXPECT_FALSE(isButtonBlue(saved.at(512, 236)));
  EXPECT_GT(countGround(saved), 1000);
  EXPECT_TRUE(isButtonBlue(left.at(362, 268))) << "the start menu's New game button";
  EXPECT_TRUE(isButtonBlue(loadWindow.at(262, 190))) << "slot 1 holds a game: its button is enabled";
  EXPECT_FALSE(isButtonBlue(loadWindow.at(262, 294))) << "slot 2 is empty: its button is disabled";
  EXPECT_GT(countGround(loaded), 1000);
}

// The tinted pixels of the ground about a hex's middle (a window point): a marked hex has its ground
// tinted all round the unit on it, an unmarked one none.
int tintedAbout(const Picture& shot, std::array<int, 2> middle)
{
  int count = 0;
  for (int y = middle[1] - 25; y < middle[1] + 25; ++y)
    for (int x = middle[0] - 32; x < middle[0] + 32; ++x)
      count += isTintedGround(shot.at(x, y)) ? 1 : 0;
  return count;
}

// A loaded battle marks the player's units that can still act as the saved battle did. One French unit
// moves (it has acted: its mark goes) and the others have not; the battle is saved, left for the start
// menu and loaded there by clicks, and the same hexes are marked as before the save; so too when the
// program is started again and the slot loaded from its first start menu.
// A battle won while the menu is open (from the developer's console over it), left by the menu's Leave
// battle before its closing objectives come up: the battle goes on to its result, as their Continue
// leads, and the victory is kept in the player's scores; the objectives, whose pause was cut short, do
// not open over the result afterwards. Leave battle took the player to the start menu before, the
// victory never told nor kept. The program counts the objectives' pause in frames (120 after the end),
// so the taps at fixed frames fall inside it on any machine.
TEST_F(BattleMenu, LeaveBattleBetweenTheEndAndTheObjectivesLeadsToTheResult)
{
  const int console = keyCode("`");
  std::string steps = kRidge + tap(kObjectivesContinue, 5) + tap(kTopBarMenu, 30) + snapshot("won-menu", 36) +
                      key(console, 40) + type("victory(0);", 46) + key(console, 70) + tap(kMenuLeave, 80) +
                      snapshot("won-left", 150) + " --frames 300 --screenshot '" + picturesDir() +
                      "/battle-menu-won-end.png'";
  KeptHome home;
  const std::string log = picturesDir() + "/battle-menu-won-left.log";
  const int status = home.run(steps, log, kWindowSettings);
  const std::string text = readText(log);
  ASSERT_EQ(status, 0) << text;
  const std::size_t won = text.find("Status line: The game is over.");
  ASSERT_NE(won, std::string::npos) << "the console's victory ended the battle\n" << text;
  const std::size_t left = text.find("Leaving a finished battle through its result", won);
  ASSERT_NE(left, std::string::npos) << text;
  EXPECT_NE(text.find("localUserOutcome=Victory", left), std::string::npos) << text;
  EXPECT_NE(readText((home.library() / "local-scores.json").string()).find("ridge"), std::string::npos)
      << "the victory is kept in the scores";

  Picture menu, after, end;
  ASSERT_TRUE(readSnapshot("won-menu", menu));
  ASSERT_TRUE(readSnapshot("won-left", after));
  ASSERT_TRUE(readPicture(picturesDir() + "/battle-menu-won-end.png", end));
  EXPECT_TRUE(isButtonBlue(menu.at(512, 556))) << "Leave battle";
  // The Victory window's Continue stands where the score screens have it, then and at the end, with no
  // objectives window over it.
  for (const Picture* shot : {&after, &end})
  {
    EXPECT_TRUE(isButtonBlue(shot->at(632, 508))) << "the Victory window's Continue";
    EXPECT_FALSE(isButtonBlue(shot->at(512, 567))) << "the objectives' Continue";
  }
}

TEST_F(BattleMenu, ALoadedBattleMarksTheUnitsThatCanStillActAsTheSavedOneDid)
{
  // Window points of the French unit at the ridge's north-west corner, the open hex east of it where it
  // moves, and the three units that stay, each in its hex's middle.
  constexpr std::array<int, 2> kMover{338, 318};
  constexpr std::array<int, 2> kMoved{438, 318};
  const std::array<std::array<int, 2>, 3> kStaying{{{438, 449}, {388, 514}, {488, 514}}};
  const auto point = [](std::array<int, 2> p) { return std::to_string(p[0]) + "," + std::to_string(p[1]); };
  const auto end = [](const std::string& name, int frame)
  {
    return " --frames " + std::to_string(frame) + " --screenshot '" + picturesDir() + "/battle-menu-" + name +
           ".png'";
  };

  // The objectives and the first orders' banner put away, the unit is clicked and sent east.
  std::string steps = kRidge + tap(kObjectivesContinue, 5) + tap("512,120", 10) +
                      snapshot("marks-start", 13) + tap(point(kMover), 15) + tap(point(kMoved), 20) +
                      snapshot("marks-saved", 70);
  // The top bar's Menu, Save game, slot 1; the Menu again, Leave battle; the start menu's Load game,
  // slot 1; the loaded battle's objectives put away.
  steps += tap(kTopBarMenu, 75) + tap(kMenuSave, 81) + tap(kSlot1, 87) + tap(kTopBarMenu, 95) +
           tap(kMenuLeave, 101) + tap(kStartMenuLoad, 111) + tap(kSlot1, 121) +
           tap(kObjectivesContinue, 160) + snapshot("marks-loaded", 170) +
           snapshot("marks-loaded-later", 190) + end("marks-left", 195);
  KeptHome home;
  const std::string log = picturesDir() + "/battle-menu-marks.log";
  int status = home.run(steps, log, kWindowSettings);
  std::string text = readText(log);
  ASSERT_EQ(status, 0) << text;
  ASSERT_NE(text.find("Dispatched an order: Move"), std::string::npos) << text;
  ASSERT_NE(text.find("Loading saved game: savedgames/save_local_1.json"), std::string::npos) << text;
  // The program again, in the same home: the start menu's Load game, slot 1.
  steps = tap(kStartMenuLoad, 20) + tap(kSlot1, 30) + tap(kObjectivesContinue, 70) +
          snapshot("marks-restarted", 80) + end("marks-restarted-end", 85);
  status = home.run(steps, log, kWindowSettings);
  text = readText(log);
  ASSERT_EQ(status, 0) << text;
  ASSERT_NE(text.find("Loading saved game: savedgames/save_local_1.json"), std::string::npos) << text;

  Picture start, saved, loaded, later, restarted;
  ASSERT_TRUE(readSnapshot("marks-start", start));
  ASSERT_TRUE(readSnapshot("marks-saved", saved));
  ASSERT_TRUE(readSnapshot("marks-loaded", loaded));
  ASSERT_TRUE(readSnapshot("marks-loaded-later", later));
  ASSERT_TRUE(readSnapshot("marks-restarted", restarted));
  // At the start every French unit can act, the one that moves too.
  EXPECT_GT(tintedAbout(start, kMover), 600);
  EXPECT_EQ(tintedAbout(start, kMoved), 0);
  // In the battle as saved and as loaded (twice a moment apart, the marks pulsing, and after a restart):
  // the moved unit and the hex it left unmarked, the units that stayed marked.
  const struct
  {
    const char* what;
    const Picture* shot;
  } battles[] = {
      {"saved", &saved}, {"loaded", &loaded}, {"loaded, later", &later}, {"restarted", &restarted}};
  for (const auto& battle : battles)
  {
    EXPECT_EQ(tintedAbout(*battle.shot, kMover), 0) << battle.what << ": the hex the unit left";
    EXPECT_EQ(tintedAbout(*battle.shot, kMoved), 0) << battle.what << ": the unit that acted";
    for (const std::array<int, 2>& unit : kStaying)
      EXPECT_GT(tintedAbout(*battle.shot, unit), 600)
          << battle.what << ": the unit at " << point(unit) << " can still act";
  }
}

// Each entry of the menu: Resume closes it; Settings, Help and Load game open their windows above it,
// and closing them (by their buttons or Escape) comes back to it; Escape closes the menu itself.
TEST_F(BattleMenu, EachEntryOpensItsWindowAndComesBackToTheMenu)
{
  std::string steps = kRidge + tap(kObjectivesContinue, 5);
  steps += tap(kTopBarMenu, 20) + tap(kMenuResume, 26) + snapshot("resumed", 32);
  steps += key(kEscapeKey, 36) + tap(kMenuSettings, 42) + snapshot("settings", 48) + tap(kSettingsClose, 52) +
           snapshot("back-from-settings", 58);
  steps += tap(kMenuHelp, 62) + snapshot("help", 70) + tap(kHelpClose, 74) + snapshot("back-from-help", 80);
  steps += tap(kMenuLoad, 84) + snapshot("load", 90) + key(kEscapeKey, 94) + snapshot("back-from-load", 100);
  steps +=
      key(kEscapeKey, 104) + " --frames 112 --screenshot '" + picturesDir() + "/battle-menu-escaped.png'";
  const std::string log = picturesDir() + "/battle-menu-entries.log";
  const int status = runProgram(steps, log);
  const std::string text = readText(log);
  ASSERT_EQ(status, 0) << text;

  Picture resumed, settings, backFromSettings, help, backFromHelp, load, backFromLoad, escaped;
  ASSERT_TRUE(readSnapshot("resumed", resumed));
  ASSERT_TRUE(readSnapshot("settings", settings));
  ASSERT_TRUE(readSnapshot("back-from-settings", backFromSettings));
  ASSERT_TRUE(readSnapshot("help", help));
  ASSERT_TRUE(readSnapshot("back-from-help", backFromHelp));
  ASSERT_TRUE(readSnapshot("load", load));
  ASSERT_TRUE(readSnapshot("back-from-load", backFromLoad));
  ASSERT_TRUE(readPicture(picturesDir() + "/battle-menu-escaped.png", escaped));
  EXPECT_GT(countGround(resumed), 1000) << "Resume: the battle";
  EXPECT_TRUE(isButtonBlue(settings.at(848, 598))) << "the settings window's Close";
  EXPECT_TRUE(isButtonBlue(help.at(512, 708))) << "the help window's Close";
  EXPECT_TRUE(isButtonBlue(load.at(512, 628))) << "the load window's Cancel";
  for (const Picture* menu : {&backFromSettings, &backFromHelp, &backFromLoad})
  {
    EXPECT_TRUE(isButtonBlue(menu->at(512, 236))) << "the menu's Resume";
    EXPECT_TRUE(isButtonBlue(menu->at(512, 556))) << "the menu's Leave battle";
  }
  EXPECT_GT(countGround(escaped), 1000) << "Escape closed the menu: the battle";
  EXPECT_FALSE(isButtonBlue(escaped.at(512, 236)));
}

// A config.json cut short moves aside as config.json.damaged, as it was; the program starts on the
// defaults, writes its own config.json, and tells the player once on the start menu.
TEST_F(BattleMenu, ADamagedSettingsFileIsKeptBesideAndThePlayerIsTold)
{
  const std::string damaged = R"({"screen-res": "1024x768", "full-screen": "0", "music-enabled": "0",)";
  KeptHome home;
  const std::string log = picturesDir() + "/battle-menu-damaged-config.log";
  const std::string picture = picturesDir() + "/battle-menu-damaged-config.png";
  std::filesystem::remove(picture);
  const int status = home.run("--frames 20 --screenshot '" + picture + "'", log, damaged);
  const std::string text = readText(log);
  ASSERT_EQ(status, 0) << text;
  EXPECT_EQ(readText((home.library() / "config.json.damaged").string()), damaged);
  const std::string written = readText((home.library() / "config.json").string());
  EXPECT_NE(written, damaged);
  EXPECT_NE(written.find("\"last-run-version\""), std::string::npos) << written;
  EXPECT_NE(text.find("Config: kept the damaged settings file as"), std::string::npos) << text;
  // The message window over the start menu (in the default window, which the settings no longer size):
  // its OK button (the message layout's 512,294; read left of its caption), where the start menu has
  // none.
  Picture shot;
  ASSERT_TRUE(readPicture(picture, shot));
  const Placement at = Placement::inWindow(shot.width, shot.height);
  EXPECT_TRUE(isButtonBlue(shot.at(at.x(452.0f), at.y(294.0f)))) << "the message window's OK";
}

} // namespace
