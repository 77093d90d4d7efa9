/*
 * Checks which names from data are accepted as a plain file name, and what the log shows when one
 * is refused. The predicate is tested first, then the accepting function that adds a warning, and
 * finally the escaping of control bytes in that warning. The last test also runs its names through
 * the relative path check, which is expected to escape them in the same way.
 */
#include "game/staticmodel/SafeName.h"

#include "game/staticmodel/RelativePath.h"

#include "tests/game/utils/JsonTestSupport.h"

#include <gtest/gtest.h>

#include <string>

namespace
{

using z2d::utils::testing::LogCapture;

// The name is a std::string because some cases contain a NUL byte, at which a C string would end.
struct NameCase
{
  std::string name;
  bool plain;
};

TEST(SafeName, AcceptsOnlyPlainRelativeNames)
{
  // Both kinds of slash are refused on any platform. The NUL cases pass their length explicitly;
  // otherwise "fr\0../x" would shrink to the harmless "fr".
  const NameCase cases[] = {
      {"musket", true},
      {"fr", true},
      {"12pdr_foot.json", true},
      {"..musket", true}, // dots inside a name are harmless
      {"", false},
      {".", false},
      {"..", false},
      {"/etc/passwd", false},
      {"../fr", false},
      {"sub/musket", false},
      {"sub\\musket", false},
      {"..\\..\\x", false},
      {std::string("fr\0../x", 7), false},
      {std::string(1, '\0'), false},
  };
  for (const auto& c : cases)
  {
    EXPECT_EQ(staticmodel::isPlainResourceName(c.name), c.plain) << "name: " << c.name;
  }
}

TEST(SafeName, RefusalIsLoggedWithWhatWasRefused)
{
  LogCapture log;
  EXPECT_TRUE(staticmodel::acceptPlainResourceName("musket", "weapon"));
  EXPECT_TRUE(log.warnings().empty());

  EXPECT_FALSE(staticmodel::acceptPlainResourceName("../../secret", "weapon"));
  ASSERT_EQ(log.warnings().size(), 1u);
  EXPECT_NE(log.warnings()[0].find("weapon"), std::string::npos);
  EXPECT_NE(log.warnings()[0].find("../../secret"), std::string::npos);

  EXPECT_FALSE(staticmodel::acceptPlainResourceName(std::string("a\0b", 3), "side"));
  ASSERT_EQ(log.warnings().size(), 2u);
  EXPECT_NE(log.warnings()[1].find("side"), std::string::npos);
}

// A refused name comes from a data file or a saved state: its control bytes must not reach the log
// raw, where they would cut the line at a NUL or send commands to a terminal.
TEST(SafeName, ControlBytesOfRefusedNamesAreEscapedInTheLog)
{
  // Backslashes are doubled, so a real escape byte cannot be confused with a name that spells out
  // \x1b. The UTF-8 bytes of the last name are not control bytes and stay as they are.
  const struct
  {
    std::string name;
    const char* shown;
  } cases[] = {
      {"../\x1b[2J", R"(../\x1b[2J)"},
      {std::string("a/\0b", 4), R"(a/\x00b)"},
      {"line/\nbreak\r", R"(line/\x0abreak\x0d)"},
      {"back\\slash\x7f", R"(back\\slash\x7f)"},
      {"../caf\xc3\xa9", "../caf\xc3\xa9"},
  };
  for (const auto& item : cases)
  {
    SCOPED_TRACE(item.shown);
    LogCapture log;
    EXPECT_FALSE(staticmodel::acceptPlainResourceName(item.name, "side"));
    EXPECT_EQ(log.warnings(), std::vector<std::string>{std::string("Refused side name \"") + item.shown +
                                                       "\": not a plain file name"});
  }
  for (const auto& item : cases)
  {
    SCOPED_TRACE(item.shown);
    // The path check has wider rules than the name check. A name it accepts writes no warning, so
    // there is nothing to compare.
    if (staticmodel::isSafeRelativePath(item.name))
    {
      continue;
    }
    LogCapture log;
    EXPECT_FALSE(staticmodel::acceptSafeRelativePath(item.name, "scenario folder"));
    EXPECT_EQ(log.warnings(), std::vector<std::string>{std::string("Refused scenario folder \"") +
                                                       item.shown + "\": it must stay inside its folder"});
  }
}

} // namespace
