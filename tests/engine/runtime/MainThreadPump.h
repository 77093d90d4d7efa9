// Ticks the Director's scheduler on the test's thread (which stands for the main thread) until a
// condition holds; a generous deadline only keeps a broken test from hanging.
#pragma once

#include "engine/runtime/Director.h"
#include "engine/runtime/Scheduler.h"

#include <chrono>
#include <functional>
#include <thread>

namespace enginetest
{

inline bool pumpMainThreadUntil(const std::function<bool()>& done)
{
  engine::Scheduler* scheduler = engine::Director::singleton()->readScheduler();
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while (!done())
  {
    if (std::chrono::steady_clock::now() > deadline)
    {
      return false;
    }
    scheduler->tick(0.0f);
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return true;
}

} // namespace enginetest
