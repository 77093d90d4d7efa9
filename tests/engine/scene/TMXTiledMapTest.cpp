// Tile maps and their layers on the recording device: where each orientation puts its cells, the
// quads the layers keep (one per non-empty cell, flipped by the gid's bits, with automatic depth),
// the children and indices a map gives its layers, and maps refused whole when a layer cannot be made.
#include "engine/scene/TMXTiledMap.h"

#include "engine/render/RenderCommands.h"
#include "engine/render/TextureAtlas.h"
#include "engine/render/backend/BuiltinShaders.h"
#include "engine/render/backend/Program.h"
#include "engine/render/backend/ProgramState.h"
#include "engine/scene/Sprite.h"
#include "engine/scene/TMXLayer.h"
#include "engine/scene/TMXXMLParser.h"
#include "tests/engine/scene/SpriteTestSupport.h"
#include "tests/engine/scene/TMXTestSupport.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <random>
#include <string>
#include <vector>

namespace tmxmaptest
{

using namespace engine;
using tmxtest::csvLayer;
using tmxtest::mapText;

// The three flag bits are ORed onto a gid in the map texts, so 5 | kH still names tile 5 and only
// changes how it is drawn. The sum is written to the CSV as one unsigned decimal number.
const std::uint32_t kH = kTMXTileHorizontalFlag;
const std::uint32_t kV = kTMXTileVerticalFlag;
const std::uint32_t kD = kTMXTileDiagonalFlag;

// Fixture for all tests below. Each test gets its own folder holding tiles.png, the image that
// mapText names, so a map text can be built without further preparation. The folder and the file
// service live as long as the fixture object.
class TMXMapTest : public spritetest::SpriteFixture
{
protected:
  // The base fixture is set up before anything of the map is made. A failed ASSERT here is fatal,
  // and GoogleTest then skips the test body, so no test runs without its tileset image.
  void SetUp() override
  {
    SpriteFixture::SetUp();
    // Four by two tiles of 32 pixels give a 128 x 64 image, matching the 8 tiles in 4 columns that
    // mapText declares for a side of 32. Maps with another side would need another image.
    ASSERT_TRUE(tmxtest::writeTilesetImage(folder.file("tiles.png"), 4, 2, 32));
  }

  // Pairs the result with what was printed while making it, so that a refusal can be checked by
  // its message and an unexpected null can show its reason.
  struct Made
  {
    // Null when the map was refused. The tests never delete it.
    TMXTiledMap* map = nullptr;
    std::string log;
  };
  // Builds a map from text, with the test's folder as the place where its images are looked up.
  // GoogleTest allows one stdout capture at a time, so this must not be called between a test's
  // own CaptureStdout and GetCapturedStdout.
  Made makeMap(const std::string& text)
  {
    testing::internal::CaptureStdout();
    Made made;
    made.map = TMXTiledMap::makeFromText(text, folder.folder());
    made.log = testing::internal::GetCapturedStdout();
    return made;
  }
  // The map's first layer, from a map that must be made.
  TMXLayer* firstLayer(const std::string& text)
  {
    // Null comes back for a refused map, for a map without children and for a first child that is
    // not a layer, so callers must check the result. A refused map also records a failure here,
    // with the log attached.
    const Made made = makeMap(text);
    // EXPECT is used because ASSERT returns without a value and so cannot stand in a function that
    // returns a pointer. The test below it handles the null.
    EXPECT_NE(made.map, nullptr) << made.log;
    if (made.map == nullptr || made.map->readChildren().empty())
      return nullptr;
    // The first child is not necessarily the first layer of the text: hidden and empty layers do
    // not become children.
    return dynamic_cast<TMXLayer*>(made.map->readChildren()[0]);
  }

  // Members are destroyed in reverse order, so the folder is deleted while the file service still
  // exists. Keep this order if either gains a dependency on the other.
  tmxtest::ScopedFileService files;
  tmxtest::TempFolder folder;
};

// Gids for a layer whose cells all hold the same tile. A gid of 0 gives a layer that is entirely
// empty.
std::vector<std::uint32_t> filled(int count, std::uint32_t gid)
{
  return std::vector<std::uint32_t>(static_cast<std::size_t>(count), gid);
}

// ---- Cell positions, layer offsets and content sizes by orientation ----

struct PlaceCase
{
  // Names the case in the failure trace.
  const char* name;
  std::string mapAttributes;
  int width, height;
  // Cells are counted from the top-left of the map with y downwards, while positions have y
  // upwards from the layer's bottom. In the 2 x 2 orthogonal map, cell (0, 0) is therefore at y =
  // (2 - 0 - 1) * 32 = 32 and cell (1, 1) at y = 0.
  std::vector<std::pair<Vector2F, Vector2F>> cells; // cell -> position
  // Expected size in pixels. Staggering adds half a tile: three hexagon columns by three rows,
  // staggered along y, give 3 * 32 + 16 = 112 across and 2 * 24 + 32 = 80 up.
  Extent2F content;
  // A layer offset in tiles and the same offset in pixels. Moving down in tiles lowers y, so (1,
  // 2) becomes (32, -64) in the orthogonal map, while in the isometric one it becomes (16 * (1 -
  // 2), -16 * (1 + 2)) = (-16, -48).
  Vector2F offsetInTiles, offset;
};

// The expected positions are literals worked out by hand, not recomputed with the layer's formula.
// Isometric cell (2, 1) of 3 x 2, for example, is at x = 16 * (3 + 2 - 1 - 1) = 48 and y = 16 * (4
// - 2 - 1 - 2) = -16. Hexagon rows lie 24 pixels apart, the 32 of a tile less half of the 16 its
// slanted edges take.
TEST_F(TMXMapTest, EachOrientationPlacesItsCellsAndSizesItsLayer)
{
  // Tiles of 32 pixels; hexagons with a side of 16.
  const std::vector<PlaceCase> cases = {
      {"orthogonal 2x2",
       "orientation=\"orthogonal\" width=\"2\" height=\"2\"",
       2,
       2,
       {{{0, 0}, {0, 32}}, {{1, 1}, {32, 0}}, {{1, 0}, {32, 32}}},
       {64, 64},
       {1, 2},
       {32, -64}},
      {"isometric 3x2",
       "orientation=\"isometric\" width=\"3\" height=\"2\"",
       3,
       2,
       {{{0, 0}, {32, 32}}, {{2, 1}, {48, -16}}, {{0, 1}, {16, 16}}},
       {96, 64},
       {1, 2},
       {-16, -48}},
      {"staggered 3x4",
       "orientation=\"staggered\" width=\"3\" height=\"4\"",
       3,
       4,
       {{{0, 0}, {0, 48}}, {{1, 1}, {48, 32}}, {{2, 3}, {80, 0}}},
       {96, 128},
       {1, 3},
       {48, -48}},
      {"hexagonal y odd",
       "orientation=\"hexagonal\" width=\"3\" height=\"3\" staggeraxis=\"y\" staggerindex=\"odd\" "
       "hexsidelength=\"16\"",
       3,
       3,
       {{{0, 0}, {0, 48}}, {{0, 1}, {16, 24}}, {{2, 2}, {64, 0}}},
       {112, 80},
       {1, 1},
       {32, -24}},
      {"hexagonal y even",
       "orientation=\"hexagonal\" width=\"3\" height=\"3\" staggeraxis=\"y\" staggerindex=\"even\" "
       "hexsidelength=\"16\"",
       3,
       3,
       {{{0, 1}, {-16, 24}}, {{1, 0}, {32, 48}}},
       {112, 80},
       {1, 1},
       {48, -24}},
      {"hexagonal x odd",
       "orientation=\"hexagonal\" width=\"3\" height=\"2\" staggeraxis=\"x\" staggerindex=\"odd\" "
       "hexsidelength=\"16\"",
       3,
       2,
       {{{0, 0}, {0, 32}}, {{1, 0}, {24, 16}}, {{2, 1}, {48, 0}}},
       {80, 80},
       {1, 1},
       {24, -16}},
      {"hexagonal x even",
       "orientation=\"hexagonal\" width=\"4\" height=\"2\" staggeraxis=\"x\" staggerindex=\"even\" "
       "hexsidelength=\"16\"",
       4,
       2,
       {{{1, 0}, {24, 48}}, {{3, 1}, {72, 16}}},
       {96, 80},
       {1, 1},
       {24, -32}},
  };
  // The fatal ASSERT below ends the whole test, so cases after one whose layer is missing are not
  // reported.
  for (const PlaceCase& c : cases)
  {
    SCOPED_TRACE(c.name);
    // The filling with gid 1 matters only in being non-zero: an empty layer would not become a
    // child, and there would be nothing to ask for positions.
    TMXLayer* layer = firstLayer(
        mapText(c.mapAttributes, 32, csvLayer("g", c.width, c.height, filled(c.width * c.height, 1))));
    ASSERT_NE(layer, nullptr);
    for (const auto& [cell, expected] : c.cells)
    {
      const Vector2F at = layer->cellPosition(cell);
      EXPECT_FLOAT_EQ(at.x, expected.x) << cell.x << "," << cell.y;
      EXPECT_FLOAT_EQ(at.y, expected.y) << cell.x << "," << cell.y;
    }
    EXPECT_FLOAT_EQ(layer->readContentExtent().width, c.content.width);
    EXPECT_FLOAT_EQ(layer->readContentExtent().height, c.content.height);
    // This asks for an offset from a tile count alone, without moving the layer. In the staggered
    // map, three rows down is an odd row, so x is 32 plus half a tile, 48, and y is -3 * 16 = -48.
    const Vector2F offset = layer->layerOffset(c.offsetInTiles);
    EXPECT_FLOAT_EQ(offset.x, c.offset.x);
    EXPECT_FLOAT_EQ(offset.y, c.offset.y);
  }
}

// Two different offsets must not be mixed: the tileset's, in pixels, enters each cell's position,
// while the layer's, in tiles, moves the layer node and leaves cell positions alone.
TEST_F(TMXMapTest, AHexagonTilesetOffsetShiftsTheCellsAndALayerOffsetMovesTheLayer)
{
  // The extra text closes the gap between the two helpers: the x and y attributes land in the
  // layer tag, and the tileoffset element lands inside the tileset before its image.
  const std::string text = mapText("orientation=\"hexagonal\" width=\"2\" height=\"2\" staggeraxis=\"y\" "
                                   "staggerindex=\"odd\" hexsidelength=\"16\"",
                                   32, csvLayer("g", 2, 2, filled(4, 1), " offsetx=\"0\" x=\"1\" y=\"1\""),
                                   "<tileoffset x=\"3\" y=\"5\"/>");
  TMXLayer* layer = firstLayer(text);
  ASSERT_NE(layer, nullptr);
  const Vector2F at = layer->cellPosition(Vector2F(1, 1));
  // Three pixels of tileset offset, one full tile, and half a tile because row 1 is shifted with
  // an odd stagger index.
  EXPECT_FLOAT_EQ(at.x, 3 + 32 + 16);
  // Row 1 is the bottom row of two, so its own y is 0. The tileset's offset counts downwards, so
  // its 5 is subtracted.
  EXPECT_FLOAT_EQ(at.y, -5);
  // One tile right and one row of 24 pixels down. The result does not contain the tileset's 3 and
  // 5.
  EXPECT_FLOAT_EQ(layer->readPosition().x, 32);
  EXPECT_FLOAT_EQ(layer->readPosition().y, -24);
}

// ---- The quads of a layer ----

// The bottom-left corner of the quad's untransformed rectangle: the smallest x and y of its corners.
Vector2F lowestCorner(const ColourTexQuad& quad)
{
  // All four corners are compared because a turned quad no longer has its smallest x and y at the
  // corner called bottomLeft. After a quarter turn clockwise, that corner sits at the top-left.
  const TexturedVertex* corners[] = {&quad.bottomLeft, &quad.bottomRight, &quad.topLeft, &quad.topRight};
  Vector2F low(corners[0]->x, corners[0]->y);
  for (const TexturedVertex* corner : corners)
  {
    low.x = std::min(low.x, corner->x);
    low.y = std::min(low.y, corner->y);
  }
  return low;
}

// Checks that the quads and the index array run in step: entry i of the array names the cell whose
// quad is number i in the atlas. Holes take no quad, so a cell's number and its quad's number
// differ after the first hole.
TEST_F(TMXMapTest, EveryNonEmptyCellBecomesOneQuadAtItsPlaceFromOneReusedSprite)
{
  // Gids 1..8 at cells of a 4 x 3 map, with holes.
  const std::vector<std::uint32_t> gids = {1, 2, 0, 4, 0, 0, 7, 8, 3, 0, 0, 5};
  TMXLayer* layer = firstLayer(
      mapText("orientation=\"orthogonal\" width=\"4\" height=\"3\"", 32, csvLayer("g", 4, 3, gids)));
  ASSERT_NE(layer, nullptr);
  // Cells are numbered row by row, x + 4 * y, and these are the ones with a non-zero gid. Cell 3
  // is thus quad 2, because cell 2 is empty.
  const std::vector<std::int32_t> cells = {0, 1, 3, 6, 7, 8, 11};
  EXPECT_EQ(layer->readAtlasIndexArray(), cells);
  ASSERT_EQ(layer->readTextureAtlas()->quadCount(), cells.size());
  // No sprite per tile is kept as a child. One sprite is used for tile after tile to fill the
  // quads, and it stays reachable through the layer without being attached to it.
  EXPECT_TRUE(layer->readChildren().empty());
  EXPECT_NE(layer->readReusedTile(), nullptr);
  for (std::size_t i = 0; i < cells.size(); ++i)
  {
    // Worked for i = 3: cell 6 is x 2, y 1, so the corner is at (64, 32). Its gid 7 is tile 6
    // counted from 0, in column 2 and row 1 of the image, so u starts at 0.5 and the top v is 0.5.
    const ColourTexQuad& quad = layer->readTextureAtlas()->readQuads()[i];
    const int x = cells[i] % 4;
    const int y = cells[i] / 4;
    const Vector2F low = lowestCorner(quad);
    EXPECT_FLOAT_EQ(low.x, 32.0f * static_cast<float>(x)) << i;
    EXPECT_FLOAT_EQ(low.y, 32.0f * static_cast<float>(2 - y)) << i;
    // The tile's rectangle in the 128 x 64 image: 4 columns of 32.
    const std::uint32_t number = gids[static_cast<std::size_t>(cells[i])] - 1;
    EXPECT_FLOAT_EQ(quad.bottomLeft.u, static_cast<float>(number % 4) * 0.25f) << i;
    EXPECT_FLOAT_EQ(quad.topLeft.v, static_cast<float>(number / 4) * 0.5f) << i;
  }
  EXPECT_EQ(layer->readTileset()->imageSize.width, 128.0f);
  // The layer keeps empty cells as gid 0, so its tile array is still indexed by cell even where
  // the atlas has no quad.
  EXPECT_EQ(layer->readTiles()[2], 0u);
}

// With a stagger along x, neighbouring columns lie at different heights, so a row is drawn in two
// passes, one parity of columns after the other. The test recovers the columns from the quads' x
// positions and compares that with the order the layer records.
TEST_F(TMXMapTest, StaggeredHexagonColumnsAreQuadsInTheirDrawingOrder)
{
  struct Case
  {
    const char* index;
    int width;
    // Values expected in the index array for the first row. They count places in the drawing
    // order, not columns: with odd and 5 columns, the columns drawn are 0, 2, 4, 1, 3, yet the
    // recorded values are 0 to 4.
    std::vector<std::int32_t> order;
  };
  // One row: odd index puts the even columns first, even index the odd ones.
  const Case cases[] = {{"odd", 5, {0, 1, 2, 3, 4}}, {"even", 5, {0, 1, 2, 3, 4}}, {"odd", 4, {0, 1, 2, 3}}};
  for (const Case& c : cases)
  {
    SCOPED_TRACE(std::string(c.index) + " " + std::to_string(c.width));
    std::vector<std::uint32_t> gids;
    for (int x = 0; x < c.width; ++x)
      gids.push_back(static_cast<std::uint32_t>(x + 1));
    TMXLayer* layer = firstLayer(mapText("orientation=\"hexagonal\" width=\"" + std::to_string(c.width) +
                                             "\" height=\"2\" staggeraxis=\"x\" staggerindex=\"" + c.index +
                                             "\" hexsidelength=\"16\"",
                                         32,
                                         csvLayer("g", c.width, 2,
                                                  [&]
                                                  {
                                                    auto two = gids;
                                                    // The second row repeats the first. It is appended
                                                    // to a copy because inserting a vector's own range
                                                    // into itself is not allowed.
                                                    two.insert(two.end(), gids.begin(), gids.end());
                                                    return two;
                                                  }())));
    ASSERT_NE(layer, nullptr);
    ASSERT_EQ(layer->readTextureAtlas()->quadCount(), static_cast<std::uint64_t>(2 * c.width));
    // The quads of row 0 in atlas order, by their x: first one parity of columns, then the other.
    const bool oddFirst = std::string(c.index) == "even";
    std::vector<int> columns;
    for (int i = 0; i < c.width; ++i)
    {
      const float x = lowestCorner(layer->readTextureAtlas()->readQuads()[i]).x;
      // Columns are 24 pixels apart, so dividing by 24 gives the column. Adding a half before the
      // cast rounds to the nearest number, so a small float error cannot drop a column by one.
      columns.push_back(static_cast<int>(x / 24.0f + 0.5f));
    }
    // Each change of parity must go from the first group to the second. A second change would go
    // the other way and fail, so the loop proves there is at most one.
    for (int i = 0; i + 1 < c.width; ++i)
    {
      const bool thisOdd = columns[static_cast<std::size_t>(i)] % 2 == 1;
      const bool nextOdd = columns[static_cast<std::size_t>(i + 1)] % 2 == 1;
      if (thisOdd != nextOdd)
      {
        EXPECT_EQ(thisOdd, oddFirst) << "the parity changes back at " << i;
      }
    }
    // Covers what the loop cannot see: a row whose parity never changes would pass it whichever
    // group came first.
    EXPECT_EQ(columns[0] % 2 == 1, oddFirst);
    // The recorded order values of row 0 are 0 .. width - 1, in order.
    std::vector<std::int32_t> firstRow(layer->readAtlasIndexArray().begin(),
                                       layer->readAtlasIndexArray().begin() + c.width);
    EXPECT_EQ(firstRow, c.order);
  }
}

// Texture coordinates of the quad in the order bottom-left, bottom-right, top-left, top-right.
std::vector<float> uvOf(const ColourTexQuad& quad)
{
  // The same corner order as xyOf, two floats per corner, so places 2k and 2k + 1 of both lists
  // belong to the same corner.
  return {quad.bottomLeft.u, quad.bottomLeft.v, quad.bottomRight.u, quad.bottomRight.v,
          quad.topLeft.u,    quad.topLeft.v,    quad.topRight.u,    quad.topRight.v};
}
std::vector<float> xyOf(const ColourTexQuad& quad)
{
  return {quad.bottomLeft.x, quad.bottomLeft.y, quad.bottomRight.x, quad.bottomRight.y,
          quad.topLeft.x,    quad.topLeft.y,    quad.topRight.x,    quad.topRight.y};
}

// Mirroring is seen in the texture coordinates with the corners left in place, while a turn is
// seen in the corners with the texture coordinates left alone. Both lists are checked for each
// changed tile, so that one effect cannot be mistaken for the other.
TEST_F(TMXMapTest, FlipBitsMirrorOrTurnTheTileAboutItsCentre)
{
  // One row: tile 5 plain, mirrored across, turned a quarter (horizontal + diagonal).
  TMXLayer* layer = firstLayer(mapText("orientation=\"orthogonal\" width=\"3\" height=\"1\"", 32,
                                       csvLayer("g", 3, 1, {5, 5 | kH, 5 | kH | kD})));
  ASSERT_NE(layer, nullptr);
  ASSERT_EQ(layer->readTextureAtlas()->quadCount(), 3u);
  const ColourTexQuad* quads = layer->readTextureAtlas()->readQuads();
  // Tile 5 is in column 0 and row 1, so u runs from 0 to 0.25 and v from 0.5 at the top to 1 at
  // the bottom. The v axis points down the image.
  const std::vector<float> plain = uvOf(quads[0]);
  // Tile 5 is the first of the second row of the 128 x 64 image.
  EXPECT_TRUE(spritetest::floatsNear(plain, {0, 1, 0.25f, 1, 0, 0.5f, 0.25f, 0.5f}));
  // The mirrored quad swaps 0 and 0.25 between left and right. The corners checked next are still
  // those of cell 1, from x 32 to 64.
  EXPECT_TRUE(spritetest::floatsNear(uvOf(quads[1]), {0.25f, 1, 0, 1, 0.25f, 0.5f, 0, 0.5f}));
  EXPECT_TRUE(spritetest::floatsNear(xyOf(quads[1]), {32, 0, 64, 0, 32, 32, 64, 32}));
  // Turned by 90 degrees clockwise about the centre of cell 2, not mirrored: the texture's top-left
  // corner lands at the cell's top-right.
  EXPECT_TRUE(spritetest::floatsNear(uvOf(quads[2]), plain));
  // The cell's centre is (80, 16). Its bottom-left corner lies at (-16, -16) from it, and a
  // clockwise quarter turn sends (x, y) to (y, -x), giving (-16, 16), which is (64, 32). The wider
  // tolerance allows for rounding in the turn.
  EXPECT_TRUE(spritetest::floatsNear(xyOf(quads[2]), {64, 32, 64, 0, 96, 32, 96, 0}, 1e-4f));
}

// Depth comes from layer properties: a number is used for every quad, the word automatic derives
// it from the cell, and no property means 0.
TEST_F(TMXMapTest, LayerVertexDepthIsFixedOrAutomaticByItsProperties)
{
  struct Case
  {
    const char* name;
    std::string orientation;
    int width, height;
    std::string properties;
    // Automatic depth rises towards 0 for cells nearer the viewer. Orthogonal: row 0 of 10 gives
    // -(10 - 0) = -10 and cell 18, in row 9, gives -1. Isometric 3 x 2: -(3 + 2 - x - y), so cell
    // 5 at (2, 1) gives -2 and cell 3 at (0, 1) gives -4.
    std::vector<std::pair<int, float>> cellDepths; // cell index -> depth of its quad
    bool automatic;
  };
  const std::string automatic = "<properties><property name=\"engine_vertexz\" value=\"automatic\"/>"
                                "<property name=\"engine_alpha_func\" value=\"0.5\"/></properties>";
  const Case cases[] = {
      {"orthogonal automatic",
       "orthogonal",
       2,
       10,
       automatic,
       {{0, -10}, {1, -10}, {18, -1}, {19, -1}},
       true},
      {"isometric automatic", "isometric", 3, 2, automatic, {{0, -5}, {5, -2}, {3, -4}}, true},
      {"fixed",
       "orthogonal",
       2,
       2,
       "<properties><property name=\"engine_vertexz\" value=\"7\"/></properties>",
       {{0, 7}, {3, 7}},
       false},
      {"none", "orthogonal", 2, 2, "", {{0, 0}, {3, 0}}, false},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.name);
    std::string layerText = csvLayer("g", c.width, c.height, filled(c.width * c.height, 2));
    // The properties have to sit inside the layer element, so they go in just before its data.
    layerText.insert(layerText.find("<data"), c.properties);
    TMXLayer* layer =
        firstLayer(mapText("orientation=\"" + c.orientation + "\" width=\"" + std::to_string(c.width) +
                               "\" height=\"" + std::to_string(c.height) + "\"",
                           32, layerText));
    ASSERT_NE(layer, nullptr);
    EXPECT_EQ(layer->usesAutomaticVertexZ(), c.automatic);
    for (const auto& [cell, depth] : c.cellDepths)
    {
      const auto& order = layer->readAtlasIndexArray();
      // Turns a cell into the number of its quad by its place in the index array. If the cell is
      // absent, the result equals the array's size, and the ASSERT below stops the test before the
      // quad is read.
      const auto at = std::find(order.begin(), order.end(), cell) - order.begin();
      ASSERT_LT(static_cast<std::size_t>(at), order.size());
      const ColourTexQuad& quad = layer->readTextureAtlas()->readQuads()[at];
      EXPECT_FLOAT_EQ(quad.bottomLeft.z, depth) << "cell " << cell;
      EXPECT_FLOAT_EQ(quad.topRight.z, depth) << "cell " << cell;
    }
    // Automatic depth draws through the alpha test, so transparent texels hide nothing.
    const std::string fragment = layer->readProgramState()->readProgram()->readFragmentSource();
    // The comparison is of shader source text, and it runs both ways: layers with a fixed depth or
    // none must not use the alpha-test shader.
    EXPECT_EQ(fragment == backend::shaders::alphaTestFragment, c.automatic);
  }
}

// ---- The map and its layers ----

TEST_F(TMXMapTest, VisibleLayersAreChildrenByIndexAndEmptyOnesOnlyTakeTheirIndex)
{
  // Four layers cover the rules for numbering: the hidden one takes no index, so "first" has 0
  // although it comes second; the empty one uses up 1 without becoming a child; "wide" has 2.
  const std::string text = mapText(
      "orientation=\"orthogonal\" width=\"2\" height=\"2\"", 32,
      csvLayer("hidden", 2, 2, filled(4, 1), " visible=\"0\"") + csvLayer("first", 2, 2, filled(4, 1)) +
          csvLayer("empty", 2, 2, filled(4, 0)) + csvLayer("wide", 3, 1, {1, 2, 3}, " opacity=\"0.5\""));
  const Made made = makeMap(text);
  ASSERT_NE(made.map, nullptr) << made.log;
  const RefVector<Node>& children = made.map->readChildren();
  ASSERT_EQ(children.size(), 2u);
  // The index serves both as tag and as local depth, so layers later in the text are drawn over
  // earlier ones.
  auto* first = dynamic_cast<TMXLayer*>(made.map->findChildByTag(0));
  auto* wide = dynamic_cast<TMXLayer*>(made.map->findChildByTag(2));
  ASSERT_NE(first, nullptr);
  ASSERT_NE(wide, nullptr);
  EXPECT_EQ(first->readLayerName(), "first");
  EXPECT_EQ(first->readLocalDepth(), 0);
  EXPECT_EQ(wide->readLayerName(), "wide");
  EXPECT_EQ(wide->readLocalDepth(), 2);
  // Half of 255 is 127.5, and the fraction is dropped.
  EXPECT_EQ(wide->readLayerOpacity(), 127);
  // This layer is 3 x 1 in a map of 2 x 2. Its own width decides the numbering of its cells, so
  // all three tiles are kept.
  EXPECT_EQ(wide->readTextureAtlas()->quadCount(), 3u);
  EXPECT_EQ(wide->readAtlasIndexArray(), (std::vector<std::int32_t>{0, 1, 2}));
  // Counts the indices given out, so it includes the empty layer and is one more than the number
  // of children. The description below counts the children instead.
  EXPECT_EQ(made.map->readLayerCount(), 3);
  // The map is as large as its largest layer in each direction.
  EXPECT_FLOAT_EQ(made.map->readContentExtent().width, 96);
  EXPECT_FLOAT_EQ(made.map->readContentExtent().height, 64);
  // For a map made from text, this holds the text itself. For one made from a file, as in the next
  // test, it holds the path.
  EXPECT_EQ(made.map->readTmxFile(), text);
  EXPECT_EQ(made.map->describe(), "<TMXTiledMap | Tag = -1, Layers = 2");
  EXPECT_EQ(wide->describe(), "<TMXLayer | tag = 2, size = 32,32>");
}

// The first encoding sets the reference, and every later one must match it in cells, positions and
// texture coordinates. Exact float equality is right here, because equal gids should go through
// equal arithmetic.
TEST_F(TMXMapTest, FixtureMapsOfEveryEncodingBuildTheSameLayer)
{
  ASSERT_TRUE(tmxtest::writeTilesetImage(folder.file("terrain.png"), 4, 2, 32));
  std::vector<std::int32_t> expectedOrder;
  std::vector<std::vector<float>> expectedQuads;
  for (const char* name :
       {"ground_xml.tmx", "ground_base64.tmx", "ground_zlib.tmx", "ground_gzip.tmx", "ground_csv.tmx"})
  {
    SCOPED_TRACE(name);
    // The map is copied beside terrain.png, which was written into the same folder.
    std::filesystem::copy_file(std::string(TARVEL_FIXTURES_DIR) + "/tmx/" + name, folder.file(name));
    testing::internal::CaptureStdout();
    TMXTiledMap* map = TMXTiledMap::make(folder.file(name));
    const std::string log = testing::internal::GetCapturedStdout();
    ASSERT_NE(map, nullptr) << log;
    EXPECT_EQ(map->readTmxFile(), folder.file(name));
    EXPECT_FLOAT_EQ(map->readMapSize().width, 4);
    EXPECT_FLOAT_EQ(map->readTileSize().height, 32);
    ASSERT_EQ(map->readChildren().size(), 1u);
    auto* layer = dynamic_cast<TMXLayer*>(map->readChildren()[0]);
    ASSERT_NE(layer, nullptr);
    std::vector<std::vector<float>> quads;
    for (std::uint64_t i = 0; i < layer->readTextureAtlas()->quadCount(); ++i)
    {
      std::vector<float> both = xyOf(layer->readTextureAtlas()->readQuads()[i]);
      const std::vector<float> uv = uvOf(layer->readTextureAtlas()->readQuads()[i]);
      both.insert(both.end(), uv.begin(), uv.end());
      quads.push_back(both);
    }
    // Only the first file gets here with no reference. Its cells are also checked against a
    // literal list, so five files that were wrong in the same way would still fail.
    if (expectedQuads.empty())
    {
      expectedOrder = layer->readAtlasIndexArray();
      expectedQuads = quads;
      // Twelve cells, three of them empty.
      EXPECT_EQ(expectedOrder, (std::vector<std::int32_t>{0, 1, 2, 3, 5, 6, 7, 8, 11}));
      continue;
    }
    EXPECT_EQ(layer->readAtlasIndexArray(), expectedOrder);
    EXPECT_EQ(quads, expectedQuads);
  }
}

TEST_F(TMXMapTest, AMapKeepsItsPropertiesObjectGroupsAndTilesetsFromFiles)
{
  ASSERT_TRUE(tmxtest::writeTilesetImage(folder.file("terrain.png"), 2, 2, 32));
  ASSERT_TRUE(tmxtest::writeTilesetImage(folder.file("trees.png"), 2, 1, 32));
  // The roads image: 2 x 2 tiles of 32 with a margin of 1 and a spacing of 2.
  ASSERT_TRUE(tmxtest::writeTilesetImage(folder.file("roads.png"), 2, 2, 34));
  for (const char* name : {"objects.tmx", "external.tmx", "roads.tsx"})
    std::filesystem::copy_file(std::string(TARVEL_FIXTURES_DIR) + "/tmx/" + name, folder.file(name));
  // The copy must follow the writing of terrain.png above.
  std::filesystem::copy_file(folder.file("terrain.png"), folder.file("terrain_small.png"));

  testing::internal::CaptureStdout();
  TMXTiledMap* objects = TMXTiledMap::make(folder.file("objects.tmx"));
  TMXTiledMap* external = TMXTiledMap::make(folder.file("external.tmx"));
  const std::string log = testing::internal::GetCapturedStdout();
  ASSERT_NE(objects, nullptr) << log;
  ASSERT_NE(external, nullptr) << log;
  ASSERT_EQ(objects->readObjectGroups().size(), 2u);
  EXPECT_EQ(objects->readObjectGroups()[0]->groupName, "areas");
  EXPECT_EQ(objects->readObjectGroups()[0]->objects.size(), 3u);
  EXPECT_EQ(objects->readProperties().at("title").stringValue(), "Ford");
  // The ground layer uses three tilesets; the last one its gids reach is its own.
  ASSERT_EQ(external->readChildren().size(), 1u);
  auto* layer = dynamic_cast<TMXLayer*>(external->readChildren()[0]);
  ASSERT_NE(layer, nullptr);
  EXPECT_EQ(layer->readTileset()->name, "trees");
  // Only cells 8 and 9 are expected to have quads, the ones drawn from the layer's own tileset.
  EXPECT_EQ(layer->readAtlasIndexArray(), (std::vector<std::int32_t>{8, 9}));
  EXPECT_FALSE(external->readTileProperties().empty());
}

// ---- Detaching ----

TEST_F(TMXMapTest, ATileSpriteDetachedFromItsLayerGivesUpItsCellAndItsQuad)
{
  struct Case
  {
    const char* name;
    std::string attributes;
    int width;
    // With hexagons, the last quad need not be the last cell. For an odd index, row 1 is drawn as
    // columns 0, 2, 1, so the sixth quad is column 1, cell 3 + 1 = 4. For an even index the order
    // is 1, 0, 2, ending at cell 5.
    std::int32_t clearedCell;
  };
  // The reused sprite answers for the last quad: the last cell of the order.
  const Case cases[] = {
      {"orthogonal", "orientation=\"orthogonal\" width=\"3\" height=\"2\"", 3, 5},
      {"hexagonal x odd",
       "orientation=\"hexagonal\" width=\"3\" height=\"2\" staggeraxis=\"x\" staggerindex=\"odd\" "
       "hexsidelength=\"16\"",
       3, 4},
      {"hexagonal x even",
       "orientation=\"hexagonal\" width=\"3\" height=\"2\" staggeraxis=\"x\" staggerindex=\"even\" "
       "hexsidelength=\"16\"",
       3, 5},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.name);
    TMXLayer* layer = firstLayer(mapText(c.attributes, 32, csvLayer("g", c.width, 2, {1, 2, 3, 4, 5, 6})));
    ASSERT_NE(layer, nullptr);
    Sprite* tile = layer->readReusedTile();
    ASSERT_NE(tile, nullptr);
    // Confirms the precondition of the expected cells: after the layer is built, the sprite still
    // carries the number of the last of six quads.
    ASSERT_EQ(tile->readAtlasIndex(), 5);
    const std::vector<float> before = xyOf(layer->readTextureAtlas()->readQuads()[4]);
    layer->detachChild(tile, true);
    EXPECT_EQ(layer->readTiles()[c.clearedCell], 0u);
    // All six gids were non-zero, so a wrong cell being cleared, or one too many, shows up here.
    for (std::int32_t cell = 0; cell < 6; ++cell)
    {
      if (cell != c.clearedCell)
      {
        EXPECT_NE(layer->readTiles()[cell], 0u) << cell;
      }
    }
    EXPECT_EQ(layer->readAtlasIndexArray().size(), 5u);
    EXPECT_EQ(layer->readTextureAtlas()->quadCount(), 5u);
    EXPECT_EQ(xyOf(layer->readTextureAtlas()->readQuads()[4]), before);
    // Detaching it again finds no quad of this layer to give up.
    layer->detachChild(tile, true);
    EXPECT_EQ(layer->readTextureAtlas()->quadCount(), 5u);
    // A null child is accepted and ignored.
    layer->detachChild(nullptr, true);
  }
}

TEST_F(TMXMapTest, ALayerTakesNoChildrenSoItsQuadsStayWithTheirCells)
{
  TMXLayer* layer = firstLayer(
      mapText("orientation=\"orthogonal\" width=\"2\" height=\"1\"", 32, csvLayer("g", 2, 1, {1, 2})));
  ASSERT_NE(layer, nullptr);
  const std::vector<float> first = xyOf(layer->readTextureAtlas()->readQuads()[0]);
  // The sprite uses the layer's own texture, so a refusal cannot be put down to a mismatch of
  // textures.
  Sprite* sprite = Sprite::makeFromTexture(layer->readTexture());
  testing::internal::CaptureStdout();
  // All three ways of adding a child are tried, since any of them left open would let a sprite in.
  // The sprite must still have no parent afterwards.
  layer->attachChild(sprite);
  layer->attachChildWithTag(sprite, 0, 4);
  layer->attachChildWithName(sprite, 0, "x");
  const std::string log = testing::internal::GetCapturedStdout();
  EXPECT_NE(log.find("takes no children"), std::string::npos) << log;
  EXPECT_TRUE(layer->readChildren().empty());
  EXPECT_EQ(sprite->readParent(), nullptr);
  EXPECT_EQ(layer->readTextureAtlas()->quadCount(), 2u);
  EXPECT_EQ(xyOf(layer->readTextureAtlas()->readQuads()[0]), first);
}

// ---- Refusals ----

TEST_F(TMXMapTest, AMapWhoseLayerCannotBeMadeIsRefusedWholeWithALogLine)
{
  const std::string ground = csvLayer("ground", 2, 1, {1, 2});
  struct Case
  {
    const char* name;
    std::string text;
    std::string message;
  };
  std::string missing = mapText("orientation=\"orthogonal\" width=\"2\" height=\"1\"", 32, ground);
  // The first match is the image's source attribute. The replaced name is 9 characters long.
  missing.replace(missing.find("tiles.png"), 9, "absent.png");
  // A tileset that declares no count, over an image that holds fewer tiles than the layer uses.
  std::string uncounted = mapText("orientation=\"orthogonal\" width=\"2\" height=\"1\"", 32,
                                  ground + csvLayer("far", 1, 1, {12}));
  // Removes the 14 characters of the attribute together with its leading space. Without a declared
  // count, the limit has to come from the image: 128 / 32 * 64 / 32 = 8 tiles, so gid 12 is out of
  // range while the ground layer stays valid.
  uncounted.replace(uncounted.find(" tilecount=\"8\""), 14, "");
  // A second tileset over the same image, whose gids 9 on reach beyond the image's 8 tiles.
  std::string second =
      mapText("orientation=\"orthogonal\" width=\"2\" height=\"1\"", 32, csvLayer("mixed", 2, 1, {1, 9 + 8}));
  // Inserted before the layer. The second tileset begins at gid 9, so its 8 tiles end at gid 16,
  // and 17 is the first one past the image.
  second.insert(second.find(" <layer"), " <tileset firstgid=\"9\" name=\"more\" tilewidth=\"32\" "
                                        "tileheight=\"32\"><image source=\"tiles.png\"/></tileset>\n");
  const Case cases[] = {
      {"missing image", missing, "cannot load its tileset image"},
      {"gid beyond the image", uncounted, "uses gid 12, which is not a tile of the 128 x 64 image"},
      {"gid beyond the second tileset's image", second, "uses gid 17, which is not a tile of the 128 x 64"},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.name);
    const Made made = makeMap(c.text);
    EXPECT_EQ(made.map, nullptr);
    EXPECT_NE(made.log.find(c.message), std::string::npos) << made.log;
    EXPECT_NE(made.log.find("the map is refused"), std::string::npos) << made.log;
  }
  // More tiles than one run of the quad index list are fine: the layer is drawn run by run.
  const int side = 105;
  const Made most = makeMap(mapText("orientation=\"orthogonal\" width=\"" + std::to_string(side) +
                                        "\" height=\"" + std::to_string(side) + "\"",
                                    32, csvLayer("most", side, side, filled(side * side, 3))));
  ASSERT_NE(most.map, nullptr) << most.log;
  // All 105 * 105 = 11025 quads must be in the one atlas, none dropped where one run ends and the
  // next begins.
  EXPECT_EQ(dynamic_cast<TMXLayer*>(most.map->readChildren()[0])->readTextureAtlas()->quadCount(), 11025u);
  // A map that cannot be read at all gives no map either.
  const Made unread = makeMap("<map");
  EXPECT_EQ(unread.map, nullptr);
  EXPECT_FALSE(unread.log.empty());
}

// Cut and mutated map texts: each is refused with a log line or built into a map whose layers'
// quads and recorded cells agree; nothing reads outside the layer's cells.
TEST_F(TMXMapTest, CutAndMutatedMapsAreRefusedOrBuiltConsistently)
{
  // The base text holds what is easiest to break: staggered columns with their own drawing order,
  // flipped gids, empty cells and a second, smaller layer with an offset.
  const std::string base = mapText(
      "orientation=\"hexagonal\" width=\"3\" height=\"2\" staggeraxis=\"x\" staggerindex=\"odd\" "
      "hexsidelength=\"16\"",
      32, csvLayer("g", 3, 2, {1, 2 | kH, 0, 4 | kD, 5, 8}) + csvLayer("h", 2, 1, {3, 0}, " x=\"1\""));
  // The seed is fixed and the generator's sequence is set by the C++ standard, so a failing text
  // comes up again in every run.
  std::mt19937 random(20261215);
  // Either outcome is accepted, but not silence: a null map needs a log line, and a built one must
  // have as many index entries as quads, each within the layer's cells. An ASSERT in here leaves
  // only this lambda, so the remaining texts are still checked.
  const auto check = [&](const std::string& text)
  {
    const Made made = makeMap(text);
    if (made.map == nullptr)
    {
      EXPECT_FALSE(made.log.empty()) << text;
      return;
    }
    for (Node* child : made.map->readChildren())
    {
      auto* layer = dynamic_cast<TMXLayer*>(child);
      ASSERT_NE(layer, nullptr);
      EXPECT_EQ(layer->readAtlasIndexArray().size(), layer->readTextureAtlas()->quadCount());
      const auto cells =
          static_cast<std::int64_t>(layer->readLayerSize().width * layer->readLayerSize().height);
      for (std::int32_t entry : layer->readAtlasIndexArray())
      {
        EXPECT_GE(entry, 0);
        EXPECT_LT(entry, cells);
      }
    }
  };
  // Cuts the text at every second length, beginning with the empty text.
  for (std::size_t length = 0; length < base.size(); length += 2)
    check(base.substr(0, length));
  const char* const numbers[] = {"0", "-1", "4294967295", "2147483647", "536870913", "99999", "nan", "1e9"};
  for (int round = 0; round < 600; ++round)
  {
    std::string mutated = base;
    const std::size_t at = random() % mutated.size();
    if (round % 2 == 0)
    {
      // Flips a single bit of one byte. A space can become a zero byte this way, so the text has
      // to be handled by its length.
      mutated[at] = static_cast<char>(mutated[at] ^ (1 << (random() % 8)));
    }
    else
    {
      // A number of the text replaced by an extreme one.
      std::size_t start = mutated.find_first_of("0123456789", at);
      // Past the last digit, the search starts again from the front. The base text contains
      // digits, so this second search succeeds.
      if (start == std::string::npos)
        start = mutated.find_first_of("0123456789");
      const std::size_t end = mutated.find_first_not_of("0123456789", start);
      // The chosen place may lie inside a number, in which case only its tail is replaced: 32 can
      // become 3-1 as well as -1. That adds malformed numbers to the extreme ones.
      mutated.replace(start, end - start, numbers[random() % std::size(numbers)]);
    }
    check(mutated);
  }
}

} // namespace tmxmaptest
