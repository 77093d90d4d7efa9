/*
 * Drives a Scheduler by hand through tick(dt) and checks the order, count and arguments of the
 * calls it makes. Each test owns its scheduler, so no state passes between tests. Frame callbacks
 * run from their first tick, but a timer's first tick only starts it and counts no time, which is
 * why the timer tests begin with an extra tick. Several tests change the schedule from inside a
 * running callback, and so fix what a walk in progress must tolerate. Functions posted to the main
 * thread queue wait for the end of a tick.
 */
#include "engine/runtime/Scheduler.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <thread>
#include <vector>

namespace
{

using engine::makeTimerMethod;
using engine::Scheduler;

// A timer target that records every value its timers fire with; an optional hook runs inside the call.
struct TimerProbe : engine::Ref
{
  std::vector<float> fired;
  std::vector<float> firedOther;
  std::function<void()> hook;

  void onTimer(float dt)
  {
    // Recorded before the hook runs, so the firing is counted even when the hook cancels this very
    // timer.
    fired.push_back(dt);
    if (hook)
    {
      hook();
    }
  }
  void onOther(float dt) { firedOther.push_back(dt); }
};

// Per-frame targets are identified by address only.
struct Tag
{
  int id;
};

TEST(SchedulerFrameCallbacks, RunInPriorityOrderWithEqualPrioritiesInRegistrationOrder)
{
  Scheduler scheduler;
  std::vector<std::string> calls;
  Tag a{0}, b{1}, c{2}, d{3}, e{4};
  auto record = [&calls](const char* name) { return [&calls, name](float) { calls.push_back(name); }; };
  scheduler.addFrameCallback(record("p2"), &a, 2, false);
  // Lower numbers run earlier, so kLowestPriority comes first, not last. The targets are
  // registered out of order to show that priority decides, and registration order only breaks the
  // tie between the two zeros.
  scheduler.addFrameCallback(record("lowest"), &b, engine::kLowestPriority, false);
  scheduler.addFrameCallback(record("zero-first"), &c, 0, false);
  scheduler.addFrameCallback(record("p1"), &d, 1, false);
  scheduler.addFrameCallback(record("zero-second"), &e, 0, false);

  scheduler.tick(0.1f);

  EXPECT_EQ(calls, (std::vector<std::string>{"lowest", "zero-first", "zero-second", "p1", "p2"}));
}

TEST(SchedulerFrameCallbacks, SamePriorityKeepsOldCallbackAndNewPriorityReplacesIt)
{
  Scheduler scheduler;
  std::vector<std::string> calls;
  Tag a{0}, b{1};
  scheduler.addFrameCallback([&](float) { calls.push_back("old"); }, &a, 5, false);
  scheduler.addFrameCallback([&](float) { calls.push_back("b"); }, &b, 3, false);
  // The target is already registered at priority 5, so this call changes nothing and "old" stays.
  // Callback b at 3 still runs before it.
  scheduler.addFrameCallback([&](float) { calls.push_back("new"); }, &a, 5, false);
  scheduler.tick(0.1f);
  EXPECT_EQ(calls, (std::vector<std::string>{"b", "old"}));

  calls.clear();
  // A different priority replaces the callback and moves the entry: at -1 it now runs ahead of b
  // at 3.
  scheduler.addFrameCallback([&](float) { calls.push_back("moved"); }, &a, -1, false);
  scheduler.tick(0.1f);
  EXPECT_EQ(calls, (std::vector<std::string>{"moved", "b"}));
}

TEST(SchedulerFrameCallbacks, RemovingTheNextEntryFromACallbackSkipsItButNotTheOneAfter)
{
  Scheduler scheduler;
  std::vector<std::string> calls;
  Tag a{0}, b{1}, c{2};
  scheduler.addFrameCallback(
      [&](float)
      {
        calls.push_back("a");
        // Removes the entry the walk would visit next. The walk must not hold on to a removed
        // neighbour, and must still reach c.
        scheduler.removeFrameCallback(&b);
      },
      &a, 0, false);
  scheduler.addFrameCallback([&](float) { calls.push_back("b"); }, &b, 0, false);
  scheduler.addFrameCallback([&](float) { calls.push_back("c"); }, &c, 0, false);

  scheduler.tick(0.1f);
  // On this tick the callback removes b again, although it is no longer registered, and that has
  // no effect.
  scheduler.tick(0.1f);

  EXPECT_EQ(calls, (std::vector<std::string>{"a", "c", "a", "c"}));
  EXPECT_FALSE(scheduler.hasFrameCallback(&b));
}

TEST(SchedulerFrameCallbacks, ACallbackRemovingItselfAndAddingLaterEntriesIsSafe)
{
  Scheduler scheduler;
  std::vector<std::string> calls;
  Tag a{0}, late{1}, early{2};
  scheduler.addFrameCallback(
      [&](float)
      {
        calls.push_back("a");
        // The callable must stay alive until it returns, even though its entry is removed here,
        // because the two calls below still read its captures.
        scheduler.removeFrameCallback(&a);
        scheduler.addFrameCallback([&](float) { calls.push_back("late"); }, &late, 7, false);
        scheduler.addFrameCallback([&](float) { calls.push_back("early"); }, &early, -7, false);
      },
      &a, 0, false);

  scheduler.tick(0.1f);
  // Priority 7 sorts after the entry being run, so the walk still reaches "late" in this tick.
  // Priority -7 sorts before it, so "early" has to wait for the next tick.
  EXPECT_EQ(calls, (std::vector<std::string>{"a", "late"}));
  calls.clear();
  scheduler.tick(0.1f);
  EXPECT_EQ(calls, (std::vector<std::string>{"early", "late"}));
}

TEST(SchedulerFrameCallbacks, ScheduleUpdateCallsStepFrame)
{
  // A plain struct is enough here: scheduleUpdate needs a stepFrame(float) method, not a Ref.
  struct Stepper
  {
    float total = 0.0f;
    void stepFrame(float dt) { total += dt; }
  } stepper;
  Scheduler scheduler;
  scheduler.scheduleUpdate(&stepper, engine::kLowestPriority, false);
  scheduler.tick(0.25f);
  scheduler.tick(0.5f);
  EXPECT_FLOAT_EQ(stepper.total, 0.75f);
}

TEST(SchedulerTimers, IntervalHalfRepeatTwoFiresAtExactlyThreeTicksThenGoes)
{
  Scheduler scheduler;
  TimerProbe probe;
  // The repeat count leaves out the first firing, so 2 means three firings in all.
  scheduler.scheduleMethod(makeTimerMethod(&TimerProbe::onTimer), &probe, 0.5f, 2, 0.0f, false);

  scheduler.tick(0.25f); // starts the timer; no time counted
  std::vector<int> firingTicks;
  for (int tick = 1; tick <= 10; ++tick)
  {
    const std::size_t before = probe.fired.size();
    // Steps of 0.25 add up to 0.5 exactly in binary floating point, so the timer fires on every
    // second tick with no drift to shift it.
    scheduler.tick(0.25f);
    if (probe.fired.size() != before)
    {
      firingTicks.push_back(tick);
    }
  }

  // 0.5, 1.0 and 1.5 seconds after the starting tick.
  EXPECT_EQ(firingTicks, (std::vector<int>{2, 4, 6}));
  EXPECT_EQ(probe.fired, (std::vector<float>{0.5f, 0.5f, 0.5f}));
  // The timer removed itself after its last firing, without a cancel call.
  EXPECT_FALSE(scheduler.hasMethodTimer(makeTimerMethod(&TimerProbe::onTimer), &probe));
}

TEST(SchedulerTimers, FiringValuesPerScheduleAndStep)
{
  struct Case
  {
    const char* name;
    float interval;
    std::uint32_t repeat;
    float delay;
    std::vector<float> steps; // after the starting tick
    std::vector<float> fired;
  };
  // In the delay case, 0.5 + 0.5 reaches the delay of 1.0 and fires with 1.0; the next 0.25
  // completes one interval and fires with 0.25. In the last case a single step of 3.0 covers the
  // delay and one interval, which uses up the repeat, so the second 3.0 fires nothing.
  const Case cases[] = {
      {"a step of 2.0 on an interval of 0.5 fires four times",
       0.5f,
       engine::kRepeatEndless,
       0.0f,
       {2.0f},
       {0.5f, 0.5f, 0.5f, 0.5f}},
      {"a delay fires first with the delay, then the interval",
       0.25f,
       engine::kRepeatEndless,
       1.0f,
       {0.5f, 0.5f, 0.25f},
       {1.0f, 0.25f}},
      {"interval 0 fires once per tick with the whole step",
       0.0f,
       engine::kRepeatEndless,
       0.0f,
       {0.1f, 0.3f},
       {0.1f, 0.3f}},
      {"repeat 0 fires once", 0.5f, 0, 0.0f, {2.0f, 2.0f}, {0.5f}},
      {"a delayed timer with repeat 1 fires the delay then one interval",
       0.5f,
       1,
       1.0f,
       {3.0f, 3.0f},
       {1.0f, 0.5f}},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.name);
    Scheduler scheduler;
    TimerProbe probe;
    scheduler.scheduleMethod(makeTimerMethod(&TimerProbe::onTimer), &probe, c.interval, c.repeat, c.delay,
                             false);
    // The starting tick is large on purpose: if its 5.0 were counted, every case would record
    // extra or different values.
    scheduler.tick(5.0f);
    for (float step : c.steps)
    {
      scheduler.tick(step);
    }
    EXPECT_EQ(probe.fired, c.fired);
  }
}

TEST(SchedulerTimers, ATimerCancellingItselfFiresOnceAndANewTimerStartsWithoutFiring)
{
  Scheduler scheduler;
  TimerProbe probe;
  const auto onTimer = makeTimerMethod(&TimerProbe::onTimer);
  const auto onOther = makeTimerMethod(&TimerProbe::onOther);
  probe.hook = [&]
  {
    // A step of 2.0 on an interval of 0.5 would fire four times, so cancelling must also stop the
    // firings still due within the same step.
    scheduler.cancelMethodTimer(onTimer, &probe);
    scheduler.scheduleMethod(onOther, &probe, 0.5f, engine::kRepeatEndless, 0.0f, false);
  };
  scheduler.scheduleMethodForever(onTimer, &probe, 0.5f, false);
  scheduler.tick(0.0f);

  scheduler.tick(2.0f);
  EXPECT_EQ(probe.fired, (std::vector<float>{0.5f}));
  EXPECT_TRUE(probe.firedOther.empty());
  EXPECT_FALSE(scheduler.hasMethodTimer(onTimer, &probe));

  // The new timer was already started during the 2.0 tick, without counting its time, so this step
  // counts in full and completes its interval.
  scheduler.tick(0.5f);
  EXPECT_EQ(probe.fired.size(), 1u);
  EXPECT_EQ(probe.firedOther, (std::vector<float>{0.5f}));
}

TEST(SchedulerTimers, ReschedulingAnActiveTimerSetsItUpAgainInPlace)
{
  Scheduler scheduler;
  TimerProbe probe;
  const auto onTimer = makeTimerMethod(&TimerProbe::onTimer);
  scheduler.scheduleMethodForever(onTimer, &probe, 0.5f, false);
  scheduler.tick(0.0f);
  scheduler.tick(0.4f);
  // Scheduling the same method on the same target again discards the 0.4 already gathered and
  // needs a new starting tick. After that, 0.6 + 0.4 reaches the new interval of 1.0.
  scheduler.scheduleMethodForever(onTimer, &probe, 1.0f, false);
  scheduler.tick(0.4f); // starts again: counts nothing
  scheduler.tick(0.6f);
  EXPECT_TRUE(probe.fired.empty());
  scheduler.tick(0.4f);
  EXPECT_EQ(probe.fired, (std::vector<float>{1.0f}));
}

TEST(SchedulerTimers, CancellingAnotherTargetsSetDuringTheWalkIsSafe)
{
  Scheduler scheduler;
  TimerProbe first, second;
  // The first target is visited first, so its hook drops the second target's timers before the
  // walk gets to them. The walk must cope with a set that disappears ahead of it.
  first.hook = [&] { scheduler.cancelAllForTarget(&second); };
  scheduler.scheduleMethodForever(makeTimerMethod(&TimerProbe::onTimer), &first, 0.0f, false);
  scheduler.scheduleMethodForever(makeTimerMethod(&TimerProbe::onTimer), &second, 0.0f, false);
  scheduler.tick(0.0f);
  scheduler.tick(0.1f);
  EXPECT_EQ(first.fired.size(), 1u);
  EXPECT_TRUE(second.fired.empty());
  EXPECT_FALSE(scheduler.hasMethodTimer(makeTimerMethod(&TimerProbe::onTimer), &second));
}

TEST(SchedulerTargets, FrozenTargetsSkipTimersAndCallbacksUntilThawed)
{
  Scheduler scheduler;
  TimerProbe probe;
  int frames = 0;
  scheduler.scheduleMethodForever(makeTimerMethod(&TimerProbe::onTimer), &probe, 0.0f, false);
  scheduler.addFrameCallback([&](float) { ++frames; }, &probe, 0, false);
  scheduler.tick(0.0f);
  scheduler.freezeTarget(&probe);
  scheduler.tick(0.1f);
  EXPECT_TRUE(probe.fired.empty());
  // The one frame comes from the tick before the freeze: frame callbacks need no starting tick,
  // while the timer was only started there.
  EXPECT_EQ(frames, 1);
  scheduler.thawTarget(&probe);
  // The timer stays started while frozen, so it fires on the first tick after the thaw instead of
  // using that tick to start again.
  scheduler.tick(0.1f);
  EXPECT_EQ(probe.fired.size(), 1u);
  EXPECT_EQ(frames, 2);
}

TEST(SchedulerTargets, CancelAllWithMinPriorityKeepsLowerCallbacksAndDropsTimerTargets)
{
  Scheduler scheduler;
  TimerProbe timed;
  Tag low{0}, zero{1}, high{2};
  std::vector<std::string> calls;
  scheduler.addFrameCallback([&](float) { calls.push_back("low"); }, &low, -5, false);
  scheduler.addFrameCallback([&](float) { calls.push_back("zero"); }, &zero, 0, false);
  scheduler.addFrameCallback([&](float) { calls.push_back("high"); }, &high, 5, false);
  scheduler.addFrameCallback([&](float) { calls.push_back("timed"); }, &timed, -9, false);
  scheduler.scheduleMethodForever(makeTimerMethod(&TimerProbe::onTimer), &timed, 0.0f, false);

  // The threshold of 1 drops the callback at 5 and keeps those at -5 and 0. The timed target loses
  // its callback at -9 as well, because a target that owns timers is cancelled whole, whatever its
  // priority.
  scheduler.cancelAllWithMinPriority(1);
  scheduler.tick(0.1f);

  EXPECT_EQ(calls, (std::vector<std::string>{"low", "zero"}));
  EXPECT_FALSE(scheduler.hasMethodTimer(makeTimerMethod(&TimerProbe::onTimer), &timed));
}

TEST(SchedulerMainThreadQueue, PostsFromAnotherThreadRunAtTheEndOfTheTickInOrder)
{
  Scheduler scheduler;
  std::vector<std::string> calls;
  Tag tag{0};
  scheduler.addFrameCallback([&](float) { calls.push_back("frame"); }, &tag, 0, false);
  std::thread poster(
      [&]
      {
        scheduler.runOnMainThread([&] { calls.push_back("first"); });
        scheduler.runOnMainThread([&] { calls.push_back("second"); });
      });
  // Joining first makes both posts complete before the tick, so their order is fixed. The list is
  // still empty, because posting only queues and never runs the function on the posting thread.
  poster.join();
  EXPECT_TRUE(calls.empty());

  scheduler.tick(0.1f);
  EXPECT_EQ(calls, (std::vector<std::string>{"frame", "first", "second"}));
}

TEST(SchedulerMainThreadQueue, APostFromAQueuedFunctionRunsInTheNextTick)
{
  Scheduler scheduler;
  std::vector<std::string> calls;
  scheduler.runOnMainThread(
      [&]
      {
        calls.push_back("outer");
        // Posting from inside a queued function must not block on the queue being run. The new
        // function waits for the next tick, so one that keeps posting itself cannot hold a tick
        // open forever.
        scheduler.runOnMainThread([&] { calls.push_back("inner"); });
      });
  scheduler.tick(0.1f);
  EXPECT_EQ(calls, (std::vector<std::string>{"outer"}));
  scheduler.tick(0.1f);
  EXPECT_EQ(calls, (std::vector<std::string>{"outer", "inner"}));
}

TEST(SchedulerMainThreadQueue, DestroyingTheSchedulerDropsQueuedFunctionsUnrun)
{
  // Declared outside the scheduler's scope so that a function run by the destructor would still
  // have a live flag to set and would be noticed.
  bool ran = false;
  {
    Scheduler scheduler;
    scheduler.runOnMainThread([&] { ran = true; });
  }
  EXPECT_FALSE(ran);
}

} // namespace
