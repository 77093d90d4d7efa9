/*
 * Checks how StaticItemSpecManager turns JSON files under data/static-item-specs into specs. A
 * test writes its files into a TempBundle, asks the manager for an item by file name without the
 * extension, and reads the returned spec. Files are read when first asked for, good results are
 * kept, and failures give null with a warning. The bundle has to exist before the first lookup,
 * and the log capture before any lookup whose warnings are compared.
 */
#include "game/staticmodel/StaticItemSpec.h"

#include "tests/game/staticmodel/ListsTestSupport.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace staticmodel
{
namespace
{

using testing::LogCapture;
using testing::TempBundle;

TEST(StaticItemSpecManager, AnimatedFlagsReadBooleansAndStringsThatReadAsOne)
{
  TempBundle bundle;
  // The values are raw JSON, so the inner quotes count. A string is true when its leading number
  // is 1, after blanks, a sign or zeros and whatever text follows: "1abc" and " +1" pass, "2" and
  // "abc" do not. The bare number 1 is neither a string nor a boolean and gives false.
  const std::pair<const char*, bool> cases[] = {
      {R"("1")", true},    {R"("01")", true}, {R"("1abc")", true}, {R"(" +1")", true}, {"true", true},
      {R"("abc")", false}, {R"("2")", false}, {R"("")", false},    {"false", false},   {"1", false},
  };
  StaticItemSpecManager items;
  int n = 0;
  for (const auto& [value, animated] : cases)
  {
    SCOPED_TRACE(value);
    // Each case needs its own item name, because the manager would answer a repeated name with the
    // spec it already holds.
    const std::string name = "item" + std::to_string(n++);
    bundle.write("data/static-item-specs/" + name + ".json",
                 std::string(R"({"top-animated": )") + value + "}");
    const StaticItemSpec* spec = items.spec(name);
    ASSERT_NE(spec, nullptr);
    EXPECT_EQ(spec->isTopAnimated(), animated);
  }
}

TEST(StaticItemSpecManager, ReadsTheLayersAndTheTerrain)
{
  LogCapture log;
  TempBundle bundle;
  bundle.write("data/static-item-specs/farm.json", R"({"base-tile-qualified-name": "farm-base"})");
  bundle.write("data/static-item-specs/mill.json", R"({
    "top-animated": true, "mid-animated": "1", "base-animated": false, "top-animation-delay": 4,
    "mid-animation-delay": 2, "base-animation-delay": 1, "top-tile-qualified-name": "sails",
    "mid-tile-qualified-name": "tower", "base-tile-qualified-name": "yard",
    "secondary-hex-terrain-type": "DenseWoods"})");
  bundle.write("data/static-item-specs/odd.json", R"({"secondary-hex-terrain-type": "Jungle"})");
  StaticItemSpecManager items;

  const StaticItemSpec* farm = items.spec("farm");
  ASSERT_NE(farm, nullptr);
  EXPECT_EQ(farm->name(), "farm");
  EXPECT_EQ(farm->baseTileQualifiedName(), "farm-base");
  EXPECT_FALSE(farm->isBaseAnimated());
  EXPECT_TRUE(farm->topTileQualifiedName().empty());
  EXPECT_TRUE(farm->midTileQualifiedName().empty());
  EXPECT_EQ(farm->baseAnimationDelay(), 0);
  EXPECT_EQ(farm->secondaryHexTerrainType(), SecondaryHexTerrainType::None);

  const StaticItemSpec* mill = items.spec("mill");
  ASSERT_NE(mill, nullptr);
  EXPECT_TRUE(mill->isTopAnimated());
  EXPECT_TRUE(mill->isMidAnimated());
  EXPECT_FALSE(mill->isBaseAnimated());
  EXPECT_EQ(mill->topAnimationDelay(), 4);
  EXPECT_EQ(mill->midAnimationDelay(), 2);
  EXPECT_EQ(mill->baseAnimationDelay(), 1);
  EXPECT_EQ(mill->topTileQualifiedName(), "sails");
  EXPECT_EQ(mill->midTileQualifiedName(), "tower");
  EXPECT_EQ(mill->baseTileQualifiedName(), "yard");
  EXPECT_EQ(mill->secondaryHexTerrainType(), SecondaryHexTerrainType::DenseWoods);
  // The file for "odd" already exists, but its warning only appears once that item is asked for,
  // so this check must come before the lookup below.
  EXPECT_TRUE(log.warnings().empty());

  const StaticItemSpec* odd = items.spec("odd");
  ASSERT_NE(odd, nullptr);
  // An unknown terrain name costs only that field; the spec itself is still returned.
  EXPECT_EQ(odd->secondaryHexTerrainType(), SecondaryHexTerrainType::None);
  EXPECT_EQ(log.warnings(),
            std::vector<std::string>{"Invalid secondary-hex-terrain-type value in odd: Jungle"});
}

TEST(StaticItemSpecManager, KeepsWhatItReadAndRetriesFailures)
{
  LogCapture log;
  TempBundle bundle;
  bundle.write("data/static-item-specs/farm.json", "{}");
  StaticItemSpecManager items;
  const StaticItemSpec* farm = items.spec("farm");
  ASSERT_NE(farm, nullptr);
  // With the file gone, only a kept spec can answer the next lookup, and it must be the very same
  // object.
  std::filesystem::remove(bundle.path("data/static-item-specs/farm.json"));
  EXPECT_EQ(items.spec("farm"), farm); // read once

  EXPECT_EQ(items.spec("no-such-item"), nullptr);
  EXPECT_EQ(items.spec("no-such-item"), nullptr);
  // Two warnings for two lookups show that a failure is not remembered; a file added later can
  // still be picked up.
  EXPECT_EQ(log.warnings().size(), 2u);

  log.clear();
  EXPECT_EQ(items.spec("../../data/static-item-specs/farm"), nullptr);
  // The one expected line is the refusal of the name, not a report about an absent file, so the
  // name itself is what was turned down.
  EXPECT_EQ(log.warnings(),
            std::vector<std::string>{
                "Refused static item name \"../../data/static-item-specs/farm\": not a plain file name"});
}

} // namespace
} // namespace staticmodel
