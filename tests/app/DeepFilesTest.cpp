// Files in the player's folder nested far deeper than any the program writes, or starting with a stray
// byte (a tool or a disk fault wrote them): the settings at start-up, a save slot in the Load game
// window, the autosave the start menu offers to resume and an army file in the armies list. The
// program starts and goes on each time, says what it could not read, keeps the settings and the
// autosave aside, and the next start is quiet. Needs a display (scripts/test.sh starts Xvfb when none
// is set).
#include "tests/app/ProgramRun.h"
#include "tests/support/DeepJson.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

namespace
{
namespace deepfiles
{

using namespace apptests;

// Window points (1024 x 768, drawn one to one): the start menu's Load game and Armies, the load
// window's first slot and Cancel.
constexpr const char* kStartMenuLoad = "362,388";
constexpr const char* kStartMenuArmies = "362,508";
constexpr const char* kSlot1 = "262,208";
constexpr const char* kLoadCancel = "512,628";
// The message's OK, and the armies list's first row's Delete.
constexpr const char* kMessageOk = "512,474";
constexpr const char* kFirstRowDelete = "806,157";

// 300,000 arrays inside a member of an object.
std::string deepObject(const std::string& before)
{
  return "{" + before + "\"x\": " + testsupport::nestedArrays(300000) + "}";
}

class DeepFiles : public ProgramTest
{
protected:
  void TearDown() override { std::filesystem::remove_all(home); }

  // A home whose settings give the 1024 x 768 window, with the file written at its place.
  void prepareHomeWith(const std::filesystem::path& relative, const std::string& text)
  {
    std::filesystem::remove_all(home);
    std::filesystem::create_directories((libraryIn(home) / relative).parent_path());
    std::ofstream(libraryIn(home) / "config.json") << kWindowSettings;
    std::ofstream(libraryIn(home) / relative) << text;
  }

  std::filesystem::path home =
      std::filesystem::temp_directory_path() / ("tarvel-deep-files-" + std::to_string(getpid()));
};

TEST_F(DeepFiles, DeepSettingsAreSaidOnceAndKeptAsideAndTheNextStartIsQuiet)
{
  OwnDisplay display(1024, 768);
  ASSERT_TRUE(display.running());
  std::filesystem::remove_all(home);
  const std::string deep = deepObject(R"("screen-res": "1024x768", "full-screen": "0", )");
  runInTakingSnapshots(home, "deep-settings", "--frames 20", {}, deep.c_str());
  ASSERT_EQ(status, 0) << log.substr(0, 4000);
  EXPECT_NE(log.find("config.json' nests deeper than 256 levels"), std::string::npos) << log;
  EXPECT_NE(log.find("showing the start menu"), std::string::npos) << log;
  EXPECT_EQ(readText((libraryIn(home) / "config.json.damaged").string()), deep);
  ASSERT_TRUE(read) << picture;
  if (haveTextRecogniser())
  {
    const std::string words = recognisedText(picture);
    EXPECT_NE(words.find("could not be read"), std::string::npos) << words;
    EXPECT_NE(words.find("config.json.damaged"), std::string::npos) << words;
  }

  runIn(home, "deep-settings-again", "--frames 20");
  ASSERT_EQ(status, 0) << log;
  EXPECT_EQ(log.find("Config:"), std::string::npos) << log;
  EXPECT_FALSE(std::filesystem::exists(libraryIn(home) / "config.json.damaged-1"));
  if (read && haveTextRecogniser())
  {
    const std::string words = recognisedText(picture);
    EXPECT_EQ(words.find("could not be read"), std::string::npos) << words;
  }
}

// The autosave is read as the start menu opens: set aside and said there, and Resume is not offered on a
// file that cannot be read; the next start is quiet.
TEST_F(DeepFiles, ADeepAutosaveIsSetAsideAndSaidAtTheStartMenu)
{
  const std::string deep = deepObject("");
  prepareHomeWith("savedgames/autosave.json", deep);
  runInTakingSnapshots(home, "deep-autosave", "--frames 20", {});
  ASSERT_EQ(status, 0) << log.substr(0, 4000);
  EXPECT_NE(log.find("Session: 'autosave.json' nests deeper than 256 levels"), std::string::npos) << log;
  EXPECT_NE(log.find("The autosave cannot be read"), std::string::npos) << log;
  EXPECT_FALSE(std::filesystem::exists(libraryIn(home) / "savedgames" / "autosave.json"));
  EXPECT_EQ(readText((libraryIn(home) / "savedgames" / "autosave.json.damaged").string()), deep);
  ASSERT_TRUE(read) << picture;
  if (haveTextRecogniser())
  {
    const std::string words = recognisedText(picture);
    EXPECT_NE(words.find("nests deeper than 256 levels"), std::string::npos) << words;
    EXPECT_NE(words.find("autosave.json.damaged"), std::string::npos) << words;
  }

  runIn(home, "deep-autosave-again", "--frames 20");
  ASSERT_EQ(status, 0) << log;
  EXPECT_EQ(log.find("cannot be read"), std::string::npos) << log;
  EXPECT_FALSE(std::filesystem::exists(libraryIn(home) / "savedgames" / "autosave.json.damaged-1"));
}

// An autosave that starts with a stray byte of a byte-order mark (a lone 0xBF before the text) is as
// damaged as a deep one: set aside and said at the start menu, with no Resume offered on it.
TEST_F(DeepFiles, AnAutosaveStartingWithAStrayByteIsSetAsideAndSaidAtTheStartMenu)
{
  const std::string stray = "\xBF{\"x\": 1}";
  prepareHomeWith("savedgames/autosave.json", stray);
  runInTakingSnapshots(home, "stray-autosave", "--frames 20", {});
  ASSERT_EQ(status, 0) << log.substr(0, 4000);
  EXPECT_NE(log.find("The autosave cannot be read"), std::string::npos) << log;
  EXPECT_FALSE(std::filesystem::exists(libraryIn(home) / "savedgames" / "autosave.json"));
  EXPECT_EQ(readText((libraryIn(home) / "savedgames" / "autosave.json.damaged").string()), stray);
  ASSERT_TRUE(read) << picture;
  if (haveTextRecogniser())
  {
    const std::string words = recognisedText(picture);
    EXPECT_NE(words.find("autosave.json.damaged"), std::string::npos) << words;
  }
}

// The Load game window reads each slot's summary as it opens: a slot nested too deep is told as one that
// cannot be read, and the window works on (its Cancel closes it). The player's slot stays as it was.
TEST_F(DeepFiles, ALoadWindowWithADeepSlotOpensAndClosesAndTheSlotStays)
{
  const std::string deep = deepObject("");
  prepareHomeWith("savedgames/save_local_1.json", deep);
  const std::string taps = tap(kStartMenuLoad, 6) + tap(kSlot1, 16) + tap(kLoadCancel, 26) + " --frames 34";
  runInTakingSnapshots(home, "deep-slot", taps, {14, 24});
  ASSERT_EQ(status, 0) << log.substr(0, 4000);
  EXPECT_NE(log.find("save_local_1.json' nests deeper than 256 levels"), std::string::npos) << log;
  EXPECT_EQ(readText((libraryIn(home) / "savedgames" / "save_local_1.json").string()), deep);
  ASSERT_TRUE(shots.count(14) != 0 && shots[14].width == 1024) << snapshotPath("deep-slot", 14);
  EXPECT_TRUE(isButtonBlue(shots[14].at(512, 628)))
      << "the load window is open: " << snapshotPath("deep-slot", 14);
  ASSERT_TRUE(read) << picture;
  EXPECT_FALSE(isButtonBlue(shot.at(512, 628))) << "the load window closed: " << picture;
}

// The armies list reads every army file as it opens: one nested too deep is kept aside, its row says it
// was set aside, offers no Delete, and the player is told where the file went; the list works on; at the
// next visit it lists no such army.
TEST_F(DeepFiles, TheArmiesListWithADeepArmyFileSaysItOnceAndKeepsItAside)
{
  const std::string deep = R"({"spec": "napoleonic/french-corps", "maxPointsSize": 60, "state": )" +
                           testsupport::nestedArrays(300000) + "}";
  prepareHomeWith("armies/deep.json", deep);
  // The notice at frame 14, the list under it once its OK is pressed, and the row's Delete pressed.
  runInTakingSnapshots(
      home, "deep-army",
      tap(kStartMenuArmies, 6) + tap(kMessageOk, 16) + tap(kFirstRowDelete, 22) + " --frames 30", {14});
  ASSERT_EQ(status, 0) << log.substr(0, 4000);
  EXPECT_NE(log.find("deep.json' nests deeper than 256 levels"), std::string::npos) << log;
  EXPECT_FALSE(std::filesystem::exists(libraryIn(home) / "armies" / "deep.json"));
  EXPECT_EQ(readText((libraryIn(home) / "armies" / "deep.json.damaged").string()), deep);
  ASSERT_TRUE(shots.count(14) != 0 && shots[14].width == 1024) << snapshotPath("deep-army", 14);
  EXPECT_TRUE(isButtonBlue(shots[14].at(512, 474))) << "the notice's OK: " << snapshotPath("deep-army", 14);
  ASSERT_TRUE(read) << picture;
  EXPECT_FALSE(isButtonBlue(shot.at(512, 474))) << "the notice was put away: " << picture;
  EXPECT_FALSE(isButtonBlue(shot.at(806, 157))) << "the set-aside row offers no Delete: " << picture;
  EXPECT_TRUE(isButtonBlue(shot.at(400, 698))) << "no confirmation covers the list: " << picture;
  if (haveTextRecogniser())
  {
    const std::string told = recognisedText(snapshotPath("deep-army", 14));
    EXPECT_NE(told.find("deep.json.damaged"), std::string::npos) << told;
    const std::string words = recognisedText(picture);
    EXPECT_NE(words.find("Set aside"), std::string::npos) << words;
    EXPECT_EQ(words.find("Delete 'deep'?"), std::string::npos) << words;
  }

  runInTakingSnapshots(home, "deep-army-again", tap(kStartMenuArmies, 6) + " --frames 20", {});
  ASSERT_EQ(status, 0) << log;
  EXPECT_EQ(log.find("ArmySpecChoice"), std::string::npos) << log;
  ASSERT_TRUE(read) << picture;
  if (haveTextRecogniser())
  {
    const std::string words = recognisedText(picture);
    EXPECT_EQ(words.find("Cannot be read"), std::string::npos) << words;
    EXPECT_EQ(words.find("deep"), std::string::npos) << words;
  }
}

} // namespace deepfiles
} // namespace
