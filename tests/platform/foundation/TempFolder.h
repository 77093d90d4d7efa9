// A fresh folder per test, removed with everything in it when the test ends.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>
#include <vector>

namespace platform::foundation::testing
{

class TempFolder
{
public:
  TempFolder()
  {
    const ::testing::TestInfo* info = ::testing::UnitTest::GetInstance()->current_test_info();
    std::string name = std::string(info->test_suite_name()) + "_" + info->name();
    for (char& c : name)
    {
      if (c == '/')
      {
        c = '_';
      }
    }
    root = std::filesystem::path(::testing::TempDir()) / ("pf_" + name + "_" + std::to_string(::getpid()));
    std::filesystem::remove_all(root);
    std::filesystem::create_directories(root);
  }
  ~TempFolder() { std::filesystem::remove_all(root); }

  // Absolute path of an entry inside the folder.
  std::string path(const std::string& relative = "") const { return (root / relative).string(); }

  void writeFile(const std::string& relative, const std::string& content) const
  {
    std::filesystem::path file = root / relative;
    std::filesystem::create_directories(file.parent_path());
    std::ofstream(file, std::ios::binary) << content;
  }

  std::string readFile(const std::string& relative) const
  {
    std::ifstream in(root / relative, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  }

  // Names of the entries directly inside the folder.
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

// Sets an environment variable for the lifetime of the object, then restores it.
class ScopedEnv
{
public:
  ScopedEnv(const char* name, const std::string& value) : name(name)
  {
    const char* old = std::getenv(name);
    hadValue = old != nullptr;
    if (hadValue)
    {
      previous = old;
    }
    ::setenv(name, value.c_str(), 1);
  }
  ~ScopedEnv()
  {
    if (hadValue)
    {
      ::setenv(name, previous.c_str(), 1);
    }
    else
    {
      ::unsetenv(name);
    }
  }

private:
  const char* name;
  bool hadValue = false;
  std::string previous;
};

} // namespace platform::foundation::testing
