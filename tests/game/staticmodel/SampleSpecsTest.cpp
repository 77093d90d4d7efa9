// The catalogue files of the bundled sample mod are read without a single warning.
#include "game/art/info/ArtInfo.h"
#include "game/staticmodel/FormationLayout.h"
#include "game/staticmodel/ModelSpec.h"
#include "game/staticmodel/SideSpecList.h"
#include "game/staticmodel/StaticItemSpec.h"
#include "game/staticmodel/TransporterSpec.h"
#include "game/staticmodel/WeaponSpecManager.h"
#include "game/utils/Paths.h"
#include "tests/game/staticmodel/ListsTestSupport.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace staticmodel
{
namespace
{

using testing::LogCapture;
using testing::ScopedEnv;
using testing::SharedFiles;

class SampleBundle
{
public:
  // root() is static, so the initialiser list can call it before any member exists. The search
  // path holds only the bundle root, so relative "data/..." names resolve there.
  SampleBundle() : bundle_("BUNDLE_DIR", root()) { files_->assignSearchDirectories({root()}); }
  static std::string root() { return std::string(TARVEL_BUNDLE_DIR) + "/"; }

  // The names of the .json files of a data folder.
  static std::vector<std::string> names(const std::string& folder)
  {
    std::vector<std::string> found;
    for (const auto& entry : z2d::utils::listDirectory(root() + "data/" + folder))
    {
      // The size test keeps out a file called just ".json", which would leave an empty name once
      // the suffix is cut. "supply-wagon.json" has 17 characters, so the first 12 are kept:
      // "supply-wagon".
      if (!entry.isDirectory && entry.name.size() > 5 && entry.name.ends_with(".json"))
      {
        found.push_back(entry.name.substr(0, entry.name.size() - 5));
      }
    }
    return found;
  }

private:
  // The bundle is set first: the file service searches it as its default root.
  ScopedEnv bundle_;
  SharedFiles files_;
};

TEST(SampleSpecs, EveryCatalogueFileReadsCleanly)
{
  // Capturing starts before the bundle and the lists are built, so that warnings from their
  // constructors also reach the check at the end.
  LogCapture log;
  SampleBundle bundle;

  SideSpecList sides;
  ASSERT_NE(sides.getSideSpec("fr"), nullptr);
  ASSERT_NE(sides.getSideSpec("br"), nullptr);
  // Comparing pointers shows that the lookup by name and the one by code give the same spec
  // object, not two equal ones.
  EXPECT_EQ(sides.findByDisplayName("Britain"), sides.getSideSpec("br"));

  WeaponSpecManager weapons;
  const std::vector<std::string> weaponNames = weapons.weaponNames();
  EXPECT_GE(weaponNames.size(), 6u);
  int ranged = 0;
  int close = 0;
  for (const std::string& name : weaponNames)
  {
    SCOPED_TRACE(name);
    const RangedWeaponSpec* rangedSpec = weapons.rangedWeaponSpecQuiet(name);
    const CloseWeaponSpec* closeSpec = weapons.closeWeaponSpec(name);
    EXPECT_TRUE(rangedSpec != nullptr || closeSpec != nullptr);
    // The comparison adds 0 or 1. A name with both a ranged and a close spec therefore counts in
    // both totals.
    ranged += rangedSpec != nullptr;
    close += closeSpec != nullptr;
    if (rangedSpec != nullptr)
    {
      EXPECT_TRUE(rangedSpec->hasEffectiveRange());
      EXPECT_NE(rangedSpec->defaultAttack(), nullptr);
    }
  }
  EXPECT_GE(ranged, 3);
  EXPECT_GE(close, 3);

  const art::ArtInfo artInfo;
  ASSERT_NE(artInfo.defaultSubstitutionSet(), nullptr);
  ModelSpecManager models(artInfo);
  for (const std::string& name : SampleBundle::names("models"))
  {
    SCOPED_TRACE(name);
    const ModelSpec* model = models.modelSpec(name);
    // The lines below dereference the model, so a null one must stop here. ASSERT ends the whole
    // test, not just this pass of the loop.
    ASSERT_NE(model, nullptr);
    EXPECT_FALSE(model->getBaseTextureName().empty());
    // Every action the model names is recorded, so it can be drawn.
    for (int32_t action = 0; action < 8; ++action)
    {
      // An action the model doesn't name comes back empty and is skipped. For a named one the
      // folder is joined from its parts: base "cart" and action "walk" would look up
      // "cart_walk-0/", which must hold at least one frame.
      if (!model->getAction(action).empty())
      {
        EXPECT_GT(artInfo.frameCount(model->getBaseTextureName() + "_" + model->getAction(action) + "-0/"),
                  0u)
            << model->getAction(action);
      }
    }
  }
  EXPECT_GT(models.modelSpec("supply-wagon")->getDoorOpenDuration(), 0.0f);

  const TransporterSpecManager transporters;
  for (const std::string& name : SampleBundle::names("transporter-specs"))
  {
    ASSERT_NE(transporters.findSpec(name), nullptr) << name;
    EXPECT_GT(transporters.findSpec(name)->capacity, 0) << name;
  }

  StaticItemSpecManager items;
  for (const std::string& name : SampleBundle::names("static-item-specs"))
  {
    EXPECT_NE(items.spec(name), nullptr) << name;
  }

  FormationLayoutManager formations;
  for (const std::string& name : SampleBundle::names("formations"))
  {
    ASSERT_NE(formations.layoutByName(name), nullptr) << name;
    EXPECT_FALSE(formations.layoutByName(name)->figures().empty()) << name;
  }

  // This stays last because the managers also read files during the loops above. front() runs only
  // when the check fails, so it isn't called on an empty list.
  EXPECT_TRUE(log.warnings().empty()) << log.warnings().front();
}

} // namespace
} // namespace staticmodel
