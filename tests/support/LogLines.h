// Collects every message the game's logger formats (text without time, with its level) while it
// lives. The logger writes to standard error meanwhile, at debug level; info is restored afterwards.
#pragma once

#include "game/core/log/Logger.h"

#include <cstddef>
#include <cstdio>
#include <string>
#include <utility>
#include <vector>

namespace testsupport
{

class LogLines
{
public:
  LogLines()
  {
    logger_initConsoleLogger(stderr);
    lines().clear();
    logger_setLevel(LOG_LEVEL_DEBUG);
    logger_setHistorySink(&collect);
  }
  ~LogLines()
  {
    logger_setHistorySink(nullptr);
    logger_setLevel(LOG_LEVEL_INFO);
  }
  LogLines(const LogLines&) = delete;
  LogLines& operator=(const LogLines&) = delete;

  // Every message so far, in order.
  const std::vector<std::pair<LogLevel, std::string>>& messages() const { return lines(); }

  // The texts of the messages of one level, in order.
  std::vector<std::string> at(LogLevel level) const
  {
    std::vector<std::string> texts;
    for (const auto& line : lines())
    {
      if (line.first == level)
      {
        texts.push_back(line.second);
      }
    }
    return texts;
  }
  std::vector<std::string> warnings() const { return at(LOG_LEVEL_WARNING); }
  std::vector<std::string> errors() const { return at(LOG_LEVEL_ERROR); }
  // Some warning contains the text.
  bool warned(const std::string& text) const
  {
    for (const std::string& line : warnings())
    {
      if (line.find(text) != std::string::npos)
      {
        return true;
      }
    }
    return false;
  }

  std::size_t count() const { return lines().size(); }
  std::size_t count(LogLevel level) const { return at(level).size(); }
  void clear() { lines().clear(); }

private:
  static std::vector<std::pair<LogLevel, std::string>>& lines()
  {
    static std::vector<std::pair<LogLevel, std::string>> collected;
    return collected;
  }
  static void collect(const char* message, LogLevel level) { lines().emplace_back(level, message); }
};

} // namespace testsupport
