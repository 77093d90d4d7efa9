// Test helpers of the core services: a private writable folder per test and a capture of the
// logger's messages.
#pragma once

#include "engine/device/FileUtilsApple.h"
#include "engine/foundation/FileUtils.h"
#include "game/core/log/Logger.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <unistd.h>
#include <utility>
#include <vector>

namespace core::testing
{

// Points the engine's writable folder at <temp>/Documents/ for the life of the object, so that the
// game's Library folder is <temp>/Library/ (not created: the code under test must create it).
class WritableFolder
{
public:
  WritableFolder()
  {
    static std::atomic<int> counter{0};
    const ::testing::TestInfo* test = ::testing::UnitTest::GetInstance()->current_test_info();
    std::string name = test ? test->name() : "test";
    std::replace(name.begin(), name.end(), '/', '_');
    root_ = std::filesystem::path(::testing::TempDir()) /
            ("core-" + name + "-" + std::to_string(::getpid()) + "-" + std::to_string(counter++));
    std::filesystem::remove_all(root_);
    std::filesystem::create_directories(root_ / "Documents");
    engine::FileUtilsApple::installShared();
    engine::FileUtils::shared()->assignWritablePath((root_ / "Documents").string() + "/");
  }
  ~WritableFolder()
  {
    engine::FileUtils::shared()->assignWritablePath("");
    std::error_code ignored;
    std::filesystem::remove_all(root_, ignored);
  }
  WritableFolder(const WritableFolder&) = delete;
  WritableFolder& operator=(const WritableFolder&) = delete;

  std::string library() const { return (root_ / "Library").string() + "/"; }
  std::string path(const std::string& name) const { return library() + name; }

private:
  std::filesystem::path root_;
};

inline std::string readFile(const std::string& path)
{
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

inline void writeFile(const std::string& path, const std::string& text)
{
  std::filesystem::create_directories(std::filesystem::path(path).parent_path());
  std::ofstream(path, std::ios::binary) << text;
}

// Collects every message that the logger formats (text without time, and level) while it lives.
class LogCapture
{
public:
  LogCapture()
  {
    logger_initConsoleLogger(stderr);
    lines().clear();
    logger_setLevel(LOG_LEVEL_DEBUG);
    logger_setHistorySink(&collect);
  }
  ~LogCapture()
  {
    logger_setHistorySink(nullptr);
    logger_setLevel(LOG_LEVEL_INFO);
  }
  LogCapture(const LogCapture&) = delete;
  LogCapture& operator=(const LogCapture&) = delete;

  const std::vector<std::pair<LogLevel, std::string>>& messages() const { return lines(); }
  void clear() { lines().clear(); }
  size_t count(LogLevel level) const
  {
    size_t n = 0;
    for (const auto& line : lines())
      n += line.first == level ? 1 : 0;
    return n;
  }

private:
  static std::vector<std::pair<LogLevel, std::string>>& lines()
  {
    static std::vector<std::pair<LogLevel, std::string>> collected;
    return collected;
  }
  static void collect(const char* message, LogLevel level) { lines().emplace_back(level, message); }
};

} // namespace core::testing
