/*
 * Checks reading, printing and ordering of three-part version numbers, and the lookup of the
 * application's own version. Parsing reports no errors, so the tables pin down what malformed text
 * turns into. The lookup tests build a small bundle folder and point BUNDLE_DIR at it before
 * asking for the version.
 */
#include "game/utils/VersionNumber.h"
#include "tests/support/LogLines.h"
#include "tests/support/ScopedEnv.h"
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{

using z2d::utils::VersionNumber;

TEST(VersionNumberTest, ParseReadsUpToThreeNumbersAndNeverFails)
{
  // One leading v or V is dropped; if nothing is left, the result is 1.0.0. Otherwise each part
  // counts up to its first non-digit, and a part that is missing, has no number or is too large
  // becomes 0. "vv1" loses one v, and the remaining "v1" has no leading number, hence 0.0.0.
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"1.2.3", "1.2.3"}, {"v1.2", "1.2.0"},     {"V2.0.1", "2.0.1"}, {"1.2.3.4", "1.2.3"},
      {"x.5.6", "0.5.6"}, {"V", "1.0.0"},        {"v", "1.0.0"},      {"", "1.0.0"},
      {"-1", "-1.0.0"},   {"1a.2b.3c", "1.2.3"}, {"1..3", "1.0.3"},   {"99999999999.1.2", "0.1.2"},
      {"vv1", "0.0.0"},   {".", "0.0.0"},        {"7", "7.0.0"},
  };
  for (const auto& [text, expected] : cases)
  {
    EXPECT_EQ(expected, VersionNumber::fromString(text).toString()) << "'" << text << "'";
    // Parsing into a used object must overwrite all three numbers; a 9 left in the result would
    // show a part that was skipped.
    VersionNumber reused(9, 9, 9);
    reused.parse(text);
    EXPECT_EQ(expected, reused.toString()) << "parse over 9.9.9: '" << text << "'";
  }
  EXPECT_EQ(-1, VersionNumber::fromString("-1").major());
}

TEST(VersionNumberTest, ToStringPrintsSignedDecimals)
{
  EXPECT_EQ("1.10.0", VersionNumber(1, 10, 0).toString());
  EXPECT_EQ("-1.0.-3", VersionNumber(-1, 0, -3).toString());
  EXPECT_EQ("0.0.0", VersionNumber().toString());
}

TEST(VersionNumberTest, OrderComparesMajorThenMinorThenPatch)
{
  struct Case
  {
    VersionNumber lower;
    VersionNumber higher;
  };
  // Parts compare as numbers: 1.9.9 is below 1.10.0, though as text "10" sorts before "9".
  const std::vector<Case> cases = {
      {{1, 9, 9}, {1, 10, 0}}, {{1, 2, 3}, {1, 2, 4}},  {{1, 99, 99}, {2, 0, 0}},
      {{-1, 0, 0}, {0, 0, 0}}, {{1, 0, -5}, {1, 0, 0}},
  };
  for (const Case& c : cases)
  {
    EXPECT_TRUE(c.lower < c.higher) << c.lower.toString() << " < " << c.higher.toString();
    EXPECT_FALSE(c.higher < c.lower) << c.higher.toString() << " < " << c.lower.toString();
  }
  // Equal versions are not less than each other, as a strict ordering for sorting requires.
  EXPECT_FALSE(VersionNumber(1, 2, 3) < VersionNumber(1, 2, 3));
}

// The application's version comes from the bundle's information dictionary.
TEST(VersionNumberTest, AppVersionReadsTheBundleInformation)
{
  const std::string plistHead =
      "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\">\n<dict>\n";
  const std::string plistTail = "</dict>\n</plist>\n";
  struct Case
  {
    const char* title;
    const char* info; // nullptr: no Info.plist at all
    const char* expected;
    std::size_t errors;
  };
  // A present Info.plist without a usable string logs an error; without the file the same default
  // comes back silently.
  const Case cases[] = {
      {"version", "<key>CFBundleShortVersionString</key><string>2.4.1</string>", "2.4.1", 0},
      {"missing key", "<key>CFBundleName</key><string>Tarvel2D</string>", "1.0.0", 1},
      {"not a string", "<key>CFBundleShortVersionString</key><integer>3</integer>", "1.0.0", 1},
      {"no information", nullptr, "1.0.0", 0},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.title);
    testsupport::TempFolder bundle("bundle");
    if (c.info != nullptr)
    {
      bundle.writeFile("Info.plist", plistHead + c.info + plistTail);
    }
    // Declared after the folder, so it is destroyed first, before the folder it points at.
    testsupport::ScopedEnv bundleDir("BUNDLE_DIR", bundle.path());
    testsupport::LogLines log;
    EXPECT_EQ(c.expected, VersionNumber::appVersion().toString());
    EXPECT_EQ(c.errors, log.count(LOG_LEVEL_ERROR));
    if (c.errors > 0)
    {
      EXPECT_EQ(log.errors().front(), "Required bundle property missing!");
    }
  }
}

} // namespace
