/*
 * Checks the translation between GL blend numbers and backend blend factors, and the writing of
 * RGBA pixels to PNG files, both from memory and from a drawn frame. Written pictures are decoded
 * again with readPng, so the tests compare pixels and not compressed bytes. The frame test has to
 * request its capture while the frame is open, because the result is delivered when the frame
 * closes.
 */
#include "engine/foundation/graphics/BlendFactorMapping.h"
#include "engine/foundation/graphics/ScreenCapture.h"

#include "tests/engine/render/backend/GLDrawKit.h"
#include "tests/support/TempFolder.h"

#include <png.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace
{

using engine::backend::BlendFactor;
using namespace engine::engineutil;

TEST(BlendFactorMappingTest, GlNumbersMapToBackendFactorsAndBack)
{
  // The way back has its own column because the mapping is not a perfect round trip: 0x8003 reads
  // as ConstantAlpha, which is written as 1.
  const struct
  {
    int gl;
    BlendFactor factor;
    int backToGl;
  } cases[] = {
      {0, BlendFactor::Zero, 0},
      {1, BlendFactor::One, 1},
      {0x300, BlendFactor::SourceColour, 0x300},
      {0x301, BlendFactor::OneMinusSourceColour, 0x301},
      {0x302, BlendFactor::SourceAlpha, 0x302},
      {0x303, BlendFactor::OneMinusSourceAlpha, 0x303},
      {0x304, BlendFactor::DestinationAlpha, 0x304},
      {0x305, BlendFactor::OneMinusDestinationAlpha, 0x305},
      {0x306, BlendFactor::DestinationColour, 0x306},
      {0x307, BlendFactor::OneMinusDestinationColour, 0x307},
      {0x308, BlendFactor::SourceAlphaSaturate, 0x308},
      // Constant alpha reads in but writes back as one.
      {0x8003, BlendFactor::ConstantAlpha, 1},
      {0x8004, BlendFactor::OneMinusConstantAlpha, 1},
      {0x8005, BlendFactor::BlendColour, 0x8005},
  };
  for (const auto& c : cases)
  {
    EXPECT_EQ(glBlendFactorToBackend(c.gl), c.factor) << std::hex << c.gl;
    EXPECT_EQ(backendBlendFactorToGL(c.factor), c.backToGl) << std::hex << c.gl;
  }
  // Unknown numbers fall back to One. Several sit right beside accepted ones: 2 after 1, 0x309
  // after 0x308, and 0x8002 before 0x8003.
  for (const int unknown : {0x8001, 0x8002, 2, -1, 0x309, 0x10000})
  {
    EXPECT_EQ(glBlendFactorToBackend(unknown), BlendFactor::One) << std::hex << unknown;
  }
  // Integers forced into the enum must also get a defined answer, the same 1 that stands for One.
  EXPECT_EQ(backendBlendFactorToGL(static_cast<BlendFactor>(14)), 1);
  EXPECT_EQ(backendBlendFactorToGL(static_cast<BlendFactor>(-1)), 1);
}

// The RGBA pixels of a PNG file, top row first; empty when it cannot be read.
std::vector<unsigned char> readPng(const std::string& path, std::int32_t& width, std::int32_t& height)
{
  // libpng expects the structure zeroed and its version set before the read begins. Width and
  // height are written only on success, so callers start them at 0.
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  if (png_image_begin_read_from_file(&image, path.c_str()) == 0)
  {
    return {};
  }
  // The format has to be chosen before PNG_IMAGE_SIZE, which depends on it: RGBA takes 4 bytes a
  // pixel, so 3 x 2 pixels need 24 bytes.
  image.format = PNG_FORMAT_RGBA;
  std::vector<unsigned char> pixels(PNG_IMAGE_SIZE(image));
  // A row stride of 0 means tightly packed rows from the top down. No background colour is needed
  // because the format keeps alpha.
  if (png_image_finish_read(&image, nullptr, pixels.data(), 0, nullptr) == 0)
  {
    png_image_free(&image);
    return {};
  }
  width = static_cast<std::int32_t>(image.width);
  height = static_cast<std::int32_t>(image.height);
  return pixels;
}

TEST(ScreenCaptureTest, CapturedPixelsAreWrittenAsAPngTopRowFirst)
{
  testsupport::TempFolder folder;
  // 3 x 2: a red, green, blue top row over a half-transparent white, black, grey row.
  const std::vector<unsigned char> pixels = {255, 0,   0,   255, 0, 255, 0, 255, 0,   0,   255, 255,
                                             255, 255, 255, 128, 0, 0,   0, 255, 100, 100, 100, 255};
  const std::string path = folder.path("shot.png");
  ASSERT_TRUE(writeCapturedImage(pixels.data(), 3, 2, path));
  std::int32_t width = 0;
  std::int32_t height = 0;
  // The two rows differ, so a flipped picture would fail, and the white pixel with alpha 128 shows
  // that colour is not multiplied by alpha.
  EXPECT_EQ(readPng(path, width, height), pixels);
  EXPECT_EQ(width, 3);
  EXPECT_EQ(height, 2);
}

TEST(ScreenCaptureTest, AFailedWriteLeavesNothingNewAndAnOlderFileAsItWas)
{
  testsupport::TempFolder folder;
  const unsigned char pixel[4] = {1, 2, 3, 4};
  const std::string older = folder.writeFile("older.png", "older");
  // In turn: no pixels, zero width, negative height, an empty path, and a parent folder that does
  // not exist. The first three aim at the existing file, which must keep its contents.
  EXPECT_FALSE(writeCapturedImage(nullptr, 1, 1, older));
  EXPECT_FALSE(writeCapturedImage(pixel, 0, 1, older));
  EXPECT_FALSE(writeCapturedImage(pixel, 1, -1, older));
  EXPECT_FALSE(writeCapturedImage(pixel, 1, 1, ""));
  EXPECT_FALSE(writeCapturedImage(pixel, 1, 1, folder.path("missing/folder/shot.png")));
  EXPECT_EQ(folder.readFile("older.png"), "older");
  std::vector<std::string> entries;
  // Listing the folder also catches a temporary file left behind under another name.
  for (const auto& entry : std::filesystem::directory_iterator(folder.root()))
  {
    entries.push_back(entry.path().filename().string());
  }
  EXPECT_EQ(entries, std::vector<std::string>{"older.png"});
}

TEST(ScreenCaptureTest, TheFrameBufferIsCapturedIntoAPngFile)
{
  TARVEL_REQUIRE_GL();
  gltest::DrawKit kit(64);
  ASSERT_TRUE(kit.ready());
  kit.openFrame();
  // A red square in the top-left quarter on a blue background.
  kit.draw(kit.pass(false, false, {0, 0, 1, 1}), gltest::DrawState{}, {-1, 0, 0, 1}, 0.5f, {1, 0, 0, 1});
  std::filesystem::create_directories("pictures");
  const std::string path = "pictures/screen-capture.png";
  // A picture from an earlier run must not pass for this one's result.
  std::filesystem::remove(path);
  bool called = false;
  bool saved = false;
  // The callback refers to locals of this test, which works because it has run by the time
  // closeFrame returns.
  captureFrameToFile(*kit.commandBuffer, path,
                     [&](bool succeeded, const std::string& savedPath)
                     {
                       called = true;
                       saved = succeeded;
                       EXPECT_EQ(savedPath, path);
                     });
  // The read-back arrives once the frame has been drawn.
  EXPECT_FALSE(called);
  kit.commandBuffer->closeFrame();
  ASSERT_TRUE(called);
  ASSERT_TRUE(saved);
  std::int32_t width = 0;
  std::int32_t height = 0;
  const std::vector<unsigned char> pixels = readPng(path, width, height);
  ASSERT_EQ(width, 64);
  ASSERT_EQ(height, 64);
  const testsupport::Frame frame{pixels, width, height};
  // The frame is 64 pixels wide and high, so the quarters meet at 32 and each gets one sample. A
  // picture stored bottom row first would have its red at (10, 50).
  EXPECT_TRUE(frame.pixelIs(10, 10, {255, 0, 0, 255}));
  EXPECT_TRUE(frame.pixelIs(50, 10, {0, 0, 255, 255}));
  EXPECT_TRUE(frame.pixelIs(10, 50, {0, 0, 255, 255}));
  EXPECT_TRUE(frame.pixelIs(50, 50, {0, 0, 255, 255}));
}

} // namespace
