// What a test of games on the composition root over the bundled sample mod sets up first: the log
// lines, the bundle's folder as BUNDLE_DIR, the file service, a writable folder for saved games and
// the configuration; searched tells whether the root found the bundle.
#pragma once

#include "game/core/Config.h"
#include "game/shell/GameRoot.h"
#include "tests/game/core/CoreTestSupport.h"
#include "tests/game/utils/JsonTestSupport.h"
#include "tests/support/LogLines.h"

#include <gtest/gtest.h>

#include <string>

namespace core::testing
{

inline std::string bundleRoot()
{
  return std::string(TARVEL_BUNDLE_DIR) + "/";
}

class BundledRootTest : public ::testing::Test
{
protected:
  testsupport::LogLines log;
  z2d::utils::testing::ScopedEnv bundleVariable{"BUNDLE_DIR", bundleRoot()};
  z2d::utils::testing::SharedFiles files;
  WritableFolder folder;
  Config config;
  bool searched = GameRoot::searchBundle(bundleRoot());
};

} // namespace core::testing
