// What a test of games on the composition root over the bundled sample mod sets up first: the log
// lines, the bundle's folder as BUNDLE_DIR, the file service, a writable folder for saved games and
// the configuration; searched tells whether the root found the bundle.
#pragma once

#include "engine/foundation/network/HttpClient.h"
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

// The shared HTTP client delivers its replies through the scheduler of the director that was running
// when it was made. A test that ends the director (the map art's) leaves it handing replies to a
// scheduler nobody runs, so a later network game in the same process never hears the server: each
// test ends the client with itself, after everything that uses it (the first member goes last).
struct SharedHttpClientEnds
{
  SharedHttpClientEnds() = default;
  SharedHttpClientEnds(const SharedHttpClientEnds&) = delete;
  SharedHttpClientEnds& operator=(const SharedHttpClientEnds&) = delete;
  ~SharedHttpClientEnds() { engine::network::HttpClient::destroyShared(); }
};

class BundledRootTest : public ::testing::Test
{
protected:
  SharedHttpClientEnds httpClientEnds;
  testsupport::LogLines log;
  z2d::utils::testing::ScopedEnv bundleVariable{"BUNDLE_DIR", bundleRoot()};
  z2d::utils::testing::SharedFiles files;
  WritableFolder folder;
  Config config;
  bool searched = GameRoot::searchBundle(bundleRoot());
};

// The same set-up for a mod other than the sample (an era's, under its own root folder), as the root
// finds it when the program runs on that mod; searched tells whether the root found it.
struct ModOnTheRoot
{
  explicit ModOnTheRoot(const std::string& modRoot) : root(modRoot) {}

  std::string root;
  SharedHttpClientEnds httpClientEnds;
  testsupport::LogLines log;
  z2d::utils::testing::ScopedEnv bundleVariable{"BUNDLE_DIR", root};
  z2d::utils::testing::SharedFiles files;
  WritableFolder folder;
  Config config;
  bool searched = GameRoot::searchBundle(root);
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
