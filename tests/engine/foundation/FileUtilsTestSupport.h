// Test support for the file service: a plain POSIX file service standing in for the platform's,
// and a fresh temporary folder per test.
#pragma once

#include "engine/foundation/FileUtils.h"
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>

#include <memory>
#include <mutex>
#include <string>
#include <sys/stat.h>

namespace engine::testing
{

class PosixFileUtils : public FileUtils
{
public:
  static std::unique_ptr<FileUtils> make() { return std::make_unique<PosixFileUtils>(); }

  std::string readWritablePath() const override
  {
    std::lock_guard<std::recursive_mutex> lock(mutex);
    return writablePath;
  }
  bool fileExistsAt(const std::string& fullPath) const override
  {
    struct stat info;
    return !fullPath.empty() && ::stat(fullPath.c_str(), &info) == 0;
  }
};

using testsupport::TempFolder;

// Installs the POSIX stand-in as the shared file service for one test and tears it down after.
class SharedPosixFileUtils : public ::testing::Test
{
protected:
  void SetUp() override
  {
    FileUtils::destroyShared();
    FileUtils::assignSharedMaker(&PosixFileUtils::make);
    files = FileUtils::shared();
    ASSERT_NE(files, nullptr);
  }
  void TearDown() override
  {
    FileUtils::destroyShared();
    FileUtils::assignSharedMaker(nullptr);
  }

  FileUtils* files = nullptr;
  TempFolder folder;
};

} // namespace engine::testing
