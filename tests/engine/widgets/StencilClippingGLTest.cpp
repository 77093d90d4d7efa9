// Stencil clipping on the GL device: a clipping layout shows its children only inside its rectangle,
// a clipping layout inside another only inside both, and the renderer's stencil state is as it was
// once the frame is drawn.
#include "engine/scene/Layer.h"
#include "engine/widgets/Layout.h"
#include "engine/widgets/StencilStateManager.h"
#include "tests/engine/scene/GLSceneDrawing.h"

#include <gtest/gtest.h>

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

} // namespace
