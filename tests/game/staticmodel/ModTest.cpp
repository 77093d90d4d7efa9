// Building the mod settings from data/mod.json: defaults, required keys and their failures, the
// era, the tile and hex geometry from the tileset's sprite sheet, and the interface keys.
#include "game/staticmodel/Mod.h"

#include "game/staticmodel/AchievementDefinitions.h"
#include "game/staticmodel/CampaignList.h"
#include "game/staticmodel/InterpenetrationTypes.h"
#include "game/staticmodel/LeadershipModifierTable.h"
#include "game/staticmodel/ModifierTables.h"
#include "game/staticmodel/ScenarioPackList.h"
#include "game/staticmodel/StatTypeLists.h"
#include "game/staticmodel/TerrainTypes.h"
#include "game/staticmodel/TroopList.h"
#include "game/utils/InternedString.h"
#include "tests/game/staticmodel/ModTestSupport.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>

namespace staticmodel
{
namespace
{

using ::testing::Contains;
using ::testing::ElementsAre;
using ::testing::FloatNear;
using ::testing::IsEmpty;
using testing::LogCapture;
using testing::ModBundle;
using testing::modFixture;
using testing::readText;
using testing::spriteSheet;

// The tileset search joins the fixed stem "core-ingame-5551-" with a tileset name and uses the
// result twice, as folder and as file: "green" gives this path and "winter" gives
// core-ingame-5551-winter/core-ingame-5551-winter.plist. Green is the sheet looked for when a test
// leaves defaultTerrainTileset unset.
constexpr const char* GREEN_SHEET = "core-ingame-5551-green/core-ingame-5551-green.plist";
// Frame keys inside a sheet carry the folder prefix too, so a bare "open01.png" would not match.
// The size of this one frame decides the tile size for the whole mod.
constexpr const char* GREEN_FRAME = "core-ingame-5551-green/open01.png";
// These two warnings come as a pair, in this order, when the bundle holds no sheet at all. A sheet
// that exists but lacks the frame gives only the second one.
constexpr const char* NO_SHEET_WARNING =
    "Mod: cannot find core-ingame-5551-green/core-ingame-5551-green.plist";
constexpr const char* NO_TILE_WARNING = "Did not find a tile called core-ingame-5551-green/open01.png";

// Builds the complete warning that a rejected mod.json logs, so that tests can compare whole lines
// and state only the reason.
std::string invalid(const std::string& reason)
{
  return "Invalid data 'data/mod.json': " + reason;
}

// Gives each test a new bundle folder and a new log capture, because GoogleTest constructs the
// fixture again for every test. Within one test both persist: a second build sees the files
// written before it, and warnings add up until log.clear() is called.
class ModTest : public ::testing::Test
{
protected:
  // The warnings other than those of the tile search, which every test without a sheet logs.
  std::vector<std::string> warningsBesideTileSearch() const
  {
    // Both tile warnings are dropped by exact text, so a tile warning with any other wording, such
    // as the one about an unusable size, still comes through and fails the caller.
    std::vector<std::string> rest;
    for (const std::string& line : log.warnings())
    {
      if (line != NO_SHEET_WARNING && line != NO_TILE_WARNING)
      {
        rest.push_back(line);
      }
    }
    return rest;
  }

  // Members are constructed in this order, so the bundle folder and its file service are ready
  // before the capture starts, and the capture ends before the folder goes away.
  ModBundle bundle;
  LogCapture log;
};

// Pins the value each setting takes when mod.json has little more than its required keys. A
// changed default shows up here first, and it would silently alter every mod that leaves the key
// out.
TEST_F(ModTest, MinimalModBuildsWithEveryDefault)
{
  // The fixture text is written unchanged instead of going through minimalModWith(), which would
  // parse it and write it out again.
  bundle.writeMod(readText(modFixture("minimal-mod.json")));
  const auto mod = bundle.build();

  ASSERT_TRUE(mod->isBuilt());
  // Compares the full list, so an optional key that starts to warn when it is absent breaks this
  // test.
  EXPECT_EQ(log.warnings(), (std::vector<std::string>{NO_SHEET_WARNING, NO_TILE_WARNING}));

  EXPECT_EQ(mod->hexTerrains().spec(HexTerrainType::Open)->tileName(), "open");
  EXPECT_EQ(mod->interpenetrationTypes().size(), 0u);
  EXPECT_FLOAT_EQ(mod->hillHeight(), 12.0f);
  EXPECT_FLOAT_EQ(mod->physicsGroundScale(), 0.5f);
  EXPECT_FLOAT_EQ(mod->accelerationDueToGravity(), 9.8f);
  EXPECT_EQ(mod->era(), Era::Napoleonic);

  EXPECT_EQ(mod->generalUiFontPath(), "fonts/sans.ttf");
  EXPECT_EQ(mod->hitPointsFontPath(), "fonts/numbers.ttf");
  // Both scales are 1 in this build, so the sizes here are the unscaled ones. The scenario list
  // has no size of its own and takes the general one, 32.
  EXPECT_EQ(mod->hitPointsFontSize(), 11);
  EXPECT_EQ(mod->generalUiFontSize(), 32);
  EXPECT_EQ(mod->scenarioListFontSize(), 32);
  EXPECT_EQ(mod->generalUiFontColour(), engine::ByteRGB(0, 0, 0));
  EXPECT_FLOAT_EQ(mod->qualityOffset().x, 0.0f);
  EXPECT_FLOAT_EQ(mod->buffIconSpacing().y, 0.0f);

  EXPECT_EQ(mod->strategicEnemyDistance(), 4);
  EXPECT_EQ(mod->longRangeCutoff(), 1024);
  EXPECT_FLOAT_EQ(mod->uphillCost(), 0.0f);
  EXPECT_FLOAT_EQ(mod->downhillCost(), 0.0f);
  EXPECT_EQ(mod->minArmySize(), 50);
  EXPECT_EQ(mod->maxArmySize(), 200);
  EXPECT_EQ(mod->armySizeIncrement(), 25);
  EXPECT_EQ(mod->defaultArmySize(), 200);
  EXPECT_EQ(mod->maxMergeHPInfantry(), 0);
  EXPECT_EQ(mod->maxMergeHPCavalry(), 0);
  EXPECT_EQ(mod->maxMergeHPArtillery(), 0);
  // These switches are all off unless the mod turns them on. The loop reports a failure without
  // the name of the switch, so find the culprit by checking the getters one at a time.
  for (bool flag : {mod->usesActionPoints(),
                    mod->hillsEndMovement(),
                    mod->unitsBecomeDisrupted(),
                    mod->usesCombinedNewGameWindow(),
                    mod->mixedWeaponGroups(),
                    mod->usesGoneToGround(),
                    mod->usesSuppressed(),
                    mod->usesDeployment(),
                    mod->restrictedChargeMoves(),
                    mod->fireTeamCombat(),
                    mod->autoSelectRangedWeapon(),
                    mod->showHealthBars(),
                    mod->suppressHealthBarsIfMaxOne(),
                    mod->blockCapitalUnitStats(),
                    mod->showPreciseStats(),
                    mod->targetHighlightPercentage(),
                    mod->showAllWeaponsInGroup(),
                    mod->showStatStrengthRange(),
                    mod->showStatROFMoving(),
                    mod->showNormalTerrainValues(),
                    mod->directButtonCaptionsOK(),
                    mod->floatingVPs(),
                    mod->vpBasedScoreTally()})
  {
    EXPECT_FALSE(flag);
  }
  // The exception among the switches: it starts as true, so a mod has to write false to turn it
  // off.
  EXPECT_TRUE(mod->showSelectionAllegiance());
  EXPECT_EQ(mod->maxHealthBarValue(), 0);
  EXPECT_EQ(mod->healthBarBorderSize(), 0);

  EXPECT_EQ(mod->overlayButtonsTexture(), "core-ingame");
  EXPECT_EQ(mod->sideFlagsTexture(), "core-ingame");
  EXPECT_EQ(mod->deploymentPreviewTexture(), "help2-unit-images");
  EXPECT_EQ(mod->mainMenuWindow(), "main-menu");
  EXPECT_FALSE(mod->isHudWindow("unit-panel"));
  // A stat without an entry in statMaxima has the maximum 5, so the lookup answers for any name.
  EXPECT_FLOAT_EQ(mod->statMaximum("Speed"), 5.0f);
  EXPECT_THAT(mod->fogOfWarAnimations(), IsEmpty());
  EXPECT_FLOAT_EQ(mod->cameraMapBorders().south, 1.775f);
  EXPECT_FLOAT_EQ(mod->cameraMapBorders().west, 1.5f);
  EXPECT_FLOAT_EQ(mod->cameraMapBorders().north, 1.775f);
  EXPECT_FLOAT_EQ(mod->cameraMapBorders().east, 1.5f);
  EXPECT_EQ(mod->areaOutlineColour(), engine::ByteRGB(255, 127, 0));
  EXPECT_EQ(mod->hexHighlightColourCharge(), engine::ByteRGB(255, 255, 0));
  EXPECT_EQ(mod->loadProgressColour(), engine::ByteRGBA(255, 255, 255, 127));
  EXPECT_FLOAT_EQ(mod->helpUnitImageScale(), 1.5f);
  // An index past the end of the list gives a null pointer, so callers can count upwards from 0
  // until they meet one. With no meters that happens at once.
  EXPECT_EQ(mod->lossesMeterAt(0), nullptr);
  EXPECT_THAT(mod->statTypes().weaponStatTypes(), IsEmpty());
  EXPECT_THAT(mod->statTypes().unitStatTypes(), IsEmpty());

  // Table slots have fixed numbers, and a slot the mod does not fill is described by its own JSON
  // key. Code that looks up a slot by number depends on this order, so a new key inserted in the
  // middle would shift the ones after it.
  EXPECT_EQ(mod->tankModifiers().entry(0).description(), "PartialCover");
  EXPECT_EQ(mod->napoleonicTroops().troop(0)->description(), "Infantry");
  EXPECT_EQ(mod->leadershipModifiers().entry(19).description(), "General3AwayElite");
  EXPECT_EQ(mod->napoleonicMoraleModifiers().entry(7).description(), "WithGeneral");
  // Empty campaign and scenario pack lists are valid: the first answers with null and the second
  // with a count of 0, and the build still succeeds.
  EXPECT_EQ(mod->campaigns().first(), nullptr);
  EXPECT_EQ(mod->scenarioPacks().count(), 0u);

  // "rdns" is only checked; without an information dictionary there is no identifier to report.
  EXPECT_EQ(mod->applicationIdentifier(), "");
  EXPECT_EQ(mod->multiplayerProduct(), "");
  EXPECT_EQ(mod->multiplayerVersion().toString(), "1.0.0");
}

TEST_F(ModTest, NoSheetKeepsTheDefaultTileAndDerivesTheHexGeometry)
{
  // The change "{}" leaves the minimal mod as it is. With no sheet in the bundle the tile stays 48
  // wide with a row height of 32.
  const auto mod = bundle.buildMinimalWith("{}");
  ASSERT_TRUE(mod->isBuilt());
  EXPECT_FLOAT_EQ(mod->tileSize().width, 48.0f);
  EXPECT_FLOAT_EQ(mod->tileSize().height, 32.0f);
  // The hex width is the tile width divided by 2/√3, about 1.1547: 48 / 1.1547 = 41.569. The hex
  // height is the row height, unchanged.
  EXPECT_THAT(mod->hexSize().width, FloatNear(41.569f, 1e-3f));
  EXPECT_FLOAT_EQ(mod->hexSize().height, 32.0f);
  // The side angle is the arc cosine of hex height over hex width, in radians: acos(32 / 41.569) =
  // acos(0.7698) = 0.6923, and its sine is 0.6383.
  EXPECT_THAT(mod->hexSideAngle(), FloatNear(0.6923f, 1e-4f));
  EXPECT_THAT(mod->hexSideAngleSine(), FloatNear(0.6383f, 1e-4f));
}

TEST_F(ModTest, EraIsReadByItsExactName)
{
  // The position of each name must equal the numeric value of its Era enumerator, since the loop
  // compares the two. Keep this array in step with the enumeration when an era is added or moved.
  const char* names[] = {"Ancient", "Medieval", "Renaissance", "Napoleonic", "ACW", "WW2", "Space", "Modern"};
  for (int index = 0; index < 8; ++index)
  {
    const auto mod = bundle.buildMinimalWith(std::string(R"({"set": {"era": ")") + names[index] + "\"}}");
    EXPECT_EQ(static_cast<int>(mod->era()), index) << names[index];
    // Checks the way back as well: eraName() must return the very text that was read.
    EXPECT_STREQ(eraName(mod->era()), names[index]);
  }
  EXPECT_THAT(warningsBesideTileSearch(), IsEmpty());

  // Matching is case sensitive. An unknown era does not stop the build as a missing one does; it
  // logs a warning and leaves the era at WW2, the value it has before the key is read.
  const auto lowerCase = bundle.buildMinimalWith(R"({"set": {"era": "napoleonic"}})");
  EXPECT_TRUE(lowerCase->isBuilt());
  EXPECT_EQ(lowerCase->era(), Era::WW2);
  EXPECT_THAT(warningsBesideTileSearch(), ElementsAre("Invalid era 'napoleonic'"));
}

// One tile-search situation: the sheets in the bundle, the mod's tileset and hd flag, and what
// the search must find and log.
struct TileCase
{
  const char* name;
  // Pairs of path and text, written below the bundle folder before the build.
  std::vector<std::pair<std::string, std::string>> files;
  // Null leaves the key out of the change, so the search goes to the green sheet.
  const char* tileset;
  bool hdMode;
  float width;
  // Three quarters of the height of the frame when a usable size was found, otherwise the default
  // 32. A sheet height of 56 gives 42, for example.
  float rowHeight;
  // The complete list of warnings in the order they are logged, with the tile search's own lines
  // included. An empty list means that the build has to be silent.
  std::vector<std::string> warnings;
};

// Walks the tile search through its outcomes: a size taken from either key, a sheet or frame that
// gives none, another tileset, and the numbered sheets of hd mode. A search that fails costs the
// mod its own tile size but never the build, so each case must still end in a built mod.
TEST_F(ModTest, TileSizeComesFromTheTilesetSheet)
{
  // The two keys disagree on purpose. The source size gives 64 wide and 56 × 3/4 = 42 high, while
  // the frame's 10 by 10 would give a width of 10, so the result shows which key was read.
  const std::string sizeEntry = "<key>spriteSourceSize</key><string>{64,56}</string>"
                                "<key>frame</key><string>{{0,0},{10,10}}</string>";
  // A size is usable only if a hex angle can be worked out from it. For {10,100} the row height is
  // 75 and the hex width 10 / 1.1547 = 8.66; the ratio is far above 1, where the arc cosine has no
  // value, so the default tile stays. In hd mode the sheets ending in 0, 1 and so on are tried in
  // turn, and a part without the frame is passed over without a warning.
  const std::vector<TileCase> cases = {
      {"source size wins over the frame",
       {{GREEN_SHEET, spriteSheet(GREEN_FRAME, sizeEntry)}},
       nullptr,
       false,
       64,
       42,
       {}},
      {"frame rectangle when there is no source size",
       {{GREEN_SHEET, spriteSheet(GREEN_FRAME, "<key>frame</key><string>{{2,2},{40,36}}</string>")}},
       nullptr,
       false,
       40,
       27,
       {}},
      {"entry without a size",
       {{GREEN_SHEET, spriteSheet(GREEN_FRAME, "<key>rotated</key><false/>")}},
       nullptr,
       false,
       48,
       32,
       {"Did not find keys 'spriteSourceSize' or 'frame' in "
        "'core-ingame-5551-green/core-ingame-5551-green.plist'"}},
      {"sheet without the frame",
       {{GREEN_SHEET, spriteSheet("core-ingame-5551-green/open02.png", sizeEntry)}},
       nullptr,
       false,
       48,
       32,
       {NO_TILE_WARNING}},
      {"zero size keeps the default",
       {{GREEN_SHEET, spriteSheet(GREEN_FRAME, "<key>spriteSourceSize</key><string>{0,0}</string>")}},
       nullptr,
       false,
       48,
       32,
       {"Tile core-ingame-5551-green/open01.png in 'core-ingame-5551-green/core-ingame-5551-green.plist' has "
        "no "
        "usable size"}},
      {"a tile taller than its hex is wide keeps the default",
       {{GREEN_SHEET, spriteSheet(GREEN_FRAME, "<key>spriteSourceSize</key><string>{10,100}</string>")}},
       nullptr,
       false,
       48,
       32,
       {"Tile core-ingame-5551-green/open01.png in 'core-ingame-5551-green/core-ingame-5551-green.plist' has "
        "no usable size"}},
      {"named tileset",
       {{GREEN_SHEET, spriteSheet(GREEN_FRAME, sizeEntry)},
        {"core-ingame-5551-winter/core-ingame-5551-winter.plist",
         spriteSheet("core-ingame-5551-winter/open01.png",
                     "<key>spriteSourceSize</key><string>{80,60}</string>")}},
       "winter",
       false,
       80,
       45,
       {}},
      {"hd parts are searched in order",
       {{"core-ingame-5551-green/core-ingame-5551-green0.plist", spriteSheet("other.png", sizeEntry)},
        {"core-ingame-5551-green/core-ingame-5551-green1.plist",
         spriteSheet(GREEN_FRAME, "<key>spriteSourceSize</key><string>{96,84}</string>")}},
       nullptr,
       true,
       96,
       63,
       {}},
      {"hd without parts falls back to the single sheet",
       {{GREEN_SHEET, spriteSheet(GREEN_FRAME, sizeEntry)}},
       nullptr,
       true,
       64,
       42,
       {}},
  };
  for (const TileCase& tile : cases)
  {
    SCOPED_TRACE(tile.name);
    // Each case has a folder of its own. In a shared one the green sheet of an earlier case would
    // still be there and would answer for a case that expects none or a different one.
    ModBundle caseBundle;
    for (const auto& [path, text] : tile.files)
    {
      caseBundle.write(path, text);
    }
    caseBundle.writeMod(testing::minimalModWith(tile.tileset == nullptr
                                                    ? "{}"
                                                    : std::string(R"({"set": {"defaultTerrainTileset": ")") +
                                                          tile.tileset + "\"}}"));
    // Drops the warnings of the case before, as the list is compared whole at the end.
    log.clear();
    const auto mod = caseBundle.build(tile.hdMode);
    ASSERT_TRUE(mod->isBuilt());
    EXPECT_FLOAT_EQ(mod->tileSize().width, tile.width);
    EXPECT_FLOAT_EQ(mod->tileSize().height, tile.rowHeight);
    // The hex width follows from whichever tile width was settled on, the default included: 64 /
    // 1.1547005 = 55.426 and 48 / 1.1547005 = 41.569.
    EXPECT_THAT(mod->hexSize().width, FloatNear(tile.width / 1.1547005f, 1e-3f));
    EXPECT_FLOAT_EQ(mod->hexSize().height, tile.rowHeight);
    EXPECT_EQ(log.warnings(), tile.warnings);
  }
}

TEST_F(ModTest, HexGeometryOfALargerTile)
{
  // The tile is 64 wide with a row height of 56 × 3/4 = 42, which makes the hex 55.426 by 42.
  bundle.write(GREEN_SHEET, spriteSheet(GREEN_FRAME, "<key>spriteSourceSize</key><string>{64,56}</string>"));
  const auto mod = bundle.buildMinimalWith("{}");
  EXPECT_THAT(mod->hexSize().width, FloatNear(55.426f, 1e-3f));
  EXPECT_FLOAT_EQ(mod->hexSize().height, 42.0f);
  // Works the angle out again from the formula instead of a literal, so a geometry derived from
  // the default 48 by 32 tile before the sheet was read would fail here.
  EXPECT_THAT(mod->hexSideAngle(), FloatNear(std::acos(42.0f / 55.4256f), 1e-4f));
  EXPECT_THAT(mod->hexSideAngleSine(), FloatNear(std::sin(mod->hexSideAngle()), 1e-5f));
}

// The application identifier is the bundle's own, from its information dictionary; "rdns" never is.
TEST_F(ModTest, TheApplicationIdentifierComesFromTheBundlesInformationDictionary)
{
  // Opens the dictionary with an unrelated key, so the two cases without a usable identifier still
  // hold a dictionary that parses. Each case closes the tags itself.
  const std::string head = "<plist version=\"1.0\"><dict><key>CFBundleName</key><string>T</string>";
  const struct
  {
    const char* name;
    std::string info;
    const char* identifier;
  } cases[] = {
      {"identifier", head + "<key>CFBundleIdentifier</key><string>org.example.game</string></dict></plist>",
       "org.example.game"},
      {"no identifier", head + "</dict></plist>", ""},
      {"not a string", head + "<key>CFBundleIdentifier</key><integer>5</integer></dict></plist>", ""},
      {"unreadable dictionary", "<plist><dict>", ""},
  };
  for (const auto& item : cases)
  {
    SCOPED_TRACE(item.name);
    // Overwrites the file in the same bundle folder. The first case has an identifier and the
    // later ones expect an empty string, so this also shows that nothing is carried over from one
    // build to the next.
    bundle.write("Info.plist", item.info);
    // Sets "rdns" to a value that differs from every expected one, so an identifier taken from
    // that key could not pass.
    const auto mod = bundle.buildMinimalWith(R"({"set": {"rdns": "com.elsewhere"}})");
    ASSERT_TRUE(mod->isBuilt());
    EXPECT_EQ(mod->applicationIdentifier(), item.identifier);
    EXPECT_EQ(mod->bundleIdentifier(), item.identifier);
  }
}

TEST_F(ModTest, MissingOrUnparsableFileIsNotBuilt)
{
  // Nothing has been written to the bundle yet, so data/mod.json does not exist.
  const auto missing = bundle.build();
  EXPECT_FALSE(missing->isBuilt());
  EXPECT_THAT(log.warnings(), ElementsAre("ModBuilder: cannot find 'data/mod.json' (no full path)"));

  // The array is closed by a brace, which makes the text invalid JSON. This ends in the parser's
  // error and not in one of the reasons for invalid data.
  bundle.writeMod("{ \"hexterrains\": [ }");
  log.clear();
  const auto broken = bundle.build();
  EXPECT_FALSE(broken->isBuilt());
  ASSERT_EQ(log.warnings().size(), 1u);
  // rfind() with position 0 can only match at the start, so this is a prefix test. The rest of the
  // line is left open because it holds the details of the parse error.
  EXPECT_EQ(log.warnings()[0].rfind("ModBuilder: Error parsing 'data/mod.json'", 0), 0u) << log.warnings()[0];
  // A Mod that did not build still answers with its defaults.
  EXPECT_FLOAT_EQ(broken->tileSize().width, 48.0f);
  EXPECT_EQ(broken->tankModifiers().entry(3).description(), "Raw");
  // Terrain has no built-in default: the lookup gives null after a failed build, unlike the
  // modifier tables. Callers must check isBuilt() before they rely on terrain.
  EXPECT_EQ(broken->hexTerrains().spec(HexTerrainType::Open), nullptr);
}

// Each fixture breaks one required key or range of the minimal mod; the build must stop with
// the reason instead of going on with data that would break the game later.
TEST_F(ModTest, EachFaultStopsTheBuildWithItsReason)
{
  // Fixture names without folder or extension, each with the reason it must produce. A reason
  // tells a key that is missing or of the wrong type from one whose value is out of range. The
  // tileset reason shows the name with its stem already joined on, since the check is made on the
  // joined name.
  const std::vector<std::pair<const char*, std::string>> faults = {
      {"top-level-array", "the top level is not an object"},
      {"hexterrains-missing", "Required key 'hexterrains' is missing"},
      {"hexterrains-not-array", "'hexterrains' is not an array"},
      {"interpenetrationtypes-missing", "Required key 'interpenetrationtypes' is missing"},
      {"interpenetrationtypes-not-object", "Overall interpenetration type is not an object"},
      {"interpenetration-moving-object", "Interpenetration type 'moving' is not an array"},
      {"secondaryhexterrains-not-object", "'secondaryhexterrains' is not an object"},
      {"hexsideterrains-missing", "Required key 'hexsideterrains' is missing"},
      {"hillheight-missing", "Required key 'hillheight' is missing or not a number"},
      {"gravity-not-number", "Required key 'accelerationduetogravity' is missing or not a number"},
      {"hillheight-beyond-float", "Required key 'hillheight' must be a positive number"},
      {"physicsgroundscale-zero", "Required key 'physicsgroundscale' must be a positive number"},
      {"gravity-negative", "Required key 'accelerationduetogravity' must be a positive number"},
      {"generaluifont-missing", "Required key 'generaluifont' is missing or not a string"},
      {"hitpointsfont-path", "Key 'hitpointsfont' is not a plain file name: '../../etc/passwd'"},
      {"hitpointsfontsize-negative", "Key 'hitpointsfontsize' must be a non-negative integer"},
      {"hitpointsfontsize-fraction", "Key 'hitpointsfontsize' must be a non-negative integer"},
      {"generaluifontsize-negative", "Key 'generaluifontsize' must be a non-negative integer"},
      {"scenariolistfontsize-string", "Key 'scenariolistfontsize' must be a non-negative integer"},
      {"era-missing", "Required key 'era' is missing or not a string"},
      {"tileset-path",
       "Key 'defaultTerrainTileset' is not a plain file name: 'core-ingame-5551-../../secret'"},
      {"campaigns-missing", "Required key 'campaigns' is missing"},
      {"achievements-not-object", "Required key 'achievements' is missing or not an object"},
      {"achievement-threshold-fraction",
       "achievements.aiUnitsDestroyed[1] has a threshold that is not a 32-bit integer"},
      {"rdns-missing", "Required key 'rdns' is missing or not a string"},
      {"army-size-increment-zero", "Key 'armySizeIncrement' must be above 0 (is 0)"},
      {"hudwindows-not-strings", "Required key 'hudWindows' is missing or not an array of strings"},
      {"statmaxima-not-number", "statMaxima: 'Speed' is not a number"},
      {"healthbar-maximum-text", "Key 'maxHealthBarValue' must be an integer"},
      {"overlay-texture-path", "Key 'overlayButtonsTexture' is not a plain file name: 'sheets/core'"},
      {"main-menu-window-number", "Key 'mainMenuWindow' must be a string"},
      {"fog-animation-path", "Key 'fogOfWarAnimations' is not a plain file name: '../smoke'"},
  };
  for (const auto& [fixture, reason] : faults)
  {
    SCOPED_TRACE(fixture);
    log.clear();
    // The fixture holds a change in the form minimalModWith() takes, not a whole mod.json, so
    // everything else in the file stays valid and the one change accounts for the failure.
    const auto mod =
        bundle.buildMinimalWith(readText(modFixture(std::string("faults/") + fixture + ".json")));
    EXPECT_FALSE(mod->isBuilt());
    // Exactly one warning may remain, which proves that the build stops at its first failure. The
    // tile lines are filtered out because some of these checks come after the tile search and
    // others before it.
    EXPECT_THAT(warningsBesideTileSearch(), ElementsAre(invalid(reason)));
  }
}

// Uses one failing key to pin the order in which the file is read. What was read before the
// failure stays in the Mod, and everything after it keeps its starting value.
TEST_F(ModTest, MalformedInterpenetrationTypesStopAfterTheHexTerrains)
{
  const auto mod =
      bundle.buildMinimalWith(readText(modFixture("faults/interpenetration-moving-object.json")));
  EXPECT_FALSE(mod->isBuilt());
  // The hex terrains were read; nothing after the interpenetration types was.
  ASSERT_NE(mod->hexTerrains().spec(HexTerrainType::Open), nullptr);
  EXPECT_EQ(mod->hexTerrains().spec(HexTerrainType::Open)->tileName(), "open");
  EXPECT_EQ(mod->interpenetrationTypes().size(), 0u);
  // The minimal mod sets 12, so 0 shows that this key was never reached. The era proves the same:
  // it is still WW2 although the file says Napoleonic.
  EXPECT_FLOAT_EQ(mod->hillHeight(), 0.0f);
  EXPECT_EQ(mod->hitPointsFontPath(), "");
  EXPECT_EQ(mod->era(), Era::WW2);
  // The tile search never ran.
  EXPECT_THAT(log.warnings(), ElementsAre(invalid("Interpenetration type 'moving' is not an array")));
}

TEST_F(ModTest, MaximumArmySizeIsRaisedToTheMinimum)
{
  // Limits in the wrong order are repaired, not refused: 80 is below the minimum of 100, so the
  // maximum becomes 100 and a warning gives both numbers as they were written.
  const auto mod = bundle.buildMinimalWith(R"({"set": {"minArmySize": 100, "maxArmySize": 80}})");
  EXPECT_TRUE(mod->isBuilt());
  EXPECT_EQ(mod->minArmySize(), 100);
  EXPECT_EQ(mod->maxArmySize(), 100);
  EXPECT_THAT(warningsBesideTileSearch(), ElementsAre("maxArmySize = 80 < minArmySize = 100"));
}

// The two scales act on different fonts: the content scale on the hit points and the general scale
// on the interface text. A scenario list size that the mod sets itself is not scaled, but a
// missing one takes the general size after scaling.
TEST_F(ModTest, FontSizesAreScaledAndRoundedHalfToEven)
{
  struct FontCase
  {
    const char* change;
    float contentScale;
    float generalScale;
    int hitPoints;
    int general;
    int scenarioList;
  };
  // With a general scale of 1.25, the default 32 becomes 40 and the scenario list follows it to
  // 40, while a written 20 stays 20. A content scale of 2 doubles the hit points from 11 to 22 and
  // leaves the others at 32.
  const FontCase cases[] = {
      {R"({"set": {"generaluifontsize": 20}})", 1.0f, 1.5f, 11, 30, 30},
      {"{}", 1.0f, 1.25f, 11, 40, 40},
      {R"({"set": {"scenariolistfontsize": 20}})", 1.0f, 1.25f, 11, 40, 20},
      {"{}", 2.0f, 1.0f, 22, 32, 32},
      // 5 x 2.5 = 12.5 and 13 x 1.5 = 19.5: halves go to the even neighbour.
      {R"({"set": {"hitpointsfontsize": 5, "generaluifontsize": 13}})", 2.5f, 1.5f, 12, 20, 20},
  };
  for (const FontCase& font : cases)
  {
    SCOPED_TRACE(font.change);
    const auto mod = bundle.buildMinimalWith(font.change, font.contentScale, font.generalScale);
    ASSERT_TRUE(mod->isBuilt());
    EXPECT_EQ(mod->hitPointsFontSize(), font.hitPoints);
    EXPECT_EQ(mod->generalUiFontSize(), font.general);
    EXPECT_EQ(mod->scenarioListFontSize(), font.scenarioList);
  }
}

TEST_F(ModTest, HealthBarNumbersAreReadOnlyWithHealthBars)
{
  // With health bars off, the two numbers are ignored even when they are present and valid, and
  // both getters answer 0.
  const auto off = bundle.buildMinimalWith(R"({"set": {"maxHealthBarValue": 10, "healthBarBorderSize": 2}})");
  EXPECT_EQ(off->maxHealthBarValue(), 0);
  EXPECT_EQ(off->healthBarBorderSize(), 0);

  // With health bars on, values that are too low are raised without stopping the build: the
  // maximum to at least 1 and the border to at least 0. The earlier Mod is checked before this
  // line because build() replaces the side list it was given.
  const auto raised = bundle.buildMinimalWith(
      R"({"set": {"healthBars": true, "maxHealthBarValue": 0, "healthBarBorderSize": -3}})");
  EXPECT_TRUE(raised->showHealthBars());
  EXPECT_EQ(raised->maxHealthBarValue(), 1);
  EXPECT_EQ(raised->healthBarBorderSize(), 0);

  const auto kept = bundle.buildMinimalWith(
      R"({"set": {"healthBars": true, "maxHealthBarValue": 10, "healthBarBorderSize": 2}})");
  EXPECT_EQ(kept->maxHealthBarValue(), 10);
  EXPECT_EQ(kept->healthBarBorderSize(), 2);
}

// Values of the wrong shape among these optional keys do not stop the build. An offset, colour or
// set of borders that is incomplete is dropped as a whole, never filled in part.
TEST_F(ModTest, InterfaceOffsetsColoursAndBorders)
{
  const auto mod = bundle.buildMinimalWith(R"({"set": {
      "hitpointsfontoffset": [3, -4], "qualityoffset": [1.5, 2], "morphoffset": [7],
      "areaoutlinecolour": [256, 1, 2], "hexhighlightcolourcharge": [255, 0],
      "loadprogresscolour": [1, 2, 3, 4], "generaluifontcolour": [10, 20, 30],
      "cameraMapBorders": {"south": 1, "west": 2, "north": 3, "east": 4}}})");
  ASSERT_TRUE(mod->isBuilt());
  EXPECT_FLOAT_EQ(mod->hitPointsFontOffset().x, 3.0f);
  EXPECT_FLOAT_EQ(mod->hitPointsFontOffset().y, -4.0f);
  // The large offset was not given, so it copies the normal one.
  EXPECT_FLOAT_EQ(mod->hitPointsFontOffsetLarge().x, 3.0f);
  EXPECT_FLOAT_EQ(mod->hitPointsFontOffsetLarge().y, -4.0f);
  EXPECT_FLOAT_EQ(mod->qualityOffset().x, 1.5f);
  // One number is not a pair, so the 7 is not used and the offset stays 0.
  EXPECT_FLOAT_EQ(mod->morphOffset().x, 0.0f);
  // Components are cut down to a byte and not clamped: 256 wraps to 0, where clamping would give
  // 255.
  EXPECT_EQ(mod->areaOutlineColour(), engine::ByteRGB(0, 1, 2));
  // Two components do not make a colour, so the default yellow stays. A green of 0 here would mean
  // that the array was used in part.
  EXPECT_EQ(mod->hexHighlightColourCharge(), engine::ByteRGB(255, 255, 0));
  EXPECT_EQ(mod->loadProgressColour(), engine::ByteRGBA(1, 2, 3, 4));
  EXPECT_EQ(mod->generalUiFontColour(), engine::ByteRGB(10, 20, 30));
  EXPECT_FLOAT_EQ(mod->cameraMapBorders().south, 1.0f);
  EXPECT_FLOAT_EQ(mod->cameraMapBorders().east, 4.0f);

  // The large offset is present but is text. That gives 0 and not the normal offset's 3, since the
  // copy is made only when the key is absent. The borders lack "east", so the other three fall
  // back to their defaults too.
  const auto large = bundle.buildMinimalWith(
      R"({"set": {"hitpointsfontoffset": [3, -4], "hitpointsfontoffsetlarge": "big",
                  "cameraMapBorders": {"south": 1, "west": 2, "north": 3}}})");
  EXPECT_FLOAT_EQ(large->hitPointsFontOffsetLarge().x, 0.0f);
  EXPECT_FLOAT_EQ(large->cameraMapBorders().south, 1.775f);
  EXPECT_FLOAT_EQ(large->cameraMapBorders().west, 1.5f);
}

// Mixes good and bad entries in each list. Bad entries are skipped without a warning and the good
// ones close up, so a position in the result need not be the position in the file.
TEST_F(ModTest, InterfaceListsAndLookups)
{
  const auto mod = bundle.buildMinimalWith(R"({"set": {
      "hudWindows": ["unit-panel", "event-log"], "statMaxima": {"Speed": 8, "Range": 2.5},
      "fogOfWarAnimations": ["fog_a", 3, "fog_b"], "fogOfWarAnimationsFar": "fog_far",
      "animatedFogOfWarBaseTerrains": ["water"],
      "lossesMeters": [{}, {"radius": 20, "startAngle": -90, "endAngle": 90}],
      "weaponStatTypes": [{"displayType": "Bar"}, {"type": "Range", "displayType": "Bar", "close": "true"},
                          {"type": "RateOfFire", "displayType": "Icon", "close": true}],
      "unitStatTypes": [{"type": "Speed", "displayType": "Text",
                         "secondPosition": {"statHidden": "Speed", "statPosition": "Transport"}},
                        {"type": "Quality", "displayType": "Bar", "secondPosition": {"statHidden": "Speed"}}]}})");
  ASSERT_TRUE(mod->isBuilt());
  EXPECT_THAT(warningsBesideTileSearch(), IsEmpty());
  EXPECT_TRUE(mod->isHudWindow("event-log"));
  EXPECT_FALSE(mod->isHudWindow("Event-log"));
  EXPECT_FLOAT_EQ(mod->statMaximum("Range"), 2.5f);
  EXPECT_FLOAT_EQ(mod->statMaximum("Ammo"), 5.0f);

  using z2d::utils::InternedString;
  // The 3 between the two names is left out and the order is kept. Names are interned, so the
  // expected values have to be interned as well.
  EXPECT_THAT(mod->fogOfWarAnimations(),
              ElementsAre(InternedString::intern("fog_a"), InternedString::intern("fog_b")));
  // The key holds a plain string where an array is expected, which counts as an empty list.
  EXPECT_THAT(mod->fogOfWarAnimationsFar(), IsEmpty());
  EXPECT_TRUE(mod->isAnimatedFogOfWarBaseTerrain(InternedString::intern("water")));
  EXPECT_FALSE(mod->isAnimatedFogOfWarBaseTerrain(InternedString::intern("open")));

  // An empty object is still a meter and takes the defaults: radius 50, from 0 to 180 degrees. The
  // second entry overrides them, and index 2 is past the end.
  ASSERT_NE(mod->lossesMeterAt(0), nullptr);
  EXPECT_FLOAT_EQ(mod->lossesMeterAt(0)->radius, 50.0f);
  EXPECT_FLOAT_EQ(mod->lossesMeterAt(0)->startAngle, 0.0f);
  EXPECT_FLOAT_EQ(mod->lossesMeterAt(0)->endAngle, 180.0f);
  EXPECT_FLOAT_EQ(mod->lossesMeterAt(1)->startAngle, -90.0f);
  EXPECT_EQ(mod->lossesMeterAt(2), nullptr);

  const auto weapons = mod->statTypes().weaponStatTypes();
  // Two of three remain, because the first entry has no "type". Range therefore moves to index 0.
  ASSERT_EQ(weapons.size(), 2u);
  EXPECT_EQ(weapons[0].type, StatType::Range);
  // "close" was given as the text "true", and only a JSON boolean counts.
  EXPECT_FALSE(weapons[0].close);
  EXPECT_EQ(weapons[1].displayType, StatDisplayType::Icon);
  EXPECT_TRUE(weapons[1].close);
  const auto units = mod->statTypes().unitStatTypes();
  ASSERT_EQ(units.size(), 2u);
  EXPECT_EQ(units[0].statHidden, StatType::Speed);
  EXPECT_EQ(units[0].statPosition, StatType::Transport);
  // A second position needs both of its members. This entry has "statHidden" alone, so both stay
  // at None.
  EXPECT_EQ(units[1].statHidden, StatType::None);
  EXPECT_EQ(units[1].statPosition, StatType::None);
}

// Gives each key a value that differs from its default, so a getter wired to the wrong key or a
// table read from the wrong section shows up.
TEST_F(ModTest, RuleKeysAndTablesAreWired)
{
  const auto mod = bundle.buildMinimalWith(R"({"set": {
      "strategicEnemyDistance": 6, "actionPoints": true, "hillsEndMovement": true, "usesDeployment": true,
      "fireTeamCombat": 1, "uphillCost": 0.5, "longRangeCutoff": 12, "maxMergeHPCavalry": 4,
      "vpBasedScoreTally": true, "floatingVPs": true, "showSelectionAllegiance": false,
      "tankmodifiers": {"Raw": {"amount": -1.5, "description": "Green crew"}},
      "napoleonicrangedmodifiers": {"Uphill": {"amount": 1, "description": "Up", "icon": "up"}},
      "napoleonicclosemodifiers": {"InWoods": {"amount": 2.9, "description": "Trees"}},
      "ancientclosemodifiers": {"Shock1": {"amount": 1, "description": "Shock", "icon": "shock"}},
      "napoleonicmoralemodifiers": {"Elite": {"amount": 2, "description": "Old guard"}},
      "leadershipmodifiers": {"InBuildings": {"amount": 1, "description": "Walls"}},
      "napoleonictroops": {"Lancers": {"description": "Lancers", "abbr": "L", "modifiers": [1, 2, "n"]}},
      "ancienttroops": {"Beast": {"description": "Elephant", "abbr": "E", "modifiers": [], "retreats": []}},
      "scenariopacks": [],
      "multiplayerProduct": "tarvel", "multiplayerVersion": "v2.1.3"}})");
  ASSERT_TRUE(mod->isBuilt());
  EXPECT_EQ(mod->strategicEnemyDistance(), 6);
  EXPECT_TRUE(mod->usesActionPoints());
  EXPECT_TRUE(mod->hillsEndMovement());
  EXPECT_TRUE(mod->usesDeployment());
  // The number 1 is not a JSON boolean, so the switch stays off.
  EXPECT_FALSE(mod->fireTeamCombat());
  EXPECT_FLOAT_EQ(mod->uphillCost(), 0.5f);
  EXPECT_EQ(mod->longRangeCutoff(), 12);
  EXPECT_EQ(mod->maxMergeHPCavalry(), 4);
  EXPECT_TRUE(mod->vpBasedScoreTally());
  EXPECT_TRUE(mod->floatingVPs());
  EXPECT_FALSE(mod->showSelectionAllegiance());

  // The key "Raw" fills slot 3, and tank amounts keep their fraction. The close combat amounts
  // below are whole numbers: 2.9 is cut to 2 and not rounded to 3.
  EXPECT_FLOAT_EQ(mod->tankModifiers().entry(3).amount(), -1.5f);
  EXPECT_EQ(mod->napoleonicRangedModifiers().entry(15).icon(), "up");
  EXPECT_EQ(mod->napoleonicCloseModifiers().entry(30).amount(), 2);
  EXPECT_EQ(mod->ancientCloseModifiers().entry(2).icon(), "shock");
  EXPECT_EQ(mod->napoleonicMoraleModifiers().entry(6).description(), "Old guard");
  EXPECT_EQ(mod->leadershipModifiers().entry(3).description(), "Walls");
  // A modifier that is not a number, here "n", reads as 10000. Code that adds up modifiers has to
  // treat that value apart from ordinary ones.
  EXPECT_FLOAT_EQ(mod->napoleonicTroops().troop(7)->modifier(2), 10000.0f);
  EXPECT_EQ(mod->ancientTroops().troop(11)->description(), "Elephant");
  EXPECT_EQ(mod->scenarioPacks().count(), 0u);
  EXPECT_EQ(mod->multiplayerProduct(), "tarvel");
  // The leading "v" is accepted and does not appear in the text that comes back.
  EXPECT_EQ(mod->multiplayerVersion().toString(), "2.1.3");
  EXPECT_THAT(warningsBesideTileSearch(), IsEmpty());
}

} // namespace
} // namespace staticmodel
