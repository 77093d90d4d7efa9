/*
 * Keeps one log file per test process and reads back the part written after a capture was made. A
 * capture makes sure the logger runs, notes the file size as its start, and later reads from that
 * offset to the end.
 */
#include "LogCapture.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <unistd.h>

namespace scriptingtest
{

namespace
{

const std::string& logPath()
{
  // The process id keeps test processes that run side by side from sharing a file.
  static const std::string path = ::testing::TempDir() + "game_scripting_tests_log_" +
                                  std::to_string(static_cast<long>(getpid())) + ".txt";
  return path;
}

// Starts the logger once per test process, on a file only; the file goes when the tests end.
class LogFileEnvironment : public ::testing::Environment
{
public:
  void SetUp() override { ensureStarted(); }
  void TearDown() override { std::remove(logPath().c_str()); }

  static void ensureStarted()
  {
    // The static runs its lambda once, so later calls only repeat the check.
    static const bool started = []
    {
      std::remove(logPath().c_str());
      return logger_initFileLogger(logPath().c_str(), int64_t{1} << 40, 0) == 1;
    }();
    ASSERT_TRUE(started) << "cannot open " << logPath();
  }
};

[[maybe_unused]] ::testing::Environment* const environment =
    ::testing::AddGlobalTestEnvironment(new LogFileEnvironment);

long fileSize()
{
  // Flushes every open stdio output stream, so that buffered log lines count in the size.
  std::fflush(nullptr);
  std::ifstream in(logPath(), std::ios::binary | std::ios::ate);
  return in ? static_cast<long>(in.tellg()) : 0;
}

} // namespace

LogCapture::LogCapture()
{
  LogFileEnvironment::ensureStarted();
  start = fileSize();
}

std::string LogCapture::text() const
{
  std::fflush(nullptr);
  std::ifstream in(logPath(), std::ios::binary);
  in.seekg(start);
  std::ostringstream out;
  out << in.rdbuf();
  return out.str();
}

std::size_t LogCapture::count(const std::string& part) const
{
  const std::string all = text();
  std::size_t found = 0;
  // Steps past each match, so "aa" is found twice in "aaaa".
  for (std::size_t at = all.find(part); at != std::string::npos; at = all.find(part, at + part.size()))
    ++found;
  return found;
}

} // namespace scriptingtest
