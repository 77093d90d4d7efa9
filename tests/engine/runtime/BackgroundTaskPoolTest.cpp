/*
 * Checks how the background pool orders, isolates and discards work. A test enqueues a task with a
 * kind, a callback and a parameter; the task runs on a worker, and its callback comes back while
 * the test pumps the main thread. Tests therefore wait by pumping, since a plain blocking wait
 * would keep callbacks from arriving. Promises hold a task at a known point where the outcome
 * would otherwise depend on timing.
 */
#include "engine/runtime/BackgroundTaskPool.h"

#include "tests/engine/runtime/MainThreadPump.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <future>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace
{

using engine::BackgroundTaskPool;
using enginetest::pumpMainThreadUntil;

// Callback order as seen on the main thread, plus the overlap of running tasks.
struct Record
{
  // Guards the events, which workers and the main thread both append to.
  std::mutex lock;
  std::vector<std::string> events;
  std::atomic<int> running{0};
  std::atomic<int> mostAtOnce{0};

  void note(const std::string& event)
  {
    std::lock_guard<std::mutex> guard(lock);
    events.push_back(event);
  }
  // Returns a copy made under the lock, so the caller can inspect it while tasks go on adding
  // events.
  std::vector<std::string> read()
  {
    std::lock_guard<std::mutex> guard(lock);
    return events;
  }
};

class BackgroundTaskPoolTest : public ::testing::Test
{
protected:
  // The director is made up front on the test's thread; its scheduler is what delivers the
  // callbacks.
  void SetUp() override { engine::Director::singleton(); }
  // Also runs after tests that dropped the pool themselves, so dropping has to tolerate there
  // being no pool.
  void TearDown() override { BackgroundTaskPool::dropSingleton(); }
};

TEST_F(BackgroundTaskPoolTest, TasksOfOneKindRunOneAfterAnotherAndTheirCallbacksArriveInOrderOnTheMainThread)
{
  Record record;
  const std::thread::id mainThread = std::this_thread::get_id();
  std::atomic<bool> callbacksOnMain{true};
  auto task = [&record](const std::string& name)
  {
    return [&record, name]
    {
      const int now = ++record.running;
      int most = record.mostAtOnce.load();
      // Raises the maximum without a lock. A failed exchange reloads the current maximum into
      // most, and the loop ends once that is at least now, so a larger value from another task is
      // not overwritten.
      while (now > most && !record.mostAtOnce.compare_exchange_weak(most, now))
      {
      }
      // Keeps the task running long enough for an overlap with its neighbour to be noticed.
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
      record.note(name + " ran");
      --record.running;
    };
  };
  auto callback = [&](const std::string& name)
  {
    return [&, name](void* parameter)
    {
      callbacksOnMain = callbacksOnMain && std::this_thread::get_id() == mainThread;
      record.note(name + " called back with " + static_cast<const char*>(parameter));
    };
  };
  // Static storage keeps the parameters alive until the callbacks read them. The const_cast only
  // satisfies the void* parameter; nothing writes through it.
  static const char first[] = "p1";
  static const char second[] = "p2";
  BackgroundTaskPool* pool = BackgroundTaskPool::singleton();
  pool->enqueue(0, callback("a"), const_cast<char*>(first), task("a"));
  pool->enqueue(0, callback("b"), const_cast<char*>(second), task("b"));

  // Two runs and two callbacks make four events.
  ASSERT_TRUE(pumpMainThreadUntil([&] { return record.read().size() == 4; }));
  EXPECT_EQ(record.mostAtOnce.load(), 1);
  EXPECT_TRUE(callbacksOnMain.load());
  const std::vector<std::string> events = record.read();
  const auto at = [&events](const char* event)
  { return std::find(events.begin(), events.end(), event) - events.begin(); };
  // The order of "a called back" and "b ran" is left open, because they happen on different
  // threads.
  EXPECT_LT(at("a ran"), at("b ran"));
  EXPECT_LT(at("a ran"), at("a called back with p1"));
  EXPECT_LT(at("b ran"), at("b called back with p2"));
  EXPECT_LT(at("a called back with p1"), at("b called back with p2"));
}

TEST_F(BackgroundTaskPoolTest, ALongTaskOfOneKindDoesNotHoldUpAnotherKind)
{
  std::promise<void> release;
  std::shared_future<void> released = release.get_future().share();
  std::atomic<bool> otherRan{false};
  BackgroundTaskPool* pool = BackgroundTaskPool::singleton();
  pool->enqueue(
      0, [](void*) {}, nullptr, [released] { released.wait(); });
  pool->enqueue(
      1, [](void*) {}, nullptr, [&] { otherRan = true; });
  ASSERT_TRUE(pumpMainThreadUntil([&] { return otherRan.load(); }));
  // The held task must be let go before TearDown drops the pool, because a drop lets the running
  // task finish.
  release.set_value();
}

TEST_F(BackgroundTaskPoolTest, DroppingThePoolLetsTheRunningTaskFinishAndDiscardsTheWaitingOnes)
{
  Record record;
  std::promise<void> started;
  std::promise<void> release;
  std::shared_future<void> released = release.get_future().share();
  BackgroundTaskPool* pool = BackgroundTaskPool::singleton();
  pool->enqueue(
      0, [&](void*) { record.note("running called back"); }, nullptr,
      [&, released]
      {
        started.set_value();
        released.wait();
        record.note("running finished");
      });
  // Without this wait the first task might still be queued, and would then be counted as pending
  // and discarded by the drop.
  started.get_future().wait();
  for (const char* name : {"waiting 1", "waiting 2"})
  {
    pool->enqueue(
        0, [&record, name](void*) { record.note(std::string(name) + " called back"); }, nullptr,
        [&record, name] { record.note(std::string(name) + " ran"); });
  }
  ASSERT_EQ(pool->readPendingCount(0), 2u);

  // The drop runs on its own thread because this one still has to release the held task while the
  // drop is under way.
  std::thread dropper([] { BackgroundTaskPool::dropSingleton(); });
  // Only the drop empties the queue while its worker is held inside the running task.
  ASSERT_TRUE(pumpMainThreadUntil([&] { return pool->readPendingCount(0) == 0; }));
  // Released only once the queue is seen empty, so the worker cannot pick up a waiting task first.
  release.set_value();
  dropper.join();

  ASSERT_TRUE(pumpMainThreadUntil([&] { return record.read().size() == 2; }));
  // One more tick gives a stray callback of a discarded task the chance to show up before the
  // exact comparison.
  engine::Director::singleton()->readScheduler()->tick(0.0f);
  EXPECT_EQ(record.read(), (std::vector<std::string>{"running finished", "running called back"}));
}

TEST_F(BackgroundTaskPoolTest, APoolMadeAfterADropWorksAndAnUnknownKindIsRefused)
{
  BackgroundTaskPool::singleton();
  BackgroundTaskPool::dropSingleton();
  std::atomic<int> ran{0};
  BackgroundTaskPool* pool = BackgroundTaskPool::singleton();
  // Refused tasks would add 100, so one that ran by mistake could not pass for the single valid
  // increment.
  pool->enqueue(
      3, [](void*) {}, nullptr, [&] { ran += 100; });
  pool->enqueue(
      -1, [](void*) {}, nullptr, [&] { ran += 100; });
  pool->enqueue(
      2, [](void*) {}, nullptr, [&] { ++ran; });
  ASSERT_TRUE(pumpMainThreadUntil([&] { return ran.load() >= 1; }));
  BackgroundTaskPool::dropSingleton();
  EXPECT_EQ(ran.load(), 1);
}

} // namespace
