// The tile-map reader: the same tiles from every data encoding, tilesets inline and in files, object
// groups with their shapes, and the refusal of data that does not fit the map, each with a log line
// and no description handed out.
#include "engine/scene/TMXXMLParser.h"
#include "engine/device/FileUtilsApple.h"
#include "engine/foundation/FileUtils.h"
#include "tests/support/Base64Text.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <cstdlib>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

namespace
{

using engine::TMXMapInfo;

// Local short names for the reader's flip flags, so that the tile tables and bit checks below stay
// on one line.
const std::uint32_t kH = engine::kTMXTileHorizontalFlag;
const std::uint32_t kV = engine::kTMXTileVerticalFlag;
const std::uint32_t kD = engine::kTMXTileDiagonalFlag;

// The 4 x 3 cells in row order; 0 is an empty cell. Indexes 5, 6 and 7 carry one flip flag each
// and index 11 carries two, so a decoder that drops or swaps a flag fails at a definite cell.
const std::vector<std::uint32_t> groundTiles = {1, 2, 3, 4, 0, 5 | kH, 6 | kV, 7 | kD, 8, 0, 0, 1 | kH | kV};

std::string tmxDir()
{
  return std::string(TARVEL_FIXTURES_DIR) + "/tmx";
}

// A file that cannot be opened gives an empty string and no error, so a caller that needs the
// content has to check for that. Binary mode keeps the bytes as stored, which matters for tests
// that cut at byte positions.
std::string readFixture(const std::string& name)
{
  std::ifstream in(tmxDir() + "/" + name, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

std::vector<std::uint32_t> tilesOf(const engine::TMXLayerInfo* layer)
{
  const auto cells = static_cast<std::size_t>(layer->layerSize.width * layer->layerSize.height);
  return std::vector<std::uint32_t>(layer->tiles.get(), layer->tiles.get() + cells);
}

using testsupport::base64Of;

// Writes each gid as four bytes, lowest first, by shifts of 0, 8, 16 and 24. Gid 258 becomes 2, 1,
// 0, 0 whatever the byte order of the machine running the test.
std::vector<unsigned char> littleEndian(const std::vector<std::uint32_t>& gids)
{
  std::vector<unsigned char> bytes;
  for (std::uint32_t gid : gids)
    for (int shift = 0; shift < 32; shift += 8)
      bytes.push_back(static_cast<unsigned char>(gid >> shift));
  return bytes;
}

std::vector<unsigned char> zlibOf(const std::vector<unsigned char>& bytes)
{
  // compressBound gives the worst-case size for the buffer. compress reads length as the room
  // available and overwrites it with the bytes used, so the resize below must come after the call.
  uLongf length = compressBound(static_cast<uLong>(bytes.size()));
  std::vector<unsigned char> out(length);
  compress(out.data(), &length, bytes.data(), static_cast<uLong>(bytes.size()));
  out.resize(length);
  return out;
}

// A one-layer map of the given size over one tileset of tilecount 8 (no tilecount when 0).
std::string oneLayerMap(int width, int height, const std::string& data, int tileCount = 8)
{
  // With a count of 8 and first gid 1 the valid gids are 1 to 8. A count of 0 leaves the attribute
  // out altogether rather than writing a zero.
  const std::string count = tileCount > 0 ? " tilecount=\"" + std::to_string(tileCount) + "\"" : "";
  // Map and layer get the same size, and the 128 x 64 image holds 4 x 2 tiles of 32 pixels,
  // matching the default count of 8. The data text goes in unescaped just before the layer's end
  // tag, so callers can pass a whole data element, further elements after it, or nothing.
  return "<map orientation=\"orthogonal\" width=\"" + std::to_string(width) + "\" height=\"" +
         std::to_string(height) +
         "\" tilewidth=\"32\" tileheight=\"32\">"
         "<tileset firstgid=\"1\" name=\"t\" tilewidth=\"32\" tileheight=\"32\"" +
         count +
         "><image source=\"t.png\" width=\"128\" height=\"64\"/></tileset><layer name=\"g\" width=\"" +
         std::to_string(width) + "\" height=\"" + std::to_string(height) + "\">" + data + "</layer></map>";
}

// One read of a map text: info is null when the reader refused it, and log holds what was printed
// to stdout meanwhile.
struct ReadResult
{
  TMXMapInfo* info = nullptr;
  std::string log;
};

ReadResult readText(const std::string& text, const std::string& folder = tmxDir())
{
  // GoogleTest allows one stdout capture at a time, so the capture must be closed before this
  // returns. A test that calls readText must not have a capture of its own open.
  testing::internal::CaptureStdout();
  ReadResult result;
  result.info = TMXMapInfo::makeFromText(text, folder);
  result.log = testing::internal::GetCapturedStdout();
  return result;
}

// Files are read through the platform's file service.
class TMXFiles : public ::testing::Test
{
protected:
  // A shared instance left by an earlier test is dropped before the platform's service is
  // installed. The suite names used below are aliases of this fixture, so each of those suites
  // runs this set-up and the matching TearDown.
  void SetUp() override
  {
    engine::FileUtils::destroyShared();
    engine::FileUtilsApple::installShared();
  }
  void TearDown() override
  {
    // Destroying the instance is not enough: the maker is cleared too, so that this fixture's
    // choice of service does not carry over to later suites.
    engine::FileUtils::destroyShared();
    engine::FileUtils::assignSharedMaker(nullptr);
  }
};
using TMXMapInfoCorruption = TMXFiles;
using TMXMapInfoLayers = TMXFiles;
using TMXMapInfoMap = TMXFiles;
using TMXMapInfoObjects = TMXFiles;
using TMXMapInfoRefusals = TMXFiles;
using TMXMapInfoTiles = TMXFiles;
using TMXMapInfoTilesets = TMXFiles;

// Five files hold the same map and differ in how the tile data is written, so one expected list
// serves them all and no encoding may lose the high bits.
TEST_F(TMXMapInfoTiles, EveryEncodingGivesTheSameTilesWithTheirFlipBits)
{
  for (const char* name :
       {"ground_xml.tmx", "ground_base64.tmx", "ground_zlib.tmx", "ground_gzip.tmx", "ground_csv.tmx"})
  {
    SCOPED_TRACE(name);
    TMXMapInfo* info = TMXMapInfo::make(tmxDir() + "/" + name);
    // The lines after this dereference the pointer, so a null must end the test here. The
    // encodings after the failing one are then not tried.
    ASSERT_NE(info, nullptr);
    ASSERT_EQ(info->layers.size(), 1u);
    const engine::TMXLayerInfo* layer = info->layers[0];
    EXPECT_EQ(layer->name, "ground");
    EXPECT_EQ(layer->layerSize.width, 4.0f);
    EXPECT_EQ(layer->layerSize.height, 3.0f);
    EXPECT_EQ(tilesOf(layer), groundTiles);
    // The flip bits ride on the gid; the tile number is what lies below them.
    EXPECT_EQ(layer->tiles[5] & engine::kTMXFlippedMask, 5u);
    // Masking with all three flags, not just the expected one, also shows that no other flag is
    // set on the tile.
    EXPECT_EQ(layer->tiles[5] & (kH | kV | kD), kH);
    EXPECT_EQ(layer->tiles[6] & (kH | kV | kD), kV);
    EXPECT_EQ(layer->tiles[7] & (kH | kV | kD), kD);
    EXPECT_EQ(info->orientation, TMXMapInfo::Orthogonal);
    EXPECT_EQ(info->mapSize.width, 4.0f);
    EXPECT_EQ(info->tileSize.height, 32.0f);
    ASSERT_EQ(info->tilesets.size(), 1u);
    EXPECT_EQ(info->tilesets[0]->originSourceImage, "terrain.png");
    // The image path is expected beside the map file. The prefix keeps its slash because of the +
    // 1; for a name without a slash, rfind gives npos and npos + 1 wraps to 0, leaving an empty
    // prefix.
    EXPECT_EQ(info->tilesets[0]->sourceImage,
              info->tmxFileName.substr(0, info->tmxFileName.rfind('/') + 1) + "terrain.png");
  }
}

TEST_F(TMXMapInfoTiles, LayersOfOneMapMayUseDifferentEncodings)
{
  // The line break after the comma is deliberate: csv data is usually broken into rows, and white
  // space between numbers must not count as a tile.
  const std::string csv = "<data encoding=\"csv\">1,2,\n3,4</data>";
  const std::string b64 = "<data encoding=\"base64\">" + base64Of(littleEndian({4, 3, 2, 1})) + "</data>";
  std::string text = oneLayerMap(2, 2, b64);
  // The second layer goes in just before the map's end tag and so follows the first. The two lists
  // run in opposite directions, so encoding state kept from the first layer, or layers in the
  // wrong order, would show.
  text.insert(text.find("</map>"), "<layer name=\"second\" width=\"2\" height=\"2\">" + csv + "</layer>");
  ReadResult read = readText(text);
  ASSERT_NE(read.info, nullptr) << read.log;
  ASSERT_EQ(read.info->layers.size(), 2u);
  EXPECT_EQ(tilesOf(read.info->layers[0]), (std::vector<std::uint32_t>{4, 3, 2, 1}));
  EXPECT_EQ(tilesOf(read.info->layers[1]), (std::vector<std::uint32_t>{1, 2, 3, 4}));
}

// The stray tile comes after the data element is closed. Counted as data, it would be a third tile
// for two cells, and its gid 99 is also beyond the tileset's 8, so the map would be refused.
TEST_F(TMXMapInfoTiles, TileElementsOutsideTheDataLeaveTheLayerAlone)
{
  const ReadResult read =
      readText(oneLayerMap(2, 1, "<data><tile gid=\"1\"/><tile gid=\"2\"/></data><tile gid=\"99\"/>"));
  ASSERT_NE(read.info, nullptr) << read.log;
  EXPECT_EQ(tilesOf(read.info->layers[0]), (std::vector<std::uint32_t>{1, 2}));
}

TEST_F(TMXMapInfoMap, OrientationsAndStaggerSettingsAreRead)
{
  struct Case
  {
    const char* file;
    // The values are compared as plain integers. The hexagonal map is the one that differs from
    // the others in axis and index and the only one with a side length, so a reader that kept
    // fixed defaults would fail on it.
    std::int32_t orientation, axis, index, side;
  };
  const Case cases[] = {{"ground_csv.tmx", TMXMapInfo::Orthogonal, 1, 1, 0},
                        {"ground_hex.tmx", TMXMapInfo::Hexagonal, 0, 0, 14},
                        {"ground_staggered.tmx", TMXMapInfo::Staggered, 1, 1, 0}};
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.file);
    TMXMapInfo* info = TMXMapInfo::make(tmxDir() + "/" + c.file);
    ASSERT_NE(info, nullptr);
    EXPECT_EQ(info->orientation, c.orientation);
    EXPECT_EQ(info->staggerAxis, c.axis);
    EXPECT_EQ(info->staggerIndex, c.index);
    EXPECT_EQ(info->hexSideLength, c.side);
  }
}

TEST_F(TMXMapInfoTilesets, AnExternalTilesetTakesTheFirstGidOfItsReference)
{
  TMXMapInfo* info = TMXMapInfo::make(tmxDir() + "/external.tmx");
  ASSERT_NE(info, nullptr);
  // The three first gids are 1, 5 and 9, so the tileset read from the file covers gids 5 to 8. The
  // size is asserted before the indexed reads below.
  ASSERT_EQ(info->tilesets.size(), 3u);
  EXPECT_EQ(info->tilesets[0]->firstGid, 1u);
  const engine::TMXTilesetInfo* roads = info->tilesets[1];
  EXPECT_EQ(roads->name, "roads");
  EXPECT_EQ(roads->firstGid, 5u);
  EXPECT_EQ(roads->spacing, 2);
  EXPECT_EQ(roads->margin, 1);
  EXPECT_EQ(roads->tileOffset.x, 3.0f);
  EXPECT_EQ(roads->tileOffset.y, -4.0f);
  // Only the bare name from the reference is kept here, without the folder that was used to open
  // the file.
  EXPECT_EQ(info->externalTilesetFilename, "roads.tsx");
  // The tileset after it states its own first gid again.
  EXPECT_EQ(info->tilesets[2]->name, "trees");
  EXPECT_EQ(info->tilesets[2]->firstGid, 9u);
  // A tile's properties sit under its gid; a second property of the same name replaces the first.
  ASSERT_EQ(info->tileProperties.count(6), 1u);
  // Gid 6 is the second tile of the tileset that starts at 5: tile ids count from 0 within their
  // tileset, so id 1 becomes 5 + 1.
  EXPECT_EQ(info->tileProperties[6].stringMapRef().at("kind").stringValue(), "ford");
  // The gids run across all three tilesets: 1 to 4 in the first, 5 to 8 in the external one, 9 and
  // 10 in the last. The two zeros are empty cells.
  EXPECT_EQ(tilesOf(info->layers[0]), (std::vector<std::uint32_t>{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 0, 0}));
}

TEST_F(TMXMapInfoTilesets, MapTextFindsItsTilesetFileInTheResourceFolder)
{
  const std::string text = readFixture("external.tmx");
  // A map given as text has no path of its own, so the folder argument stands in for the map's
  // directory when the tileset file and its image are looked up.
  ReadResult read = readText(text, tmxDir());
  ASSERT_NE(read.info, nullptr) << read.log;
  EXPECT_EQ(read.info->tilesets[1]->firstGid, 5u);
  EXPECT_EQ(read.info->tilesets[1]->sourceImage, tmxDir() + "/roads.png");
  // Without a folder the names stay relative instead of becoming root paths.
  read = readText(text, "");
  EXPECT_EQ(read.info, nullptr);
  // The quoted name has no slash in front. Joining an empty folder and the name with a slash would
  // have asked for /roads.tsx instead.
  EXPECT_NE(read.log.find("cannot read the tileset file 'roads.tsx'"), std::string::npos) << read.log;
}

TEST_F(TMXMapInfoTilesets, RectForGidWalksTheImageGrid)
{
  // The tileset is filled in by hand, with no file or texture behind it: the rectangle depends on
  // the first gid, the tile and image sizes, margin and spacing alone.
  engine::TMXTilesetInfo tileset;
  tileset.firstGid = 1;
  tileset.tileSize = engine::Extent2F(32, 32);
  tileset.imageSize = engine::Extent2F(128, 128);
  struct Case
  {
    std::uint32_t gid;
    std::int32_t margin, spacing;
    float x, y;
  };
  // The gid's place counts from the first gid: 6 is index 5, and with 128 / 32 = 4 columns that is
  // column 1, row 1, so (32, 32). The flags on gid 5 must be masked off first; index 4 then starts
  // the second row.
  const Case cases[] = {{6, 0, 0, 32, 32},
                        {1, 0, 0, 0, 0},
                        {4, 0, 0, 96, 0},
                        {5 | kH | kV, 0, 0, 0, 32},
                        // margin 1, spacing 2: (128 - 1 + 2) / 34 gives 3 columns.
                        {4, 1, 2, 1, 35},
                        {6, 1, 2, 69, 35}};
  for (const Case& c : cases)
  {
    tileset.margin = c.margin;
    tileset.spacing = c.spacing;
    // With margin 1 and spacing 2 a step is 34 pixels. Gid 4 is index 3, which wraps to column 0
    // of row 1: x = 1, y = 1 + 34 = 35. Gid 6 is index 5, column 2 of row 1: x = 1 + 2 x 34 = 69.
    const engine::Box2F rect = tileset.rectForGid(c.gid);
    EXPECT_EQ(rect.origin.x, c.x) << c.gid;
    EXPECT_EQ(rect.origin.y, c.y) << c.gid;
    EXPECT_EQ(rect.size.width, 32.0f);
  }
  // An image not yet loaded has no columns: the tiles lie in one row.
  tileset.imageSize = engine::Extent2F(0, 0);
  // The loop leaves margin 1 and spacing 2 behind. With those, gid 3 would lie at 1 + 2 x 34 = 69
  // rather than at 2 x 32 = 64.
  tileset.margin = tileset.spacing = 0;
  EXPECT_EQ(tileset.rectForGid(3).origin.x, 64.0f);
  EXPECT_EQ(tileset.rectForGid(3).origin.y, 0.0f);
}

TEST_F(TMXMapInfoObjects, ObjectsPolygonsPolylinesAndProperties)
{
  TMXMapInfo* info = TMXMapInfo::make(tmxDir() + "/objects.tmx");
  ASSERT_NE(info, nullptr);
  // The first of two map properties of one name stays.
  EXPECT_EQ(info->properties.at("title").stringValue(), "Ford");
  // The count is asserted because the groups are then taken by index: the first for plain objects,
  // the second for the group offset.
  ASSERT_EQ(info->objectGroups.size(), 2u);
  const engine::TMXObjectGroup* areas = info->objectGroups[0];
  EXPECT_EQ(areas->groupName, "areas");
  EXPECT_EQ(areas->properties.at("side").stringValue(), "north");
  ASSERT_EQ(areas->objects.size(), 3u);
  const engine::ValueStringMap& camp = areas->objects[0].stringMapRef();
  EXPECT_EQ(camp.at("name").stringValue(), "camp");
  EXPECT_EQ(camp.at("type").stringValue(), "zone");
  // Attributes are held as text values and converted on access, so the id is compared as a string
  // while the position is read as a float.
  EXPECT_EQ(camp.at("id").stringValue(), "1");
  EXPECT_EQ(camp.at("x").floatValue(), 40.0f);
  // The y axis points up: 10 tiles of 32 pixels, minus y 32, minus height 16.
  EXPECT_EQ(camp.at("y").floatValue(), 272.0f);
  EXPECT_EQ(camp.at("width").floatValue(), 64.0f);
  // A custom property lands in the same map as the object's own attributes. There is no separate
  // properties level to look in.
  EXPECT_EQ(camp.at("men").stringValue(), "12");

  const engine::ValueList& polygon = areas->objects[1].stringMapRef().at("points").listRef();
  ASSERT_EQ(polygon.size(), 4u);
  // Polygon points are compared as small signed values, not as map positions: they are relative to
  // the object and are not turned by the map height as the object's own y is.
  EXPECT_EQ(polygon[1].stringMapRef().at("x").intValue(), 30);
  EXPECT_EQ(polygon[1].stringMapRef().at("y").intValue(), -10);
  EXPECT_EQ(polygon[3].stringMapRef().at("x").intValue(), -5);

  const engine::ValueStringMap& road = areas->objects[2].stringMapRef();
  // The two shapes use different keys: a polygon fills points and a polyline fills polylinePoints.
  // Code that handles both must look for both keys.
  EXPECT_EQ(road.count("points"), 0u);
  const engine::ValueList& line = road.at("polylinePoints").listRef();
  ASSERT_EQ(line.size(), 3u);
  EXPECT_EQ(line[2].stringMapRef().at("y").intValue(), -32);
  EXPECT_DOUBLE_EQ(road.at("rotation").doubleValue(), 12.5);

  // A group's offset is counted in tiles and moves its objects and their points.
  const engine::TMXObjectGroup* shifted = info->objectGroups[1];
  // One tile across and two down at 32 pixels each give 32 and 64.
  EXPECT_EQ(shifted->positionOffset.x, 32.0f);
  EXPECT_EQ(shifted->positionOffset.y, 64.0f);
  const engine::ValueStringMap& marker = shifted->objects[0].stringMapRef();
  EXPECT_EQ(marker.at("x").floatValue(), 40.0f);
  // The offset is subtracted here because y has been turned to point up: 320 is the map height, 8
  // the object's own y and 64 the offset, giving 248. On x the offset is simply added.
  EXPECT_EQ(marker.at("y").floatValue(), 320.0f - 8.0f - 64.0f);
  const engine::ValueList& points = marker.at("polylinePoints").listRef();
  // The points get the offset added on both axes, without the turn of y: (33, 66) is (1, 2) moved
  // by (32, 64).
  EXPECT_EQ(points[0].stringMapRef().at("x").intValue(), 33);
  EXPECT_EQ(points[0].stringMapRef().at("y").intValue(), 66);
}

// Tile editors write a value with line breaks as the property's text instead of its attribute.
TEST_F(TMXMapInfoObjects, MultiLinePropertyValuesAreReadFromTheText)
{
  // The text form is placed on the map, on a layer and on an object, since each keeps its
  // properties in a different place. The attribute form and a property with neither stand beside
  // it.
  const std::string text =
      "<map orientation=\"orthogonal\" width=\"1\" height=\"1\" tilewidth=\"32\" tileheight=\"32\">"
      "<properties><property name=\"notes\">first line\nsecond line</property>"
      "<property name=\"empty\"/><property name=\"inline\" value=\"v\"/></properties>"
      "<tileset firstgid=\"1\" name=\"t\" tilewidth=\"32\" tileheight=\"32\" tilecount=\"8\">"
      "<image source=\"t.png\" width=\"128\" height=\"64\"/></tileset>"
      "<layer name=\"g\" width=\"1\" height=\"1\"><properties><property name=\"story\">a\nb</property>"
      "</properties><data encoding=\"csv\">1</data></layer>"
      "<objectgroup name=\"o\"><object id=\"1\" x=\"0\" y=\"0\"><properties>"
      "<property name=\"orders\">hold\nthe ford</property></properties></object></objectgroup></map>";
  ReadResult read = readText(text);
  ASSERT_NE(read.info, nullptr) << read.log;
  EXPECT_EQ(read.info->properties.at("notes").stringValue(), "first line\nsecond line");
  // A property with neither value nor text still exists, as an empty string. Were it dropped, the
  // lookup by at would throw.
  EXPECT_EQ(read.info->properties.at("empty").stringValue(), "");
  EXPECT_EQ(read.info->properties.at("inline").stringValue(), "v");
  EXPECT_EQ(read.info->layers[0]->properties.at("story").stringValue(), "a\nb");
  EXPECT_EQ(read.info->objectGroups[0]->objects[0].stringMapRef().at("orders").stringValue(),
            "hold\nthe ford");
  // The layer's tiles are read as before the text property.
  EXPECT_EQ(tilesOf(read.info->layers[0]), (std::vector<std::uint32_t>{1}));
}

TEST_F(TMXMapInfoLayers, VisibilityAndOpacity)
{
  const std::string data = "<data encoding=\"csv\">1</data>";
  struct Case
  {
    const char* attributes;
    bool visible;
    int opacity;
  };
  // Opacity is scaled to 0..255 and truncated: 0.5 x 255 = 127.5 gives 127. Values outside 0..1
  // are clamped, so 3 gives 255 and -1 gives 0. Visibility accepts both 0 and false as off.
  const Case cases[] = {{"", true, 255},
                        {" visible=\"0\"", false, 255},
                        {" visible=\"false\"", false, 255},
                        {" visible=\"1\" opacity=\"0.5\"", true, 127},
                        {" opacity=\"3\"", true, 255},
                        {" opacity=\"-1\"", true, 0}};
  for (const Case& c : cases)
  {
    std::string text = oneLayerMap(1, 1, data);
    // The 6 is the length of "<layer", so the attributes go straight after the element name. That
    // is why every non-empty case starts with a space.
    text.insert(text.find("<layer name=\"g\"") + 6, std::string(c.attributes) + " ");
    ReadResult read = readText(text);
    ASSERT_NE(read.info, nullptr) << c.attributes << read.log;
    EXPECT_EQ(read.info->layers[0]->visible, c.visible) << c.attributes;
    EXPECT_EQ(read.info->layers[0]->opacity, c.opacity) << c.attributes;
  }
}

TEST_F(TMXMapInfoRefusals, DataThatDoesNotFitTheMapIsRefusedWithALogLine)
{
  // 4 MiB of zeros shrink to a few kilobytes. The layer it is given to needs 16 bytes, so the
  // reader has to stop inflating at that limit rather than unpack everything and compare
  // afterwards.
  std::vector<unsigned char> bomb(4 * 1024 * 1024, 0);
  const std::string bombText = base64Of(zlibOf(bomb));
  struct Case
  {
    // The label names the case in failure output and also picks the folder in the loop below, so
    // changing the text of the last case means changing it there too.
    const char* what;
    std::string text;
    const char* message;
  };
  // The messages are fragments of the expected log line. Tile positions count from 0, so the
  // second csv value is tile 1. 2147483657 is 2^31 + 9: the top bit is a flip flag, and the line
  // must report the bare gid 9. Byte counts are four per tile, so three gids give 12 bytes where 2
  // x 2 tiles need 16.
  const Case cases[] = {
      {"gid beyond the tileset's count", oneLayerMap(2, 1, "<data encoding=\"csv\">1,9</data>"),
       "tile 1 has gid 9, which no tileset holds"},
      {"flipped gid beyond the tileset", oneLayerMap(1, 1, "<data encoding=\"csv\">2147483657</data>"),
       "has gid 9, which no tileset holds"},
      {"gid below every first gid",
       "<map width=\"1\" height=\"1\"><tileset firstgid=\"3\" name=\"t\"/><layer name=\"g\" width=\"1\" "
       "height=\"1\"><data encoding=\"csv\">2</data></layer></map>",
       "has gid 2, which no tileset holds"},
      {"gid without tilesets",
       "<map width=\"1\" height=\"1\"><layer name=\"g\" width=\"1\" height=\"1\"><data "
       "encoding=\"csv\">1</data></layer></map>",
       "which no tileset holds"},
      {"too few csv tiles", oneLayerMap(2, 2, "<data encoding=\"csv\">1,2,3</data>"),
       "csv data holds 3 tiles where 2 x 2 are needed"},
      {"too many csv tiles", oneLayerMap(2, 1, "<data encoding=\"csv\">1,2,3</data>"),
       "csv data holds more than 2 x 1 tiles"},
      {"a csv token that is no number", oneLayerMap(2, 1, "<data encoding=\"csv\">1,x</data>"),
       "not a tile number"},
      {"too few base64 bytes",
       oneLayerMap(2, 2, "<data encoding=\"base64\">" + base64Of(littleEndian({1, 2, 3})) + "</data>"),
       "holds 12 bytes of tiles where 2 x 2 tiles need 16"},
      {"too many base64 bytes",
       oneLayerMap(1, 1, "<data encoding=\"base64\">" + base64Of(littleEndian({1, 2})) + "</data>"),
       "holds 8 bytes of tiles where 1 x 1 tiles need 4"},
      {"zlib data inflating beyond the layer",
       oneLayerMap(2, 2, "<data encoding=\"base64\" compression=\"zlib\">" + bombText + "</data>"),
       "inflates beyond the 16 bytes of 4 tiles"},
      {"zlib data one gid too long",
       oneLayerMap(2, 1,
                   "<data encoding=\"base64\" compression=\"zlib\">" +
                       base64Of(zlibOf(littleEndian({1, 2, 3}))) + "</data>"),
       "inflates beyond the 8 bytes of 2 tiles"},
      {"zlib data one gid short",
       oneLayerMap(2, 1,
                   "<data encoding=\"base64\" compression=\"zlib\">" + base64Of(zlibOf(littleEndian({1}))) +
                       "</data>"),
       "holds 4 bytes of tiles where 2 x 1 tiles need 8"},
      {"damaged zlib data",
       oneLayerMap(1, 1,
                   "<data encoding=\"base64\" compression=\"zlib\">" + base64Of({1, 2, 3, 4, 5}) + "</data>"),
       "compressed data is damaged"},
      {"too few xml tiles", oneLayerMap(2, 1, "<data><tile gid=\"1\"/></data>"),
       "holds 1 tile elements where 2 x 1 are needed"},
      {"too many xml tiles", oneLayerMap(1, 1, "<data><tile gid=\"1\"/><tile gid=\"1\"/></data>"),
       "holds 2 tile elements where 1 x 1 are needed"},
      {"unknown encoding", oneLayerMap(1, 1, "<data encoding=\"hex\">01</data>"), "unknown encoding 'hex'"},
      {"unknown compression",
       oneLayerMap(1, 1, "<data encoding=\"base64\" compression=\"zstd\">AQAAAA==</data>"),
       "unknown compression 'zstd'"},
      {"a layer without data", oneLayerMap(1, 1, ""), "layer 'g' has no tile data"},
      {"a layer of negative size", oneLayerMap(-2, 1, "<data encoding=\"csv\">1</data>"),
       "has a size of -2 x 1 tiles"},
      {"a layer too large to hold", oneLayerMap(100000, 100000, "<data encoding=\"csv\">1</data>"),
       "has a size of 100000 x 100000 tiles"},
      {"csv chunks of an infinite map",
       oneLayerMap(
           2, 1,
           "<data encoding=\"csv\"><chunk x=\"-16\" y=\"0\" width=\"2\" height=\"1\">1,2</chunk></data>"),
       "layer 'g' holds the chunks of an infinite map, which are not read"},
      {"base64 chunks of an infinite map",
       oneLayerMap(1, 1,
                   "<data encoding=\"base64\"><chunk x=\"0\" y=\"0\" width=\"1\" "
                   "height=\"1\">AQAAAA==</chunk></data>"),
       "holds the chunks of an infinite map"},
      {"a tileset file naming another",
       "<map width=\"1\" height=\"1\"><tileset firstgid=\"1\" source=\"nested.tsx\"/></map>",
       "names another tileset file"},
  };
  // Some cases are built so that just one thing is wrong. The csv chunk holds exactly the two
  // tiles its layer needs, so only the chunk element can cause the refusal. The 100000 x 100000
  // layer has ten thousand million cells, a product that does not fit 32 bits, so the limit has to
  // be checked without overflow.
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.what);
    // Turning one side into std::string makes this a comparison of text; two char pointers would
    // be compared by address. Only this case reads from the refused folder, where its nested
    // tileset file lies.
    const ReadResult read = readText(c.text, c.what == std::string("a tileset file naming another")
                                                 ? std::string(TARVEL_FIXTURES_DIR) + "/tmx/refused"
                                                 : tmxDir());
    EXPECT_EQ(read.info, nullptr);
    EXPECT_NE(read.log.find(c.message), std::string::npos) << read.log;
    // Maps read from text have no file name, so the log line has to say map text in its place.
    EXPECT_NE(read.log.find("TMXMapInfo: map text: "), std::string::npos) << read.log;
  }
  // A refusal leaves nothing behind: the next map reads cleanly.
  const ReadResult next = readText(oneLayerMap(1, 1, "<data encoding=\"csv\">8</data>"));
  ASSERT_NE(next.info, nullptr) << next.log;
  // Gid 8 is the last one a tileset of 8 tiles starting at 1 holds, so the upper bound is shown to
  // be inclusive as well.
  EXPECT_EQ(next.info->layers[0]->tiles[0], 8u);
}

TEST_F(TMXMapInfoRefusals, WithoutATileCountGidsRunUpToTheNextTileset)
{
  // The final 0 leaves tilecount out. No tileset follows, so nothing limits the gid from above and
  // 400 is accepted; with the default count it would be refused.
  const ReadResult read = readText(oneLayerMap(2, 1, "<data encoding=\"csv\">1,400</data>", 0));
  ASSERT_NE(read.info, nullptr) << read.log;
  EXPECT_EQ(read.info->layers[0]->tiles[1], 400u);
}

TEST_F(TMXMapInfoRefusals, UnreadableInputGivesNull)
{
  EXPECT_EQ(readText("").info, nullptr);
  EXPECT_EQ(readText("<map><layer").info, nullptr);
  // This case goes through make, not readText, so the test opens the capture itself and closes it
  // in the check two lines on.
  testing::internal::CaptureStdout();
  EXPECT_EQ(TMXMapInfo::make(tmxDir() + "/no-such-map.tmx"), nullptr);
  EXPECT_NE(testing::internal::GetCapturedStdout().find("cannot read the map"), std::string::npos);
}

// Every gid of an accepted description lies in a tileset and every layer holds its full size.
void expectConsistent(const TMXMapInfo* info)
{
  // The function returns void because the ASSERT macros return from it. A failure ends this check
  // only; the caller goes on with its next input.
  for (const engine::TMXLayerInfo* layer : info->layers)
  {
    ASSERT_TRUE(layer->tiles);
    ASSERT_GE(layer->layerSize.width, 0.0f);
    // The size is checked for a negative width first, and the cell count against the reader's
    // limit before the loop, so that a wrong size fails here instead of driving reads far past the
    // array.
    const auto cells = static_cast<std::size_t>(layer->layerSize.width * layer->layerSize.height);
    ASSERT_LE(cells, static_cast<std::size_t>(TMXMapInfo::kMaxLayerCells));
    for (std::size_t i = 0; i < cells; ++i)
    {
      const std::uint32_t number = layer->tiles[i] & engine::kTMXFlippedMask;
      if (number == 0)
        continue;
      // This needs only one tileset that starts at or below the gid. It does not check the upper
      // end given by a tile count.
      bool held = false;
      for (const engine::TMXTilesetInfo* tileset : info->tilesets)
        held = held || tileset->firstGid <= number;
      ASSERT_TRUE(held) << number;
    }
  }
}

TEST_F(TMXMapInfoCorruption, CutAndMutatedMapsAreRefusedOrReadWhole)
{
  // A fixed seed gives the same sequence on every run, so a failing input can be produced again.
  // Adding, removing or reordering calls to random changes every later mutation.
  std::mt19937 random(20261215);
  std::size_t accepted = 0;
  std::size_t refused = 0;
  // Each input must end in one of two ways: a null with something logged, or a description that
  // passes the consistency check. The counters feed the two expectations at the end.
  const auto check = [&](const std::string& text)
  {
    const ReadResult read = readText(text);
    if (read.info == nullptr)
    {
      ++refused;
      // Text that is not a document at all is refused by the XML reader.
      EXPECT_FALSE(read.log.empty()) << text;
      return;
    }
    ++accepted;
    expectConsistent(read.info);
  };
  for (const char* name : {"ground_zlib.tmx", "ground_gzip.tmx", "ground_csv.tmx", "ground_xml.tmx",
                           "external.tmx", "objects.tmx"})
  {
    const std::string text = readFixture(name);
    // The random positions below are taken modulo the text's size, so an empty fixture would
    // divide by zero.
    ASSERT_FALSE(text.empty()) << name;
    // Cuts: every length for the short maps, every third for the longer ones.
    const std::size_t step = text.size() > 1200 ? 3 : 1;
    for (std::size_t length = 0; length < text.size(); length += step)
      check(text.substr(0, length));
    // Zero, a negative, the 32-bit limits, a number beyond 32 bits, and two forms that a float
    // parser may accept where an integer is meant.
    const char* const numbers[] = {"0", "-1", "4294967295", "2147483647", "99999999999", "1e30", "nan"};
    for (int round = 0; round < 250; ++round)
    {
      // Each round starts from the untouched text, so mutations do not pile up.
      std::string mutated = text;
      const int kind = static_cast<int>(random() % 4);
      const std::size_t at = random() % mutated.size();
      if (kind == 0)
        mutated[at] = static_cast<char>(mutated[at] ^ (1 << (random() % 8)));
      else if (kind == 1)
      {
        // A number attribute set to an extreme.
        const std::size_t quote = mutated.find("=\"", at);
        if (quote != std::string::npos)
        {
          // The offset of 2 steps over the equals sign and the opening quote, so only the value
          // between the quotes is replaced.
          const std::size_t close = mutated.find('"', quote + 2);
          mutated.replace(quote + 2, close - quote - 2, numbers[random() % std::size(numbers)]);
        }
      }
      else if (kind == 2)
      {
        // Deeper nesting around a random element.
        const std::size_t open = mutated.find('<', at);
        if (open != std::string::npos)
          mutated.insert(open, "<layer name=\"x\" width=\"1\" height=\"1\"><objectgroup><object>");
      }
      else
        mutated.erase(at, 1 + random() % 16);
      // The start tags added by the nesting case are never closed, and an erase near the end is
      // cut off at the end of the text, so each kind yields an input that can be tried.
      check(mutated);
    }
  }
  // Both outcomes occur: the test reaches the reader's checks, not only the XML scanner's.
  EXPECT_GT(accepted, 10u);
  // The empty prefix alone is tried once per fixture, so a high count here means that refusals
  // come from many different cuts and edits.
  EXPECT_GT(refused, 100u);
}

} // namespace
