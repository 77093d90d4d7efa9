// The loading bar: the percentage clamped, the image cropped to the filled share at its own scale or
// scaled to the widget, the right-filling bar mirrored and anchored at its right end, the sliced bar
// stretched to its share, and switching slicing off restoring the earlier size choice and crop.
#include "engine/widgets/LoadingBar.h"
#include "engine/widgets/Scale9Sprite.h"
#include "tests/engine/widgets/WidgetTestSupport.h"

#include <gtest/gtest.h>

namespace loadingbar_test
{

using namespace engine;
using engine::ui::LoadingBar;

// Fixture for bars that show a 200 x 20 image, so a fill percentage doubles as a width: each
// percent is 2 image units.
class LoadingBarTest : public widgettest::WidgetFixture
{
protected:
  // The bar keeps its default of following the image's size, so its length is 200 until a test
  // chooses otherwise.
  LoadingBar* makeBar()
  {
    LoadingBar* bar = LoadingBar::make();
    bar->useTexture(imageFile("bar", 200, 20), 0);
    return bar;
  }
};

TEST_F(LoadingBarTest, PercentIsClampedToZeroToHundred)
{
  LoadingBar* bar = makeBar();
  bar->assignFillPercent(150.0f);
  // The limited value is what gets stored, so reading the percentage back never returns the number
  // passed in if that lay outside the range.
  EXPECT_FLOAT_EQ(bar->percent(), 100.0f);
  bar->assignFillPercent(-5.0f);
  EXPECT_FLOAT_EQ(bar->percent(), 0.0f);
  bar->assignFillPercent(30.0f);
  EXPECT_FLOAT_EQ(bar->percent(), 30.0f);
  EXPECT_EQ(bar->describe(), "LoadingBar");
}

TEST_F(LoadingBarTest, AnUnslicedBarShowsTheLeadingShareOfItsImage)
{
  struct Case
  {
    const char* name;
    LoadingBar::FillSide side;
    bool mirrored;
    Vector2F anchor;
    Vector2F position;
  };
  // Both rows fill 25 percent. The right-hand bar is pinned by its right end at x 200 and
  // mirrored, so the crop grows leftwards from there; y is half the height of 20.
  const Case cases[] = {
      {"from the left", LoadingBar::FillSide::Left, false, Vector2F(0.0f, 0.5f), Vector2F(0.0f, 10.0f)},
      {"from the right", LoadingBar::FillSide::Right, true, Vector2F(1.0f, 0.5f), Vector2F(200.0f, 10.0f)},
  };
  for (const Case& c : cases)
  {
    LoadingBar* bar = makeBar();
    // The renderer is fitted before the fill is set, so the crop is checked against a known full
    // length of 200.
    bar->fitRenderers();
    bar->assignFillDirection(c.side);
    bar->assignFillPercent(25.0f);
    ui::Scale9Sprite* renderer = bar->barRenderer();
    EXPECT_FLOAT_EQ(bar->totalLength(), 200.0f) << c.name;
    // A quarter of the image, 50 of 200, is cut out. The extent shrinks with it and the scale
    // stays 1, so the picture is cropped and not squeezed.
    EXPECT_FLOAT_EQ(renderer->readRect().size.width, 50.0f) << c.name;
    EXPECT_FLOAT_EQ(renderer->readRect().size.height, 20.0f) << c.name;
    EXPECT_FLOAT_EQ(renderer->readContentExtent().width, 50.0f) << c.name;
    EXPECT_FLOAT_EQ(renderer->readScaleX(), 1.0f) << c.name;
    EXPECT_EQ(renderer->isMirroredX(), c.mirrored) << c.name;
    EXPECT_FLOAT_EQ(renderer->readAnchor().x, c.anchor.x) << c.name;
    EXPECT_FLOAT_EQ(renderer->readPosition().x, c.position.x) << c.name;
    EXPECT_FLOAT_EQ(renderer->readPosition().y, c.position.y) << c.name;
  }
}

TEST_F(LoadingBarTest, ASizedUnslicedBarScalesTheCroppedImageToTheWidget)
{
  LoadingBar* bar = LoadingBar::make();
  // Following the image's size has to be off for the 400 x 20 extent to count, which is why
  // makeBar is not used here.
  bar->assignIgnoreContentSize(false);
  bar->assignContentExtent(Extent2F(400.0f, 20.0f));
  bar->useTexture(imageFile("bar", 200, 20), 0);
  bar->fitRenderers();
  bar->assignFillPercent(50.0f);
  ui::Scale9Sprite* renderer = bar->barRenderer();
  // The scale comes from the whole image, 400 / 200 = 2, not from the crop. Half the image is 100
  // wide and appears as 200, which is half the widget.
  EXPECT_FLOAT_EQ(renderer->readScaleX(), 2.0f);
  EXPECT_FLOAT_EQ(renderer->readScaleY(), 1.0f);
  EXPECT_FLOAT_EQ(renderer->readRect().size.width, 100.0f);
  EXPECT_FLOAT_EQ(bar->totalLength(), 400.0f);
}

TEST_F(LoadingBarTest, ASlicedBarStretchesToItsShareAndSwitchingBackRestoresTheCrop)
{
  LoadingBar* bar = makeBar();
  ASSERT_TRUE(bar->isIgnoringContentSize());
  // Slicing needs a size of the widget's own, so it turns off following the image and remembers
  // the earlier choice for later.
  bar->setNineSliceEnabled(true);
  EXPECT_FALSE(bar->isIgnoringContentSize());
  // Ignoring is refused while sliced.
  bar->assignIgnoreContentSize(true);
  EXPECT_FALSE(bar->isIgnoringContentSize());
  bar->assignContentExtent(Extent2F(300.0f, 30.0f));
  bar->fitRenderers();
  bar->assignFillPercent(40.0f);
  ui::Scale9Sprite* renderer = bar->barRenderer();
  // A sliced bar is resized, not cropped: 40 percent of 300 is 120, at the full height of 30.
  EXPECT_FLOAT_EQ(renderer->readContentExtent().width, 120.0f);
  EXPECT_FLOAT_EQ(renderer->readContentExtent().height, 30.0f);
  // The sliced bar stretches the whole image.
  EXPECT_FLOAT_EQ(renderer->readRect().size.width, 200.0f);

  bar->setNineSliceEnabled(false);
  EXPECT_TRUE(bar->isIgnoringContentSize());
  // The crop returns for the current percentage without setting it again: 40 percent of the
  // image's 200 is 80.
  EXPECT_FLOAT_EQ(renderer->readRect().size.width, 80.0f);
}

TEST_F(LoadingBarTest, ACopyShowsTheSameFill)
{
  LoadingBar* bar = makeBar();
  bar->fitRenderers();
  bar->assignFillDirection(LoadingBar::FillSide::Right);
  bar->assignFillPercent(60.0f);
  auto* copy = dynamic_cast<LoadingBar*>(bar->duplicate());
  ASSERT_NE(copy, nullptr);
  EXPECT_FLOAT_EQ(copy->percent(), 60.0f);
  EXPECT_EQ(copy->fillDirection(), LoadingBar::FillSide::Right);
  // The renderer is checked along with the stored values, since a copy could report 60 percent and
  // still draw the full image: 60 percent of 200 is 120.
  EXPECT_FLOAT_EQ(copy->barRenderer()->readRect().size.width, 120.0f);
  EXPECT_TRUE(copy->barRenderer()->isMirroredX());
}

} // namespace loadingbar_test
