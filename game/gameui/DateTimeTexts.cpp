#include "game/gameui/DateTimeTexts.h"

#include "game/net/Challenge.h"

#include <ctime>

namespace gameui
{

namespace
{

// Half a year less one second: older times of another year show their month and year.
constexpr int64_t kListTimeHalfYearSeconds = 15767999;

} // namespace

int64_t parseServerTime(const std::string& text)
{
  // The challenge records read their "lastUpdate" with the same reader, so that a list and a record
  // never disagree about a time.
  return net::parseIsoTime(text);
}

std::string shortTimeText(int64_t time, int64_t now)
{
  const std::time_t nowTime = static_cast<std::time_t>(now);
  const std::time_t thenTime = static_cast<std::time_t>(time);
  std::tm nowLocal{};
  std::tm thenLocal{};
  if (localtime_r(&nowTime, &nowLocal) == nullptr || localtime_r(&thenTime, &thenLocal) == nullptr)
  {
    return std::string();
  }
  const char* format = "%b %-d";
  if (thenLocal.tm_year == nowLocal.tm_year)
  {
    format = thenLocal.tm_yday == nowLocal.tm_yday ? "%H:%M" : "%b %-d";
  }
  else if (now - time > kListTimeHalfYearSeconds)
  {
    format = "%b %Y";
  }
  char buffer[32];
  const std::size_t length = std::strftime(buffer, sizeof buffer, format, &thenLocal);
  return std::string(buffer, length);
}

std::string shortTimeText(int64_t time)
{
  return shortTimeText(time, static_cast<int64_t>(std::time(nullptr)));
}

} // namespace gameui
