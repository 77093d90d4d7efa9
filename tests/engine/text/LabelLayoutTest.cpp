// Label line layout over a bitmap font of known measures: word and character wrapping, newlines,
// trailing spaces, CJK breaks, no-break spaces, backspaces, alignment offsets, height clipping, trim,
// shrink-to-fit, and the bitmap-font scale.
#include "engine/render/TextureAtlas.h"
#include "engine/scene/SpriteBatchNode.h"
#include "tests/engine/text/LabelTestKit.h"

#include <cmath>
#include <optional>
#include <vector>

namespace engine
{
namespace
{

using labelkit::LabelFixture;

// The tests set up a label with bitmapLabel, change its settings, then call readContentExtent,
// which runs the pending layout. Line widths, letter records and quads are read after that call,
// since a setting that changes something only marks the content dirty.
class LabelLayout : public LabelFixture
{
protected:
  // Adds up the quads over the label's page batches, so it counts glyphs really put up for
  // drawing. Spaces, newlines and backspaces have a letter record but add nothing here: "AB CD"
  // has five records and four quads.
  static std::uint64_t quadCount(const Label* label)
  {
    std::uint64_t count = 0;
    for (SpriteBatchNode* batch : label->readPageBatches())
      count += batch->readTextureAtlas()->quadCount();
    return count;
  }
};

// index counts decoded characters, not bytes, and includes spaces, newlines and backspaces. In
// "AB\nCD" the C is therefore index 3. x is measured from the start of the letter's own line,
// before any alignment offset.
struct LetterAt
{
  int index;
  float x;
  int line;
};

// One row of the table below, filled by position, so the order of the fields matters. A width or
// height of 0 sets no limit. With a width given, content.width is that width and not the widest
// line; its height is 20 for each line.
struct LayoutCase
{
  const char* name;
  std::string text;
  float width = 0.0f;
  float height = 0.0f;
  bool breakWithoutSpaces = false;
  std::vector<float> lineWidths;
  std::vector<LetterAt> letters;
  Extent2F content;
  std::uint64_t quads = 0;
};

TEST_F(LabelLayout, LinesBreakWhereTheRulesSay)
{
  const LayoutCase cases[] = {
      {"a word that does not fit moves whole",
       "AB CD",
       40,
       0,
       false,
       {20, 20},
       {{3, 0, 1}, {4, 10, 1}},
       {40, 40},
       4},
      {"a single line keeps its trailing spaces", "AB  ", 0, 0, false, {30}, {{1, 10, 0}}, {30, 20}, 2},
      {"the last of several lines drops them", "AB\nCD  ", 0, 0, false, {20, 20}, {{3, 0, 1}}, {20, 40}, 4},
      {"without a width only newlines break", "ABCDEFGHIJ", 0, 0, false, {100}, {{9, 90, 0}}, {100, 20}, 10},
      {"a word longer than a line is cut into full lines",
       "ABCDEFG",
       35,
       0,
       false,
       {30, 30, 10},
       {{2, 20, 0}, {3, 0, 1}, {6, 0, 2}},
       {35, 60},
       7},
      {"a space at a full line's end hangs over it",
       "ABC DEF",
       35,
       0,
       false,
       {30, 30},
       {{3, 30, 0}, {4, 0, 1}},
       {35, 40},
       6},
      {"breaking by character splits a word",
       "AB CD",
       25,
       0,
       true,
       {20, 20},
       {{3, 0, 1}, {4, 10, 1}},
       {25, 40},
       4},
      {"CJK characters break between any two",
       "\xE4\xB8\x80\xE4\xBA\x8C",
       30,
       0,
       false,
       {20, 20},
       {{1, 0, 1}},
       {30, 40},
       2},
      {"a CJK character ends a latin word",
       "AB\xE4\xB8\x80\xE4\xBA\x8C",
       50,
       0,
       false,
       {40, 20},
       {{2, 20, 0}, {3, 0, 1}},
       {50, 40},
       4},
      {"a plain space lets the words part",
       "X AB CD",
       45,
       0,
       false,
       {35, 20},
       {{2, 15, 0}, {5, 0, 1}},
       {45, 40},
       5},
      {"a no-break space holds them together",
       "X AB\xC2\xA0"
       "CD",
       45,
       0,
       false,
       {10, 45},
       {{2, 0, 1}, {5, 25, 1}},
       {45, 40},
       5},
      {"a backspace keeps the pen for the next letter",
       "A\bBC",
       0,
       0,
       false,
       {20},
       {{2, 10, 0}, {3, 10, 0}},
       {20, 20},
       3},
  };
  for (const LayoutCase& c : cases)
  {
    // Names the row in a failure message, as every row runs through the same checks.
    SCOPED_TRACE(c.name);
    Label* label = bitmapLabel(c.text);
    label->applyDimensions(c.width, c.height);
    label->assignLineBreakWithoutSpaces(c.breakWithoutSpaces);
    // This read performs the layout, so it has to come after the three settings and before the
    // checks. The dirty flag is expected to be clear from here on.
    const Extent2F content = label->readContentExtent();
    EXPECT_FALSE(label->isContentDirty());
    EXPECT_EQ(label->readLineWidths(), c.lineWidths);
    EXPECT_EQ(label->readLineCount(), static_cast<int>(c.lineWidths.size()));
    EXPECT_EQ(content.width, c.content.width);
    EXPECT_EQ(content.height, c.content.height);
    EXPECT_EQ(quadCount(label), c.quads);
    for (const LetterAt& letter : c.letters)
    {
      // Guards the indexing below it. A failed ASSERT leaves the whole test, so the remaining rows
      // are not run either.
      ASSERT_LT(static_cast<std::size_t>(letter.index), label->readLetterRecords().size());
      const Label::LetterRecord& record = label->readLetterRecords()[static_cast<std::size_t>(letter.index)];
      EXPECT_EQ(record.x, letter.x) << "letter " << letter.index;
      EXPECT_EQ(record.lineIndex, letter.line) << "letter " << letter.index;
      // Each line lies one line height below the one before; glyphs start 2 below the line's top (the
      // space has no image and no offset).
      const float offsetY = record.codePoint == U' ' ? 0.0f : labelkit::glyphOffsetY;
      EXPECT_EQ(record.y, -labelkit::lineHeight * static_cast<float>(letter.line) - offsetY);
    }
  }
}

TEST_F(LabelLayout, NoBreakSpaceTakesASpacesRoomButIsNeverDrawn)
{
  // The literal is split because B is a hex digit: written in one piece, the escape would run on
  // into it. The label gets three characters, with the no-break space at index 1, and B starts at
  // 10 + 5 = 15.
  Label* label = bitmapLabel("A\xC2\xA0"
                             "B");
  label->readContentExtent();
  ASSERT_GE(label->readLetterRecords().size(), 3u);
  EXPECT_FALSE(label->readLetterRecords()[1].drawn);
  EXPECT_EQ(label->readLetterRecords()[2].x, 15.0f);
  EXPECT_EQ(quadCount(label), 2u);
}

// The horizontal offset is the room left beside each line: 50 - 30 = 20 and 50 - 10 = 40 for right
// alignment, half of that for centre. The letter y offset is where the top of the text lies above
// the box's bottom: 60 at the top, 40 at the bottom, 50 midway.
TEST_F(LabelLayout, AlignmentOffsetsFollowTheContentBox)
{
  const struct
  {
    TextHAlignment h;
    TextVAlignment v;
    std::vector<float> offsets;
    float letterYOffset;
  } cases[] = {
      {TextHAlignment::Left, TextVAlignment::Top, {0, 0}, 60},
      // Lines of 30 and 10 in a box 50 wide and 60 high; the text is 40 high.
      {TextHAlignment::Centre, TextVAlignment::Centre, {10, 20}, 50},
      {TextHAlignment::Right, TextVAlignment::Bottom, {20, 40}, 40},
  };
  for (const auto& c : cases)
  {
    SCOPED_TRACE(static_cast<int>(c.h));
    Label* label = bitmapLabel("ABC\nA");
    label->applyDimensions(50, 60);
    label->applyAlignments(c.h, c.v);
    label->readContentExtent();
    EXPECT_EQ(label->readLineOffsets(), c.offsets);
    // Record 4 is the second line's A, after A, B, C and the newline. The record stays free of
    // alignment; the offsets enter when the quad is written. With top alignment its y of -22
    // becomes 38 in the quad.
    EXPECT_EQ(label->readLetterYOffset(), c.letterYOffset);
    // The quad of the second line's letter starts at its line's offset.
    const Label::LetterRecord& last = label->readLetterRecords()[4];
    SpriteBatchNode* batch = label->readPageBatches().at(0);
    const ColourTexQuad& quad = batch->readTextureAtlas()->readQuads()[last.atlasIndex];
    EXPECT_FLOAT_EQ(quad.topLeft.x, c.offsets[1]);
    EXPECT_FLOAT_EQ(quad.topLeft.y, last.y + c.letterYOffset);
  }
}

TEST_F(LabelLayout, AHeightBelowTheTextClipsTheLettersUnderItsBottom)
{
  Label* label = bitmapLabel("A\nB\nC");
  label->applyDimensions(100, 30);
  label->readContentExtent();
  EXPECT_EQ(label->readTextHeight(), 60.0f);
  // The clip range is the box from 30 down to 0. With the text's top at 30, A spans 28 to 12, B
  // spans 8 to -8 and C starts at -12, wholly below the box.
  EXPECT_EQ(label->readClipTop(), 30.0f);
  EXPECT_EQ(label->readClipBottom(), 0.0f);
  const auto& records = label->readLetterRecords();
  // A whole, B cut at the bottom edge to the 8 points above it, C gone.
  EXPECT_EQ(quadCount(label), 2u);
  // The newlines take records 1 and 3, so A, B and C are at 0, 2 and 4. An atlasIndex of -1 marks
  // a letter without a quad, and must be ruled out before it is used as an index.
  EXPECT_GE(records[0].atlasIndex, 0);
  EXPECT_GE(records[2].atlasIndex, 0);
  EXPECT_EQ(records[4].atlasIndex, -1);
  const ColourTexQuad& b =
      label->readPageBatches()[0]->readTextureAtlas()->readQuads()[records[2].atlasIndex];
  EXPECT_FLOAT_EQ(b.topLeft.y - b.bottomLeft.y, 8.0f);
  EXPECT_FLOAT_EQ(b.bottomLeft.y, 0.0f);
}

TEST_F(LabelLayout, TrimDropsLettersWhoseCentreLiesOutsideTheWidth)
{
  for (const auto& [mode, quads] :
       {std::pair{Label::FitMode::Unfitted, 3u}, std::pair{Label::FitMode::Trim, 2u}})
  {
    SCOPED_TRACE(static_cast<int>(mode));
    Label* label = bitmapLabel("ABC");
    // Wrapping has to be off, or C would move to a second line at this width instead of sticking
    // out of the first.
    label->assignWrapEnabled(false);
    label->assignFitMode(mode);
    // C's centre lies at 25.
    label->applyDimensions(24, 0);
    label->readContentExtent();
    EXPECT_EQ(quadCount(label), quads);
  }
}

// The line height scales with the font size, so two lines need 32 points at size 16 and 30 at size
// 15. An exact fit counts as fitting. The requested size is kept apart from the current one, so
// that a later layout can return to it.
TEST_F(LabelLayout, ShrinkToFitFindsTheFirstSizeThatFitsTheHeightAndKeepsTheRequestedSize)
{
  Label* label = bitmapLabel("A\nB");
  label->assignBitmapFontSize(20);
  label->assignFitMode(Label::FitMode::ShrinkFont);
  // Two lines need 40 points at size 20, 30 at size 15.
  label->applyDimensions(100, 30);
  label->readContentExtent();
  EXPECT_FALSE(label->isContentDirty());
  EXPECT_EQ(label->readBitmapFontSize(), 15.0f);
  EXPECT_EQ(label->readRequestedFontSize(), 20.0f);
  EXPECT_EQ(label->readTextHeight(), 30.0f);
  EXPECT_EQ(quadCount(label), 2u);
  // The shared atlas is as it was after the trials.
  LetterDefinition a;
  ASSERT_TRUE(label->readFontAtlas()->readLetterDefinition(U'A', a));
  EXPECT_EQ(a.width, labelkit::glyphWidth);
  EXPECT_EQ(label->readFontAtlas()->readLineHeight(), labelkit::lineHeight);

  // More room brings the requested size back.
  label->applyDimensions(100, 80);
  label->readContentExtent();
  EXPECT_EQ(label->readBitmapFontSize(), 20.0f);
}

// At size 17 the advance is 8.5 and the last centre lies at 8.5 x 9 + 4.25 = 80.75, outside 80; at
// 16 it is 76. The test accepts any positive size up to 16, and ten quads show that no letter was
// dropped instead.
TEST_F(LabelLayout, ShrinkToFitNarrowsALetterThatLiesOutsideTheWidth)
{
  Label* label = bitmapLabel("ABCDEFGHIJ");
  label->assignBitmapFontSize(20);
  label->assignWrapEnabled(false);
  label->assignFitMode(Label::FitMode::ShrinkFont);
  // Ten letters 10 apart: at size 16 the last centre (8 x 9 + 4) lies inside 80.
  label->applyDimensions(80, 0);
  label->readContentExtent();
  EXPECT_LE(label->readBitmapFontSize(), 16.0f);
  EXPECT_GT(label->readBitmapFontSize(), 0.0f);
  EXPECT_EQ(quadCount(label), 10u);
}

// The scale is the asked size over the font's own, 40 / 20 = 2. It applies to advance, glyph
// offset, glyph size and line height alike, so B starts at 20, its top is at -4 and its quad is 20
// x 32.
TEST_F(LabelLayout, BitmapFontScaleMultipliesTheGlyphMeasures)
{
  Label* label = bitmapLabel("AB", 40.0f);
  const Extent2F content = label->readContentExtent();
  EXPECT_EQ(label->readBitmapFontScale(), 2.0f);
  EXPECT_EQ(content.width, 40.0f);
  EXPECT_EQ(content.height, 40.0f);
  EXPECT_EQ(label->readLetterRecords()[1].x, 20.0f);
  EXPECT_EQ(label->readLetterRecords()[1].y, -4.0f);
  const ColourTexQuad& b = label->readPageBatches()[0]->readTextureAtlas()->readQuads()[1];
  EXPECT_FLOAT_EQ(b.topRight.x - b.topLeft.x, 20.0f);
  EXPECT_FLOAT_EQ(b.topLeft.y - b.bottomLeft.y, 32.0f);
}

TEST_F(LabelLayout, SettingsMarkTheContentOnlyWhenTheyChange)
{
  Label* label = bitmapLabel("AB");
  label->readContentExtent();
  ASSERT_FALSE(label->isContentDirty());
  // These four calls repeat the current values, three of them the defaults of a new label: no
  // dimensions, left and top alignment, no breaking inside words. A changed default would make
  // this test fail.
  label->assignText("AB");
  label->applyDimensions(0, 0);
  label->applyAlignments(TextHAlignment::Left, TextVAlignment::Top);
  label->assignLineBreakWithoutSpaces(false);
  EXPECT_FALSE(label->isContentDirty());
  label->assignText("ABC");
  EXPECT_TRUE(label->isContentDirty());
  // Laying out again clears the flag, so the next check can be met by the width change alone.
  label->readContentExtent();
  label->applyDimensions(10, 0);
  EXPECT_TRUE(label->isContentDirty());
}

// The mode is set before the dimensions, and the height of 500 is stored as 0, which means
// unlimited. The content height then comes from the text: at width 30 CD would end at 45, so it
// wraps, and two lines make 40.
TEST_F(LabelLayout, GrowHeightStoresEveryHeightAsZero)
{
  Label* label = bitmapLabel("AB CD");
  label->assignFitMode(Label::FitMode::GrowHeight);
  label->applyDimensions(30, 500);
  EXPECT_EQ(label->readLabelHeight(), 0.0f);
  EXPECT_EQ(label->readContentExtent().height, 40.0f);
}

TEST_F(LabelLayout, AnEmptyTextHasNoSizeAndNoQuads)
{
  Label* label = bitmapLabel("ABC");
  // The first layout puts up three quads, so the final count shows that emptying the text takes
  // existing quads away.
  label->readContentExtent();
  label->assignText("");
  const Extent2F content = label->readContentExtent();
  EXPECT_EQ(content.width, 0.0f);
  EXPECT_EQ(content.height, 0.0f);
  EXPECT_EQ(quadCount(label), 0u);
}

} // namespace
} // namespace engine
