#include "game/staticmodel/SafeName.h"

#include "tests/game/utils/JsonTestSupport.h"

#include <gtest/gtest.h>

#include <string>

namespace
{

using z2d::utils::testing::LogCapture;

struct NameCase
{
  std::string name;
  bool plain;
};

TEST(SafeName, AcceptsOnlyPlainRelativeNames)
{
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

} // namespace
