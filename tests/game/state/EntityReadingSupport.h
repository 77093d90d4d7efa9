#pragma once
// Test doubles for reading entities and blueprints: component factories that read the test
// component back from JSON, a collector of the logger's messages, a plain file service and a
// bundle folder switched for one test.

#include "StateTestSupport.h"

#include "engine/foundation/FileUtils.h"
#include "game/utils/DataSource.h"
#include "game/utils/NestedJsonReader.h"
#include "tests/support/LogLines.h"
#include "tests/support/ScopedEnv.h"
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <sys/stat.h>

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

using testsupport::LogLines;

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
  explicit BundleScope(const std::string& folder) : bundle_("BUNDLE_DIR", folder)
  {
    engine::FileUtils::destroyShared();
    engine::FileUtils::assignSharedMaker(&PlainFileService::make);
  }
  ~BundleScope()
  {
    engine::FileUtils::destroyShared();
    engine::FileUtils::assignSharedMaker(nullptr);
  }
  BundleScope(const BundleScope&) = delete;
  BundleScope& operator=(const BundleScope&) = delete;

private:
  testsupport::ScopedEnv bundle_;
};

} // namespace statetest
