// The atlas node: cells counted from its texture in points or pixels, colour and opacity with
// premultiplied and straight textures, and drawing only what its atlas holds.
#include "engine/scene/AtlasNode.h"
#include "engine/render/Texture2D.h"
#include "engine/render/TextureAtlas.h"
#include "tests/engine/scene/GLSceneDrawing.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{

namespace be = engine::backend;

// Keeps each texture a test makes until the test is over, so a node can use it without the test
// having to release it.
class AtlasNodeCells : public scenetest::GLSceneDrawing
{
protected:
  explicit AtlasNodeCells(int side = kSide) : GLSceneDrawing(side, side) {}

  // The content scale is static and would carry over into the next test, so it goes back to 1. The
  // textures are dropped before the base fixture takes down its own state.
  void TearDown() override
  {
    engine::Texture2D::assignContentScaleFactor(1.0f);
    for (engine::Texture2D* texture : textures)
      texture->dropReference();
    GLSceneDrawing::TearDown();
  }

  // A texture of one colour.
  engine::Texture2D* texture(int width, int height, bool premultiplied,
                             std::vector<unsigned char> rgba = {255, 255, 255, 255})
  {
    // The colour is repeated once per pixel, four bytes each: a 32 x 32 texture gets 4096 bytes.
    std::vector<unsigned char> texels;
    for (int i = 0; i < width * height; ++i)
      texels.insert(texels.end(), rgba.begin(), rgba.end());
    // The object starts with one reference owned by the fixture, which TearDown drops through the
    // textures list.
    auto* made = new engine::Texture2D();
    EXPECT_TRUE(made->prepareFromData(texels.data(), static_cast<std::int32_t>(texels.size()),
                                      be::PixelFormat::RGBA8888, be::PixelFormat::RGBA8888, width, height, {},
                                      premultiplied));
    textures.push_back(made);
    return made;
  }

  std::vector<engine::Texture2D*> textures;
};

TEST_F(AtlasNodeCells, CellsAreCountedInWholeCellsOfTheTexture)
{
  struct Case
  {
    int width, height;
    float contentScale;
    bool ignoresContentScale;
    int cellWidth, cellHeight;
    int perRow, perColumn;
  };
  // A remainder too small for a cell is not counted: 256 / 24 gives 10 cells with 16 left over,
  // and 64 / 24 gives 2. When the node ignores the content scale it counts in pixels, 256 / 16 =
  // 16 across. Otherwise it counts in points, 128 / 16 = 8.
  const Case cases[] = {
      {256, 64, 1, false, 16, 32, 16, 2},
      {256, 64, 1, false, 24, 24, 10, 2},
      // 256 x 64 pixels at content scale 2 are 128 x 32 points.
      {256, 64, 2, true, 16, 16, 16, 4},
      {256, 64, 2, false, 16, 16, 8, 2},
  };
  for (const Case& c : cases)
  {
    // The scale has to be in place before the node is prepared, because the cell counts are worked
    // out from the texture's size at that time.
    engine::Texture2D::assignContentScaleFactor(c.contentScale);
    scenetest::Held<engine::AtlasNode> node;
    node->assignIgnoresContentScale(c.ignoresContentScale);
    ASSERT_TRUE(node->prepareWithTileTexture(texture(c.width, c.height, true), c.cellWidth, c.cellHeight, 5));
    EXPECT_EQ(node->readItemsPerRow(), c.perRow) << c.cellWidth << " scale " << c.contentScale;
    EXPECT_EQ(node->readItemsPerColumn(), c.perColumn) << c.cellWidth << " scale " << c.contentScale;
    EXPECT_EQ(node->readQuadsToDraw(), 5);
    EXPECT_EQ(node->readTextureAtlas()->capacity(), 5u);
  }
}

TEST_F(AtlasNodeCells, PremultipliedTexturesTintTheColourByOpacity)
{
  scenetest::Held<engine::AtlasNode> node;
  ASSERT_TRUE(node->prepareWithTileTexture(texture(32, 32, true), 8, 8, 1));
  EXPECT_TRUE(node->isOpacityTintingColour());
  EXPECT_EQ(node->readBlend().source, be::BlendFactor::One);
  node->assignOpacity(128);
  node->assignColour(engine::ByteRGB(255, 128, 0));
  // The qualified call reads the colour the base class holds, which is the tinted one: 255 * 128 /
  // 255 = 128 and 128 * 128 / 255 = 64. The node's own readColour gives back the colour as it was
  // assigned.
  EXPECT_EQ(node->Node::readColour(), engine::ByteRGB(128, 64, 0));
  EXPECT_EQ(node->readColour(), engine::ByteRGB(255, 128, 0));
  // At full opacity the assigned colour returns exactly, so the tint is worked out from the
  // untinted colour each time and does not build up over opacity changes.
  node->assignOpacity(255);
  EXPECT_EQ(node->Node::readColour(), engine::ByteRGB(255, 128, 0));

  // A straight-alpha texture blends by source alpha and keeps the colour as it is.
  node->assignTexture(texture(32, 32, false));
  EXPECT_FALSE(node->isOpacityTintingColour());
  EXPECT_EQ(node->readBlend().source, be::BlendFactor::SourceAlpha);
  node->assignOpacity(128);
  EXPECT_EQ(node->Node::readColour(), engine::ByteRGB(255, 128, 0));
  EXPECT_EQ(node->readColour(), engine::ByteRGB(255, 128, 0));
}

TEST_F(AtlasNodeCells, DrawsOnlyTheQuadsItsAtlasHolds)
{
  scenetest::Held<engine::AtlasNode> node;
  ASSERT_TRUE(node->prepareWithTileTexture(texture(8, 8, true, {0, 0, 255, 255}), 8, 8, 2));
  // Nothing is drawn while the atlas holds no quads, whatever quadsToDraw says.
  node->assignQuadsToDraw(5);
  // drawnBatches is compared with its value just before the frame, so only the change made by that
  // frame counts.
  std::uint32_t batches = renderer->drawnBatches;
  testsupport::Frame frame = drawFrame(node);
  EXPECT_EQ(renderer->drawnBatches, batches);

  // Each vertex lists its position, its colour and its texture coordinates. The quad covers 8 to
  // 24 both ways, with v at 0 along the top edge and 1 along the bottom.
  engine::ColourTexQuad quad;
  quad.topLeft = {8, 24, 0, 255, 255, 255, 255, 0, 0};
  quad.bottomLeft = {8, 8, 0, 255, 255, 255, 255, 0, 1};
  quad.topRight = {24, 24, 0, 255, 255, 255, 255, 1, 0};
  quad.bottomRight = {24, 8, 0, 255, 255, 255, 255, 1, 1};
  node->readTextureAtlas()->writeQuad(quad, 0);
  batches = renderer->drawnBatches;
  frame = drawFrame(node);
  testsupport::writePicture("atlas_node_quad", frame.pixels, frame.width, frame.height);
  EXPECT_GT(renderer->drawnBatches, batches);
  // Five quads asked of an atlas of two: only its two are handed to the command.
  EXPECT_EQ(node->readCommand().triangles.vertexCount, 8u);
  // Window rows 8-23 are rows 40-55 from the top.
  EXPECT_TRUE(frame.pixelIs(16, 48, {0, 0, 255, 255}));
  // x 40 lies to the right of the quad, which ends at 24, so the black background must still show.
  EXPECT_TRUE(frame.pixelIs(40, 48, {0, 0, 0, 255}));
}

// A frame of 128 x 128 pixels, one quad of the atlas node for each: more than one quad index list
// describes.
class AtlasNodeLarge : public AtlasNodeCells
{
protected:
  // The frame has to be as wide and high as the grid of quads, or some quads would have no pixel
  // to be checked against.
  AtlasNodeLarge() : AtlasNodeCells(128) {}
};

TEST_F(AtlasNodeLarge, AnAtlasOfMoreQuadsThanOneIndexListDrawsThemAll)
{
  constexpr int side = 128;
  scenetest::Held<engine::AtlasNode> node;
  // 128 * 128 is 16384 quads, which means 65536 vertices in one atlas.
  ASSERT_TRUE(node->prepareWithTileTexture(texture(1, 1, true, {0, 255, 0, 255}), 1, 1, side * side));
  engine::ColourTexVertex corner{0, 0, 0, 255, 255, 255, 255, 0, 0};
  for (int i = 0; i < side * side; ++i)
  {
    // Quads go row by row from the bottom left: i = 130 gives x = 2 and y = 1, the unit square
    // from (2, 1) to (3, 2).
    const auto x = static_cast<float>(i % side);
    const auto y = static_cast<float>(i / side);
    engine::ColourTexQuad quad;
    quad.topLeft = corner;
    quad.topLeft.x = x;
    quad.topLeft.y = y + 1;
    // The corners are copied from one another, so the order matters: bottomLeft takes x from
    // topLeft, and bottomRight later takes y and v = 1 from bottomLeft.
    quad.bottomLeft = quad.topLeft;
    quad.bottomLeft.y = y;
    quad.bottomLeft.v = 1;
    quad.topRight = quad.topLeft;
    quad.topRight.x = x + 1;
    quad.topRight.u = 1;
    quad.bottomRight = quad.bottomLeft;
    quad.bottomRight.x = x + 1;
    quad.bottomRight.u = 1;
    node->readTextureAtlas()->writeQuad(quad, static_cast<std::uint64_t>(i));
  }
  node->assignQuadsToDraw(side * side);
  const testsupport::Frame frame = drawFrame(node);
  testsupport::writePicture("atlas_node_every_pixel", frame.pixels, frame.width, frame.height);
  EXPECT_EQ(node->readCommand().triangles.vertexCount, 4u * side * side);
  // Missed pixels are counted first and checked once, so a quad batch that fails to draw gives one
  // number instead of thousands of messages.
  int undrawn = 0;
  for (int y = 0; y < side; ++y)
    for (int x = 0; x < side; ++x)
      if (!frame.pixelIs(x, y, {0, 255, 0, 255}))
        ++undrawn;
  EXPECT_EQ(undrawn, 0);
}

} // namespace
