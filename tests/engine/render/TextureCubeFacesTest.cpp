// Cube-texture faces read through the image layer: the formats a face may have, the files it may
// not, and cube textures that find their faces in files when no other decoder is assigned.
#include "engine/device/FileUtilsApple.h"
#include "engine/device/image/Image.h"
#include "engine/render/TextureCube.h"
#include "tests/engine/device/image/ImageFixtures.h"
#include "tests/engine/runtime/DirectorTestSupport.h"
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>

namespace
{

using engine::TextureCube;
using engine::backend::PixelFormat;
using imagefixtures::Bytes;

void writeBytes(const std::string& path, const Bytes& bytes)
{
  std::ofstream(path, std::ios::binary)
      .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

Bytes pngOf(int colourType, int width, int height, const Bytes& rows)
{
  imagefixtures::PngSpec png;
  png.width = width;
  png.height = height;
  png.colourType = colourType;
  png.rows = rows;
  return imagefixtures::encodePng(png);
}

class CubeFaceFilesTest : public ::testing::Test
{
protected:
  void SetUp() override
  {
    engine::FileUtils::destroyShared();
    engine::FileUtilsApple::installShared();
  }
  void TearDown() override { engine::FileUtils::destroyShared(); }

  std::string write(const std::string& name, const Bytes& bytes)
  {
    writeBytes(folder.path(name), bytes);
    return folder.path(name);
  }

  testsupport::TempFolder folder;
};

TEST_F(CubeFaceFilesTest, FacesKeepTheirPixelsTopRowFirstWithOrWithoutAlpha)
{
  struct Case
  {
    const char* name;
    Bytes file;
    PixelFormat format;
    Bytes pixels;
  };
  // Two pixels wide, two high: the top row red then green, the bottom row blue then white.
  const Case cases[] = {
      {"RGBA PNG",
       pngOf(PNG_COLOR_TYPE_RGB_ALPHA, 2, 2,
             {255, 0, 0, 255, 0, 255, 0, 255, 0, 0, 255, 255, 255, 255, 255, 255}),
       PixelFormat::RGBA8888,
       {255, 0, 0, 255, 0, 255, 0, 255, 0, 0, 255, 255, 255, 255, 255, 255}},
      {"RGB PNG",
       pngOf(PNG_COLOR_TYPE_RGB, 2, 2, {255, 0, 0, 0, 255, 0, 0, 0, 255, 255, 255, 255}),
       PixelFormat::RGB888,
       {255, 0, 0, 0, 255, 0, 0, 0, 255, 255, 255, 255}},
  };
  for (const Case& c : cases)
  {
    TextureCube::FaceImage face;
    ASSERT_TRUE(TextureCube::decodeFaceFile(write("face.png", c.file), face)) << c.name;
    EXPECT_EQ(face.width, 2) << c.name;
    EXPECT_EQ(face.height, 2) << c.name;
    EXPECT_EQ(face.format, c.format) << c.name;
    EXPECT_EQ(face.bytes, c.pixels) << c.name;
  }

  // A JPEG face has no alpha: three bytes a pixel.
  TextureCube::FaceImage face;
  ASSERT_TRUE(TextureCube::decodeFaceFile(
      write("face.jpg", imagefixtures::encodeJpeg(8, 8, 3, Bytes(8 * 8 * 3, 128))), face));
  EXPECT_EQ(face.format, PixelFormat::RGB888);
  EXPECT_EQ(face.bytes.size(), 8u * 8u * 3u);
}

TEST_F(CubeFaceFilesTest, FilesACubeFaceCannotTakeAreRefused)
{
  struct Case
  {
    const char* name;
    std::string path;
  };
  const Case cases[] = {
      {"no such file", folder.path("missing.png")},
      {"not an image", write("text.png", Bytes{'n', 'o', 't', ' ', 'a', 'n', ' ', 'i', 'm', 'a', 'g', 'e'})},
      {"grey", write("grey.png", pngOf(PNG_COLOR_TYPE_GRAY, 2, 2, {1, 2, 3, 4}))},
      {"grey with alpha", write("greyalpha.png", pngOf(PNG_COLOR_TYPE_GRAY_ALPHA, 1, 1, {9, 200}))},
  };
  for (const Case& c : cases)
  {
    TextureCube::FaceImage face;
    EXPECT_FALSE(TextureCube::decodeFaceFile(c.path, face)) << c.name;
    EXPECT_TRUE(face.bytes.empty()) << c.name;
  }

  // On a device that keeps S3TC compressed, a DDS face is refused like the others, not thrown over.
  const engine::ImageDeviceSupport before = engine::Image::readDeviceSupport();
  engine::ImageDeviceSupport s3tc;
  s3tc.s3tc = true;
  engine::Image::assignDeviceSupport(s3tc);
  TextureCube::FaceImage face;
  EXPECT_FALSE(
      TextureCube::decodeFaceFile(write("face.dds", imagefixtures::dds(4, 4, 1, "DXT1", Bytes(8, 0))), face));
  engine::Image::assignDeviceSupport(before);
}

// The program never assigns a decoder: cubes read their faces through the image layer.
class CubeFromFacesTest : public testsupport::DirectorFixture
{
protected:
  void SetUp() override
  {
    engine::FileUtils::destroyShared();
    engine::FileUtilsApple::installShared();
    DirectorFixture::SetUp();
  }
  void TearDown() override
  {
    TextureCube::assignFaceDecoder(nullptr);
    DirectorFixture::TearDown();
    engine::FileUtils::destroyShared();
  }

  TextureCube::Paths writeFaces(int firstWidth)
  {
    TextureCube::Paths paths;
    for (std::size_t i = 0; i < paths.size(); ++i)
    {
      const int width = i == 0 ? firstWidth : 4;
      paths[i] = folder.path("face" + std::to_string(i) + ".png");
      writeBytes(paths[i],
                 imagefixtures::encodeRgbaPng(width, 4, Bytes(static_cast<std::size_t>(width) * 4 * 4, 90)));
    }
    return paths;
  }

  testsupport::TempFolder folder;
};

TEST_F(CubeFromFacesTest, ACubeReadsItsSixFacesFromFiles)
{
  TextureCube* cube = TextureCube::make(writeFaces(4));
  ASSERT_NE(cube, nullptr);
  EXPECT_EQ((*device)->log->count("uploadFace"), 6u);

  // The faces' sizes still decide: a first face that is not square makes no cube.
  EXPECT_EQ(TextureCube::make(writeFaces(8)), nullptr);
}

TEST_F(CubeFromFacesTest, AnAssignedDecoderReadsTheFacesUntilItIsTakenAway)
{
  const TextureCube::Paths paths = writeFaces(4);
  int asked = 0;
  TextureCube::assignFaceDecoder(
      [&asked](const std::string&, TextureCube::FaceImage&)
      {
        ++asked;
        return false;
      });
  EXPECT_EQ(TextureCube::make(paths), nullptr);
  EXPECT_EQ(asked, 1);

  TextureCube::assignFaceDecoder(nullptr);
  EXPECT_NE(TextureCube::make(paths), nullptr);
  EXPECT_EQ(asked, 1);
}

} // namespace
