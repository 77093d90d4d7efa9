// What a start tells the player of the files it found in their folder, as a player meets it: a start with
// two damaged files (the settings and the autosave, nested too deep or cut short) says both, one after the
// other, each closed by its OK, and leaves the start menu working; and a start with a relative HOME reads
// the settings where it writes them, keeps them, and keeps a damaged file aside. Driven through the window
// system's own events on a display of its own, each click once the window shows what it clicks. Needs
// Xvfb, xdotool and ImageMagick's import.
#include "tests/app/ProgramRun.h"
#include "tests/app/WindowSystemDriving.h"
#include "tests/support/DeepJson.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <ostream>
#include <string>

namespace
{
namespace startnotices
{

using namespace apptests;
using namespace apptests::driving;

// Window points (1024 x 768, drawn one to one): the message's OK, the start menu's Resume and its New
// game.
constexpr const char* kMessageOk = "512,474";
constexpr int kResumeX = 362;
constexpr int kResumeY = 208;

bool messageShown(const Picture& shown)
{
  return shown.width == 1024 && isButtonBlue(shown.at(512, 474));
}
bool startMenuAlone(const Picture& shown)
{
  return shown.width == 1024 && isButtonBlue(shown.at(362, 268)) && !isButtonBlue(shown.at(512, 474));
}

// What is damaged in each file of a start.
struct TwoDamagedFiles
{
  const char* name;
  std::string settings;
  std::string autosave;
};

void PrintTo(const TwoDamagedFiles& files, std::ostream* out)
{
  *out << files.name;
}

class StartNotices : public WindowSystemTest, public ::testing::WithParamInterface<TwoDamagedFiles>
{
protected:
  // The words of the message in the picture, read from its panel alone: over the dimmed window below it
  // the recogniser takes the page for that one.
  std::string messageWords(const std::string& shot)
  {
    const std::string panel = pictureOf(shot + "-panel");
    EXPECT_EQ(runTool("convert '" + pictureOf(shot) + "' -crop 480x280+272+244 +repage '" + panel + "'"), 0);
    return recognisedText(panel);
  }

  // Waits for the notice of the title to be told, then for the window to show it; its words are read
  // where a recogniser is installed.
  void awaitNotice(RunningProgram& program, const std::string& name, const std::string& shot,
                   const std::string& title, const std::string& word)
  {
    ASSERT_TRUE(program.waitForLog("StartMenuController: telling the player \"" + title + "\""))
        << "the notice \"" << title << "\" was not told\n"
        << tailOfLog(name);
    // The line is written as the notice opens: the frames drawn after it show it.
    ASSERT_TRUE(program.drawsFrames(2));
    Picture picture;
    ASSERT_NO_FATAL_FAILURE(awaitScreen(program, shot, "the message's OK", messageShown, picture));
    if (!haveTextRecogniser())
      return;
    const std::string read = messageWords(shot);
    EXPECT_NE(read.find(title), std::string::npos) << read << "\n" << pictureOf(shot);
    EXPECT_NE(read.find(word), std::string::npos) << read << "\n" << pictureOf(shot);
  }
};

TEST_P(StartNotices, ADamagedSettingsFileAndADamagedAutosaveAreBothToldOneAfterTheOther)
{
  const TwoDamagedFiles& files = GetParam();
  // The defaults fill the display: the window is 1024 x 768 as the checks' windows are.
  OwnDisplay display(1024, 768);
  ASSERT_TRUE(display.running());
  std::filesystem::create_directories(libraryIn(home) / "savedgames");
  std::ofstream(libraryIn(home) / "config.json") << files.settings;
  std::ofstream(autosave()) << files.autosave;

  const std::string name = std::string("two-damaged-") + files.name;
  RunningProgram program(home, "", logOf(name));
  ASSERT_NO_FATAL_FAILURE(waitUntilShown(program, name, "the start menu's first frame"));
  ASSERT_NO_FATAL_FAILURE(
      awaitNotice(program, name, name + "-settings", "Settings reset", "config.json.damaged"));
  program.click(kMessageOk);
  ASSERT_NO_FATAL_FAILURE(
      awaitNotice(program, name, name + "-autosave", "Cannot load", "autosave.json.damaged"));
  program.click(kMessageOk);

  Picture picture;
  ASSERT_NO_FATAL_FAILURE(awaitScreen(program, name + "-after", "the start menu", startMenuAlone, picture));
  EXPECT_FALSE(isButtonBlue(picture.at(kResumeX, kResumeY)))
      << "Resume is not offered on the damaged autosave: " << pictureOf(name + "-after");
  ASSERT_TRUE(program.close());
  EXPECT_EQ(program.exitStatus, 0) << tailOfLog(name);
  EXPECT_EQ(countInLog(logOf(name), "StartMenuController: telling the player"), 2) << tailOfLog(name);
  EXPECT_EQ(readText((libraryIn(home) / "config.json.damaged").string()), files.settings);
  EXPECT_EQ(readText(autosave().string() + ".damaged"), files.autosave);
  EXPECT_FALSE(std::filesystem::exists(autosave()));
}

INSTANTIATE_TEST_SUITE_P(
    DeepOrCut, StartNotices,
    ::testing::Values(TwoDamagedFiles{"deep-settings-cut-autosave",
                                      R"({"screen-res": "1024x768", "x": )" +
                                          testsupport::nestedArrays(300000) + "}",
                                      R"({"version": 3, "entities": [1, {"pos": [2,)"},
                      TwoDamagedFiles{"cut-settings-deep-autosave", R"({"screen-res": "1024x768", "full-scr)",
                                      R"({"x": )" + testsupport::nestedArrays(300000) + "}"}),
    [](const ::testing::TestParamInfo<TwoDamagedFiles>& info)
    {
      std::string name = info.param.name;
      std::replace(name.begin(), name.end(), '-', '_');
      return name;
    });

// A HOME given relative to the working folder: the program writes its folder there, and reads its
// settings from there too. Sound settings hold (the window they ask for, the music switched off), and a
// damaged file is kept aside there, as with any HOME.
class RelativeHome : public ProgramTest
{
protected:
  void TearDown() override { std::filesystem::remove_all(working); }

  // Runs the program for some frames in the working folder with HOME=home (and no XDG_DATA_HOME); its
  // exit status, log and last picture are kept as a run's are.
  void runInWorkingFolder(const std::string& name)
  {
    picture = picturesDir() + "/" + name + ".png";
    logPath = picturesDir() + "/" + name + ".log";
    std::filesystem::remove(picture);
    const std::string command =
        "cd '" + working.string() + "' && env -u XDG_DATA_HOME HOME=home BUNDLE_DIR='" + TARVEL_BUNDLE_DIR +
        "/' ALSOFT_DRIVERS=null LIBGL_ALWAYS_SOFTWARE=1 " +
        "ASAN_OPTIONS=detect_leaks=0 '" TARVEL_PROGRAM "' --frames 20 --screenshot '" + picture + "' > '" +
        logPath + "' 2>&1";
    status = runTool(command);
    log = readText(logPath);
    read = readPicture(picture, shot);
  }
  std::filesystem::path library() const
  {
    return working / "home" / ".local" / "share" / "Tarvel2D" / "Library";
  }

  std::filesystem::path working =
      std::filesystem::temp_directory_path() / ("tarvel-relative-home-" + std::to_string(getpid()));
};

TEST_F(RelativeHome, TheSettingsAreReadWhereTheyAreWrittenAndADamagedFileIsKeptAside)
{
  std::filesystem::remove_all(working);
  std::filesystem::create_directories(library());
  std::ofstream(library() / "config.json")
      << R"({"screen-res": "1024x768", "full-screen": "0", "music-enabled": "0"})";
  runInWorkingFolder("relative-home");
  ASSERT_EQ(status, 0) << log.substr(0, 4000);
  EXPECT_EQ(log.find("Config:"), std::string::npos) << log;
  // The window the settings ask for, not the defaults' full screen.
  ASSERT_TRUE(read) << picture;
  EXPECT_EQ(shot.width, 1024) << picture;
  EXPECT_EQ(shot.height, 768) << picture;
  const std::string kept = readText((library() / "config.json").string());
  EXPECT_NE(kept.find(R"("music-enabled": "0")"), std::string::npos) << kept;
  EXPECT_NE(kept.find(R"("screen-res": "1024x768")"), std::string::npos) << kept;

  const std::string cut = R"({"screen-res": "1024x768", "full-screen": "0", "music-ena)";
  std::ofstream(library() / "config.json") << cut;
  runInWorkingFolder("relative-home-damaged");
  ASSERT_EQ(status, 0) << log.substr(0, 4000);
  EXPECT_NE(log.find("Config: Error parsing 'home/.local/share/Tarvel2D/Library/config.json'"),
            std::string::npos)
      << log;
  EXPECT_EQ(readText((library() / "config.json.damaged").string()), cut);
  ASSERT_TRUE(read) << picture;
  if (haveTextRecogniser())
  {
    const std::string words = recognisedText(picture);
    EXPECT_NE(words.find("config.json.damaged"), std::string::npos) << words;
  }
}

} // namespace startnotices
} // namespace
