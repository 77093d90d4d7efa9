// The multiplayer lists' date and time texts: the server's date-time read as UTC whatever its
// fraction or offset, and the short last-update text chosen against the current local time.
#include "game/gameui/DateTimeTexts.h"
#include "tests/support/ScopedEnv.h"

#include <gtest/gtest.h>

#include <ctime>

namespace
{

// The local zone for the test's life; the previous one comes back afterwards.
class LocalZone
{
public:
  explicit LocalZone(const char* zone) : env_("TZ", zone) { tzset(); }
  ~LocalZone() { tzset(); }

private:
  testsupport::ScopedEnv env_;
};

int64_t utc(int year, int month, int day, int hour, int minute, int second)
{
  std::tm calendar{};
  calendar.tm_year = year - 1900;
  calendar.tm_mon = month - 1;
  calendar.tm_mday = day;
  calendar.tm_hour = hour;
  calendar.tm_min = minute;
  calendar.tm_sec = second;
  return timegm(&calendar);
}

TEST(DateTimeTextsTest, ServerTimesAreReadAsUtcWithoutFractionOrOffset)
{
  const int64_t expected = utc(2023, 5, 6, 7, 8, 9);
  EXPECT_EQ(gameui::parseServerTime("2023-05-06T07:08:09.75Z"), expected);
  EXPECT_EQ(gameui::parseServerTime("2023-05-06T07:08:09Z"), expected);
  EXPECT_EQ(gameui::parseServerTime("2023-05-06T07:08:09-05:30Z"), expected);
  EXPECT_EQ(gameui::parseServerTime("2023-05-06T07:08:09+02:00Z"), expected);
  // The zone of the machine plays no part.
  LocalZone zone("America/New_York");
  EXPECT_EQ(gameui::parseServerTime("2023-05-06T07:08:09.75Z"), expected);
}

TEST(DateTimeTextsTest, TextsWithoutEveryFieldGiveZero)
{
  for (const char* text :
       {"", "2023-05-06", "2023-05-06T07:08", "yesterday", "2023-13-06T07:08:09Z", "2023-05-06T25:08:09Z"})
  {
    EXPECT_EQ(gameui::parseServerTime(text), 0) << text;
  }
}

TEST(DateTimeTextsTest, ShortTextFollowsTheDistanceFromNow)
{
  struct Case
  {
    const char* zone;
    int64_t time;
    int64_t now;
    const char* text;
  };
  const int64_t secondJanuary = utc(2024, 1, 2, 12, 0, 0);
  const Case cases[] = {
      // Earlier today: hours and minutes only.
      {"UTC", utc(2024, 1, 2, 9, 5, 0), secondJanuary, "09:05"},
      // Another day of the same year.
      {"UTC", utc(2024, 1, 1, 23, 0, 0), secondJanuary, "Jan 1"},
      // The previous year, days ago: month and day.
      {"UTC", utc(2023, 12, 30, 10, 0, 0), secondJanuary, "Dec 30"},
      // The previous year, more than half a year ago: month and year.
      {"UTC", utc(2023, 3, 4, 10, 0, 0), secondJanuary, "Mar 2023"},
      // A time of a later year (clocks apart) keeps the month-day form.
      {"UTC", utc(2025, 3, 4, 10, 0, 0), secondJanuary, "Mar 4"},
      // Local time decides the day: 23:30 UTC on 1 January is already the 2nd in Berlin.
      {"Europe/Berlin", utc(2024, 1, 1, 23, 30, 0), secondJanuary, "00:30"},
      {"UTC", utc(2024, 1, 1, 23, 30, 0), secondJanuary, "Jan 1"},
  };
  for (const Case& test : cases)
  {
    LocalZone zone(test.zone);
    EXPECT_EQ(gameui::shortTimeText(test.time, test.now), test.text) << test.zone << " " << test.time;
  }
}

TEST(DateTimeTextsTest, HalfAYearLessOneSecondIsTheLastMonthDayTimeOfAnEarlierYear)
{
  LocalZone zone("UTC");
  const int64_t now = utc(2024, 1, 2, 12, 0, 0);
  ASSERT_EQ(now - 15768000, utc(2023, 7, 4, 0, 0, 0));
  EXPECT_EQ(gameui::shortTimeText(now - 15767999, now), "Jul 4");
  EXPECT_EQ(gameui::shortTimeText(now - 15768000, now), "Jul 2023");
}

TEST(DateTimeTextsTest, CurrentTimeFormIsHoursAndMinutes)
{
  LocalZone zone("UTC");
  const int64_t now = static_cast<int64_t>(std::time(nullptr));
  const std::string text = gameui::shortTimeText(now);
  ASSERT_EQ(text.size(), 5u) << text;
  EXPECT_EQ(text[2], ':');
}

} // namespace
