// The draw node: the triangles of rectangles and bordered polygons, the growth of its buffers, what
// eraseAll keeps, and lines and fills read back from the GL framebuffer with the node's opacity.
#include "engine/scene/DrawNode.h"
#include "engine/render/backend/Buffer.h"
#include "tests/engine/scene/GLSceneDrawing.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace
{

using engine::Color4F;
using engine::Vector2F;

// Position only; colours and texture coordinates are checked separately by the tests that need
// them.
struct ExpectedVertex
{
  float x, y;
};

// Compares only as many vertices as are expected, and reads the array without knowing its length.
// Callers therefore have to make sure that enough vertices were added.
void expectPositions(const engine::FlatVertex* vertices, const std::vector<ExpectedVertex>& expected)
{
  for (std::size_t i = 0; i < expected.size(); ++i)
  {
    EXPECT_NEAR(vertices[i].position.x, expected[i].x, 1e-5f) << "vertex " << i;
    EXPECT_NEAR(vertices[i].position.y, expected[i].y, 1e-5f) << "vertex " << i;
  }
}

// Draw nodes need the built-in programs, which come with a graphics device.
class DrawNodeGeometry : public scenetest::GLSceneDrawing
{
};

TEST_F(DrawNodeGeometry, AFilledRectIsTwoTrianglesOfAFan)
{
  engine::DrawNode* node = engine::DrawNode::make(1.0f);
  ASSERT_NE(node, nullptr);
  EXPECT_EQ(node->readTriangleCapacity(), 512);
  EXPECT_EQ(node->readLineCapacity(), 256);
  node->addFilledRect(Vector2F(0, 0), Vector2F(10, 5), Color4F(1, 0, 0, 1));
  ASSERT_EQ(node->readTriangleCount(), 6);
  // Both triangles start at the first corner: corners 0, 1, 2 and then 0, 2, 3.
  expectPositions(node->readTriangleVertices(), {{0, 0}, {10, 0}, {10, 5}, {0, 0}, {10, 5}, {0, 5}});
  for (int i = 0; i < 6; ++i)
  {
    EXPECT_EQ(node->readTriangleVertices()[i].colour, engine::ByteRGBA(255, 0, 0, 255));
    // Filled vertices have a texture coordinate of 0, unlike border vertices, which carry the
    // edge's normal there.
    EXPECT_EQ(node->readTriangleVertices()[i].texCoord.x, 0.0f);
  }
  // The draw count follows each add at once, without a frame being drawn in between.
  EXPECT_EQ(node->readTriangleCommand().vertexDrawCount, 6u);
}

TEST_F(DrawNodeGeometry, ABorderedSquareAddsMitredBandTriangles)
{
  engine::DrawNode* node = engine::DrawNode::make(1.0f);
  const Vector2F square[4] = {{0, 0}, {10, 0}, {10, 10}, {0, 10}};
  // A fill of 4 points takes 2 triangles or 6 vertices, and the band takes 6 vertices for each of
  // the 4 edges, so 6 + 24 = 30.
  node->addPolygon(square, 4, Color4F(1, 1, 1, 1), 1.0f, Color4F(0, 0, 1, 1));
  // 2 fill triangles and 2 per edge for the band.
  ASSERT_EQ(node->readTriangleCount(), 30);
  // The fill comes first in the buffer, so the border starts after its 6 vertices.
  const engine::FlatVertex* border = node->readTriangleVertices() + 6;
  // The band's corners lie sqrt(2) from the square's along the diagonals.
  expectPositions(border, {{-1, -1}, {11, -1}, {9, 1}, {-1, -1}, {1, 1}, {9, 1}});
  EXPECT_NEAR(std::hypot(border[0].position.x, border[0].position.y), std::sqrt(2.0f), 1e-5f);
  // The edge's normal as the distance from the edge line: -normal outside, +normal inside.
  EXPECT_EQ(border[0].texCoord.y, -1.0f);
  // Vertex 2 is (9, 1), a corner on the inner side of the band.
  EXPECT_EQ(border[2].texCoord.y, 1.0f);
  for (int i = 0; i < 24; ++i)
    EXPECT_EQ(border[i].colour, engine::ByteRGBA(0, 0, 255, 255)) << i;

  struct Case
  {
    const char* what;
    float width;
    Color4F borderColour;
    std::int32_t count;
    std::int32_t added;
  };
  // Fill vertices are (points - 2) * 3 and never less than none. A visible border adds 6 per edge,
  // and two points count as two edges, there and back, which gives 12. One point or a negative
  // count adds nothing.
  const Case cases[] = {{"transparent border", 1.0f, Color4F(0, 0, 1, 0), 4, 6},
                        {"zero width", 0.0f, Color4F(0, 0, 1, 1), 4, 6},
                        {"two points without border", 0.0f, Color4F(0, 0, 0, 0), 2, 0},
                        {"two points with border", 1.0f, Color4F(0, 0, 1, 1), 2, 12},
                        {"one point with border", 1.0f, Color4F(0, 0, 1, 1), 1, 0},
                        {"negative count", 0.0f, Color4F(0, 0, 0, 0), -3, 0}};
  for (const Case& c : cases)
  {
    engine::DrawNode* other = engine::DrawNode::make(1.0f);
    other->addPolygon(square, c.count, Color4F(1, 1, 1, 1), c.width, c.borderColour);
    EXPECT_EQ(other->readTriangleCount(), c.added) << c.what;
    // With two points the edges run in opposite directions and their normals cancel, so a mitre
    // computed by plain division would give infinite or undefined positions.
    for (int i = 0; i < other->readTriangleCount(); ++i)
      EXPECT_TRUE(std::isfinite(other->readTriangleVertices()[i].position.x)) << c.what << " vertex " << i;
  }
}

TEST_F(DrawNodeGeometry, EraseAllKeepsTheRoomAndRestoresTheLineWidth)
{
  // The width given to make is the default that eraseAll goes back to, not the last one assigned.
  engine::DrawNode* node = engine::DrawNode::make(3.0f);
  node->addLine(Vector2F(0, 0), Vector2F(5, 5), Color4F(1, 1, 1, 1));
  node->addFilledRect(Vector2F(0, 0), Vector2F(1, 1), Color4F(1, 1, 1, 1));
  node->assignLineWidth(7.0f);
  // The count is in vertices, two for each line.
  EXPECT_EQ(node->readLineCount(), 2);
  node->eraseAll();
  EXPECT_EQ(node->readLineCount(), 0);
  EXPECT_EQ(node->readTriangleCount(), 0);
  EXPECT_EQ(node->readLineWidth(), 3.0f);
  EXPECT_EQ(node->readTriangleCapacity(), 512);
  node->addLine(Vector2F(1, 2), Vector2F(3, 4), Color4F(0, 1, 0, 0.5f));
  // The new line is at the front of the buffer, so erasing starts writing from the beginning
  // again.
  expectPositions(node->readLineVertices(), {{1, 2}, {3, 4}});
  // Alpha 0.5 * 255 is 127.5, which is cut down to 127, not rounded up.
  EXPECT_EQ(node->readLineVertices()[0].colour, engine::ByteRGBA(0, 255, 0, 127));
}

class DrawNodeDrawing : public scenetest::GLSceneDrawing
{
};

TEST_F(DrawNodeDrawing, BuffersGrowPastTheirFirstCapacityOnTheGPUToo)
{
  engine::DrawNode* node = engine::DrawNode::make(1.0f);
  ASSERT_NE(node->readTriangleCommand().readVertexBuffer(), nullptr);
  // The GPU buffer is made at full capacity together with the node, at 20 bytes per vertex.
  EXPECT_EQ(node->readTriangleCommand().readVertexBuffer()->readByteSize(), 512u * 20u);
  // A fan of 173 points is 171 triangles: 513 vertices at once.
  std::vector<Vector2F> fan;
  // 172 steps of 0.036 make 6.19 radians, just short of a full circle, so the points go once round
  // (32, 32) at radius 20 without overlapping.
  for (int i = 0; i < 173; ++i)
    fan.emplace_back(32 + 20 * std::cos(i * 0.036f), 32 + 20 * std::sin(i * 0.036f));
  node->addPolygon(fan.data(), 173, Color4F(1, 1, 1, 1), 0.0f, Color4F());
  EXPECT_EQ(node->readTriangleCount(), 513);
  // The buffer grows by the larger of its capacity and the vertices being added: 512 + 513 = 1025.
  // Doubling alone would give 1024, enough here but not for every add.
  EXPECT_EQ(node->readTriangleCapacity(), 1025);
  EXPECT_EQ(node->readTriangleCommand().readVertexBuffer()->readByteSize(), 1025u * 20u);
  EXPECT_EQ(node->readTriangleCommand().vertexDrawCount, 513u);
  // Smaller adds past the capacity at least double it.
  for (int i = 0; i < 90; ++i)
    node->addFilledRect(Vector2F(0, 0), Vector2F(1, 1), Color4F(1, 1, 1, 1));
  EXPECT_EQ(node->readTriangleCount(), 513 + 540);
  // The 90 rectangles add 540 vertices, for 1053 in all. That passes 1025 once, and the growth is
  // then by the old capacity: 1025 + 1025 = 2050.
  EXPECT_EQ(node->readTriangleCapacity(), 2050);
  // 129 lines are 258 vertices, just over the first line capacity of 256, so that buffer grows
  // separately to 512.
  for (int i = 0; i < 129; ++i)
    node->addLine(Vector2F(0, 0), Vector2F(1, 1), Color4F(1, 1, 1, 1));
  EXPECT_EQ(node->readLineCapacity(), 512);
  // Every vertex drawn came from the grown buffer: the whole fan still reads back.
  const testsupport::Frame frame = drawFrame(node);
  EXPECT_TRUE(frame.pixelIs(32, 32, {255, 255, 255, 255}));
}

TEST_F(DrawNodeDrawing, LinesAndFillsReadBackFadedByOpacityButNotTinted)
{
  engine::DrawNode* node = engine::DrawNode::make(1.0f);
  // A y of 20.5 runs through the middle of a pixel row, so the line fills that row alone and the
  // rows beside it stay black.
  node->addLine(Vector2F(8, 20.5f), Vector2F(56, 20.5f), Color4F(1, 1, 1, 1));
  node->addFilledRect(Vector2F(8, 40), Vector2F(24, 56), Color4F(0, 1, 0, 1));
  const Vector2F triangle[3] = {{40, 40}, {56, 40}, {48, 56}};
  // The fill is fully transparent, so only the outline should be visible.
  node->addPolygon(triangle, 3, Color4F(0, 0, 0, 0), 1.0f, Color4F(1, 0, 0, 1));

  const std::uint32_t batchesBefore = renderer->drawnBatches;
  testsupport::Frame frame = drawFrame(node);
  testsupport::writePicture("draw_node_line_rect_outline", frame.pixels, frame.width, frame.height);
  // Lines and triangles are kept in separate buffers, so three shapes take two draws.
  EXPECT_EQ(renderer->drawnBatches, batchesBefore + 2) << "one draw per buffer";
  // Window y 20.5 is row 43 from the top.
  EXPECT_TRUE(frame.pixelIs(32, 43, {255, 255, 255, 255}));
  EXPECT_TRUE(frame.pixelIs(32, 41, {0, 0, 0, 255}));
  EXPECT_TRUE(frame.pixelIs(4, 43, {0, 0, 0, 255}));
  EXPECT_TRUE(frame.pixelIs(16, 16, {0, 255, 0, 255}));
  // The outline's band covers the triangle's base edge; its transparent inside stays black.
  EXPECT_TRUE(frame.pixelIs(48, 23, {255, 0, 0, 255}, 8));
  EXPECT_TRUE(frame.pixelIs(48, 17, {0, 0, 0, 255}));

  node->assignOpacity(128);
  node->assignColour(engine::ByteRGB(0, 0, 255));
  frame = drawFrame(node);
  // Opacity 128 halves the green over black. If the blue node colour tinted the shapes, the green
  // would be gone altogether.
  EXPECT_TRUE(frame.pixelIs(16, 16, {0, 128, 0, 255}, 3));
  EXPECT_TRUE(frame.pixelIs(32, 43, {128, 128, 128, 255}, 3));

  node->eraseAll();
  const std::uint32_t batchesAfter = renderer->drawnBatches;
  // With both buffers empty the node adds no batch at all, and the frame shows only the
  // background.
  frame = drawFrame(node);
  EXPECT_EQ(renderer->drawnBatches, batchesAfter);
  EXPECT_TRUE(frame.pixelIs(16, 16, {0, 0, 0, 255}));
}

} // namespace
