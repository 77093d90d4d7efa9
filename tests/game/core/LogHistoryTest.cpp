/*
 * Checks LogHistory by feeding it console text and labelled log lines and reading back what it
 * keeps. A flag picks one of two lists: with true every line comes back, with false those of level
 * 2 and up. The tests follow the lists, the change counter, the joined info text and the printed
 * summary, since one call can touch several of them. Paths given to the constructor matter here
 * just as text that the summary repeats. The last test adds lines from several threads while
 * another reads.
 */
#include "game/core/LogHistory.h"

#include "tests/game/core/CoreTestSupport.h"

#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace
{

using core::LogHistory;
using core::testing::LogCapture;

// Reads the count afresh on every pass and fetches each record by index, so the result is one
// consistent picture only while no other thread adds lines.
std::vector<std::string> texts(const LogHistory& history, bool all)
{
  std::vector<std::string> result;
  for (int i = 0; i < history.lineCount(all); ++i)
    result.push_back(history.line(i, all).text);
  return result;
}

TEST(LogHistoryTest, ConsoleTextIsSplitIntoInfoLines)
{
  LogHistory history("/tmp/log.txt");
  history.addText("first\nsecond");
  // The counter goes up per stored line, not per call: one call with one line feed adds 2.
  EXPECT_EQ(history.changeCounter(), 2);
  EXPECT_EQ(texts(history, true), (std::vector<std::string>{"first", "second"}));
  EXPECT_EQ(texts(history, false), (std::vector<std::string>{"first", "second"}));
  EXPECT_EQ(history.line(1, false).level, 2);

  // A trailing line feed gives an empty last line; an empty text one empty line.
  history.addText("third\n");
  history.addText("");
  EXPECT_EQ(texts(history, true), (std::vector<std::string>{"first", "second", "third", "", ""}));
  // "third\n" added two lines and the empty text one, so 2 + 3 = 5.
  EXPECT_EQ(history.changeCounter(), 5);
  EXPECT_EQ(history.infoText(), "first\nsecond\nthird\n\n");
}

TEST(LogHistoryTest, LogLinesAreLabelledAndSortedByLevel)
{
  LogHistory history("/tmp/log.txt");
  // The label goes on the first piece alone: level 1 turns "a\nb" into "debug: a" and "b".
  history.addLogLine("a\nb", 1);
  history.addLogLine("low on fuel", 3);
  // Levels 7 and -1 have no word, so their label is just ": ". By number 7 still ranks above info
  // and enters the short list, while -1 stays out of it.
  history.addLogLine("odd", 7);
  history.addLogLine("negative", -1);

  EXPECT_EQ(texts(history, true),
            (std::vector<std::string>{"debug: a", "b", "warning: low on fuel", ": odd", ": negative"}));
  EXPECT_EQ(history.line(1, true).level, 1) << "every piece keeps the call's level";
  EXPECT_EQ(texts(history, false), (std::vector<std::string>{"warning: low on fuel", ": odd"}));
  EXPECT_EQ(history.changeCounter(), 5);
  EXPECT_EQ(history.infoText(), "warning: low on fuel\n: odd");
  EXPECT_EQ(history.line(5, true).text, "") << "out of range gives an empty record";
}

TEST(LogHistoryTest, ListsKeepThe129NewestLines)
{
  LogHistory history("/tmp/log.txt");
  for (int i = 1; i <= 200; ++i)
    history.addText("text " + std::to_string(i));
  EXPECT_EQ(history.lineCount(true), 129);
  EXPECT_EQ(history.lineCount(false), 129);
  // Of 200 lines the newest 129 remain, so the oldest one kept is 200 - 129 + 1 = 72.
  EXPECT_EQ(history.line(0, true).text, "text 72");
  EXPECT_EQ(history.line(0, false).text, "text 72");
  EXPECT_EQ(history.line(128, true).text, "text 200");
  // Trimming does not lower the counter, so a reader can notice new lines even while the list
  // length stands still at 129.
  EXPECT_EQ(history.changeCounter(), 200);

  // Both lists are trimmed for every line, even one that only goes to the all-lines list.
  history.addLogLine("detail", 0);
  // The info list held 72 to 200. The trace line pushes out "text 72" there without taking its
  // place, which leaves 128.
  EXPECT_EQ(history.lineCount(false), 128);
  EXPECT_EQ(history.line(0, false).text, "text 73");
  EXPECT_EQ(history.line(128, true).text, "trace: detail");
}

TEST(LogHistoryTest, SummaryCountsCallsNotLines)
{
  LogCapture log;
  LogHistory history("/var/log/run.txt");
  history.printSummary();
  EXPECT_TRUE(log.messages().empty()) << "nothing to report";

  history.addText("console text is never counted");
  // Two stored lines but one call, so with "again" the warning count is 2, not 3.
  history.addLogLine("two\nlines", 3);
  history.addLogLine("again", 3);
  history.addLogLine("broken", 4);
  history.printSummary();
  // The order is part of the check: counts by rising level, then the path. Levels without a call
  // get no line.
  const std::vector<std::pair<LogLevel, std::string>> expected = {
      {LOG_LEVEL_WARNING, "2 warning log lines"},
      {LOG_LEVEL_ERROR, "1 error log lines"},
      {LOG_LEVEL_INFO, "See full log file at: /var/log/run.txt"},
  };
  EXPECT_EQ(log.messages(), expected);

  log.clear();
  LogHistory fatalOnly("/var/log/other.txt");
  fatalOnly.addLogLine("gone", 5);
  fatalOnly.printSummary();
  const std::vector<std::pair<LogLevel, std::string>> expectedFatal = {
      {LOG_LEVEL_FATAL, "1 critical log lines"},
      {LOG_LEVEL_INFO, "See full log file at: /var/log/other.txt"},
  };
  EXPECT_EQ(log.messages(), expectedFatal);
}

TEST(LogHistoryTest, LinesFromSeveralThreadsWhileTheConsoleReads)
{
  LogHistory history("/tmp/log.txt");
  constexpr int threads = 4;
  constexpr int linesPerThread = 300;
  std::atomic<int> finished{0};
  std::vector<std::thread> writers;
  for (int t = 0; t < threads; ++t)
    writers.emplace_back(
        [&history, &finished, t]
        {
          // Each call stores two lines. Odd threads use level 3 and even ones level 1, so both
          // lists are written and trimmed at the same time.
          for (int i = 0; i < linesPerThread; ++i)
            history.addLogLine("thread " + std::to_string(t) + "\nline " + std::to_string(i), t % 2 ? 3 : 1);
          ++finished;
        });
  // The console side: every record it reads is whole.
  bool whole = true;
  while (finished.load() < threads)
  {
    // Count and read are separate calls, so the record fetched may already be a newer one than was
    // counted. The check therefore accepts either half of a message.
    const int count = history.lineCount(true);
    if (count > 0)
    {
      const std::string text = history.line(count - 1, true).text;
      whole = whole && (text.rfind("line ", 0) == 0 || text.find(": thread ") != std::string::npos);
    }
    std::this_thread::yield();
  }
  for (std::thread& writer : writers)
    writer.join();
  // 4 threads with 300 calls of two lines each make 2400. The total is exact because the writers
  // have been joined.
  EXPECT_EQ(history.changeCounter(), threads * linesPerThread * 2);
  EXPECT_EQ(history.lineCount(true), 129);
  // Only an upper bound holds here: debug lines also trim the info list, so its final length
  // depends on how the threads interleaved.
  EXPECT_LE(history.lineCount(false), 129);
  EXPECT_TRUE(whole);
}

} // namespace
