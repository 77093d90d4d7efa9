#include "game/core/Config.h"

#include "game/scripting/CommandManager.h"

#include "tests/game/core/CoreTestSupport.h"
#include "tests/support/DeepJson.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

namespace
{

using core::Config;
using core::testing::LogCapture;
using core::testing::readFile;
using core::testing::WritableFolder;
using core::testing::writeFile;

const std::string fixtures = std::string(TARVEL_FIXTURES_DIR) + "/config/";

class ConfigTest : public ::testing::Test
{
protected:
  std::string configPath() const { return folder.path("config.json"); }
  bool configWritten() const { return std::filesystem::exists(configPath()); }
  void installConfig(const std::string& text) { writeFile(configPath(), text); }

  LogCapture log;
  WritableFolder folder;
};

// The documented settings and their defaults, written out independently of the code's table.
const std::vector<std::pair<std::string, std::string>> expectedDefaults = {
    {"music-enabled", "1"},
    {"sound-enabled", "1"},
    {"confirm-end-turn-enabled", "1"},
    {"full-screen", "1"},
    {"screen-res", "1280x800"},
    {"combat-analysis-enabled", "1"},
    {"combat-analysis-show-text", "1"},
    {"no-fog", "0"},
    {"auto-start-next-scenario", "0"},
    {"auto-load-test", "0"},
    {"last-loaded-scenario", ""},
    {"invert-scroll-x", "0"},
    {"invert-scroll-y", "0"},
    {"scroll-sensitivity-x", "4"},
    {"scroll-sensitivity-y", "4"},
    {"unlock-all-scenarios", "0"},
    {"mouse-wheel-zoom", "1"},
    {"show-event-log", "1"},
    {"texture-res", "high"},
    {"last-run-version", "-1"},
    {"disable-loss-smoothing", "0"},
    {"show-terrain-view", "1"},
    {"game-speed", "1"},
};

TEST_F(ConfigTest, FreshFolderHoldsEveryDefaultAndNothingElse)
{
  Config config;

  EXPECT_EQ(Config::defaultTable(), expectedDefaults);
  for (const auto& [key, value] : expectedDefaults)
    EXPECT_EQ(config.getString(key), value) << key;

  std::vector<std::string> keys;
  config.keysWithPrefix("", keys);
  EXPECT_EQ(keys.size(), expectedDefaults.size());
  for (const char* key : {"username", "push-reg-id", "password", "force-hd"})
    EXPECT_EQ(std::count(keys.begin(), keys.end(), key), 0) << key;

  // Loading creates the writable folder but writes nothing until something changes.
  EXPECT_TRUE(std::filesystem::is_directory(folder.library()));
  EXPECT_FALSE(configWritten());
  EXPECT_EQ(log.count(LOG_LEVEL_WARNING), 0u);
}

TEST_F(ConfigTest, TypedReadsFollowTheLeadingNumber)
{
  struct Case
  {
    std::string text;
    int asInt;
    bool asBool;
    float asFloat;
  };
  const std::vector<Case> cases = {
      {"12abc", 12, false, 12.0f}, {"1.9", 1, true, 1.9f},   {" 1", 1, true, 1.0f},
      {"01", 1, true, 1.0f},       {"1.5", 1, true, 1.5f},   {"2", 2, false, 2.0f},
      {"0", 0, false, 0.0f},       {"-7", -7, false, -7.0f}, {"2.5e1", 2, false, 25.0f},
  };
  Config config;
  for (const Case& c : cases)
  {
    config.setString("value", c.text);
    EXPECT_EQ(config.getInt("value"), c.asInt) << c.text;
    EXPECT_EQ(config.getBool("value"), c.asBool) << c.text;
    EXPECT_FLOAT_EQ(config.getFloat("value"), c.asFloat) << c.text;
    EXPECT_EQ(config.getString("value"), c.text) << "a good value is never repaired";
  }
  EXPECT_EQ(log.count(LOG_LEVEL_WARNING), 0u);

  // An absent key reads as false, 0 and 0.0 without a complaint.
  EXPECT_FALSE(config.getBool("absent"));
  EXPECT_EQ(config.getInt("absent"), 0);
  EXPECT_EQ(config.getFloat("absent"), 0.0f);
  EXPECT_EQ(config.getString("absent"), "");
  EXPECT_EQ(log.count(LOG_LEVEL_WARNING), 0u);
}

// Keys outside the table of defaults (a mod's own settings) are read as they are, and repaired when read.
TEST_F(ConfigTest, UnreadableValueIsRepairedInMemoryOnlyWithOneWarning)
{
  installConfig("{\"mod-speed\": \"fast\", \"mod-sensitivity\": \"slow\", \"huge\": \"99999999999\"}");
  const std::string before = readFile(configPath());
  Config config;

  EXPECT_EQ(config.getInt("mod-speed"), 0);
  ASSERT_EQ(log.messages().size(), 1u);
  EXPECT_EQ(log.messages()[0].first, LOG_LEVEL_WARNING);
  EXPECT_EQ(log.messages()[0].second, "Can't parse value 'mod-speed' ==> 'fast': stoi");
  EXPECT_EQ(config.getString("mod-speed"), "0");
  EXPECT_EQ(config.getInt("mod-speed"), 0);
  EXPECT_EQ(log.messages().size(), 1u) << "the repaired value reads without a second warning";

  EXPECT_EQ(config.getFloat("mod-sensitivity"), 0.0f);
  EXPECT_EQ(config.getString("mod-sensitivity"), "0.0");
  EXPECT_FALSE(config.getBool("huge")) << "out of the int range";
  EXPECT_EQ(config.getString("huge"), "0");
  EXPECT_EQ(log.count(LOG_LEVEL_WARNING), 3u);

  // The repair is not a change: the file keeps its text until something is saved.
  EXPECT_EQ(readFile(configPath()), before);
}

TEST_F(ConfigTest, FogAndAutoStartAlwaysReadFalse)
{
  Config config;
  for (const char* key : {"no-fog", "auto-start-next-scenario"})
  {
    config.setString(key, "1");
    EXPECT_FALSE(config.getBool(key)) << key;
    EXPECT_EQ(config.getInt(key), 1) << key;
    config.toggle(key);
    EXPECT_EQ(config.getString(key), "1") << key << ": toggling always stores 1";
  }
  config.toggle("full-screen");
  EXPECT_EQ(config.getString("full-screen"), "0");
  config.toggle("full-screen");
  EXPECT_EQ(config.getString("full-screen"), "1");
}

TEST_F(ConfigTest, SaveWritesSortedPrettyJsonWithoutSecrets)
{
  Config config;
  config.setString("username", "ann");
  config.setString("bind-ingame end-turn", "e");
  config.setString("last-loaded-scenario", "say \"hi\"\\");
  config.setFloat("scroll-sensitivity-x", 4.5f);
  config.setString("password", "secret");
  config.setString("force-hd", "1");

  EXPECT_EQ(readFile(configPath()), readFile(fixtures + "saved-after-changes.json"));
  // Neither key goes to the file, but the store still answers for them.
  EXPECT_EQ(config.getString("password"), "secret");
  EXPECT_EQ(config.getString("force-hd"), "1");

  // What was saved loads back the same.
  Config reloaded;
  std::vector<std::string> keys;
  config.keysWithPrefix("", keys);
  for (const std::string& key : keys)
  {
    if (key != "password" && key != "force-hd")
    {
      EXPECT_EQ(reloaded.getString(key), config.getString(key)) << key;
    }
  }
  EXPECT_EQ(reloaded.getString("password"), "");

  // The atomic write leaves no temporary file behind.
  size_t files = 0;
  for (const auto& entry : std::filesystem::directory_iterator(folder.library()))
    files += entry.path().filename() != "config.json" ? 1 : 0;
  EXPECT_EQ(files, 0u);
}

TEST_F(ConfigTest, ClearTextPasswordOfAnOlderFileIsRemovedFromIt)
{
  installConfig(readFile(fixtures + "legacy.json"));
  Config config;

  EXPECT_EQ(config.getString("password"), "hunter2") << "kept in memory";
  const std::string saved = readFile(configPath());
  EXPECT_EQ(saved.find("hunter2"), std::string::npos) << saved;
  EXPECT_EQ(saved.find("password"), std::string::npos) << saved;
  EXPECT_EQ(saved.find("force-hd"), std::string::npos) << saved;
  EXPECT_NE(saved.find("\"sound-enabled\": \"1\""), std::string::npos) << "a complete save: " << saved;
  // Its number where text belongs is damaged: the copy kept aside holds the rest of the file, but not the
  // password.
  const std::string kept = readFile(configPath() + ".damaged");
  EXPECT_NE(kept.find("\"game-speed\": 2"), std::string::npos) << kept;
  EXPECT_NE(kept.find("\"username\": \"ann\""), std::string::npos) << kept;
  EXPECT_EQ(kept.find("hunter2"), std::string::npos) << kept;
  EXPECT_EQ(kept.find("password"), std::string::npos) << kept;

  // The rest of the older file loaded as usual: strings in file order, the number of another type left to
  // its default.
  EXPECT_EQ(config.getString("texture-res"), "high");
  EXPECT_EQ(config.getString("game-speed"), "1");
  EXPECT_EQ(config.getString("music-enabled"), "1x");
  EXPECT_TRUE(config.getBool("music-enabled"));
  EXPECT_EQ(config.getString("bind-ingame end-turn"), "e");
  EXPECT_EQ(config.getString("username"), "ann");
}

TEST_F(ConfigTest, ForceHdOnlyChoosesTheArtSetWhenTextureResIsMissing)
{
  struct Case
  {
    std::string file;
    std::string textureRes;
  };
  const std::vector<Case> cases = {
      {R"({"texture-res": "standard", "force-hd": "1"})", "standard"},
      {R"({"force-hd": "1"})", "high"},
      {R"({"force-hd": " 1.0"})", "high"},
      {R"({"force-hd": "0"})", "auto"},
      {R"({"force-hd": "yes"})", "auto"},
      {R"({"force-hd": "1", "texture-res": "standard"})", "standard"},
      {R"({"force-hd": 0})", "high"}, // not a string: damaged, the default stays
  };
  for (const Case& c : cases)
  {
    installConfig(c.file);
    {
      Config config;
      EXPECT_EQ(config.getString("texture-res"), c.textureRes) << c.file;
      EXPECT_EQ(config.getString("force-hd"), "") << c.file;
      config.setString("username", "ann");
    }
    EXPECT_EQ(readFile(configPath()).find("force-hd"), std::string::npos) << c.file;
  }
}

// A file that cannot be read moves aside as config.json.damaged, byte for byte, before anything is
// written: the defaults saved later never take its place, and the player is told once.
TEST_F(ConfigTest, BrokenFileIsKeptBesideAndNeverOverwritten)
{
  const std::string damaged = configPath() + ".damaged";
  struct Case
  {
    const char* what;
    std::string text;
    std::string warning;
  };
  const std::string parsing = "Config: Error parsing '" + configPath() + "': ";
  const Case cases[] = {
      {"fixture", readFile(fixtures + "broken.json"), parsing},
      {"trailing comma", R"({"music-enabled": "0", "screen-res": "1024x768",})", parsing},
      {"cut short", R"({"music-enabled": "0", "screen-res": "1024x7)", parsing},
      {"empty", "", parsing},
      {"not an object", R"(["music-enabled", "0"])",
       "Config: '" + configPath() + "' does not hold a JSON object"},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.what);
    std::filesystem::remove(damaged);
    log.clear();
    installConfig(c.text);
    Config config;
    ASSERT_GE(log.count(LOG_LEVEL_WARNING), 1u);
    EXPECT_EQ(log.warnings()[0].rfind(c.warning, 0), 0u) << log.warnings()[0];
    EXPECT_EQ(log.count(LOG_LEVEL_ERROR), 0u);
    EXPECT_EQ(config.getString("music-enabled"), "1");
    ASSERT_TRUE(std::filesystem::exists(damaged));
    EXPECT_EQ(readFile(damaged), c.text);
    EXPECT_FALSE(configWritten()) << "nothing written until a change";

    // The start menu's version note: a change, saved with the defaults into a new config.json.
    config.setString("last-run-version", "1.0.0");
    EXPECT_EQ(readFile(damaged), c.text);
    EXPECT_NE(readFile(configPath()).find("\"last-run-version\": \"1.0.0\""), std::string::npos);

    EXPECT_EQ(config.takeLoadNotice(),
              "Your settings could not be read: the defaults apply. The damaged file "
              "was kept as config.json.damaged.");
    EXPECT_EQ(config.takeLoadNotice(), "") << "told once";
  }

  // A second damaged file does not take the first one's place.
  installConfig("{,");
  {
    Config again;
    EXPECT_EQ(readFile(damaged), cases[4].text);
    EXPECT_EQ(readFile(configPath() + ".damaged-1"), "{,");
    EXPECT_NE(again.takeLoadNotice().find("config.json.damaged-1"), std::string::npos);
  }

  // A readable file leaves nothing to tell.
  installConfig(R"({"music-enabled": "0"})");
  Config fine;
  EXPECT_EQ(fine.takeLoadNotice(), "");
  EXPECT_EQ(fine.getString("music-enabled"), "0");
}

// A writable folder given relative to the working folder (a relative HOME) is read where the store
// writes it: sound settings come back as they were left, and a damaged file is said and kept aside
// there, not replaced by the defaults without a word.
TEST_F(ConfigTest, ARelativeWritableFolderIsReadWhereItIsWritten)
{
  testsupport::TempFolder working("relative-home");
  struct InFolder
  {
    explicit InFolder(const std::filesystem::path& folder) { std::filesystem::current_path(folder); }
    ~InFolder() { std::filesystem::current_path(before); }
    const std::filesystem::path before = std::filesystem::current_path();
  } inWorking(working.root());
  engine::FileUtils::shared()->assignWritablePath("home/Documents/");
  const std::string relativePath = "home/Library/config.json";
  struct Case
  {
    const char* what;
    std::string text;
    std::string music;
    bool keptAside;
  };
  const Case cases[] = {
      {"sound", R"({"music-enabled": "0", "screen-res": "1024x768"})", "0", false},
      {"cut short", R"({"music-enabled": "0", "screen-res": "1024x7)", "1", true},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.what);
    std::filesystem::remove_all("home");
    writeFile(relativePath, c.text);
    {
      Config config;
      EXPECT_EQ(config.getString("music-enabled"), c.music);
      EXPECT_EQ(std::filesystem::exists(relativePath + ".damaged"), c.keptAside);
      EXPECT_EQ(config.takeLoadNotice().find("config.json.damaged") != std::string::npos, c.keptAside);
      config.setString("last-run-version", "1.0.0");
    }
    if (c.keptAside)
      EXPECT_EQ(readFile(relativePath + ".damaged"), c.text);
    Config again;
    EXPECT_EQ(again.getString("music-enabled"), c.music) << "the next start reads what this one wrote";
    EXPECT_EQ(again.getString("last-run-version"), "1.0.0");
    EXPECT_EQ(again.takeLoadNotice(), "");
  }
}

// A file nested past the reader's limit is damaged like any other: said once, kept aside byte for byte,
// the defaults apply, and a start after it is quiet. Just inside the limit the file still reads.
TEST_F(ConfigTest, AFileNestedTooDeepIsKeptAsideAndTheNextStartIsQuiet)
{
  const std::string damaged = configPath() + ".damaged";
  const std::string deepText = R"({"music-enabled": "0", "x": )" + testsupport::nestedArrays(300000) + "}";
  installConfig(deepText);
  {
    Config config;
    ASSERT_FALSE(log.warnings().empty());
    EXPECT_EQ(log.warnings()[0], "Config: '" + configPath() +
                                     "' nests deeper than 256 levels (at offset 283); the defaults apply");
    EXPECT_EQ(config.getString("music-enabled"), "1");
    EXPECT_EQ(readFile(damaged), deepText);
    EXPECT_EQ(config.takeLoadNotice(),
              "Your settings could not be read: the defaults apply. The damaged file "
              "was kept as config.json.damaged.");
    config.setString("music-enabled", "0");
  }
  log.clear();
  {
    Config again;
    EXPECT_EQ(again.takeLoadNotice(), "");
    EXPECT_EQ(log.count(LOG_LEVEL_WARNING), 0u);
    EXPECT_EQ(again.getString("music-enabled"), "0");
  }

  // 255 arrays inside the settings object: 256 levels, the deepest the reader takes.
  std::filesystem::remove(damaged);
  installConfig(R"({"music-enabled": "0", "x": )" + testsupport::nestedArrays(255) + "}");
  Config inside;
  EXPECT_EQ(inside.takeLoadNotice(), "Damaged settings were reset: x. The damaged file was kept as "
                                     "config.json.damaged.")
      << "read, and its one member of another type said as such";
  EXPECT_EQ(inside.getString("music-enabled"), "0");
}

// A file that does not read as settings is kept aside as it was, but for the clear-text password an
// older version wrote, which no kept copy holds.
TEST_F(ConfigTest, AKeptCopyOfAnUnreadableFileHoldsNoPassword)
{
  struct Case
  {
    const char* what;
    std::string text;
    std::string kept;
  };
  const std::string deep = testsupport::nestedArrays(300000);
  const Case cases[] = {
      {"nested too deep", R"({"password": "hunter2", "x": )" + deep + "}",
       R"({"password": "", "x": )" + deep + "}"},
      {"cut short", "{\"username\": \"ann\",\n \"password\" :\t\"hun\\\"ter2\", \"game-speed\": \"",
       "{\"username\": \"ann\",\n \"password\" :\t\"\", \"game-speed\": \""},
      {"cut inside the password", R"({"password": "hunte)", R"({"password": ")"},
      {"not an object", R"([{"password": "hunter2"}, {"password":"x2"}])",
       R"([{"password": ""}, {"password":""}])"},
      {"not text", R"({"password": 1234, "a": [)", R"({"password": "", "a": [)"},
      {"the word elsewhere", R"({"password-hint": "hunter2", "note": "password", )",
       R"({"password-hint": "hunter2", "note": "password", )"},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.what);
    std::filesystem::remove(configPath() + ".damaged");
    installConfig(c.text);
    Config config;
    EXPECT_EQ(readFile(configPath() + ".damaged"), c.kept);
    EXPECT_EQ(log.count(LOG_LEVEL_ERROR), 0u);
  }
}

// "set" stores nothing the next start would refuse: the value stays, the file is untouched, the store
// says why and answers false. The game's own windows store only what they offer, through setString.
TEST_F(ConfigTest, SetRefusesWhatTheNextReadWouldRefuse)
{
  struct Case
  {
    const char* key;
    const char* value;
    bool taken;
  };
  const Case cases[] = {
      {"full-screen", "2", false},
      {"full-screen", "-1", false},
      {"full-screen", "on", false},
      {"full-screen", "0", true},
      {"game-speed", "3", false},
      {"game-speed", "2", true},
      {"scroll-sensitivity-x", "0.5", false},
      {"scroll-sensitivity-x", "100", true},
      {"screen-res", "1280", false},
      {"screen-res", "100x100", false},
      {"screen-res", "1024x768", true},
      {"last-run-version", "abc", false},
      {"last-run-version", "1.2.0", true},
      {"texture-res", "anything", true},
      {"bind-ingame end-turn", "e", true},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(std::string(c.key) + " = " + c.value);
    std::filesystem::remove(configPath());
    log.clear();
    Config config;
    const std::string before = config.getString(c.key);
    int calls = 0;
    config.addListener(c.key, this, [&calls](const std::string&) { ++calls; });
    EXPECT_EQ(config.trySetString(c.key, c.value), c.taken);
    EXPECT_EQ(config.getString(c.key), c.taken ? c.value : before);
    EXPECT_EQ(calls, c.taken ? 1 : 0);
    EXPECT_EQ(configWritten(), c.taken);
    if (c.taken)
    {
      // What was written reads again without a word.
      log.clear();
      Config next;
      EXPECT_EQ(next.getString(c.key), c.value);
      EXPECT_EQ(next.takeLoadNotice(), "");
    }
    else
    {
      ASSERT_EQ(log.count(LOG_LEVEL_WARNING), 1u);
      EXPECT_EQ(
          log.warnings()[0].rfind("Config: '" + std::string(c.key) + "' cannot be set to '" + c.value, 0), 0u)
          << log.warnings()[0];
    }
  }

  // The command holds to the same rule.
  std::filesystem::remove(configPath());
  scripting::ParserContext parser;
  scripting::CommandManager commands(parser);
  Config config;
  config.setCommandManager(commands);
  std::string error;
  log.clear();
  EXPECT_TRUE(commands.runText(R"(set("full-screen", "2"); set("game-speed", "fast"))", &error)) << error;
  EXPECT_EQ(config.getString("full-screen"), "1");
  EXPECT_EQ(config.getString("game-speed"), "1");
  EXPECT_FALSE(configWritten());
  const std::vector<std::string> said = {
      "Config: 'full-screen' cannot be set to '2', out of its range; it stays '1'",
      "Config: 'game-speed' cannot be set to 'fast', not a number; it stays '1'",
  };
  EXPECT_EQ(log.warnings(), said);
  EXPECT_TRUE(commands.runText(R"(set("full-screen", "0"))", &error)) << error;
  EXPECT_EQ(Config().getString("full-screen"), "0");
}

// A damaged file that cannot be moved aside stays as it is: changes live in memory only, said in the
// log, and the player is told.
TEST_F(ConfigTest, ABrokenFileThatCannotMoveIsNeverWrittenOver)
{
  // A folder of the damaged file's name is in the way of the move.
  std::filesystem::create_directories(configPath() + ".damaged/inside");
  for (int i = 1; i < 10; ++i)
    std::filesystem::create_directories(configPath() + ".damaged-" + std::to_string(i) + "/inside");
  installConfig(R"({"music-enabled": "0",})");
  Config config;
  EXPECT_GE(log.count(LOG_LEVEL_ERROR), 1u);
  config.setString("music-enabled", "0");
  EXPECT_FALSE(config.save());
  EXPECT_EQ(readFile(configPath()), R"({"music-enabled": "0",})");
  EXPECT_EQ(config.getString("music-enabled"), "0");
  EXPECT_EQ(config.takeLoadNotice(), "Your settings could not be read: the defaults apply, and changes are "
                                     "not saved so that the file stays as it is.");
}

// A setting of the table whose default is a number, holding a text that is no number, is named in the
// log at start-up and keeps its default; the other settings of the file are kept.
TEST_F(ConfigTest, ANumericSettingThatIsNoNumberKeepsItsDefaultWithAWarning)
{
  installConfig(R"({"game-speed": "fast", "scroll-sensitivity-x": "abc", "scroll-sensitivity-y": "2.5",)"
                R"( "music-enabled": "yes", "sound-enabled": "0", "last-run-version": "1.2.3",)"
                R"( "screen-res": "1024x768", "mod-thing": "fast"})");
  Config config;
  std::vector<std::string> reported = log.warnings();
  std::sort(reported.begin(), reported.end());
  const auto line = [this](const char* key, const char* value, const char* fallback)
  {
    return "Config: '" + std::string(key) + "' in '" + configPath() + "' is '" + value +
           "', not a number; the default '" + fallback + "' is used";
  };
  EXPECT_EQ(reported,
            (std::vector<std::string>{line("game-speed", "fast", "1"), line("music-enabled", "yes", "1"),
                                      line("scroll-sensitivity-x", "abc", "4"),
                                      "Config: kept the damaged settings file as '" + configPath() +
                                          ".damaged'; the defaults apply"}));
  EXPECT_EQ(config.getString("game-speed"), "1");
  EXPECT_EQ(config.getFloat("scroll-sensitivity-x"), 4.0f) << "not 0, which would stop the map scrolling";
  EXPECT_EQ(config.getString("scroll-sensitivity-y"), "2.5");
  EXPECT_EQ(config.getString("music-enabled"), "1");
  EXPECT_EQ(config.getString("sound-enabled"), "0");
  EXPECT_EQ(config.getString("last-run-version"), "1.2.3");
  EXPECT_EQ(config.getString("screen-res"), "1024x768");
  EXPECT_EQ(config.getString("mod-thing"), "fast");
}

// A value out of its setting's range (a window no display shows, a sensitivity beyond the mouse window's
// slider, a speed the game does not offer) is a damaged value: the default takes its place, the file is
// kept aside as the player left it, the repaired settings are written in its place with every usable
// value kept, and the player is told once. Values at the ends of each range, and the game's own texts,
// load as they are.
TEST_F(ConfigTest, AValueOutOfItsRangeIsTakenAsDamaged)
{
  struct Case
  {
    const char* key;
    const char* value;
    const char* fallback;
  };
  const Case damagedCases[] = {
      {"screen-res", "99999x-5", "1280x800"},
      {"screen-res", "479x600", "1280x800"},
      {"screen-res", "800x319", "1280x800"},
      {"screen-res", "16385x800", "1280x800"},
      {"screen-res", "1280", "1280x800"},
      {"screen-res", "1280x800x2", "1280x800"},
      {"scroll-sensitivity-y", "-2147483649", "4"},
      {"scroll-sensitivity-x", "0.5", "4"},
      {"scroll-sensitivity-x", "100.5", "4"},
      {"scroll-sensitivity-y", "1e39", "4"},
      {"game-speed", "-7", "1"},
      {"game-speed", "3", "1"},
      {"game-speed", "2147483648", "1"},
      // Switches are on or off; the game reads neither of these as on.
      {"full-screen", "2", "1"},
      {"full-screen", "-1", "1"},
      {"invert-scroll-x", "-1", "0"},
      {"show-terrain-view", "7", "1"},
      {"no-fog", "2147483648", "0"},
  };
  const std::string damaged = configPath() + ".damaged";
  for (const Case& c : damagedCases)
  {
    SCOPED_TRACE(std::string(c.key) + " = " + c.value);
    std::filesystem::remove(damaged);
    log.clear();
    const std::string text = std::string(R"({"music-enabled": "0", ")") + c.key + R"(": ")" + c.value + "\"}";
    installConfig(text);
    Config config;
    EXPECT_EQ(config.getString(c.key), c.fallback);
    EXPECT_EQ(config.getString("music-enabled"), "0") << "a usable value is kept";
    ASSERT_TRUE(std::filesystem::exists(damaged));
    EXPECT_EQ(readFile(damaged), text);
    const std::string written = readFile(configPath());
    EXPECT_NE(written.find("\"" + std::string(c.key) + "\": \"" + c.fallback + "\""), std::string::npos)
        << written;
    EXPECT_NE(written.find("\"music-enabled\": \"0\""), std::string::npos) << written;
    EXPECT_EQ(config.takeLoadNotice(), "Damaged settings were reset: " + std::string(c.key) +
                                           ". The damaged file was kept as config.json.damaged.");
    EXPECT_EQ(config.takeLoadNotice(), "") << "told once";
    EXPECT_EQ(log.warnings().at(0), "Config: '" + std::string(c.key) + "' in '" + configPath() + "' is '" +
                                        c.value + "', out of its range; the default '" + c.fallback +
                                        "' is used");
    // The repaired file reads again with nothing to tell.
    Config again;
    EXPECT_EQ(again.takeLoadNotice(), "");
    EXPECT_EQ(again.getString(c.key), c.fallback);
  }

  // The three values of one hand-edited file are named together, in the file's order.
  installConfig(R"({"screen-res": "99999x-5", "scroll-sensitivity-y": "-2147483649", "game-speed": "-7"})");
  {
    Config config;
    EXPECT_NE(config.takeLoadNotice().find("reset: screen-res, scroll-sensitivity-y, game-speed."),
              std::string::npos);
  }

  const std::vector<std::pair<const char*, const char*>> usable = {
      {"screen-res", "480x320"},
      {"screen-res", "16384x16384"},
      {"screen-res", "1920x1080"},
      {"scroll-sensitivity-x", "1"},
      {"scroll-sensitivity-x", "100"},
      {"scroll-sensitivity-y", "50.500000"},
      {"game-speed", "0"},
      {"game-speed", "2"},
      {"full-screen", "0"},
      {"full-screen", "1"},
      {"show-event-log", "01"},
      {"last-run-version", "-1"},
  };
  for (const auto& [key, value] : usable)
  {
    SCOPED_TRACE(std::string(key) + " = " + value);
    std::filesystem::remove_all(folder.library());
    std::filesystem::create_directories(folder.library());
    log.clear();
    const std::string text = std::string(R"({")") + key + R"(": ")" + value + "\"}";
    installConfig(text);
    Config config;
    EXPECT_EQ(config.getString(key), value);
    EXPECT_EQ(config.takeLoadNotice(), "");
    EXPECT_FALSE(std::filesystem::exists(damaged));
    EXPECT_EQ(readFile(configPath()), text) << "a usable file is not rewritten on load";
    EXPECT_EQ(log.count(LOG_LEVEL_WARNING), 0u);
  }
}

// Settings are text: a member of another type (a number, a switch written as true, null, an object) is a
// damaged value like one out of its range. Each is named in the log and to the player once, the file is
// kept aside as it was, and the settings written in its place keep every usable value and the defaults of
// the damaged ones.
TEST_F(ConfigTest, MembersOfAnotherTypeAreDamagedAndKeptAside)
{
  const std::string text =
      R"({"game-speed": 2, "sound-enabled": true, "music-enabled": "0", "screen-res": null,)"
      R"( "bind-ingame Zoom In": {"key": "z"}, "texture-res": "standard"})";
  installConfig(text);
  Config config;
  const std::string in = "' in '" + configPath() + "' is not a string and is ignored";
  EXPECT_EQ(log.warnings(),
            (std::vector<std::string>{"Config: 'game-speed" + in, "Config: 'sound-enabled" + in,
                                      "Config: 'screen-res" + in, "Config: 'bind-ingame Zoom In" + in,
                                      "Config: kept the damaged settings file as '" + configPath() +
                                          ".damaged'; the defaults apply"}));
  EXPECT_EQ(config.takeLoadNotice(),
            "Damaged settings were reset: game-speed, sound-enabled, screen-res, bind-ingame Zoom In. The "
            "damaged file was kept as config.json.damaged.");
  EXPECT_EQ(config.takeLoadNotice(), "") << "told once";
  EXPECT_EQ(readFile(configPath() + ".damaged"), text);

  const std::vector<std::pair<const char*, const char*>> held = {
      {"game-speed", "1"},    {"sound-enabled", "1"},      {"screen-res", "1280x800"},
      {"music-enabled", "0"}, {"texture-res", "standard"},
  };
  const std::string written = readFile(configPath());
  for (const auto& [key, value] : held)
  {
    EXPECT_EQ(config.getString(key), value) << key;
    EXPECT_NE(written.find("\"" + std::string(key) + "\": \"" + value + "\""), std::string::npos) << written;
  }
  EXPECT_EQ(config.getString("bind-ingame Zoom In"), "");
  EXPECT_EQ(written.find("Zoom In"), std::string::npos) << written;

  // What was written reads again with nothing to tell and nothing more kept aside.
  log.clear();
  Config again;
  EXPECT_EQ(again.takeLoadNotice(), "");
  EXPECT_EQ(log.count(LOG_LEVEL_WARNING), 0u);
  EXPECT_FALSE(std::filesystem::exists(configPath() + ".damaged-1"));
}

TEST_F(ConfigTest, FailedSaveIsLoggedAndTheChangeStillApplies)
{
  Config config;
  // A folder in the way of config.json makes every write fail.
  std::filesystem::create_directories(configPath());
  std::vector<std::string> calls;
  config.addListener("username", this, [&calls](const std::string& key) { calls.push_back(key); });
  log.clear();

  EXPECT_FALSE(config.save());
  config.setString("username", "ann");

  EXPECT_EQ(config.getString("username"), "ann");
  EXPECT_EQ(calls, std::vector<std::string>{"username"});
  EXPECT_GE(log.count(LOG_LEVEL_ERROR), 2u);
  bool named = false;
  for (const auto& message : log.messages())
    named =
        named || message.second.find("Config: could not write '" + configPath() + "'") != std::string::npos;
  EXPECT_TRUE(named);
  EXPECT_TRUE(std::filesystem::is_directory(configPath()));
}

TEST_F(ConfigTest, ListenersRunInOrderAfterTheSave)
{
  Config config;
  std::vector<std::string> calls;
  int ownerA = 0;
  int ownerB = 0;
  config.addListener("music-enabled", &ownerA,
                     [&](const std::string& key)
                     {
                       // The new value is stored and already on disk when listeners run.
                       calls.push_back("A:" + key + "=" + config.getString(key));
                       EXPECT_NE(readFile(configPath()).find("\"music-enabled\": \"0\""), std::string::npos);
                     });
  config.addListener("music-enabled", &ownerB, [&](const std::string& key) { calls.push_back("B:" + key); });
  config.addListener("music-enabled", &ownerA, [&](const std::string& key) { calls.push_back("A2:" + key); });
  config.addListener("sound-enabled", &ownerA, [&](const std::string& key) { calls.push_back("S:" + key); });

  config.setBool("music-enabled", false);
  EXPECT_EQ(calls, (std::vector<std::string>{"A:music-enabled=0", "B:music-enabled", "A2:music-enabled"}));

  // Only the first record of the owner goes.
  calls.clear();
  config.removeListener("music-enabled", &ownerA);
  config.removeListener("music-enabled", &calls); // no such owner: nothing happens
  config.setBool("music-enabled", true);
  EXPECT_EQ(calls, (std::vector<std::string>{"B:music-enabled", "A2:music-enabled"}));
}

TEST_F(ConfigTest, ListenerMayRemoveListenersWhileCalled)
{
  Config config;
  int calls = 0;
  int owner = 0;
  config.addListener("game-speed", &owner,
                     [&](const std::string& key)
                     {
                       ++calls;
                       config.removeListener(key, &owner);
                       config.removeListener(key, &calls);
                     });
  config.addListener("game-speed", &calls, [&](const std::string&) { ++calls; });
  config.setInt("game-speed", 2);
  EXPECT_EQ(calls, 2);
  config.setInt("game-speed", 3);
  EXPECT_EQ(calls, 2);
}

TEST_F(ConfigTest, SettersWriteAndNotifyUnlessABoolIsUnchanged)
{
  Config config;
  int calls = 0;
  for (const char* key : {"music-enabled", "game-speed", "scroll-sensitivity-y", "screen-res"})
    config.addListener(key, this, [&calls](const std::string&) { ++calls; });

  config.setBool("music-enabled", true); // already "1"
  EXPECT_EQ(calls, 0);
  EXPECT_FALSE(configWritten());

  config.setInt("game-speed", 1); // unchanged, but written and notified all the same
  EXPECT_EQ(calls, 1);
  EXPECT_TRUE(configWritten());

  std::filesystem::remove(configPath());
  config.setFloat("scroll-sensitivity-y", 4.0f);
  EXPECT_EQ(config.getString("scroll-sensitivity-y"), "4.000000");
  EXPECT_EQ(calls, 2);
  EXPECT_TRUE(configWritten());

  std::filesystem::remove(configPath());
  config.setString("screen-res", "1280x800");
  EXPECT_EQ(calls, 3);
  EXPECT_TRUE(configWritten());

  // A bool stored as other text than "1" is replaced even when it reads as true.
  config.setString("music-enabled", "01");
  config.setBool("music-enabled", true);
  EXPECT_EQ(config.getString("music-enabled"), "1");
  EXPECT_EQ(calls, 5);
}

TEST_F(ConfigTest, ResetToDefault)
{
  Config config;
  std::vector<std::string> calls;
  for (const char* key : {"invert-scroll-x", "bind-ingame end-turn", "unknown"})
    config.addListener(key, this, [&calls](const std::string& key) { calls.push_back(key); });

  config.resetToDefault("invert-scroll-x"); // already at its default
  EXPECT_TRUE(calls.empty());
  EXPECT_FALSE(configWritten());

  config.setBool("invert-scroll-x", true);
  std::filesystem::remove(configPath());
  calls.clear();
  config.resetToDefault("invert-scroll-x");
  EXPECT_EQ(config.getString("invert-scroll-x"), "0");
  EXPECT_EQ(calls, std::vector<std::string>{"invert-scroll-x"});
  EXPECT_NE(readFile(configPath()).find("\"invert-scroll-x\": \"0\""), std::string::npos);

  config.setString("bind-ingame end-turn", "e");
  calls.clear();
  config.resetToDefault("bind-ingame end-turn");
  EXPECT_EQ(calls, std::vector<std::string>{"bind-ingame end-turn"});
  std::vector<std::string> bindings;
  config.keysWithPrefix("bind-ingame ", bindings);
  EXPECT_TRUE(bindings.empty());
  EXPECT_EQ(readFile(configPath()).find("bind-ingame"), std::string::npos);

  calls.clear();
  config.resetToDefault("unknown"); // neither a default nor stored
  EXPECT_TRUE(calls.empty());
}

TEST_F(ConfigTest, KeysWithPrefix)
{
  Config config;
  config.setString("bind-ingame end-turn", "e");
  config.setString("bind-ingame-alternate end-turn", "E");
  std::vector<std::string> keys = {"kept"};
  config.keysWithPrefix("bind-ingame ", keys);
  EXPECT_EQ(keys, (std::vector<std::string>{"kept", "bind-ingame end-turn"}));

  keys.clear();
  config.keysWithPrefix("bind-ingame", keys);
  std::sort(keys.begin(), keys.end());
  EXPECT_EQ(keys, (std::vector<std::string>{"bind-ingame end-turn", "bind-ingame-alternate end-turn"}));
}

TEST_F(ConfigTest, SetAndToggleSettingCommandsChangeTheStore)
{
  scripting::ParserContext parser;
  scripting::CommandManager commands(parser);
  Config config;
  config.setCommandManager(commands);

  std::string error;
  EXPECT_TRUE(commands.runText(R"(set("screen-res", "1024x768"); toggleSetting("music-enabled"))", &error))
      << error;
  EXPECT_EQ(config.getString("screen-res"), "1024x768");
  EXPECT_EQ(config.getString("music-enabled"), "0");
  const std::string saved = readFile(configPath());
  EXPECT_NE(saved.find("\"screen-res\": \"1024x768\""), std::string::npos) << saved;
  EXPECT_NE(saved.find("\"music-enabled\": \"0\""), std::string::npos) << saved;

  EXPECT_TRUE(commands.runText("toggleSetting(\"music-enabled\")", &error)) << error;
  EXPECT_EQ(config.getString("music-enabled"), "1");
  // A bare identifier stands for its own text.
  EXPECT_TRUE(commands.runText("set(\"bind-ingame end-turn\", e)", &error)) << error;
  EXPECT_EQ(config.getString("bind-ingame end-turn"), "e");

  std::vector<std::string> names = commands.completions("se");
  EXPECT_NE(std::find(names.begin(), names.end(), "set"), names.end());

  // Too few parameters: nothing changes, and the help text lists every key with a default.
  log.clear();
  EXPECT_TRUE(commands.runText("set(\"username\")", &error)) << error;
  EXPECT_EQ(config.getString("username"), "");
  std::string help = "set(key, value)\n available keys:\n";
  for (const auto& row : expectedDefaults)
    help += "  " + row.first + "\n";
  const std::vector<std::pair<LogLevel, std::string>> expected = {
      {LOG_LEVEL_WARNING, "Command 'set': needed 2 parameters, had 1"},
      {LOG_LEVEL_INFO, help},
  };
  EXPECT_EQ(log.messages(), expected);

  // Only the first registry counts.
  scripting::CommandManager other(parser);
  config.setCommandManager(other);
  EXPECT_TRUE(other.completions("").empty());
}

// The commands call into the store: once it is gone, running them would use freed memory.
TEST_F(ConfigTest, DestroyingTheStoreRemovesItsCommands)
{
  scripting::ParserContext parser;
  scripting::CommandManager commands(parser);
  {
    Config config;
    config.setCommandManager(commands);
  }
  log.clear();
  std::string error;
  commands.runText(R"(set("screen-res", "1x1"); toggleSetting("music-enabled"))", &error);
  EXPECT_EQ(log.warnings(),
            (std::vector<std::string>{"Unhandled command: set", "Unhandled command: toggleSetting"}));
  Config reloaded;
  EXPECT_NE(reloaded.getString("screen-res"), "1x1");
}

// A registry that ends before the store: the store lets go of it first and its own end touches it no
// more (the sanitizer would report the use of freed memory).
TEST_F(ConfigTest, ARegistryThatEndsFirstIsLetGoOf)
{
  Config config;
  {
    scripting::ParserContext parser;
    scripting::CommandManager commands(parser);
    config.setCommandManager(commands);
    config.detachCommandManager();
    log.clear();
    std::string error;
    commands.runText(R"(set("screen-res", "1x1"))", &error);
    EXPECT_EQ(log.warnings(), (std::vector<std::string>{"Unhandled command: set"}));
  }
  EXPECT_NE(config.getString("screen-res"), "1x1");
}

} // namespace
