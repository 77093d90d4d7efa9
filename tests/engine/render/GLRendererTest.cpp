// The renderer's command path on the GL device, read back as pixels: a textured quad, texture
// preparation with format conversion and compressed data, and the screen capture.
#include "engine/render/RenderCommands.h"
#include "engine/render/Renderer.h"
#include "engine/render/Texture2D.h"
#include "engine/render/backend/Program.h"
#include "engine/render/backend/ProgramState.h"
#include "engine/render/backend/TextureBackend.h"
#include "tests/engine/render/PixelSpriteState.h"
#include "tests/support/HeadlessGL.h"
#include "tests/support/PngPicture.h"

#include <gtest/gtest.h>

namespace
{

namespace be = engine::backend;

// The pixel positions in the tests are worked out from this size, so changing it means working
// them out again.
constexpr int frameWidth = 64;
constexpr int frameHeight = 48;

class GLRenderer : public ::testing::Test
{
protected:
  // The GL check comes ahead of the first renderer call, and every test then starts with a
  // prepared device and a viewport that covers the whole frame.
  void SetUp() override
  {
    TARVEL_REQUIRE_GL();
    renderer.prepareDevice();
    renderer.assignViewport(0, 0, frameWidth, frameHeight);
  }

  // A sprite state (program 6) projecting window pixels, with the texture bound.
  be::ProgramState* spriteState(engine::Texture2D* texture)
  {
    return testsupport::pixelSpriteState(texture, static_cast<float>(frameWidth), static_cast<float>(frameHeight));
  }

  // Draws one white-tinted quad over (left, bottom)-(right, top) in window pixels, captures the frame.
  testsupport::Frame drawQuad(engine::Texture2D* texture, float left, float bottom, float right, float top)
  {
    // The caller of spriteState owns one reference to the state. It is given back at the end, once
    // the frame is closed and the command no longer needs it.
    be::ProgramState* state = spriteState(texture);
    engine::ColourTexQuad quad;
    // The v coordinate is 0 at the top corners and 1 at the bottom ones, so the first texel row
    // lands at the top of the quad. The white tint leaves the texel colours as they are.
    quad.topLeft = {left, top, 0, 255, 255, 255, 255, 0, 0};
    quad.bottomLeft = {left, bottom, 0, 255, 255, 255, 255, 0, 1};
    quad.topRight = {right, top, 0, 255, 255, 255, 255, 1, 0};
    quad.bottomRight = {right, bottom, 0, 255, 255, 255, 255, 1, 1};
    engine::QuadCommand command;
    command.pipelineSetup.programState = state;
    // One and OneMinusSourceAlpha blend premultiplied colours: result = source + destination * (1
    // - source alpha).
    command.prepareQuads(0, texture, {be::BlendFactor::One, be::BlendFactor::OneMinusSourceAlpha}, &quad, 1,
                         engine::Matrix4F(), 0);
    engine::CaptureScreenCallbackCommand capture;
    // The order of 1 keeps the capture behind the quad, so that the picture read back contains it.
    capture.assignGlobalOrder(1);
    testsupport::Frame frame;
    bool called = false;
    // The lambda holds references to frame and called, and runs as late as closeFrame, so both
    // must stay in scope until then.
    capture.callable = [&](const unsigned char* bytes, std::int32_t width, std::int32_t height)
    {
      called = true;
      frame.width = width;
      frame.height = height;
      // With null bytes the size is still recorded but pixels stays empty. Otherwise the bytes are
      // copied, four per pixel.
      if (bytes)
        frame.pixels.assign(bytes, bytes + std::size_t(width) * static_cast<std::size_t>(height) * 4);
    };
    renderer.openFrame();
    // The grey of 0.1 is 25.5 out of 255 and reads back as 26, the background value the tests look
    // for.
    renderer.clear(engine::ClearFlag::All, engine::Color4F(0.1f, 0.1f, 0.1f, 1.0f), 1.0f, 0, -10000);
    // Commands are queued by address, so these locals have to live until the queue has been drawn.
    renderer.submitCommand(&command);
    renderer.submitCommand(&capture);
    renderer.drawQueuedCommands();
    EXPECT_FALSE(called) << "the capture arrives once the frame is finished";
    renderer.closeFrame();
    EXPECT_TRUE(called);
    state->dropReference();
    return frame;
  }

  // Declared before the renderer, so the GL device is built first and destroyed last, and the
  // renderer never outlives it.
  testsupport::ScopedGLDevice device{frameWidth, frameHeight};
  engine::Renderer renderer;
};

// Rows of four texels: red, green, blue, translucent white (premultiplied).
std::vector<unsigned char> stripes()
{
  // The last row is white at alpha 128 with its colour channels already multiplied by that alpha,
  // as the blend in drawQuad expects.
  const unsigned char rows[4][4] = {
      {255, 0, 0, 255}, {0, 255, 0, 255}, {0, 0, 255, 255}, {128, 128, 128, 128}};
  std::vector<unsigned char> texels;
  // Each colour is repeated four times to fill its row, giving 4 * 4 * 4 = 64 bytes.
  for (const auto& row : rows)
    for (int i = 0; i < 4; ++i)
      texels.insert(texels.end(), row, row + 4);
  return texels;
}

TEST_F(GLRenderer, ATexturedQuadReadsBackItsRowsTopRowFirst)
{
  auto* texture = new engine::Texture2D;
  const std::vector<unsigned char> texels = stripes();
  ASSERT_TRUE(texture->prepareFromData(texels.data(), static_cast<std::int32_t>(texels.size()),
                                       be::PixelFormat::RGBA8888, be::PixelFormat::RGBA8888, 4, 4, {}, true));
  // Smooth filtering would mix neighbouring rows at the sampled pixels, which lie near the upper
  // edge of each eight-pixel band, and the exact colours below would not hold.
  texture->useNearestFiltering();
  const testsupport::Frame frame = drawQuad(texture, 8, 8, 56, 40);
  ASSERT_EQ(frame.width, frameWidth);
  ASSERT_EQ(frame.height, frameHeight);
  testsupport::writePicture("textured_quad", frame.pixels, frame.width, frame.height);
  // The quad spans window rows 8-40 from the bottom: rows 8-39 from the top, eight per texel row.
  EXPECT_TRUE(frame.pixelIs(32, 2, {26, 26, 26, 255}));
  // Row 10 falls in the red band 8-15, row 18 in green 16-23, row 26 in blue 24-31 and row 34 in
  // white 32-39.
  EXPECT_TRUE(frame.pixelIs(32, 10, {255, 0, 0, 255}));
  EXPECT_TRUE(frame.pixelIs(32, 18, {0, 255, 0, 255}));
  EXPECT_TRUE(frame.pixelIs(32, 26, {0, 0, 255, 255}));
  // Premultiplied half white over the clear grey: 128 + 26 * (1 - 0.5); alpha 0.5 + 1 * (1 - 0.5).
  EXPECT_TRUE(frame.pixelIs(32, 34, {141, 141, 141, 255}, 3));
  // Column 4 is left of the quad's edge at 8 and row 44 is below its last row 39, so both still
  // show the clear colour.
  EXPECT_TRUE(frame.pixelIs(4, 20, {26, 26, 26, 255}));
  EXPECT_TRUE(frame.pixelIs(32, 44, {26, 26, 26, 255}));
  texture->dropReference();
}

TEST_F(GLRenderer, IntensityDataIsWidenedToRGBAAndCompressedDataStaysCompressed)
{
  auto* grey = new engine::Texture2D;
  const unsigned char intensity[4] = {0, 64, 128, 255};
  ASSERT_TRUE(
      grey->prepareFromData(intensity, 4, be::PixelFormat::I8, be::PixelFormat::RGBA8888, 2, 2, {}, false));
  // The format is checked on the texture and on its GPU side, as the two have to agree on the
  // widened data.
  EXPECT_EQ(grey->readPixelFormat(), be::PixelFormat::RGBA8888);
  EXPECT_EQ(grey->gpuTexture()->readPixelFormat(), be::PixelFormat::RGBA8888);
  std::vector<unsigned char> read;
  // The bytes are copied inside the callback. The length w * h * 4 counts on the RGBA8888 format
  // checked above.
  grey->gpuTexture()->getBytes(0, 0, 2, 2, true,
                               [&](const unsigned char* bytes, std::uint64_t w, std::uint64_t h)
                               { read.assign(bytes, bytes + w * h * 4); });
  // An intensity v becomes (v, v, v, 255), so the four input bytes grow to sixteen.
  const std::vector<unsigned char> expected = {0,   0,   0,   255, 64,  64,  64,  255,
                                               128, 128, 128, 255, 255, 255, 255, 255};
  EXPECT_EQ(read, expected);
  grey->dropReference();

  // One ETC block (4x4): a solid colour in "individual" mode with zero modifiers.
  const unsigned char etcBlock[8] = {0xFF, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00};
  // RGBA8888 is requested here as well, but ETC data keeps its format, and the block is decoded
  // only when the quad samples it.
  auto* etc = new engine::Texture2D;
  ASSERT_TRUE(
      etc->prepareFromData(etcBlock, 8, be::PixelFormat::ETC, be::PixelFormat::RGBA8888, 4, 4, {}, false));
  EXPECT_EQ(etc->readPixelFormat(), be::PixelFormat::ETC);
  EXPECT_EQ(etc->gpuTexture()->readPixelFormat(), be::PixelFormat::ETC);
  const testsupport::Frame frame = drawQuad(etc, 0, 0, frameWidth, frameHeight);
  // Limits are used instead of exact bytes, which leaves room for small differences in the decoded
  // colour.
  EXPECT_GT(frame.at(32, 24)[0], 200) << "the block decodes to a red texel";
  EXPECT_LT(frame.at(32, 24)[1], 40);
  etc->dropReference();

  // The software rasteriser has no PVRTC: such data is refused rather than uploaded unreadable.
  auto* pvrtc = new engine::Texture2D;
  // 8 * 8 texels at four bits each take 32 bytes, so the size fits the format and cannot be the
  // reason for the refusal.
  const std::vector<unsigned char> pvrtcData(32, 0);
  // Capture has to start before the call that logs. Reading the captured text also ends the
  // capture.
  testing::internal::CaptureStdout();
  EXPECT_FALSE(pvrtc->prepareFromData(pvrtcData.data(), 32, be::PixelFormat::PVRTC4,
                                      be::PixelFormat::RGBA8888, 8, 8, {}, false));
  EXPECT_NE(testing::internal::GetCapturedStdout().find("cannot sample"), std::string::npos);
  // A failed preparation leaves the object in place, so its reference still has to be given back.
  pvrtc->dropReference();
}

TEST_F(GLRenderer, SmoothAndNearestFilteringShowInThePixels)
{
  auto* texture = new engine::Texture2D;
  const unsigned char blackWhite[8] = {0, 0, 0, 255, 255, 255, 255, 255};
  ASSERT_TRUE(texture->prepareFromData(blackWhite, 8, be::PixelFormat::RGBA8888, be::PixelFormat::RGBA8888, 2,
                                       1, {}, false));
  // No filter has been chosen yet, so this draw shows the default, which must match the explicit
  // smooth setting further down.
  testsupport::Frame frame = drawQuad(texture, 0, 0, frameWidth, frameHeight);
  // The texel centres fall at x = 16 and x = 48. Pixel 28 has its centre at 28.5, so its share of
  // white is (28.5 - 16) / 32 = 0.39, or about 100. With nearest filtering it lies in the left
  // half and is plain black.
  const int smooth = frame.at(28, 24)[0];
  EXPECT_GT(smooth, 40) << "smooth filtering blends the two texels";
  // The filter changes on a texture that has already been drawn, without a new upload, and has to
  // take effect in the next draw.
  texture->useNearestFiltering();
  frame = drawQuad(texture, 0, 0, frameWidth, frameHeight);
  EXPECT_TRUE(frame.pixelIs(28, 24, {0, 0, 0, 255}));
  texture->useSmoothFiltering();
  frame = drawQuad(texture, 0, 0, frameWidth, frameHeight);
  EXPECT_EQ(frame.at(28, 24)[0], smooth);
  texture->dropReference();
}

} // namespace
