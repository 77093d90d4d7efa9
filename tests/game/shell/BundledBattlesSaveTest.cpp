// Every battle bundled with the game, in the sample mod and in each era's mod, starts under the one
// rule of where a unit may stand (on a hex of the map, or one hex beyond it where nothing brings it on
// by itself), and its save reads back as the same battle: a state written, read and written again is the
// same file. The rule must not refuse what the bundled battles place off the map (the tank battle's
// battery, reserves and units a set-up found no room for).

#include "game/core/SavedGames.h"
#include "game/shell/GameRoot.h"
#include "tests/game/shell/BundledRootTest.h"
#include "tests/game/shell/HeldClock.h"
#include "tests/support/TextDifference.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace
{
namespace bundledsaves
{

// The mod roots of the bundled battles: the sample's and each era's beside it.
std::vector<std::string> modRoots()
{
  std::vector<std::string> roots{core::testing::bundleRoot()};
  const std::filesystem::path eras = std::filesystem::path(TARVEL_BUNDLE_DIR) / ".." / "bundle-eras";
  std::vector<std::string> found;
  for (const auto& entry : std::filesystem::directory_iterator(eras))
  {
    if (std::filesystem::exists(entry.path() / "data" / "mod.json"))
    {
      found.push_back(entry.path().string() + "/");
    }
  }
  std::sort(found.begin(), found.end());
  roots.insert(roots.end(), found.begin(), found.end());
  return roots;
}

// The scenarios of a mod, as the game names them ("data/..."): every state.json under its data folder.
std::vector<std::string> scenariosOf(const std::string& root)
{
  std::vector<std::string> paths;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(root + "data"))
  {
    if (entry.is_regular_file() && entry.path().filename() == "state.json")
    {
      paths.push_back(std::filesystem::relative(entry.path(), root).generic_string());
    }
  }
  std::sort(paths.begin(), paths.end());
  return paths;
}

TEST(BundledBattles, EveryBattleStartsAndItsSaveReadsBackAsTheSameBattle)
{
  int battles = 0;
  for (const std::string& root : modRoots())
  {
    SCOPED_TRACE(root);
    core::testing::ModOnTheRoot mod(root);
    ASSERT_TRUE(mod.searched);
    for (const std::string& scenario : scenariosOf(root))
    {
      SCOPED_TRACE(scenario);
      ++battles;
      mod.log.clear();
      std::string first;
      {
        core::GameRoot game(mod.config, core::testing::withHeldComputerClock());
        ASSERT_TRUE(game.isBuilt());
        ASSERT_TRUE(game.game().startScenario(scenario)) << ::testing::PrintToString(mod.log.warnings());
        game.game().runFrames(20);
        ASSERT_TRUE(game.game().session.writeSave("first.json"));
        first = testsupport::readFile(core::savedGamePath("first.json"));
      }
      core::GameRoot game(mod.config, core::testing::withHeldComputerClock());
      ASSERT_TRUE(game.game().loadSavedGame("first.json")) << game.game().session.loadFailure();
      ASSERT_TRUE(game.game().session.writeSave("again.json"));
      EXPECT_EQ(testsupport::firstDifference(testsupport::readFile(core::savedGamePath("again.json")), first),
                "");
      EXPECT_FALSE(mod.log.warned("stands off the map")) << ::testing::PrintToString(mod.log.warnings());
    }
  }
  // The folders were found: the sample's skirmishes and campaign, and the eras' battles.
  EXPECT_GE(battles, 10);
}

} // namespace bundledsaves
} // namespace
