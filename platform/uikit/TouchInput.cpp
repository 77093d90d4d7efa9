#include "platform/uikit/TouchInput.h"

#include <mutex>

namespace platform::uikit
{

namespace
{

std::mutex scriptedMutex;
std::vector<TouchReport> scripted;

} // namespace

void pushScriptedTouch(const TouchReport& report)
{
  std::lock_guard<std::mutex> lock(scriptedMutex);
  scripted.push_back(report);
}

std::vector<TouchReport> takeTouchReports()
{
  std::lock_guard<std::mutex> lock(scriptedMutex);
  std::vector<TouchReport> reports;
  reports.swap(scripted);
  return reports;
}

} // namespace platform::uikit
