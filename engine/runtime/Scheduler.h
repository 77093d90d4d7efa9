// Runs what must happen on the main thread once per frame or after a time: per-frame callbacks in
// priority order, member-function timers of reference-counted targets, and a queue of functions that
// other threads post for the main thread.
#pragma once

#include "engine/foundation/PtrArray.h"
#include "engine/runtime/memory/Ref.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <limits>
#include <mutex>
#include <unordered_map>
#include <vector>

namespace engine
{

class Scheduler;

// One less than the largest unsigned 32-bit value: a timer with this repeat runs forever.
constexpr std::uint32_t kRepeatEndless = 4294967294u;
constexpr std::int32_t kLowestPriority = std::numeric_limits<std::int32_t>::min();

// A member function of a reference-counted target, called with the time step.
using TimerMethod = void (Ref::*)(float);

// Turns a member function of a class derived from Ref into a TimerMethod.
template <typename T> TimerMethod makeTimerMethod(void (T::*method)(float))
{
  return static_cast<TimerMethod>(method);
}

struct FrameCallbackEntry
{
  FrameCallbackEntry* previous = nullptr;
  FrameCallbackEntry* next = nullptr;
  std::function<void(float)> callback;
  void* target = nullptr;
  std::int32_t priority = 0;
  bool paused = false;
  bool markedForDeletion = false;
};

struct FrameCallbackSlot
{
  // 0 negative list, 1 zero list, 2 positive list.
  int list = 0;
  FrameCallbackEntry* entry = nullptr;
  void* target = nullptr;
};

class Timer;

struct TargetTimerSet
{
  PtrArray* timers = nullptr;
  void* target = nullptr;
  std::int32_t timerIndex = 0;
  Timer* currentTimer = nullptr;
  bool paused = false;
  // Creation order of the sets.
  TargetTimerSet* previousSet = nullptr;
  TargetTimerSet* nextSet = nullptr;
};

class Timer : public Ref
{
public:
  // The first advance after set-up only starts the timer; later ones count time and fire.
  void advance(float dt);
  virtual void fire(float dt) = 0;
  virtual void retire() = 0;

  // Set up afresh: not started, nothing executed; repeat kRepeatEndless runs forever.
  void setupTimer(float interval, std::uint32_t repeat, float delay);
  bool isExhausted() const { return !runForever && timesExecuted > repeat; }
  bool isAborted() const { return aborted; }
  void markAborted() { aborted = true; }
  std::uint32_t readTimesExecuted() const { return timesExecuted; }
  float readInterval() const { return interval; }

protected:
  explicit Timer(Scheduler* scheduler) : scheduler(scheduler) {}

  Scheduler* scheduler;
  float elapsed = -1.0f;
  bool runForever = false;
  bool useDelay = false;
  std::uint32_t timesExecuted = 0;
  std::uint32_t repeat = 0;
  float delay = 0.0f;
  float interval = 0.0f;
  bool aborted = false;
};

class TimerTargetSelector : public Timer
{
public:
  TimerTargetSelector(Scheduler* scheduler, Ref* target, TimerMethod method)
      : Timer(scheduler), target(target), method(method)
  {
  }

  void fire(float dt) override;
  void retire() override;
  TimerMethod readMethod() const { return method; }
  Ref* readTarget() const { return target; }

private:
  Ref* target;
  TimerMethod method;
};

class Scheduler : public Ref
{
public:
  Scheduler();
  ~Scheduler() override;

  // Per-frame callbacks: one per target; lower priorities run first, equal ones in registration order.
  void addFrameCallback(std::function<void(float)> callback, void* target, std::int32_t priority,
                        bool paused);
  // Registers the target's stepFrame(dt) as its per-frame callback.
  template <typename T> void scheduleUpdate(T* target, std::int32_t priority, bool paused)
  {
    addFrameCallback([target](float dt) { target->stepFrame(dt); }, target, priority, paused);
  }
  void removeFrameCallback(void* target);

  // Timers.
  void scheduleMethod(TimerMethod method, Ref* target, float interval, std::uint32_t repeat, float delay,
                      bool paused);
  void scheduleMethodForever(TimerMethod method, Ref* target, float interval, bool paused);
  void cancelMethodTimer(TimerMethod method, Ref* target);
  void cancelAllForTarget(void* target);
  void cancelAllWithMinPriority(std::int32_t minimum);
  void cancelAll();
  void freezeTarget(void* target);
  void thawTarget(void* target);
  bool hasMethodTimer(TimerMethod method, Ref* target) const;
  bool hasFrameCallback(void* target) const { return callbackIndex.count(target) != 0; }

  // Appends the function to the main-thread queue; safe from any thread, never runs it.
  void runOnMainThread(std::function<void()> function);

  // One frame: per-frame callbacks, timers, freeing of removed entries, then the queued functions.
  void tick(float dt);

private:
  struct FrameList
  {
    FrameCallbackEntry* head = nullptr;
    FrameCallbackEntry* tail = nullptr;
  };

  FrameList& listFor(int list) { return list == 0 ? negativeList : list == 1 ? zeroList : positiveList; }
  void insertEntry(FrameCallbackEntry* entry, int list);
  void unlinkEntry(FrameCallbackEntry* entry, int list);
  void walkList(FrameList& list, float dt);
  void stepTimerSet(TargetTimerSet* set, float dt);
  void removeTimerSet(TargetTimerSet* set);
  void cancelFrameCallbacksFrom(FrameList& list, std::int32_t minimum);
  void runMainThreadQueue();

  FrameList negativeList;
  FrameList zeroList;
  FrameList positiveList;
  std::unordered_map<void*, FrameCallbackSlot> callbackIndex;
  std::vector<FrameCallbackEntry*> pendingDeletions;
  std::unordered_map<void*, TargetTimerSet*> timerSets;
  TargetTimerSet* firstSet = nullptr;
  TargetTimerSet* lastSet = nullptr;
  TargetTimerSet* currentTimerSet = nullptr;
  bool currentSetEmptied = false;
  bool ticking = false;

  std::mutex queueMutex;
  std::vector<std::function<void()>> mainThreadQueue;
  // Mirrors the queue's size so the tick can skip the lock when nothing was posted.
  std::atomic<std::size_t> queuedCount{0};
  // Storage the tick swaps the queue into; kept between ticks.
  std::vector<std::function<void()>> runningQueue;
};

} // namespace engine
