// Test helpers of the campaign, scenario and data-pack lists: a private bundle folder that the file
// service searches, and JSON parsing of inline text.
#pragma once

#include "tests/game/utils/JsonTestSupport.h"

#include <rapidjson/document.h>

#include <string>

namespace staticmodel::testing
{

using z2d::utils::testing::LogCapture;
using z2d::utils::testing::parseJson;
using z2d::utils::testing::ScopedEnv;
using z2d::utils::testing::SharedFiles;
using z2d::utils::testing::TempFolder;

// A fresh file service whose bundle and search folder are one temporary folder, so that both
// "data/..." resource names and bundle paths lead into it. The readers log, so the logger is on.
class TempBundle
{
public:
  TempBundle() : bundle_("BUNDLE_DIR", folder_.path())
  {
    logger_initConsoleLogger(stderr);
    files_->assignSearchDirectories({folder_.path()});
  }

  // Writes a file below the bundle folder and returns its full path.
  std::string write(const std::string& name, const std::string& text) const
  {
    return folder_.writeFile(name, text);
  }
  std::string path(const std::string& name = std::string()) const { return folder_.path(name); }
  engine::FileUtils* operator->() const { return files_.operator->(); }

private:
  // The bundle variable is set before the file service starts, so the service never sees the
  // real sample bundle.
  TempFolder folder_;
  ScopedEnv bundle_;
  SharedFiles files_;
};

} // namespace staticmodel::testing
