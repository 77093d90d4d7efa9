// Runs work away from the main thread: three task queues, one per task kind, each served by its own
// worker, which runs its tasks one at a time in arrival order and after each posts the task's callback
// to the scheduler's main-thread queue.
#pragma once

#include <array>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>

namespace engine
{

class BackgroundTaskPool
{
public:
  using Task = std::function<void()>;
  using Callback = std::function<void(void*)>;

  class TaskQueue
  {
  public:
    // Starts the worker.
    TaskQueue();
    // Stops the queue.
    ~TaskQueue();
    TaskQueue(const TaskQueue&) = delete;
    TaskQueue& operator=(const TaskQueue&) = delete;

    // Refused silently once the queue is stopping.
    void enqueue(Callback callback, void* parameter, Task task);
    std::size_t readPendingCount();
    // Discards what has not started, lets a running task finish (its callback is posted) and waits for
    // the worker to end. Later calls do nothing.
    void stop();

  private:
    struct CallbackRecord
    {
      Callback callback;
      void* parameter;
    };

    void runWorker();

    std::deque<Task> tasks;
    std::deque<CallbackRecord> callbacks;
    std::mutex lock;
    std::condition_variable wakeUp;
    bool stopping = false;
    // Last, so that it starts after everything it uses exists.
    std::thread worker;
  };

  static constexpr std::int32_t kKindCount = 3;

  // Built with its three workers on the first call and the first call after dropSingleton.
  static BackgroundTaskPool* singleton();
  // Ends the queues in the order 2, 1, 0 and frees the pool.
  static void dropSingleton();

  // A kind outside 0-2 is refused with a log line.
  void enqueue(std::int32_t kind, Callback callback, void* parameter, Task task);
  // Tasks of the kind that have not started.
  std::size_t readPendingCount(std::int32_t kind);

  ~BackgroundTaskPool();

private:
  BackgroundTaskPool();

  // Built in the order 0, 1, 2.
  std::array<TaskQueue, kKindCount> queues;
};

} // namespace engine
