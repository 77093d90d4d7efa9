/*
 * Checks that stat type and display type names from data files turn into the right enum values,
 * and that names which do not match fall back to a default. Each parser reports a failed name
 * through the log, so the tests hold a LogCapture while they parse and compare its warnings as
 * well as the result.
 */
#include "game/staticmodel/StatType.h"

#include "tests/game/staticmodel/ListsTestSupport.h"

#include <gtest/gtest.h>

namespace staticmodel
{
namespace
{

using testing::LogCapture;

TEST(StatTypeTest, ParsesEveryStatTypeNameToItsNumber)
{
  // The position in this array is the expected number, so the order matters: "None" must give 0,
  // "Range" 12 and "VictoryPoints" 23.
  const char* names[] = {"None",
                         "Allegiance",
                         "Ammo",
                         "AntiAircraftEffectiveness",
                         "APFirepower",
                         "ArmourFront",
                         "ArmourRear",
                         "ArmourSide",
                         "DirectIndirect",
                         "Faction",
                         "Nightvision",
                         "Quality",
                         "Range",
                         "RateOfFire",
                         "Special",
                         "Speed",
                         "StrengthArmoured",
                         "StrengthSoft",
                         "StrengthArmouredAndSoft",
                         "Transport",
                         "UnitStrength",
                         "UnitToughness",
                         "UnitType",
                         "VictoryPoints"};
  LogCapture log;
  for (uint32_t i = 0; i < 24; ++i)
  {
    EXPECT_EQ(static_cast<uint32_t>(parseStatType(names[i])), i) << names[i];
  }
  // "None" is a real name as well as the fallback; only the empty log tells the two apart.
  EXPECT_TRUE(log.warnings().empty());
}

TEST(StatTypeTest, UnknownStatTypeNamesWarnAndGiveNone)
{
  // Matching is exact: case, an extra letter and the empty string all fail, and so does "COUNT".
  for (const char* name : {"range", "Ranges", "", "COUNT"})
  {
    // A new capture for each name means each failure must log exactly one line.
    LogCapture log;
    EXPECT_EQ(parseStatType(name), StatType::None) << name;
    EXPECT_EQ(log.warnings(), std::vector<std::string>{std::string("Unrecognised stat type: ") + name});
  }
}

TEST(StatTypeTest, ParsesDisplayTypesByExactNameAndFallsBackToText)
{
  LogCapture log;
  EXPECT_EQ(parseStatDisplayType("Bar"), StatDisplayType::Bar);
  EXPECT_EQ(parseStatDisplayType("Icon"), StatDisplayType::Icon);
  EXPECT_EQ(parseStatDisplayType("Text"), StatDisplayType::Text);
  EXPECT_TRUE(log.warnings().empty());

  for (const char* name : {"bar", "Icons", "BAR", ""})
  {
    LogCapture failed;
    EXPECT_EQ(parseStatDisplayType(name), StatDisplayType::Text) << name;
    EXPECT_EQ(failed.warnings(), std::vector<std::string>{std::string("Unrecognised display type: ") + name});
  }
}

} // namespace
} // namespace staticmodel
