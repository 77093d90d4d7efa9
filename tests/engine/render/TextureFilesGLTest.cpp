// Image files made into textures on the GL device and drawn: 16-bit red-green-blue-alpha data keeps
// its colours and its alpha, and DDS files (which the device does not sample compressed) become
// textures and sky-box faces.
#include "engine/device/FileUtilsApple.h"
#include "engine/device/image/Image.h"
#include "engine/render/RenderCommands.h"
#include "engine/render/Renderer.h"
#include "engine/render/Texture2D.h"
#include "engine/render/TextureCube.h"
#include "engine/render/backend/Program.h"
#include "engine/render/backend/ProgramState.h"
#include "engine/render/backend/TextureBackend.h"
#include "tests/engine/device/image/ImageFixtures.h"
#include "tests/engine/render/PixelSpriteState.h"
#include "tests/engine/runtime/DirectorTestSupport.h"
#include "tests/support/HeadlessGL.h"
#include "tests/support/PngPicture.h"
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>

namespace
{

namespace be = engine::backend;
using imagefixtures::Bytes;

constexpr int kFrameWidth = 64;
constexpr int kFrameHeight = 16;

// The Director on the GL device, so that image decoding follows what that device samples.
class TextureFilesGL : public testsupport::DirectorFixture
{
protected:
  void SetUp() override
  {
    TARVEL_REQUIRE_GL();
    engine::FileUtils::destroyShared();
    engine::FileUtilsApple::installShared();
    DirectorFixture::SetUp();
    gl = std::make_unique<testsupport::ScopedGLDevice>(kFrameWidth, kFrameHeight);
    attachView(kFrameWidth, kFrameHeight);
    renderer.prepareDevice();
    renderer.assignViewport(0, 0, kFrameWidth, kFrameHeight);
  }

  void TearDown() override
  {
    DirectorFixture::TearDown();
    engine::FileUtils::destroyShared();
  }

  // Draws the texture over the whole frame (straight alpha over mid grey) and captures the frame.
  testsupport::Frame drawWhole(engine::Texture2D* texture)
  {
    const float w = kFrameWidth;
    const float h = kFrameHeight;
    be::ProgramState* state = testsupport::pixelSpriteState(texture, w, h);
    engine::ColourTexQuad quad;
    quad.topLeft = {0, h, 0, 255, 255, 255, 255, 0, 0};
    quad.bottomLeft = {0, 0, 0, 255, 255, 255, 255, 0, 1};
    quad.topRight = {w, h, 0, 255, 255, 255, 255, 1, 0};
    quad.bottomRight = {w, 0, 0, 255, 255, 255, 255, 1, 1};
    engine::QuadCommand command;
    command.pipelineSetup.programState = state;
    command.prepareQuads(0, texture, {be::BlendFactor::SourceAlpha, be::BlendFactor::OneMinusSourceAlpha},
                         &quad, 1, engine::Matrix4F(), 0);
    engine::CaptureScreenCallbackCommand capture;
    capture.assignGlobalOrder(1);
    testsupport::Frame frame;
    capture.callable = [&](const unsigned char* bytes, std::int32_t width, std::int32_t height)
    {
      frame.width = width;
      frame.height = height;
      if (bytes)
        frame.pixels.assign(bytes, bytes + std::size_t(width) * static_cast<std::size_t>(height) * 4);
    };
    renderer.openFrame();
    renderer.clear(engine::ClearFlag::All, engine::Color4F(0.5f, 0.5f, 0.5f, 1.0f), 1.0f, 0, -10000);
    renderer.submitCommand(&command);
    renderer.submitCommand(&capture);
    renderer.drawQueuedCommands();
    renderer.closeFrame();
    state->dropReference();
    return frame;
  }

  std::string write(const std::string& name, const Bytes& bytes)
  {
    std::ofstream(folder.path(name), std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    return folder.path(name);
  }

  std::unique_ptr<testsupport::ScopedGLDevice> gl;
  engine::Renderer renderer;
  testsupport::TempFolder folder;
};

// Four texels in a row, 16 bits each with red highest and alpha lowest: red, green, blue and a
// transparent white.
Bytes fiveFiveFiveOneRow()
{
  Bytes texels;
  for (std::uint16_t v : {0xF801, 0x07C1, 0x003F, 0xFFFE})
  {
    texels.push_back(static_cast<unsigned char>(v));
    texels.push_back(static_cast<unsigned char>(v >> 8));
  }
  return texels;
}

// The same four texels as a TGA stores them: alpha in the top bit, then red, green and blue, with
// one attribute (alpha) bit announced in the descriptor.
Bytes tga16()
{
  Bytes file(18, 0);
  file[2] = 2;
  file[12] = 4;
  file[14] = 1;
  file[16] = 16;
  file[17] = 1;
  for (std::uint16_t v : {0xFC00, 0x83E0, 0x801F, 0x7FFF})
  {
    file.push_back(static_cast<unsigned char>(v));
    file.push_back(static_cast<unsigned char>(v >> 8));
  }
  return file;
}

TEST_F(TextureFilesGL, SixteenBitRedGreenBlueAlphaFilesDrawTheirColoursAndAlpha)
{
  const Bytes row = fiveFiveFiveOneRow();
  Bytes rgbaRow = {255, 0, 0, 255, 0, 255, 0, 255, 0, 0, 255, 255, 255, 255, 255, 0};
  const struct
  {
    const char* name;
    Bytes file;
    be::PixelFormat requested;
  } cases[] = {
      {"16-bit TGA", tga16(), be::PixelFormat::Auto},
      {"PVR version 2 pixel type 0x11", imagefixtures::pvrV2(4, 1, 0x11, row), be::PixelFormat::Auto},
      {"PVR version 3 rgba 5551", imagefixtures::pvrV3(4, 1, 0x0105050561626772ull, 1, row),
       be::PixelFormat::Auto},
      {"an RGBA PNG asked for as RGB5A1", imagefixtures::encodeRgbaPng(4, 1, rgbaRow),
       be::PixelFormat::RGB5A1},
  };
  for (const auto& c : cases)
  {
    engine::Image image;
    ASSERT_TRUE(image.loadFromMemory(c.file.data(), static_cast<std::int64_t>(c.file.size()))) << c.name;
    auto* texture = new engine::Texture2D;
    ASSERT_TRUE(texture->prepareFromImage(&image, c.requested)) << c.name;
    EXPECT_EQ(texture->readPixelFormat(), be::PixelFormat::BGR5A1) << c.name;
    texture->useNearestFiltering();
    const testsupport::Frame frame = drawWhole(texture);
    ASSERT_EQ(frame.width, kFrameWidth);
    testsupport::writePicture(std::string("rgb5a1_") + std::to_string(&c - cases), frame.pixels, frame.width,
                              frame.height);
    // Sixteen columns a texel; the transparent white leaves the grey behind it.
    EXPECT_TRUE(frame.pixelIs(8, 8, {255, 0, 0, 255}, 3)) << c.name;
    EXPECT_TRUE(frame.pixelIs(24, 8, {0, 255, 0, 255}, 3)) << c.name;
    EXPECT_TRUE(frame.pixelIs(40, 8, {0, 0, 255, 255}, 3)) << c.name;
    EXPECT_TRUE(frame.pixelIs(56, 8, {128, 128, 128, 255}, 3)) << c.name;
    texture->dropReference();
  }
}

// DXT1 blocks of one opaque colour (a 16-bit 565 word for both ends).
Bytes ddsOfColour(std::uint32_t side, std::uint16_t colour565)
{
  Bytes blocks;
  for (std::uint32_t i = 0; i < (side / 4) * (side / 4); ++i)
  {
    const Bytes block = {static_cast<unsigned char>(colour565),
                         static_cast<unsigned char>(colour565 >> 8),
                         static_cast<unsigned char>(colour565),
                         static_cast<unsigned char>(colour565 >> 8),
                         0,
                         0,
                         0,
                         0};
    blocks.insert(blocks.end(), block.begin(), block.end());
  }
  return imagefixtures::dds(side, side, 1, "DXT1", blocks);
}

TEST_F(TextureFilesGL, DdsFilesBecomeTexturesAndSkyBoxFaces)
{
  const Bytes red = ddsOfColour(8, 0xF800);
  engine::Image image;
  ASSERT_TRUE(image.loadFromMemory(red.data(), static_cast<std::int64_t>(red.size())));
  EXPECT_EQ(image.readPixelFormat(), be::PixelFormat::RGBA8888) << "the device samples no S3TC: decoded";
  auto* texture = new engine::Texture2D;
  ASSERT_TRUE(texture->prepareFromImage(&image));
  const testsupport::Frame frame = drawWhole(texture);
  EXPECT_TRUE(frame.pixelIs(32, 8, {248, 0, 0, 255}, 3));
  texture->dropReference();

  // A sky box whose faces are DDS files, each its own colour.
  const std::uint16_t colours[6] = {0xF800, 0x07E0, 0x001F, 0xFFE0, 0xF81F, 0x07FF};
  engine::TextureCube::Paths paths;
  for (std::size_t i = 0; i < paths.size(); ++i)
    paths[i] = write("face" + std::to_string(i) + ".dds", ddsOfColour(4, colours[i]));
  engine::TextureCube* cube = engine::TextureCube::make(paths);
  ASSERT_NE(cube, nullptr);
  std::vector<unsigned char> firstFace;
  cube->gpuTexture()->getBytes(0, 0, 4, 4, true,
                               [&](const unsigned char* bytes, std::uint64_t w, std::uint64_t h)
                               {
                                 if (bytes)
                                   firstFace.assign(bytes, bytes + w * h * 4);
                               });
  ASSERT_EQ(firstFace.size(), 64u);
  EXPECT_EQ((Bytes{firstFace[0], firstFace[1], firstFace[2], firstFace[3]}), (Bytes{248, 0, 0, 255}));
}

} // namespace
