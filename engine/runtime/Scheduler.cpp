#include "engine/runtime/Scheduler.h"

#include <utility>

namespace engine
{

void Timer::setupTimer(float newInterval, std::uint32_t newRepeat, float newDelay)
{
  elapsed = -1.0f;
  interval = newInterval;
  delay = newDelay;
  useDelay = newDelay > 0.0f;
  timesExecuted = 0;
  repeat = newRepeat;
  runForever = newRepeat == kRepeatEndless;
}

void Timer::advance(float dt)
{
  if (elapsed == -1.0f)
  {
    elapsed = 0.0f;
    timesExecuted = 0;
    return;
  }
  elapsed += dt;
  if (useDelay)
  {
    if (elapsed < delay)
    {
      return;
    }
    ++timesExecuted;
    fire(delay);
    elapsed -= delay;
    useDelay = false;
    if (isExhausted())
    {
      retire();
      return;
    }
  }
  const float step = interval > 0.0f ? interval : elapsed;
  while (elapsed >= step && !aborted)
  {
    ++timesExecuted;
    fire(step);
    elapsed -= step;
    if (isExhausted())
    {
      retire();
      break;
    }
    if (elapsed <= 0.0f)
    {
      break;
    }
  }
}

void TimerTargetSelector::fire(float dt)
{
  if (target != nullptr && method != nullptr)
  {
    (target->*method)(dt);
  }
}

void TimerTargetSelector::retire()
{
  scheduler->cancelMethodTimer(method, target);
}

Scheduler::Scheduler()
{
  mainThreadQueue.reserve(30);
  runningQueue.reserve(30);
  pendingDeletions.reserve(16);
}

Scheduler::~Scheduler()
{
  cancelAll();
  for (FrameCallbackEntry* entry : pendingDeletions)
  {
    delete entry;
  }
}

void Scheduler::insertEntry(FrameCallbackEntry* entry, int list)
{
  FrameList& target = listFor(list);
  FrameCallbackEntry* before = nullptr;
  if (list != 1)
  {
    for (FrameCallbackEntry* at = target.head; at != nullptr; at = at->next)
    {
      if (at->priority > entry->priority)
      {
        before = at;
        break;
      }
    }
  }
  if (before == nullptr)
  {
    entry->previous = target.tail;
    entry->next = nullptr;
    if (target.tail != nullptr)
    {
      target.tail->next = entry;
    }
    else
    {
      target.head = entry;
    }
    target.tail = entry;
    return;
  }
  entry->next = before;
  entry->previous = before->previous;
  if (before->previous != nullptr)
  {
    before->previous->next = entry;
  }
  else
  {
    target.head = entry;
  }
  before->previous = entry;
}

void Scheduler::unlinkEntry(FrameCallbackEntry* entry, int list)
{
  FrameList& target = listFor(list);
  if (entry->previous != nullptr)
  {
    entry->previous->next = entry->next;
  }
  else
  {
    target.head = entry->next;
  }
  if (entry->next != nullptr)
  {
    entry->next->previous = entry->previous;
  }
  else
  {
    target.tail = entry->previous;
  }
  // The entry keeps its own links: a walk standing on it still finds the entries after it.
}

void Scheduler::addFrameCallback(std::function<void(float)> callback, void* target, std::int32_t priority,
                                 bool paused)
{
  auto found = callbackIndex.find(target);
  if (found != callbackIndex.end())
  {
    if (found->second.entry->priority == priority)
    {
      return;
    }
    removeFrameCallback(target);
  }
  auto* entry = new FrameCallbackEntry();
  entry->callback = std::move(callback);
  entry->target = target;
  entry->priority = priority;
  entry->paused = paused;
  const int list = priority < 0 ? 0 : priority == 0 ? 1 : 2;
  insertEntry(entry, list);
  callbackIndex[target] = FrameCallbackSlot{list, entry, target};
}

void Scheduler::removeFrameCallback(void* target)
{
  if (target == nullptr)
  {
    return;
  }
  auto found = callbackIndex.find(target);
  if (found == callbackIndex.end())
  {
    return;
  }
  FrameCallbackEntry* entry = found->second.entry;
  unlinkEntry(entry, found->second.list);
  callbackIndex.erase(found);
  if (ticking)
  {
    entry->markedForDeletion = true;
    pendingDeletions.push_back(entry);
    return;
  }
  delete entry;
}

bool Scheduler::hasMethodTimer(TimerMethod method, Ref* target) const
{
  auto found = timerSets.find(target);
  if (found == timerSets.end() || found->second->timers == nullptr)
  {
    return false;
  }
  const PtrArray* timers = found->second->timers;
  for (std::int64_t i = 0; i < timers->count; ++i)
  {
    if (static_cast<TimerTargetSelector*>(timers->items[i])->readMethod() == method)
    {
      return true;
    }
  }
  return false;
}

void Scheduler::scheduleMethod(TimerMethod method, Ref* target, float interval, std::uint32_t repeat,
                               float delay, bool paused)
{
  TargetTimerSet* set = nullptr;
  auto found = timerSets.find(target);
  if (found == timerSets.end())
  {
    set = new TargetTimerSet();
    set->target = target;
    set->paused = paused;
    set->previousSet = lastSet;
    if (lastSet != nullptr)
    {
      lastSet->nextSet = set;
    }
    else
    {
      firstSet = set;
    }
    lastSet = set;
    timerSets.emplace(target, set);
  }
  else
  {
    set = found->second;
  }

  if (set->timers == nullptr)
  {
    set->timers = PtrArray::make(10);
  }
  else
  {
    for (std::int64_t i = 0; i < set->timers->count; ++i)
    {
      auto* timer = static_cast<TimerTargetSelector*>(set->timers->items[i]);
      if (!timer->isExhausted() && timer->readMethod() == method)
      {
        timer->setupTimer(interval, repeat, delay);
        return;
      }
    }
  }
  if (set->timers == nullptr || !set->timers->reserveExtra(1))
  {
    return;
  }
  auto* timer = new TimerTargetSelector(this, target, method);
  timer->setupTimer(interval, repeat, delay);
  set->timers->append(timer);
  timer->dropReference();
}

void Scheduler::scheduleMethodForever(TimerMethod method, Ref* target, float interval, bool paused)
{
  scheduleMethod(method, target, interval, kRepeatEndless, 0.0f, paused);
}

void Scheduler::cancelMethodTimer(TimerMethod method, Ref* target)
{
  if (target == nullptr || method == nullptr)
  {
    return;
  }
  auto found = timerSets.find(target);
  if (found == timerSets.end())
  {
    return;
  }
  TargetTimerSet* set = found->second;
  PtrArray* timers = set->timers;
  for (std::int64_t i = 0; timers != nullptr && i < timers->count; ++i)
  {
    auto* timer = static_cast<TimerTargetSelector*>(timers->items[i]);
    if (timer->readMethod() != method)
    {
      continue;
    }
    if (timer == set->currentTimer && !timer->isAborted())
    {
      timer->addReference();
      timer->markAborted();
    }
    timers->eraseIndex(i, true);
    if (set->timerIndex >= i)
    {
      --set->timerIndex;
    }
    if (timers->count == 0)
    {
      if (set == currentTimerSet)
      {
        currentSetEmptied = true;
      }
      else
      {
        removeTimerSet(set);
      }
    }
    return;
  }
}

void Scheduler::removeTimerSet(TargetTimerSet* set)
{
  timerSets.erase(set->target);
  if (set->previousSet != nullptr)
  {
    set->previousSet->nextSet = set->nextSet;
  }
  else
  {
    firstSet = set->nextSet;
  }
  if (set->nextSet != nullptr)
  {
    set->nextSet->previousSet = set->previousSet;
  }
  else
  {
    lastSet = set->previousSet;
  }
  PtrArray::destroy(set->timers);
  delete set;
}

void Scheduler::cancelAllForTarget(void* target)
{
  if (target == nullptr)
  {
    return;
  }
  auto found = timerSets.find(target);
  if (found != timerSets.end())
  {
    TargetTimerSet* set = found->second;
    Timer* current = set->currentTimer;
    if (current != nullptr && set->timers != nullptr && set->timers->holds(current) && !current->isAborted())
    {
      current->addReference();
      current->markAborted();
    }
    if (set->timers != nullptr)
    {
      set->timers->releaseAll();
    }
    if (set == currentTimerSet)
    {
      currentSetEmptied = true;
    }
    else
    {
      removeTimerSet(set);
    }
  }
  removeFrameCallback(target);
}

void Scheduler::cancelFrameCallbacksFrom(FrameList& list, std::int32_t minimum)
{
  FrameCallbackEntry* entry = list.head;
  while (entry != nullptr)
  {
    FrameCallbackEntry* next = entry->next;
    if (entry->priority >= minimum)
    {
      removeFrameCallback(entry->target);
    }
    entry = next;
  }
}

void Scheduler::cancelAllWithMinPriority(std::int32_t minimum)
{
  std::vector<void*> targets;
  for (TargetTimerSet* set = firstSet; set != nullptr; set = set->nextSet)
  {
    targets.push_back(set->target);
  }
  for (void* target : targets)
  {
    cancelAllForTarget(target);
  }
  if (minimum < 0)
  {
    cancelFrameCallbacksFrom(negativeList, minimum);
  }
  if (minimum <= 0)
  {
    cancelFrameCallbacksFrom(zeroList, kLowestPriority);
  }
  cancelFrameCallbacksFrom(positiveList, minimum);
}

void Scheduler::cancelAll()
{
  cancelAllWithMinPriority(kLowestPriority);
}

void Scheduler::freezeTarget(void* target)
{
  if (auto set = timerSets.find(target); set != timerSets.end())
  {
    set->second->paused = true;
  }
  if (auto slot = callbackIndex.find(target); slot != callbackIndex.end())
  {
    slot->second.entry->paused = true;
  }
}

void Scheduler::thawTarget(void* target)
{
  if (auto set = timerSets.find(target); set != timerSets.end())
  {
    set->second->paused = false;
  }
  if (auto slot = callbackIndex.find(target); slot != callbackIndex.end())
  {
    slot->second.entry->paused = false;
  }
}

void Scheduler::runOnMainThread(std::function<void()> function)
{
  std::lock_guard<std::mutex> lock(queueMutex);
  mainThreadQueue.push_back(std::move(function));
  queuedCount.store(mainThreadQueue.size(), std::memory_order_release);
}

void Scheduler::walkList(FrameList& list, float dt)
{
  FrameCallbackEntry* entry = list.head;
  while (entry != nullptr)
  {
    FrameCallbackEntry* next = entry->next;
    if (!entry->paused && !entry->markedForDeletion)
    {
      entry->callback(dt);
    }
    entry = next;
  }
}

void Scheduler::stepTimerSet(TargetTimerSet* set, float dt)
{
  set->timerIndex = 0;
  while (set->timers != nullptr && set->timerIndex < set->timers->count)
  {
    auto* timer = static_cast<Timer*>(set->timers->items[set->timerIndex]);
    set->currentTimer = timer;
    timer->advance(dt);
    if (timer->isAborted())
    {
      timer->dropReference();
    }
    set->currentTimer = nullptr;
    ++set->timerIndex;
  }
}

void Scheduler::tick(float dt)
{
  ticking = true;
  walkList(negativeList, dt);
  walkList(zeroList, dt);
  walkList(positiveList, dt);

  for (TargetTimerSet* set = firstSet; set != nullptr;)
  {
    currentTimerSet = set;
    currentSetEmptied = false;
    if (!set->paused)
    {
      stepTimerSet(set, dt);
    }
    TargetTimerSet* next = set->nextSet;
    if (currentSetEmptied && (set->timers == nullptr || set->timers->count == 0))
    {
      currentTimerSet = nullptr;
      removeTimerSet(set);
    }
    set = next;
  }

  for (FrameCallbackEntry* entry : pendingDeletions)
  {
    delete entry;
  }
  pendingDeletions.clear();
  ticking = false;
  currentTimerSet = nullptr;

  runMainThreadQueue();
}

void Scheduler::runMainThreadQueue()
{
  if (queuedCount.load(std::memory_order_acquire) == 0)
  {
    return;
  }
  {
    std::lock_guard<std::mutex> lock(queueMutex);
    mainThreadQueue.swap(runningQueue);
    queuedCount.store(0, std::memory_order_release);
  }
  for (auto& function : runningQueue)
  {
    function();
  }
  runningQueue.clear();
}

} // namespace engine
