// A Director on the recording device with the platform file service and a release pool that
// drains before the device goes, for particle tests that load files or make textures.
#pragma once

#include "engine/device/FileUtilsApple.h"
#include "engine/foundation/DataRefusalLog.h"
#include "engine/foundation/FileUtils.h"
#include "engine/runtime/memory/Ref.h"
#include "tests/engine/runtime/DirectorTestSupport.h"

#include <optional>
#include <string>
#include <vector>

namespace particletest
{

class ParticleDirectorFixture : public testsupport::DirectorFixture
{
protected:
  void SetUp() override
  {
    DirectorFixture::SetUp();
    engine::FileUtils::destroyShared();
    engine::FileUtilsApple::installShared();
    engine::engineutil::assignDataRefusalSink([this](const std::string& line) { refusals.push_back(line); });
    pool.emplace("particle test");
  }

  void TearDown() override
  {
    pool.reset();
    engine::engineutil::assignDataRefusalSink({});
    DirectorFixture::TearDown();
    engine::FileUtils::destroyShared();
    engine::FileUtils::assignSharedMaker(nullptr);
  }

  bool refusedWith(const std::string& part) const
  {
    for (const std::string& line : refusals)
      if (line.find(part) != std::string::npos)
        return true;
    return false;
  }

  std::optional<engine::DeferredReleasePool> pool;
  std::vector<std::string> refusals;
};

} // namespace particletest
