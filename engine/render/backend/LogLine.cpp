/*
 * Writes one printf-style line to standard output and flushes it, so that it does not linger in
 * the buffer.
 */
#include "engine/render/backend/LogLine.h"

#include <cstdarg>
#include <cstdio>

namespace engine::backend
{

void logLine(const char* format, ...)
{
  std::va_list arguments;
  va_start(arguments, format);
  std::vfprintf(stdout, format, arguments);
  va_end(arguments);
  std::fputc('\n', stdout);
  std::fflush(stdout);
}

} // namespace engine::backend
