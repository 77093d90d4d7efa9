// Stencil clipping on the GL device: a clipping layout shows its children only inside its rectangle,
// a clipping layout inside another only inside both, a layout never inherits the stencil another
// left behind (siblings, nested siblings, moved and partly off-screen layouts), and the renderer's
// stencil state is as it was once the frame is drawn.
#include "engine/scene/Layer.h"
#include "engine/widgets/Layout.h"
#include "engine/widgets/StencilStateManager.h"
#include "tests/engine/scene/GLSceneDrawing.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>

namespace
{

using namespace engine;

class StencilClippingGLTest : public scenetest::GLSceneDrawing
{
protected:
  void TearDown() override
  {
    pool.drain();
    GLSceneDrawing::TearDown();
  }

  // A clipping layout of the size at the position in its parent.
  ui::Layout* clipper(Node* parent, Vector2F at, Extent2F size)
  {
    ui::Layout* layout = ui::Layout::make();
    layout->assignPosition(at);
    layout->assignContentExtent(size);
    layout->enableClipping(true);
    parent->attachChild(layout);
    return layout;
  }

  // An opaque layer over the whole 64 x 64 frame, whatever its parent's position.
  LayerColor* fullLayer(Node* parent, Vector2F parentOrigin, ByteRGB colour)
  {
    LayerColor* layer = LayerColor::make();
    layer->assignContentExtent({float(kSide), float(kSide)});
    layer->assignColour(colour);
    layer->assignOpacity(255);
    layer->assignPosition({-parentOrigin.x, -parentOrigin.y});
    parent->attachChild(layer);
    return layer;
  }

  // The pixel at a scene point (origin bottom left).
  static ::testing::AssertionResult sceneColour(const testsupport::Frame& frame, int x, int y,
                                                std::vector<int> rgba)
  {
    return frame.pixelIs(x, kSide - 1 - y, rgba);
  }

  DeferredReleasePool pool{"stencil test"};
};

TEST_F(StencilClippingGLTest, NestedClippingLayoutsShowTheirChildrenOnlyInTheIntersection)
{
  Node* root = Node::make();
  ui::Layout* outer = clipper(root, {8, 8}, {32, 32});
  fullLayer(outer, {8, 8}, ByteRGB(255, 0, 0));
  ui::Layout* inner = clipper(outer, {16, 16}, {32, 32}); // the scene's (24, 24) to (56, 56)
  fullLayer(inner, {24, 24}, ByteRGB(0, 255, 0));

  const bool stencilBefore = renderer->stencilTestEnabled();
  const testsupport::Frame frame = drawFrame(root);
  ASSERT_EQ(frame.width, kSide);
  testsupport::writePicture("widgets_nested_clipping", frame.pixels, frame.width, frame.height);

  struct Probe
  {
    const char* where;
    int x;
    int y;
    std::vector<int> rgba;
  };
  const Probe probes[] = {
      {"outside both", 4, 4, {0, 0, 0, 255}},
      {"inside the outer only", 12, 12, {255, 0, 0, 255}},
      {"inside the outer only, near its top right", 38, 20, {255, 0, 0, 255}},
      {"inside both", 30, 30, {0, 255, 0, 255}},
      {"inside both, at the outer's corner", 39, 39, {0, 255, 0, 255}},
      {"inside the inner only", 48, 48, {0, 0, 0, 255}},
      {"inside the inner only, above the outer", 30, 44, {0, 0, 0, 255}},
      {"inside the inner only, right of the outer", 44, 30, {0, 0, 0, 255}},
  };
  for (const Probe& probe : probes)
    EXPECT_TRUE(sceneColour(frame, probe.x, probe.y, probe.rgba)) << probe.where;
  EXPECT_EQ(renderer->stencilTestEnabled(), stencilBefore) << "the state found before is restored";
  EXPECT_EQ(StencilStateManager::readLevel(), -1);
}

TEST_F(StencilClippingGLTest, SiblingClippersEachUseTheFirstBitAndResizingMovesTheEdge)
{
  Node* root = Node::make();
  ui::Layout* left = clipper(root, {4, 4}, {20, 20});
  fullLayer(left, {4, 4}, ByteRGB(0, 0, 255));
  ui::Layout* right = clipper(root, {40, 4}, {20, 20});
  fullLayer(right, {40, 4}, ByteRGB(255, 255, 0));

  testsupport::Frame frame = drawFrame(root);
  testsupport::writePicture("widgets_sibling_clipping", frame.pixels, frame.width, frame.height);
  EXPECT_TRUE(sceneColour(frame, 10, 10, {0, 0, 255, 255}));
  EXPECT_TRUE(sceneColour(frame, 50, 10, {255, 255, 0, 255}));
  EXPECT_TRUE(sceneColour(frame, 32, 10, {0, 0, 0, 255})) << "between the two";
  EXPECT_TRUE(sceneColour(frame, 10, 40, {0, 0, 0, 255})) << "above the left one";

  left->assignContentExtent({20, 50});
  frame = drawFrame(root);
  EXPECT_TRUE(sceneColour(frame, 10, 40, {0, 0, 255, 255})) << "the clip grew with the layout";
  EXPECT_EQ(StencilStateManager::readLevel(), -1);

  left->enableClipping(false);
  EXPECT_EQ(left->readStencilShape(), nullptr);
  frame = drawFrame(root);
  EXPECT_TRUE(sceneColour(frame, 32, 60, {0, 0, 255, 255})) << "unclipped, the layer covers the frame";
}

// Every layout clears only what it set: a clipping layout drawn after another of the same level (at
// the top, or nested inside a common parent) shows its children in its own rectangle and nowhere in
// the earlier one's, whether the earlier one moved since the last frame or lies partly off the frame.
TEST_F(StencilClippingGLTest, ALaterClipperOfTheSameLevelFindsNoStencilLeftBehind)
{
  struct Case
  {
    const char* name;
    Vector2F firstAt; // the first inner clipper's place in the outer one (scene 0, 0)
    Vector2F firstMovedTo;
  };
  const Case cases[] = {
      {"side by side", {4, 4}, {4, 4}},
      {"the first moved over to where the second's children reach", {4, 4}, {4, 36}},
      {"the first partly off the frame", {-10, -10}, {-10, 40}},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.name);
    Node* root = Node::make();
    // The outer clipper covers the frame, so the inner ones are the second level.
    ui::Layout* outer = clipper(root, {0, 0}, {float(kSide), float(kSide)});
    ui::Layout* first = clipper(outer, c.firstAt, {24, 24});
    fullLayer(first, c.firstAt, ByteRGB(0, 0, 255));
    ui::Layout* second = clipper(outer, {36, 4}, {24, 24});
    fullLayer(second, {36, 4}, ByteRGB(255, 255, 0));
    // A top-level clipper drawn after the whole outer one.
    ui::Layout* top = clipper(root, {36, 36}, {24, 24});
    fullLayer(top, {36, 36}, ByteRGB(255, 0, 255));

    for (int pass = 0; pass < 2; ++pass)
    {
      const Vector2F at = pass == 0 ? c.firstAt : c.firstMovedTo;
      first->assignPosition(at);
      first->readChildren()[0]->assignPosition({-at.x, -at.y});
      const testsupport::Frame frame = drawFrame(root);
      if (pass == 1)
        testsupport::writePicture("widgets_later_clipper", frame.pixels, frame.width, frame.height);
      // Inside the first clipper (its on-frame part), away from the others.
      const int fx = static_cast<int>(std::max(at.x, 0.0f)) + 2;
      const int fy = static_cast<int>(std::max(at.y, 0.0f)) + 2;
      EXPECT_TRUE(sceneColour(frame, fx, fy, {0, 0, 255, 255})) << "pass " << pass << ": the first's own";
      EXPECT_TRUE(sceneColour(frame, 48, 16, {255, 255, 0, 255})) << "pass " << pass << ": the second's own";
      EXPECT_TRUE(sceneColour(frame, 48, 48, {255, 0, 255, 255})) << "pass " << pass << ": the top one's own";
      EXPECT_TRUE(sceneColour(frame, 32, 32, {0, 0, 0, 255})) << "pass " << pass << ": between them";
      EXPECT_TRUE(sceneColour(frame, 62, 33, {0, 0, 0, 255})) << "pass " << pass << ": between them";
      EXPECT_EQ(StencilStateManager::readLevel(), -1);
    }
  }
}

TEST(StencilClearRegion, CoversTheShapeOnTheTargetAndNothingElse)
{
  struct Case
  {
    const char* name;
    Matrix4F matrix;
    Extent2F extent;
    bool empty;
    float left, bottom, right, top; // when not empty, before the margin
  };
  // A 2D projection of a 100 x 100 target: scene (0, 0) to (100, 100) onto -1 to 1.
  Matrix4F flat;
  flat.m[0] = 0.02f;
  flat.m[5] = 0.02f;
  flat.m[12] = -1.0f;
  flat.m[13] = -1.0f;
  Matrix4F moved = flat;
  moved.m[12] = -0.5f; // the shape's origin at scene (25, 0)
  Matrix4F offTarget = flat;
  offTarget.m[12] = 2.0f;
  Matrix4F mirrored = flat;
  mirrored.m[0] = -0.02f;
  mirrored.m[12] = 1.0f;
  Matrix4F behindEye = flat;
  behindEye.m[15] = -1.0f;
  const Case cases[] = {
      {"inside the target", flat, {50, 25}, false, -1.0f, -1.0f, 0.0f, -0.5f},
      {"moved", moved, {50, 25}, false, -0.5f, -1.0f, 0.5f, -0.5f},
      {"partly off the target", moved, {200, 300}, false, -0.5f, -1.0f, 1.0f, 1.0f},
      {"mirrored", mirrored, {50, 50}, false, 0.0f, -1.0f, 1.0f, 0.0f},
      {"wholly off the target", offTarget, {50, 50}, true, 0, 0, 0, 0},
      {"behind the eye: the whole target", behindEye, {50, 50}, false, -1.0f, -1.0f, 1.0f, 1.0f},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.name);
    const std::array<float, 4> region = StencilStateManager::clearRegion(c.matrix, c.extent);
    if (c.empty)
    {
      EXPECT_FALSE(region[0] < region[2] && region[1] < region[3])
          << region[0] << " " << region[1] << " " << region[2] << " " << region[3];
      continue;
    }
    const float expected[4] = {c.left, c.bottom, c.right, c.top};
    for (int side = 0; side < 4; ++side)
    {
      const bool lowSide = side < 2;
      const float edge = expected[side];
      // Never inside the shape; outside it by at most a margin, and never past the target.
      if (lowSide)
        EXPECT_TRUE(region[side] <= edge && region[side] >= std::max(edge - 0.01f, -1.0f)) << side;
      else
        EXPECT_TRUE(region[side] >= edge && region[side] <= std::min(edge + 0.01f, 1.0f)) << side;
    }
  }
}

} // namespace
