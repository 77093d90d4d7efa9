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

// The bundled scenarios the root's tests play, and what both of them place alike: the French are
// side 0, and each side's line battalion is entity 10 (French) and 20 (British). The ridge's French
// battery is entity 12.
inline const std::string RIDGE = "data/scenarios/pack-skirmishes/ridge/state.json";
inline const std::string CROSSING = "data/scenarios/campaign-danube/crossing/state.json";
// The ridge with the French setting their units up before play.
inline const std::string OUTPOST = "data/scenarios/pack-skirmishes/outpost/state.json";
inline constexpr uint32_t FRENCH = 0;
inline constexpr uint32_t FRENCH_LINE = 10;
inline constexpr uint32_t BRITISH_LINE = 20;
inline constexpr uint32_t BATTERY = 12;

} // namespace core::testing
