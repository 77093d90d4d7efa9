#include "game/core/RunLog.h"

#include "tests/game/core/CoreTestSupport.h"
#include "tests/support/ScopedEnv.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <ctime>
#include <fcntl.h>
#include <filesystem>
#include <optional>
#include <set>
#include <string>
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace
{

using core::testing::LogCapture;
using core::testing::readFile;
using core::testing::WritableFolder;
using core::testing::writeFile;

// 2024-05-01 14:03:07 UTC.
constexpr std::time_t mayFirst = 1714572187;

// Runs the test in UTC so that start times map to known names.
class RunLogTest : public ::testing::Test
{
protected:
  void SetUp() override
  {
    tz_.emplace("TZ", "UTC");
    tzset();
  }
  void TearDown() override
  {
    tz_.reset();
    tzset();
    logger_setHistorySink(nullptr);
    logger_setLevel(LOG_LEVEL_INFO);
  }

  std::set<std::string> filesInLibrary() const
  {
    std::set<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder.library()))
      names.insert(entry.path().filename().string());
    return names;
  }

  WritableFolder folder;

private:
  std::optional<testsupport::ScopedEnv> tz_;
};

TEST_F(RunLogTest, NamesTheLogAfterTheLocalStartTimeAndLogsToIt)
{
  ASSERT_FALSE(std::filesystem::exists(folder.library()));
  core::LogHistory& history = core::openRunLog(mayFirst);

  const std::string path = folder.path("log-2024-05-01_14-03-07.txt");
  EXPECT_EQ(history.logPath(), path);
  EXPECT_EQ(core::LogHistory::shared(), &history);
  logger_log(LOG_LEVEL_INFO, "first line of %s", "the run");
  logger_log(LOG_LEVEL_DEBUG, "dropped at level info");

  // Switching the logger to another file closes (and so flushes) this one.
  core::openRunLog(mayFirst + 3600);
  EXPECT_TRUE(std::filesystem::exists(folder.path("log-2024-05-01_15-03-07.txt")));
  const std::string text = readFile(path);
  EXPECT_NE(text.find(" info : first line of the run\n"), std::string::npos) << text;
  EXPECT_EQ(text.find("dropped"), std::string::npos) << text;
}

TEST_F(RunLogTest, NameOfARunStartedNowHasTheDatedShape)
{
  const std::time_t before = std::time(nullptr);
  const std::string name = std::filesystem::path(core::openRunLog().logPath()).filename().string();
  const std::time_t after = std::time(nullptr);

  std::set<std::string> expected;
  for (std::time_t t = before; t <= after; ++t)
  {
    std::tm utc{};
    gmtime_r(&t, &utc);
    char text[64];
    std::strftime(text, sizeof text, "log-%Y-%m-%d_%H-%M-%S.txt", &utc);
    expected.insert(text);
  }
  EXPECT_EQ(name.size(), 27u);
  EXPECT_EQ(expected.count(name), 1u) << name;
}

struct PruneCase
{
  const char* title;
  std::vector<std::string> present;
  std::vector<std::string> deleted;
};

void PrintTo(const PruneCase& c, std::ostream* out)
{
  *out << c.title;
}

class RunLogPruneTest : public RunLogTest, public ::testing::WithParamInterface<PruneCase>
{
};

TEST_P(RunLogPruneTest, KeepsTheFourNewestEarlierLogsAndEveryOtherFile)
{
  const PruneCase& c = GetParam();
  for (const std::string& name : c.present)
    writeFile(folder.path(name), name);

  core::openRunLog(mayFirst);

  std::set<std::string> expected(c.present.begin(), c.present.end());
  for (const std::string& name : c.deleted)
    expected.erase(name);
  expected.insert("log-2024-05-01_14-03-07.txt");
  EXPECT_EQ(filesInLibrary(), expected);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, RunLogPruneTest,
    ::testing::Values(
        PruneCase{"SixDays",
                  {"log-2024-01-01_00-00-00.txt", "log-2024-01-02_00-00-00.txt",
                   "log-2024-01-03_00-00-00.txt", "log-2024-01-04_00-00-00.txt",
                   "log-2024-01-05_00-00-00.txt", "log-2024-01-06_00-00-00.txt",
                   "log-2024-01-01_00-00-00.txt.1", "log-notes.txt", "config.json"},
                  {"log-2024-01-01_00-00-00.txt", "log-2024-01-02_00-00-00.txt"}},
        PruneCase{"FourAreKept",
                  {"log-2023-12-31_23-59-59.txt", "log-2024-01-01_00-00-00.txt",
                   "log-2024-01-01_00-00-01.txt", "log-2024-02-01_00-00-00.txt"},
                  {}},
        // Within a day the time decides; same-second runs sort by their number, after the plain name.
        PruneCase{"TimeAndSameSecondRuns",
                  {"log-2024-03-01_10-00-00.txt", "log-2024-03-01_10-00-00-2.txt",
                   "log-2024-03-01_10-00-00-10.txt", "log-2024-03-01_10-00-00-3.txt",
                   "log-2024-03-01_10-00-01.txt", "log-2024-03-01_08-00-00.txt"},
                  {"log-2024-03-01_08-00-00.txt", "log-2024-03-01_10-00-00.txt"}},
        // A stamp without a leading number is ignored; one that starts with digits counts with what
        // they give (year 20 sorts before every real year).
        PruneCase{"OddStamps",
                  {"log-abcd-01-01_00-00-00.txt", "log-20x4-01-01_00-00-00.txt",
                   "log-2024-01-01_00-00-00.txt", "log-2024-01-02_00-00-00.txt",
                   "log-2024-01-03_00-00-00.txt", "log-2024-01-04_00-00-00.txt",
                   "log-2024-01-05_00-00-00-x.txt", "log-2024-01-05_00-00-00-.txt", "log-2024-01-05.txt"},
                  {"log-20x4-01-01_00-00-00.txt"}}),
    [](const ::testing::TestParamInfo<PruneCase>& info) { return std::string(info.param.title); });

// Logs a day apart in January 2024: "log-2024-01-01_00-00-00.txt" and so on.
std::string januaryLog(int day)
{
  return "log-2024-01-" + std::string(day < 10 ? "0" : "") + std::to_string(day) + "_00-00-00.txt";
}

// Another copy of the program that is still running holds its log: a second open file description
// with the shared lock that a running logger keeps. Pruning passes over such logs.
TEST_F(RunLogTest, PruningSkipsLogsThatAnotherRunHolds)
{
  for (int day = 1; day <= 8; ++day)
    writeFile(folder.path(januaryLog(day)), "earlier");
  std::vector<int> holders;
  for (int day : {1, 3})
  {
    const int fd = ::open(folder.path(januaryLog(day)).c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(::flock(fd, LOCK_SH | LOCK_NB), 0);
    holders.push_back(fd);
  }

  core::openRunLog(mayFirst);
  EXPECT_EQ(filesInLibrary(),
            (std::set<std::string>{januaryLog(1), januaryLog(3), januaryLog(5), januaryLog(6), januaryLog(7),
                                   januaryLog(8), "log-2024-05-01_14-03-07.txt"}));
  for (int fd : holders)
    ::close(fd);

  // Once released they are pruned like any other.
  core::openRunLog(mayFirst + 1);
  EXPECT_EQ(filesInLibrary(),
            (std::set<std::string>{januaryLog(6), januaryLog(7), januaryLog(8), "log-2024-05-01_14-03-07.txt",
                                   "log-2024-05-01_14-03-08.txt"}));
}

// A real second copy: a child process opens its run log (the oldest in the folder) and keeps
// running while this one starts and prunes; the child's log survives until the child has ended.
TEST_F(RunLogTest, TheLogOfARunningCopyIsNeverPruned)
{
  int ready[2];
  int finish[2];
  ASSERT_EQ(::pipe(ready), 0);
  ASSERT_EQ(::pipe(finish), 0);
  const pid_t child = ::fork();
  if (child == 0)
  {
    ::close(ready[0]);
    ::close(finish[1]);
    core::openRunLog(mayFirst - 365 * 86400);
    const char byte = 1;
    char answer = 0;
    const bool told = ::write(ready[1], &byte, 1) == 1;
    const bool released = ::read(finish[0], &answer, 1) >= 0;
    ::_exit(told && released ? 0 : 1);
  }
  ::close(ready[1]);
  ::close(finish[0]);
  char byte = 0;
  ASSERT_EQ(::read(ready[0], &byte, 1), 1);
  const std::string childLog = "log-2023-05-02_14-03-07.txt";
  ASSERT_TRUE(std::filesystem::exists(folder.path(childLog)));

  for (int day = 1; day <= 5; ++day)
    writeFile(folder.path(januaryLog(day)), "earlier");
  core::openRunLog(mayFirst);
  EXPECT_TRUE(std::filesystem::exists(folder.path(childLog)));
  EXPECT_FALSE(std::filesystem::exists(folder.path(januaryLog(1))));

  ASSERT_EQ(::write(finish[1], &byte, 1), 1);
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
  ::close(ready[0]);
  ::close(finish[1]);
  EXPECT_TRUE(std::filesystem::exists(folder.path(childLog)));

  core::openRunLog(mayFirst + 1);
  EXPECT_FALSE(std::filesystem::exists(folder.path(childLog)));
}

TEST_F(RunLogTest, RunsStartedInTheSameSecondKeepTheirOwnLogs)
{
  core::LogHistory& first = core::openRunLog(mayFirst);
  logger_log(LOG_LEVEL_INFO, "from the first run");
  core::LogHistory& second = core::openRunLog(mayFirst);
  logger_log(LOG_LEVEL_INFO, "from the second run");
  core::LogHistory& third = core::openRunLog(mayFirst);

  EXPECT_EQ(first.logPath(), folder.path("log-2024-05-01_14-03-07.txt"));
  EXPECT_EQ(second.logPath(), folder.path("log-2024-05-01_14-03-07-2.txt"));
  EXPECT_EQ(third.logPath(), folder.path("log-2024-05-01_14-03-07-3.txt"));
  const std::string firstText = readFile(first.logPath());
  EXPECT_NE(firstText.find("from the first run"), std::string::npos);
  EXPECT_EQ(firstText.find("from the second run"), std::string::npos);
  EXPECT_NE(readFile(second.logPath()).find("from the second run"), std::string::npos);
  // Earlier histories stay valid for whoever still holds them, with the lines of their own run.
  EXPECT_EQ(core::LogHistory::shared(), &third);
  ASSERT_EQ(first.lineCount(true), 1);
  EXPECT_EQ(first.line(0, true).text, "info: from the first run");
}

// The run log's history, which the console shows, holds the lines the run log writes at the
// program's level (info), and debug lines too while the level is debug.
TEST_F(RunLogTest, LoggerFeedsTheHistoryEveryLineTheRunLogWrites)
{
  core::LogHistory& history = core::openRunLog(mayFirst);
  logger_log(LOG_LEVEL_WARNING, "low on %s", "fuel");
  logger_log(LOG_LEVEL_INFO, "fed at level info");
  logger_log(LOG_LEVEL_DEBUG, "not written at level info");

  logger_setLevel(LOG_LEVEL_DEBUG);
  logger_log(LOG_LEVEL_DEBUG, "detail");
  logger_setLevel(LOG_LEVEL_INFO);

  ASSERT_EQ(history.lineCount(true), 3);
  EXPECT_EQ(history.line(0, true).text, "warning: low on fuel");
  EXPECT_EQ(history.line(0, true).level, 3);
  EXPECT_EQ(history.line(1, true).text, "info: fed at level info");
  EXPECT_EQ(history.line(2, true).text, "debug: detail");
  EXPECT_EQ(history.lineCount(false), 2);
}

} // namespace
