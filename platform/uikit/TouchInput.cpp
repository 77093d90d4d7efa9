/*
 * Keeps a separate locked queue for each kind of scripted input; a push appends a copy and a take
 * empties that queue alone. Arrival order holds within one kind only: a touch and a wheel turn
 * pushed in turn carry nothing that tells which came first.
 */
#include "platform/uikit/TouchInput.h"

#include "platform/uikit/ScriptedQueue.h"

namespace platform::uikit
{

namespace
{

ScriptedQueue<TouchReport> scriptedTouches;
ScriptedQueue<WheelReport> scriptedWheel;
ScriptedQueue<PointerReport> scriptedPointer;
ScriptedQueue<PinchReport> scriptedPinch;

} // namespace

void pushScriptedTouch(const TouchReport& report)
{
  scriptedTouches.push(report);
}

std::vector<TouchReport> takeTouchReports()
{
  return scriptedTouches.take();
}

void pushScriptedWheel(const WheelReport& report)
{
  scriptedWheel.push(report);
}

std::vector<WheelReport> takeWheelReports()
{
  return scriptedWheel.take();
}

void pushScriptedPointer(const PointerReport& report)
{
  scriptedPointer.push(report);
}

std::vector<PointerReport> takePointerReports()
{
  return scriptedPointer.take();
}

void pushScriptedPinch(const PinchReport& report)
{
  scriptedPinch.push(report);
}

std::vector<PinchReport> takePinchReports()
{
  return scriptedPinch.take();
}

} // namespace platform::uikit
