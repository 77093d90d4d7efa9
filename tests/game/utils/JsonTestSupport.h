// Test helpers of the JSON readers and path helpers: a capture of the logger's messages, a private
// temporary folder, a fresh file service, the fixture folder and parsing of inline JSON.
#pragma once

#include "engine/device/FileUtilsApple.h"
#include "engine/foundation/FileUtils.h"
#include "game/core/log/Logger.h"
#include "tests/support/LogLines.h"
#include "tests/support/ScopedEnv.h"
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>
#include <rapidjson/document.h>

#include <string>

namespace z2d::utils::testing
{

inline std::string fixture(const std::string& name)
{
  return std::string(TARVEL_FIXTURES_DIR) + "/json/" + name;
}

// The parsed text; the test fails when it is not valid JSON.
inline rapidjson::Document parseJson(const std::string& text)
{
  rapidjson::Document document;
  document.Parse(text.c_str(), text.size());
  EXPECT_FALSE(document.HasParseError()) << text;
  return document;
}

using LogCapture = testsupport::LogLines;
using testsupport::ScopedEnv;
using testsupport::TempFolder;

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

} // namespace z2d::utils::testing
