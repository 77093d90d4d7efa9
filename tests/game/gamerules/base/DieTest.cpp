#include "game/gamerules/base/Die.h"

#include "game/core/log/Logger.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <string>

namespace
{

using gamerules::Die;

uint64_t stateOf(const Die& die)
{
  return std::stoull(die.stateText());
}

TEST(DieTest, FollowsTheMinimalStandardSequenceFromStateOne)
{
  Die die;
  EXPECT_EQ(die.stateText(), "1");
  EXPECT_EQ(die.next(), 16807u);
  EXPECT_EQ(die.next(), 282475249u);
  EXPECT_EQ(die.next(), 1622650073u);
  EXPECT_EQ(die.stateText(), "1622650073");

  Die longRun;
  for (int i = 0; i < 10000; ++i)
  {
    longRun.next();
  }
  EXPECT_EQ(longRun.stateText(), "1043618065");
}

TEST(DieTest, RollsOfEachSizeTakeTheNewStateModuloTheSides)
{
  struct Case
  {
    const char* name;
    int (Die::*roll)();
    int sides;
    int firstRoll; // from state 1, whose next state is 16807
  };
  const Case cases[] = {
      {"d3", &Die::rollD3, 3, 2},
      {"d6", &Die::rollD6, 6, 2},
      {"d10", &Die::rollD10, 10, 8},
      {"d12", &Die::rollD12, 12, 8},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.name);
    Die die;
    EXPECT_EQ((die.*c.roll)(), c.firstRoll);
    EXPECT_EQ(die.stateText(), "16807"); // exactly one advance per roll

    // Every later roll is 1 + (the state it advanced to) mod sides, and all faces come up.
    Die twin;
    twin.next();
    bool faceSeen[13] = {};
    for (int i = 0; i < 500; ++i)
    {
      const int roll = (die.*c.roll)();
      ASSERT_EQ(roll, 1 + static_cast<int>(twin.next() % static_cast<uint32_t>(c.sides)));
      ASSERT_GE(roll, 1);
      ASSERT_LE(roll, c.sides);
      faceSeen[roll] = true;
    }
    for (int face = 1; face <= c.sides; ++face)
    {
      EXPECT_TRUE(faceSeen[face]) << "face " << face;
    }
  }
}

TEST(DieTest, FractionIsTheNewStateOverTheLargestState)
{
  Die die;
  EXPECT_DOUBLE_EQ(die.nextFraction(), 16807.0 / 2147483646.0);
  EXPECT_DOUBLE_EQ(die.nextFraction(), 282475249.0 / 2147483646.0);

  // 739806647 advances to 2147483646, the only state whose fraction is exactly 1.
  Die top;
  ASSERT_TRUE(top.restoreStateText("739806647"));
  EXPECT_EQ(top.nextFraction(), 1.0);
  EXPECT_EQ(top.stateText(), "2147483646");
  EXPECT_GT(top.nextFraction(), 0.0);
}

TEST(DieTest, SavedStateRestoresTheSameSequenceOfEveryKind)
{
  Die original;
  for (int i = 0; i < 37; ++i)
  {
    original.next();
  }
  const std::string saved = original.stateText();

  Die first;
  Die second;
  ASSERT_TRUE(first.restoreStateText(saved));
  ASSERT_TRUE(second.restoreStateText(saved));
  for (int i = 0; i < 50; ++i)
  {
    ASSERT_EQ(first.rollD3(), second.rollD3());
    ASSERT_EQ(first.rollD6(), second.rollD6());
    ASSERT_EQ(first.rollD10(), second.rollD10());
    ASSERT_EQ(first.rollD12(), second.rollD12());
    ASSERT_EQ(first.nextFraction(), second.nextFraction());
    ASSERT_EQ(first.next(), second.next());
  }
  // The restored die goes on exactly where the saved one left off.
  Die fromSaved;
  ASSERT_TRUE(fromSaved.restoreStateText(saved));
  EXPECT_EQ(fromSaved.next(), original.next());
}

TEST(DieTest, RestoreReadsLeadingBlanksAndIgnoresWhatFollowsTheDigits)
{
  struct Case
  {
    const char* text;
    const char* state;
  };
  const Case cases[] = {
      {"  282475249", "282475249"}, {"\t\n7", "7"}, {"123abc", "123"},
      {"2147483646", "2147483646"}, {"0001", "1"},
  };
  for (const Case& c : cases)
  {
    Die die;
    EXPECT_TRUE(die.restoreStateText(c.text)) << c.text;
    EXPECT_EQ(die.stateText(), c.state) << c.text;
  }
}

TEST(DieTest, RestoreLeavesTheStateAloneForTextThatIsNoNumber)
{
  for (const char* text : {"", "   ", "abc", "-5", "+5", "x12", "4294967296", "99999999999999999999"})
  {
    Die die;
    die.next();
    EXPECT_FALSE(die.restoreStateText(text)) << text;
    EXPECT_EQ(die.stateText(), "16807") << text;
  }
}

// A saved state that holds 0 or the modulus would make every later roll the same; such a state is
// refused with a warning and the die goes on from where it was.
TEST(DieTest, RestoreRefusesStatesThatWouldFreezeTheGenerator)
{
  logger_initConsoleLogger(stderr);
  for (const char* text : {"0", "2147483647", "2147483648", "4294967295"})
  {
    Die die;
    die.next();
    testing::internal::CaptureStderr();
    EXPECT_FALSE(die.restoreStateText(text)) << text;
    const std::string log = testing::internal::GetCapturedStderr();
    EXPECT_NE(log.find("Die: Refused the saved die state"), std::string::npos) << log;
    EXPECT_EQ(die.stateText(), "16807") << text;
    EXPECT_EQ(die.next(), 282475249u) << text;
    EXPECT_NE(die.next(), 282475249u) << text;
  }
}

TEST(DieTest, ReseedTakesTheMonotonicClockInMilliseconds)
{
  const auto milliseconds = []
  {
    return static_cast<uint64_t>(std::chrono::duration_cast<std::chrono::milliseconds>(
                                     std::chrono::steady_clock::now().time_since_epoch())
                                     .count());
  };
  Die die;
  const uint64_t before = milliseconds() % 2147483646u;
  die.reseedFromClock();
  const uint64_t after = milliseconds() % 2147483646u;
  const uint64_t state = stateOf(die);
  EXPECT_GE(state, 1u);
  EXPECT_LE(state, 2147483646u);
  if (before <= after) // the clock did not wrap the modulus in between
  {
    EXPECT_GE(state, before == 0 ? 1u : before);
    EXPECT_LE(state, after == 0 ? 1u : after);
  }
}

TEST(DieTest, ChanceOfTwoDiceReachingASum)
{
  const int outcomesAtLeast[] = {36, 35, 33, 30, 26, 21, 15, 10, 6, 3, 1}; // n = 2..12
  for (int n = 2; n <= 12; ++n)
  {
    // Summed up in steps of the float 1/36, so a few units in the last place off the exact ratio.
    EXPECT_NEAR(gamerules::chanceOf2d6AtLeast(n), static_cast<float>(outcomesAtLeast[n - 2]) / 36.0f, 1e-6f)
        << n;
  }
  EXPECT_EQ(gamerules::chanceOf2d6AtLeast(2), 1.0f);
  EXPECT_EQ(gamerules::chanceOf2d6AtLeast(1), 1.0f);
  EXPECT_EQ(gamerules::chanceOf2d6AtLeast(-40), 1.0f);
  EXPECT_EQ(gamerules::chanceOf2d6AtLeast(13), 0.0f);
  EXPECT_EQ(gamerules::chanceOf2d6AtLeast(1000), 0.0f);
}

} // namespace
