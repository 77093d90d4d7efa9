// Callbacks that take away the widget whose handler called them: each widget kind, each event it
// raises during a touch or at the frame after it (a text field's keyboard and typing events), and a
// callback that removes the widget, clears or rebuilds its list, empties its tab control, or removes
// its container. The handlers must not read what was freed (the sanitizers watch), and
// nothing that was taken away may hear another callback of the same touch.
#include "engine/runtime/TextInputDispatcher.h"
#include "engine/runtime/memory/Ref.h"
#include "engine/scene/Node.h"
#include "engine/widgets/Button.h"
#include "engine/widgets/CheckBox.h"
#include "engine/widgets/ListView.h"
#include "engine/widgets/PageView.h"
#include "engine/widgets/ScrollView.h"
#include "engine/widgets/Slider.h"
#include "engine/widgets/TabControl.h"
#include "engine/widgets/TextField.h"
#include "tests/engine/widgets/WidgetTestSupport.h"

#include <gtest/gtest.h>

#include <functional>
#include <set>
#include <string>
#include <vector>

namespace takenaway_test
{

using namespace engine;
using engine::ui::Widget;
using Phase = platform::uikit::TouchPhase;

enum class Hook
{
  TouchBegan,
  TouchMoved,
  TouchEnded,
  TouchCancelled,
  Click,
  FocusChanged,
  Ticked,
  HeaderEvent,
  TabChanged,
  Grabbed,
  ValueChanged,
  Released,
  GrabCancelled,
  SelectionStarted,
  SelectionEnded,
  ScrollingBegan,
  ScrolledToBottom,
  ScrollingEnded,
  OtherScroll,
  KeyboardOpened,
  KeyboardClosed,
  TextInserted,
  TextDeleted,
};

const char* hookName(Hook hook)
{
  static const char* const names[] = {"touch began",
                                      "touch moved",
                                      "touch ended",
                                      "touch cancelled",
                                      "click",
                                      "focus changed",
                                      "ticked",
                                      "header event",
                                      "tab changed",
                                      "grabbed",
                                      "value changed",
                                      "released",
                                      "grab cancelled",
                                      "selection started",
                                      "selection ended",
                                      "scrolling began",
                                      "scrolled to bottom",
                                      "scrolling ended",
                                      "other scroll event",
                                      "keyboard opened",
                                      "keyboard closed",
                                      "text inserted",
                                      "text deleted"};
  return names[static_cast<int>(hook)];
}

enum class Kind
{
  Button,
  CheckBox,
  TabHeader,
  Slider,
  TextField,
  ScrollView,
  ListRow,
  Page,
};

enum class Gesture
{
  Tap,          // press and release at the same point
  SlideOff,     // press, move far away, release there
  Drag,         // press and move along the rig's drag path, release at its end
  SystemCancel, // press, then the system cancels the touch
  TapAndType,   // a tap, then a letter typed and a frame run for the field's events
};

enum class Action
{
  RemoveWidget,    // the touched widget leaves its parent (its list's item removal for rows)
  ClearList,       // the list holding the touched row loses every item
  RebuildList,     // the list is cleared and filled with new items
  RemoveContainer, // the list or tab control holding the touched widget leaves the scene
  EmptyTabs,       // the tab control holding the touched header loses every protected child
};

// Counts the widget as freed when its protected children go.
class DeathProbe : public Node
{
public:
  explicit DeathProbe(bool* gone) : gone(gone) {}
  ~DeathProbe() override { *gone = true; }

private:
  bool* gone;
};

struct Case
{
  Kind kind;
  Hook hook;
  Gesture gesture;
  Action action;
};

class TakenAwayInHandlerTest : public widgettest::WidgetFixture
{
protected:
  struct Rig
  {
    Widget* target = nullptr;       // the widget the finger lands on
    Widget* container = nullptr;    // the list or tab control that holds it, if any
    ui::ListView* list = nullptr;   // the list (or page view) that holds it, if any
    ui::TabControl* tabs = nullptr; // the tab control that holds it, if any
    Vector2F at;                    // a point on the target
    std::vector<Vector2F> drag;     // the drag path (its first point is pressed)
    std::function<Widget*()> item;  // a new item for a rebuilt list
  };

  Rig build(Kind kind)
  {
    Rig rig;
    switch (kind)
    {
    case Kind::Button:
    {
      ui::Button* button = ui::Button::make();
      button->assignIgnoreContentSize(false);
      button->assignContentExtent(Extent2F(100.0f, 40.0f));
      button->assignPosition(Vector2F(200.0f, 200.0f));
      scene->attachChild(button);
      rig.target = button;
      rig.at = Vector2F(200.0f, 200.0f);
      rig.drag = {{200.0f, 200.0f}, {202.0f, 200.0f}, {204.0f, 200.0f}};
      break;
    }
    case Kind::CheckBox:
    {
      ui::CheckBox* box = ui::CheckBox::make();
      box->useImages(imageFile("box", 20, 20), "", imageFile("tick", 10, 10), "", "", 0);
      box->assignPosition(Vector2F(300.0f, 300.0f));
      box->setEventCallback([this, box](Ref*, std::int32_t) { heard(box, Hook::Ticked); });
      scene->attachChild(box);
      rig.target = box;
      rig.at = Vector2F(300.0f, 300.0f);
      break;
    }
    case Kind::TabHeader:
    {
      ui::TabControl* tabs = ui::TabControl::make();
      for (int i = 0; i < 3; ++i)
        tabs->addTabAt(i, ui::TabHeader::make(), ui::Layout::make());
      tabs->assignPosition(Vector2F(300.0f, 300.0f));
      scene->attachChild(tabs);
      ui::TabHeader* header = tabs->headerAt(1);
      header->setEventCallback([this, header](Ref*, std::int32_t) { heard(header, Hook::HeaderEvent); });
      tabs->setTabChangedCallback([this, tabs](std::int32_t, ui::TabControl::EventType)
                                  { heard(tabs, Hook::TabChanged); });
      rig.target = header;
      rig.container = tabs;
      rig.tabs = tabs;
      // Header 1 spans the control's x 50..100 and y 180..200.
      rig.at = Vector2F(275.0f, 390.0f);
      break;
    }
    case Kind::Slider:
    {
      ui::Slider* slider = ui::Slider::make();
      slider->useBarImage(imageFile("bar", 200, 20), 0);
      slider->useProgressBarImage(imageFile("progress", 200, 20), 0);
      slider->useBallNormalImage(imageFile("ball", 20, 20), 0);
      slider->assignPosition(Vector2F(100.0f, 100.0f));
      slider->assignEventCallback(
          [this, slider](Ref*, ui::Slider::EventType type)
          {
            static const Hook hooks[] = {Hook::ValueChanged, Hook::Grabbed, Hook::Released,
                                         Hook::GrabCancelled};
            heard(slider, hooks[static_cast<int>(type)]);
          });
      scene->attachChild(slider);
      director->runFrameWithStep(0.0f);
      slider->fitRenderers();
      rig.target = slider;
      // A quarter along the bar: the press changes the value.
      rig.at = Vector2F(50.0f, 100.0f);
      rig.drag = {{50.0f, 100.0f}, {60.0f, 100.0f}, {90.0f, 100.0f}};
      break;
    }
    case Kind::TextField:
    {
      ui::TextField* field = ui::TextField::make();
      field->assignIgnoreContentSize(false);
      field->assignContentExtent(Extent2F(200.0f, 50.0f));
      field->assignPosition(Vector2F(300.0f, 300.0f));
      // The field's own callback hears each event first, then the generic one.
      const auto hookOf = [](std::int32_t type)
      {
        static const Hook hooks[] = {Hook::KeyboardOpened, Hook::KeyboardClosed, Hook::TextInserted,
                                     Hook::TextDeleted};
        return hooks[type];
      };
      field->assignEventCallback([this, field, hookOf](Ref*, ui::TextField::EventType type)
                                 { heard(field, hookOf(static_cast<std::int32_t>(type))); });
      field->setEventCallback([this, field, hookOf](Ref*, std::int32_t type) { heard(field, hookOf(type)); });
      scene->attachChild(field);
      rig.target = field;
      rig.at = Vector2F(300.0f, 300.0f);
      break;
    }
    case Kind::ScrollView:
    {
      // 200 x 100 at the origin over content 180 tall: dragging up 80 reaches the bottom.
      ui::ScrollView* view = ui::ScrollView::make();
      view->assignContentExtent(Extent2F(200.0f, 100.0f));
      view->resizeContentArea(Extent2F(200.0f, 180.0f));
      listenToScrolling(view);
      scene->attachChild(view);
      rig.target = view;
      rig.at = Vector2F(100.0f, 50.0f);
      rig.drag = {{100.0f, 5.0f}, {100.0f, 15.0f}, {100.0f, 95.0f}};
      break;
    }
    case Kind::ListRow:
    {
      // Three rows of 200 x 60 in a list of 200 x 100 at the origin: row 1 shows at view y -20..40.
      ui::ListView* list = ui::ListView::make();
      list->assignContentExtent(Extent2F(200.0f, 100.0f));
      rig.item = []() -> Widget*
      {
        ui::Button* row = ui::Button::make();
        row->assignIgnoreContentSize(false);
        row->assignContentExtent(Extent2F(200.0f, 60.0f));
        return row;
      };
      for (int i = 0; i < 3; ++i)
        list->appendItem(rig.item());
      list->runLayout();
      listenToList(list);
      scene->attachChild(list);
      rig.target = list->itemAt(1);
      rig.container = list;
      rig.list = list;
      rig.at = Vector2F(100.0f, 5.0f);
      rig.drag = {{100.0f, 5.0f}, {100.0f, 15.0f}, {100.0f, 95.0f}};
      break;
    }
    case Kind::Page:
    {
      ui::PageView* pages = ui::PageView::make();
      pages->assignContentExtent(Extent2F(200.0f, 100.0f));
      rig.item = []() -> Widget*
      {
        Widget* page = Widget::make();
        page->assignTouchEnabled(true);
        return page;
      };
      for (int i = 0; i < 3; ++i)
        pages->appendPage(rig.item());
      pages->runLayout();
      listenToList(pages);
      scene->attachChild(pages);
      rig.target = pages->itemAt(0);
      rig.container = pages;
      rig.list = pages;
      rig.at = Vector2F(100.0f, 50.0f);
      rig.drag = {{195.0f, 50.0f}, {185.0f, 50.0f}, {105.0f, 50.0f}, {10.0f, 50.0f}};
      break;
    }
    }
    Widget* target = rig.target;
    target->setTouchCallback(
        [this, target](Ref*, Widget::TouchEventType type)
        {
          static const Hook hooks[] = {Hook::TouchBegan, Hook::TouchMoved, Hook::TouchEnded,
                                       Hook::TouchCancelled};
          heard(target, hooks[static_cast<int>(type)]);
        });
    target->setClickCallback([this, target](Ref*) { heard(target, Hook::Click); });
    target->setFocusChangedCallback(
        [this, target](Widget*, Widget* gaining)
        {
          if (gaining == target)
            heard(target, Hook::FocusChanged);
        });
    auto* probe = new DeathProbe(&targetFreed);
    probe->prepare();
    target->attachProtectedChild(probe);
    probe->dropReference();
    return rig;
  }

  void listenToScrolling(ui::ScrollView* view)
  {
    view->setScrollCallback(
        [this, view](Ref*, ui::ScrollView::ScrollEventKind kind)
        {
          using K = ui::ScrollView::ScrollEventKind;
          const Hook hook = kind == K::ScrollingBegan     ? Hook::ScrollingBegan
                            : kind == K::ScrolledToBottom ? Hook::ScrolledToBottom
                            : kind == K::ScrollingEnded   ? Hook::ScrollingEnded
                                                          : Hook::OtherScroll;
          scrollEventPending = true;
          heard(view, hook);
        });
  }

  // A list's generic event callback hears its scroll events (right after the scroll callback) and
  // its selections on the same numbers: the pending mark tells them apart.
  void listenToList(ui::ListView* list)
  {
    listenToScrolling(list);
    list->setEventCallback(
        [this, list](Ref*, std::int32_t kind)
        {
          if (scrollEventPending)
          {
            scrollEventPending = false;
            heard(list, Hook::OtherScroll);
            return;
          }
          heard(list, kind == 0 ? Hook::SelectionStarted : Hook::SelectionEnded);
        });
  }

  // What leaving the stage raises while the callback takes a view away (a scroll ended) is the
  // view's own farewell, not a late call.
  void heard(const Widget* from, Hook hook)
  {
    if (acting)
      return;
    if (acted && gone.count(from) != 0)
      late.push_back(hookName(hook));
    if (!acted && hook == current.hook)
    {
      acted = true;
      acting = true;
      act();
      acting = false;
    }
  }

  void act()
  {
    const auto forgetItems = [this]()
    {
      for (Widget* item : rig.list->allItems())
        gone.insert(item);
    };
    switch (current.action)
    {
    case Action::RemoveWidget:
      gone.insert(rig.target);
      if (rig.list != nullptr)
        rig.list->removeItemAt(rig.list->indexOfItem(rig.target));
      else
        rig.target->detachFromParent();
      break;
    case Action::ClearList:
      forgetItems();
      rig.list->clearItems();
      break;
    case Action::RebuildList:
      forgetItems();
      rig.list->clearItems();
      for (int i = 0; i < 3; ++i)
        rig.list->appendItem(rig.item());
      break;
    case Action::EmptyTabs:
      for (std::int32_t i = 0; i < rig.tabs->tabCount(); ++i)
        gone.insert(rig.tabs->headerAt(i));
      rig.tabs->detachAllProtectedChildren(true);
      break;
    case Action::RemoveContainer:
      gone.insert(rig.target);
      gone.insert(rig.container);
      if (rig.list != nullptr)
        forgetItems();
      rig.container->detachFromParent();
      break;
    }
  }

  void perform(const Rig& on, Gesture gesture)
  {
    const Vector2F start = gesture == Gesture::Drag ? on.drag.front() : on.at;
    press(start.x, start.y);
    Vector2F last = start;
    switch (gesture)
    {
    case Gesture::Tap:
      break;
    case Gesture::SlideOff:
      last = Vector2F(900.0f, 600.0f);
      move(last.x, last.y);
      break;
    case Gesture::Drag:
      for (std::size_t i = 1; i < on.drag.size(); ++i)
      {
        last = on.drag[i];
        move(last.x, last.y);
      }
      break;
    case Gesture::SystemCancel:
      touchAt(1, last.x, last.y, Phase::Cancelled);
      return;
    case Gesture::TapAndType:
      break;
    }
    release(last.x, last.y);
    if (gesture == Gesture::TapAndType)
    {
      TextInputDispatcher::singleton()->deliverText("a", 1);
      director->runFrameWithStep(0.0f);
    }
  }

  Case current{};
  Rig rig;
  bool acted = false;
  bool acting = false;
  bool targetFreed = false;
  bool scrollEventPending = false;
  std::set<const Widget*> gone;
  std::vector<std::string> late;
};

TEST_F(TakenAwayInHandlerTest, NothingTakenAwayIsReadOrHeardAgain)
{
  using H = Hook;
  using G = Gesture;
  using A = Action;
  const Case cases[] = {
      {Kind::Button, H::TouchBegan, G::Tap, A::RemoveWidget},
      {Kind::Button, H::TouchMoved, G::Drag, A::RemoveWidget},
      {Kind::Button, H::TouchEnded, G::Tap, A::RemoveWidget},
      {Kind::Button, H::Click, G::Tap, A::RemoveWidget},
      {Kind::Button, H::FocusChanged, G::Tap, A::RemoveWidget},
      {Kind::Button, H::TouchCancelled, G::SlideOff, A::RemoveWidget},
      {Kind::Button, H::TouchCancelled, G::SystemCancel, A::RemoveWidget},
      {Kind::CheckBox, H::TouchEnded, G::Tap, A::RemoveWidget},
      {Kind::CheckBox, H::Click, G::Tap, A::RemoveWidget},
      {Kind::CheckBox, H::Ticked, G::Tap, A::RemoveWidget},
      {Kind::TabHeader, H::TouchEnded, G::Tap, A::RemoveContainer},
      {Kind::TabHeader, H::Click, G::Tap, A::RemoveContainer},
      {Kind::TabHeader, H::TabChanged, G::Tap, A::RemoveContainer},
      {Kind::TabHeader, H::HeaderEvent, G::Tap, A::RemoveContainer},
      {Kind::TabHeader, H::HeaderEvent, G::Tap, A::EmptyTabs},
      {Kind::TabHeader, H::HeaderEvent, G::Tap, A::RemoveWidget},
      {Kind::TabHeader, H::TabChanged, G::Tap, A::EmptyTabs},
      {Kind::TabHeader, H::Click, G::Tap, A::EmptyTabs},
      {Kind::Slider, H::TouchBegan, G::Tap, A::RemoveWidget},
      {Kind::Slider, H::ValueChanged, G::Tap, A::RemoveWidget},
      {Kind::Slider, H::Grabbed, G::Drag, A::RemoveWidget},
      {Kind::Slider, H::TouchEnded, G::Tap, A::RemoveWidget},
      {Kind::Slider, H::Click, G::Tap, A::RemoveWidget},
      {Kind::Slider, H::Released, G::Tap, A::RemoveWidget},
      {Kind::Slider, H::TouchCancelled, G::SystemCancel, A::RemoveWidget},
      {Kind::Slider, H::GrabCancelled, G::SystemCancel, A::RemoveWidget},
      {Kind::TextField, H::TouchBegan, G::Tap, A::RemoveWidget},
      {Kind::TextField, H::FocusChanged, G::Tap, A::RemoveWidget},
      {Kind::TextField, H::Click, G::Tap, A::RemoveWidget},
      {Kind::TextField, H::KeyboardOpened, G::Tap, A::RemoveWidget},
      {Kind::TextField, H::TextInserted, G::TapAndType, A::RemoveWidget},
      {Kind::ScrollView, H::TouchBegan, G::Drag, A::RemoveWidget},
      {Kind::ScrollView, H::TouchMoved, G::Drag, A::RemoveWidget},
      {Kind::ScrollView, H::ScrollingBegan, G::Drag, A::RemoveWidget},
      {Kind::ScrollView, H::ScrolledToBottom, G::Drag, A::RemoveWidget},
      {Kind::ScrollView, H::TouchEnded, G::Drag, A::RemoveWidget},
      {Kind::ScrollView, H::ScrollingEnded, G::Drag, A::RemoveWidget},
      {Kind::ListRow, H::TouchBegan, G::Tap, A::ClearList},
      {Kind::ListRow, H::SelectionStarted, G::Tap, A::ClearList},
      {Kind::ListRow, H::SelectionStarted, G::Tap, A::RemoveContainer},
      {Kind::ListRow, H::SelectionEnded, G::Tap, A::ClearList},
      {Kind::ListRow, H::SelectionEnded, G::Tap, A::RebuildList},
      {Kind::ListRow, H::SelectionEnded, G::Tap, A::RemoveContainer},
      {Kind::ListRow, H::TouchEnded, G::Tap, A::RemoveWidget},
      {Kind::ListRow, H::Click, G::Tap, A::ClearList},
      {Kind::ListRow, H::ScrollingBegan, G::Drag, A::ClearList},
      {Kind::ListRow, H::ScrolledToBottom, G::Drag, A::RebuildList},
      {Kind::ListRow, H::ScrolledToBottom, G::Drag, A::RemoveContainer},
      {Kind::ListRow, H::ScrollingEnded, G::Drag, A::RemoveContainer},
      {Kind::ListRow, H::ScrollingEnded, G::Drag, A::ClearList},
      {Kind::ListRow, H::TouchCancelled, G::SlideOff, A::RebuildList},
      {Kind::Page, H::SelectionEnded, G::Tap, A::ClearList},
      {Kind::Page, H::ScrollingBegan, G::Drag, A::RebuildList},
      {Kind::Page, H::TouchEnded, G::Tap, A::RemoveContainer},
      {Kind::Page, H::ScrollingEnded, G::Drag, A::RemoveContainer},
      {Kind::Page, H::ScrollingEnded, G::Drag, A::ClearList},
  };
  const std::vector<Node*> initial(scene->readChildren().begin(), scene->readChildren().end());
  ASSERT_EQ(initial.size(), 1u);
  Node* const camera = initial.front();
  for (const Case& c : cases)
  {
    current = c;
    acted = false;
    targetFreed = false;
    scrollEventPending = false;
    gone.clear();
    late.clear();
    rig = build(c.kind);
    // The parent alone owns the widgets from here: taking them away frees them.
    pool.drain();
    static const char* const kindNames[] = {"button",     "check box",   "tab header", "slider",
                                            "text field", "scroll view", "list row",   "page"};
    static const char* const gestureNames[] = {"tap", "slide off", "drag", "system cancel", "tap and type"};
    static const char* const actionNames[] = {"removes the widget", "clears the list", "rebuilds the list",
                                              "removes the container", "empties the tabs"};
    const std::string name = std::string(kindNames[static_cast<int>(c.kind)]) + ", " +
                             gestureNames[static_cast<int>(c.gesture)] + ": " + hookName(c.hook) + " " +
                             actionNames[static_cast<int>(c.action)];
    perform(rig, c.gesture);
    EXPECT_TRUE(acted) << name << ": the callback never ran";
    EXPECT_TRUE(targetFreed) << name << ": the touched widget was not freed";
    EXPECT_TRUE(late.empty()) << name << ": heard after it was taken away: " << testing::PrintToString(late);
    if (rig.list != nullptr && gone.count(rig.list) == 0)
    {
      const std::size_t left = c.action == Action::RebuildList    ? 3u
                               : c.action == Action::RemoveWidget ? 2u
                                                                  : 0u;
      EXPECT_EQ(rig.list->allItems().size(), left) << name;
      // A list that lost the row carrying a touch ends that touch's drag rather than wait for a
      // release that cannot reach it.
      EXPECT_FALSE(rig.list->isDragging()) << name;
      EXPECT_FALSE(rig.list->readTouchIntercept()) << name;
    }
    // The tab records follow the headers: what left is no longer counted.
    if (rig.tabs != nullptr && gone.count(rig.tabs) == 0)
    {
      const std::int32_t left = c.action == Action::EmptyTabs ? 0 : 2;
      EXPECT_EQ(rig.tabs->tabCount(), left) << name;
      for (std::int32_t i = 0; i < left && rig.tabs->tabCount() == left; ++i)
        EXPECT_EQ(rig.tabs->headerAt(i)->readParent(), rig.tabs) << name;
    }
    // The widgets go; the scene's own camera stays.
    const std::vector<Node*> before(scene->readChildren().begin(), scene->readChildren().end());
    for (Node* child : before)
      if (child != camera)
        scene->detachChild(child, true);
    pool.drain();
  }
}

// The callback that ends a press may replace itself (a one-shot handler); the running one is a
// copy, so its captures outlive the replacement.
TEST_F(TakenAwayInHandlerTest, AHandlerThatReplacesItselfKeepsRunning)
{
  ui::Button* button = ui::Button::make();
  button->assignIgnoreContentSize(false);
  button->assignContentExtent(Extent2F(100.0f, 40.0f));
  button->assignPosition(Vector2F(200.0f, 200.0f));
  scene->attachChild(button);
  std::vector<std::string> heardNames;
  // A capture too large for the callable's inline store: freed with it when replaced.
  const std::string tag(64, 'x');
  button->setClickCallback(
      [button, tag, &heardNames](Ref*)
      {
        button->setClickCallback(nullptr);
        heardNames.push_back(tag);
      });
  button->setTouchCallback(
      [button, tag, &heardNames](Ref*, Widget::TouchEventType type)
      {
        if (type != Widget::TouchEventType::Ended)
          return;
        button->setTouchCallback(nullptr);
        heardNames.push_back(tag + " ended");
      });
  tap(200.0f, 200.0f);
  tap(200.0f, 200.0f);
  EXPECT_EQ(heardNames, (std::vector<std::string>{tag + " ended", tag}));
}

} // namespace takenaway_test
