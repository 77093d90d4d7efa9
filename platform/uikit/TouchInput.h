// Scripted touches: tests and headless runs queue touches as the host would report them, and the
// view takes them with the host's own events on its next poll.
#pragma once

#include <cstdint>
#include <vector>

namespace platform::uikit
{

enum class TouchPhase : std::int32_t
{
  Began = 0,
  Moved = 1,
  Ended = 2,
  Cancelled = 3,
};

struct TouchReport
{
  std::intptr_t id = 0;
  float x = 0.0f; // view pixels, origin top left, y down
  float y = 0.0f;
  TouchPhase phase = TouchPhase::Began;
};

// Queues a touch as the host would report it; taken by the next takeTouchReports. Any thread.
void pushScriptedTouch(const TouchReport& report);
// Every scripted touch queued since the last call, in arrival order.
std::vector<TouchReport> takeTouchReports();

} // namespace platform::uikit
