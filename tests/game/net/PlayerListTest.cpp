// The lobby's table of known players.
#include "game/net/PlayerList.h"

#include <gtest/gtest.h>

namespace
{

// With no entry to look up, the name passed in comes back byte for byte, the empty name and UTF-8
// text included.
TEST(PlayerListDisplayName, AnEmptyListShowsEveryNameAsItIs)
{
  const net::PlayerList list;
  for (const std::string name : {"alice", "", "J\xC3\xBCrgen"})
  {
    EXPECT_EQ(net::PlayerList::displayName(list, name), name);
  }
}

TEST(PlayerListDisplayName, AKnownNameShowsItsEntryAndOnlyAnExactMatchFindsIt)
{
  net::PlayerList list;
  const net::PlayerEntry alice{"Alice the Bold"};
  list.attachKnownPlayer("alice", &alice);
  struct Case
  {
    std::string userName;
    std::string shown;
  };
  // Near misses fall back to the name itself. The explicit length 7 keeps the NUL and the x, so a
  // comparison that stopped at the NUL would wrongly find alice.
  for (const Case& c : {Case{"alice", "Alice the Bold"}, Case{"Alice", "Alice"}, Case{"alice ", "alice "},
                        Case{std::string("alice\0x", 7), std::string("alice\0x", 7)}, Case{"", ""}})
  {
    EXPECT_EQ(net::PlayerList::displayName(list, c.userName), c.shown) << c.userName;
  }
}

} // namespace
