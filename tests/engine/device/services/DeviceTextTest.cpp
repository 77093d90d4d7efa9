// The device's text renderer: canvas sizes, alignment offsets, wrapping, fitting, stroke and the
// premultiplied RGBA it returns; its refusals of text and styles beyond its limits; the screen
// density; and the system-font style record the renderer reads.
#include "engine/device/services/Device.h"

#include "engine/foundation/DataRefusalLog.h"
#include "tests/support/PngPicture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <random>
#include <string>
#include <vector>

namespace
{

using engine::Device;
using engine::SystemFontStyle;
namespace ct = platform::coretext;

// Draws short texts through Device::renderTextToBitmap and judges the returned pixels. render
// copies each result into a Bitmap, inkOf reduces it to the bounds of its visible pixels, and
// measured takes the expected size straight from the platform text layer. Pixels are four-byte
// RGBA, stored row by row. A width or height still at -7 shows that the renderer left that
// out-parameter alone. The refusal sink, the font log sink and the screen query outlive a single
// test, so whoever sets one clears it again.
struct Bitmap
{
  std::vector<unsigned char> rgba;
  std::int32_t width = -7;
  std::int32_t height = -7;
  bool premultiplied = false;
  bool empty() const { return rgba.empty(); }
  // The row is widened first, so the offset is computed in std::size_t. With a width of 10, pixel
  // (2, 1) gives (10 + 2) * 4 + 3 = 51. The range is not checked here: callers must stay inside
  // the canvas and must not ask an empty bitmap.
  unsigned char alphaAt(int x, int y) const { return rgba[(std::size_t(y) * width + x) * 4 + 3]; }
};

// A refusal arrives as empty data. rgba then stays empty while width and height keep whatever the
// renderer left in them, which the refusal test depends on.
Bitmap render(const char* text, const SystemFontStyle& style, Device::TextAlign align)
{
  Bitmap bitmap;
  const engine::Data data =
      Device::renderTextToBitmap(text, style, align, bitmap.width, bitmap.height, bitmap.premultiplied);
  if (!data.isEmpty())
  {
    // The product is taken in 64 bits, so a wrong and very large size shows up as a mismatch
    // instead of overflowing.
    EXPECT_EQ(data.readLength(), std::int64_t(bitmap.width) * bitmap.height * 4);
    // The bytes are copied because data is destroyed when this function returns.
    bitmap.rgba.assign(data.readBytes(), data.readBytes() + data.readLength());
  }
  return bitmap;
}

// Only the name and size differ from a fresh record, so the box stays 0 by 0 and the canvas takes
// the size of the text until a test sets dimensions.
SystemFontStyle sansStyle(std::int32_t size)
{
  SystemFontStyle style;
  style.fontName = "DejaVu Sans";
  style.fontSize = size;
  return style;
}

// Inclusive pixel bounds. They start inside out, so the first inked pixel replaces all four
// through min and max. A bitmap without ink leaves right at -1, which is what any() looks at.
struct Ink
{
  int left = 1 << 30, top = 1 << 30, right = -1, bottom = -1;
  bool any() const { return right >= 0; }
};

// Alpha above zero counts as ink, so the faint edge pixels of smoothed glyphs widen the bounds
// too.
Ink inkOf(const Bitmap& bitmap)
{
  Ink ink;
  for (int y = 0; y < bitmap.height; ++y)
    for (int x = 0; x < bitmap.width; ++x)
      if (bitmap.alphaAt(x, y) != 0)
      {
        ink.left = std::min(ink.left, x);
        ink.top = std::min(ink.top, y);
        ink.right = std::max(ink.right, x);
        ink.bottom = std::max(ink.bottom, y);
      }
  return ink;
}

// The text's size as the renderer measures it, for the same font and size.
ct::Size measured(const std::u32string& text, float size, float width = 10000.0f)
{
  ct::AttributedText attributed;
  attributed.characters = text;
  attributed.font = ct::Font::fontWithName("DejaVu Sans", size);
  const ct::Size s = ct::boundingSize(attributed, width);
  // A canvas has whole pixels, so a fraction rounds up: a measured width of 41.2 needs 42 columns.
  // The default width of 10000 is wide enough that the short test texts do not wrap.
  return {std::ceil(s.width), std::ceil(s.height)};
}

// Premultiplied pixels over a dark grey ground, so a person can see white text in the picture.
void writeOverGround(const std::string& name, const Bitmap& bitmap)
{
  std::vector<unsigned char> shown(bitmap.rgba.size());
  for (std::size_t i = 0; i < shown.size(); i += 4)
  {
    // The ground is grey 64 and shows through by the part the pixel does not cover. A colour of
    // 100 at alpha 128 becomes 100 + 64 * 127 / 255 = 131. As a premultiplied colour is at most
    // its alpha, the sum stays within 255.
    const unsigned keep = 255u - bitmap.rgba[i + 3];
    for (int c = 0; c < 3; ++c)
      shown[i + c] = static_cast<unsigned char>(bitmap.rgba[i + c] + (64u * keep) / 255u);
    shown[i + 3] = 255;
  }
  testsupport::writePicture(name, shown, bitmap.width, bitmap.height);
}

// Collects refusal lines for as long as it lives. The sink holds this object's address, so the
// object must stay where it was built, and the destructor has to clear the sink before lines goes
// away. Two of them must not overlap: the later one takes over the sink, and the first to end
// clears it for both.
struct RefusalLines
{
  std::vector<std::string> lines;
  RefusalLines()
  {
    engine::engineutil::assignDataRefusalSink([this](const std::string& line) { lines.push_back(line); });
  }
  ~RefusalLines() { engine::engineutil::assignDataRefusalSink(nullptr); }
};

// The other tests start from these defaults through sansStyle, so a changed default here would
// also change what they draw.
TEST(SystemFontStyle, FreshRecordCentresAtTheTopWrapsAndDrawsOpaqueWhiteWithoutEffects)
{
  const SystemFontStyle style;
  EXPECT_EQ(style.fontName, "");
  EXPECT_EQ(style.fontSize, 0);
  EXPECT_EQ(style.horizontalAlignment, engine::TextHAlignment::Centre);
  EXPECT_EQ(style.verticalAlignment, engine::TextVAlignment::Top);
  EXPECT_EQ(style.dimensions.width, 0.0f);
  EXPECT_EQ(style.dimensions.height, 0.0f);
  EXPECT_EQ(style.fillColour, engine::ByteRGB(255, 255, 255));
  EXPECT_EQ(style.fillAlpha, 255);
  EXPECT_FALSE(style.shadowEnabled);
  EXPECT_EQ(style.shadowBlur, 0.0f);
  EXPECT_EQ(style.shadowOpacity, 0.0f);
  EXPECT_EQ(style.shadowOffset.width, 0.0f);
  EXPECT_FALSE(style.strokeEnabled);
  EXPECT_EQ(style.strokeColour, engine::ByteRGB(0, 0, 0));
  EXPECT_EQ(style.strokeSize, 0.0f);
  EXPECT_EQ(style.strokeAlpha, 255);
  EXPECT_TRUE(style.wrapEnabled);
  EXPECT_EQ(style.fitMode, 0);
  // The codes the three users exchange.
  EXPECT_EQ(static_cast<int>(engine::TextHAlignment::Right), 2);
  EXPECT_EQ(static_cast<int>(engine::TextVAlignment::Bottom), 2);
  // fitMode is a plain integer in the record and the tests below cast LabelFitMode into it, so the
  // numeric values matter, not just the names.
  EXPECT_EQ(static_cast<int>(engine::LabelFitMode::ShrinkFont), 2);
  EXPECT_EQ(static_cast<int>(engine::LabelFitMode::GrowHeight), 3);
}

TEST(DeviceText, UnboxedTextGetsACanvasOfItsSizeWithInkWhereTheGlyphsAre)
{
  const Bitmap bitmap = render("Tarvel", sansStyle(32), 0x11);
  ASSERT_FALSE(bitmap.empty());
  const ct::Size size = measured(U"Tarvel", 32.0f);
  EXPECT_EQ(bitmap.width, static_cast<int>(size.width));
  EXPECT_EQ(bitmap.height, static_cast<int>(size.height));
  EXPECT_TRUE(bitmap.premultiplied);
  writeOverGround("device-text-word", bitmap);

  // Each glyph's cell holds ink, and the space between the cap height and the baseline of the "T"
  // stem is solid: sample the middle of its stem.
  auto font = ct::Font::fontWithName("DejaVu Sans", 32.0f);
  // The pen retraces the layout: kerning for the pair is added before a glyph, its advance after
  // it. Columns from pen to pen + advance are then that glyph's cell.
  float pen = 0.0f;
  const std::u32string word = U"Tarvel";
  for (std::size_t i = 0; i < word.size(); ++i)
  {
    // Kerning belongs to a pair, so the first glyph has none; without this test word[i - 1] would
    // read before the start of the string.
    if (i > 0)
      pen += font->kerning(word[i - 1], word[i]);
    const float advance = font->advance(word[i]);
    bool inked = false;
    for (int y = 0; y < bitmap.height && !inked; ++y)
      for (int x = static_cast<int>(pen); x < static_cast<int>(pen + advance) && x < bitmap.width; ++x)
        inked = inked || bitmap.alphaAt(x, y) != 0;
    EXPECT_TRUE(inked) << "glyph " << i;
    pen += advance;
  }
  // The stem of a "T" stands in the middle of its advance. Rows count down from the canvas top, so
  // 60% of the ascender falls below the crossbar and above the baseline, where full coverage gives
  // alpha 255.
  const int stemX = static_cast<int>(font->advance(U'T') / 2.0f);
  const int stemY = static_cast<int>(font->ascender() * 0.6f);
  EXPECT_EQ(bitmap.alphaAt(stemX, stemY), 255);
  // Above the cap height and left of the first glyph's ink, nothing.
  EXPECT_EQ(bitmap.alphaAt(stemX, 0), 0);
}

// The low four bits of the code choose the horizontal place and the high four the vertical one: 1
// is left or top, 2 right or bottom, 3 centre. 0x13 is therefore centred across and at the top.
TEST(DeviceText, AlignmentCodesPlaceTheTextInTheBox)
{
  SystemFontStyle style = sansStyle(24);
  const Bitmap loose = render("Align", style, 0x11);
  ASSERT_FALSE(loose.empty());
  // Glyphs do not start exactly at the canvas edge. Subtracting the ink position of the unboxed
  // drawing removes that gap, so only the alignment offset is left to compare.
  const Ink base = inkOf(loose);
  const float tw = static_cast<float>(loose.width);
  const float th = static_cast<float>(loose.height);
  style.dimensions = {200.0f, 100.0f};
  struct Case
  {
    Device::TextAlign align;
    float x;
    float y;
  };
  const Case cases[] = {
      {0x11, 0, 0},
      {0x33, (200 - tw) / 2, (100 - th) / 2},
      {0x22, 200 - tw, 100 - th},
      {0x13, (200 - tw) / 2, 0},
      {0x31, 0, (100 - th) / 2},
      {0x00, 0, 0}, // no alignment bits: top-left
  };
  for (const Case& c : cases)
  {
    const Bitmap boxed = render("Align", style, c.align);
    ASSERT_EQ(boxed.width, 200);
    ASSERT_EQ(boxed.height, 100);
    const Ink ink = inkOf(boxed);
    // Offsets land on whole pixels. A text 61 wide in the 200 box gives (200 - 61) / 2 = 69.5, and
    // the ink is expected to move by 70.
    EXPECT_EQ(ink.left - base.left, static_cast<int>(std::round(c.x))) << std::hex << c.align;
    EXPECT_EQ(ink.top - base.top, static_cast<int>(std::round(c.y))) << std::hex << c.align;
    if (c.align == 0x33)
      writeOverGround("device-text-centred", boxed);
  }
}

TEST(DeviceText, TextWrapsWithinTheBoxWidth)
{
  SystemFontStyle style = sansStyle(20);
  // A height of 0 leaves that side to the text, so the canvas is 120 wide and as tall as the
  // wrapped lines.
  style.dimensions = {120.0f, 0.0f};
  const char* text = "wrap these words within the width";
  const Bitmap bitmap = render(text, style, 0x11);
  ASSERT_FALSE(bitmap.empty());
  auto font = ct::Font::fontWithName("DejaVu Sans", 20.0f);
  const ct::Size size = measured(U"wrap these words within the width", 20.0f, 120.0f);
  EXPECT_EQ(bitmap.width, 120);
  EXPECT_EQ(bitmap.height, static_cast<int>(size.height));
  EXPECT_GE(bitmap.height, 3 * static_cast<int>(font->lineHeight()));
  EXPECT_LT(inkOf(bitmap).right, 120);
  writeOverGround("device-text-wrapped", bitmap);
  // Without a box width the same text is one line.
  style.dimensions = {};
  EXPECT_EQ(render(text, style, 0x11).height, static_cast<int>(font->lineHeight()));
}

TEST(DeviceText, TrimWithoutWrappingMeasuresOneUnboundedLine)
{
  auto font = ct::Font::fontWithName("DejaVu Sans", 20.0f);
  const int line = static_cast<int>(font->lineHeight());
  SystemFontStyle style = sansStyle(20);
  style.fitMode = static_cast<std::int32_t>(engine::LabelFitMode::Trim);
  // The box has room for three lines, so ink below the first one would reveal wrapping rather than
  // being cut off by the canvas.
  style.dimensions = {60.0f, static_cast<float>(3 * line)};
  style.wrapEnabled = false;
  const Bitmap single = render("trimmed text runs on", style, 0x11);
  ASSERT_EQ(single.width, 60);
  ASSERT_EQ(single.height, 3 * line);
  EXPECT_LT(inkOf(single).bottom, line);
  // The line runs past the canvas and is cut there: its pixels are the unboxed line's first 60
  // columns.
  const Bitmap whole = render("trimmed text runs on", sansStyle(20), 0x11);
  // The comparison reads columns 0 to 59 of both bitmaps. The unboxed line must be wider than
  // that, or nothing would have been cut and the reads could leave the bitmap.
  ASSERT_GT(whole.width, 60);
  for (int y = 0; y < line; ++y)
    for (int x = 0; x < 60; ++x)
      ASSERT_EQ(single.alphaAt(x, y), whole.alphaAt(x, y)) << x << "," << y;
  // Only the wrap flag changes, which shows that it, and not the Trim mode, kept the text on one
  // line.
  style.wrapEnabled = true;
  const Bitmap wrapped = render("trimmed text runs on", style, 0x11);
  EXPECT_GT(inkOf(wrapped).bottom, line);
}

TEST(DeviceText, ShrinkToFitLowersTheFontUntilTheTextFits)
{
  ct::AttributedText text;
  text.characters = U"Shrink me";
  text.font = ct::Font::fontWithName("DejaVu Sans", 40.0f);
  const float fullWidth = ct::boundingSize(text, 10000.0f).width;
  float size = 40.0f;
  // Both size and text.font are changed by the call; the checks below make sure that they agree.
  const engine::Extent2F fitted = Device::shrinkTextToFit(text, false, size, 100.0f, 60.0f);
  EXPECT_LT(size, 40.0f);
  EXPECT_GT(size, 5.0f);
  EXPECT_LE(fitted.width, 100.0f);
  // Checks the premise: at 40 points the text really is too wide, so the lower size was needed.
  EXPECT_GT(fullWidth, 100.0f);
  EXPECT_FLOAT_EQ(text.font->pointSize(), size);
  // One point more would not have fitted.
  const ct::Size larger = measured(U"Shrink me", size + 1.0f);
  EXPECT_GT(larger.width, 100.0f);

  // A text that fits keeps its size; a zero box side takes the measurement.
  ct::AttributedText small;
  small.characters = U"ok";
  small.font = ct::Font::fontWithName("DejaVu Sans", 12.0f);
  float kept = 12.0f;
  Device::shrinkTextToFit(small, true, kept, 0.0f, 0.0f);
  EXPECT_EQ(kept, 12.0f);
  // Nothing to measure: size -1 and no size.
  ct::AttributedText nothing;
  nothing.font = ct::Font::fontWithName("DejaVu Sans", 3.0f);
  float none = 3.0f;
  const engine::Extent2F zero = Device::shrinkTextToFit(nothing, true, none, 10.0f, 10.0f);
  EXPECT_EQ(none, -1.0f);
  EXPECT_EQ(zero.width, 0.0f);
  EXPECT_EQ(zero.height, 0.0f);
}

TEST(DeviceText, ShrunkTextAndItsStrokeMatchTheTextDrawnAtTheLoweredSize)
{
  SystemFontStyle style = sansStyle(40);
  style.dimensions = {100.0f, 60.0f};
  style.fitMode = static_cast<std::int32_t>(engine::LabelFitMode::ShrinkFont);
  style.wrapEnabled = false;
  style.strokeEnabled = true;
  style.strokeSize = 3.0f;
  style.strokeColour = {255, 0, 0};
  const Bitmap shrunk = render("Shrink me", style, 0x33);
  ASSERT_EQ(shrunk.width, 100);
  ASSERT_EQ(shrunk.height, 60);
  writeOverGround("device-text-shrunk-stroked", shrunk);

  ct::AttributedText text;
  text.characters = U"Shrink me";
  text.font = ct::Font::fontWithName("DejaVu Sans", 40.0f);
  float size = 40.0f;
  // The lowered size is worked out separately here and given to a style with fitting off, so the
  // two drawings reach the same size by different routes.
  Device::shrinkTextToFit(text, false, size, 100.0f, 60.0f);
  SystemFontStyle plain = style;
  plain.fitMode = 0;
  // The record holds whole font sizes, so this comparison relies on the lowered size having no
  // fraction for the cast to drop.
  plain.fontSize = static_cast<std::int32_t>(size);
  plain.dimensions = {100.0f, 60.0f};
  const Bitmap direct = render("Shrink me", plain, 0x33);
  // The same pixels: the stroke keeps its 3-pixel width at the lowered size.
  EXPECT_EQ(shrunk.rgba, direct.rgba);
  const Ink ink = inkOf(shrunk);
  EXPECT_GE(ink.left, 0);
  EXPECT_LE(ink.right, 99);
  // Red stroke pixels lie outside the white fill.
  int redOnly = 0;
  // White fill has high green and fails the second condition; faint edge pixels fail the alpha
  // one. What remains is stroke seen on its own.
  for (std::size_t i = 0; i < shrunk.rgba.size(); i += 4)
    redOnly += shrunk.rgba[i] > 200 && shrunk.rgba[i + 1] < 40 && shrunk.rgba[i + 3] > 200;
  EXPECT_GT(redOnly, 20);
}

// At full coverage red becomes 200 * 128 / 255, about 100, and green 100 * 128 / 255, about 50.
// The tolerance of 1 allows either way of rounding.
TEST(DeviceText, FillColourAndAlphaArePremultiplied)
{
  SystemFontStyle style = sansStyle(30);
  style.fillColour = {200, 100, 0};
  style.fillAlpha = 128;
  const Bitmap bitmap = render("Hm", style, 0x11);
  ASSERT_FALSE(bitmap.empty());
  int maxAlpha = 0;
  for (std::size_t i = 0; i < bitmap.rgba.size(); i += 4)
  {
    const int a = bitmap.rgba[i + 3];
    maxAlpha = std::max(maxAlpha, a);
    ASSERT_LE(bitmap.rgba[i], a);
    ASSERT_LE(bitmap.rgba[i + 1], a);
    ASSERT_EQ(bitmap.rgba[i + 2], 0);
    // Edge pixels are only partly covered and have a lower alpha, where rounding weighs more, so
    // the exact colours are compared on fully covered pixels.
    if (a == 128)
    {
      EXPECT_NEAR(bitmap.rgba[i], 100, 1);
      EXPECT_NEAR(bitmap.rgba[i + 1], 50, 1);
    }
  }
  // This also proves that the loop met fully covered pixels, without which the colour checks above
  // would never have run.
  EXPECT_EQ(maxAlpha, 128);
}

TEST(DeviceText, FontNamesAreReducedToTheFileStemAndMissingOnesUseTheSansFace)
{
  SystemFontStyle mono = sansStyle(20);
  mono.fontName = "DejaVu Sans Mono";
  SystemFontStyle monoPath = mono;
  monoPath.fontName = "fonts/DejaVu Sans Mono.ttf";
  EXPECT_EQ(render("iW", mono, 0x11).rgba, render("iW", monoPath, 0x11).rgba);
  // Without this check the equality above would also hold if both names had fallen back to the
  // sans face.
  EXPECT_NE(render("iW", mono, 0x11).rgba, render("iW", sansStyle(20), 0x11).rgba);

  // The missing face may be logged, so the font log is silenced for the drawing and restored
  // before the results are compared.
  ct::Font::assignLogSink([](const std::string&) {});
  SystemFontStyle missing = sansStyle(20);
  missing.fontName = "fonts/Tarvel Missing Face.ttf";
  SystemFontStyle system = sansStyle(20);
  system.fontName = "";
  const Bitmap fallback = render("iW", missing, 0x11);
  ct::Font::assignLogSink(nullptr);
  EXPECT_FALSE(fallback.empty());
  EXPECT_EQ(fallback.rgba, render("iW", system, 0x11).rgba);
}

TEST(DeviceText, RequestsBeyondTheLimitsOrWithoutTextAreRefused)
{
  // Being constexpr, these two can be named inside the lambdas below without a capture.
  constexpr float nan = std::numeric_limits<float>::quiet_NaN();
  constexpr float inf = std::numeric_limits<float>::infinity();
  struct Case
  {
    const char* name;
    std::string text;
    SystemFontStyle style;
    // Empty or malformed text is refused silently; a text, style or canvas beyond a limit is
    // refused with exactly one line.
    bool logged;
  };
  // Each change starts from a style that can be drawn, so the refusal can only come from the field
  // the case alters.
  auto with = [](auto change)
  {
    SystemFontStyle style = sansStyle(16);
    change(style);
    return style;
  };
  const std::vector<Case> cases = {
      {"empty", "", sansStyle(16), false},
      {"only a line break", "\n", sansStyle(16), false},
      {"stray continuation byte", "ab\x80", sansStyle(16), false},
      {"cut sequence", "ab\xc3", sansStyle(16), false},
      {"overlong slash", "\xc0\xaf", sansStyle(16), false},
      {"surrogate", "\xed\xa0\x80", sansStyle(16), false},
      {"beyond U+10FFFF", "\xf4\x90\x80\x80", sansStyle(16), false},
      {"byte 0xFF", "a\xff", sansStyle(16), false},
      {"size 0", "a", sansStyle(0), true},
      {"negative size", "a", sansStyle(-12), true},
      {"absurd size", "a", sansStyle(100000), true},
      {"negative width", "a",
       with(
           [](SystemFontStyle& s) {
             s.dimensions = {-1.0f, 0.0f};
           }),
       true},
      {"NaN height", "a",
       with(
           [](SystemFontStyle& s) {
             // NaN compares false with everything, so it slips through a test such as "less than
             // zero" or "greater than the limit" and needs a case of its own.
             s.dimensions = {0.0f, nan};
           }),
       true},
      {"infinite width", "a",
       with(
           [](SystemFontStyle& s) {
             s.dimensions = {inf, 0.0f};
           }),
       true},
      {"huge width", "a",
       with(
           [](SystemFontStyle& s) {
             // Each side fits 32 bits, but 1e9 * 10 = 1e10 pixels does not.
             s.dimensions = {1e9f, 10.0f};
           }),
       true},
      {"canvas over the pixel budget", "a",
       with(
           [](SystemFontStyle& s) {
             // 8000 * 8000 is 64 million pixels, or 256 million bytes of RGBA.
             s.dimensions = {8000.0f, 8000.0f};
           }),
       true},
      {"negative stroke", "a", with([](SystemFontStyle& s) { s.strokeEnabled = true, s.strokeSize = -2.0f; }),
       true},
      {"NaN stroke", "a", with([](SystemFontStyle& s) { s.strokeEnabled = true, s.strokeSize = nan; }), true},
      {"absurd stroke", "a", with([](SystemFontStyle& s) { s.strokeEnabled = true, s.strokeSize = 1e6f; }),
       true},
      {"text over 64 KiB", std::string(Device::kMaxTextBytes + 1, 'a'), sansStyle(16), true},
      {"tall text over the pixel budget", std::string(6000, '\n') + "a", sansStyle(16), true},
  };
  for (const Case& c : cases)
  {
    // A fresh collector for each case keeps an earlier refusal out of this count.
    RefusalLines log;
    Bitmap bitmap = render(c.text.c_str(), c.style, 0x11);
    EXPECT_TRUE(bitmap.empty()) << c.name;
    EXPECT_EQ(bitmap.width, -7) << c.name << ": the out-parameters stay as they were";
    EXPECT_EQ(bitmap.height, -7) << c.name;
    EXPECT_EQ(log.lines.size(), c.logged ? 1u : 0u) << c.name;
    // The count above is a non-fatal check, so the list may still be empty here and must be tested
    // before its first line is read.
    if (c.logged && !log.lines.empty())
    {
      EXPECT_EQ(log.lines[0].rfind("Device: ", 0), 0u) << log.lines[0];
    }
  }
  std::int32_t w = -7, h = -7;
  bool premultiplied = false;
  // A std::string in the table cannot stand for a null pointer, so this call is made directly.
  EXPECT_TRUE(Device::renderTextToBitmap(nullptr, sansStyle(16), 0x11, w, h, premultiplied).isEmpty());
  EXPECT_EQ(w, -7);
  // At the limits themselves the text is drawn.
  std::string longest;
  // Two bytes are added at a time, so an even limit is met exactly; an odd one would be passed by
  // one byte and the text refused. The spaces give the line places to wrap.
  while (longest.size() < Device::kMaxTextBytes)
    longest += "a ";
  EXPECT_FALSE(render(longest.c_str(),
                      with(
                          [](SystemFontStyle& s) {
                            s.fontSize = 1, s.dimensions = {100.0f, 0.0f};
                          }),
                      0x11)
                   .empty());
  // Zero is the lowest stroke size accepted, where -2 in the table is refused.
  EXPECT_FALSE(
      render("a", with([](SystemFontStyle& s) { s.strokeEnabled = true, s.strokeSize = 0.0f; }), 0x11)
          .empty());
}

// Texts cut at every length and mutated by a seeded generator, with random styles inside and just
// outside the limits: each is refused or drawn into exactly the canvas it reports.
TEST(DeviceTextCorruption, CutAndMutatedTextsAreRefusedOrDrawnWithinTheirCanvas)
{
  RefusalLines quiet;
  ct::Font::assignLogSink([](const std::string&) {});
  // Holds sequences of two, three and four bytes, a line break and a tab, so cutting it at each
  // length also ends texts in the middle of a character.
  const std::string source = "H\xc3\xa9llo w\xc3\xb6rld \xe2\x82\xac\n\xf0\x9f\x98\x80 tab\there";
  std::mt19937 random(20261215);
  // Styles, alignments and edits draw from one generator held by reference. Adding or reordering a
  // draw changes the cases that follow it.
  auto styleFrom = [&random]()
  {
    SystemFontStyle style = sansStyle(std::uniform_int_distribution<int>(-2, 40)(random));
    style.dimensions = {static_cast<float>(std::uniform_int_distribution<int>(-5, 120)(random)),
                        static_cast<float>(std::uniform_int_distribution<int>(-5, 60)(random))};
    // -1 and 4 lie just outside the codes from 0 to GrowHeight's 3, so unknown modes reach the
    // renderer as well.
    style.fitMode = std::uniform_int_distribution<int>(-1, 4)(random);
    style.wrapEnabled = random() % 2 == 0;
    style.strokeEnabled = random() % 3 == 0;
    style.strokeSize = static_cast<float>(std::uniform_int_distribution<int>(-1, 6)(random));
    return style;
  };
  auto check = [&](const std::string& text)
  {
    const SystemFontStyle style = styleFrom();
    const Device::TextAlign align = static_cast<Device::TextAlign>(random() & 0xFF);
    const Bitmap bitmap = render(text.c_str(), style, align);
    // An empty bitmap is a valid outcome here. For a drawn one, render has already compared the
    // byte count with the reported canvas.
    if (!bitmap.empty())
    {
      EXPECT_GT(bitmap.width, 0);
      EXPECT_GT(bitmap.height, 0);
      EXPECT_TRUE(bitmap.premultiplied);
    }
  };
  for (std::size_t cut = 0; cut <= source.size(); ++cut)
    check(source.substr(0, cut));
  for (int round = 0; round < 300; ++round)
  {
    std::string text = source;
    const int edits = std::uniform_int_distribution<int>(1, 4)(random);
    for (int e = 0; e < edits; ++e)
    {
      // The edits replace or insert bytes but never remove one, so the size stays above zero and
      // the remainder is defined.
      const std::size_t at = random() % text.size();
      switch (random() % 3)
      {
      case 0:
        text[at] = static_cast<char>(text[at] ^ (1 << (random() % 8)));
        break;
      case 1:
        text[at] = static_cast<char>(random() % 256);
        break;
      default:
        // Inserts a byte from 0x80 to 0xFF, which is never plain ASCII and so usually breaks the
        // sequence around it.
        text.insert(at, 1, static_cast<char>(0x80 + random() % 0x80));
        break;
      }
    }
    // A NUL ends the text early, as it would for a C string.
    check(text);
  }
  ct::Font::assignLogSink(nullptr);
}

// The table amounts to a base density times the scale: 163 for a phone (163 * 3 = 489), 132 for a
// tablet and 160 otherwise (160 * 1.5 = 240).
TEST(DeviceDensity, DotsPerInchFollowTheIdiomAndScale)
{
  struct Case
  {
    Device::Idiom idiom;
    float scale;
    std::int32_t dpi;
  };
  const Case cases[] = {
      {Device::Idiom::Phone, 3.0f, 489}, {Device::Idiom::Tablet, 2.0f, 264},
      {Device::Idiom::Phone, 2.0f, 326}, {Device::Idiom::Tablet, 1.0f, 132},
      {Device::Idiom::Other, 1.0f, 160}, {Device::Idiom::Other, 1.5f, 240},
  };
  for (const Case& c : cases)
    EXPECT_EQ(Device::dpiFor({c.idiom, c.scale}), c.dpi) << c.scale;
}

TEST(DeviceDensity, TheScreenIsAskedOnceAndADesktopScreenGives160)
{
  int asked = 0;
  Device::assignScreenQuery(
      [&asked]()
      {
        ++asked;
        return Device::ScreenFacts{Device::Idiom::Phone, 3.0f};
      });
  EXPECT_EQ(Device::readDpi(), 489);
  EXPECT_EQ(Device::readDpi(), 489);
  EXPECT_EQ(asked, 1);
  // The query refers to the local counter and must not outlive this test. Replacing it also drops
  // the remembered answer, or the next read would still give 489.
  Device::assignScreenQuery(nullptr);
  EXPECT_EQ(Device::readDpi(), 160);
}

} // namespace
