#pragma once
// The words the lobby lists games in: the names of its lists and the "Updated" text of a game in play.
// Whatever else names a game to the player (a refusal of its orders, a kept turn set aside) tells games
// apart in these same words, so that the player finds the game in the lobby by them.

#include <cstdint>
#include <string>

namespace net
{

// The lobby's lists of games, in the order it shows them.
enum class LobbyList : int32_t
{
  OpenChallenges = 0,
  SentChallenges = 1,
  MyTurn = 2,
  OpponentsTurn = 3,
  Results = 4,
};

// The list's name as the lobby shows it ("My Turn").
const char* lobbyListName(LobbyList list);

// A time (seconds since the epoch) as a list shows it against the current time, in local time: "%H:%M"
// on the same day, "%b %-d" within the same year, "%b %Y" for an earlier year more than half a year ago.
std::string lobbyTimeText(int64_t time, int64_t now);
// The same against the clock's current time.
std::string lobbyTimeText(int64_t time);

} // namespace net
