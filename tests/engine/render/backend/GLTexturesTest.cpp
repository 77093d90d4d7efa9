// Textures on the GL device: each pixel format sampled back, sampler memory, mipmap generation, cube
// faces, read-back order, and uploads refused when they do not fit.
#include "engine/render/backend/TextureMTL.h"
#include "platform/metal/MetalDevice.h"
#include "tests/engine/render/backend/GLDrawKit.h"
#include "tests/support/PngPicture.h"

#include <epoxy/gl.h>
#include <gtest/gtest.h>

#include <cstring>

namespace
{

namespace be = engine::backend;
using gltest::DrawKit;

class GLTextures : public ::testing::Test
{
protected:
  void SetUp() override
  {
    TARVEL_REQUIRE_GL();
    kit = std::make_unique<DrawKit>();
    // A failure here stops the test before its body, so the helpers below use the kit unchecked.
    ASSERT_TRUE(kit->ready());
  }

  // The caller owns the texture and must drop its reference. Nearest filtering is the default so
  // that a sampled pixel shows one texel unmixed. The cast holds for the texture setup built here;
  // the cube test makes its own.
  be::TextureMTL* makeTexture(be::PixelFormat format, std::uint32_t width, std::uint32_t height,
                              be::SamplerFilter filter = be::SamplerFilter::Nearest,
                              be::TextureUsage usage = be::TextureUsage::Read)
  {
    be::TextureSetup setup;
    setup.format = format;
    setup.width = width;
    setup.height = height;
    setup.usage = usage;
    setup.sampler = {filter, filter, be::SamplerAddressMode::ClampToEdge,
                     be::SamplerAddressMode::ClampToEdge};
    return static_cast<be::TextureMTL*>(kit->scoped->makeTexture(setup));
  }

  // Draws the texture over the whole frame and returns the frame.
  testsupport::Frame drawWhole(be::TextureBackend* texture,
                               be::ProgramType type = be::ProgramType::PositionTexture,
                               const char* name = "u_texture",
                               const std::function<void(be::ProgramState&)>& configure = {})
  {
    // A frame of its own for each call, so one test can compare several draws in turn.
    kit->openFrame();
    kit->drawTextured(texture, {-1, -1, 1, 1}, type, name, configure);
    return kit->closeFrame();
  }

  std::unique_ptr<DrawKit> kit;
};

TEST_F(GLTextures, EachUploadFormatSamplesAsItsTexels)
{
  // Texels run red, green, blue, white. In 565 red fills the top five bits, 0xF800, and blue the
  // lowest five, 0x001F. In the 4444 values red is the top four bits and alpha the lowest four, so
  // 0xFFF0 is white with alpha 0.
  const std::uint16_t rgb565[4] = {0xF800, 0x07E0, 0x001F, 0xFFFF};
  const std::uint16_t rgba4444[4] = {0xF00F, 0x0F0F, 0x00FF, 0xFFF0};
  // BGR5A1 is blue in the lowest bits and alpha in the top one.
  const std::uint16_t bgr5a1[4] = {0xFC00, 0x83E0, 0x801F, 0x7FFF};
  const unsigned char rgba[16] = {255, 0, 0, 255, 0, 255, 0, 255, 0, 0, 255, 255, 255, 255, 255, 0};
  const unsigned char bgra[16] = {0, 0, 255, 255, 0, 255, 0, 255, 255, 0, 0, 255, 255, 255, 255, 0};
  const unsigned char rgb[12] = {255, 0, 0, 0, 255, 0, 0, 0, 255, 255, 255, 255};
  // A row is two bytes here. If rows were taken as aligned to four bytes, the usual GL setting,
  // the second row would be read from byte 4, past the data.
  const unsigned char alpha[4] = {0, 85, 170, 255};
  // The last texel keeps white at alpha 0, which shows that alpha is carried on its own and does
  // not darken the colour.
  const std::vector<std::vector<int>> primaries = {
      {255, 0, 0, 255}, {0, 255, 0, 255}, {0, 0, 255, 255}, {255, 255, 255, 0}};
  const struct
  {
    const char* name;
    be::PixelFormat format;
    const void* bytes;
    std::vector<std::vector<int>> expected; // top left, top right, bottom left, bottom right
  } cases[] = {
      {"RGBA8888", be::PixelFormat::RGBA8888, rgba, primaries},
      {"BGRA8888", be::PixelFormat::BGRA8888, bgra, primaries},
      {"RGB888 widened with alpha 255",
       be::PixelFormat::RGB888,
       rgb,
       {{255, 0, 0, 255}, {0, 255, 0, 255}, {0, 0, 255, 255}, {255, 255, 255, 255}}},
      {"565 as B5G6R5",
       be::PixelFormat::B5G6R5,
       rgb565,
       {{255, 0, 0, 255}, {0, 255, 0, 255}, {0, 0, 255, 255}, {255, 255, 255, 255}}},
      {"4444 as ABGR4", be::PixelFormat::ABGR4, rgba4444, primaries},
      {"1555 as BGR5A1", be::PixelFormat::BGR5A1, bgr5a1, primaries},
      {"A8 samples as alpha",
       be::PixelFormat::A8,
       alpha,
       {{0, 0, 0, 0}, {0, 0, 0, 85}, {0, 0, 0, 170}, {0, 0, 0, 255}}},
  };
  for (const auto& c : cases)
  {
    // Two texels across 64 pixels give each one a block of 32, so the samples at 16 and 48 are
    // block middles, far from any edge.
    be::TextureMTL* texture = makeTexture(c.format, 2, 2);
    // The first row of the data is the top row of the frame, which is why the expected colours
    // start at the top left.
    texture->uploadLevel(c.bytes, 2, 2, 0);
    const testsupport::Frame frame = drawWhole(texture);
    // The last argument allows a small difference in each channel, for formats with few bits.
    EXPECT_TRUE(frame.pixelIs(16, 16, c.expected[0], 3)) << c.name;
    EXPECT_TRUE(frame.pixelIs(48, 16, c.expected[1], 3)) << c.name;
    EXPECT_TRUE(frame.pixelIs(16, 48, c.expected[2], 3)) << c.name;
    EXPECT_TRUE(frame.pixelIs(48, 48, c.expected[3], 3)) << c.name;
    texture->dropReference();
  }
}

TEST_F(GLTextures, RGB888TexturesHoldFourBytesATexel)
{
  be::TextureMTL* texture = makeTexture(be::PixelFormat::RGB888, 3, 2);
  EXPECT_EQ(texture->readBitsPerElement(), 32);
  // Three texels of four bytes, although the upload supplies nine bytes a row.
  EXPECT_EQ(texture->readBytesPerRow(), 12u);
  const unsigned char rgb[18] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18};
  texture->uploadLevel(rgb, 3, 2, 0);
  std::vector<unsigned char> read;
  // The bytes are copied out within the callback, so the test does not depend on how long the
  // pointer stays valid. The size is four bytes a texel, as the texture holds them and not as they
  // were uploaded.
  texture->getBytes(0, 0, 3, 2, true,
                    [&](const unsigned char* bytes, std::uint64_t w, std::uint64_t h)
                    { read.assign(bytes, bytes + w * h * 4); });
  const std::vector<unsigned char> expected = {1,  2,  3,  255, 4,  5,  6,  255, 7,  8,  9,  255,
                                               10, 11, 12, 255, 13, 14, 15, 255, 16, 17, 18, 255};
  EXPECT_EQ(read, expected);
  texture->dropReference();
}

TEST_F(GLTextures, ReadBackGivesTheTopRowFirstOrLastAsAsked)
{
  be::TextureMTL* texture = makeTexture(be::PixelFormat::RGBA8888, 1, 3);
  // Each row is filled with its own number, so a single byte identifies it.
  const unsigned char rows[12] = {1, 1, 1, 1, 2, 2, 2, 2, 3, 3, 3, 3};
  texture->uploadLevel(rows, 1, 3, 0);
  for (const bool topFirst : {true, false})
  {
    std::vector<unsigned char> read;
    texture->getBytes(0, 0, 1, 3, topFirst,
                      [&](const unsigned char* bytes, std::uint64_t w, std::uint64_t h)
                      { read.assign(bytes, bytes + w * h * 4); });
    ASSERT_EQ(read.size(), 12u);
    EXPECT_EQ(read[0], topFirst ? 1 : 3);
    // Byte 8 is the start of the third row, 2 * 4. The middle row is the same in either order and
    // would prove nothing.
    EXPECT_EQ(read[8], topFirst ? 3 : 1);
  }
  texture->dropReference();
}

TEST_F(GLTextures, DontCareSamplerCodesKeepThePreviousModes)
{
  // Created with linear filtering, so finding nearest at the end shows that the last explicit
  // choice was kept and not the one made at creation.
  be::TextureMTL* texture = makeTexture(be::PixelFormat::RGBA8888, 2, 1, be::SamplerFilter::Linear);
  const unsigned char blackWhite[8] = {0, 0, 0, 255, 255, 255, 255, 255};
  texture->uploadLevel(blackWhite, 2, 1, 0);
  // The two address modes differ, so a mix-up of the two directions would be seen.
  texture->assignSampler({be::SamplerFilter::Nearest, be::SamplerFilter::Nearest,
                          be::SamplerAddressMode::Repeat, be::SamplerAddressMode::MirrorRepeat});
  texture->assignSampler({be::SamplerFilter::DontCare, be::SamplerFilter::DontCare,
                          be::SamplerAddressMode::DontCare, be::SamplerAddressMode::DontCare});
  const platform::metal::SamplerDescriptor& kept = texture->samplerState()->descriptor();
  EXPECT_EQ(kept.sAddressMode, platform::metal::SamplerAddressMode::Repeat);
  EXPECT_EQ(kept.tAddressMode, platform::metal::SamplerAddressMode::MirrorRepeat);
  EXPECT_EQ(kept.magFilter, platform::metal::SamplerMinMagFilter::Nearest);
  // Nearest sampling still: a pixel left of the middle is black, not a blend.
  testsupport::Frame frame = drawWhole(texture);
  // Pixel 28 lies at 28.5 / 64 * 2 = 0.89 texels, inside the black one. Linear filtering would mix
  // in about 39 percent white, near 100.
  EXPECT_TRUE(frame.pixelIs(28, 32, {0, 0, 0, 255}));
  // The filter changes while the address modes stay as they were. No mip levels were built, so
  // this also shows that such a filter still samples the base level.
  texture->assignSampler({be::SamplerFilter::LinearMipmapNearest, be::SamplerFilter::LinearMipmapNearest,
                          be::SamplerAddressMode::DontCare, be::SamplerAddressMode::DontCare});
  frame = drawWhole(texture);
  // Pixel 31 lies at 0.98 texels, which is 0.48 of the way from the black centre to the white one,
  // so about 123. The wide bounds leave room for the precision of the driver's filtering.
  const unsigned char grey = frame.at(31, 32)[0];
  EXPECT_GT(grey, 60);
  EXPECT_LT(grey, 200);
  texture->dropReference();
}

TEST_F(GLTextures, MipLevelsAreGeneratedOnceAndOnlyForMipmappableReadTextures)
{
  be::TextureMTL* texture = makeTexture(be::PixelFormat::RGBA8888, 4, 4);
  std::vector<unsigned char> white(64, 255);
  texture->uploadLevel(white.data(), 4, 4, 0);
  texture->buildMipLevels();
  EXPECT_TRUE(texture->hasMipmaps());
  auto levelOneTexel = [&]
  {
    unsigned char texel[16] = {};
    // Level 1 of a 4x4 texture is 2x2, so 16 bytes hold it all. The call takes the texture by name
    // and needs no binding.
    glGetTextureImage(texture->metalTexture()->name(), 1, GL_RGBA, GL_UNSIGNED_BYTE, sizeof texel, texel);
    return int(texel[0]);
  };
  EXPECT_EQ(levelOneTexel(), 255);
  std::vector<unsigned char> black(64, 0);
  // Level 0 turns black while level 1 stays white, so a second generation would show as 0 at level
  // 1.
  texture->uploadLevel(black.data(), 4, 4, 0);
  texture->buildMipLevels();
  EXPECT_EQ(levelOneTexel(), 255) << "a second build must not regenerate the levels";
  texture->dropReference();

  be::TextureMTL* alpha = makeTexture(be::PixelFormat::A8, 4, 4);
  alpha->buildMipLevels();
  EXPECT_FALSE(alpha->hasMipmaps());
  alpha->dropReference();
  // The format is the one that got mip levels above, so the usage alone makes the difference.
  be::TextureMTL* target = makeTexture(be::PixelFormat::RGBA8888, 4, 4, be::SamplerFilter::Nearest,
                                       be::TextureUsage::RenderTarget);
  target->buildMipLevels();
  EXPECT_FALSE(target->hasMipmaps());
  target->dropReference();
}

TEST_F(GLTextures, UploadsThatDoNotFitAreRefusedAndLogged)
{
  be::TextureMTL* texture = makeTexture(be::PixelFormat::RGBA8888, 4, 4);
  std::vector<unsigned char> red(64, 0);
  // Opaque red: the first and fourth byte of each texel are set.
  for (std::size_t i = 0; i < red.size(); i += 4)
    red[i] = red[i + 3] = 255;
  texture->uploadLevel(red.data(), 4, 4, 0);
  // Large enough for the 8x8 case, so even an upload let through by mistake would read valid
  // memory. The value 7 differs from the red texels and would show up in the read-back.
  std::vector<unsigned char> big(4 * 8 * 8, 7);
  // Origin plus size must stay within the level: 2 + 4 and 3 + 2 both pass 4. A 4x4 texture has
  // levels 0 to 2, so 9 does not exist, and level 1 is too small for 3x3. In 32 bits 0xFFFFFFFF +
  // 2 wraps to 1, so a plain sum would appear to fit.
  const struct
  {
    const char* name;
    std::uint32_t x, y, w, h, level;
  } cases[] = {{"past the right edge", 2, 0, 4, 4, 0},     {"past the bottom", 0, 3, 1, 2, 0},
               {"bigger than the texture", 0, 0, 8, 8, 0}, {"a level the texture lacks", 0, 0, 1, 1, 9},
               {"level 1 is 2x2", 0, 0, 3, 3, 1},          {"overflowing origin", 0xFFFFFFFF, 0, 2, 2, 0}};
  for (const auto& c : cases)
  {
    testing::internal::CaptureStdout();
    texture->uploadRegion(c.x, c.y, c.w, c.h, c.level, big.data());
    const std::string log = testing::internal::GetCapturedStdout();
    EXPECT_NE(log.find("refused"), std::string::npos) << c.name;
  }
  std::vector<unsigned char> read;
  texture->getBytes(0, 0, 4, 4, true,
                    [&](const unsigned char* bytes, std::uint64_t w, std::uint64_t h)
                    { read.assign(bytes, bytes + w * h * 4); });
  // Read once after all the cases: had any of them written even part of its data, some texel would
  // no longer be red.
  EXPECT_EQ(read, red);
  EXPECT_FALSE(texture->hasMipmaps()) << "a refused upload to level 9 marks nothing";
  texture->dropReference();
}

TEST_F(GLTextures, CubeFacesLandOnTheirFacesAndOthersAreRefused)
{
  be::TextureSetup setup;
  setup.type = be::TextureType::Cube;
  setup.format = be::PixelFormat::RGBA8888;
  setup.width = setup.height = 2;
  auto* cube = static_cast<be::TextureCubeMTL*>(kit->scoped->makeTexture(setup));
  ASSERT_NE(cube, nullptr);
  const std::vector<std::vector<int>> colours = {{255, 0, 0, 255},   {0, 255, 0, 255},   {0, 0, 255, 255},
                                                 {255, 255, 0, 255}, {0, 255, 255, 255}, {255, 0, 255, 255}};
  for (int face = 0; face < 6; ++face)
  {
    std::vector<unsigned char> texels;
    // Every texel of a face has the same colour, so the check does not depend on how a face is
    // turned.
    for (int i = 0; i < 4; ++i)
      for (int channel : colours[static_cast<std::size_t>(face)])
        texels.push_back(static_cast<unsigned char>(channel));
    cube->uploadFace(face, texels.data());
  }
  testing::internal::CaptureStdout();
  const unsigned char junk[16] = {};
  // Just past the last face, and -1 below is just before the first. The colour checks that follow
  // also show that neither call changed a real face.
  cube->uploadFace(6, junk);
  cube->uploadFace(-1, junk);
  EXPECT_NE(testing::internal::GetCapturedStdout().find("face 6 is not one of the six faces"),
            std::string::npos);

  // The axes follow the face numbers, 0 for positive x to 5 for negative z, so an index picks a
  // face and the direction that looks at it.
  const float axes[6][3] = {{1, 0, 0}, {-1, 0, 0}, {0, 1, 0}, {0, -1, 0}, {0, 0, 1}, {0, 0, -1}};
  std::vector<unsigned char> strip;
  for (int face = 0; face < 6; ++face)
  {
    // A "rotation" that sends every fragment's direction to the face's axis.
    float rotation[16] = {};
    // In GL's column order, floats 8 to 10 are the top of the third column. The rest is zero, so
    // the product with a vector is the axis scaled by the vector's third component.
    std::memcpy(rotation + 8, axes[face], sizeof axes[face]);
    // White, so that the face's colour is expected unchanged.
    const float white[4] = {1, 1, 1, 1};
    const testsupport::Frame frame =
        drawWhole(cube, be::ProgramType::Skybox, "u_Env",
                  [&](be::ProgramState& state)
                  {
                    state.storeUniformValue(state.locateUniform("u_cameraRot"), rotation, sizeof rotation);
                    state.storeUniformValue(state.locateUniform("u_color"), white, sizeof white);
                  });
    EXPECT_TRUE(frame.pixelIs(32, 32, colours[static_cast<std::size_t>(face)])) << "face " << face;
    // Takes the first eight rows of each frame, 64 * 4 * 8 bytes. Six faces stack to 48 rows,
    // which is the height given to the picture below.
    strip.insert(strip.end(), frame.pixels.begin(), frame.pixels.begin() + 64 * 4 * 8);
  }
  testsupport::writePicture("cube_faces_px_nx_py_ny_pz_nz", strip, 64, 48);
  cube->dropReference();
}

} // namespace
