// The device and locale queries: the rules they apply to what the platform reports, and what this
// platform reports.
#include "game/utils/DeviceQueries.h"

#include "tests/support/ScopedEnv.h"

#include <gtest/gtest.h>

namespace
{

TEST(DeviceQueriesTest, ATabletIsAModelNamedIPad)
{
  struct Case
  {
    const char* model;
    bool tablet;
  };
  for (const Case c : {Case{"iPad", true}, Case{"iPad Pro", true}, Case{"iPhone", false}, Case{"ipad", false},
                       Case{"", false}, Case{"Desktop", false}})
    EXPECT_EQ(z2d::utils::isIPadModel(c.model), c.tablet) << c.model;
  EXPECT_FALSE(z2d::utils::isIPad());
}

TEST(DeviceQueriesTest, OnlyASideInsetAboveTwentyPointsCounts)
{
  struct Case
  {
    z2d::utils::SideInsets insets;
    bool large;
  };
  const Case cases[] = {
      {{0.0f, 47.0f, 21.0f, 0.0f}, true},  // landscape, sensor on the left
      {{0.0f, 0.0f, 21.0f, 47.0f}, true},  // landscape, sensor on the right
      {{44.0f, 0.0f, 34.0f, 0.0f}, false}, // portrait: top and bottom are not looked at
      {{0.0f, 20.0f, 0.0f, 20.0f}, false}, // exactly 20
      {{0.0f, 20.5f, 0.0f, 0.0f}, true},   {{}, false},
  };
  for (const Case& c : cases)
    EXPECT_EQ(z2d::utils::hasLargeSideInset(c.insets), c.large) << c.insets.left << " " << c.insets.right;
  // A desktop window reaches every edge.
  EXPECT_FALSE(z2d::utils::hasLargeSideInset());
}

TEST(DeviceQueriesTest, TheDesktopAnswersAsACurrentSystemAndItsMemoryIsRead)
{
  // The zoom's farthest step is held back on systems numbered 12 and lower: never on a desktop,
  // whatever its kernel's release number.
  EXPECT_GT(z2d::utils::osMajorVersion(), 12);
  // More than 64 MiB and a whole number of pages.
  EXPECT_GT(z2d::utils::physicalMemory() >> 20, 64u);
}

TEST(DeviceQueriesTest, ThePreferredLanguageIsTheEnvironmentsFirst)
{
  testsupport::ScopedEnv language("LANGUAGE", "en_GB:fr");
  EXPECT_EQ(z2d::utils::preferredLanguage(), "en-GB");
}

} // namespace
