// Letters of a label taken out as sprites: which letters have one, where they sit (at their glyph's
// centre, also at a bitmap-font scale and after a later layout), the quads they write, hiding, and
// how they follow a shorter text.
#include "engine/text/LabelLetter.h"
#include "engine/render/TextureAtlas.h"
#include "engine/scene/Sprite.h"
#include "engine/scene/SpriteBatchNode.h"
#include "tests/engine/text/LabelTestKit.h"

namespace engine
{
namespace
{

class LabelLetters : public labelkit::LabelFixture
{
protected:
  static const ColourTexQuad& quadOf(Label* label, int index)
  {
    const Label::LetterRecord& record = label->readLetterRecords().at(static_cast<std::size_t>(index));
    return label->readPageBatches().at(0)->readTextureAtlas()->readQuads()[record.atlasIndex];
  }
};

TEST_F(LabelLetters, OnlyDrawnLettersWithAQuadHaveASprite)
{
  Label* system = Label::makeWithSystemFont("abc", "Sans", 12);
  EXPECT_EQ(system->letterAt(0), nullptr);

  // A, newline, backspace, B, a letter the font lacks, C.
  Label* label = bitmapLabel("A\n\bB~C");
  EXPECT_NE(label->letterAt(0), nullptr);
  EXPECT_EQ(label->letterAt(1), nullptr);
  EXPECT_EQ(label->letterAt(2), nullptr);
  EXPECT_NE(label->letterAt(3), nullptr);
  EXPECT_EQ(label->letterAt(4), nullptr);
  EXPECT_EQ(label->letterAt(6), nullptr);
  EXPECT_EQ(label->letterAt(-1), nullptr);

  // A letter whose quad was clipped away by the height.
  Label* clipped = bitmapLabel("A\nB\nC");
  clipped->applyDimensions(100, 30);
  EXPECT_NE(clipped->letterAt(0), nullptr);
  EXPECT_EQ(clipped->letterAt(4), nullptr);
}

TEST_F(LabelLetters, TheSameIndexGivesTheSameSpriteWhichTheLabelDraws)
{
  Label* label = bitmapLabel("A B");
  Sprite* a = label->letterAt(0);
  ASSERT_NE(a, nullptr);
  EXPECT_EQ(label->letterAt(0), a);
  EXPECT_EQ(a->readParent(), label);
  // A space has no image and so no quad to take over.
  EXPECT_EQ(label->letterAt(1), nullptr);
  // Letter sprites are never drawn as sprites: the label draws their quads.
  EXPECT_FALSE(a->Node::readVisibility());
  EXPECT_TRUE(a->readVisibility());
}

TEST_F(LabelLetters, AScaledBitmapFontLetterSitsAtItsGlyphCentreBeforeAndAfterALaterLayout)
{
  Label* label = bitmapLabel("AB", 40.0f);
  Sprite* b = label->letterAt(1);
  ASSERT_NE(b, nullptr);
  // B starts at 20 (advance 10 x 2), 4 below the top (offset 2 x 2) of a 40 high text; glyph 20 x 32.
  EXPECT_FLOAT_EQ(b->readPosition().x, 30.0f);
  EXPECT_FLOAT_EQ(b->readPosition().y, 20.0f);
  EXPECT_FLOAT_EQ(b->readScale(), 2.0f);

  label->applyDimensions(100, 0);
  label->applyAlignments(TextHAlignment::Centre, TextVAlignment::Top);
  label->readContentExtent();
  EXPECT_FLOAT_EQ(b->readPosition().x, 60.0f);
  EXPECT_FLOAT_EQ(b->readPosition().y, 20.0f);

  // Its quad, written on the next draw, covers the glyph around that centre.
  b->refreshTransformRecursive();
  const ColourTexQuad& quad = quadOf(label, 1);
  EXPECT_FLOAT_EQ(quad.topLeft.x, 50.0f);
  EXPECT_FLOAT_EQ(quad.topRight.x, 70.0f);
  EXPECT_FLOAT_EQ(quad.topLeft.y, 36.0f);
  EXPECT_FLOAT_EQ(quad.bottomLeft.y, 4.0f);
}

TEST_F(LabelLetters, MovingAndHidingALetterChangesOnlyItsQuad)
{
  Label* label = bitmapLabel("ABC");
  Sprite* b = label->letterAt(1);
  ASSERT_NE(b, nullptr);
  const ColourTexQuad a = quadOf(label, 0);
  const ColourTexQuad c = quadOf(label, 2);
  // Before it is moved, the letter writes the quad the layout gave it.
  b->refreshTransformRecursive();
  const float left = quadOf(label, 1).topLeft.x;
  EXPECT_FLOAT_EQ(left, 10.0f);

  b->assignPosition(Vector2F(b->readPosition().x + 5, b->readPosition().y));
  b->refreshTransformRecursive();
  EXPECT_FLOAT_EQ(quadOf(label, 1).topLeft.x, left + 5);

  b->assignVisibility(false);
  EXPECT_FALSE(b->readVisibility());
  EXPECT_EQ(quadOf(label, 1).topLeft.a, 0);
  EXPECT_FLOAT_EQ(quadOf(label, 1).topLeft.x, left + 5);
  EXPECT_EQ(quadOf(label, 0).topLeft.a, a.topLeft.a);
  EXPECT_EQ(quadOf(label, 0).topLeft.x, a.topLeft.x);
  EXPECT_EQ(quadOf(label, 2).topLeft.x, c.topLeft.x);
  b->assignVisibility(true);
  EXPECT_EQ(quadOf(label, 1).topLeft.a, 255);
}

TEST_F(LabelLetters, AShorterTextRemovesTheLettersPastItsEndAndMovesTheOthers)
{
  Label* label = bitmapLabel("ABCD");
  Sprite* b = label->letterAt(1);
  Sprite* d = label->letterAt(3);
  ASSERT_NE(b, nullptr);
  ASSERT_NE(d, nullptr);
  d->addReference();
  label->assignText("x B");
  label->readContentExtent();
  EXPECT_EQ(d->readParent(), nullptr);
  EXPECT_EQ(label->readLetters().count(3), 0u);
  // Index 1 is now the space: the sprite stays, without a quad to write.
  ASSERT_EQ(label->readLetters().count(1), 1u);
  EXPECT_EQ(b->readTextureAtlas(), nullptr);
  EXPECT_FLOAT_EQ(b->readPosition().x, 10.0f);
  d->dropReference();

  // Removing a letter sprite by hand takes it out of the map too.
  Sprite* x = label->letterAt(0);
  ASSERT_NE(x, nullptr);
  label->detachChild(x, true);
  EXPECT_EQ(label->readLetters().count(0), 0u);
}

} // namespace
} // namespace engine
