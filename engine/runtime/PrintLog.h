// The engine's log sink: formats printf-style, of any length, writes the line to standard output and
// hands it to the debug console's echo.
#pragma once

namespace engine
{

void printLog(const char* format, ...) __attribute__((format(printf, 1, 2)));

} // namespace engine
