// The program's start-up choices: the design resolution for the window's aspect, the start-up file
// read or refused, the window size from the settings, and the art set with its search paths.
#include "game/shell/StartUp.h"

#include "engine/device/GLViewImpl.h"
#include "engine/foundation/FileUtils.h"
#include "game/core/Config.h"
#include "tests/game/core/CoreTestSupport.h"
#include "tests/game/utils/JsonTestSupport.h"
#include "tests/support/LogLines.h"
#include "tests/support/ScopedEnv.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>

namespace core
{
namespace
{

// The sample's start-up file, as the bundle has it.
constexpr const char* kSampleStart = R"({"modname": "Tarvel2D", "designratios": [
  {"rw": 4, "rh": 3, "pw": 1024, "ph": 768},
  {"rw": 16, "rh": 10, "pw": 1280, "ph": 800},
  {"rw": 16, "rh": 9, "pw": 1366, "ph": 768}]})";

rapidjson::Document parsed(const char* text)
{
  rapidjson::Document document;
  document.Parse(text);
  return document;
}

bool hasLine(const std::vector<std::string>& lines, const std::string& text)
{
  return std::any_of(lines.begin(), lines.end(),
                     [&](const std::string& line) { return line.find(text) != std::string::npos; });
}

TEST(DesignRatio, TheWindowsAspectChoosesTheNearestRecord)
{
  const rapidjson::Document sample = parsed(kSampleStart);
  struct Case
  {
    float width, height;
    const char* name;
    float designWidth, designHeight;
  };
  const Case cases[] = {
      {1280, 800, "16_10", 1280, 800},
      {1920, 1080, "16_9", 1366, 768},
      {1024, 768, "4_3", 1024, 768},
      // A tall window is nearest the narrowest record.
      {768, 1024, "4_3", 1024, 768},
  };
  for (const Case& c : cases)
  {
    testsupport::LogLines log;
    const DesignRatio ratio = chooseDesignRatio(&sample, c.width / c.height);
    EXPECT_EQ(ratio.name, c.name) << c.width << "x" << c.height;
    EXPECT_EQ(ratio.designWidth, c.designWidth);
    EXPECT_EQ(ratio.designHeight, c.designHeight);
    EXPECT_TRUE(log.warnings().empty());
  }
}

TEST(DesignRatio, HalfWayBetweenTwoRecordsTheFirstListedWins)
{
  // 1.5 lies exactly between 1.25 (5:4) and 1.75 (7:4), in either order of listing.
  const rapidjson::Document ascending = parsed(R"({"designratios": [
    {"rw": 5, "rh": 4, "pw": 1000, "ph": 800}, {"rw": 7, "rh": 4, "pw": 1400, "ph": 800}]})");
  const rapidjson::Document descending = parsed(R"({"designratios": [
    {"rw": 7, "rh": 4, "pw": 1400, "ph": 800}, {"rw": 5, "rh": 4, "pw": 1000, "ph": 800}]})");
  EXPECT_EQ(chooseDesignRatio(&ascending, 1.5f).name, "5_4");
  EXPECT_EQ(chooseDesignRatio(&descending, 1.5f).name, "7_4");
}

// Documents that give no record fall back to 16:10 at 1280 x 800 and say why; records with values that
// are missing, of the wrong kind, zero or negative are passed over with a warning, the others kept.
TEST(DesignRatio, NoUsableRecordGivesTheDefaultAndALogLine)
{
  struct Case
  {
    const char* what;
    const char* text;
    bool loadedNone;
  };
  const Case cases[] = {
      {"no designratios", R"({"modname": "x"})", true},
      {"not an array", R"({"designratios": {"rw": 4}})", true},
      {"no object in it", R"({"designratios": [1, "a", null]})", true},
      {"zero aspect height", R"({"designratios": [{"rw": 4, "rh": 0, "pw": 1024, "ph": 768}]})", true},
      {"text values", R"({"designratios": [{"rw": "4", "rh": 3, "pw": 1024, "ph": 768}]})", true},
      {"negative size", R"({"designratios": [{"rw": 4, "rh": 3, "pw": -1024, "ph": 768}]})", true},
      {"a document that is an array", R"([1, 2])", true},
  };
  for (const Case& c : cases)
  {
    testsupport::LogLines log;
    const rapidjson::Document document = parsed(c.text);
    const DesignRatio ratio = chooseDesignRatio(&document, 4.0f / 3.0f);
    EXPECT_EQ(ratio.name, "16_10") << c.what;
    EXPECT_EQ(ratio.designWidth, 1280.0f) << c.what;
    EXPECT_EQ(ratio.designHeight, 800.0f) << c.what;
    EXPECT_TRUE(hasLine(log.warnings(), "Did not find a design ratio.")) << c.what;
    EXPECT_EQ(hasLine(log.warnings(), "Loaded 0 design ratios."), c.loadedNone) << c.what;
  }
  {
    testsupport::LogLines log;
    EXPECT_EQ(chooseDesignRatio(nullptr, 1.0f).name, "16_10");
    EXPECT_TRUE(hasLine(log.warnings(), "Did not find a design ratio."));
    EXPECT_FALSE(hasLine(log.warnings(), "Loaded 0 design ratios."));
  }
  {
    // A bad record beside a good one: the good one is chosen, the bad one named in a warning.
    testsupport::LogLines log;
    const rapidjson::Document mixed = parsed(R"({"designratios": [
      {"rw": 4, "rh": 0, "pw": 1, "ph": 1}, {"rw": 16, "rh": 9, "pw": 1366, "ph": 768}]})");
    EXPECT_EQ(chooseDesignRatio(&mixed, 4.0f / 3.0f).name, "16_9");
    EXPECT_TRUE(hasLine(log.warnings(), "passed over"));
    EXPECT_FALSE(hasLine(log.warnings(), "Did not find a design ratio."));
  }
}

// A view whose frame took a new size is given the design resolution nearest its new shape, all of it
// shown, as a window of that size is at the start; a view that already has it is left alone.
TEST(DesignRatio, AViewsNewFrameSizeGetsTheRatioOfItsShape)
{
  const rapidjson::Document sample = parsed(kSampleStart);
  struct Case
  {
    float frameWidth, frameHeight;
    float designWidth, designHeight;
    // The ratio the view is given, or null when it keeps its own.
    const char* given;
    float afterWidth, afterHeight;
  };
  const Case cases[] = {
      {1920, 1080, 1024, 768, "16_9", 1366, 768},
      {1280, 800, 1366, 768, "16_10", 1280, 800},
      {800, 600, 1280, 800, "4_3", 1024, 768},
      {1024, 768, 1024, 768, nullptr, 1024, 768},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(std::to_string(c.frameWidth) + "x" + std::to_string(c.frameHeight));
    engine::GLViewImpl* view =
        engine::GLViewImpl::makeHeadless(engine::Extent2F(c.frameWidth, c.frameHeight));
    ASSERT_NE(view, nullptr);
    view->assignDesignResolution(c.designWidth, c.designHeight, engine::ResolutionPolicy::Stretch);
    const std::optional<DesignRatio> given = followFrameShape(&sample, *view);
    ASSERT_EQ(given.has_value(), c.given != nullptr);
    EXPECT_EQ(view->readDesignResolution().width, c.afterWidth);
    EXPECT_EQ(view->readDesignResolution().height, c.afterHeight);
    if (c.given != nullptr)
    {
      EXPECT_EQ(given->name, c.given);
      EXPECT_EQ(view->readResolutionPolicy(), engine::ResolutionPolicy::Contain) << "all of the design shown";
      EXPECT_FALSE(followFrameShape(&sample, *view).has_value()) << "asked again at the same size";
    }
    else
    {
      EXPECT_EQ(view->readResolutionPolicy(), engine::ResolutionPolicy::Stretch) << "the view left alone";
    }
  }
}

// The start-up file through the file service: the sample's, a missing one, one that is not JSON, and
// one whose mod name is not a text.
class StartUpFileTest : public ::testing::Test
{
protected:
  void SetUp() override
  {
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder / "data");
    files->assignSearchDirectories({folder.string() + "/"});
  }
  void TearDown() override { std::filesystem::remove_all(folder); }
  void write(const std::string& text)
  {
    std::ofstream(folder / "data" / "start.json") << text;
    files->clearPathCaches();
  }

  // The folder is the whole bundle: nothing falls back to the sample's own start-up file.
  std::filesystem::path folder =
      std::filesystem::temp_directory_path() / ("tarvel-startup-" + std::to_string(getpid()));
  testsupport::ScopedEnv bundle{"BUNDLE_DIR", folder.string() + "/"};
  z2d::utils::testing::SharedFiles sharedFiles;
  engine::FileUtils* files = engine::FileUtils::shared();
};

TEST_F(StartUpFileTest, TheSampleFileGivesItsNameAndRatios)
{
  write(
      R"({"modname": "Sample", "fixedLanguage": "de", "designratios": [{"rw": 4, "rh": 3, "pw": 1024, "ph": 768}]})");
  testsupport::LogLines log;
  const StartUpFile file = readStartUpFile();
  EXPECT_TRUE(file.read);
  EXPECT_EQ(file.modName, "Sample");
  EXPECT_EQ(file.language, "de");
  EXPECT_EQ(chooseDesignRatio(&file.document, 1.6f).name, "4_3");
  EXPECT_TRUE(log.warnings().empty());
}

TEST_F(StartUpFileTest, AMissingOrDamagedFileGivesTheDefaultsWithALogLine)
{
  struct Case
  {
    const char* what;
    const char* text; // null: no file
    bool read;
  };
  const Case cases[] = {
      {"missing", nullptr, false},
      {"cut short", R"({"modname": "Sample", "designratios": [{"rw": 4,)", false},
      {"not JSON", "\x01\x02 binary", false},
      {"wrong kinds", R"({"modname": 7, "fixedLanguage": [], "designratios": "4:3"})", true},
  };
  for (const Case& c : cases)
  {
    std::filesystem::remove(folder / "data" / "start.json");
    files->clearPathCaches();
    if (c.text != nullptr)
    {
      write(c.text);
    }
    testsupport::LogLines log;
    const StartUpFile file = readStartUpFile();
    EXPECT_EQ(file.read, c.read) << c.what;
    EXPECT_EQ(file.modName, "Tarvel2D") << c.what;
    EXPECT_EQ(file.language, "") << c.what;
    EXPECT_FALSE(log.messages().empty()) << c.what << ": nothing was logged";
    const DesignRatio ratio = chooseDesignRatio(file.read ? &file.document : nullptr, 4.0f / 3.0f);
    EXPECT_EQ(ratio.name, "16_10") << c.what;
  }
}

class StartUpSettingsTest : public ::testing::Test
{
protected:
  z2d::utils::testing::SharedFiles files;
  testing::WritableFolder folder;
  Config config;
};

TEST_F(StartUpSettingsTest, TheWindowSizeComesFromScreenRes)
{
  struct Case
  {
    const char* text;
    int32_t width, height;
    bool warned;
  };
  const Case cases[] = {
      {"1280x800", 1280, 800, false}, {"1024x768", 1024, 768, false},   {"480x320", 480, 320, false},
      {"479x320", 1280, 720, false},  {"480x319", 1280, 720, false},    {"1280", 1280, 720, false},
      {"", 1280, 720, false},         {"wide x tall", 1280, 720, true}, {"1280x", 1280, 720, true},
      {"1280x8OO", 1280, 720, true},  {"-5x-5", 1280, 720, false},      {"99999999999x800", 1280, 720, true},
  };
  for (const Case& c : cases)
  {
    config.setString("screen-res", c.text);
    testsupport::LogLines log;
    const WindowSize size = readScreenResolution(config);
    EXPECT_EQ(size.width, c.width) << c.text;
    EXPECT_EQ(size.height, c.height) << c.text;
    EXPECT_EQ(hasLine(log.warnings(), "Can't parse resolution config"), c.warned) << c.text;
  }
  // The store's default.
  config.resetToDefault("screen-res");
  EXPECT_EQ(readScreenResolution(config).width, 1280);
  EXPECT_EQ(readScreenResolution(config).height, 800);
}

TEST_F(StartUpSettingsTest, TheArtSetFollowsTheWindowMemoryAndSetting)
{
  DesignRatio wide;
  wide.name = "16_9";
  const uint64_t gib = 1ull << 30;
  struct Case
  {
    const char* what;
    const char* setting;
    float width, height;
    uint64_t memory;
    bool hdFolder;
    std::vector<std::string> paths;
    float contentScale, generalScale;
    bool hdMode, lowMemoryOverride;
  };
  const Case cases[] = {
      {"large window, 4 GiB, high",
       "high",
       1920,
       1080,
       4 * gib,
       true,
       {"art/hd", "art/sd", "cs_16_9", "cs", "art"},
       2.0f,
       2.0f,
       true,
       false},
      {"large window, 1 GiB, high",
       "high",
       1920,
       1080,
       gib,
       true,
       {"art/sd", "art/hd", "cs_16_9", "cs", "art"},
       1.0f,
       2.0f,
       false,
       true},
      {"small window, 1 GiB",
       "high",
       1280,
       720,
       gib,
       true,
       {"art/sd", "art/hd", "cs_16_9", "cs", "art"},
       1.0f,
       1.0f,
       false,
       false},
      {"standard",
       "standard",
       1920,
       1080,
       4 * gib,
       true,
       {"art/sd", "art/hd", "cs_16_9", "cs", "art"},
       1.0f,
       2.0f,
       false,
       false},
      {"auto, one row short of large",
       "auto",
       1920,
       1079,
       4 * gib,
       true,
       {"art/sd", "art/hd", "cs_16_9", "cs", "art"},
       1.0f,
       1.0f,
       false,
       false},
      {"auto, large",
       "auto",
       1920,
       1080,
       4 * gib,
       true,
       {"art/hd", "art/sd", "cs_16_9", "cs", "art"},
       2.0f,
       2.0f,
       true,
       false},
      // The sample bundle has no HD art: SD stays first and at scale 1 whatever the setting says.
      {"no HD folder",
       "high",
       1920,
       1080,
       4 * gib,
       false,
       {"art/sd", "art/hd", "cs_16_9", "cs", "art"},
       1.0f,
       2.0f,
       false,
       false},
  };
  for (const Case& c : cases)
  {
    config.setString("texture-res", c.setting);
    const ArtSet art = chooseArtSet(wide, {c.width, c.height, c.memory, true, c.hdFolder}, config);
    EXPECT_EQ(art.searchPaths, c.paths) << c.what;
    EXPECT_EQ(art.contentScale, c.contentScale) << c.what;
    EXPECT_EQ(art.generalScale, c.generalScale) << c.what;
    EXPECT_EQ(art.hdMode, c.hdMode) << c.what;
    EXPECT_EQ(art.lowMemoryOverride, c.lowMemoryOverride) << c.what;
    EXPECT_EQ(config.getString("texture-res"), c.setting) << c.what;
  }
  // The notes name the memory and the choice.
  config.setString("texture-res", "high");
  const ArtSet art = chooseArtSet(wide, {1920, 1080, gib, true, true}, config);
  ASSERT_EQ(art.notes.size(), 2u);
  EXPECT_EQ(art.notes[0], "mem=1024");
  EXPECT_EQ(art.notes[1],
            "largeWindow=1 resSetting=high lowMemoryDefinitionOverride=1 hdMode=0 generalScale=2");
}

TEST_F(StartUpSettingsTest, AnUnknownTextureSettingBecomesAutoAndOtherLayoutsSearchTheirOwnFolders)
{
  config.setString("texture-res", "ultra");
  DesignRatio odd;
  odd.name = "13_6";
  const ArtSet art = chooseArtSet(odd, {1280, 800, 8ull << 30, false, false}, config);
  EXPECT_EQ(config.getString("texture-res"), "auto");
  // 13:6 also searches the 16:9 folder; without the art/ layout the folders are "sd" and "hd" and "art" is
  // not searched.
  EXPECT_EQ(art.searchPaths, (std::vector<std::string>{"sd", "hd", "cs_13_6", "cs_16_9", "cs"}));
}

} // namespace
} // namespace core
