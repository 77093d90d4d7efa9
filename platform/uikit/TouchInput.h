// Scripted touches and wheel turns: tests and headless runs queue them as the host would report them,
// and the view takes them with the host's own events on its next poll.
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

// A turn of the mouse wheel (or a two-finger scroll on a touch pad) with the pointer at a point.
struct WheelReport
{
  float x = 0.0f; // view pixels of the pointer, origin top left, y down
  float y = 0.0f;
  // As the host counts them: positive y turned away from the user, positive x to the right.
  float scrollX = 0.0f;
  float scrollY = 0.0f;
};

// Queues a wheel turn; taken by the next takeWheelReports. Any thread.
void pushScriptedWheel(const WheelReport& report);
// Every scripted wheel turn queued since the last call, in arrival order.
std::vector<WheelReport> takeWheelReports();

// The mouse pointer moved with no button held (hover).
struct PointerReport
{
  float x = 0.0f; // view pixels, origin top left, y down
  float y = 0.0f;
};

// Queues a pointer move; taken by the next takePointerReports. Any thread.
void pushScriptedPointer(const PointerReport& report);
// Every scripted pointer move queued since the last call, in arrival order.
std::vector<PointerReport> takePointerReports();

// A step of a two-finger pinch: where the fingers are and the ratio of their distance to the
// distance at the previous step.
struct PinchReport
{
  float x = 0.0f; // view pixels, origin top left, y down
  float y = 0.0f;
  float scale = 1.0f;
};

// Queues a pinch step; taken by the next takePinchReports. Any thread.
void pushScriptedPinch(const PinchReport& report);
// Every scripted pinch step queued since the last call, in arrival order.
std::vector<PinchReport> takePinchReports();

} // namespace platform::uikit
