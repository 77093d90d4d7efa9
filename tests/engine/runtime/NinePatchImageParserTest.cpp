#include "engine/runtime/NinePatchImageParser.h"
#include "engine/device/image/Image.h"
#include "tests/engine/runtime/DirectorTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace engine
{
namespace
{

// A transparent RGBA image with opaque marks at the given pixels.
class MarkedImage
{
public:
  MarkedImage(int w, int h) : width(w), height(h), rgba(static_cast<std::size_t>(w * h * 4), 0) {}
  MarkedImage& mark(int x, int y, unsigned char alpha = 255)
  {
    rgba[static_cast<std::size_t>((y * width + x) * 4 + 3)] = alpha;
    return *this;
  }
  MarkedImage& row(int y, int fromX, int toX, unsigned char alpha = 255)
  {
    for (int x = fromX; x <= toX; ++x)
      mark(x, y, alpha);
    return *this;
  }
  MarkedImage& column(int x, int fromY, int toY, unsigned char alpha = 255)
  {
    for (int y = fromY; y <= toY; ++y)
      mark(x, y, alpha);
    return *this;
  }
  Image& decoded()
  {
    image = std::make_shared<Image>();
    EXPECT_TRUE(
        image->loadFromRawRgba(rgba.data(), static_cast<std::int64_t>(rgba.size()), width, height, 8, false));
    return *image;
  }

private:
  int width;
  int height;
  std::vector<unsigned char> rgba;
  std::shared_ptr<Image> image;
};

Box2F insetsOf(Image& image, const Box2F& frame, bool rotated)
{
  return NinePatchImageParser(&image, frame, rotated).readCapInsets();
}

void expectBox(const Box2F& actual, const Box2F& expected, const std::string& what)
{
  EXPECT_TRUE(actual.nearlyEqual(expected)) << what << ": got " << actual.origin.x << ", " << actual.origin.y
                                            << ", " << actual.size.width << ", " << actual.size.height;
}

TEST(NinePatchImageParserTest, NinePatchNames)
{
  const std::pair<const char*, bool> cases[] = {
      {"a.9.png", true},       {"ui/button.9.png", true}, {".9.png", false},           {"button.png", false},
      {"button.9.PNG", false}, {"BUTTON.9.PNG", false},   {"button.9.png.bak", false}, {"", false},
  };
  for (const auto& [name, expected] : cases)
  {
    EXPECT_EQ(NinePatchImageParser::isNinePatchFileName(name), expected) << name;
  }
}

TEST(NinePatchImageParserTest, InsetsOfUprightAndTurnedFrames)
{
  struct Case
  {
    const char* what;
    MarkedImage image;
    Box2F frame;
    bool rotated;
    Box2F insets;
  };
  Case cases[] = {
      {"marks at columns 3-6 and rows 2-7", MarkedImage(10, 10).row(0, 3, 6).column(0, 2, 7),
       Box2F(0, 0, 10, 10), false, Box2F(3, 2, 4, 6)},
      {"no marks", MarkedImage(10, 10), Box2F(0, 0, 10, 10), false, Box2F()},
      // The horizontal mark runs to the last pixel: its end stays 0, so the width is minus its start.
      {"a mark to the last pixel", MarkedImage(10, 10).row(0, 5, 9).column(0, 2, 7), Box2F(0, 0, 10, 10),
       false, Box2F(5, 2, -5, 6)},
      // A change between two non-zero alphas moves the start; only a change to 0 ends the walk.
      {"a change of non-zero alpha", MarkedImage(10, 10).row(0, 2, 3, 100).row(0, 4, 6, 255).column(0, 1, 2),
       Box2F(0, 0, 10, 10), false, Box2F(4, 1, 3, 2)},
      // A frame away from the origin scans its own top row and left column.
      {"an offset frame", MarkedImage(20, 20).row(5, 9, 10).column(7, 8, 12), Box2F(7, 5, 8, 10), false,
       Box2F(2, 3, 2, 5)},
      // 12 x 8 stored on its side at (12, 0): its top row runs down column 19 and its left column
      // along row 0 from right to left.
      {"a turned frame", MarkedImage(32, 32).row(0, 14, 16).column(19, 3, 8), Box2F(12, 0, 12, 8), true,
       Box2F(3, 3, 6, 3)},
      {"fractions cut toward zero", MarkedImage(10, 10).row(0, 3, 6).column(0, 2, 7),
       Box2F(0.9f, 0.5f, 10.7f, 10.2f), false, Box2F(3, 2, 4, 6)},
      // A side under one pixel scans nothing; the other side still scans (row 0 is marked, so
      // the left column's walk ends at row 1).
      {"a side under one pixel", MarkedImage(4, 4).row(0, 0, 3), Box2F(0, 0, 0.5f, 4), false,
       Box2F(0, 0, 0, 1)},
  };
  for (Case& c : cases)
  {
    expectBox(insetsOf(c.image.decoded(), c.frame, c.rotated), c.insets, c.what);
  }
}

TEST(NinePatchImageParserTest, OneParserServesEachFrameOfASheetInTurn)
{
  // Three 8 x 8 frames side by side, each with marks of its own.
  MarkedImage sheet(24, 8);
  sheet.row(0, 2, 3).column(0, 1, 5);
  sheet.row(0, 9, 14).column(8, 3, 4);
  sheet.row(0, 17, 17).column(16, 6, 6);
  Image& image = sheet.decoded();
  NinePatchImageParser parser;
  EXPECT_TRUE(parser.readCapInsets().nearlyEqual(Box2F())) << "no image yet";
  const Box2F expected[] = {Box2F(2, 1, 2, 5), Box2F(1, 3, 6, 2), Box2F(1, 6, 1, 1)};
  for (int i = 0; i < 3; ++i)
  {
    parser.assignFrameInfo(&image, Box2F(static_cast<float>(8 * i), 0, 8, 8), false);
    expectBox(parser.readCapInsets(), expected[i], "frame " + std::to_string(i));
  }
}

TEST(NinePatchImageParserTest, FramesReachingOutsideTheImageAreNotRead)
{
  MarkedImage marked(16, 16);
  marked.row(0, 3, 6).column(0, 2, 7);
  Image& image = marked.decoded();
  const float huge = 3.0e9f;
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const std::pair<const char*, Box2F> cases[] = {
      {"past the right edge", Box2F(10, 0, 10, 10)},
      {"past the bottom", Box2F(0, 10, 10, 10)},
      {"a flat frame below the last row", Box2F(0, 16, 10, 0)},
      {"a thin frame right of the last column", Box2F(16, 0, 0, 10)},
      {"a negative origin", Box2F(-2, 0, 10, 10)},
      {"a huge size", Box2F(0, 0, huge, huge)},
      {"a huge origin", Box2F(huge, huge, 4, 4)},
      {"not a number", Box2F(nan, 0, 4, 4)},
  };
  for (const auto& [what, frame] : cases)
  {
    for (const bool rotated : {false, true})
    {
      testing::internal::CaptureStdout();
      expectBox(insetsOf(image, frame, rotated), Box2F(), what);
      const std::string log = testing::internal::GetCapturedStdout();
      if (!std::isnan(frame.origin.x) && frame.size.width < huge && frame.origin.x < huge)
      {
        EXPECT_NE(log.find("reaches outside the 16x16 image"), std::string::npos) << what << log;
      }
    }
  }
  Image empty;
  expectBox(insetsOf(empty, Box2F(0, 0, 4, 4), false), Box2F(), "an image without pixels");
}

// Frames from a damaged sheet: whatever the numbers, the scans stay inside the image's bytes (the
// sanitizer reports any read outside) and refused frames give no insets.
TEST(NinePatchImageParserTest, SeededFramesNeverReadOutsideTheImage)
{
  MarkedImage marked(12, 9);
  marked.row(0, 2, 5).column(0, 1, 6).column(11, 2, 3);
  Image& image = marked.decoded();
  std::uint32_t seed = 977u;
  auto next = [&seed]
  {
    seed = seed * 1664525u + 1013904223u;
    return seed >> 8;
  };
  const float values[] = {0, 1, 2, 5, 8, 9, 11, 12, 13, -1, -0.5f, 0.5f, 11.9f, 1e10f, -1e10f};
  NinePatchImageParser parser;
  testing::internal::CaptureStdout();
  for (int round = 0; round < 3000; ++round)
  {
    const Box2F frame(values[next() % 15], values[next() % 15], values[next() % 15], values[next() % 15]);
    parser.assignFrameInfo(&image, frame, next() % 2 == 0);
    const Box2F insets = parser.readCapInsets();
    EXPECT_TRUE(std::fabs(insets.origin.x) <= 12 && std::fabs(insets.origin.y) <= 13 &&
                std::fabs(insets.size.width) <= 13 && std::fabs(insets.size.height) <= 13);
  }
  testing::internal::GetCapturedStdout();
}

class NinePatchImageParserScaleTest : public testsupport::DirectorFixture
{
};

TEST_F(NinePatchImageParserScaleTest, InsetsAreInPoints)
{
  MarkedImage marked(10, 10);
  marked.row(0, 3, 6).column(0, 2, 7);
  director->assignContentScale(2.0f);
  expectBox(insetsOf(marked.decoded(), Box2F(0, 0, 10, 10), false), Box2F(1.5f, 1, 2, 3), "content scale 2");
}

} // namespace
} // namespace engine
