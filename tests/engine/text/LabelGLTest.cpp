// Labels drawn by the GL device on the software rasteriser and read back: the ink of a TrueType
// label and of a bitmap-font label lies inside the label's box and nowhere else.
#include "engine/render/Renderer.h"
#include "engine/render/backend/ProgramCache.h"
#include "tests/engine/text/LabelTestKit.h"
#include "tests/support/FrameCapture.h"
#include "tests/support/HeadlessGL.h"
#include "tests/support/PngPicture.h"

namespace engine
{
namespace
{

constexpr int labelFrameWidth = 160;
constexpr int labelFrameHeight = 64;
constexpr unsigned char labelBackground = 26;

class LabelGL : public labelkit::LabelFixture
{
protected:
  void SetUp() override
  {
    TARVEL_REQUIRE_GL();
    LabelFixture::SetUp();
    platform::metal::Layer::shared().assignDrawableSize(labelFrameWidth, labelFrameHeight);
    backend::Device::installSingleton(testsupport::sharedGLDevice());
    backend::ProgramCache::dropSingleton();
    renderer = std::make_unique<Renderer>();
    renderer->prepareDevice();
    renderer->assignViewport(0, 0, labelFrameWidth, labelFrameHeight);
    Matrix4F projection;
    Matrix4F::buildOrthoProjection(0, labelFrameWidth, 0, labelFrameHeight, -1, 1, projection);
    director->replaceTopMatrix(Director::Projection, projection);
  }
  void TearDown() override
  {
    renderer.reset();
    LabelFixture::TearDown();
    backend::ProgramCache::dropSingleton();
  }

  testsupport::Frame drawNode(Node* node)
  {
    CaptureScreenCallbackCommand capture;
    testsupport::Frame frame;
    testsupport::captureInto(capture, frame, 1);
    renderer->openFrame();
    const float grey = labelBackground / 255.0f;
    renderer->clear(ClearFlag::All, Color4F(grey, grey, grey, 1.0f), 1.0f, 0, -10000);
    node->traverse(renderer.get(), Matrix4F(), Node::kTransformChanged);
    renderer->submitCommand(&capture);
    renderer->drawQueuedCommands();
    renderer->closeFrame();
    return frame;
  }

  // Ink inside and outside a box in window points (y up); a pixel is ink when it is not the
  // background.
  struct InkCount
  {
    int inside = 0;
    int outside = 0;
  };
  static InkCount countInk(const testsupport::Frame& frame, const Box2F& box)
  {
    InkCount count;
    for (int row = 0; row < frame.height; ++row)
      for (int x = 0; x < frame.width; ++x)
      {
        const unsigned char* p = frame.at(x, row);
        const bool ink = std::abs(int(p[0]) - labelBackground) > 8 ||
                         std::abs(int(p[1]) - labelBackground) > 8 ||
                         std::abs(int(p[2]) - labelBackground) > 8;
        if (!ink)
          continue;
        const float cx = static_cast<float>(x) + 0.5f;
        const float cy = static_cast<float>(frame.height - 1 - row) + 0.5f;
        const bool in = cx >= box.origin.x && cx <= box.origin.x + box.size.width && cy >= box.origin.y &&
                        cy <= box.origin.y + box.size.height;
        ++(in ? count.inside : count.outside);
      }
    return count;
  }

  std::unique_ptr<Renderer> renderer;
};

TEST_F(LabelGL, ATrueTypeLabelInksOnlyItsBox)
{
  TrueTypeConfig config;
  config.fontFilePath = fontkit::bundledFontPath();
  config.fontSize = 24;
  Label* label = Label::makeEmpty();
  ASSERT_TRUE(label->assignTrueTypeConfig(config));
  label->assignText("Label gy!");
  label->assignTextColour(ByteRGBA(255, 220, 0, 255));
  label->assignPosition(Vector2F(80, 32));
  const testsupport::Frame frame = drawNode(label);
  ASSERT_EQ(frame.width, labelFrameWidth);
  testsupport::writePicture("label_truetype", frame.pixels, frame.width, frame.height);

  const Box2F box = label->readBoundingBox();
  ASSERT_GT(box.size.width, 60.0f);
  const InkCount ink = countInk(frame, box);
  EXPECT_GT(ink.inside, 150);
  EXPECT_EQ(ink.outside, 0);
  // The ink takes the text colour.
  bool yellow = false;
  for (int row = 0; row < frame.height && !yellow; ++row)
    for (int x = 0; x < frame.width && !yellow; ++x)
      yellow = frame.pixelIs(x, row, {255, 220, 0, 255}, 3);
  EXPECT_TRUE(yellow);
}

TEST_F(LabelGL, ABitmapFontLabelDrawsEachGlyphAsASolidCell)
{
  // Glyphs of an opaque white sheet: each letter is a 10 x 16 block 2 below its line's top.
  Label* label = bitmapLabel("AB C");
  label->assignAnchor(Vector2F(0, 0));
  label->assignPosition(Vector2F(20, 10));
  label->assignColour(ByteRGB(0, 200, 255));
  const testsupport::Frame frame = drawNode(label);
  testsupport::writePicture("label_bitmap", frame.pixels, frame.width, frame.height);

  const InkCount ink = countInk(frame, Box2F(20, 10, 35, 20));
  EXPECT_EQ(ink.inside, 3 * 10 * 16);
  EXPECT_EQ(ink.outside, 0);
  // Window y from 12 to 28 is rows 64 - 28 = 36 to 51 from the top.
  const std::vector<int> cyan = {0, 200, 255, 255};
  EXPECT_TRUE(frame.pixelIs(20, 36, cyan));
  EXPECT_TRUE(frame.pixelIs(39, 51, cyan));
  // The space between B and C leaves a gap of 5.
  EXPECT_FALSE(frame.pixelIs(42, 44, cyan));
  EXPECT_TRUE(frame.pixelIs(45, 44, cyan));
}

} // namespace
} // namespace engine
