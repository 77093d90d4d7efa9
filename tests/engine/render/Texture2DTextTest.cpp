// Textures made from text: the device's bitmap reaches the backend at the content scale, with the
// alignment code the style's alignments give, converted to the default pixel format.
#include "engine/device/services/Device.h"
#include "engine/render/Texture2D.h"
#include "tests/support/RecordingDevice.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{

namespace be = engine::backend;

// Each expected bitmap is rendered by the same device call within the test and compared with what
// the backend received, so no pixel data is stored and the fonts of the machine do not matter.
class Texture2DFromText : public ::testing::Test
{
protected:
  // Both settings are shared by all textures. Resetting them in the destructor also covers a test
  // that a failed ASSERT ends early.
  ~Texture2DFromText() override
  {
    engine::Texture2D::assignContentScaleFactor(1.0f);
    engine::Texture2D::chooseDefaultPixelFormat(be::PixelFormat::Auto);
  }
  static engine::SystemFontStyle style()
  {
    engine::SystemFontStyle s;
    s.fontName = "DejaVu Sans";
    s.fontSize = 20;
    return s;
  }
  // Goes straight to the device, so neither content scale nor default format is applied. The bytes
  // are copied into the vector because the Data object ends with this function.
  static std::vector<unsigned char> deviceBitmap(const char* text, const engine::SystemFontStyle& s,
                                                 engine::Device::TextAlign align, int& width, int& height)
  {
    bool premultiplied = false;
    const engine::Data data =
        engine::Device::renderTextToBitmap(text, s, align, width, height, premultiplied);
    return {data.readBytes(), data.readBytes() + data.readLength()};
  }
  testsupport::ScopedRecordingDevice device;
};

TEST_F(Texture2DFromText, TheDeviceBitmapIsUploadedWithItsSizeAndInk)
{
  auto* texture = new engine::Texture2D;
  ASSERT_TRUE(texture->prepareFromText("Tarvel", style()));
  int width = 0, height = 0;
  // The low digit of the code is horizontal (1 left, 2 right, 3 centre), the high digit vertical
  // (1 top, 2 bottom, 3 centre). A style that sets neither is thus top and centred, 0x13.
  const auto expected = deviceBitmap("Tarvel", style(), 0x13, width, height);
  ASSERT_FALSE(expected.empty());
  EXPECT_EQ(texture->pixelWidth(), width);
  EXPECT_EQ(texture->pixelHeight(), height);
  EXPECT_EQ(texture->readPixelFormat(), be::PixelFormat::RGBA8888);
  EXPECT_TRUE(texture->alphaIsPremultiplied());
  auto* backend = static_cast<testsupport::RecordingTexture2D*>(texture->gpuTexture());
  ASSERT_EQ(backend->levels.size(), 1u);
  EXPECT_EQ(backend->levels[0], expected);
  int inked = 0;
  // Starts at 3 and steps by 4 to visit the alpha bytes. Without this count two equally blank
  // bitmaps would pass the comparison above.
  for (std::size_t i = 3; i < expected.size(); i += 4)
    inked += expected[i] != 0;
  EXPECT_GT(inked, 50);
  texture->dropReference();
}

TEST_F(Texture2DFromText, AlignmentsBecomeTheDeviceCode)
{
  using H = engine::TextHAlignment;
  using V = engine::TextVAlignment;
  const struct
  {
    H horizontal;
    V vertical;
    engine::Device::TextAlign code;
  } cases[] = {
      {H::Left, V::Top, 0x11},    {H::Centre, V::Centre, 0x33},      {H::Right, V::Bottom, 0x22},
      {H::Left, V::Bottom, 0x21}, {static_cast<H>(7), V::Top, 0x12}, // any other horizontal value is right
  };
  for (const auto& c : cases)
  {
    engine::SystemFontStyle s = style();
    // The box is much larger than the two letters, which leaves room for the alignment to move
    // them; in a tight box different codes could give the same bitmap.
    s.dimensions = {160.0f, 50.0f};
    s.horizontalAlignment = c.horizontal;
    s.verticalAlignment = c.vertical;
    auto* texture = new engine::Texture2D;
    ASSERT_TRUE(texture->prepareFromText("Ab", s));
    int width = 0, height = 0;
    EXPECT_EQ(static_cast<testsupport::RecordingTexture2D*>(texture->gpuTexture())->levels.back(),
              deviceBitmap("Ab", s, c.code, width, height))
        << std::hex << c.code;
    texture->dropReference();
  }
}

TEST_F(Texture2DFromText, ContentScaleMultipliesSizeDimensionsAndStroke)
{
  engine::SystemFontStyle s = style();
  s.dimensions = {100.0f, 30.0f};
  s.strokeEnabled = true;
  s.strokeSize = 1.5f;
  // Must be set before the preparation, which multiplies the style: font size 20 becomes 40, the
  // box 200 x 60 and the stroke 3.
  engine::Texture2D::assignContentScaleFactor(2.0f);
  auto* texture = new engine::Texture2D;
  ASSERT_TRUE(texture->prepareFromText("Scaled", s));
  EXPECT_EQ(texture->pixelWidth(), 200);
  EXPECT_EQ(texture->pixelHeight(), 60);
  // Size in points divides the scale out again: 200 / 2 = 100.
  EXPECT_EQ(texture->sizeInPoints().width, 100.0f);
  // The device call knows no content scale, so the style is doubled by hand for the comparison.
  engine::SystemFontStyle doubled = s;
  doubled.fontSize = 40;
  doubled.dimensions = {200.0f, 60.0f};
  doubled.strokeSize = 3.0f;
  int width = 0, height = 0;
  EXPECT_EQ(static_cast<testsupport::RecordingTexture2D*>(texture->gpuTexture())->levels.back(),
            deviceBitmap("Scaled", doubled, 0x13, width, height));
  texture->dropReference();
}

TEST_F(Texture2DFromText, TheDefaultPixelFormatIsTheUploadFormat)
{
  // Text is rendered at four bytes a pixel and converted before upload; RGBA4444 takes 16 bits,
  // hence the factor 2 in the size check below.
  engine::Texture2D::chooseDefaultPixelFormat(be::PixelFormat::RGBA4444);
  auto* texture = new engine::Texture2D;
  ASSERT_TRUE(texture->prepareFromText("Four", style()));
  EXPECT_EQ(texture->readPixelFormat(), be::PixelFormat::RGBA4444);
  EXPECT_EQ(texture->bitsPerPixel(), 16);
  const auto& level = static_cast<testsupport::RecordingTexture2D*>(texture->gpuTexture())->levels.back();
  EXPECT_EQ(level.size(),
            std::size_t(texture->pixelWidth()) * static_cast<std::size_t>(texture->pixelHeight()) * 2);
  texture->dropReference();
}

TEST_F(Texture2DFromText, TextsAndStylesWithoutABitmapAreRefused)
{
  engine::SystemFontStyle badVertical = style();
  // Unlike an unknown horizontal value, which counts as right, an unknown vertical one refuses the
  // whole preparation.
  badVertical.verticalAlignment = static_cast<engine::TextVAlignment>(5);
  engine::SystemFontStyle noSize = style();
  noSize.fontSize = 0;
  // The last text is a lone 0xFF byte, which never occurs in valid UTF-8.
  const struct
  {
    const char* text;
    engine::SystemFontStyle s;
  } cases[] = {{nullptr, style()}, {"", style()}, {"Ab", badVertical}, {"Ab", noSize}, {"\xff", style()}};
  for (const auto& c : cases)
  {
    auto* texture = new engine::Texture2D;
    device.log().clear();
    EXPECT_FALSE(texture->prepareFromText(c.text, c.s));
    // The refusal has to come before any upload and leave the size at 0.
    EXPECT_TRUE(device.log().named("uploadLevel").empty());
    EXPECT_EQ(texture->pixelWidth(), 0);
    texture->dropReference();
  }
}

} // namespace
