// What the model tests share: the platform file service, a temporary folder, a deferred-release pool
// and the refusal lines the readers write.
#pragma once

#include "engine/device/FileUtilsApple.h"
#include "engine/foundation/DataRefusalLog.h"
#include "engine/foundation/FileUtils.h"
#include "engine/runtime/memory/Ref.h"
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace modeltest
{

class ModelTestRig : public ::testing::Test
{
protected:
  ModelTestRig()
  {
    engine::FileUtils::destroyShared();
    engine::FileUtilsApple::installShared();
    engine::engineutil::assignDataRefusalSink([this](const std::string& line) { refusals.push_back(line); });
  }
  ~ModelTestRig() override
  {
    engine::engineutil::assignDataRefusalSink({});
    engine::FileUtils::destroyShared();
    engine::FileUtils::assignSharedMaker(nullptr);
  }

  std::string fixture(const std::string& name) const
  {
    return std::string(TARVEL_FIXTURES_DIR) + "/models3d/" + name;
  }

  testsupport::TempFolder folder{"models3d"};
  engine::DeferredReleasePool pool{"models3d test"};
  std::vector<std::string> refusals;
};

} // namespace modeltest
