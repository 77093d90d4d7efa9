// Test helpers of the core services: a private writable folder per test and a capture of the
// logger's messages.
#pragma once

#include "engine/device/FileUtilsApple.h"
#include "engine/foundation/FileUtils.h"
#include "game/core/log/Logger.h"
#include "tests/support/LogLines.h"
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace core::testing
{

// Points the engine's writable folder at <temp>/Documents/ for the life of the object, so that the
// game's Library folder is <temp>/Library/ (not created: the code under test must create it).
class WritableFolder
{
public:
  WritableFolder()
  {
    std::filesystem::create_directories(folder_.root() / "Documents");
    engine::FileUtilsApple::installShared();
    engine::FileUtils::shared()->assignWritablePath(folder_.path("Documents/"));
  }
  ~WritableFolder() { engine::FileUtils::shared()->assignWritablePath(""); }
  WritableFolder(const WritableFolder&) = delete;
  WritableFolder& operator=(const WritableFolder&) = delete;

  std::string library() const { return folder_.path("Library/"); }
  std::string path(const std::string& name) const { return library() + name; }

private:
  testsupport::TempFolder folder_{"core"};
};

using testsupport::readFile;
using testsupport::writeFile;

using LogCapture = testsupport::LogLines;

} // namespace core::testing
