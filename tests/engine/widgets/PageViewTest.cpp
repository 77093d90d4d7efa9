// The page view: pages sized to the view, paging by exactly one page above the speed threshold and
// never past the ends, centre snapping below it, a swipe back towards the current page, gliding to
// a page by index, and the page markers following the pages.
#include "engine/widgets/PageView.h"
#include "engine/scene/Sprite.h"
#include "engine/widgets/PageIndicator.h"
#include "tests/engine/widgets/WidgetTestSupport.h"

#include <gtest/gtest.h>

#include <cstdint>

namespace pageview_test
{

using namespace engine;
using engine::ui::PageView;

class PageViewTest : public widgettest::WidgetFixture
{
protected:
  // A 300 x 200 page view at the scene's origin with three pages: page i rests at content x -300 i.
  PageView* makePages()
  {
    PageView* view = PageView::make();
    view->assignClock([this]() { return clockMs; });
    view->assignContentExtent(Extent2F(300.0f, 200.0f));
    for (int i = 0; i < 3; ++i)
      view->appendPage(ui::Widget::make());
    scene->attachChild(view);
    director->runFrameWithStep(0.0f);
    return view;
  }
  // Five quick moves of the step each 10 ms apart, then a release on the spot.
  void flick(float fromX, float step)
  {
    press(fromX, 100.0f);
    float x = fromX;
    for (int i = 0; i < 5; ++i)
    {
      clockMs += 10;
      x += step;
      move(x, 100.0f);
    }
    release(x, 100.0f);
  }
  void settle(PageView* view) { view->stepFrame(1.0f); }

  std::int64_t clockMs = 9000;
};

TEST_F(PageViewTest, PagesTakeTheViewSizeAndBarsAreOff)
{
  PageView* view = makePages();
  EXPECT_EQ(view->verticalBar(), nullptr);
  EXPECT_EQ(view->horizontalBar(), nullptr);
  EXPECT_EQ(view->scrollAxis(), ui::ScrollView::ScrollAxis::Horizontal);
  for (ui::Widget* page : view->allItems())
  {
    EXPECT_FLOAT_EQ(page->readContentExtent().width, 300.0f);
    EXPECT_FLOAT_EQ(page->readContentExtent().height, 200.0f);
  }
  EXPECT_FLOAT_EQ(view->contentAreaSize().width, 900.0f);
}

TEST_F(PageViewTest, AFastSwipeTurnsExactlyOnePageAndStopsAtTheEnds)
{
  PageView* view = makePages();
  const float expected[] = {-300.0f, -600.0f, -600.0f};
  for (float x : expected)
  {
    flick(280.0f, -20.0f);
    settle(view);
    EXPECT_NEAR(view->contentAreaPosition().x, x, 0.01f);
  }
  EXPECT_EQ(view->currentPageIndex(), 2);
  const float back[] = {-300.0f, 0.0f, 0.0f};
  for (float x : back)
  {
    flick(20.0f, 20.0f);
    settle(view);
    EXPECT_NEAR(view->contentAreaPosition().x, x, 0.01f);
  }
  EXPECT_EQ(view->currentPageIndex(), 0);
}

TEST_F(PageViewTest, ASlowDragSettlesOnTheNearerPage)
{
  struct Case
  {
    const char* name;
    float distance;
    float expected;
  };
  const Case cases[] = {{"past half a page", 160.0f, -300.0f}, {"short of half a page", 140.0f, 0.0f}};
  for (const Case& c : cases)
  {
    PageView* view = makePages();
    press(280.0f, 100.0f);
    clockMs += 600;
    move(280.0f - c.distance, 100.0f);
    clockMs += 600;
    release(280.0f - c.distance, 100.0f);
    settle(view);
    EXPECT_NEAR(view->contentAreaPosition().x, c.expected, 0.01f) << c.name;
    scene->detachChild(view, true);
  }
}

TEST_F(PageViewTest, AFastSwipeBackTowardsTheCurrentPageSnapsInsteadOfTurning)
{
  PageView* view = makePages();
  view->glideToPage(1);
  settle(view);
  ASSERT_NEAR(view->contentAreaPosition().x, -300.0f, 0.01f);
  // Slowly 90 points towards page 2, then a quick flick of 40 points back.
  press(250.0f, 100.0f);
  clockMs += 600;
  move(160.0f, 100.0f);
  float x = 160.0f;
  for (int i = 0; i < 5; ++i)
  {
    clockMs += 10;
    x += 8.0f;
    move(x, 100.0f);
  }
  release(x, 100.0f);
  settle(view);
  EXPECT_NEAR(view->contentAreaPosition().x, -300.0f, 0.01f);
  EXPECT_EQ(view->currentPageIndex(), 1);
}

TEST_F(PageViewTest, GlidingToAPageOutOfRangeDoesNothing)
{
  PageView* view = makePages();
  view->glideToPage(3);
  EXPECT_FALSE(view->isGliding());
  view->glideToPage(-1);
  EXPECT_FALSE(view->isGliding());
  view->glideToPage(2);
  settle(view);
  EXPECT_FLOAT_EQ(view->contentAreaPosition().x, -600.0f);
  EXPECT_EQ(view->currentPageIndex(), 2);
}

TEST_F(PageViewTest, TheIndicatorKeepsAMarkerPerPageAndCoversTheCurrentOne)
{
  PageView* view = makePages();
  ui::PageIndicator* indicator = ui::PageIndicator::make();
  ASSERT_NE(indicator, nullptr);
  view->assignIndicator(indicator);
  ASSERT_EQ(indicator->markers().size(), 3u);
  EXPECT_TRUE(indicator->currentMarker()->readVisibility());
  // 32-point markers 10 apart, centred on the indicator's origin.
  EXPECT_FLOAT_EQ(indicator->markers()[0]->readPosition().x, -42.0f);
  EXPECT_FLOAT_EQ(indicator->markers()[2]->readPosition().x, 42.0f);
  EXPECT_FLOAT_EQ(indicator->readPosition().x, 150.0f);
  EXPECT_FLOAT_EQ(indicator->readPosition().y, 20.0f);

  view->glideToPage(2);
  settle(view);
  EXPECT_EQ(indicator->hiddenMarker(), indicator->markers()[2]);
  EXPECT_FALSE(indicator->markers()[2]->readVisibility());
  EXPECT_FLOAT_EQ(indicator->currentMarker()->readPosition().x, 42.0f);

  view->removeItemAt(2);
  ASSERT_EQ(indicator->markers().size(), 2u);
  for (Sprite* marker : indicator->markers())
    EXPECT_TRUE(marker->readVisibility());
  view->clearItems();
  EXPECT_TRUE(indicator->markers().empty());
  EXPECT_FALSE(indicator->currentMarker()->readVisibility());
}

} // namespace pageview_test
