/*
 * Formats a refusal, prints it to standard output and passes the same text to an optional
 * observer; one mutex guards both replacing the observer and calling it.
 */
#include "engine/foundation/DataRefusalLog.h"

#include <cstdarg>
#include <cstdio>
#include <mutex>

namespace engine::engineutil
{

namespace
{

std::mutex sinkMutex;
std::function<void(const std::string&)>& sinkSlot()
{
  static std::function<void(const std::string&)> sink;
  return sink;
}

} // namespace

void logDataRefusal(const char* format, ...)
{
  // Longer text is cut to 1023 characters plus the terminator.
  char line[1024];
  std::va_list arguments;
  va_start(arguments, format);
  std::vsnprintf(line, sizeof line, format, arguments);
  va_end(arguments);
  std::fprintf(stdout, "%s\n", line);
  std::fflush(stdout);
  // Readers run on loader threads too.
  std::lock_guard<std::mutex> lock(sinkMutex);
  // The sink runs under the lock, so it must not log a refusal itself.
  if (sinkSlot())
  {
    sinkSlot()(line);
  }
}

void assignDataRefusalSink(std::function<void(const std::string&)> sink)
{
  std::lock_guard<std::mutex> lock(sinkMutex);
  sinkSlot() = std::move(sink);
}

} // namespace engine::engineutil
