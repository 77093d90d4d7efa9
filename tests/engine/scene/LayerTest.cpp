// Layers: window-sized, placed by their corner; the colour layer's vertex colours and corners; the
// gradient's corner colours for its directions; and both read back from the GL framebuffer.
#include "engine/scene/Layer.h"
#include "engine/render/Renderer.h"
#include "engine/scene/Scene.h"
#include "tests/engine/scene/GLSceneDrawing.h"
#include "tests/engine/scene/SpriteTestSupport.h"

#include <gtest/gtest.h>

namespace
{

using engine::Color4F;

::testing::AssertionResult colourIs(const Color4F& actual, const Color4F& expected)
{
  const float tolerance = 1e-5f;
  if (std::fabs(actual.r - expected.r) > tolerance || std::fabs(actual.g - expected.g) > tolerance ||
      std::fabs(actual.b - expected.b) > tolerance || std::fabs(actual.a - expected.a) > tolerance)
    return ::testing::AssertionFailure()
           << "(" << actual.r << ", " << actual.g << ", " << actual.b << ", " << actual.a << ") instead of ("
           << expected.r << ", " << expected.g << ", " << expected.b << ", " << expected.a << ")";
  return ::testing::AssertionSuccess();
}

TEST(LayerNodes, ALayerIsPlacedByItsCornerAndDescribesItself)
{
  engine::Layer* layer = engine::Layer::make();
  ASSERT_NE(layer, nullptr);
  EXPECT_TRUE(layer->isAnchorIgnored());
  EXPECT_EQ(layer->readAnchor().x, 0.5f);
  EXPECT_EQ(layer->readAnchor().y, 0.5f);
  const engine::Extent2F scene = engine::Director::singleton()->readSceneExtent();
  EXPECT_EQ(layer->readContentExtent().width, scene.width);
  EXPECT_EQ(layer->readContentExtent().height, scene.height);
  layer->assignContentExtent(engine::Extent2F(100, 50));
  // Were the anchor applied, the 100 x 50 layer's corner would land at (10 - 50, 20 - 25) = (-40,
  // -5).
  layer->assignPosition(engine::Vector2F(10, 20));
  // The lower-left corner sits at the position: the anchor does not shift it.
  const engine::Vector2F corner =
      engine::Matrix4F::mapPoint2D(engine::Vector2F(0, 0), layer->readLocalToParentMatrix());
  EXPECT_EQ(corner.x, 10.0f);
  EXPECT_EQ(corner.y, 20.0f);
  layer->assignTag(7);
  EXPECT_EQ(layer->describe(), "<Layer | Tag = 7>");
  engine::LayerGradient* gradient = engine::LayerGradient::make();
  gradient->assignTag(3);
  EXPECT_EQ(gradient->describe(), "<LayerGradient | Tag = 3>");
}

TEST(LayerNodes, AColourLayerStartsTransparentBlackAndTakesColourAndOpacity)
{
  engine::LayerColor* layer = engine::LayerColor::make();
  ASSERT_NE(layer, nullptr);
  // A new colour layer has alpha 0, so it shows nothing until an opacity is assigned; the drawing
  // tests below assign 255 first.
  for (const auto& vertex : layer->readVertices())
    EXPECT_TRUE(colourIs(vertex.colour, Color4F(0, 0, 0, 0)));
  EXPECT_EQ(layer->readBlend().source, engine::backend::BlendFactor::SourceAlpha);
  EXPECT_EQ(layer->readBlend().destination, engine::backend::BlendFactor::OneMinusSourceAlpha);
  layer->assignColour(engine::ByteRGB(255, 0, 0));
  // 128 / 255 = 0.5019608 goes into the alpha alone. Red stays 1, not multiplied by it, which
  // suits the SourceAlpha blend checked above.
  layer->assignOpacity(128);
  for (const auto& vertex : layer->readVertices())
    EXPECT_TRUE(colourIs(vertex.colour, Color4F(1, 0, 0, 0.5019608f)));
}

TEST(LayerNodes, ResizingMovesTheCornersAtOnce)
{
  engine::LayerColor* layer = engine::LayerColor::make();
  layer->assignContentExtent(engine::Extent2F(30, 20));
  const auto& corners = layer->readCorners();
  // Corners go row by row, lower left, lower right, upper left, upper right, not around the edge.
  // The gradient's vertices use the same order.
  const float expected[4][2] = {{0, 0}, {30, 0}, {0, 20}, {30, 20}};
  for (int i = 0; i < 4; ++i)
  {
    EXPECT_EQ(corners[static_cast<std::size_t>(i)].x, expected[i][0]) << i;
    EXPECT_EQ(corners[static_cast<std::size_t>(i)].y, expected[i][1]) << i;
  }
  EXPECT_EQ(layer->readContentExtent().width, 30.0f);
}

TEST(LayerNodes, GradientCornersFollowTheDirection)
{
  const Color4F red(1, 0, 0, 1);
  const Color4F blue(0, 0, 1, 1);
  struct Case
  {
    float x, y;
    // Corners (0, 0), (w, 0), (0, h), (w, h).
    Color4F corners[4];
  };
  // A corner's colour follows from how far it lies along the direction. For (1, 1) the corner (0,
  // 0) is at 0 and gets red, (w, h) is at 1 and gets blue, and the other two lie halfway. A zero
  // direction has no far end, so the start colour fills the layer.
  const Case cases[] = {
      // The start colour lies at the direction's tail: (0, -1) puts it on top.
      {0, -1, {blue, blue, red, red}},
      {1, 0, {red, blue, red, blue}},
      {-1, 0, {blue, red, blue, red}},
      {0, 0, {red, red, red, red}},
      // Diagonal: compressed interpolation reaches the full colours at the far corners.
      {1, 1, {red, Color4F(0.5f, 0, 0.5f, 1), Color4F(0.5f, 0, 0.5f, 1), blue}},
  };
  for (const Case& c : cases)
  {
    engine::LayerGradient* gradient = engine::LayerGradient::make();
    ASSERT_NE(gradient, nullptr);
    gradient->assignStartColour(engine::ByteRGB(255, 0, 0));
    gradient->assignEndColour(engine::ByteRGB(0, 0, 255));
    gradient->assignDirection(engine::Vector2F(c.x, c.y));
    for (std::size_t i = 0; i < 4; ++i)
      EXPECT_TRUE(colourIs(gradient->readVertices()[i].colour, c.corners[i]))
          << "direction (" << c.x << ", " << c.y << ") corner " << i;
  }
}

TEST(LayerNodes, GradientOpacityScalesBothEnds)
{
  engine::LayerGradient* gradient = engine::LayerGradient::make();
  ASSERT_TRUE(gradient->prepareWithColours(engine::ByteRGBA(255, 0, 0, 255), engine::ByteRGBA(0, 0, 255, 51),
                                           engine::Vector2F(1, 0)));
  // 102 / 255 = 0.4 scales both ends: the start's 255 gives 0.4 * 1, the end's 51 gives 0.4 * 0.2
  // = 0.08. The stored end opacities stay 255 and 51, as the last two checks show.
  gradient->assignOpacity(102);
  const auto& vertices = gradient->readVertices();
  EXPECT_NEAR(vertices[0].colour.a, 0.4f, 1e-5f);
  EXPECT_NEAR(vertices[1].colour.a, 0.4f * 0.2f, 1e-5f);
  EXPECT_EQ(gradient->readStartOpacity(), 255);
  EXPECT_EQ(gradient->readEndOpacity(), 51);
}

class LayerDrawing : public scenetest::GLSceneDrawing
{
};

TEST_F(LayerDrawing, ColourAndGradientLayersReadBackFromTheFramebuffer)
{
  engine::Node* root = engine::Node::make();
  engine::LayerGradient* gradient = engine::LayerGradient::make();
  gradient->assignContentExtent(engine::Extent2F(kSide, kSide));
  gradient->assignStartColour(engine::ByteRGB(255, 0, 0));
  gradient->assignEndColour(engine::ByteRGB(0, 0, 255));
  // Attached first, so it lies beneath the square. Its direction is left at the default, which
  // puts the start colour on top.
  root->attachChild(gradient);
  engine::LayerColor* square = engine::LayerColor::make();
  square->assignContentExtent(engine::Extent2F(16, 16));
  square->assignPosition(engine::Vector2F(40, 8));
  square->assignColour(engine::ByteRGB(0, 255, 0));
  square->assignOpacity(255);
  root->attachChild(square);

  testsupport::Frame frame = drawFrame(root);
  testsupport::writePicture("layer_gradient_and_square", frame.pixels, frame.width, frame.height);
  // Start colour on top, end colour at the bottom (rows count from the top).
  EXPECT_TRUE(frame.pixelIs(4, 0, {253, 0, 2, 255}, 3));
  // Pixel centres sit half a pixel in: row 0 is 0.5 / 64 of the way down, which takes red from 255
  // to 253 and blue from 0 to 2. Row 63 mirrors that, and row 32 is just past the middle.
  EXPECT_TRUE(frame.pixelIs(4, 63, {2, 0, 253, 255}, 3));
  EXPECT_TRUE(frame.pixelIs(4, 32, {126, 0, 129, 255}, 4));
  // The square covers window x 40-55, y 8-23: rows 40-55 from the top.
  EXPECT_TRUE(frame.pixelIs(47, 48, {0, 255, 0, 255}));
  // Two pixels outside the square, above it and to its left. The wide tolerance of 40 makes these
  // checks stricter, as the pixel must be far from green.
  EXPECT_FALSE(frame.pixelIs(47, 38, {0, 255, 0, 255}, 40));
  EXPECT_FALSE(frame.pixelIs(38, 48, {0, 255, 0, 255}, 40));

  // Half opacity blends the square over what lies below; a resized layer draws its new size.
  square->assignOpacity(128);
  square->assignContentExtent(engine::Extent2F(8, 8));
  frame = drawFrame(root);
  // The gradient does not change along a row, so column 20 shows what lies under the square at
  // column 43. Row 52 from the top is window y 11, inside the shrunken square's 8 to 15.
  const unsigned char* below = frame.at(20, 52);
  // 128 / 255 is about a half, so green is 128 and the gradient's red and blue are halved. The
  // alpha is the pixel's own, which leaves the three colours to decide.
  EXPECT_TRUE(frame.pixelIs(43, 52, {below[0] / 2, 128, below[2] / 2, frame.at(43, 52)[3]}, 4));
  // Column 52 belonged to the 16-pixel square but lies outside the 8-pixel one, which ends at 47.
  EXPECT_TRUE(frame.pixelIs(52, 52, {below[0], 0, below[2], 255}, 4));
}

// A colour layer wholly outside the camera's view submits nothing, as sprites do; one that reaches into
// the view, however far its corner lies outside, draws.
class LayerCulling : public spritetest::SpriteFixture
{
};

TEST_F(LayerCulling, AColourLayerOutsideTheCamerasViewSubmitsNothing)
{
  attachView(320, 240);
  engine::Renderer renderer;
  renderer.prepareDevice();
  engine::Scene* scene = engine::Scene::make();
  // This reference holds the scene through the loop; dropReference at the end pairs with it, after
  // leaveStage has undone enterStage.
  scene->addReference();
  engine::LayerColor* layer = engine::LayerColor::make();
  layer->assignContentExtent(engine::Extent2F(300, 40));
  layer->assignColour(engine::ByteRGB(0, 255, 0));
  layer->assignOpacity(255);
  scene->attachChild(layer);
  scene->enterStage();
  struct Case
  {
    const char* name;
    engine::Vector2F position;
    std::uint32_t draws;
  };
  // The view is 320 x 240 and the layer 300 x 40. At (-280, 220) it spans x -280 to 20 and y 220
  // to 260, so a 20 x 20 patch remains in view though its position lies outside.
  const Case cases[] = {
      {"inside", engine::Vector2F(10, 100), 1},
      {"far below", engine::Vector2F(10, -4000), 0},
      {"far above", engine::Vector2F(10, 40000), 0},
      {"corner outside, reaching in", engine::Vector2F(-280, 220), 1},
      {"far to the right", engine::Vector2F(9000, 100), 0},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.name);
    layer->assignPosition(c.position);
    // Cleared before the pass so that the count belongs to this position alone. The same layer is
    // culled in one row and drawn in a later one, so an earlier decision must not stick.
    renderer.drawnBatches = 0;
    scene->renderAllCameras(&renderer, engine::Matrix4F(), nullptr);
    EXPECT_EQ(renderer.drawnBatches, c.draws);
  }
  scene->leaveStage();
  scene->dropReference();
}

} // namespace
