// The platform's file service installed fresh for a test's lifetime, and removed (with its maker) at
// its end, so no search path or cache of one test reaches the next.
#pragma once

#include "engine/device/FileUtilsApple.h"
#include "engine/foundation/FileUtils.h"

namespace testsupport
{

struct ScopedFileService
{
  ScopedFileService()
  {
    engine::FileUtils::destroyShared();
    engine::FileUtilsApple::installShared();
  }
  ~ScopedFileService()
  {
    engine::FileUtils::destroyShared();
    engine::FileUtils::assignSharedMaker(nullptr);
  }
  ScopedFileService(const ScopedFileService&) = delete;
  ScopedFileService& operator=(const ScopedFileService&) = delete;
};

} // namespace testsupport
