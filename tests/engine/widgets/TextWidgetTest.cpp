// The text widgets: recorded font defaults, replacing text only when it differs, switching between
// TrueType and system fonts (the system-font dirty mark is consumed as soon as the label measures
// itself, so the label's font kind shows the switch), a label scaled to fill a sized widget and centred, the
// pressed scale of a touch-scaling text, the first cell of a character map, and a copy keeping the outline.
#include "engine/text/BMFontConfiguration.h"
#include "engine/text/FontAtlasRegistry.h"
#include "engine/widgets/Text.h"
#include "tests/engine/widgets/WidgetTestSupport.h"
#include "tests/support/SourcePaths.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>

namespace textwidget_test
{

using namespace engine;
using engine::ui::Text;

using TextWidgetTest = widgettest::BitmapFontWidgetFixture;

TEST_F(TextWidgetTest, ANewTextRecordsTheDefaultFontButLeavesTheLabelsOwn)
{
  Text* text = Text::make();
  ASSERT_NE(text, nullptr);
  EXPECT_EQ(text->currentFontName(), "Thonburi");
  EXPECT_FLOAT_EQ(text->currentFontSize(), 10.0f);
  EXPECT_NE(text->readLabel()->readSystemFontName(), "Thonburi");
  EXPECT_EQ(text->describe(), "Label");
}

// Counts the size changes the text makes to itself.
class CountingBMFont : public ui::TextBMFont
{
public:
  void sizeChanged() override
  {
    ++sizeChanges;
    TextBMFont::sizeChanged();
  }
  int sizeChanges = 0;
};

TEST_F(TextWidgetTest, ReplacingWithTheSameTextLeavesTheWidgetAlone)
{
  auto* text = new CountingBMFont();
  ASSERT_TRUE(text->prepare());
  text->deferRelease();
  text->useFntFile(bitmapFont());
  text->replaceText("A");
  const Extent2F natural = text->readContentExtent();
  ASSERT_GT(natural.width, 0.0f);
  text->sizeChanges = 0;
  text->replaceText("A");
  EXPECT_EQ(text->sizeChanges, 0);
  text->replaceText("AA");
  EXPECT_GT(text->sizeChanges, 0);
  EXPECT_GT(text->readContentExtent().width, natural.width);
  EXPECT_EQ(text->currentText(), "AA");
}

TEST_F(TextWidgetTest, AnExistingFontFileSwitchesToTrueTypeAndANameBackToSystem)
{
  Text* text = Text::make();
  text->changeFontSize(18.0f);
  const std::string file = std::string(testsupport::bundleDir()) + "/fonts/DejaVuSans.ttf";
  text->useFont(file);
  EXPECT_EQ(text->fontKind(), Text::FontKind::TrueType);
  EXPECT_EQ(text->readLabel()->readFontKind(), Label::FontKind::TrueType);
  EXPECT_EQ(text->readLabel()->readTrueTypeConfig().fontFilePath, file);
  EXPECT_FLOAT_EQ(text->readLabel()->readTrueTypeConfig().fontSize, 18.0f);
  text->changeFontSize(22.0f);
  EXPECT_FLOAT_EQ(text->readLabel()->readTrueTypeConfig().fontSize, 22.0f);

  text->useFont("Helvetica");
  EXPECT_EQ(text->fontKind(), Text::FontKind::System);
  EXPECT_EQ(text->readLabel()->readSystemFontName(), "Helvetica");
  EXPECT_EQ(text->readLabel()->readFontKind(), Label::FontKind::SystemFont);
  EXPECT_EQ(text->currentFontName(), "Helvetica");
}

TEST_F(TextWidgetTest, ASizedBitmapTextScalesItsLabelToFillAndCentresIt)
{
  ui::TextBMFont* text = ui::TextBMFont::make();
  text->useFntFile(bitmapFont());
  text->replaceText("AA");
  text->fitRenderers();
  const Extent2F natural = text->readLabel()->readContentExtent();
  ASSERT_GT(natural.width, 0.0f);
  ASSERT_GT(natural.height, 0.0f);
  EXPECT_FLOAT_EQ(text->readLabel()->readScaleX(), 1.0f);

  text->assignIgnoreContentSize(false);
  text->assignContentExtent(Extent2F(natural.width * 2.0f, natural.height * 2.0f));
  text->fitRenderers();
  EXPECT_FLOAT_EQ(text->readLabel()->readScaleX(), 2.0f);
  EXPECT_FLOAT_EQ(text->readLabel()->readScaleY(), 2.0f);
  EXPECT_FLOAT_EQ(text->readLabel()->readPosition().x, natural.width);
  EXPECT_FLOAT_EQ(text->readLabel()->readPosition().y, natural.height);
}

TEST_F(TextWidgetTest, ATouchScalingTextGrowsItsLabelWhilePressed)
{
  Text* text = Text::make();
  text->setTouchScaleChange(true);
  text->assignTouchEnabled(true);
  text->assignIgnoreContentSize(false);
  text->assignContentExtent(Extent2F(100.0f, 40.0f));
  text->assignPosition(Vector2F(200.0f, 200.0f));
  scene->attachChild(text);
  // The first drawing fits the label; pressing afterwards grows it from its normal scale.
  director->runFrameWithStep(0.0f);
  press(200.0f, 200.0f);
  EXPECT_FLOAT_EQ(text->readLabel()->readScaleX(), 1.5f);
  EXPECT_FLOAT_EQ(text->readLabel()->readScaleY(), 1.5f);
  release(200.0f, 200.0f);
  EXPECT_FLOAT_EQ(text->readLabel()->readScaleX(), 1.0f);
}

TEST_F(TextWidgetTest, ACharacterMapStartsAtTheFirstCharactersCode)
{
  const std::string map = imageFile("digits", 40, 20);
  struct Case
  {
    const char* text;
    float width;
  };
  // Two 20-point cells starting at "0": "0" and "1" exist, "2" does not.
  const Case cases[] = {{"0", 20.0f}, {"01", 40.0f}};
  for (const Case& c : cases)
  {
    ui::TextAtlas* atlas = ui::TextAtlas::make();
    atlas->assignProperties(c.text, map, 20, 20, "0");
    EXPECT_FLOAT_EQ(atlas->readContentExtent().width, c.width) << c.text;
    EXPECT_EQ(atlas->describe(), "TextAtlas");
  }
}

TEST_F(TextWidgetTest, ACopyKeepsTheOutline)
{
  Text* text = Text::make();
  text->replaceText("copy");
  text->applyOutline(ByteRGBA(255, 0, 0, 255), 3);
  auto* copy = dynamic_cast<Text*>(text->duplicate());
  ASSERT_NE(copy, nullptr);
  EXPECT_EQ(copy->currentText(), "copy");
  EXPECT_EQ(copy->readLabel()->readCurrentEffect(), TextEffect::Outline);
  EXPECT_FLOAT_EQ(copy->readLabel()->readOutlineSize(), 3.0f);
  EXPECT_FLOAT_EQ(copy->readLabel()->readEffectColour().r, 1.0f);
  EXPECT_FLOAT_EQ(copy->readLabel()->readEffectColour().g, 0.0f);
}

} // namespace textwidget_test
