/*
 * Checks how an EventReport ties sets of die rolls to its text lines. Rolls go to the line added
 * last, so the order of addLine and the setLastLine calls decides where they end up, and
 * rollsOfLine finds them again by the line's index, counted from 0.
 */
#include "game/gamerules/EventReport.h"

#include <gtest/gtest.h>

namespace
{

using gamerules::EventReport;

TEST(EventReport, RollsAttachToTheLineWrittenLast)
{
  EventReport report;
  report.addLine("Volley of 3 muskets");
  report.addLine("Needs 7");
  EventReport::RollSet dice(10);
  dice.modifier = -1;
  dice.addRoll(8, "hit");
  dice.addRoll(2, "miss");
  report.setLastLineRolls(dice);
  // The report keeps its own copy.
  dice.addRoll(9, "hit");
  report.addLine("2 losses");

  EXPECT_EQ(report.lines, (std::vector<std::string>{"Volley of 3 muskets", "Needs 7", "2 losses"}));
  ASSERT_EQ(report.rolls.size(), 1u);
  // Lines without rolls give null, both before and after the line that has them; only one set is
  // stored for the three lines.
  EXPECT_EQ(report.rollsOfLine(0), nullptr);
  EXPECT_EQ(report.rollsOfLine(2), nullptr);
  const EventReport::RollSet* kept = report.rollsOfLine(1);
  ASSERT_NE(kept, nullptr);
  EXPECT_EQ(kept->die, 10);
  EXPECT_EQ(kept->modifier, -1);
  // Still 2 although a third roll was added to the caller's set after it was handed over.
  ASSERT_EQ(kept->rolls.size(), 2u);
  EXPECT_EQ(kept->rolls[0].value, 8);
  EXPECT_EQ(kept->rolls[0].outcome, "hit");
  EXPECT_EQ(kept->rolls[1].value, 2);
  EXPECT_EQ(kept->rolls[1].outcome, "miss");
}

TEST(EventReport, SingleRollsReplaceTheLinesEarlierSet)
{
  EventReport report;
  report.addLine("Leadership test");
  report.setLastLineRoll(6, 5, "pass");
  ASSERT_NE(report.rollsOfLine(0), nullptr);
  EXPECT_EQ(report.rollsOfLine(0)->modifier, 0);

  // Replaces the first set as a whole: the modifier goes from 0 to 2, and the roll of 5 is gone,
  // not joined by the 3.
  report.setLastLineModifiedRoll(6, 2, 3, "fail");
  const EventReport::RollSet* kept = report.rollsOfLine(0);
  ASSERT_NE(kept, nullptr);
  EXPECT_EQ(kept->die, 6);
  EXPECT_EQ(kept->modifier, 2);
  ASSERT_EQ(kept->rolls.size(), 1u);
  EXPECT_EQ(kept->rolls[0].value, 3);
  EXPECT_EQ(kept->rolls[0].outcome, "fail");
}

TEST(EventReport, RollsWithoutALineAreDropped)
{
  EventReport report;
  // Each of the three setters is tried, since each has to cope with a report that has no line yet.
  report.setLastLineRoll(6, 4, "pass");
  report.setLastLineModifiedRoll(10, 1, 7, "hit");
  report.setLastLineRolls(EventReport::RollSet(6));
  EXPECT_TRUE(report.rolls.empty());
  EXPECT_TRUE(report.lines.empty());

  // The first line written afterwards starts without rolls.
  report.addLine("First");
  EXPECT_EQ(report.rollsOfLine(0), nullptr);
}

} // namespace
