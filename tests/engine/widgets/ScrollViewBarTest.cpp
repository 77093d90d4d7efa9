// The scroll bar: its length and offset from the content and view sizes, shortening when content is
// dragged past a bound, showing on every content move and fading linearly after it, and the
// auto-hide switch.
#include "engine/widgets/ScrollViewBar.h"
#include "engine/scene/Sprite.h"
#include "engine/widgets/ScrollView.h"
#include "tests/engine/widgets/WidgetTestSupport.h"

#include <gtest/gtest.h>

namespace scrollbar_test
{

using namespace engine;
using engine::ui::ScrollView;
using engine::ui::ScrollViewBar;

class ScrollViewBarTest : public widgettest::WidgetFixture
{
protected:
  ScrollView* makeView(float contentHeight)
  {
    ScrollView* view = ScrollView::make();
    view->assignContentExtent(Extent2F(200.0f, 100.0f));
    view->resizeContentArea(Extent2F(200.0f, contentHeight));
    return view;
  }
};

TEST_F(ScrollViewBarTest, LengthAndOffsetFollowTheContent)
{
  struct Case
  {
    const char* name;
    float contentHeight;
    float contentY;
    Vector2F overrun;
    float length;
    float offset;
  };
  const Case cases[] = {
      // Content as tall as the view: the whole track less both end margins.
      {"content fills the view", 100.0f, 0.0f, Vector2F(), 60.0f, 20.0f},
      {"top of a long content", 300.0f, -200.0f, Vector2F(), 20.0f, 60.0f},
      {"bottom of a long content", 300.0f, 0.0f, Vector2F(), 20.0f, 20.0f},
      {"half way", 300.0f, -100.0f, Vector2F(), 20.0f, 40.0f},
      // Ten points past the top: the length counts M + 200 instead of M.
      {"dragged past the top", 300.0f, -210.0f, Vector2F(0.0f, 10.0f), 100.0f / 500.0f * 60.0f, 68.0f},
  };
  for (const Case& c : cases)
  {
    ScrollView* view = makeView(c.contentHeight);
    view->contentArea()->assignPosition(Vector2F(0.0f, c.contentY));
    ScrollViewBar* bar = view->verticalBar();
    ASSERT_NE(bar, nullptr);
    bar->followScroll(c.overrun);
    EXPECT_NEAR(bar->barLength(), c.length, 1e-3f) << c.name;
    EXPECT_NEAR(bar->readPosition().y, c.offset, 1e-3f) << c.name;
    EXPECT_NEAR(bar->readPosition().x, 180.0f, 1e-3f) << c.name;
    // The body is stretched to the length and the upper cap sits on its top.
    EXPECT_NEAR(bar->body()->readScaleY() * bar->body()->readRect().size.height, c.length, 1e-3f) << c.name;
    EXPECT_NEAR(bar->upperCap()->readPositionY(), bar->body()->readPositionY() + c.length, 1e-3f) << c.name;
  }
}

TEST_F(ScrollViewBarTest, AHorizontalBarRunsAlongTheBottomEdge)
{
  ScrollView* view = ScrollView::make();
  view->assignScrollAxis(ScrollView::ScrollAxis::Horizontal);
  view->assignContentExtent(Extent2F(200.0f, 100.0f));
  view->resizeContentArea(Extent2F(400.0f, 100.0f));
  ScrollViewBar* bar = view->horizontalBar();
  ASSERT_NE(bar, nullptr);
  EXPECT_FLOAT_EQ(bar->readRotation(), 90.0f);
  view->snapToPercentHorizontal(100.0f);
  // Length 200 / 400 x 160 = 80; at the right end the offset is 20 + (200 - 80 - 40).
  EXPECT_NEAR(bar->barLength(), 80.0f, 1e-3f);
  EXPECT_NEAR(bar->readPosition().x, 100.0f, 1e-3f);
  EXPECT_NEAR(bar->readPosition().y, 20.0f, 1e-3f);
  bar->assignCornerOffset(Vector2F(30.0f, 5.0f));
  EXPECT_FLOAT_EQ(bar->readCornerOffset().x, 30.0f);
  EXPECT_FLOAT_EQ(bar->readCornerOffset().y, 5.0f);
}

TEST_F(ScrollViewBarTest, ShowsOnEveryMoveAndFadesLinearlyAfterwards)
{
  ScrollView* view = makeView(300.0f);
  ScrollViewBar* bar = view->verticalBar();
  ASSERT_NE(bar, nullptr);
  bar->followScroll(Vector2F());
  bar->stepFrame(10.0f);
  EXPECT_EQ(bar->drawnOpacity(), 0);
  view->snapToBottom();
  EXPECT_EQ(bar->drawnOpacity(), 102);
  bar->stepFrame(0.1f);
  EXPECT_EQ(bar->drawnOpacity(), 51);
  // Held while a touch is on the view.
  bar->noteTouchBegan();
  bar->stepFrame(1.0f);
  EXPECT_EQ(bar->drawnOpacity(), 51);
  // The release restarts the fade from the full fade time.
  bar->noteTouchEnded();
  bar->stepFrame(0.05f);
  EXPECT_EQ(bar->drawnOpacity(), 76);
  bar->stepFrame(1.0f);
  EXPECT_EQ(bar->drawnOpacity(), 0);
  EXPECT_FLOAT_EQ(bar->remainingTime(), 0.0f);
  // The shown opacity only takes effect at the next show.
  bar->assignOpacity(200);
  EXPECT_EQ(bar->drawnOpacity(), 0);
  EXPECT_EQ(bar->readOpacity(), 200);
  view->snapToTop();
  EXPECT_EQ(bar->drawnOpacity(), 200);
}

TEST_F(ScrollViewBarTest, AutoHideOffShowsAHiddenBarAndLeavesAFadingOneHidden)
{
  ScrollView* view = makeView(300.0f);
  ScrollViewBar* hidden = view->verticalBar();
  hidden->stepFrame(1.0f);
  ASSERT_EQ(hidden->drawnOpacity(), 0);
  hidden->assignAutoHide(false);
  EXPECT_EQ(hidden->drawnOpacity(), 102);
  // Content moves no longer touch the opacity.
  hidden->assignOpacity(50);
  view->snapToBottom();
  EXPECT_EQ(hidden->drawnOpacity(), 102);

  ScrollView* other = makeView(300.0f);
  ScrollViewBar* fading = other->verticalBar();
  other->snapToBottom();
  ASSERT_GT(fading->remainingTime(), 0.0f);
  fading->assignAutoHide(false);
  EXPECT_EQ(fading->drawnOpacity(), 0);
}

} // namespace scrollbar_test
