/*
 * Pins down the small engine helpers with tables of inputs and answers, a clock reading bracketed
 * by two others, and a look ahead into the shared random engine. The tests need no fixture and no
 * order among themselves. The random engine outlives its test, which leaves it one draw further
 * on.
 */
#include "engine/foundation/EngineUtil.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <string>

namespace
{

using namespace engine::engineutil;

TEST(EngineUtilTest, LanguageNumbersFollowTheFirstTwoCharactersOfTheIdentifier)
{
  // Case matters and the rest of the code is ignored: "fr-CA" gives 2 like "fr", while "Fr" gives
  // 0. Unknown, too short and empty codes share 0 with "en", so 0 alone does not prove English.
  const struct
  {
    const char* code;
    int number;
  } cases[] = {
      {"en", 0},  {"zh", 1},  {"zh-Hans", 1}, {"fr", 2},  {"fr-CA", 2}, {"it", 3},
      {"de", 4},  {"es", 5},  {"nl", 6},      {"ru", 7},  {"ko", 8},    {"ja", 9},
      {"hu", 10}, {"pt", 11}, {"pt-BR", 11},  {"ar", 12}, {"nb", 13},   {"nb-NO", 13},
      {"no", 0},  {"pl", 14}, {"tr", 15},     {"uk", 16}, {"ro", 17},   {"bg", 18},
      {"be", 19}, {"ZH", 0},  {"Fr", 0},      {"z", 0},   {"", 0},      {"sv", 0},
  };
  for (const auto& c : cases)
  {
    EXPECT_EQ(languageOfCode(c.code), c.number) << c.code;
  }
  EXPECT_EQ(languageOfCode(nullptr), 0);
}

TEST(EngineUtilTest, NextPowerOfTwo)
{
  // A power of two maps to itself and 0 stays 0. 0x40000001 rounds up to 0x80000000, the highest
  // power that fits in 32 bits.
  const std::uint32_t cases[][2] = {{0, 0},
                                    {1, 1},
                                    {2, 2},
                                    {3, 4},
                                    {5, 8},
                                    {8, 8},
                                    {9, 16},
                                    {1000, 1024},
                                    {0x40000000, 0x40000000},
                                    {0x40000001, 0x80000000u},
                                    {0x80000000u, 0x80000000u}};
  for (const auto& c : cases)
  {
    EXPECT_EQ(nextPowerOfTwo(c[0]), c[1]) << c[0];
  }
}

TEST(EngineUtilTest, ClockReadingsAreTheTimeOfDayInSecondsAndMilliseconds)
{
  const auto wallMs = []
  {
    return std::chrono::duration_cast<std::chrono::milliseconds>(
               std::chrono::system_clock::now().time_since_epoch())
        .count();
  };
  const std::int64_t before = wallMs();
  const double seconds = secondsNow();
  const std::int64_t milliseconds = millisecondsNow();
  const std::int64_t after = wallMs();
  EXPECT_GE(milliseconds, before);
  EXPECT_LE(milliseconds, after);
  // wallMs cuts off the fraction that seconds keeps, hence the millisecond of slack on both sides.
  EXPECT_GE(seconds * 1000.0, static_cast<double>(before) - 1.0);
  EXPECT_LE(seconds * 1000.0, static_cast<double>(after) + 1.0);
  // Sub-second precision is kept.
  EXPECT_NE(seconds, static_cast<double>(static_cast<std::int64_t>(seconds)));
}

TEST(EngineUtilTest, TheRandomEngineIsOneSharedSequence)
{
  std::mt19937& engine = randomEngine();
  EXPECT_EQ(&engine, &randomEngine());
  // Drawing from a copy leaves the shared engine where it was, so the copy foretells its next
  // value.
  std::mt19937 copy = engine;
  const std::uint32_t next = copy();
  EXPECT_EQ(randomEngine()(), next);
}

} // namespace
