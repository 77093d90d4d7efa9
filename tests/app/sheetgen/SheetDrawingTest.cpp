/*
 * Places frames on a page, draws them and writes whole sheets, then compares the results with
 * expected positions, bytes and files. Placement fills in each frame's x and y, and drawing reads
 * them, so the cases that draw without placing set the position by hand or leave it at its
 * default. Solid frames serve most cases, because a sample taken anywhere inside them gives one
 * known colour. The writer is judged from its output alone: the PNG is decoded and the property
 * list parsed again, and the two must agree pixel by pixel.
 */
#include "app/sheetgen/SheetDrawing.h"

#include "platform/foundation/PropertyList.h"
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>
#include <png.h>

#include <cstdio>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

namespace
{

using platform::foundation::PlistObject;
using platform::foundation::PropertyList;
using sheetgen::Colour;
using sheetgen::Frame;
using sheetgen::PageLayout;

// The shader ignores its coordinates and holds the colour by value, so every sample is alike and
// averaging cannot shift an opaque colour.
Frame solidFrame(const std::string& name, int width, int height, Colour colour,
                 std::vector<std::string> aliases = {})
{
  return Frame(
      name, width, height, [colour](float, float) { return colour; }, std::move(aliases));
}

struct DecodedPng
{
  // The size stays zero when decoding fails, so a check on the width also catches an unreadable
  // file.
  int width = 0;
  int height = 0;
  std::vector<std::uint8_t> rgba;

  Colour at(int x, int y) const
  {
    // Pixels lie row by row, four bytes each, with no padding: in a page 64 wide, (3, 2) starts at
    // byte (2 * 64 + 3) * 4 = 524. Nothing checks the range, so callers must keep x and y inside
    // the page.
    const std::uint8_t* p = &rgba[(static_cast<std::size_t>(y) * width + x) * 4];
    return {p[0], p[1], p[2], p[3]};
  }
};

DecodedPng readPng(const std::filesystem::path& path)
{
  // The simplified libpng interface needs a zeroed struct with its version set before the first
  // call.
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  DecodedPng decoded;
  if (png_image_begin_read_from_file(&image, path.c_str()) == 0)
    return decoded;
  // The format must be chosen before the buffer is sized, because PNG_IMAGE_SIZE works from it.
  // RGBA gives four bytes per pixel whatever the file itself stores.
  image.format = PNG_FORMAT_RGBA;
  decoded.rgba.resize(PNG_IMAGE_SIZE(image));
  // A row stride of 0 means tightly packed rows, which is the layout that at() relies on.
  if (png_image_finish_read(&image, nullptr, decoded.rgba.data(), 0, nullptr) == 0)
    return {};
  decoded.width = static_cast<int>(image.width);
  decoded.height = static_cast<int>(image.height);
  return decoded;
}

// "{{x,y},{w,h}}" or "{w,h}" as its numbers.
std::vector<int> numbersIn(const std::string& text)
{
  std::vector<int> numbers;
  std::string digits;
  // The added brace ends a run of digits that reaches the end of the text, which would otherwise
  // be lost. "{{3,4},{20,10}}" gives 3, 4, 20, 10. Signs and points only separate digits, so "-3"
  // reads as 3 and "1.5" as 1 and 5.
  for (const char c : text + "}")
  {
    if (c >= '0' && c <= '9')
      digits += c;
    else if (!digits.empty())
    {
      numbers.push_back(std::stoi(digits));
      digits.clear();
    }
  }
  return numbers;
}

bool sameColour(Colour a, Colour b)
{
  return a.r == b.r && a.g == b.g && a.b == b.b && a.a == b.a;
}

class SheetDrawingTest : public ::testing::Test
{
protected:
  // Must stay declared before folder, whose initialiser calls temp.root(). The "out" folder is
  // only named here and not created, so a successful write shows that the writer makes its own
  // folders.
  testsupport::TempFolder temp{"sheetdrawing"};
  const std::filesystem::path folder = temp.root() / "out";
};

// Frames of mixed sizes, enough to need several shelves on the narrower pages.
std::vector<Frame> mixedFrames()
{
  std::vector<Frame> frames;
  // The set includes a single pixel, a long flat strip and two frames of equal size.
  const int sizes[][2] = {{30, 10}, {50, 40}, {12, 12}, {100, 7}, {64, 56},
                          {1, 1},   {40, 40}, {17, 19}, {64, 56}};
  int k = 0;
  for (const auto& size : sizes)
    frames.push_back(solidFrame("f" + std::to_string(k++), size[0], size[1], {1, 2, 3, 255}));
  return frames;
}

TEST(SheetLayoutTest, FramesLieApartAndInsideThePage)
{
  // With a gap of 2 the 100-pixel strip needs 2 + 100 + 2 = 104, so the last layout leaves it no
  // pixel to spare.
  const PageLayout layouts[] = {
      {128, 2, false}, {128, 4, true}, {256, 2, true}, {1024, 1, false}, {104, 2, false}};
  for (const PageLayout& layout : layouts)
  {
    SCOPED_TRACE("width " + std::to_string(layout.width) + ", gap " + std::to_string(layout.gap));
    // Placement writes into the frames, so each layout starts from a fresh set.
    std::vector<Frame> frames = mixedFrames();
    const int height = sheetgen::placeFrames(frames, layout);
    ASSERT_GT(height, 0);
    int bottom = 0;
    for (std::size_t i = 0; i < frames.size(); ++i)
    {
      const Frame& a = frames[i];
      // The gap is owed to the page's edges as well as to the neighbours.
      EXPECT_GE(a.x, layout.gap) << a.name;
      EXPECT_GE(a.y, layout.gap) << a.name;
      EXPECT_LE(a.x + a.width + layout.gap, layout.width) << a.name;
      EXPECT_LE(a.y + a.height + layout.gap, height) << a.name;
      bottom = std::max(bottom, a.y + a.height);
      for (std::size_t j = i + 1; j < frames.size(); ++j)
      {
        const Frame& b = frames[j];
        // Being apart along one axis is enough. With a gap of 2, a frame at x = 2 that is 30 wide
        // allows a neighbour beside it from x = 34 on.
        const bool apart = a.x + a.width + layout.gap <= b.x || b.x + b.width + layout.gap <= a.x ||
                           a.y + a.height + layout.gap <= b.y || b.y + b.height + layout.gap <= a.y;
        EXPECT_TRUE(apart) << a.name << " and " << b.name << " lie closer than the gap";
      }
    }
    if (layout.powerOfTwoHeight)
    {
      // A power of two has a single bit set, so 128 & 127 is 0. Zero would pass as well, but the
      // assertion above has ruled it out.
      EXPECT_EQ(height & (height - 1), 0) << height;
      // Half the height must be too small. If the frames and the gap need 102 rows, 128 passes
      // because 64 < 102, and 256 fails because 128 is not.
      EXPECT_LT(height / 2, bottom + layout.gap) << "no larger than it needs";
    }
    else
    {
      EXPECT_EQ(height, bottom + layout.gap);
    }
  }
}

TEST(SheetLayoutTest, RefusesFramesThatCannotBePlaced)
{
  // On a page of 128 with gaps of 2 the widest frame that fits is 124, so 125 is the first width
  // to be refused.
  const struct
  {
    const char* what;
    int width;
    int height;
  } cases[] = {{"wider than the page with its gaps", 125, 4}, {"no width", 0, 4}, {"no height", 4, 0}};
  for (const auto& c : cases)
  {
    // The good frame comes first, so a single bad one must make the whole set fail with height 0.
    std::vector<Frame> frames = {solidFrame("ok", 8, 8, {}), solidFrame("bad", c.width, c.height, {})};
    EXPECT_EQ(sheetgen::placeFrames(frames, {128, 2, false}), 0) << c.what;
  }
}

TEST(SheetDrawFrameTest, EdgesKeepTheirColourAndFadeOnlyInCoverage)
{
  // Red over the left half of each pixel column 0, clear elsewhere.
  Frame half("half", 2, 1,
             [](float x, float) {
               // The coordinates count pixels, not fractions of the frame: x < 0.5 cuts pixel 0 in
               // half, although the frame is two pixels wide.
               return x < 0.5f ? Colour{200, 40, 20, 255} : sheetgen::clearColour;
             });
  std::vector<std::uint8_t> page(2 * 4, 0);
  sheetgen::drawFrame(half, page, 2);
  // The colour comes from the covered samples alone. If the clear ones took part, the red would be
  // pulled away from 200, and sprites would get an off-colour rim.
  EXPECT_EQ(page[0], 200);
  EXPECT_EQ(page[1], 40);
  EXPECT_EQ(page[2], 20);
  // Half of 255 is 127.5, which is expected rounded up.
  EXPECT_EQ(page[3], 128) << "half the samples covered";
  EXPECT_EQ(page[7], 0) << "nothing covered";
}

TEST(SheetDrawFrameTest, OneSampleTakesTheShadersColourAsItIs)
{
  // A fog frame's clear pixels still carry the haze's colour, and maps must not be blended.
  const Colour haze{215, 215, 225, 0};
  for (const int samples : {1, 4})
  {
    Frame frame("fog", 1, 1, [haze](float, float) { return haze; });
    frame.samples = samples;
    // The page starts at 9 rather than 0, so a pixel that drawing left untouched would fail both
    // expectations.
    std::vector<std::uint8_t> page(4, 9);
    sheetgen::drawFrame(frame, page, 1);
    // A single sample is stored unchanged, colour bytes included, even at alpha 0. With four
    // samples nothing is covered, so there is no colour to average and the pixel becomes all zero.
    const Colour expected = samples == 1 ? haze : Colour{0, 0, 0, 0};
    EXPECT_TRUE(sameColour({page[0], page[1], page[2], page[3]}, expected)) << samples << " samples";
  }
}

TEST(SheetDrawFrameTest, DrawsAtTheFramesPlaceOnly)
{
  Frame frame = solidFrame("dot", 2, 1, {10, 20, 30, 255});
  frame.x = 1;
  frame.y = 2;
  std::vector<std::uint8_t> page(4 * 4 * 4, 0);
  sheetgen::drawFrame(frame, page, 4);
  // The whole page is scanned, so stray writes show too. The frame covers (1, 2) and (2, 2), and
  // the first of these has its alpha at byte (2 * 4 + 1) * 4 + 3 = 39.
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 4; ++x)
      EXPECT_EQ(page[(y * 4 + x) * 4 + 3], (y == 2 && (x == 1 || x == 2)) ? 255 : 0) << x << "," << y;
}

TEST_F(SheetDrawingTest, WrittenSheetNamesEveryFrameWhereItIsDrawn)
{
  // Opaque and unlike the three frame colours, so uncovered pixels can be told from drawn ones.
  const Colour background{0, 0, 0, 255};
  const std::map<std::string, Colour> colours = {{"sheet/red.png", {220, 30, 30, 255}},
                                                 {"sheet/green.png", {30, 200, 40, 255}},
                                                 {"blue.png", {20, 40, 210, 255}}};
  std::vector<Frame> frames = {solidFrame("sheet/red.png", 20, 10, colours.at("sheet/red.png")),
                               solidFrame("sheet/green.png", 40, 30, colours.at("sheet/green.png"),
                                          {"sheet/green-a.png", "sheet/green-b.png"}),
                               solidFrame("blue.png", 50, 5, colours.at("blue.png"))};
  // No two of these frames fit side by side on 64 pixels: even the narrowest pair needs 20 + 40
  // plus three gaps of 3, which is 69. The sheet therefore has to use several rows.
  ASSERT_TRUE(sheetgen::writeSheet(folder / "sub", "list", "page", frames, {64, 3, true, background}));

  const DecodedPng page = readPng(folder / "sub" / "page.png");
  ASSERT_EQ(page.width, 64);
  ASSERT_GT(page.height, 0);
  EXPECT_EQ(page.height & (page.height - 1), 0);
  const std::optional<PlistObject> plist =
      PropertyList::readFromFile((folder / "sub" / "list.plist").string());
  // The references below point into this value, so it must be present and must outlive them.
  ASSERT_TRUE(plist.has_value());
  const auto& root = plist->dictionaryValue();
  const auto& metadata = root.at("metadata").dictionaryValue();
  EXPECT_EQ(metadata.at("format").integerValue(), 3) << "the format that carries aliases";
  EXPECT_EQ(metadata.at("textureFileName").stringValue(), "page.png");
  EXPECT_EQ(numbersIn(metadata.at("size").stringValue()), (std::vector<int>{page.width, page.height}));

  const auto& listed = root.at("frames").dictionaryValue();
  // Only real frames get an entry. The two aliases of the green frame must not add any.
  ASSERT_EQ(listed.size(), colours.size());
  // Marks each pixel claimed by a listed rectangle, so the last loop can demand background
  // everywhere else.
  std::vector<bool> covered(static_cast<std::size_t>(page.width) * page.height, false);
  for (const auto& [name, colour] : colours)
  {
    SCOPED_TRACE(name);
    const auto& entry = listed.at(name).dictionaryValue();
    const std::vector<int> rect = numbersIn(entry.at("textureRect").stringValue());
    ASSERT_EQ(rect.size(), 4u);
    EXPECT_EQ(numbersIn(entry.at("spriteSize").stringValue()), (std::vector<int>{rect[2], rect[3]}));
    EXPECT_EQ(numbersIn(entry.at("spriteSourceSize").stringValue()), (std::vector<int>{rect[2], rect[3]}));
    EXPECT_FALSE(entry.at("textureRotated").booleanValue());
    // These bounds guard the loop below, where neither the page nor the coverage is range-checked.
    ASSERT_LE(rect[0] + rect[2], page.width);
    ASSERT_LE(rect[1] + rect[3], page.height);
    for (int y = rect[1]; y < rect[1] + rect[3]; ++y)
    {
      for (int x = rect[0]; x < rect[0] + rect[2]; ++x)
      {
        ASSERT_TRUE(sameColour(page.at(x, y), colour)) << x << "," << y;
        covered[static_cast<std::size_t>(y) * page.width + x] = true;
      }
    }
  }
  const auto& aliases = listed.at("sheet/green.png").dictionaryValue().at("aliases").arrayValue();
  ASSERT_EQ(aliases.size(), 2u);
  EXPECT_EQ(aliases[0].stringValue(), "sheet/green-a.png");
  EXPECT_EQ(aliases[1].stringValue(), "sheet/green-b.png");
  // A frame without aliases still carries the key, with an empty array.
  EXPECT_TRUE(listed.at("blue.png").dictionaryValue().at("aliases").arrayValue().empty());
  for (int y = 0; y < page.height; ++y)
  {
    for (int x = 0; x < page.width; ++x)
    {
      // What remains is the gaps, the margins and the rows added to reach a power of two.
      if (!covered[static_cast<std::size_t>(y) * page.width + x])
      {
        ASSERT_TRUE(sameColour(page.at(x, y), background)) << "between frames at " << x << "," << y;
      }
    }
  }
}

TEST_F(SheetDrawingTest, RefusesANameGivenTwiceAndWritesNothing)
{
  const struct
  {
    const char* what;
    std::vector<Frame> frames;
  } cases[] = {
      {"two frames", {solidFrame("a.png", 4, 4, {}), solidFrame("a.png", 4, 4, {})}},
      {"an alias of a frame's name",
       {solidFrame("a.png", 4, 4, {}), solidFrame("b.png", 4, 4, {}, {"a.png"})}},
      {"a frame named as an earlier alias",
       {solidFrame("a.png", 4, 4, {}, {"b.png"}), solidFrame("b.png", 4, 4, {})}},
      {"one alias twice", {solidFrame("a.png", 4, 4, {}, {"c.png", "c.png"})}},
      {"a frame that does not fit", {solidFrame("a.png", 4, 4, {}), solidFrame("wide.png", 200, 4, {})}},
      {"no frames", {}},
  };
  // The cases share one folder, so a file left behind by one would also fail those after it.
  for (const auto& c : cases)
  {
    EXPECT_FALSE(sheetgen::writeSheet(folder, "list", "page", c.frames, {64})) << c.what;
    EXPECT_FALSE(std::filesystem::exists(folder / "page.png")) << c.what;
    EXPECT_FALSE(std::filesystem::exists(folder / "list.plist")) << c.what;
  }
}

TEST_F(SheetDrawingTest, ReportsAFolderItCannotWriteInto)
{
  std::filesystem::create_directories(folder);
  // A regular file stands where a folder is needed, and no folder can be made beneath it, whatever
  // rights the test runs with.
  std::FILE* blocker = std::fopen((folder / "file").c_str(), "w");
  ASSERT_NE(blocker, nullptr);
  std::fclose(blocker);
  EXPECT_FALSE(
      sheetgen::writeSheet(folder / "file" / "sub", "list", "page", {solidFrame("a.png", 4, 4, {})}, {64}));
}

TEST(SheetNumberTest, PadsToTheWidthAndNeverCuts)
{
  // The digit count is a minimum: 5 in four digits gains three zeros, while 123 in two keeps all
  // its digits.
  const struct
  {
    int value;
    int digits;
    const char* text;
  } cases[] = {{7, 2, "07"}, {12, 2, "12"}, {123, 2, "123"}, {5, 4, "0005"}, {0, 3, "000"}};
  for (const auto& c : cases)
    EXPECT_EQ(sheetgen::paddedNumber(c.value, c.digits), c.text);
}

} // namespace
