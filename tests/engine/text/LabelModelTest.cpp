// The label's model: its description, the font set-ups and their failures, bitmap-font sizes, the
// system-font path, text decoding, and the atlas purge and reset.
#include "engine/scene/Sprite.h"
#include "engine/text/FontAtlasRegistry.h"
#include "tests/engine/text/LabelTestKit.h"

namespace engine
{
namespace
{

using labelkit::LabelFixture;
using LabelModel = LabelFixture;

// No font is assigned and no layout run: the description is made from the tag and the text alone.
TEST_F(LabelModel, TheDescriptionEndsWithTheTextAfterTheBracket)
{
  Label* label = Label::makeEmpty();
  label->assignTag(7);
  label->assignText("abc");
  EXPECT_EQ(label->describe(), "<Label | Tag = 7, Label = >abc");
}

// With a content scale of 2 the font's own size of 20 becomes 10 points. A size given explicitly
// is taken as it is, so 33 stays 33 at the same scale, and -4 leaves that 33 in place.
TEST_F(LabelModel, ABitmapFontOfSizeZeroTakesTheFontsOwnSizeAndANegativeSizeKeepsThePrevious)
{
  director->assignContentScale(2.0f);
  Label* label = Label::makeEmpty();
  ASSERT_TRUE(label->assignBitmapFont(fontPath, 0.0f));
  EXPECT_EQ(label->readBitmapFontSize(), labelkit::fontSize / 2.0f);
  ASSERT_TRUE(label->assignBitmapFont(fontPath, 33.0f));
  EXPECT_EQ(label->readBitmapFontSize(), 33.0f);
  ASSERT_TRUE(label->assignBitmapFont(fontPath, -4.0f));
  EXPECT_EQ(label->readBitmapFontSize(), 33.0f);
  EXPECT_EQ(label->readFontKind(), Label::FontKind::BitmapFont);
  // Puts back the scale of 1 that the kit's measures are given for.
  director->assignContentScale(1.0f);
}

// Text, size and dimensions are first set to values other than the defaults, and a layout creates
// page batches, so that each later check can tell a reset from a label that was never touched. A
// bitmap font size of -1 means none is set.
TEST_F(LabelModel, AFontThatCannotBeHadResetsTheWholeLabel)
{
  Label* label = bitmapLabel("AB", 30.0f);
  label->applyDimensions(50, 20);
  label->readContentExtent();
  ASSERT_FALSE(label->readPageBatches().empty());

  EXPECT_FALSE(label->assignBitmapFont(folder.path("missing.fnt"), 0.0f));
  EXPECT_EQ(label->readFontKind(), Label::FontKind::SystemFont);
  EXPECT_EQ(label->readFontAtlas(), nullptr);
  EXPECT_EQ(label->readText(), "");
  EXPECT_EQ(label->readLabelWidth(), 0.0f);
  EXPECT_EQ(label->readBitmapFontSize(), -1.0f);
  EXPECT_TRUE(label->readPageBatches().empty());

  // A character map that cannot be loaded ends the same way, here on a label that has already been
  // reset.
  EXPECT_FALSE(label->assignCharMapImage(folder.path("missing.png"), 16, 16, 32));
  EXPECT_EQ(label->readFontKind(), Label::FontKind::SystemFont);
}

// The two failures differ: a path without a file gives no label at all, while a file that cannot
// be read as a font gives a label reset to the system font, with its text gone. Callers have to
// check for both.
TEST_F(LabelModel, AFontFileMustExistButNeedNotBeAFont)
{
  EXPECT_EQ(Label::makeWithFontFile("x", folder.path("absent.ttf"), 12), nullptr);
  const std::string junk = folder.writeFile("junk.ttf", "not a font at all");
  Label* empty = Label::makeWithFontFile("x", junk, 12);
  ASSERT_NE(empty, nullptr);
  EXPECT_EQ(empty->readFontKind(), Label::FontKind::SystemFont);
  EXPECT_EQ(empty->readText(), "");

  Label* real = Label::makeWithFontFile("Ab", fontkit::bundledFontPath(), 18, Extent2F(200, 0));
  ASSERT_NE(real, nullptr);
  EXPECT_EQ(real->readFontKind(), Label::FontKind::TrueType);
  EXPECT_EQ(real->readRequestedFontSize(), 18.0f);
  // The content takes the given width of 200, however narrow the text is.
  EXPECT_EQ(real->readContentExtent().width, 200.0f);
  EXPECT_EQ(real->readLineCount(), 1);
}

// The sheet of 256 x 96 holds 16 cells a row in 4 rows at 16 x 24. Counted from the space, '0' is
// cell 48 - 32 = 16, the first of the second row. Four cells make a width of 4 x 16 = 64, on one
// line of 24.
TEST_F(LabelModel, ACharacterMapLabelLaysOutItsCells)
{
  Label* label = Label::makeEmpty();
  ASSERT_TRUE(label->assignCharMapImage(charMapPath, 16, 24, ' '));
  label->assignText("0123");
  const Extent2F content = label->readContentExtent();
  EXPECT_EQ(label->readFontKind(), Label::FontKind::CharMap);
  EXPECT_EQ(content.width, 64.0f);
  EXPECT_EQ(content.height, 24.0f);
  EXPECT_NE(label->letterAt(3), nullptr);
}

// This path has no letter records to lay out: the text sprite is created by the content read, and
// the label takes its size from that sprite.
TEST_F(LabelModel, TheSystemFontRendersTheWholeTextIntoOneSprite)
{
  Label* label = Label::makeWithSystemFont("Hello", "Sans", 20);
  EXPECT_TRUE(label->isSystemFontDirty());
  const Extent2F content = label->readContentExtent();
  ASSERT_NE(label->readTextSprite(), nullptr);
  EXPECT_GT(content.width, 0.0f);
  EXPECT_EQ(content.width, label->readTextSprite()->readContentExtent().width);
  EXPECT_FALSE(label->isSystemFontDirty());

  // A colour change is baked into the texture: the content is made again.
  label->assignTextColour(ByteRGBA(255, 0, 0, 255));
  EXPECT_TRUE(label->isContentDirty());
  // The shadow gets its own sprite at the next content read, placed by the given offset. Clearing
  // the effect removes it at once, without another read.
  label->applyShadow(ByteRGBA(0, 0, 0, 255), Extent2F(2, -2), 0);
  label->readContentExtent();
  ASSERT_NE(label->readShadowSprite(), nullptr);
  EXPECT_EQ(label->readShadowSprite()->readPosition().x, 2.0f);
  label->clearEffect(TextEffect::Shadow);
  EXPECT_EQ(label->readShadowSprite(), nullptr);

  // Switching a font label to the system font drops its atlas at the next refresh.
  Label* bitmap = bitmapLabel("AB");
  bitmap->readContentExtent();
  bitmap->assignSystemFontName("Sans");
  bitmap->readContentExtent();
  EXPECT_EQ(bitmap->readFontAtlas(), nullptr);
  EXPECT_EQ(bitmap->readFontKind(), Label::FontKind::SystemFont);
  EXPECT_NE(bitmap->readTextSprite(), nullptr);
}

// The stored text keeps its bytes as given; only the decoded form is repaired. The lone \xFF gives
// one replacement character and so does the cut-off sequence \xE2\x82. That makes four letters,
// and as the kit's font has a glyph for U+FFFD the line is 40 wide.
TEST_F(LabelModel, TextThatIsNotUtf8IsShownWithReplacementCharacters)
{
  Label* label = bitmapLabel("A\xFF"
                             "B\xE2\x82");
  EXPECT_EQ(label->readText(), "A\xFF"
                               "B\xE2\x82");
  EXPECT_EQ(label->readUtf32Text(), U"A\uFFFDB\uFFFD");
  label->readContentExtent();
  EXPECT_EQ(label->readLetterCount(), 4);
  EXPECT_EQ(label->readLineWidths(), std::vector<float>{40.0f});
}

// The letter sprite is taken before the purge and its pointer compared afterwards, since callers
// may hold on to it: the sprite has to survive and be bound to a texture atlas again.
TEST_F(LabelModel, APurgedAtlasIsReplacedAndADifferentLineHeightKept)
{
  TrueTypeConfig config;
  config.fontFilePath = fontkit::bundledFontPath();
  config.fontSize = 20;
  Label* label = Label::makeEmpty();
  ASSERT_TRUE(label->assignTrueTypeConfig(config));
  label->assignText("Abc");
  label->readContentExtent();
  Sprite* letter = label->letterAt(1);
  ASSERT_NE(letter, nullptr);
  label->assignLineHeight(77.0f);
  label->readContentExtent();

  FontAtlasRegistry::purgeAll();
  // Checked before the next content read, so the new atlas has to be there as soon as the purge
  // returns, with the line height of 77 carried over.
  ASSERT_NE(label->readFontAtlas(), nullptr);
  EXPECT_EQ(label->readLineHeight(), 77.0f);
  label->readContentExtent();
  EXPECT_FALSE(label->readPageBatches().empty());
  EXPECT_EQ(label->letterAt(1), letter);
  EXPECT_NE(letter->readTextureAtlas(), nullptr);
  EXPECT_EQ(label->readLetterCount(), 3);
}

} // namespace
} // namespace engine
