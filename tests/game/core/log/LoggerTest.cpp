/*
 * Runs the logger against real files and a captured console, checking line format, level
 * filtering, rotation, error reports and the history sink. The logger's state belongs to the whole
 * process, so the LoggerTest fixture resets level, sink and console around each test and gives it
 * a folder of its own; a test then opens its log file there before it logs. Rotation tests build
 * info lines of exactly 60 bytes, so file sizes tell how many lines went where. Tests in which the
 * process must die do so in a child process.
 */
#include "game/core/log/Logger.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;

namespace
{

// Bytes of a line's prefix at level info: time (23), blank, "info", " : ".
constexpr std::size_t infoPrefixLength = 31;

// A file that cannot be opened reads as an empty string, so a missing log shows up as a failed
// comparison and not as an exception.
std::string readFile(const fs::path& path)
{
  std::ifstream in(path, std::ios::binary);
  std::stringstream content;
  content << in.rdbuf();
  return content.str();
}

// The line feed ending the last line adds no empty entry: "a\nb\n" gives two lines, and an empty
// text gives none.
std::vector<std::string> splitLines(const std::string& text)
{
  std::vector<std::string> lines;
  std::stringstream in(text);
  for (std::string line; std::getline(in, line);)
    lines.push_back(line);
  return lines;
}

// A message that makes an info line of exactly 60 bytes: "line NN" padded with dots.
std::string sixtyByteMessage(int number)
{
  char head[16];
  snprintf(head, sizeof(head), "line %02d", number);
  std::string message = head;
  // 60 - 31 - 1 = 28 characters of message; the 1 is the line feed that the logger adds.
  message.resize(60 - infoPrefixLength - 1, '.');
  return message;
}

// The text of a line after its time stamp (" word : message").
std::string afterTime(const std::string& line)
{
  // A line shorter than its 23-byte stamp gives an empty text, where substr would throw; the
  // comparison then fails with a readable message.
  return line.size() >= 23 ? line.substr(23) : std::string();
}

// The sink is handed over as a plain function without a context argument, so what it receives is
// kept in these globals. Entry i of one list belongs to entry i of the other, and SetUp empties
// both.
std::vector<std::string> historyMessages;
std::vector<LogLevel> historyLevels;

// Copies the text, so the record does not depend on how long the message pointer stays valid.
void recordHistory(const char* message, LogLevel level)
{
  historyMessages.emplace_back(message);
  historyLevels.push_back(level);
}

class LoggerTest : public ::testing::Test
{
protected:
  void SetUp() override
  {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    // Test name and process id together keep tests, and test programs running side by side, out of
    // each other's files.
    dir = fs::path(::testing::TempDir()) /
          ("logger_" + std::string(info->name()) + "_" + std::to_string(getpid()));
    // An earlier process with the same id may have left a folder; old log content would falsify
    // sizes and line counts.
    fs::remove_all(dir);
    fs::create_directories(dir);
    logPath = (dir / "log.txt").string();

    logger_setLevel(LOG_LEVEL_INFO);
    logger_setHistorySink(nullptr);
    historyMessages.clear();
    historyLevels.clear();
    // With null the console is standard output, the stream that consoleOf captures.
    logger_initConsoleLogger(nullptr);
  }

  void TearDown() override
  {
    logger_setHistorySink(nullptr);
    logger_setLevel(LOG_LEVEL_INFO);
    // The overload with an error code does not throw, so a failed cleanup cannot fail a test that
    // passed. The logger may still have its file open here, which POSIX allows for a deleted file.
    std::error_code ignored;
    fs::remove_all(dir, ignored);
  }

  // What the calls write to the console (standard output). Capture stays off otherwise, so that
  // test failures, which also go to standard output, stay visible.
  template <typename Calls> static std::string consoleOf(Calls calls)
  {
    // Text buffered before the capture would otherwise be flushed into it and counted as output of
    // the calls.
    fflush(stdout);
    ::testing::internal::CaptureStdout();
    calls();
    return ::testing::internal::GetCapturedStdout();
  }

  // Standard error has its own capture, so this can be wrapped around consoleOf to get both
  // streams of the same call. GoogleTest allows just one capture per stream at a time, so neither
  // helper may be nested in itself.
  template <typename Calls> static std::string errorsOf(Calls calls)
  {
    ::testing::internal::CaptureStderr();
    calls();
    return ::testing::internal::GetCapturedStderr();
  }

  std::string logFileText(const std::string& suffix = "")
  {
    // Null flushes every open output stream, including the logger's, whose handle the tests do not
    // have.
    fflush(nullptr);
    return readFile(logPath + suffix);
  }

  bool exists(const std::string& suffix) const { return fs::exists(logPath + suffix); }

  // Reads the size alone, which spares loading the files of a mebibyte. A missing file makes
  // file_size throw and so fails the test.
  std::uintmax_t sizeOf(const std::string& suffix = "")
  {
    fflush(nullptr);
    return fs::file_size(logPath + suffix);
  }

  void writeFileOfSize(const std::string& path, std::size_t size)
  {
    // The filler has no line feed, so the first line logged after it continues the same line.
    // Tests that prefill a file therefore compare sizes or the whole filler, not split lines.
    const std::string content(size, 'z');
    std::ofstream out(path, std::ios::binary);
    out.write(content.data(), static_cast<std::streamsize>(content.size()));
  }

  fs::path dir;
  std::string logPath;
};

TEST_F(LoggerTest, LineHasLocalTimeMillisecondsLevelAndMessageOnBothOutputs)
{
  ASSERT_EQ(1, logger_initFileLogger(logPath.c_str(), 0, 6));
  // The times taken around the call bracket the moment at which the line was stamped.
  const std::time_t before = std::time(nullptr);
  const std::string console = consoleOf([] { logger_log(LOG_LEVEL_WARNING, "value %d and %s", 42, "text"); });
  const std::time_t after = std::time(nullptr);

  const std::string fileText = logFileText();
  std::smatch match;
  const std::regex shape(R"(^(\d{4}-\d{2}-\d{2} \d{2}:\d{2}:\d{2})\.\d{3} warning : value 42 and text\n$)");
  ASSERT_TRUE(std::regex_match(fileText, match, shape)) << fileText;
  // Console and file must get the same bytes, time stamp included, so the time may be taken only
  // once per line.
  EXPECT_EQ(fileText, console);

  // The stamp is local time: read back as local time it must lie within the call.
  std::tm stamp{};
  ASSERT_NE(nullptr, strptime(match[1].str().c_str(), "%Y-%m-%d %H:%M:%S", &stamp));
  // strptime does not learn from the text whether daylight saving time applies; -1 lets mktime
  // work it out. A wrong guess would shift the result by an hour.
  stamp.tm_isdst = -1;
  const std::time_t logged = std::mktime(&stamp);
  EXPECT_GE(logged, before - 1);
  EXPECT_LE(logged, after + 1);
}

TEST_F(LoggerTest, EveryLevelPrintsItsWordAndOthersPrintNone)
{
  ASSERT_EQ(1, logger_initFileLogger(logPath.c_str(), 0, 0));
  // Level 0 lies below the default minimum of info and would be dropped without this.
  logger_setLevel(LOG_LEVEL_TRACE);
  // A level without a word keeps the blanks on both sides of it, hence two blanks before the colon
  // for 6, 7 and 1000. Such lines are still written.
  const std::vector<std::pair<LogLevel, std::string>> cases = {
      {0, " trace : m"}, {1, " debug : m"}, {2, " info : m"}, {3, " warning : m"}, {4, " error : m"},
      {5, " fatal : m"}, {6, "  : m"},      {7, "  : m"},     {1000, "  : m"},
  };
  for (const auto& [level, expected] : cases)
    logger_log(level, "%s", "m");

  const std::vector<std::string> lines = splitLines(logFileText());
  ASSERT_EQ(cases.size(), lines.size());
  for (std::size_t i = 0; i < cases.size(); ++i)
    EXPECT_EQ(cases[i].second, afterTime(lines[i])) << "level " << cases[i].first;
}

TEST_F(LoggerTest, FormatCharactersInAnArgumentArePrintedAsText)
{
  ASSERT_EQ(1, logger_initFileLogger(logPath.c_str(), 0, 0));
  const std::string outside = "100% %s %n %d";
  // Were the finished text used as a format again, its "%s %n %d" would call for arguments that
  // nobody passed.
  logger_log(LOG_LEVEL_INFO, "%s", outside.c_str());
  EXPECT_EQ(" info : 100% %s %n %d", afterTime(splitLines(logFileText()).at(0)));
}

TEST_F(LoggerTest, LinesBelowTheMinimumAreDroppedAndNotCounted)
{
  ASSERT_EQ(1, logger_initFileLogger(logPath.c_str(), 100, 2));
  const std::string console = consoleOf(
      []
      {
        logger_log(LOG_LEVEL_INFO, "%s", sixtyByteMessage(1).c_str());
        // These ten lines would come to 610 bytes, 61 each because "debug" and "trace" are one
        // letter longer than "info". That is far past the maximum of 100.
        for (int i = 0; i < 5; ++i)
        {
          logger_log(LOG_LEVEL_DEBUG, "%s", sixtyByteMessage(2).c_str());
          logger_log(LOG_LEVEL_TRACE, "%s", sixtyByteMessage(3).c_str());
        }
      });
  EXPECT_EQ(60u, console.size());
  EXPECT_EQ(60u, logFileText().size());

  // Had the dropped lines counted, the size would be past the maximum and this line would rotate.
  logger_log(LOG_LEVEL_INFO, "%s", sixtyByteMessage(4).c_str());
  EXPECT_EQ(120u, logFileText().size());
  EXPECT_FALSE(exists(".1"));

  // The new minimum holds from the next line on and is inclusive: warning (3) is dropped, error
  // (4) is kept.
  logger_setLevel(LOG_LEVEL_ERROR);
  const std::vector<std::string> lines = splitLines(consoleOf(
      []
      {
        logger_log(LOG_LEVEL_WARNING, "dropped");
        logger_log(LOG_LEVEL_ERROR, "kept");
      }));
  ASSERT_EQ(1u, lines.size());
  EXPECT_EQ(" error : kept", afterTime(lines[0]));
}

TEST_F(LoggerTest, RotationKeepsTwoBackupsAndNeverAThird)
{
  // The size is checked before a line is written, so a file may end up past the maximum by part of
  // a line.
  ASSERT_EQ(1, logger_initFileLogger(logPath.c_str(), 100, 2));

  logger_log(LOG_LEVEL_INFO, "%s", sixtyByteMessage(1).c_str());
  logger_log(LOG_LEVEL_INFO, "%s", sixtyByteMessage(2).c_str());
  EXPECT_EQ(120u, logFileText().size()) << "60 < 100 before the second line: both stay in one file";
  EXPECT_FALSE(exists(".1"));

  logger_log(LOG_LEVEL_INFO, "%s", sixtyByteMessage(3).c_str());
  EXPECT_EQ(60u, logFileText().size());
  EXPECT_EQ(120u, logFileText(".1").size());

  for (int number = 4; number <= 10; ++number)
  {
    logger_log(LOG_LEVEL_INFO, "%s", sixtyByteMessage(number).c_str());
    fflush(nullptr);
    EXPECT_FALSE(exists(".3")) << "after line " << number;
  }

  // Each file holds its two lines, newest in the base file.
  const std::vector<std::pair<std::string, std::vector<int>>> expected = {
      {"", {9, 10}}, {".1", {7, 8}}, {".2", {5, 6}}};
  for (const auto& [suffix, numbers] : expected)
  {
    const std::vector<std::string> lines = splitLines(logFileText(suffix));
    ASSERT_EQ(numbers.size(), lines.size()) << "file" << suffix;
    for (std::size_t i = 0; i < numbers.size(); ++i)
      EXPECT_EQ(" info : " + sixtyByteMessage(numbers[i]), afterTime(lines[i])) << "file" << suffix;
  }
}

TEST_F(LoggerTest, NoBackupsReopensTheSameFileWhichKeepsGrowing)
{
  ASSERT_EQ(1, logger_initFileLogger(logPath.c_str(), 100, 0));
  for (int number = 1; number <= 5; ++number)
    logger_log(LOG_LEVEL_INFO, "%s", sixtyByteMessage(number).c_str());
  EXPECT_EQ(300u, logFileText().size());
  EXPECT_FALSE(exists(".1"));
}

TEST_F(LoggerTest, ZeroOrNegativeMaximumMeansOneMebibyte)
{
  for (const int64_t maximum : {int64_t{0}, int64_t{-1}})
  {
    SCOPED_TRACE(maximum);
    // The first pass leaves both files behind; with them the second pass would start from the
    // wrong size.
    fs::remove(logPath);
    fs::remove(logPath + ".1");
    // One byte less than 1024 * 1024 = 1048576. The first line is therefore still written to this
    // file and the second one rotates it, which pins the limit to the byte.
    writeFileOfSize(logPath, 1048575);
    ASSERT_EQ(1, logger_initFileLogger(logPath.c_str(), maximum, 1));

    logger_log(LOG_LEVEL_INFO, "%s", sixtyByteMessage(1).c_str());
    EXPECT_EQ(1048575u + 60u, sizeOf());
    EXPECT_FALSE(exists(".1"));

    logger_log(LOG_LEVEL_INFO, "%s", sixtyByteMessage(2).c_str());
    EXPECT_EQ(60u, sizeOf());
    EXPECT_EQ(1048575u + 60u, sizeOf(".1"));
  }
}

TEST_F(LoggerTest, AnExistingFileCountsFromItsSizeWhenOpened)
{
  writeFileOfSize(logPath, 5000);
  ASSERT_EQ(1, logger_initFileLogger(logPath.c_str(), 5100, 1));
  // 5000 and then 5060 are below 5100, so both lines are appended. At 5120 the third line rotates.
  // Had counting begun at zero, it would have stayed in the same file.
  logger_log(LOG_LEVEL_INFO, "%s", sixtyByteMessage(1).c_str());
  logger_log(LOG_LEVEL_INFO, "%s", sixtyByteMessage(2).c_str());
  EXPECT_EQ(5120u, logFileText().size());
  EXPECT_FALSE(exists(".1"));

  logger_log(LOG_LEVEL_INFO, "%s", sixtyByteMessage(3).c_str());
  EXPECT_EQ(5120u, logFileText(".1").size());
  EXPECT_EQ(60u, logFileText().size());

  // A file already at the maximum rotates before the first line.
  const std::string other = (dir / "full.txt").string();
  writeFileOfSize(other, 5000);
  // Size and maximum are equal here, which shows that reaching the maximum is enough to rotate.
  ASSERT_EQ(1, logger_initFileLogger(other.c_str(), 5000, 1));
  logger_log(LOG_LEVEL_INFO, "%s", sixtyByteMessage(4).c_str());
  fflush(nullptr);
  EXPECT_EQ(std::string(5000, 'z'), readFile(other + ".1"));
  EXPECT_EQ(60u, readFile(other).size());
}

TEST_F(LoggerTest, FailedReopenKeepsTheConsoleAndRetriesOnTheNextLine)
{
  const fs::path sub = dir / "sub";
  fs::create_directories(sub);
  // The helpers read through logPath, so they now follow the file in the subfolder.
  logPath = (sub / "log.txt").string();
  ASSERT_EQ(1, logger_initFileLogger(logPath.c_str(), 100, 1));
  logger_log(LOG_LEVEL_INFO, "%s", sixtyByteMessage(1).c_str());
  // This brings the file to 120 bytes, so the next line has to rotate and open a new file, in a
  // folder that is gone by then.
  logger_log(LOG_LEVEL_INFO, "%s", sixtyByteMessage(2).c_str());
  fs::remove_all(sub);

  // The whole error text is compared, so the failed open must be the sole complaint: missing files
  // in the rotation are passed over in silence.
  const std::string expectedError = "ERROR: logger: Failed to open file: `" + logPath + "`\n";
  for (int number = 3; number <= 4; ++number)
  {
    std::string console;
    const std::string errors = errorsOf(
        [&] {
          console = consoleOf([&] { logger_log(LOG_LEVEL_INFO, "%s", sixtyByteMessage(number).c_str()); });
        });
    EXPECT_EQ(expectedError, errors) << "line " << number;
    EXPECT_EQ(" info : " + sixtyByteMessage(number) + "\n", afterTime(console)) << "line " << number;
  }

  fs::create_directories(sub);
  EXPECT_EQ("", errorsOf([] { logger_log(LOG_LEVEL_INFO, "%s", sixtyByteMessage(5).c_str()); }));
  const std::vector<std::string> lines = splitLines(logFileText());
  ASSERT_EQ(1u, lines.size());
  EXPECT_EQ(" info : " + sixtyByteMessage(5), afterTime(lines[0]));
}

TEST_F(LoggerTest, FailedOpenIsReportedAndLoggingGoesOnOnTheConsole)
{
  ASSERT_EQ(1, logger_initFileLogger(logPath.c_str(), 0, 1));
  logger_log(LOG_LEVEL_INFO, "first");

  const std::string missing = (dir / "no-such-folder" / "log.txt").string();
  // Starts at a value that is neither success (1) nor failure (0), so the 0 below must come from
  // the call.
  int result = -1;
  const std::string errors = errorsOf([&] { result = logger_initFileLogger(missing.c_str(), 0, 1); });
  EXPECT_EQ(0, result);
  EXPECT_EQ("ERROR: logger: Failed to open file: `" + missing + "`\n", errors);

  // The first file was closed by the failed call; logging must neither write to it nor crash.
  EXPECT_EQ(" info : second\n", afterTime(consoleOf([] { logger_log(LOG_LEVEL_INFO, "second"); })));
  // "second" went to the console alone; the first file still has its single line.
  EXPECT_EQ(1u, splitLines(logFileText()).size());

  ASSERT_EQ(1, logger_initFileLogger(logPath.c_str(), 0, 1));
  logger_log(LOG_LEVEL_INFO, "third");
  const std::vector<std::string> lines = splitLines(logFileText());
  // Opening an existing log appends to it: "first" is still there and "third" follows.
  ASSERT_EQ(2u, lines.size());
  EXPECT_EQ(" info : third", afterTime(lines[1]));
}

TEST_F(LoggerTest, RemoveAndRenameFailuresAreReportedOnStandardError)
{
  // A non-empty folder in the place of backup 2 can be neither removed nor replaced.
  fs::create_directories(logPath + ".2/keep");
  ASSERT_EQ(1, logger_initFileLogger(logPath.c_str(), 100, 2));
  const std::string errors = errorsOf(
      []
      {
        for (int number = 1; number <= 5; ++number)
          logger_log(LOG_LEVEL_INFO, "%s", sixtyByteMessage(number).c_str());
      });

  const std::string removeError = "ERROR: logger: Failed to remove file: `" + logPath + ".2`";
  const std::string renameError =
      "ERROR: logger: Failed to rename file: `" + logPath + ".1` -> `" + logPath + ".2`";
  const std::vector<std::string> expected = {removeError, removeError, renameError};
  EXPECT_EQ(expected, splitLines(errors));

  // Logging itself went on: the newest line is in the base file, the one before in backup 1.
  EXPECT_EQ(" info : " + sixtyByteMessage(5), afterTime(splitLines(logFileText()).at(0)));
  EXPECT_EQ(2u, splitLines(logFileText(".1")).size());
}

TEST_F(LoggerTest, LinesFromSeveralThreadsStayWholeAndNoneIsLost)
{
  // A line here is 65 bytes, so a file rotates after 31 lines (2015 bytes) and 200 lines need six
  // backups. With 50 allowed nothing is deleted, and a missing line would be a real loss.
  ASSERT_EQ(1, logger_initFileLogger(logPath.c_str(), 2000, 50));
  constexpr int threadCount = 4;
  constexpr int linesPerThread = 50;
  const std::string consoleText = consoleOf(
      []
      {
        std::vector<std::thread> threads;
        for (int t = 0; t < threadCount; ++t)
          threads.emplace_back(
              [t]
              {
                for (int n = 0; n < linesPerThread; ++n)
                  logger_log(LOG_LEVEL_INFO, "thread %d line %02d %s", t, n, "................");
              });
        for (std::thread& thread : threads)
          thread.join();
      });

  const std::regex shape(
      R"(^\d{4}-\d{2}-\d{2} \d{2}:\d{2}:\d{2}\.\d{3} info : thread (\d) line (\d\d) \.{16}$)");
  // Pairs of thread and line number. With both the line count and the number of distinct pairs at
  // 200, no line is lost and none is written twice.
  std::set<std::pair<int, int>> seen;
  std::size_t fileLines = 0;
  fflush(nullptr);
  for (int index = 0; index <= 50; ++index)
  {
    const std::string suffix = index == 0 ? "" : "." + std::to_string(index);
    if (!exists(suffix))
      continue;
    for (const std::string& line : splitLines(readFile(logPath + suffix)))
    {
      std::smatch match;
      // Two lines written into each other would not match the anchored pattern, so this is the
      // check that lines stay whole.
      ASSERT_TRUE(std::regex_match(line, match, shape)) << line;
      seen.insert({std::stoi(match[1]), std::stoi(match[2])});
      ++fileLines;
    }
  }
  EXPECT_EQ(std::size_t{threadCount * linesPerThread}, fileLines);
  EXPECT_EQ(std::size_t{threadCount * linesPerThread}, seen.size());
  // Makes sure that rotation took place while the threads were writing; without it the test would
  // prove much less.
  EXPECT_TRUE(exists(".1"));

  const std::vector<std::string> console = splitLines(consoleText);
  EXPECT_EQ(std::size_t{threadCount * linesPerThread}, console.size());
  for (const std::string& line : console)
    EXPECT_TRUE(std::regex_match(line, shape)) << line;
}

// The history is the console's view of the run log: it gets what the log file gets at whatever
// minimum, and nothing the minimum drops; a message longer than its buffer arrives cut, not lost.
TEST_F(LoggerTest, HistorySinkGetsEveryLineTheLogFileGets)
{
  ASSERT_EQ(1, logger_initFileLogger(logPath.c_str(), 0, 0));
  logger_setHistorySink(&recordHistory);

  // The program's minimum is info.
  logger_log(LOG_LEVEL_WARNING, "at info minimum");
  logger_log(LOG_LEVEL_INFO, "value %d", 7);
  logger_log(LOG_LEVEL_DEBUG, "below the minimum");
  logger_setLevel(LOG_LEVEL_DEBUG);
  logger_log(LOG_LEVEL_DEBUG, "detail");
  logger_log(LOG_LEVEL_ERROR, "%s", "two\nlines");
  logger_log(LOG_LEVEL_TRACE, "below the debug minimum");
  logger_log(LOG_LEVEL_INFO, "%s", "");                             // empty: not handed over
  // 2047 characters plus the terminating zero make 2048 bytes, the longest message that arrives
  // uncut.
  logger_log(LOG_LEVEL_INFO, "%s", std::string(2047, 'a').c_str()); // fits the buffer
  logger_log(LOG_LEVEL_INFO, "%s", std::string(3000, 'b').c_str()); // cut to the buffer

  // Messages come without time stamp and level word, and a line feed inside one is kept. The two
  // lines below the minimum and the empty one are absent.
  const std::vector<std::string> expectedMessages = {
      "at info minimum", "value 7", "detail", "two\nlines", std::string(2047, 'a'), std::string(2047, 'b')};
  const std::vector<LogLevel> expectedLevels = {LOG_LEVEL_WARNING, LOG_LEVEL_INFO, LOG_LEVEL_DEBUG,
                                                LOG_LEVEL_ERROR,   LOG_LEVEL_INFO, LOG_LEVEL_INFO};
  EXPECT_EQ(expectedMessages, historyMessages);
  EXPECT_EQ(expectedLevels, historyLevels);
  // The long line still reaches the file whole.
  EXPECT_EQ(infoPrefixLength + 3000u, splitLines(logFileText()).back().size());
}

TEST_F(LoggerTest, BackupNamesAppendTheIndexToTheBaseName)
{
  // Backup names are built from the file name given here, so the logger has to be opened first.
  ASSERT_EQ(1, logger_initFileLogger(logPath.c_str(), 0, 0));
  char name[LOGGER_BACKUP_NAME_SIZE];
  // Index 0 stands for the log file itself and gets no suffix; 255 is the largest value the index
  // type can hold.
  const std::vector<std::pair<unsigned char, std::string>> cases = {
      {0, logPath}, {1, logPath + ".1"}, {6, logPath + ".6"}, {255, logPath + ".255"}};
  for (const auto& [index, expected] : cases)
  {
    getBackupFileName(index, name, sizeof(name));
    EXPECT_EQ(expected, name);
  }

  // The longest accepted base name still fits the buffer with the longest suffix.
  const std::string longest = (dir / std::string(255 - (dir.string().size() + 1), 'n')).string();
  ASSERT_EQ(255u, longest.size());
  ASSERT_EQ(1, logger_initFileLogger(longest.c_str(), 0, 0));
  // 255 characters, ".255" and the terminating zero need 260 bytes.
  getBackupFileName(255, name, sizeof(name));
  EXPECT_EQ(longest + ".255", name);
}

// A process that ends without unwinding, is killed or crashes right after logging has every line it
// logged in its run log, the last one included: lines are not held back in a stream's buffer.
TEST_F(LoggerTest, EveryLineReachesTheFileBeforeTheProcessDiesHoweverItDies)
{
  struct Ending
  {
    const char* name;
    // Lambdas without captures convert to this plain function pointer, so the table needs nothing
    // more.
    void (*end)();
  };
  const Ending endings[] = {
      {"exit without unwinding", [] { _exit(0); }},
      {"killed", [] { raise(SIGKILL); }},
      {"aborted", [] { abort(); }},
      {"segmentation fault", [] { raise(SIGSEGV); }},
  };
  for (const Ending& ending : endings)
  {
    SCOPED_TRACE(ending.name);
    const std::string path =
        (dir / (std::string("child-") + std::to_string(&ending - endings) + ".txt")).string();
    // The child gets a copy of whatever is still buffered; unflushed text could then be written by
    // both processes.
    fflush(nullptr);
    const pid_t child = fork();
    ASSERT_NE(child, -1);
    if (child == 0)
    {
      // The sanitizers' report of the crash is expected; it would only clutter the test's output.
      if (freopen("/dev/null", "w", stderr) == nullptr)
        _exit(4);
      // From here on the child must not go on into the rest of the test or use assertions, whose
      // results would stay in its own memory. It leaves through the ending or an _exit.
      logger_initFileLogger(path.c_str(), 0, 0);
      logger_log(LOG_LEVEL_INFO, "first %d", 1);
      logger_log(LOG_LEVEL_INFO, "last before the end");
      ending.end();
      // Reached only if the ending returned.
      _exit(3);
    }
    int status = 0;
    // Waiting first makes sure that the child is done with the file before it is read. The status
    // itself is not checked, because the lines in the file are what counts.
    ASSERT_EQ(child, waitpid(child, &status, 0));
    const std::vector<std::string> lines = splitLines(readFile(path));
    ASSERT_EQ(2u, lines.size()) << readFile(path);
    EXPECT_EQ(" info : first 1", afterTime(lines[0]));
    EXPECT_EQ(" info : last before the end", afterTime(lines[1]));
  }
}

using LoggerDeathTest = ::testing::Test;

// The suite uses the plain GoogleTest fixture, so no SetUp touches the logger beforehand.
// GoogleTest runs suites whose names end in DeathTest before the others. Each death happens in a
// child process, whose standard error is matched against the pattern.
TEST_F(LoggerDeathTest, MisuseStopsTheProgram)
{
  EXPECT_DEATH(logger_initFileLogger(nullptr, 0, 0), "ERROR: logger: .*filename must not be NULL");
  // One character more than the 255 accepted in BackupNamesAppendTheIndexToTheBaseName.
  const std::string tooLong(256, 'a');
  EXPECT_DEATH(logger_initFileLogger(tooLong.c_str(), 0, 0),
               "filename exceeds the maximum number of characters");
  // The temporary file is a valid open stream, so it can be refused only for being neither of the
  // two allowed ones.
  EXPECT_DEATH(
      {
        FILE* other = tmpfile();
        logger_initConsoleLogger(other);
      },
      "output must be stdout or stderr");
}

// These start the test program anew, so the logger is in its program-start state.
TEST_F(LoggerDeathTest, LoggingBeforeInitialisationStopsTheProgram)
{
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  // A fatal line passes any of the named minimum levels, so the stop can come only from the
  // missing initialisation.
  EXPECT_DEATH(logger_log(LOG_LEVEL_FATAL, "too early"), "ERROR: logger: .*logger is not initialized");
}

TEST_F(LoggerDeathTest, MinimumLevelIsInfoAtProgramStart)
{
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  const std::string path =
      (fs::path(::testing::TempDir()) / ("logger_start_" + std::to_string(getpid()) + ".txt")).string();
  // Expectations that fail in the child would not reach this process, so the verdict travels in
  // the exit code: 0 only if the file holds exactly the info line. No logger_setLevel comes first,
  // as the starting level is what is being tested.
  EXPECT_EXIT(
      {
        logger_initFileLogger(path.c_str(), 0, 0);
        logger_log(LOG_LEVEL_DEBUG, "dropped");
        logger_log(LOG_LEVEL_INFO, "kept");
        fflush(nullptr);
        const std::vector<std::string> lines = splitLines(readFile(path));
        std::exit(lines.size() == 1 && afterTime(lines[0]) == " info : kept" ? 0 : 1);
      },
      ::testing::ExitedWithCode(0), "");
  std::remove(path.c_str());
}

} // namespace
