// Reading map files into worlds: every key of the format, the edge cases of the stream, the
// refusals of malformed or inconsistent maps with their messages, and the bundled sample map.
#include "game/state/WorldBuilder.h"

#include "game/staticmodel/SideSpecList.h"
#include "game/staticmodel/StaticItemSpec.h"
#include "game/staticmodel/World.h"
#include "game/utils/InternedString.h"
#include "tests/game/staticmodel/WorldTestSupport.h"

#include "tests/support/DeepJson.h"
#include <gmock/gmock.h>

#include <gtest/gtest.h>

namespace state
{
namespace
{

using staticmodel::testing::LogCapture;
using staticmodel::testing::MapMod;
using staticmodel::testing::readText;
using staticmodel::testing::ScopedEnv;
using staticmodel::testing::SharedFiles;
using ::testing::Contains;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

// Returns the whole text of a map under the fixtures folder's maps directory, so a stored map goes
// through the same build() as the maps written inline.
std::string mapFixture(const std::string& name)
{
  return readText(std::string(TARVEL_FIXTURES_DIR) + "/maps/" + name);
}

// A map of columns x rows plain hexes, with extra root members after "map".
std::string plainMap(int columns, int rows, const std::string& extra = "")
{
  // The caller's extra text is pasted straight after the map object's closing brace, so it must
  // bring its own leading comma. plainMap(2, 1) gives {"map": {"cols": 2, "rows": 1, "hexes": [{},
  // {}]}}. To put members before "map", tests take substr(1) to drop the opening brace and write
  // their own in front.
  std::string hexes;
  for (int i = 0; i < columns * rows; ++i)
  {
    hexes += i == 0 ? "{}" : ", {}";
  }
  return R"({"map": {"cols": )" + std::to_string(columns) + R"(, "rows": )" + std::to_string(rows) +
         R"(, "hexes": [)" + hexes + "]}" + extra + "}";
}

// One builder serves all the builds within a test, so a test that builds several maps also checks
// that nothing carries over from one to the next. It is constructed from the mod and the spec
// manager, and members are initialised in declaration order, so it has to stay declared after
// both.
class WorldBuilderTest : public ::testing::Test
{
protected:
  WorldBuilderTest()
  {
    // This runs after the spec manager and the builder are constructed, so the file only has to be
    // there by the time a map names "boulders". Its "Rocks" is what later shows up as a hex's
    // secondary terrain.
    map.bundle().write("data/static-item-specs/boulders.json", R"({"secondary-hex-terrain-type": "Rocks"})");
  }

  // A null result means the map was refused. The name is only a label, used in messages and as the
  // world's path; no file of that name is opened here. Callers often pass a temporary string that
  // is gone when the call's statement ends, so the returned world must not point into the text.
  std::unique_ptr<staticmodel::World> build(const std::string& text, const std::string& name = "map.json")
  {
    return builder.build(text.c_str(), name);
  }

  MapMod map;
  staticmodel::StaticItemSpecManager specs;
  WorldBuilder builder{map.mod(), specs};
};

TEST_F(WorldBuilderTest, ReadsEveryPartOfAMapFile)
{
  LogCapture log;
  // The numbers checked below are those of the fixture file, so the two must be changed together.
  const auto world = build(mapFixture("small-map.json"), "small-map.json");
  ASSERT_NE(world, nullptr);
  EXPECT_THAT(log.warnings(), IsEmpty());

  EXPECT_EQ(world->path(), "small-map.json");
  EXPECT_EQ(world->columnCount(), 3);
  EXPECT_EQ(world->rowCount(), 2);
  EXPECT_EQ(world->hexCount(), 6);
  EXPECT_TRUE(world->isHumanFirst()) << "a map without \"humanfirst\" lets the human move first";
  EXPECT_TRUE(world->saf());
  ASSERT_NE(world->baseTerrain(), nullptr);
  EXPECT_EQ(world->baseTerrain()->str(), "open");
  EXPECT_EQ(world->highestElevation(), 3);

  // Hexes in row-major order with their terrain, elevation and hex-side flags.
  const staticmodel::Hex* first = world->hexAt(0);
  // Elevations are signed: a hex may lie below zero.
  EXPECT_EQ(first->getElevation(), -2);
  EXPECT_EQ(world->hexAt(1)->getTerrainId(), 2);
  // The pointers are compared, not the contents: a hex refers to the mod's own terrain spec rather
  // than to a copy.
  EXPECT_EQ(world->hexAt(1)->getTerrain(), map.mod().hexTerrains().spec(2));
  const staticmodel::Hex* woods = world->hexAt(2);
  // With 3 columns, index 2 is the end of row 0 and index 3 starts row 1: the column is index % 3
  // and the row index / 3.
  EXPECT_EQ(woods->getColumn(), 2);
  EXPECT_EQ(woods->getRow(), 0);
  EXPECT_EQ(woods->getSecondaryTerrainId(), 1);
  EXPECT_EQ(woods->getSecondaryTerrainVariant(), 1);
  // Comparing the whole mask also proves that no other direction is set. Index 11 below is the
  // last of the 12 hex-side terrain types a hex holds.
  EXPECT_EQ(woods->sideTerrainMask(0), staticmodel::Hex::directionBit(1) | staticmodel::Hex::directionBit(4));
  EXPECT_EQ(woods->sideTerrainMask(11), staticmodel::Hex::directionBit(0));
  EXPECT_EQ(world->hexAt(3)->getColumn(), 0);
  EXPECT_EQ(world->hexAt(3)->getRow(), 1);
  EXPECT_EQ(world->hexAt(4)->getTerrainId(), 1);
  EXPECT_FALSE(world->hexAt(4)->hasSideTerrainOnAnySide(0));

  // The static item keeps three of its four numbers and gives its hex its Rocks.
  ASSERT_EQ(world->staticItemCount(), 1);
  EXPECT_EQ(world->staticItemAt(0).spec(), specs.spec("boulders"));
  EXPECT_EQ(world->staticItemAt(0).position().y, 0.25f);
  EXPECT_EQ(world->staticItemAt(0).position().z, 0.5f);
  EXPECT_EQ(first->getSecondaryTerrainId(), 5);

  // The second "north" is dropped, the empty area is not made, and neither takes a number.
  ASSERT_EQ(world->areas().size(), 2u);
  // In this 3 x 2 map, hexes 3 to 5 are the whole second row.
  EXPECT_THAT(world->findArea("north")->hexes(), ElementsAre(3, 4, 5));
  EXPECT_EQ(world->findArea("north")->ordinal(), 0);
  EXPECT_EQ(world->findArea("south")->ordinal(), 1);
  EXPECT_EQ(world->findArea("empty"), nullptr);

  // Two points without "id" share the key -1: the second replaces the first.
  const auto all = world->findDeploymentsContaining("");
  ASSERT_EQ(all.size(), 2u);
  // The point with key -1 comes ahead of the one with id 5.
  EXPECT_EQ(all[0]->id, -1);
  EXPECT_EQ(all[0]->name, "second without id");
  EXPECT_EQ(all[0]->position.z, 3.0f);
  EXPECT_EQ(all[0]->facing.x, 0.0f);
  EXPECT_EQ(all[0]->facing.y, 1.0f);
  EXPECT_EQ(all[0]->alliance, -1);
  const auto reserve = world->findDeployments("reserve", 1);
  ASSERT_EQ(reserve.size(), 1u);
  EXPECT_EQ(reserve[0]->id, 5);
  EXPECT_EQ(reserve[0]->position.x, 1.5f);
  EXPECT_EQ(reserve[0]->position.z, 0.0f);
  EXPECT_EQ(reserve[0]->facing.x, 1.0f);
  EXPECT_EQ(world->deploymentFlag("reserve"), 7);
  EXPECT_EQ(world->deploymentFlag("second without id"), -1);
}

TEST_F(WorldBuilderTest, ReadsTheFlagsAsTheirValuesSay)
{
  LogCapture log;
  auto world = build(R"({"humanfirst": false, "map": {"saf": 2, "cols": 1, "rows": 1, "hexes": [{}]}})");
  ASSERT_NE(world, nullptr);
  EXPECT_FALSE(world->isHumanFirst());
  EXPECT_FALSE(world->saf()) << "only 1 suppresses the fog animation";
  // A map that names no base terrain leaves this null, so code reading it has to check first.
  EXPECT_EQ(world->baseTerrain(), nullptr);

  // "hsttc" after the hexes no longer applies to them.
  world = build(R"({"map": {"cols": 1, "rows": 1, "hexes": [{"s": "////////////"}], "hsttc": 12}})");
  ASSERT_NE(world, nullptr);
  EXPECT_FALSE(world->hexAt(0)->hasSideTerrainOnAnySide(0));
  // 12 is the highest "hsttc" accepted, so the late value is not refused; it is only too late for
  // the hexes already read.
  EXPECT_THAT(log.warnings(), IsEmpty());
}

TEST_F(WorldBuilderTest, SkipsWhatItDoesNotKnowAndReadsOn)
{
  LogCapture log;
  // The "map" inside "comment" must not be mistaken for the real one: if its "cols" of 9 were
  // taken, the single hex would not fit. Unknown members at the root and inside a hex each bring a
  // warning, and the sections after them are still read.
  const auto world = build(R"({"comment": {"map": {"cols": 9}}, "extra": 4,
    "map": {"cols": 1, "rows": 1, "hexes": [{"colour": "red", "e": 2}]},
    "staticitems": [{"spec": "no-such-item", "pos": [0, 0]}],
    "areas": {"zone": [0]}})");
  ASSERT_NE(world, nullptr);
  EXPECT_EQ(world->hexCount(), 1);
  EXPECT_EQ(world->hexAt(0)->getElevation(), 2);
  // A static item whose spec is not found is dropped with a warning and the map survives, whereas
  // an empty spec name refuses the whole map.
  EXPECT_EQ(world->staticItemCount(), 0);
  ASSERT_NE(world->findArea("zone"), nullptr);
  const auto warnings = log.warnings();
  EXPECT_THAT(warnings, Contains("WorldBuilder: Unrecognised string 'comment'"));
  EXPECT_THAT(warnings, Contains("WorldBuilder: Unrecognised object key 0"));
  EXPECT_THAT(warnings, Contains("WorldBuilder: Unrecognised string 'extra'"));
  EXPECT_THAT(warnings, Contains("WorldBuilder: Unrecognised string 'colour'"));
  EXPECT_THAT(warnings, Contains("Could not find a StaticItem called 'no-such-item'"));
}

TEST_F(WorldBuilderTest, AMapWithoutColumnsOrRowsIsBuiltEmpty)
{
  LogCapture log;
  // A "map" section without usable dimensions gives a world with no hexes and one warning, while a
  // file with no "map" section at all is refused. Lookups on the empty world must return null
  // rather than divide by or index into nothing.
  const auto world = build(R"({"map": {"rows": 3, "hexes": []}})");
  ASSERT_NE(world, nullptr);
  EXPECT_EQ(world->hexCount(), 0);
  EXPECT_EQ(world->hexAt(0), nullptr);
  EXPECT_EQ(world->hexAtPoint(0.0f, 0.0f), nullptr);
  EXPECT_THAT(log.warnings(), ElementsAre("WorldBuilder: Invalid map dimensions."));
}

TEST_F(WorldBuilderTest, RefusesMalformedAndInconsistentMapsWithAMessage)
{
  struct Case
  {
    std::string text;
    // Matched against a whole logged line, not part of one, so any change to a message's wording
    // or position has to be repeated here.
    std::string warning;
  };
  // Several values sit on an edge. A 2 x 2 map numbers its hexes 0 to 3, so 4 and -1 are the
  // nearest ones outside. 4294967295 would turn into -1 in a signed 32-bit number, and 99999999999
  // does not fit in 32 bits; the messages must show them as written. 65536 x 65536 is 2^32, which
  // wraps to 0 in 32 bits and would then agree with the empty hex list. An unknown array such as
  // "things" stops the parse, although an unknown object is passed over.
  const Case cases[] = {
      {"{\n  \"map\": x\n}", "WorldBuilder: Can't parse 'map.json': error 'Invalid value.'   line 2, col 9"},
      {R"({"map": {"cols": 1, "rows": 1, "hexes": [{}]})",
       "WorldBuilder: Can't parse 'map.json': error 'Missing a comma or '}' after an object member.'   line "
       "1, col 46"},
      {R"({"humanfirst": true})", "WorldBuilder: No grid found"},
      {R"({"map": {"cols": 2, "rows": 2, "hexes": [{}, {}, {}]}})",
       "WorldBuilder: The map lists 3 hexes instead of 2 x 2"},
      {R"({"map": {"cols": 1, "rows": 1, "hexes": [{}, {}]}})",
       "WorldBuilder: More hexes than the map's 1 x 1"},
      {R"({"map": {"cols": 1, "rows": 1, "hexes": [{"t": 5}]}})",
       "WorldBuilder: Hex 0 has terrain 5, which the mod does not define"},
      {R"({"map": {"cols": 2, "rows": 1, "hexes": [{}, {"t": 4294967295}]}})",
       "WorldBuilder: Hex 1 has terrain 4294967295, which the mod does not define"},
      {R"({"map": {"cols": 1, "rows": 1, "hexes": [{"t2": 8}]}})",
       "WorldBuilder: Hex 0 has secondary terrain 8, which the mod does not define"},
      {plainMap(2, 2, R"(, "areas": {"a": [0, 4]})"),
       "WorldBuilder: Area 'a' names hex 4, which is not on the map"},
      {R"({"areas": {"a": [-1, 2]}, )" + plainMap(2, 2).substr(1),
       "WorldBuilder: Area 'a' names hex -1, which is not on the map"},
      {plainMap(2, 2, R"(, "areas": {"a": [99999999999]})"),
       "WorldBuilder: Area 'a' names hex 99999999999, which is not on the map"},
      {R"({"map": {"cols": 1, "rows": 1, "hsttc": 13, "hexes": [{}]}})",
       "WorldBuilder: hsttc 13 is above the 12 hex-side terrain types a hex holds"},
      {R"({"map": {"cols": 65536, "rows": 65536, "hexes": []}})",
       "WorldBuilder: Map dimensions 65536 x 65536 are too large"},
      {R"({"map": {"cols": 1, "rows": 1, "hexes": [{}], "hexes": [{}]}})",
       "WorldBuilder: A map has one hexes array"},
      {plainMap(1, 1, R"(, "staticitems": [{"spec": ""}])"), "Empty string for spec"},
      {plainMap(1, 1, R"(, "things": [])"), "WorldBuilder: Can't parse 'map.json': error 'Terminate parsing "
                                            "due to Handler error.'   line 1, col 59"},
      // A stray byte of a byte-order mark is damage where it stands.
      {"\xBF" + plainMap(1, 1),
       "WorldBuilder: Can't parse 'map.json': error 'Invalid value.'   line 1, col 1"},
      {"\xEF" + plainMap(1, 1),
       "WorldBuilder: Can't parse 'map.json': error 'Invalid value.'   line 1, col 1"},
      {"\xEF\xBB" + plainMap(1, 1),
       "WorldBuilder: Can't parse 'map.json': error 'Invalid value.'   line 1, col 1"},
      {"\xEF\xBB\xBF\xBB" + plainMap(1, 1),
       "WorldBuilder: Can't parse 'map.json': error 'Invalid value.'   line 1, col 4"},
      // Nested past the readers' limit inside a member the reader passes over.
      {R"({"comment": )" + testsupport::nestedObjects(300000) + ", " + plainMap(1, 1).substr(1),
       "WorldBuilder: 'map.json' nests deeper than 256 levels; the map is refused   line 1, col 1288"},
  };
  for (const Case& c : cases)
  {
    // A fresh capture for each case keeps an earlier case's message from satisfying a later one.
    LogCapture log;
    // The text is cut to 80 characters because the deeply nested case would otherwise flood a
    // failure report.
    EXPECT_EQ(build(c.text), nullptr) << c.text.substr(0, 80);
    EXPECT_THAT(log.warnings(), Contains(c.warning)) << c.text.substr(0, 80);
  }
}

// Just inside the limit an unknown member is passed over as any other, and the map still builds.
TEST_F(WorldBuilderTest, AnUnknownMemberNestedToTheLimitIsPassedOver)
{
  LogCapture log;
  // The root object counts as a level, so 255 objects beneath it reach exactly the 256 allowed;
  // one more would be refused.
  const auto world =
      build(R"({"comment": )" + testsupport::nestedObjects(255) + ", " + plainMap(1, 1).substr(1));
  ASSERT_NE(world, nullptr) << ::testing::PrintToString(log.warnings());
  EXPECT_EQ(world->hexCount(), 1);
}

// A whole byte-order mark before the map is passed over.
TEST_F(WorldBuilderTest, AMapAfterAByteOrderMarkIsBuilt)
{
  LogCapture log;
  // Only the complete three-byte UTF-8 mark is accepted; the refusal cases above cover its single
  // bytes and a stray byte following it.
  const auto world = build("\xEF\xBB\xBF" + plainMap(2, 1));
  ASSERT_NE(world, nullptr) << ::testing::PrintToString(log.warnings());
  EXPECT_EQ(world->hexCount(), 2);
}

// The bundled sample mod's first scenario map, read the way a game start reads it.
TEST(SampleMapTest, TheCrossingMapLoadsWholeWithoutWarnings)
{
  // The closing slash matters, since the folders below are formed by plain concatenation.
  const std::string bundle = std::string(TARVEL_BUNDLE_DIR) + "/";
  logger_initConsoleLogger(stderr);
  SharedFiles files;
  ScopedEnv bundleDir("BUNDLE_DIR", bundle);
  // The environment variable and the search folders are set before the Mod is made, because its
  // constructor already does the building, as the isBuilt() check right after it shows.
  files->assignSearchDirectories({bundle + "art/sd/", bundle + "art/", bundle});
  staticmodel::SideSpecList sides;
  staticmodel::Mod mod(sides, false, 1.0f, 1.0f);
  ASSERT_TRUE(mod.isBuilt());
  staticmodel::StaticItemSpecManager specs;
  WorldBuilder builder(mod, specs);

  // Started only after the mod is built, so the check for no warnings concerns the map alone.
  LogCapture log;
  const std::string text = readText(bundle + "data/scenarios/campaign-danube/crossing/world.json");
  const auto world = builder.build(text.c_str(), "world.json");
  ASSERT_NE(world, nullptr);
  EXPECT_THAT(log.warnings(), IsEmpty());

  EXPECT_EQ(world->hexCount(), 300);
  EXPECT_EQ(world->highestElevation(), 3);
  int32_t water = 0;
  int32_t withSecondary = 0;
  int32_t withRoad = 0;
  for (int32_t i = 0; i < world->hexCount(); ++i)
  {
    const staticmodel::Hex* hex = world->hexAt(i);
    water += hex->getTerrainId() == 2 ? 1 : 0;
    // Id 0 stands for no secondary terrain.
    withSecondary += hex->getSecondaryTerrainId() != 0 ? 1 : 0;
    withRoad += hex->hasSideTerrainOnAnySide(0) ? 1 : 0;
  }
  // The river arm runs the whole height of the map, broken only by the ford: three hexes of land a
  // stream runs through, the road crossing at the middle one.
  EXPECT_GE(water, 12) << "the river arm runs the whole height of the map";
  for (const int32_t ford : {129, 149, 170})
  {
    const staticmodel::Hex* hex = world->hexAt(ford);
    EXPECT_NE(hex->getTerrainId(), 2) << "ford hex " << ford;
    EXPECT_TRUE(hex->hasSideTerrainOnAnySide(static_cast<int32_t>(staticmodel::HexSideTerrainType::Stream)))
        << "ford hex " << ford << " has its stream";
  }
  EXPECT_TRUE(
      world->hexAt(149)->hasSideTerrainOnAnySide(static_cast<int32_t>(staticmodel::HexSideTerrainType::Road)))
      << "the road crosses the ford";
  // These are lower bounds, like the one on water, so the map can gain woods or roads without
  // failing here. The hex and static item counts are exact and must follow every edit of the map.
  EXPECT_GT(withSecondary, 20);
  EXPECT_GT(withRoad, 20);
  EXPECT_EQ(world->staticItemCount(), 6);
  // The church and the orchards gave their hexes their secondary terrain.
  const staticmodel::Hex* church = world->hexAtPosition(world->staticItemAt(0).position());
  ASSERT_NE(church, nullptr);
  // The church is found as static item 0, so it has to stay first in the map's item list.
  EXPECT_EQ(church->getSecondaryTerrainId(), 6);
  ASSERT_NE(world->findArea("village"), nullptr);
  EXPECT_EQ(world->findDeployments("reinforcements", 0).size(), 1u);
  EXPECT_EQ(world->findDeployments("reinforcements", 1).size(), 1u);
  // A position outside the hexes finds no hex, so each deployment point is checked to lie on the
  // map.
  for (const staticmodel::Deployment* point : world->findDeploymentsContaining(""))
  {
    EXPECT_NE(world->hexAtPosition(point->position), nullptr) << point->name << " lies on the map";
  }
}

} // namespace
} // namespace state
