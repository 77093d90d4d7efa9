// Touches as the host reports them: mouse buttons and fingers of SDL's event queue become touches in
// window points; with no window (tests, headless runs) scripted touches take their place.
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
  float x = 0.0f; // window points, origin top left, y down
  float y = 0.0f;
  TouchPhase phase = TouchPhase::Began;
};

// Queues a touch as the host would report it; taken by the next takeTouchReports. Any thread.
void pushScriptedTouch(const TouchReport& report);
// Every touch reported since the last call, in arrival order: the host's first, then the scripted ones.
std::vector<TouchReport> takeTouchReports();

} // namespace platform::uikit
