/*
 * Tests the listener kinds and event payloads directly, with no dispatcher in between. A test
 * makes a listener through its factory, assigns the callback fields, then calls the router from
 * readEventCallback() with an event built on the stack, and locals captured by reference record
 * what arrived. The factories leave their listeners in the top release pool, so the raw pointers
 * stay usable until the fixture drains that pool. The last test builds only events, which live on
 * the stack, and so needs no fixture.
 */
#include "engine/runtime/EventListener.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{

using namespace engine;

// Every listener made here is owed to the top release pool; each test pays it back at its end.
class EventListenerTest : public ::testing::Test
{
protected:
  // Runs even when an ASSERT cuts the test body short, so the pool is paid back on that path too.
  // The locals that callbacks captured by reference are gone by now, so no event may be routed to
  // a listener from here on.
  void TearDown() override { DeferredReleasePoolStack::singleton()->readTopPool()->drain(); }
};

TEST_F(EventListenerTest, FactoriesGiveEnabledUnregisteredListenersOwedToThePool)
{
  // The pool may already hold other objects, so the test compares the growth of the count, not its
  // absolute value.
  const std::size_t before = DeferredReleasePoolStack::singleton()->readTopPool()->readObjectCount();
  EventListener* listeners[] = {EventListenerTouchOneByOne::make(), EventListenerKeyboard::make(),
                                EventListenerMouse::make(), EventListenerCustom::make("named", nullptr)};
  const std::pair<std::int32_t, std::string> expected[] = {
      {EventListener::TouchOneByOne, "__engine_touch_one_by_one"},
      {EventListener::Keyboard, "__engine_keyboard"},
      {EventListener::Mouse, "__engine_mouse"},
      {EventListener::Custom, "named"}};
  for (int i = 0; i < 4; ++i)
  {
    SCOPED_TRACE(i);
    ASSERT_NE(listeners[i], nullptr);
    EXPECT_EQ(listeners[i]->readKind(), expected[i].first);
    EXPECT_EQ(listeners[i]->readListenerId(), expected[i].second);
    EXPECT_TRUE(listeners[i]->isEnabled());
    EXPECT_FALSE(listeners[i]->isRegistered());
    EXPECT_FALSE(listeners[i]->isPaused());
    // The single reference is the one the pool will release: entering the pool adds none of its
    // own.
    EXPECT_EQ(listeners[i]->readReferenceCount(), 1u);
  }
  EXPECT_FALSE(listeners[0]->hasCallback()) << "touches are routed by the touch dispatch, not a router";
  // The router exists from creation, before onPress or onRelease is assigned, because it looks at
  // those fields when it is called. That is why the tests below can set callbacks after make().
  EXPECT_TRUE(listeners[1]->hasCallback());
  EXPECT_EQ(DeferredReleasePoolStack::singleton()->readTopPool()->readObjectCount(), before + 4);
}

TEST_F(EventListenerTest, ValidityPerKind)
{
  auto* touch = EventListenerTouchOneByOne::make();
  touch->onMoved = [](Touch*, Event*) {};
  touch->onEnded = [](Touch*, Event*) {};
  EXPECT_FALSE(touch->checkValidity()) << "other callbacks do not stand in for onBegan";
  touch->onBegan = [](Touch*, Event*) { return true; };
  EXPECT_TRUE(touch->checkValidity());

  auto* keyboard = EventListenerKeyboard::make();
  EXPECT_FALSE(keyboard->checkValidity());
  // A release callback alone is enough, so a keyboard listener need not handle presses.
  keyboard->onRelease = [](EventKeyboard::KeyCode, Event*) {};
  EXPECT_TRUE(keyboard->checkValidity());

  // A mouse listener is valid with no callbacks at all, unlike the touch, keyboard and custom
  // kinds.
  EXPECT_TRUE(EventListenerMouse::make()->checkValidity());

  // make() accepts a null callable and still returns a listener; only checkValidity() tells the
  // two cases apart.
  EXPECT_FALSE(EventListenerCustom::make("x", nullptr)->checkValidity());
  EXPECT_TRUE(EventListenerCustom::make("x", [](EventCustom*) {})->checkValidity());
}

TEST_F(EventListenerTest, KeyboardRouterPicksPressOrReleaseAndSkipsEmptyOnes)
{
  auto* keyboard = EventListenerKeyboard::make();
  std::vector<std::string> calls;
  keyboard->onRelease = [&](EventKeyboard::KeyCode code, Event*)
  { calls.push_back("up " + std::to_string(code)); };
  EventKeyboard down(65, true);
  EventKeyboard up(66, false);
  // onPress is empty, so the press of 65 is dropped without a call and the release of 66 leaves
  // the only entry, "up 66".
  keyboard->readEventCallback()(&down);
  keyboard->readEventCallback()(&up);
  EXPECT_EQ(calls, (std::vector<std::string>{"up 66"}));
  EXPECT_FALSE(down.isStopped());
}

TEST_F(EventListenerTest, MouseRouterCallsOneCallbackPerActionAndNothingForOthers)
{
  auto* mouse = EventListenerMouse::make();
  std::vector<std::string> calls;
  mouse->onDown = [&](EventMouse*) { calls.push_back("down"); };
  mouse->onUp = [&](EventMouse*) { calls.push_back("up"); };
  mouse->onMove = [&](EventMouse*) { calls.push_back("move"); };
  mouse->onScroll = [&](EventMouse* e)
  { calls.push_back("scroll " + std::to_string(static_cast<int>(e->scrollY))); };
  // The actions run in ascending order, so the expected list also fixes the order of the action
  // values. Six events give four entries, because two of the values match no callback and add
  // nothing.
  for (std::int32_t action : {0, 1, 2, 3, 4, 5})
  {
    EventMouse event(action);
    event.scrollY = 3.0f;
    mouse->readEventCallback()(&event);
  }
  EXPECT_EQ(calls, (std::vector<std::string>{"down", "up", "move", "scroll 3"}));

  auto* bare = EventListenerMouse::make();
  EventMouse event(EventMouse::Down);
  bare->readEventCallback()(&event); // no callbacks: passes without effect
}

TEST_F(EventListenerTest, CustomRouterHandsTheNamedEventOver)
{
  std::string seen;
  void* data = nullptr;
  auto* custom = EventListenerCustom::make("director_after_draw",
                                           [&](EventCustom* e)
                                           {
                                             seen = e->readEventName();
                                             data = e->userData;
                                           });
  EventCustom event("director_after_draw");
  int payload = 7;
  // The check below compares addresses, so the router must pass on the event itself with its
  // userData pointer untouched.
  event.userData = &payload;
  custom->readEventCallback()(&event);
  EXPECT_EQ(seen, "director_after_draw");
  EXPECT_EQ(data, &payload);
}

TEST_F(EventListenerTest, CopiesCarryCallbacksButNotRegistration)
{
  auto* touch = EventListenerTouchOneByOne::make();
  int began = 0;
  touch->onBegan = [&](Touch*, Event*)
  {
    ++began;
    return true;
  };
  touch->assignSwallowing(true);
  int fingerA = 0, fingerB = 0;
  // The addresses of two ints stand in for touches. They are only stored and compared, so nothing
  // here may dereference them.
  touch->heldTouches = {reinterpret_cast<Touch*>(&fingerA), reinterpret_cast<Touch*>(&fingerB)};
  // Registration, priority and pause are moved off their defaults first; otherwise a copy that
  // wrongly carried them over would look the same as one that starts fresh.
  touch->assignRegistered(true);
  touch->assignFixedPriority(-3);
  touch->assignPaused(true);

  auto* copy = static_cast<EventListenerTouchOneByOne*>(touch->makeCopy());
  ASSERT_NE(copy, nullptr);
  ASSERT_NE(copy, touch);
  EXPECT_TRUE(copy->isSwallowing());
  EXPECT_EQ(copy->heldTouches, touch->heldTouches);
  EXPECT_FALSE(copy->isRegistered());
  EXPECT_FALSE(copy->isPaused());
  EXPECT_EQ(copy->readFixedPriority(), 0);
  EXPECT_TRUE(copy->checkValidity());
  // The copied callable still refers to the same local counter, so a call through the copy raises
  // began from 0 to 1.
  copy->onBegan(nullptr, nullptr);
  EXPECT_EQ(began, 1);

  int named = 0;
  auto* custom = EventListenerCustom::make("ping", [&](EventCustom*) { ++named; });
  auto* customCopy = custom->makeCopy();
  EXPECT_EQ(customCopy->readListenerId(), "ping");
  EventCustom event("ping");
  customCopy->readEventCallback()(&event);
  EXPECT_EQ(named, 1) << "the copy routes to its own copied callback";

  auto* keyboard = EventListenerKeyboard::make();
  int pressed = 0;
  keyboard->onPress = [&](EventKeyboard::KeyCode, Event*) { ++pressed; };
  auto* keyboardCopy = keyboard->makeCopy();
  EventKeyboard down(1, true);
  keyboardCopy->readEventCallback()(&down);
  EXPECT_EQ(pressed, 1);
}

TEST(EventTest, PayloadsAndDefaults)
{
  EventTouch touch;
  EXPECT_EQ(touch.readKind(), Event::Touch);
  EXPECT_TRUE(touch.touches.empty());
  // Room for at least 15 touches is reserved up front while the list itself starts empty.
  EXPECT_GE(touch.touches.capacity(), 15u);

  int a = 0, b = 0;
  EventFocus focus(reinterpret_cast<ui::Widget*>(&a), reinterpret_cast<ui::Widget*>(&b));
  EXPECT_EQ(focus.losingWidget, reinterpret_cast<ui::Widget*>(&a));
  EXPECT_EQ(focus.gainingWidget, reinterpret_cast<ui::Widget*>(&b));
  EXPECT_EQ(focus.readKind(), Event::Focus);

  Acceleration sample(0.5, -1.0, 9.8, 12.25);
  EventAcceleration acceleration(sample);
  sample.x = 100.0;
  EXPECT_EQ(acceleration.sample.x, 0.5) << "the event holds its own copy";
  EXPECT_EQ(acceleration.sample.timestamp, 12.25);
  // The copy inside the event starts with its own count of 1, independent of the sample it was
  // made from.
  EXPECT_EQ(acceleration.sample.readReferenceCount(), 1u);

  EventCustom custom("name");
  EXPECT_EQ(custom.readKind(), Event::Custom);
  EXPECT_EQ(custom.userData, nullptr);
  EXPECT_FALSE(custom.isStopped());
  custom.stopDelivery();
  EXPECT_TRUE(custom.isStopped());
}

} // namespace
