#include "engine/runtime/PrintLog.h"

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace engine
{

namespace
{

// The line with its line feed in a malloc'ed buffer, or null when no buffer can be had.
char* formatLine(const char* format, va_list arguments, std::size_t* length)
{
  std::size_t size = 16384;
  // Formatting can fail on an encoding error whatever the room; doubling a few times is enough to tell
  // a lack of room from that.
  for (int attempt = 0; attempt < 8; ++attempt)
  {
    char* buffer = static_cast<char*>(std::malloc(size));
    if (buffer == nullptr)
    {
      return nullptr;
    }
    va_list copy;
    va_copy(copy, arguments);
    const int written = std::vsnprintf(buffer, size, format, copy);
    va_end(copy);
    if (written < 0)
    {
      std::free(buffer);
      size *= 2;
      continue;
    }
    const std::size_t needed = static_cast<std::size_t>(written) + 3;
    if (needed > size)
    {
      std::free(buffer);
      size = needed;
      continue;
    }
    buffer[written] = '\n';
    buffer[written + 1] = '\0';
    *length = static_cast<std::size_t>(written) + 1;
    return buffer;
  }
  return nullptr;
}

} // namespace

void echoToConsole(const char* line, std::size_t length);

void printLog(const char* format, ...)
{
  va_list arguments;
  va_start(arguments, format);
  std::size_t length = 0;
  char* line = formatLine(format, arguments, &length);
  va_end(arguments);
  if (line == nullptr)
  {
    return;
  }
  std::fwrite(line, 1, length, stdout);
  std::fflush(stdout);
  echoToConsole(line, length);
  std::free(line);
}

} // namespace engine
