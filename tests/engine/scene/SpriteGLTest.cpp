// Sprites and a sprite batch drawn by the GL device on the software rasteriser and read back: each
// quadrant of the image lands where the node's position, anchor and scale put it.
#include "engine/scene/Sprite.h"

#include "engine/render/RenderCommands.h"
#include "engine/render/Renderer.h"
#include "engine/render/Texture2D.h"
#include "engine/runtime/Director.h"
#include "engine/scene/SpriteBatchNode.h"
#include "tests/engine/scene/SpriteTestSupport.h"
#include "tests/support/FrameCapture.h"
#include "tests/support/HeadlessGL.h"
#include "tests/support/PngPicture.h"

#include <gtest/gtest.h>

namespace
{

using namespace engine;

constexpr int glFrameWidth = 64;
constexpr int glFrameHeight = 48;

class SpriteGL : public spritetest::SpriteFixture
{
protected:
  void SetUp() override
  {
    TARVEL_REQUIRE_GL();
    SpriteFixture::SetUp();
    platform::metal::Layer::shared().assignDrawableSize(glFrameWidth, glFrameHeight);
    backend::Device::installSingleton(testsupport::sharedGLDevice());
    renderer.prepareDevice();
    renderer.assignViewport(0, 0, glFrameWidth, glFrameHeight);
    // Window pixels, y up.
    Matrix4F projection;
    Matrix4F::buildOrthoProjection(0, glFrameWidth, 0, glFrameHeight, -1, 1, projection);
    director->replaceTopMatrix(Director::Projection, projection);
  }

  // A 4 x 4 image of 2 x 2 quadrants: red top-left, green top-right, blue bottom-left, white
  // bottom-right (top row first, as images are stored).
  Texture2D* quadrantTexture()
  {
    const unsigned char red[4] = {255, 0, 0, 255};
    const unsigned char green[4] = {0, 255, 0, 255};
    const unsigned char blue[4] = {0, 0, 255, 255};
    const unsigned char white[4] = {255, 255, 255, 255};
    std::vector<unsigned char> texels;
    for (int y = 0; y < 4; ++y)
      for (int x = 0; x < 4; ++x)
      {
        const unsigned char* c = y < 2 ? (x < 2 ? red : green) : (x < 2 ? blue : white);
        texels.insert(texels.end(), c, c + 4);
      }
    auto* texture = new Texture2D;
    EXPECT_TRUE(texture->prepareFromData(texels.data(), static_cast<std::int32_t>(texels.size()),
                                         backend::PixelFormat::RGBA8888, backend::PixelFormat::RGBA8888, 4, 4,
                                         {}, false));
    texture->useNearestFiltering();
    texture->deferRelease();
    return texture;
  }

  // Traverses the node into the renderer and captures the frame.
  testsupport::Frame drawNode(Node* node)
  {
    CaptureScreenCallbackCommand capture;
    testsupport::Frame frame;
    testsupport::captureInto(capture, frame, 1);
    renderer.openFrame();
    renderer.clear(ClearFlag::All, Color4F(0.1f, 0.1f, 0.1f, 1.0f), 1.0f, 0, -10000);
    node->traverse(&renderer, Matrix4F(), Node::kTransformChanged);
    renderer.submitCommand(&capture);
    renderer.drawQueuedCommands();
    renderer.closeFrame();
    return frame;
  }

  // A sprite of the whole image, eight times its size, with its bottom-left corner at (x, y).
  Sprite* bigSprite(Texture2D* texture, float x, float y)
  {
    Sprite* sprite = Sprite::makeFromTexture(texture);
    sprite->assignAnchor(Vector2F(0, 0));
    sprite->assignScale(8);
    sprite->assignPosition(Vector2F(x, y));
    return sprite;
  }

  Renderer renderer;
};

const std::vector<int> glRed = {255, 0, 0, 255};
const std::vector<int> glGreen = {0, 255, 0, 255};
const std::vector<int> glBlue = {0, 0, 255, 255};
const std::vector<int> glWhite = {255, 255, 255, 255};
const std::vector<int> glClear = {26, 26, 26, 255};

TEST_F(SpriteGL, ASpriteDrawsItsImageWhereItsPositionAndScalePutIt)
{
  Sprite* sprite = bigSprite(quadrantTexture(), 16, 8);
  const testsupport::Frame frame = drawNode(sprite);
  ASSERT_EQ(frame.width, glFrameWidth);
  testsupport::writePicture("sprite_quadrants", frame.pixels, frame.width, frame.height);
  // The sprite covers window x 16-48 and y 8-40, i.e. rows 8-39 from the top.
  EXPECT_TRUE(frame.pixelIs(20, 12, glRed));
  EXPECT_TRUE(frame.pixelIs(44, 12, glGreen));
  EXPECT_TRUE(frame.pixelIs(20, 36, glBlue));
  EXPECT_TRUE(frame.pixelIs(44, 36, glWhite));
  EXPECT_TRUE(frame.pixelIs(16, 8, glRed));
  EXPECT_TRUE(frame.pixelIs(47, 39, glWhite));
  EXPECT_TRUE(frame.pixelIs(15, 20, glClear));
  EXPECT_TRUE(frame.pixelIs(48, 20, glClear));
  EXPECT_TRUE(frame.pixelIs(30, 7, glClear));
  EXPECT_TRUE(frame.pixelIs(30, 40, glClear));

  // Mirrored in x the quadrants change sides; tinted, white takes the tint.
  sprite->assignMirroredX(true);
  sprite->assignColour(ByteRGB{255, 128, 0});
  const testsupport::Frame mirrored = drawNode(sprite);
  testsupport::writePicture("sprite_quadrants_mirrored_tinted", mirrored.pixels, mirrored.width,
                            mirrored.height);
  EXPECT_TRUE(mirrored.pixelIs(20, 12, {0, 128, 0, 255}));
  EXPECT_TRUE(mirrored.pixelIs(44, 12, {255, 0, 0, 255}));
  EXPECT_TRUE(mirrored.pixelIs(20, 36, {255, 128, 0, 255}));
  EXPECT_TRUE(mirrored.pixelIs(44, 36, {0, 0, 0, 255}));
}

TEST_F(SpriteGL, ABatchDrawsEachSpriteAtItsPlaceInOneDraw)
{
  Texture2D* texture = quadrantTexture();
  SpriteBatchNode* batch = SpriteBatchNode::makeWithTexture(texture, 0);
  ASSERT_NE(batch, nullptr);
  Sprite* left = Sprite::makeFromTextureRect(texture, Box2F(0, 0, 2, 2), false); // red
  left->assignAnchor(Vector2F(0, 0));
  left->assignScale(8);
  left->assignPosition(Vector2F(4, 4));
  Sprite* right = Sprite::makeFromTextureRect(texture, Box2F(2, 2, 2, 2), false); // white
  right->assignAnchor(Vector2F(0, 0));
  right->assignScale(8);
  right->assignPosition(Vector2F(40, 4));
  Sprite* child = Sprite::makeFromTextureRect(texture, Box2F(0, 2, 2, 2), false); // blue, in left's space
  child->assignAnchor(Vector2F(0, 0));
  child->assignPosition(Vector2F(1, 2));
  batch->attachChild(left);
  batch->attachChild(right);
  left->attachChild(child);
  renderer.drawnBatches = 0;
  const testsupport::Frame frame = drawNode(batch);
  testsupport::writePicture("sprite_batch", frame.pixels, frame.width, frame.height);
  EXPECT_EQ(renderer.drawnBatches, 1u);
  // Window rows 4-20 are rows 27-43 from the top; the child covers window (12-28, 20-36).
  EXPECT_TRUE(frame.pixelIs(8, 40, glRed));
  EXPECT_TRUE(frame.pixelIs(50, 40, glWhite));
  EXPECT_TRUE(frame.pixelIs(20, 20, glBlue));
  EXPECT_TRUE(frame.pixelIs(34, 40, glClear));
}

} // namespace
