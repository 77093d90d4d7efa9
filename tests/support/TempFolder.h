// A fresh folder per test under the test temporary directory, removed with everything in it when the
// object goes; plus plain whole-file reading and writing for tests.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <system_error>
#include <unistd.h>
#include <vector>

namespace testsupport
{

// The whole content of a file; empty when it cannot be read.
inline std::string readFile(const std::string& path)
{
  std::ifstream in(path, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// Writes a file, making its parent folders first.
inline void writeFile(const std::string& path, const std::string& content)
{
  const std::filesystem::path file(path);
  if (file.has_parent_path())
  {
    std::filesystem::create_directories(file.parent_path());
  }
  std::ofstream(file, std::ios::binary | std::ios::trunc) << content;
}

class TempFolder
{
public:
  // The folder's name holds the prefix, the running test's name, the process id and a counter, so
  // that several folders of one test and parallel test processes never meet.
  explicit TempFolder(const std::string& prefix = "test")
  {
    static std::atomic<int> counter{0};
    const ::testing::TestInfo* info = ::testing::UnitTest::GetInstance()->current_test_info();
    std::string name = info != nullptr ? std::string(info->test_suite_name()) + "_" + info->name() : "test";
    std::replace(name.begin(), name.end(), '/', '_');
    root_ = std::filesystem::path(::testing::TempDir()) /
            (prefix + "-" + name + "-" + std::to_string(::getpid()) + "-" + std::to_string(counter++));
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

  const std::filesystem::path& root() const { return root_; }

  // Full path of an entry inside the folder; "" gives the folder itself with a trailing "/".
  std::string path(const std::string& relative = std::string()) const
  {
    return root_.string() + "/" + relative;
  }

  // Writes a file inside the folder (making its parent folders) and returns its full path.
  std::string writeFile(const std::string& relative, const std::string& content) const
  {
    const std::string file = path(relative);
    testsupport::writeFile(file, content);
    return file;
  }

  std::string readFile(const std::string& relative) const { return testsupport::readFile(path(relative)); }

  void makeFolder(const std::string& relative) const
  {
    std::filesystem::create_directories(root_ / relative);
  }

  // True when the entry exists, a dangling link included.
  bool exists(const std::string& relative) const
  {
    return std::filesystem::exists(std::filesystem::symlink_status(root_ / relative));
  }

  // Names of the entries directly inside a folder of it, sorted.
  std::vector<std::string> entries(const std::string& relative = std::string()) const
  {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(root_ / relative))
    {
      names.push_back(entry.path().filename().string());
    }
    std::sort(names.begin(), names.end());
    return names;
  }

private:
  std::filesystem::path root_;
};

} // namespace testsupport
