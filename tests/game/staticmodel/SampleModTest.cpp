// The bundled sample mod loads whole, the way start-up builds it (sides, then the mod, then the
// catalogues read on demand), without a single warning or error.
#include "game/art/info/ArtInfo.h"
#include "game/staticmodel/BlueprintHelp.h"
#include "game/staticmodel/CampaignList.h"
#include "game/staticmodel/DataPackList.h"
#include "game/staticmodel/FormationLayout.h"
#include "game/staticmodel/InterpenetrationTypes.h"
#include "game/staticmodel/MessageCatalogue.h"
#include "game/staticmodel/Mod.h"
#include "game/staticmodel/ModelSpec.h"
#include "game/staticmodel/ModifierTables.h"
#include "game/staticmodel/ScenarioDetails.h"
#include "game/staticmodel/ScenarioPackList.h"
#include "game/staticmodel/SideSpecList.h"
#include "game/staticmodel/StatTypeLists.h"
#include "game/staticmodel/StaticItemSpec.h"
#include "game/staticmodel/TerrainTypes.h"
#include "game/staticmodel/TransporterSpec.h"
#include "game/staticmodel/TroopList.h"
#include "game/staticmodel/WeaponSpecManager.h"
#include "game/utils/InternedString.h"
#include "game/utils/JsonFile.h"
#include "game/utils/JsonValueReaders.h"
#include "game/utils/Paths.h"
#include "tests/game/staticmodel/ModTestSupport.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace staticmodel
{
namespace
{

using ::testing::IsEmpty;
using testing::LogCapture;
using testing::ScopedEnv;
using testing::SharedFiles;

const std::string BUNDLE = std::string(TARVEL_BUNDLE_DIR) + "/";

class SampleModTest : public ::testing::Test
{
protected:
  SampleModTest()
  {
    // The standard-definition art set, then the shared art folder, then the bundle itself.
    files->assignSearchDirectories({BUNDLE + "art/sd/", BUNDLE + "art/", BUNDLE});
  }

  // The names of the .json files of a data folder of the bundle.
  static std::vector<std::string> catalogueNames(const std::string& folder)
  {
    std::vector<std::string> names;
    for (const auto& entry : z2d::utils::listDirectory(BUNDLE + "data/" + folder))
    {
      if (!entry.isDirectory && entry.name.size() > 5 && entry.name.ends_with(".json"))
      {
        names.push_back(entry.name.substr(0, entry.name.size() - 5));
      }
    }
    return names;
  }

  // Every log line at warning level or above.
  std::vector<std::string> problems() const
  {
    std::vector<std::string> lines;
    for (const auto& [level, text] : log.messages())
    {
      if (level >= LOG_LEVEL_WARNING)
      {
        lines.push_back(text);
      }
    }
    return lines;
  }

  ScopedEnv bundle{"BUNDLE_DIR", BUNDLE};
  SharedFiles files;
  LogCapture log;
};

TEST_F(SampleModTest, BuildsWithoutAnyWarning)
{
  SideSpecList sides;
  Mod mod(sides, false, 1.0f, 1.0f);

  ASSERT_TRUE(mod.isBuilt());
  EXPECT_THAT(problems(), IsEmpty());

  // What the sample sets up: a Napoleonic mod with its own tile sheet and every table filled in.
  EXPECT_EQ(mod.era(), Era::Napoleonic);
  EXPECT_FLOAT_EQ(mod.tileSize().width, 64.0f);
  EXPECT_FLOAT_EQ(mod.tileSize().height, 42.0f);
  EXPECT_EQ(mod.hexTerrains().spec(HexTerrainType::Blocked)->tileName(), "blocked");
  EXPECT_NE(mod.interpenetrationTypes().find("infantry"), nullptr);
  for (std::int32_t type = 0; type < NAPOLEONIC_RANGED_MODIFIER_TYPE_COUNT; ++type)
  {
    EXPECT_NE(mod.napoleonicRangedModifiers().entry(type).description(),
              napoleonicRangedModifierTypeName(type));
  }
  for (std::int32_t type = 0; type < NAPOLEONIC_TROOP_TYPE_COUNT; ++type)
  {
    EXPECT_NE(mod.napoleonicTroops().troop(type)->abbreviation(), napoleonicTroopTypeName(type));
  }
  EXPECT_NE(mod.campaigns().first(), nullptr);
  EXPECT_GT(mod.scenarioPacks().count(), 0u);
  EXPECT_FALSE(mod.statTypes().unitStatTypes().empty());

  // A target's modifier raises the roll a volley needs: protection is positive, a dense column
  // negative. A firer's is taken away from it: good troops are positive.
  using R = NapoleonicRangedModifierType;
  const auto amount = [&mod](R type)
  { return mod.napoleonicRangedModifiers().entry(static_cast<int32_t>(type)).amount(); };
  for (R protection : {R::PartialCover, R::FullCover, R::DefenderOpenOrder, R::DefensiveHexEdgeTerrain,
                       R::FarmWallOrFence, R::InBuilding})
  {
    EXPECT_GT(amount(protection), 0.0f) << napoleonicRangedModifierTypeName(static_cast<int32_t>(protection));
  }
  EXPECT_LT(amount(R::PartialCover), amount(R::FullCover));
  EXPECT_LT(amount(R::DefenderColumn), 0.0f);
  EXPECT_GT(amount(R::Elite), 0.0f);
  EXPECT_LT(amount(R::Levy), 0.0f);
  EXPECT_LT(amount(R::LowAmmo), 0.0f);
}

// After the mod, start-up builds the managers that read the catalogue on demand; the game then asks
// them for every name its data uses. Each catalogue file and each scenario the mod lists must read.
TEST_F(SampleModTest, EveryCatalogueReadsAfterTheModWithoutAnyWarning)
{
  rapidjson::Document start;
  ASSERT_TRUE(z2d::utils::readJsonResource(start, "data/start.json", "StartConfig"));
  EXPECT_EQ(z2d::utils::getJsonString(start, "modname"), "Tarvel2D");

  SideSpecList sides;
  const Mod mod(sides, false, 1.0f, 1.0f);
  ASSERT_TRUE(mod.isBuilt());
  // Start-up loads the catalogue into the process-wide table; parsing it into a table of its own
  // checks the same file without changing what other tests translate.
  const std::string catalogue = z2d::utils::readTextFile(BUNDLE + "data/messages/en.po");
  MessageCatalogue::Table translations;
  MessageCatalogue::parse(catalogue.data(), catalogue.size(), translations);
  EXPECT_FALSE(translations.empty());
  const TransporterSpecManager transporters;
  const art::ArtInfo artInfo;
  WeaponSpecManager weapons;
  ModelSpecManager models(artInfo);
  StaticItemSpecManager staticItems;
  FormationLayoutManager formations;
  BlueprintHelp blueprintHelp;
  blueprintHelp.load();
  const DataPackList dataPacks;

  for (const std::string& code : catalogueNames("sides"))
  {
    EXPECT_NE(sides.getSideSpec(code), nullptr) << code;
  }
  for (const std::string& name : weapons.weaponNames())
  {
    EXPECT_TRUE(weapons.rangedWeaponSpecQuiet(name) != nullptr || weapons.closeWeaponSpec(name) != nullptr)
        << name;
  }
  for (const std::string& name : catalogueNames("models"))
  {
    EXPECT_NE(models.modelSpec(name), nullptr) << name;
  }
  for (const std::string& name : catalogueNames("static-item-specs"))
  {
    EXPECT_NE(staticItems.spec(name), nullptr) << name;
  }
  for (const std::string& name : catalogueNames("formations"))
  {
    EXPECT_NE(formations.layoutByName(name), nullptr) << name;
  }
  for (const std::string& name : catalogueNames("transporter-specs"))
  {
    EXPECT_NE(transporters.findSpec(name), nullptr) << name;
  }
  EXPECT_GT(dataPacks.count(), 0u);

  // The scenarios of the mod's campaigns and scenario packs.
  std::vector<std::string> statePaths;
  std::vector<const Campaign*> campaigns;
  mod.campaigns().appendAll(campaigns);
  for (const Campaign* campaign : campaigns)
  {
    for (std::int32_t i = 0; i < campaign->scenarioCount(); ++i)
    {
      statePaths.push_back(campaign->scenarioStatePathAt(i));
    }
  }
  for (std::uint32_t p = 0; p < mod.scenarioPacks().count(); ++p)
  {
    const ScenarioPack* pack = mod.scenarioPacks().packAt(p);
    for (std::uint32_t i = 0; i < pack->scenarioCount(); ++i)
    {
      statePaths.push_back(pack->statePath(pack->scenarioAt(i)->state));
    }
  }
  EXPECT_FALSE(statePaths.empty());
  for (const std::string& path : statePaths)
  {
    const ScenarioDetails details(path, mod.campaigns());
    EXPECT_FALSE(details.title().empty()) << path;
    EXPECT_GT(details.mapHexCount(), 0) << path;
  }

  EXPECT_THAT(problems(), IsEmpty());
}

} // namespace
} // namespace staticmodel
