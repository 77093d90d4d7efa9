// Nine-slice sprites: the stored centre, the stretch factor, the 4 x 4 grid for a stretched and a
// shrunk size, mirrored caps, and the way back to a single quad.
#include "engine/scene/Sprite.h"

#include "engine/scene/SpriteFrame.h"
#include "tests/engine/scene/SpriteTestSupport.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{

using namespace engine;
using spritetest::floatsNear;
using spritetest::solidTexture;

class NineSliceTest : public spritetest::SpriteFixture
{
protected:
  // The 30 x 30 image of the edge cases with the centre (10, 10, 10, 10) in points.
  Sprite* slicedSprite()
  {
    Sprite* sprite = Sprite::makeFromTextureRect(solidTexture(30, 30), Box2F(0, 0, 30, 30), false);
    sprite->assignCentreRect(Box2F(10, 10, 10, 10));
    return sprite;
  }

  // Grid x positions of columns 0-3 (row 0) and y positions of rows 0-3 (column 0).
  static std::vector<float> columnsOf(const Sprite* sprite)
  {
    const TexturedVertex* v = sprite->readPolygon().vertices;
    return {v[0].x, v[1].x, v[2].x, v[3].x};
  }
  static std::vector<float> rowsOf(const Sprite* sprite)
  {
    const TexturedVertex* v = sprite->readPolygon().vertices;
    return {v[0].y, v[4].y, v[8].y, v[12].y};
  }
};

TEST_F(NineSliceTest, AStretchedImageKeepsItsCapsAndStretchesTheCentre)
{
  Sprite* sprite = slicedSprite();
  ASSERT_EQ(sprite->readRenderMode(), SpriteRenderMode::NineSlice);
  EXPECT_TRUE(sprite->readCentreRectNormalised().nearlyEqual(Box2F(1.0f / 3, 1.0f / 3, 1.0f / 3, 1.0f / 3)));
  const Box2F centre = sprite->readCentreRect();
  EXPECT_TRUE(floatsNear({centre.origin.x, centre.origin.y, centre.size.width, centre.size.height},
                         {10, 10, 10, 10}, 1e-4f));
  sprite->assignContentExtent(Extent2F(90, 60));
  EXPECT_TRUE(sprite->readStretchFactor().nearlyEqual(Vector2F(7, 4)));
  ASSERT_EQ(sprite->readPolygon().vertexCount, 16u);
  ASSERT_EQ(sprite->readPolygon().indexCount, 54u);
  EXPECT_TRUE(floatsNear(columnsOf(sprite), {0, 10, 80, 90}, 1e-4f));
  EXPECT_TRUE(floatsNear(rowsOf(sprite), {0, 10, 50, 60}, 1e-4f));
  // Every vertex of a column shares its x; of a row its y.
  const TexturedVertex* v = sprite->readPolygon().vertices;
  for (int row = 0; row < 4; ++row)
    for (int column = 0; column < 4; ++column)
    {
      EXPECT_NEAR(v[4 * row + column].x, columnsOf(sprite)[column], 1e-4f);
      EXPECT_NEAR(v[4 * row + column].y, rowsOf(sprite)[row], 1e-4f);
    }
  // Texture coordinates: the grid's bottom row reads the image's bottom row (v = 1), the thirds between.
  EXPECT_TRUE(floatsNear({v[0].u, v[1].u, v[2].u, v[3].u}, {0, 1.0f / 3, 2.0f / 3, 1}));
  EXPECT_TRUE(floatsNear({v[0].v, v[4].v, v[8].v, v[12].v}, {1, 2.0f / 3, 1.0f / 3, 0}));
  // The first cell's two triangles, then the last cell's.
  const std::uint16_t* i = sprite->readPolygon().indices;
  EXPECT_EQ((std::vector<int>{i[0], i[1], i[2], i[3], i[4], i[5]}), (std::vector<int>{4, 0, 5, 1, 5, 0}));
  EXPECT_EQ((std::vector<int>{i[48], i[49], i[50], i[51], i[52], i[53]}),
            (std::vector<int>{14, 10, 15, 11, 15, 10}));
}

TEST_F(NineSliceTest, AShrunkImageSplitsTheContentBetweenItsCapsAndDropsTheCentre)
{
  Sprite* sprite = slicedSprite();
  sprite->assignContentExtent(Extent2F(12, 12));
  EXPECT_TRUE(sprite->readStretchFactor().nearlyEqual(Vector2F(0, 0)));
  EXPECT_TRUE(floatsNear(columnsOf(sprite), {0, 6, 6, 12}, 1e-4f));
  EXPECT_TRUE(floatsNear(rowsOf(sprite), {0, 6, 6, 12}, 1e-4f));
}

TEST_F(NineSliceTest, TheCentreIsGivenFromTheTopAndStoredFromTheBottom)
{
  Sprite* sprite = Sprite::makeFromTextureRect(solidTexture(40, 40), Box2F(0, 0, 40, 40), false);
  sprite->assignCentreRectNormalised(Box2F(0.25f, 0.1f, 0.5f, 0.2f));
  EXPECT_TRUE(sprite->readCentreRectNormalised().nearlyEqual(Box2F(0.25f, 0.1f, 0.5f, 0.2f)));
  // Stored (0.25, 0.7, 0.5, 0.2): the grid's second row starts 0.7 of the image up.
  sprite->assignContentExtent(Extent2F(40, 40));
  EXPECT_TRUE(floatsNear(rowsOf(sprite), {0, 28, 36, 40}, 1e-4f));
  EXPECT_TRUE(floatsNear(columnsOf(sprite), {0, 10, 30, 40}, 1e-4f));
}

TEST_F(NineSliceTest, TheWholeImageAsCentreOrStretchingOffReturnsToOneQuad)
{
  struct Case
  {
    const char* name;
    bool stretchOff;
  };
  for (const Case& c : {Case{"centre (0, 0, 1, 1)", false}, Case{"stretching off", true}})
  {
    SCOPED_TRACE(c.name);
    Sprite* sprite = slicedSprite();
    sprite->assignContentExtent(Extent2F(90, 60));
    if (c.stretchOff)
      sprite->assignStretchEnabled(false);
    else
      sprite->assignCentreRectNormalised(Box2F(0, 0, 1, 1));
    EXPECT_EQ(sprite->readRenderMode(), SpriteRenderMode::Quad);
    EXPECT_EQ(sprite->readPolygon().vertexCount, 4u);
    EXPECT_EQ(sprite->readPolygon().vertices, &sprite->readQuad().topLeft);
  }
}

TEST_F(NineSliceTest, MirroredInXTheLeftCapIsDrawnAtTheRightEdgeWithSwappedCoordinates)
{
  Sprite* sprite = slicedSprite();
  sprite->assignContentExtent(Extent2F(90, 60));
  const TexturedVertex* v = sprite->readPolygon().vertices;
  EXPECT_NEAR(v[3].x, 90.0f, 1e-4f);
  EXPECT_NEAR(v[3].u, 1.0f, 1e-5f);
  sprite->assignMirroredX(true);
  v = sprite->readPolygon().vertices;
  EXPECT_TRUE(floatsNear(columnsOf(sprite), {0, 10, 80, 90}, 1e-4f));
  // The right edge now shows the image's left edge, the left edge its right edge.
  EXPECT_TRUE(floatsNear({v[0].u, v[1].u, v[2].u, v[3].u}, {1, 2.0f / 3, 1.0f / 3, 0}));
}

TEST_F(NineSliceTest, ARotatedRegionCutsItsCellsAlongTheTurnedImage)
{
  // A 20 x 10 image stored turned in a 64 x 64 texture (10 wide, 20 high there), centre a 10 x 4
  // band at (5, 3) from the top-left of the upright image.
  Sprite* sprite = Sprite::makeFromTextureRect(solidTexture(64, 64), Box2F(0, 0, 20, 10), true);
  sprite->assignCentreRect(Box2F(5, 3, 10, 4));
  sprite->assignContentExtent(Extent2F(20, 10));
  const TexturedVertex* v = sprite->readPolygon().vertices;
  EXPECT_TRUE(floatsNear(columnsOf(sprite), {0, 5, 15, 20}, 1e-4f));
  EXPECT_TRUE(floatsNear(rowsOf(sprite), {0, 3, 7, 10}, 1e-4f));
  // The upright image's left edge is the stored region's top row (v = 0) and its bottom edge the
  // region's left column (u = 0), so the bottom-left corner samples (0, 0) and the top-right (10, 20).
  EXPECT_TRUE(floatsNear({v[0].u, v[0].v}, {0, 0}));
  EXPECT_TRUE(floatsNear({v[15].u, v[15].v}, {10.0f / 64, 20.0f / 64}));
  // Up the left edge u grows through the stored region's columns: 3 and 7 of its 10.
  EXPECT_TRUE(floatsNear({v[4].u, v[8].u}, {3.0f / 64, 7.0f / 64}));
  // Along the bottom edge v grows through its rows: 5 and 15 of its 20.
  EXPECT_TRUE(floatsNear({v[1].v, v[2].v}, {5.0f / 64, 15.0f / 64}));
}

TEST_F(NineSliceTest, PolygonAndBatchedSpritesIgnoreCentres)
{
  TexturedVertex vertices[3];
  std::uint16_t indices[3] = {0, 1, 2};
  PolygonMesh view;
  view.assignTriangles(vertices, indices, 3, 3);
  SpriteFrame* frame = SpriteFrame::makeFromTextureRect(solidTexture(30, 30), Box2F(0, 0, 30, 30), false,
                                                        Vector2F(), Extent2F(30, 30));
  frame->assignPolygonMesh(view);
  Sprite* sprite = Sprite::makeFromFrame(frame);
  ASSERT_EQ(sprite->readRenderMode(), SpriteRenderMode::Polygon);
  sprite->assignCentreRect(Box2F(10, 10, 10, 10));
  EXPECT_EQ(sprite->readRenderMode(), SpriteRenderMode::Polygon);
  EXPECT_TRUE(sprite->readCentreRectNormalised().nearlyEqual(Box2F(0, 0, 1, 1)));
  EXPECT_EQ(sprite->readPolygon().vertexCount, 3u);
}

TEST_F(NineSliceTest, AFrameWithACentreMakesANineSliceSprite)
{
  SpriteFrame* frame = SpriteFrame::makeFromTextureRect(solidTexture(30, 30), Box2F(0, 0, 30, 30), false,
                                                        Vector2F(), Extent2F(30, 30));
  frame->centreRect = Box2F(10, 10, 10, 10);
  Sprite* sprite = Sprite::makeFromFrame(frame);
  EXPECT_EQ(sprite->readRenderMode(), SpriteRenderMode::NineSlice);
  sprite->assignContentExtent(Extent2F(90, 60));
  EXPECT_TRUE(floatsNear(columnsOf(sprite), {0, 10, 80, 90}, 1e-4f));
}

} // namespace
