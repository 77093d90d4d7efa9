/*
 * Maps list values to fixed labels and epoch seconds to local-time text; the one-argument
 * lobbyTimeText only adds the clock's time.
 */
#include "game/net/LobbyTexts.h"

#include <ctime>

namespace net
{

namespace
{

// Half a year less one second: older times of another year show their month and year.
constexpr int64_t kListTimeHalfYearSeconds = 15767999;

} // namespace

const char* lobbyListName(LobbyList list)
{
  switch (list)
  {
  case LobbyList::OpenChallenges:
    return "Open Challenges";
  case LobbyList::SentChallenges:
    return "Sent Challenges";
  case LobbyList::MyTurn:
    return "My Turn";
  case LobbyList::OpponentsTurn:
    return "Opponent's Turn";
  case LobbyList::Results:
    return "Results";
  }
  // Reached only by a value outside the enumerators; callers still get a valid pointer.
  return "";
}

std::string lobbyTimeText(int64_t time, int64_t now)
{
  const std::time_t nowTime = static_cast<std::time_t>(now);
  const std::time_t thenTime = static_cast<std::time_t>(time);
  std::tm nowLocal{};
  std::tm thenLocal{};
  // A time that cannot be converted gives an empty text.
  if (localtime_r(&nowTime, &nowLocal) == nullptr || localtime_r(&thenTime, &thenLocal) == nullptr)
  {
    return std::string();
  }
  const char* format = "%b %-d";
  if (thenLocal.tm_year == nowLocal.tm_year)
  {
    // The day of the year identifies a day only because the years are already equal.
    format = thenLocal.tm_yday == nowLocal.tm_yday ? "%H:%M" : "%b %-d";
  }
  else if (now - time > kListTimeHalfYearSeconds)
  {
    // Seen on 10 January 2024, 20 December 2023 stays "Dec 20", while 1 May 2023 becomes "May
    // 2023".
    format = "%b %Y";
  }
  char buffer[32];
  const std::size_t length = std::strftime(buffer, sizeof buffer, format, &thenLocal);
  return std::string(buffer, length);
}

std::string lobbyTimeText(int64_t time)
{
  return lobbyTimeText(time, static_cast<int64_t>(std::time(nullptr)));
}

} // namespace net
