/*
 * Checks how SideSpecList loads side files from "data/sides/" and finds them by code or display
 * name. The constructor reads the folder once, so a test writes its files first; a code that isn't
 * cached is looked up on disk when it is requested. A spec is kept only if the code inside the
 * file equals the file's name. Failures are logged but not cached, so several tests compare the
 * exact warnings, clearing the log or repeating a request to see which step caused them.
 */
#include "game/staticmodel/SideSpecList.h"

#include "tests/game/staticmodel/ListsTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>

#include <string>
#include <vector>

namespace staticmodel
{
namespace
{

using testing::LogCapture;
using testing::TempBundle;

TEST(SideSpecList, PreloadsEverySideFile)
{
  LogCapture log;
  TempBundle bundle;
  bundle.write(
      "data/sides/fr.json",
      R"({"code": "fr", "displayName": "France", "collective": "the French", "fallbackCode": "br"})");
  bundle.write("data/sides/br.json", R"({"code": "br", "displayName": "Britain"})");
  bundle.write("data/sides/notes.txt", "not a side");
  SideSpecList sides;
  // Checked before the lookup of "notes" below, since a request for a missing side logs a warning
  // of its own. The .txt file was passed over silently.
  EXPECT_TRUE(log.warnings().empty());

  // Both are cached: they are found by display name without being asked for by code.
  const SideSpec* france = sides.findByDisplayName("France");
  ASSERT_NE(france, nullptr);
  EXPECT_EQ(france->code(), "fr");
  EXPECT_EQ(france->collective(), "the French");
  EXPECT_EQ(france->fallbackCode(), "br");
  ASSERT_NE(sides.findByDisplayName("Britain"), nullptr);
  EXPECT_TRUE(sides.findByDisplayName("Britain")->collective().empty());
  // Display names are compared with case, so "france" doesn't find "France".
  EXPECT_EQ(sides.findByDisplayName("france"), nullptr);
  // The request by code returns the cached object, not a second copy read from the file.
  EXPECT_EQ(sides.getSideSpec("fr"), france);
  EXPECT_EQ(sides.getSideSpec("notes"), nullptr);
}

// A side's counters wear the colour its file gives; a file without one, or with one that is not three
// numbers, leaves them as drawn (white).
TEST(SideSpecList, TheSidesColourIsReadAndDefaultsToWhite)
{
  TempBundle bundle;
  struct Case
  {
    const char* code;
    // A piece of JSON pasted in after the display name, with its own leading comma. Left empty, it
    // gives a file that has no colour key at all.
    const char* colour;
    engine::ByteRGB expected;
  };
  const Case cases[] = {
      {"aa", R"(, "colour": [186, 40, 38])", engine::ByteRGB(186, 40, 38)},
      {"bb", "", engine::ByteRGB(255, 255, 255)},
      {"cc", R"(, "colour": [1, 2])", engine::ByteRGB(255, 255, 255)},
      {"dd", R"(, "colour": "red")", engine::ByteRGB(255, 255, 255)},
  };
  for (const Case& c : cases)
  {
    // For "cc" the pieces join to {"code": "cc", "displayName": "cc", "colour": [1, 2]}. Two
    // numbers are too few, so the whole colour falls back to white and the 1 and 2 are not used in
    // part.
    bundle.write(std::string("data/sides/") + c.code + ".json", std::string(R"({"code": ")") + c.code +
                                                                    R"(", "displayName": ")" + c.code + "\"" +
                                                                    c.colour + "}");
  }
  SideSpecList sides;
  for (const Case& c : cases)
  {
    const SideSpec* side = sides.getSideSpec(c.code);
    ASSERT_NE(side, nullptr) << c.code;
    EXPECT_EQ(side->colour().r, c.expected.r) << c.code;
    EXPECT_EQ(side->colour().g, c.expected.g) << c.code;
    EXPECT_EQ(side->colour().b, c.expected.b) << c.code;
  }
}

TEST(SideSpecList, AFileNamingAnotherCodeIsRefusedEveryTime)
{
  LogCapture log;
  TempBundle bundle;
  bundle.write("data/sides/x.json", R"({"code": "y", "displayName": "Wrong"})");
  bundle.write("data/sides/nocode.json", R"({"displayName": "Nameless"})");
  SideSpecList sides;
  // At start-up, in the order the folder lists them.
  std::vector<std::string> startUp = log.warnings();
  // The order of a folder listing isn't fixed, so the warnings are sorted before they are
  // compared.
  std::sort(startUp.begin(), startUp.end());
  EXPECT_EQ(startUp, (std::vector<std::string>{"side spec code mismatch 'nocode' ''",
                                               "side spec code mismatch 'x' 'y'"}));
  // Clearing the log separates the start-up warnings from the one that the request below causes by
  // reading the file again.
  log.clear();
  EXPECT_EQ(sides.getSideSpec("x"), nullptr);
  EXPECT_EQ(log.warnings(), std::vector<std::string>{"side spec code mismatch 'x' 'y'"});
  // The refused file leaves nothing in the cache, so its display name finds nothing either.
  EXPECT_EQ(sides.findByDisplayName("Wrong"), nullptr);
}

TEST(SideSpecList, AMissingFileIsReportedOnEveryRequest)
{
  LogCapture log;
  TempBundle bundle;
  SideSpecList sides;
  EXPECT_EQ(sides.getSideSpec("ru"), nullptr);
  EXPECT_EQ(sides.getSideSpec("ru"), nullptr);
  const std::string missing = "SideSpecList: cannot find 'data/sides/ru.json' (no full path)";
  // Exactly two lines, one for each request: building the list without any side files logs
  // nothing, and the first failure doesn't silence the second.
  EXPECT_EQ(log.warnings(), (std::vector<std::string>{missing, missing}));

  // Written later, it is found: failures are not remembered.
  bundle.write("data/sides/ru.json", R"({"code": "ru"})");
  const SideSpec* russia = sides.getSideSpec("ru");
  ASSERT_NE(russia, nullptr);
  EXPECT_TRUE(russia->displayName().empty());
  EXPECT_EQ(sides.findByDisplayName(""), russia);
}

TEST(SideSpecList, CodesThatAreNotPlainNamesAreRefused)
{
  LogCapture log;
  TempBundle bundle;
  // The file exists and its code equals the requested name, so neither a missing file nor a code
  // mismatch can explain the null; only the check of the name does.
  bundle.write("data/secret.json", R"({"code": "../secret"})");
  SideSpecList sides;
  EXPECT_EQ(sides.getSideSpec("../secret"), nullptr);
  EXPECT_EQ(sides.getSideSpec("/etc/passwd"), nullptr);
  // One warning for each request, and the ASSERT guards the indexing below.
  ASSERT_EQ(log.warnings().size(), 2u);
  EXPECT_EQ(log.warnings()[0], "Refused side name \"../secret\": not a plain file name");
}

} // namespace
} // namespace staticmodel
