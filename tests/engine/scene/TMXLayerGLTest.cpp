// Tile maps drawn by the GL device on the software rasteriser and read back: each tile lands in its
// cell, turned and mirrored as its flip bits say, and each layer is one draw.
#include "engine/runtime/memory/Ref.h"
#include "engine/scene/TMXLayer.h"
#include "engine/scene/TMXTiledMap.h"
#include "engine/scene/TMXXMLParser.h"
#include "tests/engine/scene/GLSceneDrawing.h"
#include "tests/engine/scene/TMXTestSupport.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace tmxgltest
{

using namespace engine;
using tmxtest::markBlack;
using tmxtest::markWhite;
using tmxtest::tileColour;

const std::uint32_t kH = kTMXTileHorizontalFlag;
const std::uint32_t kV = kTMXTileVerticalFlag;
const std::uint32_t kD = kTMXTileDiagonalFlag;
// The side of the frame the drawing fixture reads back.
constexpr int kFrameSide = 64;

class TMXLayerGL : public scenetest::GLSceneDrawing
{
protected:
  explicit TMXLayerGL(int side = kFrameSide) : GLSceneDrawing(side, side) {}

  void SetUp() override
  {
    GLSceneDrawing::SetUp();
    if (IsSkipped())
      return;
    ASSERT_TRUE(tmxtest::writeTilesetImage(folder.file("tiles.png"), 4, 2, 16));
  }

  TMXTiledMap* makeMap(const std::string& text)
  {
    testing::internal::CaptureStdout();
    TMXTiledMap* map = TMXTiledMap::makeFromText(text, folder.folder());
    const std::string log = testing::internal::GetCapturedStdout();
    EXPECT_NE(map, nullptr) << log;
    return map;
  }

  engine::DeferredReleasePool pool{"tmx gl test"};
  tmxtest::ScopedFileService files;
  tmxtest::TempFolder folder;
};

// The colours of a tile's four quarters, top-left, top-right, bottom-left, bottom-right, read from
// the frame at the tile whose bottom-left corner is at window (x, y) (16-pixel tiles).
void expectQuarters(const testsupport::Frame& frame, int x, int y,
                    const std::vector<std::vector<int>>& quarters, const std::string& what)
{
  const int top = kFrameSide - (y + 16);
  const int at[4][2] = {{x + 4, top + 4}, {x + 12, top + 4}, {x + 4, top + 12}, {x + 12, top + 12}};
  for (int i = 0; i < 4; ++i)
    EXPECT_TRUE(frame.pixelIs(at[i][0], at[i][1], quarters[static_cast<std::size_t>(i)]))
        << what << " quarter " << i;
}

TEST_F(TMXLayerGL, AnOrthogonalLayerDrawsEveryFlipOfItsTilesInOneDraw)
{
  const std::vector<std::uint32_t> gids = {1,      2 | kH,      3 | kV,      4 | kH | kV,
                                           5 | kD, 6 | kH | kD, 7 | kV | kD, 8 | kH | kV | kD};
  TMXTiledMap* map = makeMap(tmxtest::mapText("orientation=\"orthogonal\" width=\"4\" height=\"2\"", 16,
                                              tmxtest::csvLayer("ground", 4, 2, gids)));
  ASSERT_NE(map, nullptr);
  const std::uint32_t batchesBefore = renderer->drawnBatches;
  const testsupport::Frame frame = drawFrame(map);
  testsupport::writePicture("tmx_orthogonal_flips", frame.pixels, frame.width, frame.height);
  EXPECT_EQ(renderer->drawnBatches, batchesBefore + 1) << "one draw for the layer";

  const auto& W = markWhite;
  const auto& K = markBlack;
  // The tile's own quarters are white, black (top) and its colour (bottom); a diagonal flip
  // transposes them before the horizontal and vertical flips.
  struct Case
  {
    const char* name;
    int column, row;
    std::vector<std::vector<int>> quarters;
  };
  const auto c = [](int number) { return tileColour(number); };
  const Case cases[] = {
      {"plain", 0, 0, {W, K, c(1), c(1)}},
      {"horizontal", 1, 0, {K, W, c(2), c(2)}},
      {"vertical", 2, 0, {c(3), c(3), W, K}},
      {"both", 3, 0, {c(4), c(4), K, W}},
      {"diagonal", 0, 1, {W, c(5), K, c(5)}},
      {"horizontal diagonal: a quarter turn clockwise", 1, 1, {c(6), W, c(6), K}},
      {"vertical diagonal: a quarter turn back", 2, 1, {K, c(7), W, c(7)}},
      {"all three", 3, 1, {c(8), K, c(8), W}},
  };
  for (const Case& t : cases)
    expectQuarters(frame, 16 * t.column, 16 * (1 - t.row), t.quarters, t.name);
  // Nothing beyond the map's 64 x 32 pixels.
  EXPECT_TRUE(frame.pixelIs(32, 20, {0, 0, 0, 255}));
}

TEST_F(TMXLayerGL, AHexagonalLayerOffsetsItsOddRowsAndOverlapsItsRows)
{
  // Rows of 16-pixel hexagons with a side of 8 step by 12; odd rows are shifted right by half a tile.
  std::vector<std::uint32_t> gids;
  for (std::uint32_t cell = 0; cell < 9; ++cell)
    gids.push_back(cell % 8 + 1);
  TMXTiledMap* map = makeMap(tmxtest::mapText("orientation=\"hexagonal\" width=\"3\" height=\"3\" "
                                              "staggeraxis=\"y\" staggerindex=\"odd\" hexsidelength=\"8\"",
                                              16, tmxtest::csvLayer("ground", 3, 3, gids)));
  ASSERT_NE(map, nullptr);
  const std::uint32_t batchesBefore = renderer->drawnBatches;
  const testsupport::Frame frame = drawFrame(map);
  testsupport::writePicture("tmx_hexagonal_rows", frame.pixels, frame.width, frame.height);
  EXPECT_EQ(renderer->drawnBatches, batchesBefore + 1);
  for (int y = 0; y < 3; ++y)
    for (int x = 0; x < 3; ++x)
    {
      const int left = 16 * x + (y % 2 == 1 ? 8 : 0);
      const int bottom = (2 - y) * 12;
      // Just above the part the next row covers, in the tile's lower half (its own colour).
      const int row = kFrameSide - 1 - (bottom + 6);
      EXPECT_TRUE(frame.pixelIs(left + 4, row, tileColour(y * 3 + x % 8 + 1)) << x << "," << y);
      EXPECT_TRUE(frame.pixelIs(left + 12, row, tileColour(y * 3 + x % 8 + 1)) << x << "," << y);
    }
  // The even rows leave the last half tile of the width empty; the odd ones the first.
  EXPECT_TRUE(frame.pixelIs(52, kFrameSide - 1 - 30, {0, 0, 0, 255}));
  EXPECT_TRUE(frame.pixelIs(4, kFrameSide - 1 - 18, {0, 0, 0, 255}));
  EXPECT_FLOAT_EQ(map->readContentExtent().width, 56);
  EXPECT_FLOAT_EQ(map->readContentExtent().height, 40);
}

TEST_F(TMXLayerGL, ALayerUsingTwoTilesetsDrawsTheTilesOfEach)
{
  // A second tileset of two darker tiles from gid 9 on, mixed with the first one's in one layer.
  const std::vector<std::vector<int>> dark = {{128, 0, 0, 255}, {0, 128, 0, 255}};
  ASSERT_TRUE(tmxtest::writeTilesetImage(folder.file("dark.png"), 2, 1, 16, dark));
  const std::vector<std::uint32_t> gids = {1, 9, 2 | kH, 10, 9 | kV, 3, 10 | kD, 4};
  std::string text = tmxtest::mapText("orientation=\"orthogonal\" width=\"4\" height=\"2\"", 16,
                                      tmxtest::csvLayer("ground", 4, 2, gids));
  text.insert(text.find(" <layer"), " <tileset firstgid=\"9\" name=\"dark\" tilewidth=\"16\" "
                                    "tileheight=\"16\" tilecount=\"2\"><image source=\"dark.png\" "
                                    "width=\"32\" height=\"16\"/></tileset>\n");
  TMXTiledMap* map = makeMap(text);
  ASSERT_NE(map, nullptr);
  ASSERT_EQ(map->countChildren(), 1);
  const std::uint32_t batchesBefore = renderer->drawnBatches;
  const testsupport::Frame frame = drawFrame(map);
  testsupport::writePicture("tmx_two_tilesets", frame.pixels, frame.width, frame.height);
  EXPECT_EQ(renderer->drawnBatches, batchesBefore + 2) << "one draw per tileset";

  const auto& W = markWhite;
  const auto& K = markBlack;
  const auto c = [](int number) { return tileColour(number); };
  const auto d = [&dark](int number) { return dark[static_cast<std::size_t>(number - 1)]; };
  struct Case
  {
    const char* name;
    int column, row;
    std::vector<std::vector<int>> quarters;
  };
  const Case cases[] = {
      {"first tileset", 0, 0, {W, K, c(1), c(1)}},       {"second tileset", 1, 0, {W, K, d(1), d(1)}},
      {"first, mirrored", 2, 0, {K, W, c(2), c(2)}},     {"second's second tile", 3, 0, {W, K, d(2), d(2)}},
      {"second, upside down", 0, 1, {d(1), d(1), W, K}}, {"first's third tile", 1, 1, {W, K, c(3), c(3)}},
      {"second, turned", 2, 1, {W, d(2), K, d(2)}},      {"first's fourth tile", 3, 1, {W, K, c(4), c(4)}},
  };
  for (const Case& t : cases)
    expectQuarters(frame, 16 * t.column, 16 * (1 - t.row), t.quarters, t.name);
}

// A frame of 128 x 128 pixels for a layer of one-pixel tiles, one per pixel.
class TMXLayerGLLarge : public TMXLayerGL
{
protected:
  TMXLayerGLLarge() : TMXLayerGL(128) {}
};

TEST_F(TMXLayerGLLarge, ALayerOfMoreTilesThanOneQuadIndexListDrawsEveryTile)
{
  constexpr int side = 128;
  ASSERT_TRUE(tmxtest::writeTilesetImage(folder.file("tiles.png"), 4, 2, 1));
  const auto gidAt = [](int x, int y) { return static_cast<std::uint32_t>((x + 3 * y) % 8 + 1); };
  std::vector<std::uint32_t> gids;
  for (int y = 0; y < side; ++y)
    for (int x = 0; x < side; ++x)
      gids.push_back(gidAt(x, y));
  TMXTiledMap* map = makeMap(tmxtest::mapText("orientation=\"orthogonal\" width=\"128\" height=\"128\"", 1,
                                              tmxtest::csvLayer("ground", side, side, gids)));
  ASSERT_NE(map, nullptr);
  const testsupport::Frame frame = drawFrame(map);
  testsupport::writePicture("tmx_one_pixel_tiles", frame.pixels, frame.width, frame.height);
  int wrong = 0;
  for (int y = 0; y < side; ++y)
    for (int x = 0; x < side; ++x)
      if (!frame.pixelIs(x, y, tileColour(static_cast<int>(gidAt(x, y)))))
        ++wrong;
  EXPECT_EQ(wrong, 0);
}

} // namespace tmxgltest
