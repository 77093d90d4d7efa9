#include "platform/uikit/TouchInput.h"

#include "platform/uikit/ScriptedQueue.h"

namespace platform::uikit
{

namespace
{

ScriptedQueue<TouchReport> scriptedTouches;
ScriptedQueue<WheelReport> scriptedWheel;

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

} // namespace platform::uikit
