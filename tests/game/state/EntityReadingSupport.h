#pragma once
// Test doubles for reading entities and blueprints: component factories that read the test
// component back from JSON, a collector of the logger's messages, a plain file service and a
// bundle folder switched for one test.

#include "StateTestSupport.h"

#include "engine/foundation/FileUtils.h"
#include "game/utils/DataSource.h"
#include "game/utils/NestedJsonReader.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>
#include <vector>

namespace statetest
{

// Reads a TestComponent from {"v": number} (and writes it so through TestFactory). Every component
// it builds counts its deletion in `deletions`, so tests can tell a dropped component from a leak.
class ReadingFactory : public TestFactory
{
public:
  explicit ReadingFactory(components::ComponentType type) : TestFactory(type) {}

  std::unique_ptr<components::Component> component() override { return std::move(built_); }

  bool StartObject() override
  {
    if (inObject_)
    {
      return JsonHandler::StartObject();
    }
    inObject_ = true;
    value_ = 0;
    built_.reset();
    return true;
  }
  bool String(const char* text, uint32_t length, bool copy) override
  {
    if (std::string(text, length) != "v" || expectValue_)
    {
      reportError("Unknown key '" + std::string(text, length) + "'");
      return false;
    }
    (void)copy;
    expectValue_ = true;
    return true;
  }
  bool Uint(uint32_t value) override
  {
    if (!expectValue_)
    {
      return JsonHandler::Uint(value);
    }
    value_ = static_cast<int>(value);
    expectValue_ = false;
    return true;
  }
  bool EndObject(uint32_t) override
  {
    inObject_ = false;
    built_ = std::make_unique<TestComponent>(type(), value_, &deletions);
    ++built;
    popHandler();
    return true;
  }

  int built = 0;
  int deletions = 0;

private:
  bool inObject_ = false;
  bool expectValue_ = false;
  int value_ = 0;
  std::unique_ptr<components::Component> built_;
};

// A component whose value is one unsigned number (the shape of a parent link): the number makes the
// component and ends the factory's turn at once.
class ScalarFactory : public TestFactory
{
public:
  explicit ScalarFactory(components::ComponentType type) : TestFactory(type) {}

  std::unique_ptr<components::Component> component() override { return std::move(built_); }
  bool Uint(uint32_t value) override
  {
    built_ = std::make_unique<TestComponent>(type(), static_cast<int>(value));
    popHandler();
    return true;
  }
  void write(const components::Component& component, components::JsonWriter& writer) override
  {
    writer.Uint(static_cast<unsigned>(static_cast<const TestComponent&>(component).value()));
  }

private:
  std::unique_ptr<components::Component> built_;
};

// The value of a slot of a draft, or -1 when the slot is empty.
inline int slotValue(const components::ComponentSlots& draft, components::ComponentType type)
{
  const auto& slot = draft[type];
  return slot == nullptr ? -1 : static_cast<const TestComponent&>(*slot).value();
}

// Collects every message the logger formats (without time), with its level, while it lives.
class LogLines
{
public:
  LogLines()
  {
    logger_initConsoleLogger(stderr);
    lines().clear();
    logger_setLevel(LOG_LEVEL_DEBUG);
    logger_setHistorySink(&collect);
  }
  ~LogLines()
  {
    logger_setHistorySink(nullptr);
    logger_setLevel(LOG_LEVEL_INFO);
  }
  LogLines(const LogLines&) = delete;
  LogLines& operator=(const LogLines&) = delete;

  // The texts of the messages of one level, in order.
  std::vector<std::string> at(LogLevel level) const
  {
    std::vector<std::string> texts;
    for (const auto& line : lines())
    {
      if (line.first == level)
      {
        texts.push_back(line.second);
      }
    }
    return texts;
  }
  std::vector<std::string> warnings() const { return at(LOG_LEVEL_WARNING); }
  std::vector<std::string> errors() const { return at(LOG_LEVEL_ERROR); }
  size_t count() const { return lines().size(); }
  void clear() { lines().clear(); }

private:
  static std::vector<std::pair<LogLevel, std::string>>& lines()
  {
    static std::vector<std::pair<LogLevel, std::string>> collected;
    return collected;
  }
  static void collect(const char* message, LogLevel level) { lines().emplace_back(level, message); }
};

// The plain file service that stands in for the platform's.
class PlainFileService : public engine::FileUtils
{
public:
  static std::unique_ptr<engine::FileUtils> make() { return std::make_unique<PlainFileService>(); }

  std::string readWritablePath() const override { return std::string(); }
  bool fileExistsAt(const std::string& fullPath) const override
  {
    struct stat info;
    return !fullPath.empty() && ::stat(fullPath.c_str(), &info) == 0 && S_ISREG(info.st_mode);
  }
};

// Installs the plain file service and points the application bundle at a folder for one test.
class BundleScope
{
public:
  explicit BundleScope(const std::string& folder)
  {
    engine::FileUtils::destroyShared();
    engine::FileUtils::assignSharedMaker(&PlainFileService::make);
    if (const char* old = std::getenv("BUNDLE_DIR"))
    {
      old_ = old;
    }
    ::setenv("BUNDLE_DIR", folder.c_str(), 1);
  }
  ~BundleScope()
  {
    if (old_)
    {
      ::setenv("BUNDLE_DIR", old_->c_str(), 1);
    }
    else
    {
      ::unsetenv("BUNDLE_DIR");
    }
    engine::FileUtils::destroyShared();
    engine::FileUtils::assignSharedMaker(nullptr);
  }
  BundleScope(const BundleScope&) = delete;
  BundleScope& operator=(const BundleScope&) = delete;

private:
  std::optional<std::string> old_;
};

// A fresh folder under the test temporary directory, removed with everything in it at the end.
class ScratchFolder
{
public:
  ScratchFolder()
  {
    static std::atomic<int> counter{0};
    const ::testing::TestInfo* test = ::testing::UnitTest::GetInstance()->current_test_info();
    root_ = std::filesystem::path(::testing::TempDir()) /
            ("state-" + std::string(test != nullptr ? test->name() : "test") + "-" +
             std::to_string(::getpid()) + "-" + std::to_string(counter++));
    std::filesystem::remove_all(root_);
    std::filesystem::create_directories(root_);
  }
  ~ScratchFolder()
  {
    std::error_code ignored;
    std::filesystem::remove_all(root_, ignored);
  }
  ScratchFolder(const ScratchFolder&) = delete;
  ScratchFolder& operator=(const ScratchFolder&) = delete;

  std::string path() const { return root_.string(); }
  void write(const std::string& name, const std::string& text) const
  {
    const std::filesystem::path file = root_ / name;
    std::filesystem::create_directories(file.parent_path());
    std::ofstream(file, std::ios::binary | std::ios::trunc) << text;
  }

private:
  std::filesystem::path root_;
};

} // namespace statetest
