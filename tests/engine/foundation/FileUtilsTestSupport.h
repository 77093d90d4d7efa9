// Test support for the file service: a plain POSIX file service standing in for the platform's,
// and a fresh temporary folder per test.
#pragma once

#include "engine/foundation/FileUtils.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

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

class TempFolder
{
public:
  TempFolder()
  {
    const ::testing::TestInfo* info = ::testing::UnitTest::GetInstance()->current_test_info();
    std::string name = std::string(info->test_suite_name()) + "_" + info->name();
    std::replace(name.begin(), name.end(), '/', '_');
    root = std::filesystem::path(::testing::TempDir()) / ("ef_" + name + "_" + std::to_string(::getpid()));
    std::filesystem::remove_all(root);
    std::filesystem::create_directories(root);
  }
  ~TempFolder()
  {
    std::error_code ignored;
    std::filesystem::remove_all(root, ignored);
  }

  // Absolute path inside the folder; "" gives the folder itself with a trailing "/".
  std::string path(const std::string& relative = "") const
  {
    return relative.empty() ? root.string() + "/" : (root / relative).string();
  }

  void writeFile(const std::string& relative, const std::string& content) const
  {
    std::filesystem::path file = root / relative;
    std::filesystem::create_directories(file.parent_path());
    std::ofstream(file, std::ios::binary) << content;
  }

  void makeFolder(const std::string& relative) const { std::filesystem::create_directories(root / relative); }

  std::string readFile(const std::string& relative) const
  {
    std::ifstream in(root / relative, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  }

  bool exists(const std::string& relative) const
  {
    return std::filesystem::exists(std::filesystem::symlink_status(root / relative));
  }

  std::vector<std::string> entries(const std::string& relative = "") const
  {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(root / relative))
    {
      names.push_back(entry.path().filename().string());
    }
    std::sort(names.begin(), names.end());
    return names;
  }

private:
  std::filesystem::path root;
};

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
