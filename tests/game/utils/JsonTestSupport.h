// Test helpers of the JSON readers and path helpers: a capture of the logger's messages, a private
// temporary folder, a fresh file service, and the fixture folder.
#pragma once

#include "engine/device/FileUtilsApple.h"
#include "engine/foundation/FileUtils.h"
#include "game/core/log/Logger.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <unistd.h>
#include <utility>
#include <vector>

namespace z2d::utils::testing
{

inline std::string fixture(const std::string& name)
{
  return std::string(TARVEL_FIXTURES_DIR) + "/json/" + name;
}

// Collects every message the logger formats (without time), with its level, while it lives.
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
  // The texts of the warnings, in order.
  std::vector<std::string> warnings() const
  {
    std::vector<std::string> texts;
    for (const auto& line : lines())
    {
      if (line.first == LOG_LEVEL_WARNING)
      {
        texts.push_back(line.second);
      }
    }
    return texts;
  }
  void clear() { lines().clear(); }

private:
  static std::vector<std::pair<LogLevel, std::string>>& lines()
  {
    static std::vector<std::pair<LogLevel, std::string>> collected;
    return collected;
  }
  static void collect(const char* message, LogLevel level) { lines().emplace_back(level, message); }
};

// A fresh folder under the test temporary directory, removed with everything in it at the end.
class TempFolder
{
public:
  TempFolder()
  {
    static std::atomic<int> counter{0};
    const ::testing::TestInfo* test = ::testing::UnitTest::GetInstance()->current_test_info();
    root_ = std::filesystem::path(::testing::TempDir()) /
            ("utils-" + std::string(test != nullptr ? test->name() : "test") + "-" +
             std::to_string(::getpid()) + "-" + std::to_string(counter++));
    std::filesystem::remove_all(root_);
    std::filesystem::create_directories(root_);
  }
  ~TempFolder()
  {
    std::error_code ignored;
    std::filesystem::remove_all(root_, ignored);
  }
  TempFolder(const TempFolder&) = delete;
  TempFolder& operator=(const TempFolder&) = delete;

  // Full path of a name inside the folder; ends with "/" for the folder itself.
  std::string path(const std::string& name = std::string()) const { return root_.string() + "/" + name; }

  std::string write(const std::string& name, const std::string& text) const
  {
    const std::filesystem::path file = root_ / name;
    std::filesystem::create_directories(file.parent_path());
    std::ofstream(file, std::ios::binary) << text;
    return file.string();
  }

private:
  std::filesystem::path root_;
};

// The platform file service as the program has it, made fresh for one test and destroyed after,
// so that search directories and the writable folder set by a test do not outlive it.
class SharedFiles
{
public:
  SharedFiles()
  {
    engine::FileUtils::destroyShared();
    engine::FileUtilsApple::installShared();
    files_ = engine::FileUtils::shared();
    EXPECT_NE(files_, nullptr);
  }
  ~SharedFiles() { engine::FileUtils::destroyShared(); }
  SharedFiles(const SharedFiles&) = delete;
  SharedFiles& operator=(const SharedFiles&) = delete;

  engine::FileUtils* operator->() const { return files_; }

private:
  engine::FileUtils* files_ = nullptr;
};

// Sets an environment variable for the life of the object and restores the old value afterwards.
class ScopedEnv
{
public:
  ScopedEnv(const char* name, const std::string& value) : name_(name)
  {
    if (const char* old = std::getenv(name))
    {
      old_ = old;
    }
    ::setenv(name, value.c_str(), 1);
  }
  ~ScopedEnv()
  {
    if (old_)
    {
      ::setenv(name_, old_->c_str(), 1);
    }
    else
    {
      ::unsetenv(name_);
    }
  }
  ScopedEnv(const ScopedEnv&) = delete;
  ScopedEnv& operator=(const ScopedEnv&) = delete;

private:
  const char* name_;
  std::optional<std::string> old_;
};

} // namespace z2d::utils::testing
