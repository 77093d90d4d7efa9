// The sample mod's data packs offer a map with a preview and a readable state for every scenario
// type of the army builder.
#include "game/armies/ArmyBuilderScenarioList.h"

#include "game/staticmodel/CampaignList.h"
#include "game/staticmodel/DataPackList.h"
#include "game/staticmodel/ScenarioDetails.h"
#include "tests/game/staticmodel/ListsTestSupport.h"

#include <gtest/gtest.h>

namespace armies
{
namespace
{

using staticmodel::testing::LogCapture;
using staticmodel::testing::ScopedEnv;
using staticmodel::testing::SharedFiles;

// Walks from the scenario types to the maps each one lists in the data packs, and from each map to
// its pack's preview and its state file. The search directory and BUNDLE_DIR are both set before
// the pack list is built.
TEST(SampleDataPacksTest, DataPacksOfferTheirMapsForEveryScenarioType)
{
  logger_initConsoleLogger(stderr);
  SharedFiles files;
  files->assignSearchDirectories({std::string(TARVEL_BUNDLE_DIR) + "/"});
  ScopedEnv bundle("BUNDLE_DIR", TARVEL_BUNDLE_DIR);
  LogCapture log;
  staticmodel::DataPackList packs;
  ArmyBuilderScenarioList types(packs);
  std::vector<const ArmyBuilderScenarioType*> offered;
  types.scenarioTypes(offered);
  // An empty list would let the loop below pass without checking anything.
  ASSERT_FALSE(offered.empty());

  staticmodel::CampaignList noCampaigns;
  for (const ArmyBuilderScenarioType* type : offered)
  {
    std::vector<std::string> maps;
    packs.listScenarioFolders(maps, type->dir);
    ASSERT_FALSE(maps.empty()) << type->dir;
    for (const std::string& map : maps)
    {
      const staticmodel::DataPack* pack = packs.packOf(map);
      ASSERT_NE(pack, nullptr);
      // Swaps the part before the first slash for the type's folder: "rhine/river-bend" under
      // "meeting" becomes "meeting/river-bend".
      const std::string key = type->dir + "/" + map.substr(map.find('/') + 1);
      EXPECT_EQ(pack->previews.count(key), 1u) << key;
      staticmodel::ScenarioDetails details(packs.scenarioFolder(map, type->dir) + "state.json", noCampaigns);
      EXPECT_FALSE(details.title().empty()) << map;
      EXPECT_EQ(details.sideIndices().size(), 2u) << map;
      EXPECT_GT(details.mapHexCount(), 0) << map;
    }
  }
  // The capture began before the pack list was built, so this covers its loading as well as the
  // states read in the loop.
  EXPECT_TRUE(log.warnings().empty());
}

} // namespace
} // namespace armies
