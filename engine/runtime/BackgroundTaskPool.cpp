/*
 * Carries work to a worker thread and its completion back to the main thread. Each queue keeps
 * tasks and callbacks in two deques that are pushed, popped and cleared together under one lock,
 * so the two fronts belong to the same request. The callback travels on through the scheduler, and
 * stopping joins the worker before the queue's members go away.
 */
#include "engine/runtime/BackgroundTaskPool.h"

#include "engine/runtime/Director.h"
#include "engine/runtime/PrintLog.h"
#include "engine/runtime/Scheduler.h"

#include <utility>

namespace engine
{

namespace
{

BackgroundTaskPool* sharedPool = nullptr;

} // namespace

BackgroundTaskPool::TaskQueue::TaskQueue() : worker([this] { runWorker(); })
{
}

BackgroundTaskPool::TaskQueue::~TaskQueue()
{
  stop();
}

void BackgroundTaskPool::TaskQueue::stop()
{
  {
    std::lock_guard<std::mutex> guard(lock);
    // Set under the lock so that the worker cannot check its condition, miss the change and then
    // sleep through the notification.
    stopping = true;
    tasks.clear();
    callbacks.clear();
  }
  wakeUp.notify_all();
  // After the first join the thread is no longer joinable, so the destructor's later call skips
  // this step.
  if (worker.joinable())
  {
    worker.join();
  }
}

void BackgroundTaskPool::TaskQueue::enqueue(Callback callback, void* parameter, Task task)
{
  {
    std::lock_guard<std::mutex> guard(lock);
    if (stopping)
    {
      return;
    }
    tasks.push_back(std::move(task));
    callbacks.push_back(CallbackRecord{std::move(callback), parameter});
  }
  wakeUp.notify_one();
}

std::size_t BackgroundTaskPool::TaskQueue::readPendingCount()
{
  std::lock_guard<std::mutex> guard(lock);
  return tasks.size();
}

void BackgroundTaskPool::TaskQueue::runWorker()
{
  for (;;)
  {
    Task task;
    CallbackRecord record;
    {
      std::unique_lock<std::mutex> guard(lock);
      wakeUp.wait(guard, [this] { return stopping || !tasks.empty(); });
      // Waking with no tasks means stopping, since stop clears the deque.
      if (tasks.empty())
      {
        return;
      }
      task = std::move(tasks.front());
      tasks.pop_front();
      record = std::move(callbacks.front());
      callbacks.pop_front();
    }
    // Runs with the lock released, so other threads can enqueue or count while a long task works.
    task();
    // Only a Director that already exists is asked: a worker must never be the one that creates it.
    Director* director = Director::readExisting();
    Scheduler* scheduler = director != nullptr ? director->readScheduler() : nullptr;
    if (scheduler == nullptr)
    {
      printLog("BackgroundTaskPool: no scheduler to hand a finished task's callback to; it is dropped");
      continue;
    }
    scheduler->runOnMainThread([callback = std::move(record.callback), parameter = record.parameter]
                               { callback(parameter); });
  }
}

BackgroundTaskPool* BackgroundTaskPool::singleton()
{
  if (sharedPool == nullptr)
  {
    sharedPool = new BackgroundTaskPool();
  }
  return sharedPool;
}

void BackgroundTaskPool::dropSingleton()
{
  if (sharedPool == nullptr)
  {
    return;
  }
  BackgroundTaskPool* pool = sharedPool;
  // Cleared first, because the delete waits for running tasks and the pointer must not name a pool
  // being torn down.
  sharedPool = nullptr;
  delete pool;
}

BackgroundTaskPool::BackgroundTaskPool() = default;

BackgroundTaskPool::~BackgroundTaskPool()
{
  for (std::int32_t kind = kKindCount - 1; kind >= 0; --kind)
  {
    queues[static_cast<std::size_t>(kind)].stop();
  }
}

void BackgroundTaskPool::enqueue(std::int32_t kind, Callback callback, void* parameter, Task task)
{
  if (kind < 0 || kind >= kKindCount)
  {
    printLog("BackgroundTaskPool: no task kind %d", kind);
    return;
  }
  queues[static_cast<std::size_t>(kind)].enqueue(std::move(callback), parameter, std::move(task));
}

std::size_t BackgroundTaskPool::readPendingCount(std::int32_t kind)
{
  if (kind < 0 || kind >= kKindCount)
  {
    return 0;
  }
  return queues[static_cast<std::size_t>(kind)].readPendingCount();
}

} // namespace engine
