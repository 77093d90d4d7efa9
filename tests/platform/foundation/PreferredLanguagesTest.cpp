/*
 * Sets the locale variables to fixed values, row by row, and compares the resulting language list.
 */
#include "platform/foundation/PreferredLanguages.h"

#include "tests/platform/foundation/TempFolder.h"

#include <gtest/gtest.h>

namespace platform::foundation
{
namespace
{

using testing::ScopedEnv;

TEST(PreferredLanguagesTest, ReadsTheLanguagesOfTheEnvironmentInThePlatformsForm)
{
  struct Case
  {
    const char* language;
    const char* lcAll;
    const char* lang;
    std::vector<std::string> expected;
  };
  // LANGUAGE wins over LC_ALL, which wins over LANG. Encoding and modifier are cut off, and with
  // no usable language the answer is "en".
  const Case cases[] = {
      {"fr_FR:en_GB", "", "de_DE.UTF-8", {"fr-FR", "en-GB"}},
      {"", "", "en_GB.UTF-8@euro", {"en-GB"}},
      {"", "it_IT.UTF-8", "en_GB.UTF-8", {"it-IT"}},
      {"", "C", "de_DE", {"en"}},
      {"::", "", "", {"en"}},
      {"", "", "POSIX", {"en"}},
      {"", "", "pt", {"pt"}},
  };
  for (const Case& c : cases)
  {
    ScopedEnv language("LANGUAGE", c.language);
    ScopedEnv lcAll("LC_ALL", c.lcAll);
    // Cleared so that the surrounding environment cannot decide a row.
    ScopedEnv messages("LC_MESSAGES", "");
    ScopedEnv lang("LANG", c.lang);
    EXPECT_EQ(preferredLanguages(), c.expected) << c.language << " | " << c.lcAll << " | " << c.lang;
  }
}

} // namespace
} // namespace platform::foundation
