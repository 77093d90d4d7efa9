// Texture2D's preparation and bookkeeping as the backend sees it (recording device): level sizes,
// sampler choices, refusals, filtering switches, the alpha companion and nine-slice cap insets.
#include "engine/render/Texture2D.h"
#include "tests/support/RecordingDevice.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{

namespace be = engine::backend;

// Every test gets its own recording device, a member that lives as long as the test, so each log
// starts with that test alone. Textures are reference counted: a test makes one with new and must
// end with dropReference.
class Texture2DRecorded : public ::testing::Test
{
protected:
  // The cast is unchecked, so it holds only while the recording device is the one that makes the
  // backend textures. Call it after a successful preparation, as the tests here do.
  testsupport::RecordingTexture2D* backendOf(engine::Texture2D& texture)
  {
    return static_cast<testsupport::RecordingTexture2D*>(texture.gpuTexture());
  }
  testsupport::ScopedRecordingDevice device;
};

TEST_F(Texture2DRecorded, LevelsAreUploadedAtHalvedSizes)
{
  // The first chain stops at 32 x 8, so a chain need not run down to 1 x 1. The second starts with
  // height 1: the width goes on halving (4, 2, 1) while the height is held at 1 and never becomes
  // 0.
  const struct
  {
    int width, height, levels;
    std::vector<std::array<std::int64_t, 2>> sizes;
  } cases[] = {{256, 64, 4, {{256, 64}, {128, 32}, {64, 16}, {32, 8}}}, {4, 1, 3, {{4, 1}, {2, 1}, {1, 1}}}};
  for (const auto& c : cases)
  {
    std::vector<std::vector<unsigned char>> data;
    std::vector<engine::Texture2D::MipmapLevel> levels;
    // Each level is filled with its own index and sized at four bytes a pixel; the 4 x 1 chain
    // gives 16, 8 and 4 bytes.
    for (int i = 0, w = c.width, h = c.height; i < c.levels;
         ++i, w = std::max(w / 2, 1), h = std::max(h / 2, 1))
      data.emplace_back(std::size_t(w) * static_cast<std::size_t>(h) * 4, static_cast<unsigned char>(i));
    // The level records keep bare pointers into data, so data has to stay alive and unchanged
    // until the preparation has returned.
    for (const auto& level : data)
      levels.push_back({level.data(), static_cast<std::int32_t>(level.size())});
    auto* texture = new engine::Texture2D;
    // Clearing here leaves only the uploads of the preparation below in the log, which the count
    // check relies on.
    device.log().clear();
    ASSERT_TRUE(texture->prepareFromMipmaps(levels.data(), c.levels, be::PixelFormat::RGBA8888,
                                            be::PixelFormat::RGBA8888, c.width, c.height, false));
    // An upload record carries width, height and level index in that order, and the position in
    // the log must equal the level index.
    const auto uploads = device.log().named("uploadLevel");
    ASSERT_EQ(uploads.size(), c.sizes.size());
    for (std::size_t i = 0; i < uploads.size(); ++i)
    {
      EXPECT_EQ(uploads[i].numbers[0], c.sizes[i][0]);
      EXPECT_EQ(uploads[i].numbers[1], c.sizes[i][1]);
      EXPECT_EQ(uploads[i].numbers[2], static_cast<std::int64_t>(i));
    }
    EXPECT_TRUE(texture->hasMipmaps());
    // Only minification can pick a smaller level, so the mipmapped filter appears there and
    // magnification stays plain Linear.
    EXPECT_EQ(backendOf(*texture)->sampler.minification, be::SamplerFilter::LinearMipmapNearest);
    EXPECT_EQ(backendOf(*texture)->sampler.magnification, be::SamplerFilter::Linear);
    EXPECT_EQ(texture->readMaxS(), 1.0f);
    EXPECT_EQ(texture->sizeInPixels().width, static_cast<float>(c.width));
    texture->dropReference();
  }
}

TEST_F(Texture2DRecorded, PreparationsThatCannotHoldTheirDataAreRefused)
{
  // 64 bytes are exactly a 4 x 4 RGBA8888 level, so in most rows the named defect is the only
  // reason to refuse.
  const std::vector<unsigned char> bytes(64, 1);
  const struct
  {
    const char* name;
    int levels;
    be::PixelFormat format;
    // The short row needs 4 * 5 * 4 = 80 bytes and has 64. The A8 row needs just 4, so its length
    // of -1 has to be caught by sign and must not turn into a huge unsigned count.
    int width, height, length;
  } cases[] = {{"no level", 0, be::PixelFormat::RGBA8888, 4, 4, 64},
               {"a format outside the table", 1, be::PixelFormat::DXT1, 4, 4, 64},
               {"the auto format", 1, be::PixelFormat::Auto, 4, 4, 64},
               {"bytes short of the level", 1, be::PixelFormat::RGBA8888, 4, 5, 64},
               {"a negative length", 1, be::PixelFormat::A8, 2, 2, -1},
               {"no size", 1, be::PixelFormat::RGBA8888, 0, 4, 64},
               {"a compressed format the device lacks", 1, be::PixelFormat::PVRTC4, 8, 8, 64}};
  for (const auto& c : cases)
  {
    auto* texture = new engine::Texture2D;
    device.log().clear();
    const engine::Texture2D::MipmapLevel level{bytes.data(), c.length};
    // Text printed during a refusal is swallowed and not checked. GoogleTest allows one stdout
    // capture at a time, so it must be ended below before the next case starts another.
    testing::internal::CaptureStdout();
    EXPECT_FALSE(texture->prepareFromMipmaps(&level, c.levels, c.format, c.format, c.width, c.height, false))
        << c.name;
    testing::internal::GetCapturedStdout();
    // Both kinds of upload are counted because the table mixes plain and compressed formats. A
    // refusal must reach the backend with neither and leave the size at 0.
    EXPECT_EQ(device.log().count("uploadLevel") + device.log().count("uploadCompressedLevel"), 0u) << c.name;
    EXPECT_EQ(texture->pixelWidth(), 0) << c.name;
    texture->dropReference();
  }
}

TEST_F(Texture2DRecorded, ConversionPicksTheRenderFormatAndBitsFollowTheTable)
{
  auto* texture = new engine::Texture2D;
  const unsigned char intensity[4] = {10, 20, 30, 40};
  // The first format describes the bytes, the second is the one asked for. Each I8 byte is copied
  // to red, green and blue with alpha 255, so 10 becomes 10, 10, 10, 255 and 4 bytes grow to 16.
  ASSERT_TRUE(texture->prepareFromData(intensity, 4, be::PixelFormat::I8, be::PixelFormat::RGBA8888, 2, 2, {},
                                       false));
  EXPECT_EQ(texture->readPixelFormat(), be::PixelFormat::RGBA8888);
  EXPECT_EQ(texture->bitsPerPixel(), 32);
  const auto& levels = backendOf(*texture)->levels;
  ASSERT_EQ(levels.size(), 1u);
  const std::vector<unsigned char> expected = {10, 10, 10, 255, 20, 20, 20, 255,
                                               30, 30, 30, 255, 40, 40, 40, 255};
  EXPECT_EQ(levels[0], expected);
  // An unlisted pair is uploaded as it came.
  ASSERT_TRUE(
      texture->prepareFromData(intensity, 4, be::PixelFormat::A8, be::PixelFormat::ETC, 2, 2, {}, false));
  // The same object is prepared twice, so the second result must fully replace the first: 32 bits
  // per pixel become 8, and the format read back is that of the bytes, not the ETC asked for.
  EXPECT_EQ(texture->readPixelFormat(), be::PixelFormat::A8);
  EXPECT_EQ(texture->bitsPerPixel(), 8);
  texture->dropReference();
}

TEST_F(Texture2DRecorded, FilteringSwitchesChangeTheSamplerOnce)
{
  auto* texture = new engine::Texture2D;
  const unsigned char texel[4] = {1, 2, 3, 4};
  ASSERT_TRUE(texture->prepareFromData(texel, 4, be::PixelFormat::RGBA8888, be::PixelFormat::RGBA8888, 1, 1,
                                       {}, false));
  device.log().clear();
  texture->useNearestFiltering();
  texture->useNearestFiltering();
  // The repeated call finds nearest filtering already set and sends nothing. The later count of 2
  // is the running total since the log was cleared, one for each real change.
  EXPECT_EQ(device.log().count("assignSampler"), 1u);
  EXPECT_EQ(backendOf(*texture)->sampler.magnification, be::SamplerFilter::Nearest);
  EXPECT_EQ(backendOf(*texture)->sampler.sAddress, be::SamplerAddressMode::DontCare);
  texture->useSmoothFiltering();
  texture->useSmoothFiltering();
  EXPECT_EQ(device.log().count("assignSampler"), 2u);
  // This texture has a single level, so smooth filtering must choose Linear and not a mipmapped
  // filter.
  EXPECT_EQ(backendOf(*texture)->sampler.minification, be::SamplerFilter::Linear);
  texture->dropReference();
}

TEST_F(Texture2DRecorded, AlphaCompanionCapInsetsAndRegions)
{
  auto* texture = new engine::Texture2D;
  auto* alpha = new engine::Texture2D;
  EXPECT_FALSE(texture->hasAlphaCompanion());
  // Assigning null is allowed and changes nothing here. Assigning a real companion also makes the
  // texture report premultiplied alpha.
  texture->assignAlphaTexture(nullptr);
  EXPECT_FALSE(texture->alphaIsPremultiplied());
  texture->assignAlphaTexture(alpha);
  EXPECT_TRUE(texture->alphaIsPremultiplied());
  EXPECT_TRUE(texture->hasAlphaCompanion());
  // One reference is the test's and one the texture's. Destroying the texture releases its own,
  // which is why the count is back at 1 near the end and the test still has to drop alpha.
  EXPECT_EQ(alpha->readReferenceCount(), 2u);

  // A made-up address that serves only as a lookup key; nothing may dereference it.
  const auto* frame = reinterpret_cast<const engine::SpriteFrame*>(0x10);
  EXPECT_FALSE(texture->hasNinePatchInfo());
  // Insets stored under a null frame are the fallback for frames without an entry. Once the
  // frame's own entry is removed, the origin read for it goes from 5 back to 1.
  texture->assignFrameCapInsets(nullptr, engine::Box2F(1, 1, 2, 2));
  texture->assignFrameCapInsets(frame, engine::Box2F(5, 5, 6, 6));
  EXPECT_TRUE(texture->hasNinePatchInfo());
  EXPECT_EQ(texture->frameCapInsets(frame).origin.x, 5.0f);
  texture->removeFrameCapInsets(frame);
  EXPECT_EQ(texture->frameCapInsets(frame).origin.x, 1.0f);

  const unsigned char bytes[4] = {};
  EXPECT_FALSE(texture->replaceRegion(bytes, 0, 0, 0, 1));
  EXPECT_FALSE(texture->replaceRegion(bytes, -1, 0, 1, 1));
  EXPECT_TRUE(texture->replaceRegion(bytes, 2, 3, 1, 1));
  // The log was not cleared, so a single entry also proves that the empty and the negative region
  // sent nothing.
  const auto regions = device.log().named("uploadRegion");
  ASSERT_EQ(regions.size(), 1u);
  EXPECT_EQ(regions[0].numbers, (std::vector<std::int64_t>{2, 3, 1, 1, 0}));
  texture->dropReference();
  EXPECT_EQ(alpha->readReferenceCount(), 1u);
  alpha->dropReference();
}

TEST(Texture2DTable, DefaultFormatAndTableEntries)
{
  EXPECT_EQ(engine::Texture2D::defaultPixelFormat(), be::PixelFormat::Auto);
  engine::Texture2D::chooseDefaultPixelFormat(be::PixelFormat::RGBA4444);
  EXPECT_EQ(engine::Texture2D::defaultPixelFormat(), be::PixelFormat::RGBA4444);
  // The default format is shared by all textures, so it goes back to Auto before other tests run.
  // The checks above are EXPECTs, which do not leave the test early and skip this.
  engine::Texture2D::chooseDefaultPixelFormat(be::PixelFormat::Auto);
  const auto& table = engine::Texture2D::pixelFormatTable();
  // Adding or removing a table entry must update this count.
  EXPECT_EQ(table.size(), 17u);
  EXPECT_TRUE(table.at(be::PixelFormat::ETC).compressed);
  EXPECT_FALSE(table.at(be::PixelFormat::RGB888).alpha);
  EXPECT_EQ(table.at(be::PixelFormat::PVRTC2A).bitsPerPixel, 2);
  // A lookup with at() would throw for an absent key, hence count().
  EXPECT_EQ(table.count(be::PixelFormat::DXT5), 0u);
}

} // namespace

namespace
{

// Decoded image data comes from files: sizes, lengths, level counts and formats that disagree must
// be refused or uploaded within their bytes, never read past.
TEST(Texture2DCorruption, MismatchedLevelDataIsNeverReadPastItsBytes)
{
  testsupport::ScopedRecordingDevice device;
  // A fixed seed repeats the same numbers on every run, so a failure can be reproduced.
  std::uint32_t seed = 12345;
  auto next = [&seed]
  {
    // Unsigned arithmetic wraps by definition. The low eight bits are dropped because they repeat
    // after short periods in a generator of this kind.
    seed = seed * 1664525u + 1013904223u;
    return seed >> 8;
  };
  // The draws below use % 10 for this array and % 8 for the extremes, so the moduli must change
  // with the array sizes.
  const be::PixelFormat formats[] = {be::PixelFormat::RGBA8888, be::PixelFormat::RGB888,
                                     be::PixelFormat::A8,       be::PixelFormat::I8,
                                     be::PixelFormat::AI88,     be::PixelFormat::RGBA4444,
                                     be::PixelFormat::ETC,      be::PixelFormat::PVRTC4,
                                     be::PixelFormat::None,     static_cast<be::PixelFormat>(99)};
  // The largest 32-bit value makes size products overflow 32 bits: 2147483647 * 2 already does.
  const std::int32_t extremes[] = {0, -1, 1, 2, 3, 17, 64, 0x7FFFFFFF};
  testing::internal::CaptureStdout();
  for (int round = 0; round < 2000; ++round)
  {
    const std::size_t byteCount = next() % 300;
    std::vector<unsigned char> bytes(byteCount, static_cast<unsigned char>(round));
    // The range is -1 to 3, so the count never exceeds the four level records.
    const std::int32_t levelCount = static_cast<std::int32_t>(next() % 5) - 1;
    std::vector<engine::Texture2D::MipmapLevel> levels(4);
    // A level's length never exceeds its buffer (it is the decoder's own count); it may be short or negative.
    for (auto& level : levels)
      level = {bytes.data(), next() % 8 == 0 ? -1 : static_cast<std::int32_t>(next() % (byteCount + 1))};
    const std::int32_t width =
        next() % 3 == 0 ? extremes[next() % 8] : static_cast<std::int32_t>(next() % 12);
    const std::int32_t height =
        next() % 3 == 0 ? extremes[next() % 8] : static_cast<std::int32_t>(next() % 12);
    auto* texture = new engine::Texture2D;
    const bool prepared = texture->prepareFromMipmaps(levels.data(), levelCount, formats[next() % 10],
                                                      formats[next() % 10], width, height, false);
    // No expectation can see a read past the end; that shows as a crash or under a memory checker.
    // Only accepted rounds have values to compare.
    if (prepared)
    {
      EXPECT_EQ(texture->pixelWidth(), width);
      EXPECT_GT(texture->bitsPerPixel(), 0);
    }
    texture->dropReference();
    // Keeps the log from growing over 2000 rounds.
    device.log().clear();
  }
  testing::internal::GetCapturedStdout();
}

} // namespace
