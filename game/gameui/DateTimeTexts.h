#pragma once
// The date and time texts of the multiplayer lists: the server's ISO date-time read as a calendar
// time, and a calendar time written as the short "last update" text of a challenge row.

#include <cstdint>
#include <string>

namespace gameui
{

// "YYYY-MM-DDThh:mm:ss[.fff][+hh:mm]Z" read as UTC: fractions of a second are dropped and an offset
// is not applied. A text without the six date and time fields, or with one out of range, gives 0.
int64_t parseServerTime(const std::string& text);

// The time in local time as a list shows it against the current time: "%H:%M" on the same day,
// "%b %-d" within the same year, "%b %Y" for an earlier year more than half a year ago (the lobby's
// words, net::lobbyTimeText).
std::string shortTimeText(int64_t time);
// The same against the given current time.
std::string shortTimeText(int64_t time, int64_t now);

} // namespace gameui
