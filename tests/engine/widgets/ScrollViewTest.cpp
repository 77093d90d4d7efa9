// The scroll view: the content area sized and anchored at the view's top, the events of content
// moves and bounces, edge and percentage destinations, glides stepped exactly (ease, zero time,
// braking, stopping at a bound), spring-back, inertia only after a quick drag (with a stepped clock),
// and a child button that loses its press once the finger travels past the drag distance.
#include "engine/widgets/ScrollView.h"
#include "engine/runtime/Touch.h"
#include "engine/widgets/Button.h"
#include "engine/widgets/ScrollViewBar.h"
#include "tests/engine/widgets/WidgetTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <vector>

namespace scrollview_test
{

using namespace engine;
using engine::ui::ScrollView;
using Kind = ScrollView::ScrollEventKind;
using Axis = ScrollView::ScrollAxis;

class ScrollViewTest : public widgettest::WidgetFixture
{
protected:
  // A view of 200 x 100 at the scene's origin with content 400 x 300 shown from its top.
  ScrollView* makeView(Axis axis = Axis::Vertical)
  {
    ScrollView* view = ScrollView::make();
    view->assignClock([this]() { return clockMs; });
    view->assignScrollAxis(axis);
    view->assignContentExtent(Extent2F(200.0f, 100.0f));
    view->resizeContentArea(Extent2F(400.0f, 300.0f));
    view->setScrollCallback([this](Ref*, Kind kind) { events.push_back(kind); });
    scene->attachChild(view);
    events.clear();
    return view;
  }

  std::int64_t clockMs = 1000;
  std::vector<Kind> events;
};

TEST_F(ScrollViewTest, ContentAreaIsEnlargedToTheViewAndKeepsItsTopAtTheViewsTop)
{
  ScrollView* view = makeView();
  ui::Layout* content = view->contentArea();
  EXPECT_FLOAT_EQ(content->topEdge(), 100.0f);
  EXPECT_FLOAT_EQ(content->leftEdge(), 0.0f);
  EXPECT_FLOAT_EQ(view->contentAreaPosition().y, -200.0f);

  view->resizeContentArea(Extent2F(50.0f, 40.0f));
  EXPECT_FLOAT_EQ(view->contentAreaSize().width, 200.0f);
  EXPECT_FLOAT_EQ(view->contentAreaSize().height, 100.0f);
  EXPECT_FLOAT_EQ(content->topEdge(), 100.0f);

  // A larger view enlarges the content again and shows its top.
  view->assignContentExtent(Extent2F(300.0f, 150.0f));
  EXPECT_FLOAT_EQ(view->contentAreaSize().width, 300.0f);
  EXPECT_FLOAT_EQ(view->contentAreaSize().height, 150.0f);
  EXPECT_FLOAT_EQ(content->topEdge(), 150.0f);
  EXPECT_FLOAT_EQ(view->topBound(), 150.0f);
  EXPECT_FLOAT_EQ(view->rightBound(), 300.0f);
}

TEST_F(ScrollViewTest, ChildrenLiveInTheContentAreaAndTheViewKeepsOnlyItsOwnParts)
{
  ScrollView* view = makeView();
  ui::Widget* child = ui::Widget::make();
  child->assignTag(7);
  view->attachChild(child);
  EXPECT_EQ(child->readParent(), view->contentArea());
  EXPECT_EQ(view->findChildByTag(7), child);
  EXPECT_EQ(view->countChildren(), 1);
  ASSERT_EQ(view->readChildren().size(), 1u);
  // The content area and the vertical bar.
  EXPECT_EQ(view->readProtectedChildren().size(), 2u);
  view->detachAllChildren(false);
  EXPECT_EQ(view->countChildren(), 0);
}

TEST_F(ScrollViewTest, PlacingContentRaisesMovedAndTheBounceSidesThatAreOut)
{
  struct Case
  {
    const char* name;
    bool bounce;
    Vector2F to;
    std::vector<Kind> expected;
  };
  const std::vector<Case> cases = {
      {"same place", true, Vector2F(0.0f, -200.0f), {}},
      {"inside, no bounce", false, Vector2F(0.0f, -100.0f), {Kind::ContentMoved}},
      {"inside, bounce", true, Vector2F(0.0f, -100.0f), {Kind::ContentMoved}},
      {"top below its bound", true, Vector2F(0.0f, -210.0f), {Kind::BounceTop, Kind::ContentMoved}},
      {"bottom above its bound", true, Vector2F(0.0f, 10.0f), {Kind::BounceBottom, Kind::ContentMoved}},
      {"left right of its bound", true, Vector2F(5.0f, -200.0f), {Kind::BounceLeft, Kind::ContentMoved}},
      {"bottom and left",
       true,
       Vector2F(5.0f, 10.0f),
       {Kind::BounceBottom, Kind::BounceLeft, Kind::ContentMoved}},
  };
  for (const Case& c : cases)
  {
    ScrollView* view = makeView();
    view->assignBounce(c.bounce);
    view->placeContent(c.to);
    EXPECT_EQ(events, c.expected) << c.name;
    scene->detachChild(view, true);
  }
}

TEST_F(ScrollViewTest, EdgeAndPercentDestinations)
{
  struct Case
  {
    const char* name;
    Axis axis;
    void (*run)(ScrollView*);
    Vector2F expected;
  };
  // Content 400 x 300 in a view 200 x 100, starting at (0, -200): the top-left corner shown.
  const std::vector<Case> cases = {
      {"bottom", Axis::Vertical, [](ScrollView* v) { v->glideToBottom(0.0f, false); }, Vector2F(0.0f, 0.0f)},
      {"top from bottom", Axis::Vertical,
       [](ScrollView* v)
       {
         v->snapToBottom();
         v->glideToTop(0.0f, true);
       },
       Vector2F(0.0f, -200.0f)},
      {"right on both", Axis::Both, [](ScrollView* v) { v->glideToRight(0.0f, false); },
       Vector2F(-200.0f, -200.0f)},
      {"top left ignored on vertical", Axis::Vertical,
       [](ScrollView* v)
       {
         v->snapToBottom();
         v->glideToTopLeft(0.0f, false);
       },
       Vector2F(0.0f, 0.0f)},
      {"bottom right on both", Axis::Both, [](ScrollView* v) { v->glideToBottomRight(0.0f, false); },
       Vector2F(-200.0f, 0.0f)},
      {"percent 0 shows the top", Axis::Vertical,
       [](ScrollView* v)
       {
         v->snapToBottom();
         v->glideToPercentVertical(0.0f, 0.0f, true);
       },
       Vector2F(0.0f, -200.0f)},
      {"percent 100 shows the bottom", Axis::Vertical,
       [](ScrollView* v) { v->glideToPercentVertical(100.0f, 0.0f, true); }, Vector2F(0.0f, 0.0f)},
      {"percent 25 vertical", Axis::Vertical,
       [](ScrollView* v) { v->glideToPercentVertical(25.0f, 0.0f, true); }, Vector2F(0.0f, -150.0f)},
      {"percent 50 horizontal", Axis::Horizontal,
       [](ScrollView* v) { v->glideToPercentHorizontal(50.0f, 0.0f, true); }, Vector2F(-100.0f, -200.0f)},
      {"percent both", Axis::Both,
       [](ScrollView* v) { v->glideToPercentBoth(Vector2F(100.0f, 50.0f), 0.0f, true); },
       Vector2F(-200.0f, -100.0f)},
      {"percent both ignored on vertical", Axis::Vertical,
       [](ScrollView* v) { v->glideToPercentBoth(Vector2F(100.0f, 50.0f), 0.0f, true); },
       Vector2F(0.0f, -200.0f)},
      {"snap percent vertical", Axis::Vertical, [](ScrollView* v) { v->snapToPercentVertical(50.0f); },
       Vector2F(0.0f, -100.0f)},
      {"snap bottom left on both", Axis::Both, [](ScrollView* v) { v->snapToBottomLeft(); },
       Vector2F(0.0f, 0.0f)},
  };
  for (const Case& c : cases)
  {
    ScrollView* view = makeView(c.axis);
    c.run(view);
    // A glide of time 0 ends on the next frame step.
    view->stepFrame(0.016f);
    EXPECT_FALSE(view->isGliding()) << c.name;
    EXPECT_FLOAT_EQ(view->contentAreaPosition().x, c.expected.x) << c.name;
    EXPECT_FLOAT_EQ(view->contentAreaPosition().y, c.expected.y) << c.name;
    scene->detachChild(view, true);
  }
}

TEST_F(ScrollViewTest, AGlideOfTimeZeroEndsOnTheNextStepWithItsEvent)
{
  ScrollView* view = makeView();
  view->glideToBottom(0.0f, true);
  EXPECT_TRUE(view->isGliding());
  EXPECT_FLOAT_EQ(view->contentAreaPosition().y, -200.0f);
  view->stepFrame(0.0f);
  EXPECT_FALSE(view->isGliding());
  EXPECT_FLOAT_EQ(view->contentAreaPosition().y, 0.0f);
  EXPECT_EQ(events, (std::vector<Kind>{Kind::GlideEnded, Kind::ContentMoved}));
}

TEST_F(ScrollViewTest, GlidesEaseOutQuinticallyOrRunLinearly)
{
  ScrollView* eased = makeView();
  eased->startGlide(Vector2F(0.0f, 100.0f), 1.0f, true);
  eased->stepFrame(0.5f);
  // 1 + (0.5 - 1)^5 of the way.
  EXPECT_NEAR(eased->contentAreaPosition().y, -200.0f + 100.0f * 0.96875f, 1e-3f);
  eased->stepFrame(0.5f);
  EXPECT_FLOAT_EQ(eased->contentAreaPosition().y, -100.0f);
  EXPECT_FALSE(eased->isGliding());

  ScrollView* linear = makeView();
  linear->startGlide(Vector2F(0.0f, 100.0f), 1.0f, false);
  linear->stepFrame(0.25f);
  EXPECT_NEAR(linear->contentAreaPosition().y, -175.0f, 1e-3f);
  EXPECT_TRUE(linear->isGliding());
}

TEST_F(ScrollViewTest, AGlidePastTheBoundBrakesWithBounceAndStopsAtTheBoundWithout)
{
  ScrollView* bouncy = makeView();
  bouncy->assignBounce(true);
  // Down by 50 from the top position: the last 25 points lie past the top bound.
  bouncy->startGlide(Vector2F(0.0f, -50.0f), 1.0f, false);
  bouncy->stepFrame(0.5f);
  EXPECT_NEAR(bouncy->contentAreaPosition().y, -225.0f, 1e-3f);
  // Outside now: the clock runs twenty times faster and the move shrinks to a twentieth.
  bouncy->stepFrame(0.1f);
  EXPECT_NEAR(bouncy->contentAreaPosition().y, -226.25f, 1e-3f);
  // The glide ended there and the last step started the spring-back.
  EXPECT_TRUE(bouncy->isGliding());
  bouncy->stepFrame(1.0f);
  EXPECT_FLOAT_EQ(bouncy->contentAreaPosition().y, -200.0f);
  EXPECT_FALSE(bouncy->isGliding());

  ScrollView* stiff = makeView();
  stiff->startGlide(Vector2F(0.0f, 500.0f), 1.0f, false);
  stiff->stepFrame(0.5f);
  EXPECT_FLOAT_EQ(stiff->contentAreaPosition().y, 0.0f);
  EXPECT_FALSE(stiff->isGliding());
  EXPECT_EQ(events.front(), Kind::GlideEnded);
}

TEST_F(ScrollViewTest, DraggingMovesTheContentAndRaisesScrollEventsInOrder)
{
  ScrollView* view = makeView();
  press(100.0f, 50.0f);
  EXPECT_TRUE(view->isDragging());
  clockMs += 16;
  move(100.0f, 70.0f);
  EXPECT_NEAR(view->contentAreaPosition().y, -180.0f, 0.01f);
  EXPECT_EQ(events, (std::vector<Kind>{Kind::ContentMoved, Kind::ScrollingBegan, Kind::Scrolling}));
  // Without bounce a drag stops at the bound and says so.
  view->placeContent(Vector2F(0.0f, -10.0f));
  events.clear();
  clockMs += 16;
  move(100.0f, 95.0f);
  EXPECT_NEAR(view->contentAreaPosition().y, 0.0f, 0.01f);
  EXPECT_EQ(events, (std::vector<Kind>{Kind::ContentMoved, Kind::Scrolling, Kind::ScrolledToBottom}));
  clockMs += 600;
  release(100.0f, 95.0f);
  EXPECT_FALSE(view->isDragging());
  EXPECT_EQ(events.back(), Kind::ScrollingEnded);
}

TEST_F(ScrollViewTest, InertiaFollowsOnlyAQuickRelease)
{
  struct Case
  {
    const char* name;
    std::int64_t stepMs;
    std::int64_t holdMs;
    bool glides;
  };
  const std::vector<Case> cases = {
      {"quick flick", 20, 0, true},
      {"slow drag over half a second", 200, 0, false},
      {"held still before release", 20, 600, false},
  };
  for (const Case& c : cases)
  {
    ScrollView* view = makeView();
    view->resizeContentArea(Extent2F(400.0f, 1000.0f));
    press(100.0f, 20.0f);
    for (int i = 1; i <= 3; ++i)
    {
      clockMs += c.stepMs;
      move(100.0f, 20.0f + 10.0f * static_cast<float>(i));
    }
    clockMs += c.holdMs;
    release(100.0f, 50.0f);
    EXPECT_EQ(view->isGliding(), c.glides) << c.name;
    if (c.glides)
    {
      // 0.7 of the velocity: 30 points in 60 ms is 500 points per second.
      const float before = view->contentAreaPosition().y;
      view->stepFrame(10.0f);
      EXPECT_NEAR(view->contentAreaPosition().y - before, 350.0f * 1.0f, 1e-2f) << c.name;
    }
    scene->detachChild(view, true);
  }
}

TEST_F(ScrollViewTest, ContentDraggedOutWithBounceMovesAtHalfSpeedAndSpringsBackWithoutInertia)
{
  ScrollView* view = makeView();
  view->assignBounce(true);
  press(100.0f, 50.0f);
  clockMs += 10;
  move(100.0f, 40.0f);
  EXPECT_NEAR(view->contentAreaPosition().y, -210.0f, 0.01f);
  clockMs += 10;
  move(100.0f, 30.0f);
  // Out of bounds on y: half the move.
  EXPECT_NEAR(view->contentAreaPosition().y, -215.0f, 0.01f);
  clockMs += 10;
  release(100.0f, 30.0f);
  ASSERT_TRUE(view->isGliding());
  view->stepFrame(0.5f);
  EXPECT_NEAR(view->contentAreaPosition().y, -215.0f + 15.0f * 0.96875f, 0.01f);
  view->stepFrame(0.5f);
  EXPECT_NEAR(view->contentAreaPosition().y, -200.0f, 0.01f);
  EXPECT_FALSE(view->isGliding());
}

TEST_F(ScrollViewTest, AChildButtonLosesItsPressOnlyPastTheDragDistanceAlongTheAxis)
{
  ScrollView* view = makeView();
  ui::Button* button = ui::Button::make();
  button->assignIgnoreContentSize(false);
  button->assignContentExtent(Extent2F(180.0f, 80.0f));
  button->assignPosition(Vector2F(100.0f, 250.0f));
  int clicks = 0;
  button->setClickCallback([&clicks](Ref*) { ++clicks; });
  view->attachChild(button);

  press(100.0f, 50.0f);
  EXPECT_TRUE(button->readHighlighted());
  // Sideways any distance on a vertical view: the child keeps the touch.
  move(160.0f, 50.0f);
  EXPECT_TRUE(button->readHighlighted());
  EXPECT_NEAR(view->contentAreaPosition().y, -200.0f, 0.01f);
  // 6 points at 160 dots per inch is below 0.04375 inch (7 points).
  move(160.0f, 56.0f);
  EXPECT_TRUE(button->readHighlighted());
  EXPECT_NEAR(view->contentAreaPosition().y, -200.0f, 0.01f);
  move(160.0f, 60.0f);
  EXPECT_FALSE(button->readHighlighted());
  EXPECT_NEAR(view->contentAreaPosition().y, -196.0f, 0.01f);
  release(160.0f, 60.0f);
  EXPECT_EQ(clicks, 0);

  // A tap still reaches the button.
  tap(100.0f, 50.0f);
  EXPECT_EQ(clicks, 1);
}

TEST_F(ScrollViewTest, LeavingTheStageEndsScrollAndGlideWithTheirEvents)
{
  ScrollView* view = makeView();
  press(100.0f, 50.0f);
  move(100.0f, 60.0f);
  view->startGlide(Vector2F(0.0f, 10.0f), 1.0f, true);
  view->addReference();
  events.clear();
  scene->detachChild(view, true);
  EXPECT_EQ(events, (std::vector<Kind>{Kind::ScrollingEnded, Kind::GlideEnded}));
  view->dropReference();
  release(100.0f, 60.0f);
}

TEST_F(ScrollViewTest, ScrollBarsFollowTheAxisAndComeBackWithDefaults)
{
  ScrollView* view = makeView(Axis::Both);
  ASSERT_NE(view->verticalBar(), nullptr);
  ASSERT_NE(view->horizontalBar(), nullptr);
  view->assignScrollBarWidth(10.0f);
  view->assignScrollAxis(Axis::Horizontal);
  EXPECT_EQ(view->verticalBar(), nullptr);
  ASSERT_NE(view->horizontalBar(), nullptr);
  EXPECT_NEAR(view->horizontalBar()->readBarWidth(), 12.0f, 1e-3f);
  view->assignScrollBarWidth(10.0f);
  EXPECT_NEAR(view->horizontalBar()->readBarWidth(), 10.0f, 1e-3f);
  view->showScrollBars(false);
  EXPECT_EQ(view->horizontalBar(), nullptr);
  EXPECT_EQ(view->readProtectedChildren().size(), 1u);
  view->showScrollBars(true);
  ASSERT_NE(view->horizontalBar(), nullptr);
  EXPECT_NEAR(view->horizontalBar()->readBarWidth(), 12.0f, 1e-3f);
}

// The wheel moves any content by lines of its text, whatever its height, and the indicator shows
// whenever there is more than the view holds, and where the view stands.
TEST_F(ScrollViewTest, AWheelNotchMovesAFewLinesAndTheIndicatorShowsWhatLiesBeyondTheView)
{
  struct Case
  {
    const char* name;
    float viewHeight;
    float contentHeight;
    float lineHeight;
    float notches;
    // Where the content stands after the turn, as a distance below its top; negative: not taken.
    float scrolledBy;
  };
  const Case cases[] = {
      {"a text of a few lines", 100.0f, 60.0f, 20.0f, 1.0f, -1.0f},
      {"exactly one view", 100.0f, 100.0f, 20.0f, 1.0f, -1.0f},
      {"a line more than the view", 100.0f, 120.0f, 20.0f, 1.0f, 20.0f},
      {"many views, one notch", 100.0f, 1000.0f, 20.0f, 1.0f, 60.0f},
      {"many views, a fine turn", 100.0f, 1000.0f, 20.0f, 0.5f, 30.0f},
      {"many views, small print", 100.0f, 1000.0f, 12.0f, 1.0f, 36.0f},
      {"many views, far down", 100.0f, 1000.0f, 20.0f, 40.0f, 900.0f},
      {"many views, away at the top", 100.0f, 1000.0f, 20.0f, -1.0f, 0.0f},
      // Three lines would skip what it shows: one line stays in sight.
      {"a view of two lines", 40.0f, 1000.0f, 20.0f, 1.0f, 20.0f},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.name);
    ScrollView* view = makeView();
    view->assignContentExtent(Extent2F(200.0f, c.viewHeight));
    view->resizeContentArea(Extent2F(200.0f, c.contentHeight));
    view->assignWheelLineHeight(c.lineHeight);
    view->assignScrollIndicator(true);
    ui::ScrollViewBar* bar = view->verticalBar();
    ASSERT_NE(bar, nullptr);
    const float inner = view->contentAreaSize().height;
    const float top = c.viewHeight - inner;
    ASSERT_FLOAT_EQ(view->contentAreaPosition().y, top) << "shown from the top";
    const bool more = c.scrolledBy >= 0.0f;
    EXPECT_EQ(bar->readVisibility(), more) << "the indicator shows only where there is more";
    const float barAtTop = bar->readPositionY();
    events.clear();

    EXPECT_EQ(view->turnWheel(c.notches), more);
    EXPECT_FLOAT_EQ(view->contentAreaPosition().y, more ? top + c.scrolledBy : top);
    if (more)
    {
      // Steady, not fading, and short of the whole track while the view holds part of the content.
      view->stepFrame(5.0f);
      bar->stepFrame(5.0f);
      EXPECT_EQ(bar->drawnOpacity(), bar->readOpacity());
      EXPECT_LT(bar->barLength(), c.viewHeight);
      // (A view of two lines has no track between the bar's end margins.)
      if (c.scrolledBy > 0.0f && c.viewHeight >= 100.0f)
      {
        EXPECT_LT(bar->readPositionY(), barAtTop) << "the bar goes down with the view";
      }
    }
    EXPECT_EQ(events.empty(), !more || c.scrolledBy == 0.0f);
  }
}

TEST_F(ScrollViewTest, TheIndicatorFollowsTheContentAndTheWheelStopsAtBothEnds)
{
  ScrollView* view = makeView();
  view->assignScrollIndicator(true);
  ui::ScrollViewBar* bar = view->verticalBar();
  ASSERT_NE(bar, nullptr);
  // A fade under way when the indicator is asked for does not leave the bar hidden.
  view->snapToBottom();
  view->snapToTop();
  EXPECT_TRUE(bar->readVisibility());
  EXPECT_EQ(bar->drawnOpacity(), bar->readOpacity());

  // Content 300 in a view of 100: the bottom is 200 below the top, 60 a notch.
  for (int notch = 1; notch <= 4; ++notch)
  {
    EXPECT_TRUE(view->turnWheel(1.0f));
    EXPECT_FLOAT_EQ(view->contentAreaPosition().y, std::fmin(0.0f, -200.0f + 60.0f * notch));
  }
  EXPECT_NEAR(bar->readPositionY(), 20.0f, 1e-3f) << "the bar at the bottom of its track";
  EXPECT_TRUE(view->turnWheel(1.0f)) << "at the end the wheel still belongs to the view";
  EXPECT_FLOAT_EQ(view->contentAreaPosition().y, 0.0f);
  EXPECT_TRUE(view->turnWheel(-10.0f));
  EXPECT_FLOAT_EQ(view->contentAreaPosition().y, -200.0f);
  EXPECT_NEAR(bar->readPositionY(), 60.0f, 1e-3f) << "the bar at the top of its track";

  // A wheel turn ends a glide still running: the glide does not pull the content back afterwards.
  view->startGlide(Vector2F(0.0f, 150.0f), 1.0f, false);
  EXPECT_TRUE(view->turnWheel(1.0f));
  view->stepFrame(0.5f);
  EXPECT_FLOAT_EQ(view->contentAreaPosition().y, -140.0f);

  // Content cut to fit: the indicator goes; grown again, it comes back.
  view->resizeContentArea(Extent2F(200.0f, 80.0f));
  EXPECT_FALSE(bar->readVisibility());
  EXPECT_FALSE(view->turnWheel(1.0f));
  view->resizeContentArea(Extent2F(200.0f, 500.0f));
  EXPECT_TRUE(bar->readVisibility());

  // Turned off, the bar fades as before; a horizontal view takes no wheel.
  view->assignScrollIndicator(false);
  view->snapToBottom();
  bar->stepFrame(5.0f);
  EXPECT_EQ(bar->drawnOpacity(), 0);
  EXPECT_FALSE(makeView(Axis::Horizontal)->turnWheel(1.0f));
}

} // namespace scrollview_test
