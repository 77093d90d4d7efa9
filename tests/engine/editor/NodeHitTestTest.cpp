// The world-point hit test of a node's content rectangle, at its edges and through a transform.
#include "engine/editor/NodeHitTest.h"
#include "tests/engine/editor/EditorTestSupport.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{

// Calls nodeHoldsWorldPoint and checks both of its results, the returned answer and the local
// point written through the pointer. The first test uses nodes without a transform, where world
// and local coordinates are equal; the second adds a moved parent and a scaled node.
class NodeHitTestTest : public editortest::EditorFixture
{
};

TEST_F(NodeHitTestTest, PointsOnTheEdgesAreInsideAndTheLocalPointIsAlwaysWritten)
{
  struct Case
  {
    float width, height;
    float x, y;
    bool inside;
  };
  // All four edges belong to the rectangle, so a node of size zero still holds its own origin.
  const std::vector<Case> cases = {
      {100, 50, 100, 50, true},    {100, 50, 0, 0, true},       {100, 50, 100.5f, 10, false},
      {100, 50, 50, -0.5f, false}, {100, 50, 50, 50.5f, false}, {100, 50, -0.1f, 10, false},
      {0, 0, 0, 0, true},          {0, 0, 0.1f, 0, false},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(std::to_string(c.x) + "," + std::to_string(c.y));
    engine::Node* node = engine::Node::make();
    node->assignContentExtent(engine::Extent2F(c.width, c.height));
    // No case expects (-7, -7), so a local point left unwritten would show, also for points
    // outside.
    engine::Vector2F local(-7, -7);
    EXPECT_EQ(editor::nodeHoldsWorldPoint(node, &local, c.x, c.y), c.inside);
    EXPECT_FLOAT_EQ(local.x, c.x);
    EXPECT_FLOAT_EQ(local.y, c.y);
  }
}

TEST_F(NodeHitTestTest, TheWorldPointIsMappedThroughTheParentsAndTheNode)
{
  engine::Node* parent = engine::Node::make();
  parent->assignPosition(engine::Vector2F(200, 100));
  engine::Node* node = engine::Node::make();
  node->assignContentExtent(engine::Extent2F(10, 10));
  node->assignScaleX(2.0f);
  node->assignScaleY(2.0f);
  parent->attachChild(node);
  engine::Vector2F local;
  // (219 - 200) / 2 = 9.5, just inside the width of 10; below, (199 - 200) / 2 = -0.5 falls left
  // of the node.
  EXPECT_TRUE(editor::nodeHoldsWorldPoint(node, &local, 219, 119));
  EXPECT_NEAR(local.x, 9.5f, 1e-4f);
  EXPECT_FALSE(editor::nodeHoldsWorldPoint(node, &local, 199, 110));
  EXPECT_NEAR(local.x, -0.5f, 1e-4f);
}

} // namespace
