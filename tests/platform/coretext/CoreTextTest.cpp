// The system-font layer: fonts by name with the logged sans substitution, line layout within a width,
// and glyphs drawn filled or stroked into premultiplied RGBA.
#include "platform/coretext/BitmapContext.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

namespace
{

namespace ct = platform::coretext;

// The log sink belongs to the Font class, not to a font, so one capture at a time can be active.
// The sink holds a pointer to this object; the destructor must remove it, or a later lookup would
// write into a dead vector.
struct CapturedFontLog
{
  std::vector<std::string> lines;
  CapturedFontLog()
  {
    ct::Font::assignLogSink([this](const std::string& line) { lines.push_back(line); });
  }
  ~CapturedFontLog() { ct::Font::assignLogSink(nullptr); }
};

ct::AttributedText sansText(const std::u32string& characters, float size)
{
  ct::AttributedText text;
  text.characters = characters;
  text.font = ct::Font::fontWithName("DejaVu Sans", size);
  return text;
}

// Starts inside out, with left and top huge and right and bottom at -1, so the first inked pixel
// sets all four sides. The sides are inclusive, and right stays -1 when no ink is found.
struct InkBox
{
  int left = 1 << 30, top = 1 << 30, right = -1, bottom = -1;
  bool any() const { return right >= 0; }
};

InkBox inkOf(const std::vector<unsigned char>& rgba, int width, int height)
{
  InkBox box;
  // Only the alpha byte decides, so black ink counts too. In a buffer 120 wide, pixel (2, 1) has
  // its alpha at (120 + 2) * 4 + 3 = 491.
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x)
      if (rgba[(std::size_t(y) * width + x) * 4 + 3] != 0)
      {
        box.left = std::min(box.left, x);
        box.top = std::min(box.top, y);
        box.right = std::max(box.right, x);
        box.bottom = std::max(box.bottom, y);
      }
  return box;
}

TEST(CoreTextFont, NamesResolveThroughFamilyFullAndPostScriptNames)
{
  CapturedFontLog log;
  // The list covers a family name, the same name in another case, a PostScript name with a style,
  // and a second family.
  for (const char* name : {"DejaVu Sans", "dejavu sans", "DejaVuSans-Bold", "DejaVu Sans Mono"})
  {
    auto font = ct::Font::fontWithName(name, 20.0f);
    ASSERT_NE(font, nullptr) << name;
    EXPECT_NE(font->familyName().find("DejaVu Sans"), std::string::npos) << name;
    EXPECT_FLOAT_EQ(font->pointSize(), 20.0f);
    EXPECT_GT(font->lineHeight(), 20.0f);
    EXPECT_GT(font->ascender(), 0.0f);
  }
  // A substituted font would have left a line here, so an empty log shows that each name was
  // found.
  EXPECT_TRUE(log.lines.empty());
  // A monospaced face really is the face asked for, not the sans stand-in.
  auto mono = ct::Font::fontWithName("DejaVu Sans Mono", 20.0f);
  EXPECT_EQ(mono->advance(U'i'), mono->advance(U'W'));
}

TEST(CoreTextFont, MissingNamesFallBackToSansLoggedOncePerName)
{
  CapturedFontLog log;
  auto first = ct::Font::fontWithName("Tarvel No Such Face", 18.0f);
  // The second lookup differs only in size and must add no line: the log goes by name. Three
  // lookups of two missing names therefore give two lines.
  auto again = ct::Font::fontWithName("Tarvel No Such Face", 30.0f);
  auto other = ct::Font::fontWithName("Tarvel Other Missing", 18.0f);
  auto system = ct::Font::systemFontOfSize(18.0f);
  ASSERT_NE(first, nullptr);
  ASSERT_NE(again, nullptr);
  ASSERT_NE(other, nullptr);
  ASSERT_NE(system, nullptr);
  EXPECT_EQ(first->familyName(), system->familyName());
  ASSERT_EQ(log.lines.size(), 2u);
  EXPECT_EQ(log.lines[0], "coretext: no font named 'Tarvel No Such Face' on this machine; using '" +
                              system->familyName() + "' instead");
  EXPECT_NE(log.lines[1].find("'Tarvel Other Missing'"), std::string::npos);
}

TEST(CoreTextFont, SizesOutsideTheRangeMakeNoFont)
{
  // NaN compares false with everything, so a plain "size <= 0" check would let it through;
  // infinity tests the upper end.
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const float inf = std::numeric_limits<float>::infinity();
  for (float size : {0.0f, -1.0f, -1000.0f, nan, inf, ct::Font::kMaxPointSize + 1.0f, 1e30f})
  {
    EXPECT_EQ(ct::Font::fontWithName("DejaVu Sans", size), nullptr) << size;
    EXPECT_EQ(ct::Font::systemFontOfSize(size), nullptr) << size;
  }
  // The maximum itself is allowed; only sizes above it are refused.
  auto font = ct::Font::systemFontOfSize(ct::Font::kMaxPointSize);
  ASSERT_NE(font, nullptr);
  EXPECT_EQ(font->fontWithSize(0.0f), nullptr);
  ASSERT_NE(font->fontWithSize(9.0f), nullptr);
  EXPECT_FLOAT_EQ(font->fontWithSize(9.0f)->pointSize(), 9.0f);
}

TEST(CoreTextLayout, LinesBreakAtSeparatorsAndWrapAtWords)
{
  auto text = sansText(U"", 20.0f);
  // Widths are built from the font's own advances, so the expected breaks do not depend on pixel
  // values written into the test.
  const float a = text.font->advance(U'a');
  const float space = text.font->advance(U' ');
  // Each expected line is a half-open range of character indexes, begin included and end excluded.
  struct Case
  {
    std::u32string characters;
    float width;
    std::vector<std::pair<std::size_t, std::size_t>> lines;
  };
  // In "aa\r\naa\r" the pair at 2 and 3 is one break, so the second line starts at 4; the final
  // separator at 6 opens an empty line {7, 7}. In the wrapped "aaa aaa" the blank at 3 belongs to
  // the first line, which ends at 4.
  const std::vector<Case> cases = {
      {U"", 1000.0f, {}},
      {U"aaa", 1000.0f, {{0, 3}}},
      {U"aaa aaa", 1000.0f, {{0, 7}}},
      // The second word does not fit: it moves down, the blank stays behind.
      {U"aaa aaa", 3 * a + space + a, {{0, 4}, {4, 7}}},
      {U"aa\naa", 1000.0f, {{0, 2}, {3, 5}}},
      {U"aa\r\naa\r", 1000.0f, {{0, 2}, {4, 6}, {7, 7}}},
      {U"a\u2028a", 1000.0f, {{0, 1}, {2, 3}}},
      // A word wider than the width breaks between characters.
      {U"aaaaa", 2 * a, {{0, 2}, {2, 4}, {4, 5}}},
      // Every line holds a character even when none fits.
      {U"aaa", 0.0f, {{0, 1}, {1, 2}, {2, 3}}},
      {U"aaa", -5.0f, {{0, 1}, {1, 2}, {2, 3}}},
  };
  for (const Case& c : cases)
  {
    text.characters = c.characters;
    const auto lines = ct::layOutLines(text, c.width);
    std::vector<std::pair<std::size_t, std::size_t>> got;
    for (const auto& line : lines)
      got.emplace_back(line.begin, line.end);
    EXPECT_EQ(got, c.lines) << std::string(c.characters.begin(), c.characters.end()) << " in " << c.width;
  }
}

TEST(CoreTextLayout, BoundingSizeIsTheWidestLineByTheLineCount)
{
  // The second line ends in a blank, which must add nothing to its width. The width passed below
  // is ample, so only the newline breaks the text and the height is two lines.
  auto text = sansText(U"a aaa\naa ", 20.0f);
  const float a = text.font->advance(U'a');
  const ct::Size size = ct::boundingSize(text, 1000.0f);
  // Trailing blanks do not count; "a aaa" is the widest line.
  EXPECT_FLOAT_EQ(size.width, 4 * a + text.font->advance(U' '));
  EXPECT_FLOAT_EQ(size.height, 2 * text.font->lineHeight());
  // Empty text lays out to no lines at all, so its height is zero and not one line height.
  text.characters.clear();
  EXPECT_FLOAT_EQ(ct::boundingSize(text, 1000.0f).width, 0.0f);
  EXPECT_FLOAT_EQ(ct::boundingSize(text, 1000.0f).height, 0.0f);
}

TEST(CoreTextDrawing, FilledGlyphsLandInTheirCellsPremultiplied)
{
  constexpr int width = 120, height = 40;
  std::vector<unsigned char> rgba(width * height * 4, 0);
  auto context = ct::BitmapContext::make(rgba.data(), width, height);
  ASSERT_NE(context, nullptr);
  auto text = sansText(U"I", 30.0f);
  // Premultiplied, half-transparent red stores the same value in red and alpha, at most 0.5 * 255
  // = 127.5, rounded to 128. The loop below checks that red never exceeds alpha, and the final
  // check needs at least one fully covered pixel.
  text.foreground = {1.0f, 0.0f, 0.0f, 0.5f};
  context->drawText(text, {50.0f, 2.0f, 40.0f, 38.0f}, ct::TextDrawingMode::Fill);
  const InkBox ink = inkOf(rgba, width, height);
  ASSERT_TRUE(ink.any());
  const float advance = text.font->advance(U'I');
  EXPECT_GE(ink.left, 50);
  EXPECT_LT(ink.right, 50 + static_cast<int>(advance));
  EXPECT_GE(ink.top, 2);
  EXPECT_LE(ink.bottom, 2 + static_cast<int>(text.font->lineHeight()));
  int maxAlpha = 0;
  for (std::size_t i = 0; i < rgba.size(); i += 4)
  {
    EXPECT_LE(rgba[i], rgba[i + 3]);
    EXPECT_EQ(rgba[i + 1], 0);
    EXPECT_EQ(rgba[i + 2], 0);
    maxAlpha = std::max<int>(maxAlpha, rgba[i + 3]);
  }
  EXPECT_EQ(maxAlpha, 128);
}

TEST(CoreTextDrawing, AlignmentPlacesEachLineWithinTheRectangle)
{
  constexpr int width = 200, height = 40;
  auto text = sansText(U"I", 30.0f);
  int lefts[3] = {};
  const ct::TextAlignment alignments[3] = {ct::TextAlignment::Left, ct::TextAlignment::Centre,
                                           ct::TextAlignment::Right};
  for (int n = 0; n < 3; ++n)
  {
    // A new cleared buffer for each alignment keeps ink of the previous pass out of the
    // measurement.
    std::vector<unsigned char> rgba(width * height * 4, 0);
    text.alignment = alignments[n];
    ct::BitmapContext::make(rgba.data(), width, height)
        ->drawText(text, {0, 0, 200, 40}, ct::TextDrawingMode::Fill);
    lefts[n] = inkOf(rgba, width, height).left;
  }
  const int advance = static_cast<int>(text.font->advance(U'I'));
  // Comparing left edges with each other cancels the blank margin inside the glyph's cell. With an
  // advance of 9, centring would shift the ink by 95.5, rounded to 96, and right alignment by 191.
  EXPECT_EQ(lefts[1] - lefts[0], static_cast<int>(std::round((200.0f - advance) / 2.0f)));
  EXPECT_EQ(lefts[2] - lefts[0], 200 - advance);
}

TEST(CoreTextDrawing, StrokeOutlinesBeyondTheFillByHalfItsWidth)
{
  constexpr int width = 80, height = 60;
  auto text = sansText(U"O", 30.0f);
  // The stroke width is a percentage of the point size: about 26.7 percent of 30 points gives 8
  // pixels. Half of the line falls outside the outline, hence the 4 pixels expected on each side,
  // with one pixel of tolerance for soft edges.
  text.strokeWidth = 8.0f / 30.0f * 100.0f; // an 8-pixel line
  std::vector<unsigned char> filled(width * height * 4, 0), stroked(width * height * 4, 0);
  ct::BitmapContext::make(filled.data(), width, height)
      ->drawText(text, {20, 10, 60, 50}, ct::TextDrawingMode::Fill);
  ct::BitmapContext::make(stroked.data(), width, height)
      ->drawText(text, {20, 10, 60, 50}, ct::TextDrawingMode::Stroke);
  const InkBox fill = inkOf(filled, width, height);
  const InkBox stroke = inkOf(stroked, width, height);
  ASSERT_TRUE(fill.any());
  ASSERT_TRUE(stroke.any());
  EXPECT_NEAR(fill.left - stroke.left, 4, 1);
  EXPECT_NEAR(stroke.right - fill.right, 4, 1);
  // The stroke is black, the default stroke colour.
  for (std::size_t i = 0; i < stroked.size(); i += 4)
    EXPECT_EQ(stroked[i], 0);
  // Without a width nothing is stroked.
  text.strokeWidth = 0.0f;
  std::vector<unsigned char> none(width * height * 4, 0);
  ct::BitmapContext::make(none.data(), width, height)
      ->drawText(text, {20, 10, 60, 50}, ct::TextDrawingMode::Stroke);
  EXPECT_FALSE(inkOf(none, width, height).any());
}

TEST(CoreTextDrawing, TextOutsideTheBufferIsClipped)
{
  constexpr int width = 16, height = 16;
  // The image takes 1024 bytes; the 64 bytes after it keep the value 0xEE as a guard that shows
  // any write past the end.
  std::vector<unsigned char> rgba(width * height * 4 + 64, 0xEE);
  std::fill(rgba.begin(), rgba.begin() + width * height * 4, 0);
  auto context = ct::BitmapContext::make(rgba.data(), width, height);
  auto text = sansText(U"WWWW WWWW\nWWWW", 40.0f);
  // The rectangles start above and left of the image, run over its lower right corner, and lie far
  // away in both directions, where coordinates of a million test the clipping arithmetic.
  for (const ct::Rect rect : {ct::Rect{-30, -30, 100, 100}, ct::Rect{10, 10, 10, 10},
                              ct::Rect{-1e6f, -1e6f, 5, 5}, ct::Rect{1e6f, 1e6f, 5, 5}})
    context->drawText(text, rect, ct::TextDrawingMode::Fill);
  // Bytes past the buffer are untouched (the sanitizer also watches the reads).
  for (std::size_t i = width * height * 4; i < rgba.size(); ++i)
    ASSERT_EQ(rgba[i], 0xEE);
}

TEST(CoreTextDrawing, ContextsNeedABufferAndSidesInRange)
{
  // Four bytes are exactly one RGBA pixel, enough for the 1 by 1 context that must succeed. The
  // refused sizes need no larger buffer, since nothing is drawn.
  unsigned char pixel[4] = {};
  EXPECT_EQ(ct::BitmapContext::make(nullptr, 1, 1), nullptr);
  EXPECT_EQ(ct::BitmapContext::make(pixel, 0, 1), nullptr);
  EXPECT_EQ(ct::BitmapContext::make(pixel, 1, -1), nullptr);
  EXPECT_EQ(ct::BitmapContext::make(pixel, ct::BitmapContext::kMaxSide + 1, 1), nullptr);
  EXPECT_NE(ct::BitmapContext::make(pixel, 1, 1), nullptr);
}

} // namespace
