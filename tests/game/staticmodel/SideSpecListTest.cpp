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
  EXPECT_TRUE(log.warnings().empty());

  // Both are cached: they are found by display name without being asked for by code.
  const SideSpec* france = sides.findByDisplayName("France");
  ASSERT_NE(france, nullptr);
  EXPECT_EQ(france->code(), "fr");
  EXPECT_EQ(france->collective(), "the French");
  EXPECT_EQ(france->fallbackCode(), "br");
  ASSERT_NE(sides.findByDisplayName("Britain"), nullptr);
  EXPECT_TRUE(sides.findByDisplayName("Britain")->collective().empty());
  EXPECT_EQ(sides.findByDisplayName("france"), nullptr);
  EXPECT_EQ(sides.getSideSpec("fr"), france);
  EXPECT_EQ(sides.getSideSpec("notes"), nullptr);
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
  std::sort(startUp.begin(), startUp.end());
  EXPECT_EQ(startUp, (std::vector<std::string>{"side spec code mismatch 'nocode' ''",
                                               "side spec code mismatch 'x' 'y'"}));
  log.clear();
  EXPECT_EQ(sides.getSideSpec("x"), nullptr);
  EXPECT_EQ(log.warnings(), std::vector<std::string>{"side spec code mismatch 'x' 'y'"});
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
  bundle.write("data/secret.json", R"({"code": "../secret"})");
  SideSpecList sides;
  EXPECT_EQ(sides.getSideSpec("../secret"), nullptr);
  EXPECT_EQ(sides.getSideSpec("/etc/passwd"), nullptr);
  ASSERT_EQ(log.warnings().size(), 2u);
  EXPECT_EQ(log.warnings()[0], "Refused side name \"../secret\": not a plain file name");
}

} // namespace
} // namespace staticmodel
