/*
 * Feeds image files, built in memory or read from fixtures, to one loader and checks the format,
 * bytes, levels and refusals that result. A typical test builds a file, loads it into an Image,
 * then reads the pixels back or looks for a line in the refusal log. Device support and the
 * refusal sink are process-wide state, so scoped objects set them and put them back or clear them
 * on exit; they must be alive before the load they are meant to affect. With no support assigned,
 * compressed formats go through the software decoders, and with it they stay compressed, which is
 * why several tests load the same file under both settings. The last test cuts and mutates samples
 * of these formats under both settings.
 */
#include "engine/device/image/Image.h"
#include "engine/foundation/DataRefusalLog.h"
#include "engine/foundation/LoadBudget.h"
#include "tests/engine/device/image/ImageFixtures.h"
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <stdexcept>

namespace engine
{
namespace
{

using namespace imagefixtures;
using backend::PixelFormat;

// Collects the refusal lines logged while it is alive. The sink holds a pointer to this object, so
// it must not be copied or moved. The destructor installs an empty sink, not the one that was
// there before, so two of these should not overlap.
struct RefusalLines
{
  RefusalLines()
  {
    engineutil::assignDataRefusalSink([this](const std::string& line) { lines.push_back(line); });
  }
  ~RefusalLines() { engineutil::assignDataRefusalSink({}); }
  bool mention(const std::string& text) const
  {
    // A substring search, so a test can quote the stable part of a message and leave out the
    // numbers around it.
    for (const std::string& line : lines)
      if (line.find(text) != std::string::npos)
        return true;
    return false;
  }
  std::vector<std::string> lines;
};

// Device support for the length of a test.
struct ScopedSupport
{
  // The old support is read in the initialiser list, before the body overwrites it. Read any
  // later, it would be the new value and the destructor would restore nothing.
  explicit ScopedSupport(ImageDeviceSupport support) : previous(Image::readDeviceSupport())
  {
    Image::assignDeviceSupport(support);
  }
  ~ScopedSupport() { Image::assignDeviceSupport(previous); }
  ImageDeviceSupport previous;
};

ImageDeviceSupport allCompressed()
{
  ImageDeviceSupport support;
  support.pvrtc = support.etc1 = support.s3tc = support.atitc = support.bgra8888 = true;
  return support;
}

// Copies the bytes out so that a whole image can be compared with one expectation, and so that the
// copy outlives a later load into the same image.
Bytes pixelsOf(const Image& image)
{
  return Bytes(image.readData(), image.readData() + image.readDataLength());
}

bool load(Image& image, const Bytes& bytes)
{
  return image.loadFromMemory(bytes.data(), static_cast<std::int64_t>(bytes.size()));
}

// A 2 x 1 picture: index 0 is opaque white, index 1 is red with alpha 128. The two entries show
// that premultiplying leaves an opaque pixel alone and scales a translucent one.
Bytes palettePng()
{
  PngSpec spec;
  spec.width = 2;
  spec.height = 1;
  spec.colourType = PNG_COLOR_TYPE_PALETTE;
  spec.palette = {{255, 255, 255}, {255, 0, 0}};
  spec.transparency = {255, 128};
  spec.rows = {0, 1};
  return encodePng(spec);
}

TEST(Image, PalettePngWithTransparencyBecomesPremultipliedRgba)
{
  Image image;
  ASSERT_TRUE(load(image, palettePng()));
  EXPECT_EQ(image.readFileKind(), Image::Format::Png);
  EXPECT_EQ(image.readPixelFormat(), PixelFormat::RGBA8888);
  EXPECT_TRUE(image.hasPremultipliedAlpha());
  // The second pixel is red 255 scaled by alpha: 255 x 128 / 255 = 128. The alpha byte itself
  // stays 128.
  EXPECT_EQ(pixelsOf(image), (Bytes{255, 255, 255, 255, 128, 0, 0, 128}));
  EXPECT_EQ(image.bitsPerPixel(), 32);
  EXPECT_TRUE(image.hasAlpha());
}

TEST(Image, PngColourTypesGiveTheirFormats)
{
  struct Case
  {
    const char* name;
    int colourType;
    int bitDepth;
    Bytes rows;
    PixelFormat format;
    Bytes pixels;
  };
  // Each row describes two pixels. Sixteen-bit grey keeps the high byte of each big-endian sample,
  // so AB CD becomes AB. In the 1-bit case 0x80 is binary 10 followed by padding, giving 255 and
  // then 0. Grey 200 with alpha 100 stays 200, where premultiplying would have lowered it.
  const Case cases[] = {
      {"16-bit grey strips to I8",
       PNG_COLOR_TYPE_GRAY,
       16,
       {0xAB, 0xCD, 0x12, 0x34},
       PixelFormat::I8,
       {0xAB, 0x12}},
      {"1-bit grey expands to 8 bits", PNG_COLOR_TYPE_GRAY, 1, {0x80}, PixelFormat::I8, {255, 0}},
      {"RGB", PNG_COLOR_TYPE_RGB, 8, {1, 2, 3, 4, 5, 6}, PixelFormat::RGB888, {1, 2, 3, 4, 5, 6}},
      {"grey with alpha is not premultiplied",
       PNG_COLOR_TYPE_GRAY_ALPHA,
       8,
       {200, 100, 50, 0},
       PixelFormat::AI88,
       {200, 100, 50, 0}},
  };
  for (const Case& c : cases)
  {
    PngSpec spec;
    spec.width = 2;
    spec.height = 1;
    spec.colourType = c.colourType;
    spec.bitDepth = c.bitDepth;
    spec.rows = c.rows;
    Image image;
    ASSERT_TRUE(load(image, encodePng(spec))) << c.name;
    EXPECT_EQ(image.readPixelFormat(), c.format) << c.name;
    EXPECT_EQ(pixelsOf(image), c.pixels) << c.name;
    EXPECT_FALSE(image.hasPremultipliedAlpha()) << c.name;
  }
}

TEST(Image, TruncatedPngFailsThroughTheReadCallbackAndTheImageStaysUsable)
{
  const Bytes png = encodeRgbaPng(8, 8, Bytes(8 * 8 * 4, 77));
  RefusalLines lines;
  Image image;
  // The closing IEND chunk takes 12 bytes, so dropping 20 also removes the CRC of the image data
  // and its last 4 bytes. The header still parses, and the decoder runs out of input only while
  // reading pixels.
  EXPECT_FALSE(load(image, Bytes(png.begin(), png.end() - 20)));
  EXPECT_TRUE(lines.mention("pngReaderCallback failed"));
  EXPECT_EQ(image.readData(), nullptr);
  // The same object is used again on purpose: a failure inside the PNG reader must leave no state
  // that spoils the next load.
  ASSERT_TRUE(load(image, png));
  EXPECT_EQ(image.readWidth(), 8);
}

TEST(Image, PngHeaderClaimingFarMorePixelsThanTheFileCanHoldIsRefused)
{
  Bytes png = encodeRgbaPng(1, 1, {1, 2, 3, 4});
  // IHDR width and height (big-endian at 16 and 20) raised to 60000 x 60000; the CRC is fixed up.
  for (int at : {16, 20})
  {
    png[at] = 0;
    png[at + 1] = 0;
    png[at + 2] = 0xEA;
    png[at + 3] = 0x60;
  }
  // A PNG chunk's CRC covers its type and data but not its length: 4 + 13 = 17 bytes from offset
  // 12, stored at 12 + 17 = 29. With a stale CRC the file would be turned down as damaged and the
  // size check would never be reached.
  const uLong crc = crc32(crc32(0, nullptr, 0), png.data() + 12, 17);
  for (int i = 0; i < 4; ++i)
    png[29 + i] = static_cast<unsigned char>(crc >> (24 - 8 * i));
  RefusalLines lines;
  Image image;
  EXPECT_FALSE(load(image, png));
  EXPECT_TRUE(lines.mention("refused"));
}

// Images in the gzip wrapper whose headers claim 4 GiB: the wrapper packs padding to nothing, so the
// claim is measured against the image data that yields pixels, and every allocation is charged to
// the load's budget before it is made.
TEST(Image, WrappedImagesClaimingGigabytesAreRefusedBeforeAllocating)
{
  // A 65536 x 16384 RGBA header over one tiny image-data chunk, padded by a 5 MB ancillary chunk.
  Bytes png = encodeRgbaPng(1, 1, {1, 2, 3, 4});
  // 65536 x 16384 x 4 bytes is exactly 2 to the power 32, a product that becomes 0 in 32-bit
  // arithmetic. The expected message quotes 4294967296, so the size has to be worked out in a
  // wider type.
  const std::uint32_t sides[] = {65536, 16384};
  for (int side = 0; side < 2; ++side)
  {
    for (int i = 0; i < 4; ++i)
      png[16 + 4 * side + i] = static_cast<unsigned char>(sides[side] >> (24 - 8 * i));
  }
  const uLong headerCrc = crc32(crc32(0, nullptr, 0), png.data() + 12, 17);
  for (int i = 0; i < 4; ++i)
    png[29 + i] = static_cast<unsigned char>(headerCrc >> (24 - 8 * i));
  const std::uint32_t padding = 5u << 20;
  // A chunk starts with its length, big-endian, then its type. The lower-case first letter marks
  // it as ancillary, so a decoder that does not know it may skip it instead of failing.
  Bytes chunk = {static_cast<unsigned char>(padding >> 24),
                 static_cast<unsigned char>(padding >> 16),
                 static_cast<unsigned char>(padding >> 8),
                 static_cast<unsigned char>(padding),
                 'p',
                 'A',
                 'D',
                 'd'};
  chunk.resize(chunk.size() + padding, 0);
  // Starts at offset 4 to leave out the length field, hence the 4 type bytes on top of the
  // padding. It must run before the CRC bytes are appended to the chunk.
  const uLong paddingCrc = crc32(crc32(0, nullptr, 0), chunk.data() + 4, padding + 4);
  for (int i = 0; i < 4; ++i)
    chunk.push_back(static_cast<unsigned char>(paddingCrc >> (24 - 8 * i)));
  // Offset 33 is the end of the header chunk: 8 signature bytes plus 25 for IHDR (length 4, type
  // 4, data 13, CRC 4). IHDR has to stay first, so the padding goes right behind it.
  png.insert(png.begin() + 33, chunk.begin(), chunk.end());

  // A 16384 x 16384 run-length TGA at 32 bits (1 GiB) whose runs do fill every pixel.
  Bytes tga(18, 0);
  // Type 10 is run-length coded true colour. Width and height are little-endian, so 00 40 reads as
  // 0x4000 = 16384.
  tga[2] = 10;
  tga[12] = 0;
  tga[13] = 0x40;
  tga[14] = 0;
  tga[15] = 0x40;
  tga[16] = 32;
  // A packet byte of 0xFF has the run bit set and a count of 127 + 1 = 128 pixels. The picture
  // therefore needs 268435456 / 128 = 2097152 packets of 5 bytes, about 10 MB before wrapping. As
  // the runs really fill the picture, only the load budget can stop it.
  const std::size_t runs = (std::size_t{16384} * 16384) / 128;
  const unsigned char run[5] = {0xFF, 1, 2, 3, 4};
  tga.resize(18 + runs * 5);
  for (std::size_t i = 0; i < runs; ++i)
  {
    std::memcpy(tga.data() + 18 + i * 5, run, 5);
  }

  struct Case
  {
    const char* what;
    Bytes file;
    std::vector<std::string> refusal;
  };
  // The PNG message is given in two parts because the byte count between them depends on the
  // compressed data. The TGA limit is taken from LoadLimits, so the test follows a change of the
  // default.
  const Case cases[] = {
      {"PNG",
       gzipWrap(png),
       {"PNG: 65536 x 16384 claims 4294967296 bytes from ", " bytes of image data, refused"}},
      {"TGA",
       gzipWrap(tga),
       {"Load budget: 'image data' takes the load past its " + std::to_string(engine::LoadLimits().bytes) +
        " bytes; refused"}},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.what);
    // Guards the premise of the test: the wrapped file must stay small while its header claims
    // gigabytes. If the padding stopped packing well, the refusal would prove much less.
    ASSERT_LT(c.file.size(), 200000u);
    RefusalLines lines;
    Image image;
    EXPECT_FALSE(load(image, c.file));
    for (const std::string& part : c.refusal)
    {
      EXPECT_TRUE(lines.mention(part)) << (lines.lines.empty() ? "" : lines.lines[0]);
    }
    // The image stays usable.
    EXPECT_TRUE(load(image, gzipWrap(encodeRgbaPng(1, 1, {1, 2, 3, 4}))));
  }
}

TEST(Image, JpegGreyAndColour)
{
  // 128 samples rising by 2 end at 254, so the ramp fits in a byte without wrapping round.
  Bytes grey(16 * 8);
  for (std::size_t i = 0; i < grey.size(); ++i)
    grey[i] = static_cast<unsigned char>(i * 2);
  Image greyImage;
  ASSERT_TRUE(load(greyImage, encodeJpeg(16, 8, 1, grey)));
  EXPECT_EQ(greyImage.readFileKind(), Image::Format::Jpeg);
  EXPECT_EQ(greyImage.readPixelFormat(), PixelFormat::I8);
  EXPECT_EQ(greyImage.readDataLength(), 16 * 8);
  // JPEG is lossy, so values are compared with a tolerance. Sample 20 is 40 in the source. The
  // flat colour picture below has no gradient to lose and gets a tighter bound of 4.
  EXPECT_NEAR(greyImage.readData()[20], grey[20], 6);

  Bytes colour(16 * 8 * 3);
  for (std::size_t i = 0; i < colour.size(); i += 3)
  {
    colour[i] = 200;
    colour[i + 1] = 40;
    colour[i + 2] = 90;
  }
  Image colourImage;
  ASSERT_TRUE(load(colourImage, encodeJpeg(16, 8, 3, colour)));
  EXPECT_EQ(colourImage.readPixelFormat(), PixelFormat::RGB888);
  EXPECT_EQ(colourImage.readDataLength(), 16 * 8 * 3);
  // Byte 30 is the red of pixel 10, as 10 x 3 = 30, and the next two are its green and blue.
  // Checking all three also catches swapped channels.
  EXPECT_NEAR(colourImage.readData()[30], 200, 4);
  EXPECT_NEAR(colourImage.readData()[31], 40, 4);
  EXPECT_NEAR(colourImage.readData()[32], 90, 4);
}

TEST(Image, WrappedPngDecodesLikeThePlainOne)
{
  const Bytes png = palettePng();
  for (const Bytes& wrapped : {gzipWrap(png), etzWrap(png)})
  {
    Image image;
    ASSERT_TRUE(load(image, wrapped));
    EXPECT_EQ(pixelsOf(image), (Bytes{255, 255, 255, 255, 128, 0, 0, 128}));
  }
}

TEST(Image, SignatureTest)
{
  const Bytes png = palettePng();
  // Detection has a minimum length for each format, pinned here from both sides: PNG passes at 9
  // bytes and not at 8, and the KTX file below passes at 4 and not at 3.
  EXPECT_EQ(Image::detectFormat(png.data(), 9), Image::Format::Png);
  EXPECT_EQ(Image::detectFormat(png.data(), 8), Image::Format::Unrecognised) << "8 bytes are not enough";
  Bytes webp = {'R', 'I', 'F', 'F', 0, 0, 0, 0, 'W', 'E', 'B', 'P', 0};
  EXPECT_EQ(Image::detectFormat(webp.data(), 13), Image::Format::Webp);
  Image image;
  // WebP is recognised but does not load. The file kind is set all the same, so a caller can still
  // tell what was refused.
  EXPECT_FALSE(load(image, webp));
  EXPECT_EQ(image.readFileKind(), Image::Format::Webp);
  const Bytes ktxFile = ktx(0x8C92, 4, 4, {Bytes(8, 0)});
  EXPECT_EQ(Image::detectFormat(ktxFile.data(), 4), Image::Format::Atitc);
  EXPECT_EQ(Image::detectFormat(ktxFile.data(), 3), Image::Format::Unrecognised);
}

TEST(Image, TgaDepthsAndTypes)
{
  // Builds an uncoded or run-length TGA of 2 x 1 pixels. Only the low bytes of width and height
  // are set, and the other header fields stay zero.
  auto tga = [](std::uint8_t type, std::uint8_t depth, const Bytes& pixels)
  {
    Bytes b(18, 0);
    b[2] = type;
    b[12] = 2;
    b[14] = 1;
    b[16] = depth;
    b.insert(b.end(), pixels.begin(), pixels.end());
    return b;
  };
  struct Case
  {
    const char* name;
    Bytes file;
    bool accepted;
    PixelFormat format;
  };
  // In the run-length row 0x81 means a run of 1 + 1 = 2 pixels, so one 5-byte packet fills the
  // picture. The refused rows pair a type with a depth the loader does not take, and must leave
  // the format at None.
  const Case cases[] = {
      {"16-bit", tga(2, 16, Bytes(4, 1)), true, PixelFormat::RGB5A1},
      {"24-bit", tga(2, 24, Bytes(6, 1)), true, PixelFormat::RGB888},
      {"32-bit run-length", tga(10, 32, {0x81, 1, 2, 3, 4}), true, PixelFormat::RGBA8888},
      {"8-bit grey", tga(3, 8, {9, 9}), true, PixelFormat::I8},
      {"16-bit grey", tga(3, 16, Bytes(4, 1)), false, PixelFormat::None},
      {"8-bit true colour", tga(2, 8, Bytes(2, 1)), false, PixelFormat::None},
      {"colour-mapped", tga(1, 8, Bytes(2, 1)), false, PixelFormat::None},
  };
  for (const Case& c : cases)
  {
    Image image;
    EXPECT_EQ(load(image, c.file), c.accepted) << c.name;
    EXPECT_EQ(image.readPixelFormat(), c.format) << c.name;
    if (c.accepted)
    {
      EXPECT_EQ(image.readFileKind(), Image::Format::Tga) << c.name;
      // Byte 16 of the file is its depth, so two pixels take 2 x 24 / 8 = 6 bytes at 24 bits. The
      // run-length file must report its unpacked size, 8 bytes, not the 5 that were stored.
      EXPECT_EQ(image.readDataLength(), 2 * c.file[16] / 8) << c.name;
    }
  }
}

// Files made by another program (see tests/fixtures/images/make-compressed.sh), each beside the
// pixels that program decodes from it.
Bytes imageFixture(const std::string& name)
{
  const std::string text = testsupport::readFile(std::string(TARVEL_FIXTURES_DIR) + "/images/" + name);
  return Bytes(text.begin(), text.end());
}

// 16-bit TGAs as drawing tools write them: A1 R5 G5 B5 words (alpha in the top bit, meaningful only
// when the descriptor announces an attribute bit), plain and run-length coded.
TEST(Image, SixteenBitTgaPixelsMatchAnotherDecoder)
{
  for (const char* name : {"tga16-alpha", "tga16-opaque", "tga16-alpha-rle"})
  {
    SCOPED_TRACE(name);
    const Bytes expected = imageFixture(std::string(name) + ".rgba");
    Image image;
    ASSERT_TRUE(load(image, imageFixture(std::string(name) + ".tga")));
    ASSERT_EQ(image.readPixelFormat(), PixelFormat::RGB5A1);
    // Both sizes are asserted before the loop, which indexes 4 bytes a pixel in the expected data
    // and 2 in the image and would otherwise run past a short buffer.
    ASSERT_EQ(expected.size(), static_cast<std::size_t>(image.readWidth() * image.readHeight() * 4));
    ASSERT_EQ(image.readDataLength(), image.readWidth() * image.readHeight() * 2);
    for (int i = 0; i < image.readWidth() * image.readHeight(); ++i)
    {
      // RGB5A1: red in bits 11-15, green 6-10, blue 1-5, alpha bit 0.
      const unsigned word = image.readData()[2 * i] | (image.readData()[2 * i + 1] << 8);
      // Widens 5 bits to 8 by scaling: 31 gives 255 and 16 gives 131. A decoder that repeats the
      // high bits gets 132 for 16, which is why a difference of 1 is accepted.
      const int decoded[4] = {static_cast<int>((word >> 11) & 31) * 255 / 31,
                              static_cast<int>((word >> 6) & 31) * 255 / 31,
                              static_cast<int>((word >> 1) & 31) * 255 / 31, (word & 1) != 0 ? 255 : 0};
      for (int c = 0; c < 4; ++c)
        EXPECT_NEAR(decoded[c], expected[4 * i + c], 1) << "pixel " << i << " channel " << c;
    }
  }
}

// DXT1 and DXT5 files decoded in software: every level, down to the 2x2 and 1x1 mipmaps and the
// partial blocks of a 6x6 image, against another decoder's pixels. The tolerance covers the two
// decoders' rounding: ours widens 5-bit channels by x 8 (7 short of 255 at most) and takes thirds
// as x 21 / 64 (up to 4 more); a blank or misplaced texel is off by far more.
TEST(Image, DdsLevelsDecodeLikeAnotherDecoderDownToTheSmallestMipmap)
{
  ScopedSupport support(ImageDeviceSupport{});
  struct Case
  {
    const char* name;
    int levels;
  };
  for (const Case& c : {Case{"dxt1-6x6", 1}, Case{"dxt5-2x2", 1}, Case{"dxt1-8x8-mipmaps", 4}})
  {
    SCOPED_TRACE(c.name);
    const Bytes expected = imageFixture(std::string(c.name) + ".rgba");
    Image image;
    ASSERT_TRUE(load(image, imageFixture(std::string(c.name) + ".dds")));
    ASSERT_EQ(image.readPixelFormat(), PixelFormat::RGBA8888);
    ASSERT_EQ(image.readMipmapCount(), c.levels);
    std::size_t offset = 0;
    for (int level = 0; level < c.levels; ++level)
    {
      // Halving stops at 1, as a mipmap side is never 0. For 8 x 8 the levels are 8, 4, 2 and 1
      // wide, taking 256 + 64 + 16 + 4 = 340 bytes of the expected file.
      const int w = std::max(image.readWidth() >> level, 1);
      const int h = std::max(image.readHeight() >> level, 1);
      ASSERT_EQ(image.readMipmaps()[level].length, w * h * 4);
      ASSERT_LE(offset + static_cast<std::size_t>(w * h * 4), expected.size());
      const unsigned char* pixels = image.readMipmaps()[level].address;
      for (int i = 0; i < w * h * 4; ++i)
        EXPECT_NEAR(pixels[i], expected[offset + i], 12)
            << "level " << level << " (" << w << "x" << h << ") texel " << (i / 4) % w << "," << (i / 4) / w
            << " channel " << i % 4;
      offset += static_cast<std::size_t>(w * h * 4);
    }
    // The levels must use up the expected file exactly; a remainder would mean that a level was
    // left out of the comparison.
    EXPECT_EQ(offset, expected.size());
  }
}

TEST(Image, PvrV2Pvrtc4LevelsWithAndWithoutDeviceSupport)
{
  // At 4 bits a pixel 256 x 256 takes 32768 bytes and each level a quarter of the one before,
  // until 8 x 8 reaches 32. PVRTC needs at least 2 x 2 blocks of 8 bytes, so the 4, 2 and 1 pixel
  // levels take 32 as well.
  const std::int32_t expected[] = {32768, 8192, 2048, 512, 128, 32, 32, 32, 32};
  Bytes levels;
  for (std::int32_t size : expected)
    levels.insert(levels.end(), static_cast<std::size_t>(size), 0x5A);
  const Bytes file = pvrV2(256, 256, 0x19, levels);
  {
    ScopedSupport support(allCompressed());
    Image image;
    ASSERT_TRUE(load(image, file));
    EXPECT_EQ(image.readPixelFormat(), PixelFormat::PVRTC4A);
    ASSERT_EQ(image.readMipmapCount(), 9);
    for (int i = 0; i < 9; ++i)
      EXPECT_EQ(image.readMipmaps()[i].length, expected[i]) << i;
    EXPECT_FALSE(image.isUnpacked());
  }
  {
    ScopedSupport support(ImageDeviceSupport{});
    Image image;
    ASSERT_TRUE(load(image, file));
    EXPECT_EQ(image.readPixelFormat(), PixelFormat::RGBA8888);
    ASSERT_EQ(image.readMipmapCount(), 9);
    std::int32_t side = 256;
    for (int i = 0; i < 9; ++i, side /= 2)
      EXPECT_EQ(image.readMipmaps()[i].length, side * side * 4) << i;
    EXPECT_TRUE(image.isUnpacked());
    // For PVR the image data is level 0 alone, here 262144 bytes, and the smaller levels are
    // reached only through the mipmap table. KTX files decoded in software count the levels
    // together.
    EXPECT_EQ(image.readData(), image.readMipmaps()[0].address);
    EXPECT_EQ(image.readDataLength(), 256 * 256 * 4);
  }
}

TEST(Image, PvrV2UncompressedAndRefusals)
{
  ScopedSupport support(ImageDeviceSupport{});
  Image image;
  ASSERT_TRUE(load(image, pvrV2(2, 2, 0x12, Bytes(16, 7))));
  EXPECT_EQ(image.readPixelFormat(), PixelFormat::RGBA8888);
  EXPECT_EQ(image.readMipmapCount(), 1);
  EXPECT_FALSE(load(image, pvrV2(2, 2, 0x1A, Bytes(16, 7)))) << "BGRA without device support";
  EXPECT_FALSE(load(image, pvrV2(2, 2, 0x14, Bytes(16, 7)))) << "pixel type outside the table";

  // Created after the first two refusals, so only the four loads below are counted. The bound is a
  // minimum because one refused load may log more than one line.
  RefusalLines lines;
  Bytes lying = pvrV2(2, 2, 0x12, Bytes(16, 7));
  put32(lying, 20, 1u << 30); // data length past the end
  EXPECT_FALSE(load(image, lying));
  EXPECT_FALSE(load(image, pvrV2(64, 64, 0x12, Bytes(64, 7)))) << "level larger than the data";
  EXPECT_FALSE(load(image, pvrV2(0xFFFFFFFFu, 0xFFFFFFFFu, 0x12, Bytes(64, 7)))) << "sides past any texture";
  // A 1 x 1 level takes 4 bytes and the sides cannot shrink further, so 68 bytes hold 17 whole
  // levels. That makes the level limit the reason for the refusal, not a lack of data.
  EXPECT_FALSE(load(image, pvrV2(1, 1, 0x16, Bytes(17 * 4, 7)))) << "more than 16 levels";
  EXPECT_GE(lines.lines.size(), 4u);
}

TEST(Image, PvrV3FormatsAndSubstitution)
{
  // Packs a version 3 pixel format: the channel letters go in the low 32 bits, first letter
  // lowest, and the bits per channel in the high 32 in the same order.
  auto letters = [](const char* name, std::array<int, 4> bits)
  {
    std::uint64_t code = 0;
    for (int i = 0; i < 4; ++i)
      code |= (std::uint64_t{static_cast<unsigned char>(name[i])} << (8 * i)) |
              (std::uint64_t(bits[i]) << (32 + 8 * i));
    return code;
  };
  {
    ScopedSupport support(allCompressed());
    Image image;
    EXPECT_FALSE(load(image, pvrV3(4, 4, 11, 1, Bytes(16, 0)))) << "DXT5 never loads from PVR";
    // The 0x2 argument is the header flag for premultiplied alpha. The image must take that state
    // from the file, since PVR pixels are not multiplied on loading.
    ASSERT_TRUE(load(image, pvrV3(2, 2, letters("rgba", {8, 8, 8, 8}), 1, Bytes(16, 3), 0x2, 12)));
    EXPECT_EQ(image.readPixelFormat(), PixelFormat::RGBA8888);
    EXPECT_TRUE(image.hasPremultipliedAlpha());
    EXPECT_EQ(image.readMipmaps()[0].length, 16);
    ASSERT_TRUE(load(image, pvrV3(8, 8, 6, 1, Bytes(32, 0))));
    EXPECT_EQ(image.readPixelFormat(), PixelFormat::ETC);
    EXPECT_EQ(image.readMipmaps()[0].length, 32);
  }
  {
    ScopedSupport support(ImageDeviceSupport{});
    Image image;
    ASSERT_TRUE(load(image, pvrV3(8, 8, 6, 1, Bytes(32, 0))));
    EXPECT_EQ(image.readPixelFormat(), PixelFormat::RGB888);
    EXPECT_TRUE(image.isUnpacked());
    EXPECT_EQ(image.readDataLength(), 8 * 8 * 3);
    RefusalLines lines;
    // An 8 x 8 ETC1 level is four blocks of 8 bytes, 32 in all, and only half of them are there.
    EXPECT_FALSE(load(image, pvrV3(8, 8, 6, 1, Bytes(16, 0)))) << "ETC1 blocks missing";
    Bytes lyingMetadata = pvrV3(2, 2, letters("rgba", {8, 8, 8, 8}), 1, Bytes(16, 3));
    put32(lyingMetadata, 48, 1u << 31);
    EXPECT_FALSE(load(image, lyingMetadata)) << "metadata past the end";
    EXPECT_FALSE(load(image, pvrV3(2, 2, letters("rgba", {8, 8, 8, 8}), 17, Bytes(16 * 17, 3))));
    // An exact count: each of the three refused loads logs one line, neither silent nor repeated.
    EXPECT_EQ(lines.lines.size(), 3u);
  }
}

// "rgba" 8888 as a version 3 pixel format.
constexpr std::uint64_t kPvrV3Rgba8888 = 0x0808080861626772ull;

TEST(Image, PvrtcFilesWhoseBlockGridIsNotAPowerOfTwoDecodeWithinTheirBytes)
{
  // Decoded in software (no PVRTC on the device); every block opaque red. The file holds exactly the
  // blocks its size needs, so a read past them is a read past the copied data.
  ScopedSupport support(ImageDeviceSupport{});
  const struct
  {
    std::uint32_t width, height;
    std::uint64_t format; // 2: 4 bits a pixel, 0: 2 bits
    // 4-bit blocks cover 4 x 4 pixels and 2-bit blocks 8 x 4. So 24 x 12 needs 6 x 3 = 18 blocks
    // at 4 bits but 3 x 3 = 9 at 2 bits.
    std::size_t blocks;
  } cases[] = {{12, 12, 2, 9}, {24, 12, 2, 18}, {24, 12, 0, 9}, {12, 24, 2, 18}};
  for (const auto& c : cases)
  {
    Bytes blocks(c.blocks * 8, 0);
    // The second word of a block holds its two colours, both set to opaque full red here, while
    // the first word, the modulation, stays zero. With equal colours everywhere, any blend between
    // neighbouring blocks is still red, so another value means that a wrong block was read.
    for (std::size_t i = 0; i < c.blocks; ++i)
      put32(blocks, i * 8 + 4, 0xFC00FC00u | 0x80008000u);
    Image image;
    ASSERT_TRUE(load(image, pvrV3(c.width, c.height, c.format, 1, blocks))) << c.width << "x" << c.height;
    ASSERT_EQ(image.readPixelFormat(), PixelFormat::RGBA8888);
    ASSERT_EQ(image.readDataLength(), std::int64_t{c.width} * c.height * 4);
    const Bytes pixels = pixelsOf(image);
    for (std::size_t at = 0; at < pixels.size(); at += 4)
      ASSERT_EQ((Bytes{pixels[at], pixels[at + 1], pixels[at + 2], pixels[at + 3]}), (Bytes{255, 0, 0, 255}))
          << c.width << "x" << c.height << " pixel " << at / 4;
  }
}

TEST(Image, MipmappedPvrFilesKeepEachLevelToItsOwnBytes)
{
  // Sizes and lengths differ only where ETC1 is decoded: a 1 x 1 level still takes a whole 8-byte
  // block in the file but 3 bytes as RGB. The version 2 row gives 0 levels because that builder
  // takes no count, and the loader must find both levels from the data.
  const struct
  {
    const char* name;
    bool version3;
    bool etc1;
    std::uint64_t format;
    std::uint32_t width, height, levels;
    std::vector<std::int32_t> sizes;   // bytes of each level in the file
    std::vector<std::int32_t> lengths; // the image's level lengths
  } cases[] = {
      {"RGBA ending in 1x1", true, false, kPvrV3Rgba8888, 4, 4, 3, {64, 16, 4}, {64, 16, 4}},
      {"RGBA 4x2 down to 1x1", true, false, kPvrV3Rgba8888, 4, 2, 3, {32, 8, 4}, {32, 8, 4}},
      {"version 2 RGBA ending in 1x1", false, false, 0x12, 2, 2, 0, {16, 4}, {16, 4}},
      {"ETC1 kept, levels below 8x8", true, true, 6, 16, 16, 5, {128, 32, 8, 8, 8}, {128, 32, 8, 8, 8}},
      {"ETC1 decoded, levels below 8x8",
       true,
       false,
       6,
       16,
       16,
       5,
       {128, 32, 8, 8, 8},
       {16 * 16 * 3, 8 * 8 * 3, 4 * 4 * 3, 2 * 2 * 3, 3}},
  };
  for (const auto& c : cases)
  {
    ImageDeviceSupport chosen;
    chosen.etc1 = c.etc1;
    ScopedSupport support(chosen);
    Bytes levels;
    // Fills level i with the value i + 1, so the first byte of a level shows where its address
    // points.
    for (std::size_t i = 0; i < c.sizes.size(); ++i)
      levels.insert(levels.end(), static_cast<std::size_t>(c.sizes[i]), static_cast<unsigned char>(i + 1));
    const Bytes file = c.version3 ? pvrV3(c.width, c.height, c.format, c.levels, levels)
                                  : pvrV2(c.width, c.height, static_cast<std::uint32_t>(c.format), levels);
    Image image;
    ASSERT_TRUE(load(image, file)) << c.name;
    ASSERT_EQ(image.readMipmapCount(), static_cast<std::int32_t>(c.lengths.size())) << c.name;
    for (std::size_t i = 0; i < c.lengths.size(); ++i)
    {
      EXPECT_EQ(image.readMipmaps()[i].length, c.lengths[i]) << c.name << " level " << i;
      // Only uncompressed levels are compared with their fill value; decoding ETC1 turns the fill
      // into colours.
      if (!c.etc1 && c.format != 6)
      {
        EXPECT_EQ(image.readMipmaps()[i].address[0], i + 1)
            << c.name << " level " << i << " starts on its bytes";
      }
    }
  }
  // A last level the data does not hold whole is still refused, with a line.
  ScopedSupport support(ImageDeviceSupport{});
  RefusalLines lines;
  Image image;
  // Levels 0 and 1 are whole, and the last has 3 of its 4 bytes. Levels are numbered from 0 in the
  // message, so the short one is level 2.
  EXPECT_FALSE(load(image, pvrV3(4, 4, kPvrV3Rgba8888, 3, Bytes(64 + 16 + 3, 1))));
  EXPECT_TRUE(lines.mention("level 2"));
}

TEST(Image, PkmWithAndWithoutEtc1Support)
{
  // Six rows round up to two rows of 4 x 4 blocks, so 8 x 6 takes 2 x 2 blocks, 32 bytes. Kept
  // compressed, the image reports those 32; decoded, it drops the two padding rows and reports 8 x
  // 6 x 3 = 144.
  const Bytes blocks(2 * 2 * 8, 0x11);
  {
    ScopedSupport support(allCompressed());
    Image image;
    ASSERT_TRUE(load(image, pkm(8, 6, blocks)));
    EXPECT_EQ(image.readFileKind(), Image::Format::Etc);
    EXPECT_EQ(image.readPixelFormat(), PixelFormat::ETC);
    EXPECT_EQ(image.readDataLength(), 32);
    // PKM has no mipmap table, so the count is 0, while a PVR or DDS file with a single level
    // reports 1. Code that reads level 0 must check the count first.
    EXPECT_EQ(image.readMipmapCount(), 0);
  }
  ScopedSupport support(ImageDeviceSupport{});
  Image image;
  ASSERT_TRUE(load(image, pkm(8, 6, blocks)));
  EXPECT_EQ(image.readPixelFormat(), PixelFormat::RGB888);
  EXPECT_EQ(image.readDataLength(), 8 * 6 * 3);
  RefusalLines lines;
  EXPECT_FALSE(load(image, pkm(8, 6, Bytes(24, 0))));
  EXPECT_TRUE(lines.mention("PKM"));
  Bytes padded = pkm(8, 8, blocks);
  // Byte 9 is the low byte of the big-endian encoded width. A width of 8 must be encoded as 8, and
  // detection compares the two, so the file is not even recognised as PKM.
  padded[9] = 12; // encoded width 12 for a width of 8
  EXPECT_EQ(Image::detectFormat(padded.data(), static_cast<std::int64_t>(padded.size())),
            Image::Format::Unrecognised);
}

TEST(Image, DdsLevelsWithAndWithoutS3tcSupport)
{
  {
    ScopedSupport support(allCompressed());
    Image image;
    ASSERT_TRUE(load(image, dds(8, 8, 0, "DXT1", Bytes(32, 0))));
    EXPECT_EQ(image.readMipmapCount(), 1) << "mipmap count 0 gives one level";
    EXPECT_EQ(image.readPixelFormat(), PixelFormat::DXT1);
    EXPECT_EQ(image.readMipmaps()[0].length, 32);
    // Kept compressed, the image still answers for its format rather than throwing.
    EXPECT_EQ(image.bitsPerPixel(), 4);
    EXPECT_TRUE(image.isCompressed());
    EXPECT_TRUE(image.hasAlpha());
    // DXT5 blocks take 16 bytes. The 8 x 8 level has four of them, and the 4, 2 and 1 pixel levels
    // one each.
    ASSERT_TRUE(load(image, dds(8, 8, 4, "DXT5", Bytes(64 + 16 + 16 + 16, 0))));
    EXPECT_EQ(image.readMipmapCount(), 4);
    EXPECT_EQ(image.readMipmaps()[3].length, 16);
  }
  ScopedSupport support(ImageDeviceSupport{});
  Image image;
  Bytes levels;
  for (int i = 0; i < 16 * 16; ++i)
  {
    // Both end colours are 0xF800, stored low byte first: red at 31 and nothing else in 5-6-5
    // bits. All indices are 0, so the block is plain red.
    const Bytes block = {0x00, 0xF8, 0x00, 0xF8, 0, 0, 0, 0}; // red
    levels.insert(levels.end(), block.begin(), block.end());
  }
  ASSERT_TRUE(load(image, dds(64, 64, 1, "DXT1", levels)));
  EXPECT_EQ(image.readPixelFormat(), PixelFormat::RGBA8888);
  EXPECT_EQ(image.readDataLength(), 64 * 64 * 4);
  EXPECT_EQ(image.readMipmaps()[0].length, 64 * 64 * 4);
  // The red of the bottom right pixel, which shows that the last block was written to its place.
  // The decoder widens 31 as 31 x 8 = 248, not 255.
  EXPECT_EQ(image.readData()[4 * (63 * 64 + 63)], 248);
  RefusalLines lines;
  EXPECT_FALSE(load(image, dds(64, 64, 1, "DXT1", Bytes(100, 0)))) << "blocks missing";
  EXPECT_FALSE(load(image, dds(64, 64, 1, "DXT2", levels))) << "unknown block code";
  EXPECT_FALSE(load(image, dds(64, 64, 40, "DXT1", levels))) << "more than 16 levels";
  EXPECT_EQ(lines.lines.size(), 3u);
}

TEST(Image, KtxAtcLevels)
{
  const Bytes file = ktx(0x8C92, 32, 32, {Bytes(512, 0), Bytes(128, 0)});
  {
    ScopedSupport support(allCompressed());
    Image image;
    ASSERT_TRUE(load(image, file));
    EXPECT_EQ(image.readPixelFormat(), PixelFormat::ATC_RGB);
    ASSERT_EQ(image.readMipmapCount(), 2);
    EXPECT_EQ(image.readMipmaps()[0].length, 512);
    EXPECT_EQ(image.readMipmaps()[1].length, 128);
    // Kept compressed, the levels stay where the KTX file has them, and each level there is
    // preceded by a 4-byte size. The second therefore starts 4 bytes after the end of the first.
    EXPECT_EQ(image.readMipmaps()[1].address - image.readMipmaps()[0].address, 512 + 4);
  }
  ScopedSupport support(ImageDeviceSupport{});
  Image image;
  ASSERT_TRUE(load(image, file));
  EXPECT_EQ(image.readPixelFormat(), PixelFormat::RGBA8888);
  EXPECT_EQ(image.readMipmaps()[1].length, 16 * 16 * 4);
  // Decoded levels count together: (1024 + 256) x 4 = 5120 bytes, not only the first level.
  EXPECT_EQ(image.readDataLength(), (32 * 32 + 16 * 16) * 4);
  RefusalLines lines;
  EXPECT_FALSE(load(image, ktx(0x8C92, 32, 32, {Bytes(100, 0)})));
  Bytes keyValues = file;
  // Offset 60 holds the length of the key and value data. Added to the 64-byte header in 32 bits,
  // this value would wrap to 48 and look harmless, so the bounds check must not overflow.
  put32(keyValues, 60, 0xFFFFFFF0u);
  EXPECT_FALSE(load(image, keyValues));
  EXPECT_EQ(lines.lines.size(), 2u);
}

TEST(Image, RawRgba)
{
  Image image;
  // A zero width is refused even though the buffer is not empty. The next call has a valid size
  // but 4 bytes where 8 are needed.
  EXPECT_FALSE(image.loadFromRawRgba(Bytes(4).data(), 4, 0, 1, 8, false));
  EXPECT_FALSE(image.loadFromRawRgba(Bytes(4).data(), 4, 2, 1, 8, false)) << "fewer bytes than 2 x 1 x 4";
  ASSERT_TRUE(image.loadFromRawRgba(Bytes(8, 9).data(), 8, 2, 1, 8, true));
  EXPECT_EQ(image.readPixelFormat(), PixelFormat::RGBA8888);
  EXPECT_TRUE(image.hasPremultipliedAlpha());
  EXPECT_EQ(image.readDataLength(), 8);
}

// Every reader gets its fixtures cut at every length and mutated; nothing may crash, read out of
// bounds or allocate without bound, and whatever is accepted must describe bytes it holds.
TEST(Image, CorruptedFilesAreRefusedOrReadWithinBounds)
{
  Bytes rgb(8 * 8 * 3);
  for (std::size_t i = 0; i < rgb.size(); ++i)
    rgb[i] = static_cast<unsigned char>(i * 7);
  Bytes dxtLevels(64 + 16 + 16 + 16, 0x33);
  const std::vector<Bytes> samples = {
      palettePng(),
      encodeRgbaPng(4, 4, Bytes(64, 200)),
      encodeJpeg(8, 8, 3, rgb, 80),
      gzipWrap(palettePng()),
      etzWrap(palettePng()),
      pvrV2(8, 8, 0x19, Bytes(32, 0x44)),
      pvrV2(4, 4, 0x12, Bytes(64 + 16 + 4, 0x44)),
      pvrV3(8, 8, 6, 1, Bytes(32, 0x21), 0, 4),
      pvrV3(8, 8, 2, 2, Bytes(64, 0x21)),
      pkm(8, 6, Bytes(32, 0x11)),
      dds(8, 8, 4, "DXT5", dxtLevels),
      ktx(0x87EE, 8, 8, {Bytes(64, 0x12), Bytes(16, 0x13)}),
  };
  // Takes in the many lines that the refused inputs log; nothing is asserted about them.
  RefusalLines quiet;
  // A fixed seed, so a failing mutation comes back on the next run. Adding, removing or reordering
  // samples shifts the sequence for those that follow.
  std::mt19937 random(99);
  // Loads one input under the given support and reads back what was accepted. A refusal is a good
  // result too; the test fails only through a crash, an escaping exception or a memory checker
  // reporting a bad read.
  auto exercise = [](const Bytes& bytes, const ImageDeviceSupport& support)
  {
    ScopedSupport scoped(support);
    Image image;
    if (image.loadFromMemory(bytes.data(), static_cast<std::int64_t>(bytes.size())))
    {
      // Touch every byte the image claims to hold.
      unsigned sum = 0;
      for (std::int64_t i = 0; i < image.readDataLength(); ++i)
        sum += image.readData()[i];
      for (int level = 0; level < image.readMipmapCount(); ++level)
        for (std::int32_t i = 0; i < image.readMipmaps()[level].length; ++i)
          sum += image.readMipmaps()[level].address[i];
      (void)sum;
    }
  };
  for (const Bytes& sample : samples)
  {
    // The two settings take different paths: without support the blocks go through the software
    // decoders, with it they are kept and only the level table is built.
    for (const ImageDeviceSupport& support : {ImageDeviceSupport{}, allCompressed()})
    {
      // Starts with an empty input and stops one short of the whole file at the latest. Samples
      // over 400 bytes are cut at every third length to keep the run short.
      for (std::size_t cut = 0; cut<sample.size(); cut += sample.size()> 400 ? 3 : 1)
        exercise(Bytes(sample.begin(), sample.begin() + static_cast<std::ptrdiff_t>(cut)), support);
      for (int round = 0; round < 80; ++round)
      {
        Bytes mutated = sample;
        // Even rounds aim at the first 72 bytes, where sizes, counts and offsets sit, and odd
        // rounds at the whole file. Combined with the switch below, bit flips and runs of FF hit
        // the start, while zeros and the FF 7F pattern can land anywhere.
        const std::size_t at =
            random() % std::min<std::size_t>(mutated.size(), round % 2 == 0 ? 72 : mutated.size());
        switch (round % 4)
        {
        case 0:
          mutated[at] ^= static_cast<unsigned char>(1u << (random() % 8));
          break;
        case 1:
          for (std::size_t i = at; i < std::min(at + 4, mutated.size()); ++i)
            mutated[i] = 0;
          break;
        case 2:
          for (std::size_t i = at; i < std::min(at + 4, mutated.size()); ++i)
            mutated[i] = 0xFF;
          break;
        default:
          // Read as a little-endian word this is 0x7F7F7FFF, a huge size that is still positive
          // when signed, so a test for negative values does not catch it. The min keeps the run
          // inside the file when it starts near the end.
          for (std::size_t i = at; i < std::min(at + 4, mutated.size()); ++i)
            mutated[i] = i == at ? 0xFF : 0x7F;
        }
        exercise(mutated, support);
      }
    }
  }
}

} // namespace
} // namespace engine
