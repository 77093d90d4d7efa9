/*
 * Checks the parsers that turn text into floats, integer lists, brace-enclosed pairs, points,
 * sizes and rectangles. Most tests run a table of inputs, with the text itself as the failure
 * message. The number and geometry parsers have no error result: bad input reads as zero or as a
 * shorter list, and only the pair splitter returns a success flag.
 */
#include "engine/foundation/TextParsing.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

namespace
{

using engine::engineutil::parseFloatBounded;
using engine::engineutil::parseIntegerList;

TEST(TextParsingTest, BoundedFloatKeepsSevenDigitsAfterThePoint)
{
  EXPECT_EQ(parseFloatBounded(nullptr), 0.0);
  EXPECT_EQ(parseFloatBounded(""), 0.0);
  EXPECT_EQ(parseFloatBounded("  2.5xyz"), 2.5);
  EXPECT_EQ(parseFloatBounded("-7"), -7.0);
  // The text is cut after the seventh decimal, which drops the exponent too: the result is
  // 1.2345678, not 123456.789. "1e3" has no point and keeps its exponent.
  EXPECT_EQ(parseFloatBounded("1.23456789e5"), 1.2345678);
  // Digits are cut, not rounded; rounding would give 3.1415927.
  EXPECT_EQ(parseFloatBounded("3.14159265358979"), 3.1415926);
  EXPECT_EQ(parseFloatBounded("1e3"), 1000.0);
  EXPECT_EQ(parseFloatBounded("abc"), 0.0);
}

TEST(TextParsingTest, BoundedFloatReadsAtMost255Characters)
{
  // Even 300 ones make a finite double, near 1.1e299, so the comparison can tell it from the cut
  // value near 1.1e254.
  const std::string digits(300, '1');
  const std::string first255 = digits.substr(0, 255);
  EXPECT_EQ(parseFloatBounded(digits.c_str()), std::atof(first255.c_str()));
  // A point beyond the cut no longer matters.
  const std::string late = std::string(254, '2') + ".99";
  EXPECT_EQ(parseFloatBounded(late.c_str()), std::atof((std::string(254, '2') + ".").c_str()));
}

TEST(TextParsingTest, IntegerListStopsAtTheFirstNonSpaceSeparator)
{
  struct Case
  {
    const char* text;
    std::vector<std::int32_t> numbers;
  };
  // Numbers too large for 32 bits wrap instead of ending the list: 3000000000 - 4294967296 =
  // -1294967296. The twenty-digit number exceeds 64 bits as well and reads as -1, and parsing
  // still goes on to the 1 after it.
  const std::vector<Case> cases = {
      {"1 2 3", {1, 2, 3}},
      {"1,2", {1}},
      {"  -4\n5\t6 x 7", {-4, 5, 6}},
      {"", {}},
      {"x 1", {}},
      {"3000000000", {static_cast<std::int32_t>(3000000000u)}},
      {"99999999999999999999 1", {-1, 1}},
  };
  for (const Case& c : cases)
  {
    EXPECT_EQ(parseIntegerList(c.text), c.numbers) << c.text;
  }
  EXPECT_LT(parseIntegerList("3000000000")[0], 0);
}

TEST(TextParsingTest, BracedPairNeedsTwoNonEmptyPieces)
{
  struct Case
  {
    const char* text;
    bool ok;
    std::vector<std::string> pieces;
  };
  // Text outside the braces is ignored, but spaces inside them stay in the pieces. A second
  // opening brace or a third piece refuses the whole text.
  const std::vector<Case> cases = {
      {"{1,2}", true, {"1", "2"}},
      {"x{ a , b }y", true, {" a ", " b "}},
      {"", false, {}},
      {"{}", false, {}},
      {"1,2", false, {}},
      {"}1,2{", false, {}},
      {"{1,2,3}", false, {}},
      {"{,2}", false, {}},
      {"{1,}", false, {}},
      {"{1}", false, {}},
      {"{{1,2}", false, {}},
  };
  for (const Case& c : cases)
  {
    std::vector<std::string> pieces;
    EXPECT_EQ(engine::splitBracedPair(c.text, pieces), c.ok) << c.text;
    EXPECT_EQ(pieces, c.pieces) << c.text;
  }

  // A refused pair with the wrong number of pieces empties what the caller passed in.
  std::vector<std::string> stale = {"old"};
  EXPECT_FALSE(engine::splitBracedPair("{1,2,3}", stale));
  EXPECT_TRUE(stale.empty());
}

TEST(TextParsingTest, PointAndSizeTexts)
{
  struct Case
  {
    const char* text;
    float first;
    float second;
  };
  // A refused pair zeroes both numbers, so "{1,2,3}" does not keep its 1. "{a,b}" has two pieces
  // but no digits, and so ends at zero as well.
  const std::vector<Case> cases = {
      {"{1,2}", 1.0f, 2.0f},   {"{ 1 ,2}", 1.0f, 2.0f}, {"{1.5,-2.25}", 1.5f, -2.25f},
      {"{1,2,3}", 0.0f, 0.0f}, {"{,2}", 0.0f, 0.0f},    {"1,2", 0.0f, 0.0f},
      {"", 0.0f, 0.0f},        {"{a,b}", 0.0f, 0.0f},
  };
  for (const Case& c : cases)
  {
    const engine::Vector2F point = engine::parsePointText(c.text);
    EXPECT_EQ(point.x, c.first) << c.text;
    EXPECT_EQ(point.y, c.second) << c.text;
    const engine::Extent2F size = engine::parseSizeText(c.text);
    EXPECT_EQ(size.width, c.first) << c.text;
    EXPECT_EQ(size.height, c.second) << c.text;
  }
}

TEST(TextParsingTest, RectangleTexts)
{
  struct Case
  {
    const char* text;
    float x, y, width, height;
  };
  // One bad part zeroes the whole rectangle: in "{{1,2},{3}}" the valid origin is lost too. Both
  // outer braces and the comma between the pairs are required, while text after the closing braces
  // is ignored.
  const std::vector<Case> cases = {
      {"{{1,2},{3,4}}", 1, 2, 3, 4},
      {"{{1, 2},{3, 4}}", 1, 2, 3, 4},
      {"{{-1.5,0},{64,32.25}}", -1.5f, 0, 64, 32.25f},
      {"{{1,2},{3,4}}trailing}", 1, 2, 3, 4},
      {"{1,2,3,4}", 0, 0, 0, 0},
      {"{{1,2},{3}}", 0, 0, 0, 0},
      {"{{1,2}{3,4}}", 0, 0, 0, 0},
      {"{{1,2},{3,4}", 0, 0, 0, 0},
      {"", 0, 0, 0, 0},
      {"no braces", 0, 0, 0, 0},
  };
  for (const Case& c : cases)
  {
    const engine::Box2F box = engine::parseRectText(c.text);
    EXPECT_EQ(box.origin.x, c.x) << c.text;
    EXPECT_EQ(box.origin.y, c.y) << c.text;
    EXPECT_EQ(box.size.width, c.width) << c.text;
    EXPECT_EQ(box.size.height, c.height) << c.text;
  }
}

} // namespace
