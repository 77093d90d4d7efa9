// Reads back what the game's logger wrote during a test: the test binary logs to a file of its own,
// and a capture sees the lines written after it was made.
#pragma once

#include "game/core/log/Logger.h"

#include <cstddef>
#include <string>

namespace scriptingtest
{

class LogCapture
{
public:
  LogCapture();

  // Everything logged since construction.
  std::string text() const;
  bool contains(const std::string& part) const { return text().find(part) != std::string::npos; }
  std::size_t count(const std::string& part) const;

private:
  long start = 0;
};

// Sets the logger's minimum level for one scope.
class LogLevelScope
{
public:
  explicit LogLevelScope(LogLevel level) { logger_setLevel(level); }
  ~LogLevelScope() { logger_setLevel(LOG_LEVEL_INFO); }
};

} // namespace scriptingtest
