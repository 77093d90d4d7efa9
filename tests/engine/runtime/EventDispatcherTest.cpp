/*
 * Exercises an event dispatcher directly, without a director or scene, checking which listeners
 * run, in what order, and when they are released. Callbacks append to a shared list of strings,
 * which the tests compare with the exact sequence they expect. The base fixture builds a fresh
 * dispatcher for each test and handles named custom events; the derived one adds two touches and
 * helpers for per-touch and grouped listeners. Several tests change the listener lists from inside
 * a callback, because such changes wait until the outermost dispatch settles.
 */
#include "engine/runtime/EventDispatcher.h"
#include "engine/runtime/Touch.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{

using namespace engine;

class EventDispatcherTest : public ::testing::Test
{
protected:
  void SetUp() override
  {
    dispatcher = new EventDispatcher();
    // Delivery depends on this flag, so it must be on before the first dispatch; one test turns it
    // off again.
    dispatcher->assignEnabled(true);
  }
  void TearDown() override
  {
    dispatcher->dropReference();
    // Listeners from make stay in the deferred pool until it is drained. Their callbacks capture
    // this fixture, so they should not live on into the next test.
    DeferredReleasePoolStack::singleton()->readTopPool()->drain();
  }

  // A custom listener that records its name for the event "ping".
  EventListenerCustom* named(const std::string& name, std::int32_t priority, const std::string& id = "ping")
  {
    // The name is captured by value because the listener outlives this call and the caller's
    // temporary string.
    EventListenerCustom* listener =
        EventListenerCustom::make(id, [this, name](EventCustom*) { calls.push_back(name); });
    // Outside a dispatch the listener joins its list at once; inside one it is queued. The
    // priority must not be 0, which the dispatcher refuses.
    dispatcher->addListenerWithPriority(listener, priority);
    return listener;
  }

  // Delivery is synchronous, so the list of calls is complete when this returns, also when a
  // callback calls it during another dispatch.
  void ping(const std::string& id = "ping") { dispatcher->dispatchNamedEvent(id, nullptr); }

  EventDispatcher* dispatcher = nullptr;
  // Grows across dispatches, so a test with several phases clears it between them.
  std::vector<std::string> calls;
};

TEST_F(EventDispatcherTest, FixedPrioritiesRunAscendingAndEqualOnesInRegistrationOrder)
{
  named("+2", 2);
  named("+1 first", 1);
  named("-1", -1);
  named("+1 second", 1);
  named("-5", -5);
  // With priority -9 this would run first if ids shared one list; its absence below shows that
  // ordering and delivery are per id.
  named("other id", -9, "pong");
  ping();
  // Priorities registered as 2, 1, -1, 1, -5 run as -5, -1, 1, 1, 2. The tie at 1 keeps
  // registration order, so the sort must be stable.
  EXPECT_EQ(calls, (std::vector<std::string>{"-5", "-1", "+1 first", "+1 second", "+2"}));
}

TEST_F(EventDispatcherTest, RefusesInvalidListenersAndPriorityZero)
{
  // A custom listener without a callback counts as invalid and is refused, even with a usable
  // priority.
  EventListenerCustom* empty = EventListenerCustom::make("ping", nullptr);
  dispatcher->addListenerWithPriority(empty, 1);
  EXPECT_FALSE(empty->isRegistered());
  // The single count is the one from make, which the pool will release. An accepted listener would
  // show 2.
  EXPECT_EQ(empty->readReferenceCount(), 1u) << "no reference taken";
  EventListenerCustom* zero = EventListenerCustom::make("ping", [](EventCustom*) {});
  dispatcher->addListenerWithPriority(zero, 0);
  EXPECT_FALSE(zero->isRegistered());
  // Refused additions must not leave an empty list behind for the id.
  EXPECT_EQ(dispatcher->findListenerLists("ping"), nullptr);
}

TEST_F(EventDispatcherTest, DisabledDispatcherDeliversNothing)
{
  named("a", 1);
  dispatcher->assignEnabled(false);
  ping();
  EXPECT_TRUE(calls.empty());
}

TEST_F(EventDispatcherTest, AddedDuringDispatchWaitsForTheNextEvent)
{
  bool added = false;
  EventListenerCustom* adder = EventListenerCustom::make("ping",
                                                         [&](EventCustom*)
                                                         {
                                                           calls.push_back("adder");
                                                           // Registers the late listener once; without the
                                                           // guard each ping would queue another.
                                                           if (!added)
                                                           {
                                                             added = true;
                                                             // Priority 5 sorts after the running listener's 1,
                                                             // so this one would still be reached in the same
                                                             // walk if it were added immediately.
                                                             named("late", 5);
                                                           }
                                                         });
  dispatcher->addListenerWithPriority(adder, 1);
  ping();
  EXPECT_EQ(calls, (std::vector<std::string>{"adder"}));
  calls.clear();
  ping();
  EXPECT_EQ(calls, (std::vector<std::string>{"adder", "late"}));
}

TEST_F(EventDispatcherTest, RemovedDuringDispatchIsNotCalledAndIsReleasedWhenItSettles)
{
  // Declared before the remover because its callback captures the variable by reference and reads
  // it only when the event runs, after the assignment below.
  EventListenerCustom* victim = nullptr;
  EventListenerCustom* remover = EventListenerCustom::make("ping",
                                                           [&](EventCustom*)
                                                           {
                                                             calls.push_back("remover");
                                                             dispatcher->dropListener(victim);
                                                           });
  dispatcher->addListenerWithPriority(remover, 1);
  victim = named("victim", 2);
  // The count goes 1 from make, 2 with the dispatcher, 3 here, then back to 2 when the pool
  // drains. That leaves this test and the dispatcher as holders.
  victim->addReference(); // watch it after the pool drains
  DeferredReleasePoolStack::singleton()->readTopPool()->drain();
  EXPECT_EQ(victim->readReferenceCount(), 2u);
  // The remover at priority 1 runs before the victim at 2, so the victim is dropped while still
  // ahead in the walk.
  ping();
  EXPECT_EQ(calls, (std::vector<std::string>{"remover"}));
  EXPECT_FALSE(victim->isRegistered());
  EXPECT_EQ(victim->readReferenceCount(), 1u) << "the dispatcher's reference went when the dispatch settled";
  // Gives back the test's own reference, the last one; the victim must not be used after this.
  victim->dropReference();
}

TEST_F(EventDispatcherTest, StoppedEventReachesNoLaterListener)
{
  dispatcher->addListenerWithPriority(EventListenerCustom::make("ping",
                                                                [&](EventCustom* event)
                                                                {
                                                                  calls.push_back("stopper");
                                                                  // The stopper still finishes its own callback; what
                                                                  // is skipped is the listener at priority 1 that
                                                                  // would follow it.
                                                                  event->stopDelivery();
                                                                }),
                                      -1);
  named("after", 1);
  ping();
  EXPECT_EQ(calls, (std::vector<std::string>{"stopper"}));
}

TEST_F(EventDispatcherTest, NestedDispatchDeliversAndOnlyTheOuterOneSettles)
{
  EventListenerCustom* dropped = nullptr;
  dispatcher->addListenerWithPriority(
      EventListenerCustom::make("outer",
                                [&](EventCustom*)
                                {
                                  calls.push_back("outer");
                                  named("added by outer", 3);
                                  // Takes effect for delivery at once: the nested ping below
                                  // already skips this listener.
                                  dispatcher->dropListener(dropped);
                                  ping();
                                  // Still queued: the nested dispatch did not settle.
                                  EXPECT_NE(dispatcher->findListenerLists("ping"), nullptr);
                                  EXPECT_EQ(dispatcher->findListenerLists("ping")->fixedListeners->size(),
                                            2u);
                                }),
      1);
  named("inner", 1);
  dropped = named("dropped", 2);
  ping("outer");
  // The added listener is missing although it was queued before the nested ping began, since
  // additions wait for the outer dispatch to finish.
  EXPECT_EQ(calls, (std::vector<std::string>{"outer", "inner"}));
  calls.clear();
  ping();
  // Once the outer dispatch has settled, the queued listener takes part at priority 3, after inner
  // at 1.
  EXPECT_EQ(calls, (std::vector<std::string>{"inner", "added by outer"}));
}

TEST_F(EventDispatcherTest, RemovingTheLastListenerForgetsTheId)
{
  EventListenerCustom* only = named("only", 1);
  ASSERT_NE(dispatcher->findListenerLists("ping"), nullptr);
  // No dispatch is running, so the removal is immediate and the emptied list goes with it. The
  // pointer stays usable because the pool, drained only in TearDown, still holds a reference.
  dispatcher->dropListener(only);
  EXPECT_EQ(dispatcher->findListenerLists("ping"), nullptr);
  dispatcher->dropListener(only); // not registered anywhere: nothing
  // Registered again after removal, it works as new.
  dispatcher->addListenerWithPriority(only, 1);
  ping();
  EXPECT_EQ(calls, (std::vector<std::string>{"only"}));
}

TEST_F(EventDispatcherTest, DropAllKeepsTheApplicationNoticesAndDropByIdTakesOneId)
{
  named("foreground", 1, "event_come_to_foreground");
  named("recreated", 1, "event_renderer_recreated");
  named("ping", 1);
  named("pong", 1, "pong");
  dispatcher->dropListenersWithId("pong");
  EXPECT_EQ(dispatcher->findListenerLists("pong"), nullptr);
  // Removes the ping listener but spares the two ids registered first, which the last two
  // dispatches confirm.
  dispatcher->dropAllListeners();
  ping();
  ping("event_come_to_foreground");
  ping("event_renderer_recreated");
  EXPECT_EQ(calls, (std::vector<std::string>{"foreground", "recreated"}));
}

TEST_F(EventDispatcherTest, DropByIdDuringDispatchAlsoCancelsPendingAdditions)
{
  dispatcher->addListenerWithPriority(EventListenerCustom::make("ping",
                                                                [&](EventCustom*)
                                                                {
                                                                  calls.push_back("first");
                                                                  named("pending", 4);
                                                                  // Has to cover three cases: the running listener
                                                                  // itself, the registered one at priority 2, and the
                                                                  // pending one that is still only queued.
                                                                  dispatcher->dropListenersWithId("ping");
                                                                }),
                                      1);
  named("second", 2);
  ping();
  // A second ping would expose a pending listener that had slipped in when the first dispatch
  // settled.
  ping();
  EXPECT_EQ(calls, (std::vector<std::string>{"first"}));
  EXPECT_EQ(dispatcher->findListenerLists("ping"), nullptr);
}

TEST_F(EventDispatcherTest, ListenerIdsPerEventKind)
{
  struct Case
  {
    Event* event;
    std::string id;
  };
  EventTouch touch;
  EventKeyboard key(1, true);
  EventMouse mouse(EventMouse::Down);
  // A custom event's listener id is the name it was built with, unlike the fixed ids of keyboard,
  // mouse and focus events.
  EventCustom custom("named");
  EventFocus focus(nullptr, nullptr);
  Event strange(42);
  const Case cases[] = {{&touch, ""},       {&key, "__engine_keyboard"},      {&mouse, "__engine_mouse"},
                        {&custom, "named"}, {&focus, "__engine_focus_event"}, {&strange, ""}};
  for (const Case& c : cases)
  {
    EXPECT_EQ(EventDispatcher::listenerIdOf(c.event), c.id);
  }
}

// Touches offered to fixed-priority one-by-one listeners (node-bound ones need a scene).
class TouchDispatchTest : public EventDispatcherTest
{
protected:
  void SetUp() override
  {
    // The base must run first, as it creates the dispatcher that the helpers register with.
    EventDispatcherTest::SetUp();
    // The first argument is the id that callbacks write into the call list, so "began 0" means
    // this touch and "began 1" the other.
    first.assignTouchInfo(0, 10.0f, 10.0f);
    second.assignTouchInfo(1, 20.0f, 20.0f);
  }

  // Claiming and swallowing are separate: a claim makes the listener hold the touch for later
  // phases, while swallowing hides a touch from others only if it was claimed.
  EventListenerTouchOneByOne* oneByOne(const std::string& name, std::int32_t priority, bool claims,
                                       bool swallows)
  {
    EventListenerTouchOneByOne* listener = EventListenerTouchOneByOne::make();
    listener->onBegan = [this, name, claims](Touch* touch, Event*)
    {
      calls.push_back(name + " began " + std::to_string(touch->readId()));
      return claims;
    };
    listener->onMoved = [this, name](Touch* touch, Event*)
    { calls.push_back(name + " moved " + std::to_string(touch->readId())); };
    listener->onEnded = [this, name](Touch* touch, Event*)
    { calls.push_back(name + " ended " + std::to_string(touch->readId())); };
    listener->onCancelled = [this, name](Touch* touch, Event*)
    { calls.push_back(name + " cancelled " + std::to_string(touch->readId())); };
    listener->assignSwallowing(swallows);
    dispatcher->addListenerWithPriority(listener, priority);
    return listener;
  }

  EventListenerTouchAllAtOnce* allAtOnce(std::int32_t priority)
  {
    EventListenerTouchAllAtOnce* listener = EventListenerTouchAllAtOnce::make();
    // Builds one callback per phase, writing a single line per call with all the ids it received,
    // such as "all began 0 1". The phase pointer stays valid because string literals are passed.
    auto record = [this](const char* phase)
    {
      return [this, phase](const std::vector<Touch*>& touches, Event*)
      {
        std::string line = std::string("all ") + phase;
        for (Touch* touch : touches)
        {
          line += " " + std::to_string(touch->readId());
        }
        calls.push_back(line);
      };
    };
    listener->onBegan = record("began");
    listener->onMoved = record("moved");
    listener->onEnded = record("ended");
    dispatcher->addListenerWithPriority(listener, priority);
    return listener;
  }

  // The event lives on the stack and carries pointers to the fixture's touches, so callbacks must
  // not keep the event itself.
  void send(std::int32_t phase, std::vector<Touch*> touches)
  {
    EventTouch event;
    event.phase = phase;
    event.touches = std::move(touches);
    dispatcher->dispatchEvent(&event);
  }

  Touch first;
  Touch second;
};

TEST_F(TouchDispatchTest, SwallowingClaimHidesTheTouchFromLaterListenersAndTheGroup)
{
  oneByOne("swallower", 1, true, true);
  oneByOne("later", 2, true, false);
  allAtOnce(3);
  send(EventTouch::Began, {&first, &second});
  EXPECT_EQ(calls, (std::vector<std::string>{"swallower began 0", "swallower began 1"}))
      << "both touches swallowed: the group gets an empty list, so it is not called";
  calls.clear();
  send(EventTouch::Moved, {&first});
  // The later listener was never offered touch 0, so it holds nothing. The holder's swallowing
  // also keeps the moved touch from the group.
  EXPECT_EQ(calls, (std::vector<std::string>{"swallower moved 0"}));
}

TEST_F(TouchDispatchTest, GroupReceivesOnlyTheTouchesNobodySwallowed)
{
  EventListenerTouchOneByOne* picky = EventListenerTouchOneByOne::make();
  // Claims touch 0 and refuses touch 1. Although swallowing is on, the refused touch passes
  // through, so the group gets a list of one.
  picky->onBegan = [&](Touch* touch, Event*) { return touch == &first; };
  picky->assignSwallowing(true);
  dispatcher->addListenerWithPriority(picky, 1);
  allAtOnce(2);
  send(EventTouch::Began, {&first, &second});
  EXPECT_EQ(calls, (std::vector<std::string>{"all began 1"}));
}

TEST_F(TouchDispatchTest, WithoutAGroupSwallowingStillEndsTheWalk)
{
  // Runs before the listener at priority 1, and its claim alone must stop the touch, with no
  // grouped listener registered.
  oneByOne("swallower", -1, true, true);
  oneByOne("later", 1, true, false);
  send(EventTouch::Began, {&first});
  EXPECT_EQ(calls, (std::vector<std::string>{"swallower began 0"}));
}

TEST_F(TouchDispatchTest, OnlyHoldersSeeLaterPhasesAndEndingReleasesTheHold)
{
  EventListenerTouchOneByOne* a = oneByOne("a", 1, true, false);
  oneByOne("b", 2, true, false);
  oneByOne("refuser", 3, false, false);
  send(EventTouch::Began, {&first});
  send(EventTouch::Moved, {&first});
  send(EventTouch::Moved, {&second}); // nobody holds it
  send(EventTouch::Ended, {&first});
  send(EventTouch::Ended, {&first}); // no longer held
  // All three are asked at the start because nobody swallows. The refuser returned false, so it
  // sees neither the move nor the end, and the second end finds no holder.
  EXPECT_EQ(calls, (std::vector<std::string>{"a began 0", "b began 0", "refuser began 0", "a moved 0",
                                             "b moved 0", "a ended 0", "b ended 0"}));
  EXPECT_TRUE(a->heldTouches.empty());
}

TEST_F(TouchDispatchTest, CancelReleasesTheHoldEvenWithoutACallback)
{
  EventListenerTouchOneByOne* listener = EventListenerTouchOneByOne::make();
  // No cancel callback is set, so letting go of the touch must not depend on one being there.
  listener->onBegan = [](Touch*, Event*) { return true; };
  dispatcher->addListenerWithPriority(listener, 1);
  send(EventTouch::Began, {&first});
  ASSERT_EQ(listener->heldTouches.size(), 1u);
  send(EventTouch::Cancelled, {&first});
  EXPECT_TRUE(listener->heldTouches.empty());
}

TEST_F(TouchDispatchTest, ListenerRemovedInItsOwnCallbacksNeitherHoldsNorSwallowsNorLetsGo)
{
  EventListenerTouchOneByOne* quitter = EventListenerTouchOneByOne::make();
  quitter->onBegan = [&](Touch*, Event*)
  {
    dispatcher->dropListener(quitter);
    // Returning true would normally hold and swallow the touch. The listener is already
    // unregistered by then, so the claim is ignored.
    return true;
  };
  quitter->assignSwallowing(true);
  // The dispatcher gives up its reference after the removal, and the held touches are read
  // afterwards, so the test keeps its own.
  quitter->addReference();
  dispatcher->addListenerWithPriority(quitter, 1);
  oneByOne("later", 2, true, false);
  send(EventTouch::Began, {&first});
  EXPECT_TRUE(quitter->heldTouches.empty());
  EXPECT_EQ(calls, (std::vector<std::string>{"later began 0"})) << "a removed listener does not swallow";

  // One that unregisters inside onEnded keeps the touch it held.
  EventListenerTouchOneByOne* leaver = EventListenerTouchOneByOne::make();
  leaver->onBegan = [](Touch*, Event*) { return true; };
  leaver->onEnded = [&](Touch*, Event*) { dispatcher->dropListener(leaver); };
  leaver->addReference();
  dispatcher->addListenerWithPriority(leaver, 1);
  send(EventTouch::Began, {&second});
  send(EventTouch::Ended, {&second});
  // The hold is cleared after the end callback returns, and only for a listener still registered,
  // so touch 1 remains in the list.
  EXPECT_EQ(leaver->heldTouches, (std::vector<Touch*>{&second}));
  quitter->dropReference();
  leaver->dropReference();
}

TEST_F(TouchDispatchTest, StoppingSettlesAtOnceAndOffersNoFurtherTouch)
{
  EventListenerTouchOneByOne* stopper = EventListenerTouchOneByOne::make();
  stopper->onBegan = [&](Touch* touch, Event* event)
  {
    calls.push_back("stopper " + std::to_string(touch->readId()));
    // Queued for a different id than the running touch event, so settling must apply pending
    // additions for other ids too.
    named("added", 5, "ping");
    event->stopDelivery();
    // Refuses the touch, so neither a claim nor swallowing can explain why the others are not
    // called; the stop alone does.
    return false;
  };
  dispatcher->addListenerWithPriority(stopper, 1);
  oneByOne("later", 2, true, false);
  allAtOnce(3);
  send(EventTouch::Began, {&first, &second});
  // Touch 0 never reaches the later listener, touch 1 is not offered at all, and the group is
  // skipped.
  EXPECT_EQ(calls, (std::vector<std::string>{"stopper 0"}));
  ASSERT_NE(dispatcher->findListenerLists("ping"), nullptr)
      << "the pending addition was applied when it stopped";
}

TEST_F(TouchDispatchTest, EventWithoutTouchesAsksNobody)
{
  oneByOne("a", 1, true, false);
  allAtOnce(2);
  // An empty list gives the per-touch listener nothing to be asked about, and the group is not
  // called with zero touches.
  send(EventTouch::Began, {});
  EXPECT_TRUE(calls.empty());
}

} // namespace
