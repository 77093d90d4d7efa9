#include "game/gameui/DateTimeTexts.h"

#include "game/net/Challenge.h"
#include "game/net/LobbyTexts.h"

namespace gameui
{

int64_t parseServerTime(const std::string& text)
{
  // The challenge records read their "lastUpdate" with the same reader, so that a list and a record
  // never disagree about a time.
  return net::parseIsoTime(text);
}

std::string shortTimeText(int64_t time, int64_t now)
{
  return net::lobbyTimeText(time, now);
}

std::string shortTimeText(int64_t time)
{
  return net::lobbyTimeText(time);
}

} // namespace gameui
