// Touches delivered through the view: callback order for presses released inside and outside, the
// parent offered each phase in its place, refusals (disabled, hidden, zero-sized, outside a clipping
// ancestor) that leave the touch to listeners behind, and a tap reaching a button's click callback.
#include "engine/runtime/Event.h"
#include "engine/runtime/EventDispatcher.h"
#include "engine/runtime/EventListener.h"
#include "engine/widgets/Button.h"
#include "engine/widgets/Layout.h"
#include "engine/widgets/Widget.h"
#include "tests/engine/widgets/WidgetTestSupport.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace
{

using namespace engine;
using engine::ui::Widget;
using Kind = Widget::TouchEventType;

std::string kindName(Kind kind)
{
  switch (kind)
  {
  case Kind::Began:
    return "began";
  case Kind::Moved:
    return "moved";
  case Kind::Ended:
    return "ended";
  case Kind::Cancelled:
    return "cancelled";
  }
  return "?";
}

// A widget that writes what its children offer it, with the child's highlight at that moment.
class InterceptRecorder : public Widget
{
public:
  explicit InterceptRecorder(std::vector<std::string>* log) : log(log) {}
  void interceptChildTouch(TouchEventType kind, Widget* sender, Touch* touch) override
  {
    log->push_back("parent " + kindName(kind) + (sender->readHighlighted() ? " lit" : " dark"));
    Widget::interceptChildTouch(kind, sender, touch);
  }

private:
  std::vector<std::string>* log;
};

// Hears the focus events the widgets raise.
class FocusProbe : public EventListener
{
public:
  explicit FocusProbe(std::function<void(Widget*, Widget*)> heard)
  {
    prepare(0, kFocusListenerId,
            [heard](Event* event)
            {
              auto* focus = static_cast<EventFocus*>(event);
              heard(focus->losingWidget, focus->gainingWidget);
            });
  }
  bool checkValidity() override { return hasCallback(); }
  EventListener* makeCopy() override { return nullptr; }
};

class WidgetTouchTest : public widgettest::WidgetFixture
{
protected:
  // A touch-enabled widget of the size at the point (anchor at its centre), logging into calls.
  Widget* touchable(Node* parent, Vector2F at, Extent2F size)
  {
    Widget* widget = Widget::make();
    widget->assignIgnoreContentSize(false);
    widget->assignContentExtent(size);
    widget->assignPosition(at);
    widget->assignTouchEnabled(true);
    widget->setTouchCallback([this](Ref*, Kind kind) { calls.push_back(kindName(kind)); });
    widget->setClickCallback([this](Ref*) { calls.push_back("click"); });
    parent->attachChild(widget);
    return widget;
  }

  // A fixed listener behind every node listener: it sees touches no widget claimed.
  void listenBehind()
  {
    auto* behind = EventListenerTouchOneByOne::make();
    behind->onBegan = [this](Touch*, Event*)
    {
      calls.push_back("behind");
      return false;
    };
    director->readEventDispatcher()->addListenerWithPriority(behind, 1);
  }

  std::vector<std::string> calls;
};

TEST_F(WidgetTouchTest, CallbackOrderFollowsWhereThePressIsReleased)
{
  struct Case
  {
    const char* name;
    std::vector<Vector2F> moves;
    Vector2F releaseAt;
    std::vector<std::string> expected;
  };
  const Case cases[] = {
      {"released inside", {}, {100, 100}, {"began", "ended", "click"}},
      {"off and back on",
       {{300, 300}, {105, 100}},
       {105, 100},
       {"began", "moved", "moved", "ended", "click"}},
      {"slid off", {{300, 300}}, {300, 300}, {"began", "moved", "cancelled"}},
  };
  Widget* widget = touchable(scene, {100, 100}, {40, 40});
  for (const Case& c : cases)
  {
    calls.clear();
    std::vector<bool> lit;
    press(100, 100);
    lit.push_back(widget->readHighlighted());
    for (const Vector2F& at : c.moves)
    {
      move(at.x, at.y);
      lit.push_back(widget->readHighlighted());
    }
    release(c.releaseAt.x, c.releaseAt.y);
    EXPECT_EQ(calls, c.expected) << c.name;
    EXPECT_TRUE(lit.front()) << c.name;
    if (c.moves.size() == 2)
    {
      EXPECT_EQ(lit, (std::vector<bool>{true, false, true})) << "the highlight follows the finger";
    }
    EXPECT_FALSE(widget->readHighlighted()) << c.name;
  }
}

TEST_F(WidgetTouchTest, TheParentHearsBeganAfterTheHighlightAndEndedBeforeIt)
{
  auto* parent = new InterceptRecorder(&calls);
  ASSERT_TRUE(parent->prepare());
  parent->deferRelease();
  parent->assignIgnoreContentSize(false);
  parent->assignContentExtent({400, 400});
  parent->assignPosition({200, 200});
  scene->attachChild(parent);
  touchable(parent, {100, 100}, {40, 40}); // at scene (100, 100): the parent's corner is at (0, 0)

  press(100, 100);
  move(102, 100);
  release(102, 100);
  EXPECT_EQ(calls, (std::vector<std::string>{"parent began lit", "began", "parent moved lit", "moved",
                                             "parent ended lit", "ended", "click"}));

  calls.clear();
  press(100, 100);
  move(300, 300);
  release(300, 300);
  EXPECT_EQ(calls, (std::vector<std::string>{"parent began lit", "began", "parent moved dark", "moved",
                                             "parent ended dark", "cancelled"}));

  calls.clear();
  Widget* quiet = touchable(parent, {300, 300}, {40, 40});
  quiet->assignPropagateTouchEvents(false);
  tap(300, 300);
  EXPECT_EQ(calls, (std::vector<std::string>{"began", "ended", "click"})) << "propagation switched off";
}

TEST_F(WidgetTouchTest, RefusedTouchesReachTheListenersBehind)
{
  struct Case
  {
    const char* name;
    std::function<Widget*()> build;
  };
  const Case cases[] = {
      {"disabled widget",
       [this]()
       {
         Widget* w = touchable(scene, {100, 100}, {40, 40});
         w->assignEnabled(false);
         return w;
       }},
      {"disabled ancestor widget",
       [this]()
       {
         Widget* outer = Widget::make();
         outer->assignEnabled(false);
         Node* plain = Node::make(); // plain nodes between are passed over
         outer->attachChild(plain);
         scene->attachChild(outer);
         return touchable(plain, {100, 100}, {40, 40});
       }},
      {"hidden ancestor",
       [this]()
       {
         Node* plain = Node::make();
         plain->assignVisibility(false);
         scene->attachChild(plain);
         return touchable(plain, {100, 100}, {40, 40});
       }},
      {"zero width",
       [this]() {
         return touchable(scene, {100, 100}, {0, 40});
       }},
      {"zero height",
       [this]() {
         return touchable(scene, {100, 100}, {40, 0});
       }},
      {"outside the clipping layout",
       [this]()
       {
         ui::Layout* clip = ui::Layout::make();
         clip->assignContentExtent({50, 50});
         clip->enableClipping(true);
         scene->attachChild(clip);
         return touchable(clip, {100, 100}, {40, 40});
       }},
      {"outside an outer clipping layout, inside the inner one",
       [this]()
       {
         ui::Layout* outer = ui::Layout::make();
         outer->assignContentExtent({50, 50});
         outer->enableClipping(true);
         scene->attachChild(outer);
         ui::Widget* between = Widget::make();
         outer->attachChild(between);
         ui::Layout* inner = ui::Layout::make();
         inner->assignContentExtent({200, 200});
         inner->enableClipping(true);
         between->attachChild(inner);
         return touchable(inner, {100, 100}, {40, 40});
       }},
  };
  listenBehind();
  for (const Case& c : cases)
  {
    calls.clear();
    Widget* widget = c.build();
    tap(100, 100);
    EXPECT_EQ(calls, (std::vector<std::string>{"behind"})) << c.name;
    EXPECT_FALSE(widget->readHighlighted()) << c.name;
    scene->detachAllChildren(true);
  }
}

TEST_F(WidgetTouchTest, InsideEveryClippingAncestorTheTouchIsClaimed)
{
  listenBehind();
  ui::Layout* outer = ui::Layout::make();
  outer->assignContentExtent({150, 150});
  outer->enableClipping(true);
  scene->attachChild(outer);
  ui::Layout* inner = ui::Layout::make();
  inner->assignContentExtent({120, 120});
  inner->enableClipping(true);
  outer->attachChild(inner);
  Widget* widget = touchable(inner, {100, 100}, {40, 40});
  tap(100, 100);
  EXPECT_EQ(calls, (std::vector<std::string>{"began", "ended", "click"}));
  EXPECT_TRUE(widget->isAffectedByClipping());
  EXPECT_FALSE(outer->isAffectedByClipping()) << "the outermost clipping layout has none above it";
}

TEST_F(WidgetTouchTest, ATapThroughTheViewReachesTheButtonsClickCallback)
{
  ui::Button* button = ui::Button::makeWithImages(imageFile("normal", 60, 30), "", "", 0);
  ASSERT_NE(button, nullptr);
  button->assignPosition({480, 320});
  int clicks = 0;
  Ref* sender = nullptr;
  button->setClickCallback(
      [&](Ref* from)
      {
        ++clicks;
        sender = from;
      });
  scene->attachChild(button);
  tap(470, 325);
  EXPECT_EQ(clicks, 1);
  EXPECT_EQ(sender, button);
  tap(600, 325);
  EXPECT_EQ(clicks, 1) << "outside the button's 60 x 30";
}

TEST_F(WidgetTouchTest, AConfirmedTouchMovesFocusToTheWidget)
{
  Widget* first = touchable(scene, {100, 100}, {40, 40});
  Widget* second = touchable(scene, {300, 100}, {40, 40});
  std::vector<std::pair<Widget*, Widget*>> focusEvents;
  auto* probe =
      new FocusProbe([&](Widget* losing, Widget* gaining) { focusEvents.emplace_back(losing, gaining); });
  probe->deferRelease();
  director->readEventDispatcher()->addListenerWithPriority(probe, 1);
  tap(100, 100);
  tap(300, 100);
  EXPECT_TRUE(second->hasFocus());
  EXPECT_FALSE(first->hasFocus());
  EXPECT_EQ(Widget::focusedWidget(), second);
  EXPECT_EQ(focusEvents, (std::vector<std::pair<Widget*, Widget*>>{{nullptr, first}, {first, second}}));
}

} // namespace

// A click made before a button was on screen is not the button's: the press reaches it only once the
// button has been drawn, visible and enabled, in the frame before the press's and the one before that
// (input is taken at the start of a frame, so the frame after the first drawing may still bring clicks
// made before it was shown). Put on stage, shown again and enabled again alike.
TEST_F(WidgetTouchTest, ATouchMadeBeforeTheButtonWasOnScreenIsNotTheButtons)
{
  ui::Button* button = ui::Button::makeWithImages(imageFile("normal", 60, 30), "", "", 0);
  ASSERT_NE(button, nullptr);
  button->addReference();
  button->assignPosition({480, 320});
  int clicks = 0;
  button->setClickCallback([&](Ref*) { ++clicks; });
  enum class Arrives
  {
    OnStage,
    ShownAgain,
    EnabledAgain,
  };
  struct Case
  {
    Arrives how;
    int framesDrawn;
    bool clicked;
  };
  const std::vector<Case> cases{
      {Arrives::OnStage, 0, false},     {Arrives::OnStage, 1, false},   {Arrives::OnStage, 2, true},
      {Arrives::ShownAgain, 1, false},  {Arrives::ShownAgain, 2, true}, {Arrives::EnabledAgain, 1, false},
      {Arrives::EnabledAgain, 2, true},
  };
  for (const Case& c : cases)
  {
    // One frame drawn without the button (off stage, hidden or disabled), then it arrives.
    if (c.how == Arrives::OnStage)
      button->detachFromParent();
    else
      scene->attachChild(button);
    button->assignVisibility(c.how != Arrives::ShownAgain);
    button->assignEnabled(c.how != Arrives::EnabledAgain);
    director->runFrameWithStep(0.0f);
    if (c.how == Arrives::OnStage)
      scene->attachChild(button);
    button->assignVisibility(true);
    button->assignEnabled(true);
    for (int i = 0; i < c.framesDrawn; ++i)
      director->runFrameWithStep(0.0f);
    const int before = clicks;
    platform::uikit::pushScriptedTouch({1, 470.0f, kViewHeight - 325.0f, platform::uikit::TouchPhase::Began});
    director->runFrameWithStep(0.0f);
    platform::uikit::pushScriptedTouch({1, 470.0f, kViewHeight - 325.0f, platform::uikit::TouchPhase::Ended});
    director->runFrameWithStep(0.0f);
    EXPECT_EQ(clicks - before, c.clicked ? 1 : 0)
        << "arrival " << static_cast<int>(c.how) << ", pressed after " << c.framesDrawn << " frames drawn";
  }
  button->detachFromParent();
  button->dropReference();
}

namespace
{

// A window's shade that is modal holds every touch from the moment it is on stage, so a click made as
// the window opens never reaches what was behind it; the shade itself and the button on it act only
// once they have been on screen. A shade that is not modal lets such a click through (the fault this
// guards against), and a touch held before the shade was seen stays held to its end.
TEST_F(WidgetTouchTest, AModalShadeHoldsTouchesFromTheFrameItIsShown)
{
  listenBehind();
  struct Case
  {
    const char* name;
    bool modal;
    int framesBeforePress;
    int framesBeforeRelease;
    std::vector<std::string> expected;
  };
  const std::vector<Case> cases{
      {"not modal, pressed on the frame it opens", false, 0, 0, {"behind"}},
      {"modal, pressed on the frame it opens", true, 0, 0, {}},
      {"modal, pressed after one frame drawn", true, 1, 0, {}},
      {"modal, held before seen, released once seen", true, 0, 2, {}},
      {"modal, pressed once seen", true, 2, 0, {"button began", "button ended", "click"}},
  };
  for (const Case& c : cases)
  {
    calls.clear();
    Widget* shade = Widget::make();
    shade->assignIgnoreContentSize(false);
    shade->assignContentExtent({kViewWidth, kViewHeight});
    shade->assignPosition({kViewWidth / 2.0f, kViewHeight / 2.0f});
    shade->assignTouchEnabled(true);
    shade->assignModal(c.modal);
    shade->setTouchCallback([this](Ref*, Kind kind) { calls.push_back("shade " + kindName(kind)); });
    ui::Button* button = ui::Button::makeWithImages(imageFile("ok", 60, 30), "", "", 0);
    ASSERT_NE(button, nullptr);
    button->assignPosition({480, 320});
    button->setTouchCallback([this](Ref*, Kind kind) { calls.push_back("button " + kindName(kind)); });
    button->setClickCallback([this](Ref*) { calls.push_back("click"); });
    shade->attachChild(button);
    scene->attachChild(shade);
    for (int i = 0; i < c.framesBeforePress; ++i)
      director->runFrameWithStep(0.0f);
    // Input is taken at the start of the frame, before the frame draws what was put on stage.
    platform::uikit::pushScriptedTouch({1, 480.0f, kViewHeight - 320.0f, platform::uikit::TouchPhase::Began});
    director->runFrameWithStep(0.0f);
    for (int i = 0; i < c.framesBeforeRelease; ++i)
      director->runFrameWithStep(0.0f);
    platform::uikit::pushScriptedTouch({1, 480.0f, kViewHeight - 320.0f, platform::uikit::TouchPhase::Ended});
    director->runFrameWithStep(0.0f);
    EXPECT_EQ(calls, c.expected) << c.name;
    EXPECT_FALSE(button->readHighlighted()) << c.name;
    // Once seen, the shade takes a touch beside its button as any widget does.
    calls.clear();
    if (c.modal)
    {
      tap(100, 100);
      EXPECT_EQ(calls, (std::vector<std::string>{"shade began", "shade ended"})) << c.name;
    }
    shade->detachFromParent();
    director->runFrameWithStep(0.0f);
  }
}

} // namespace
