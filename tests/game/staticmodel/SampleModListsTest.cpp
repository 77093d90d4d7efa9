// The sample mod's campaigns, scenario packs, scenario states, catalogue and blueprint help are
// complete and valid for their readers.
#include "game/staticmodel/BlueprintHelp.h"
#include "game/staticmodel/CampaignList.h"
#include "game/staticmodel/MessageCatalogue.h"
#include "game/staticmodel/ScenarioDetails.h"
#include "game/staticmodel/ScenarioPackList.h"
#include "game/staticmodel/SideSpecList.h"
#include "game/utils/InternedString.h"
#include "game/utils/JsonFile.h"
#include "game/utils/Paths.h"
#include "tests/game/staticmodel/ListsTestSupport.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace staticmodel
{
namespace
{

using testing::LogCapture;
using testing::ScopedEnv;
using testing::SharedFiles;

// Sets up the sample bundle for each test: search directory, environment variable and the parsed
// mod file. The members are initialised before the constructor body runs, so BUNDLE_DIR is already
// set when the body reads files.
class SampleModListsTest : public ::testing::Test
{
protected:
  SampleModListsTest()
  {
    logger_initConsoleLogger(stderr);
    files->assignSearchDirectories({std::string(TARVEL_BUNDLE_DIR) + "/"});
    // A constructor cannot use the ASSERT macros, because they return a value-less result from the
    // function. A failed read is therefore only recorded here, and the test that needs the
    // document checks it again.
    EXPECT_TRUE(z2d::utils::readJsonFile(mod, std::string(TARVEL_BUNDLE_DIR) + "/data/mod.json",
                                         "SampleModListsTest"));
  }

  // Every scenario summary of the sample reads with a title, two sides and a map.
  void expectPlayableState(const std::string& statePath, const CampaignList& campaigns,
                           SideSpecList& sides) const
  {
    // Reads the state as the game's own list would and checks the parts a player needs. The
    // campaigns are passed in so that a scenario can be linked to its campaign.
    ScenarioDetails details(statePath, campaigns);
    EXPECT_FALSE(details.title().empty()) << statePath;
    EXPECT_EQ(details.sideIndices().size(), 2u) << statePath;
    for (const auto& side : details.sideCodes())
    {
      // A side code is only useful if it leads to a side specification, so each one is looked up.
      EXPECT_NE(sides.getSideSpec(side.second), nullptr) << statePath << " names side " << side.second;
    }
    EXPECT_FALSE(details.defaultDescription().empty()) << statePath;
    EXPECT_GT(details.mapHexCount(), 0) << statePath;
  }

  SharedFiles files;
  ScopedEnv bundle{"BUNDLE_DIR", TARVEL_BUNDLE_DIR};
  rapidjson::Document mod;
};

TEST_F(SampleModListsTest, CampaignsAndScenarioPacksPointAtReadableStates)
{
  // Created before the lists, so that the final check covers warnings from all the reading in
  // between.
  LogCapture log;
  SideSpecList sides;
  // Stops the test early, since RapidJSON's operator[] must not be used for a member that does not
  // exist.
  ASSERT_TRUE(mod.IsObject() && mod.HasMember("campaigns") && mod.HasMember("scenariopacks"));
  CampaignList campaigns(mod["campaigns"], sides);
  ScenarioPackList packs(mod["scenariopacks"]);

  std::vector<const Campaign*> all;
  campaigns.appendAll(all);
  ASSERT_EQ(all.size(), 1u);
  for (int32_t i = 0; i < all[0]->scenarioCount(); ++i)
  {
    const std::string path = all[0]->scenarioStatePathAt(i);
    expectPlayableState(path, campaigns, sides);
    // Checks the link in the other direction: the details read from the path must name the very
    // campaign that supplied it.
    EXPECT_EQ(ScenarioDetails(path, campaigns).campaign(), all[0]);
  }
  // The new-game window lists the first pack only: it holds every stand-alone scenario of the bundle,
  // the large battle among them.
  ASSERT_GT(packs.count(), 0u);
  for (const auto& folder :
       std::filesystem::recursive_directory_iterator(std::string(TARVEL_BUNDLE_DIR) + "/data/scenarios"))
  {
    const std::string path = folder.path().generic_string();
    // Scenarios below a "campaign-" folder belong to a campaign and are not expected in the pack.
    if (folder.path().filename() == "state.json" && path.find("/campaign-") == std::string::npos)
    {
      // Turns the absolute path into the form used by the packs. The 6 skips "/data/", so
      // ".../data/scenarios/x/state.json" becomes "data/scenarios/x/state.json".
      const std::string statePath = "data/" + path.substr(path.find("/data/") + 6);
      EXPECT_TRUE(packs.packAt(0)->hasScenario(statePath)) << statePath;
    }
  }
  for (uint32_t p = 0; p < packs.count(); ++p)
  {
    const ScenarioPack* pack = packs.packAt(p);
    EXPECT_GT(pack->scenarioCount(), 0u);
    for (uint32_t i = 0; i < pack->scenarioCount(); ++i)
    {
      // The pack completes the state name it stores to a path, and the reverse lookup below must
      // lead from that path back to the same pack.
      const std::string path = pack->statePath(pack->scenarioAt(i)->state);
      expectPlayableState(path, campaigns, sides);
      EXPECT_EQ(packs.packOfScenario(path), pack);
    }
  }
  EXPECT_TRUE(log.warnings().empty());
}

TEST_F(SampleModListsTest, MessageCatalogueAndBlueprintHelpRead)
{
  const std::string catalogue =
      z2d::utils::readTextFile(std::string(TARVEL_BUNDLE_DIR) + "/data/messages/en.po");
  MessageCatalogue::Table table;
  MessageCatalogue::parse(catalogue.data(), catalogue.size(), table);
  EXPECT_EQ(table["Unformed"], "Disordered");
  EXPECT_EQ(table["Campaign score of %i points!"], "Campaign score: %i points!");
  // In a PO file the entry with an empty key is the header, which must not appear as a message.
  // count() is used because operator[] would insert the key it looks for.
  EXPECT_EQ(table.count(""), 0u);

  LogCapture log;
  BlueprintHelp help;
  // The entry is looked up by interned name. Both pointers are asserted before use, so a missing
  // entry fails the test instead of crashing it.
  const BlueprintHelp::BlueprintHelpEntry* farmhouse =
      help.find(z2d::utils::InternedString::intern("farmhouse"));
  ASSERT_NE(farmhouse, nullptr);
  ASSERT_NE(farmhouse->nonSelectableName, nullptr);
  EXPECT_EQ(farmhouse->nonSelectableName->str(), "Farmhouse");
  EXPECT_TRUE(log.warnings().empty());
}

} // namespace
} // namespace staticmodel
