// The rebindable battle-screen keys: the list per era, its order and defaults, and the exact lookup.
#include "tests/game/menuui/KeyRig.h"

#include <gtest/gtest.h>

namespace menuuitest
{
namespace
{

// Keeps list order and duplicates, so one vector comparison checks content, order and length
// together.
std::vector<std::string> descriptionsOf(const menuui::ConfigurableKeys& keys)
{
  std::vector<std::string> descriptions;
  for (const menuui::ConfigurableKeys::Entry& entry : keys.entries())
  {
    descriptions.push_back(entry.description);
  }
  return descriptions;
}

} // namespace

TEST(ConfigurableKeys, TheListFollowsTheEra)
{
  // These six entries open the list in every tested era. "Napoleonic" adds one entry before the
  // seven of the tail (6 + 1 + 7 = 14), while the others add two after it (6 + 7 + 2 = 15).
  const std::vector<std::string> common = {"End Turn",       "Menu",   "Select Next Unit",
                                           "Confirm Combat", "Cancel", "Toggle Combat Analysis"};
  const std::vector<std::string> tail = {"Mount/Dismount", "Pan Up",  "Pan Left", "Pan Down",
                                         "Pan Right",      "Zoom In", "Zoom Out"};
  std::vector<std::string> napoleonic = common;
  napoleonic.push_back("Selected Unit Info");
  napoleonic.insert(napoleonic.end(), tail.begin(), tail.end());
  std::vector<std::string> space = common;
  space.insert(space.end(), tail.begin(), tail.end());
  space.push_back("Face Anti-Clockwise");
  space.push_back("Face Clockwise");

  struct Case
  {
    const char* era;
    // Refers to a local vector of the test, which outlives the loop, so nothing is copied.
    const std::vector<std::string>& expected;
  };
  // "Modern" expects the very list "Space" has, so the facing keys are not tied to one era name.
  for (const Case& c : {Case{"Napoleonic", napoleonic}, Case{"Space", space}, Case{"Modern", space}})
  {
    KeyRig rig(c.era);
    EXPECT_EQ(descriptionsOf(rig.keys), c.expected) << c.era;
  }
  EXPECT_EQ(napoleonic.size(), 14u);
  EXPECT_EQ(space.size(), 15u);
}

TEST(ConfigurableKeys, EntriesCarryTheirDefaultsCommandsAndHeldActions)
{
  KeyRig rig("Space");
  struct Expected
  {
    const char* description;
    std::int32_t primary;
    std::int32_t alternate;
    const char* command;
    std::int32_t held;
  };
  // A row has either a command or a non-zero held action, never both. An alternate of 0 means no
  // second key. Held ids do not follow list order: Pan Left comes second among the pans but is 3.
  const Expected table[] = {
      {"End Turn", ENTER, 0, "endTurn();", 0},
      {"Toggle Combat Analysis", C, 0, "toggleSetting(\"combat-analysis-enabled\");", 0},
      {"Pan Up", W, UP_ARROW, "", 1},
      {"Pan Left", A, LEFT_ARROW, "", 3},
      {"Pan Down", 142, 29, "", 2},
      {"Pan Right", 127, 27, "", 4},
      {"Face Anti-Clockwise", COMMA, 0, "faceSnapping(-60.0);", 0},
      {"Face Clockwise", 74, 0, "faceSnapping(60.0);", 0},
  };
  for (const Expected& expected : table)
  {
    const menuui::ConfigurableKeys::Entry* entry = rig.keys.find(expected.description);
    // Stops the test here, since the checks below dereference the entry.
    ASSERT_NE(entry, nullptr) << expected.description;
    EXPECT_EQ(entry->primaryKey, expected.primary) << expected.description;
    EXPECT_EQ(entry->alternateKey, expected.alternate) << expected.description;
    EXPECT_EQ(entry->command, expected.command) << expected.description;
    EXPECT_EQ(entry->heldAction, expected.held) << expected.description;
  }
}

TEST(ConfigurableKeys, FindMatchesTheDescriptionExactly)
{
  KeyRig rig;
  EXPECT_EQ(rig.keys.find("pan up"), nullptr);
  EXPECT_EQ(rig.keys.find("Pan Up "), nullptr);
  EXPECT_EQ(rig.keys.find(""), nullptr);
  // Comparing addresses shows that the lookup returns the list's own element and not a copy. Index
  // 8 follows from the default rig's list: six common entries, "Selected Unit Info" at 6,
  // "Mount/Dismount" at 7, then "Pan Up".
  EXPECT_EQ(rig.keys.find("Pan Up"), &rig.keys.entries()[8]);
}

} // namespace menuuitest
