/*
 * Checks how model art is found by name, from the bundle's animation list up to a whole model.
 * ArtInfo holds the listed animations, FrameAnimationManager hands them out by name,
 * FacingAnimationSet gathers the numbered facings of one action, and ModelResource picks a set by
 * action index. ModelResourceManager lets specs with the same base texture share a resource. The
 * tests before the last build an ArtWorld from a few animation entries and query one of these
 * levels; the last runs the same chain over the sample mod. In both setups the files must be in
 * place before ArtInfo is constructed.
 */
#include "game/art/ModelResource.h"
#include "game/art/FacingAnimationSet.h"
#include "game/art/FrameAnimation.h"
#include "game/art/ModelResourceManager.h"
#include "game/art/info/ArtInfo.h"
#include "game/staticmodel/ModelSpec.h"
#include "tests/game/staticmodel/ListsTestSupport.h"
#include "tests/support/LogLines.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>

namespace art
{
namespace
{

using staticmodel::testing::TempBundle;
using ::testing::ElementsAre;

// A private bundle holding an art information file and the model "trooper" (base "troop").
class ArtWorld
{
public:
  explicit ArtWorld(const std::string& animations) : written(writeFiles(bundle, animations)) {}

  // Dereferences without a check, so it relies on the "trooper" spec that writeFiles puts in the
  // bundle.
  ModelResource& trooper() { return *resources.getResource(specs.modelSpec("trooper")); }

  // The files are written before the art information reads them.
  static bool writeFiles(const TempBundle& bundle, const std::string& animations)
  {
    // The argument is pasted in as raw JSON members: "troop_walk-0/": 12 lists an animation of 12
    // frames.
    bundle.write("data/artinfo.json", R"({"animations": {)" + animations + R"(}, "substitutions": {}})");
    // Shoot maps to "fire", so action and art names differ; Melee is empty and Death is left out,
    // which gives the two ways of having no action name.
    bundle.write("data/models/trooper.json", R"({"basetexturename": "troop", "shoot-attack-time": 4,
      "actions": {"Idle": "idle", "Walk": "walk", "Shoot": "fire", "Melee": "", "Reload": "reload"}})");
    bundle.write("data/models/twin.json", R"({"basetexturename": "troop"})");
    return true;
  }

  // Members are initialised in this order: the bundle exists before writeFiles uses it, and
  // artInfo is constructed after the files are written. Moving written below artInfo would break
  // that.
  TempBundle bundle;
  bool written;
  ArtInfo artInfo;
  staticmodel::ModelSpecManager specs{artInfo};
  FrameAnimationManager frameSets{artInfo};
  ModelResourceManager resources{frameSets, artInfo};
};

TEST(FrameAnimationManager, HandsOutListedAnimationsAndRemembersMissingOnes)
{
  ArtWorld world(R"("troop_walk-0/": 12, "troop_empty-0/": 0)");
  const FrameAnimation* walk = world.frameSets.frameSet("troop_walk-0/");
  ASSERT_NE(walk, nullptr);
  EXPECT_EQ(walk->name(), "troop_walk-0/");
  EXPECT_EQ(walk->frameCount(), 12u);
  EXPECT_FLOAT_EQ(walk->getDuration(), 12 * 0.033333335f);
  EXPECT_EQ(world.frameSets.frameSet("troop_walk-0/"), walk);
  // An animation listed with zero frames is treated like one that is not listed at all.
  EXPECT_EQ(world.frameSets.frameSet("troop_empty-0/"), nullptr);
  EXPECT_EQ(world.frameSets.frameSet("unknown/"), nullptr);
}

TEST(FacingAnimationSet, TimesEveryFacingAsFacingZeroAndWarnsForEachThatDiffers)
{
  testsupport::LogLines log;
  ArtWorld world(R"("troop_walk-0/": 8, "troop_walk-1/": 8, "troop_walk-2/": 8, "troop_walk-3/": 7,
                    "troop_walk-4/": 8, "troop_walk-5/": 8, "troop_walk-7/": 8)");
  FacingAnimationSet set("troop", "walk", world.frameSets, world.artInfo);
  // Facing 6 is missing, so facing 7 is never reached.
  EXPECT_EQ(set.facingCount(), 6u);
  // Count and duration come from facing 0 alone, so the 7 frames of facing 3 change neither: 8 *
  // 0.033333335 is about 0.267.
  EXPECT_EQ(set.frameCount(), 8);
  EXPECT_FLOAT_EQ(set.getDuration(), 8 * 0.033333335f);
  EXPECT_THAT(log.warnings(),
              ElementsAre("Model troop, action walk: facing 0 had 8 frames, but facing 3 has 7 frames"));
  // The differing facing is still handed out with its own 7 frames; the mismatch costs a warning,
  // not the facing.
  ASSERT_NE(set.animationForFacing(3), nullptr);
  EXPECT_EQ(set.animationForFacing(3)->frameCount(), 7u);
  EXPECT_EQ(set.animationForFacing(6), nullptr);
  EXPECT_EQ(set.animationForFacing(-1), nullptr);

  // With no facing 0 to take the timing from, the set reports zeros.
  FacingAnimationSet none("troop", "swim", world.frameSets, world.artInfo);
  EXPECT_EQ(none.facingCount(), 0u);
  EXPECT_EQ(none.frameCount(), 0);
  EXPECT_EQ(none.getDuration(), 0.0f);
}

TEST(FacingAnimationSet, DirectionsSelectFacingsClockwiseFromSixtyDegrees)
{
  // The facing is the clockwise angle from 60 degrees divided by the width of one facing. With 6
  // facings of 60 degrees, (-1, 0) lies at 180 degrees, which is 240 clockwise from 60, so facing
  // 4. With 12 facings of 30 degrees, (0, 1) is 330 clockwise, so facing 11. Zero facings give -1.
  const struct
  {
    float x, y;
    int32_t facings;
    int32_t facing;
  } cases[] = {{1, 0, 6, 1},          {0.5f, 0.866f, 6, 0},  {-1, 0, 6, 4},  {-0.5f, -0.866f, 6, 3},
               {0.5f, -0.866f, 6, 2}, {-0.5f, 0.866f, 6, 5}, {0, 1, 12, 11}, {1, 0, 12, 2},
               {0.5f, 0.866f, 12, 0}, {1, 0, 1, 0},          {1, 0, 0, -1}};
  for (const auto& c : cases)
  {
    EXPECT_EQ(FacingAnimationSet::facingOfDirection(c.x, c.y, c.facings), c.facing)
        << c.x << ", " << c.y << " of " << c.facings;
  }
  ArtWorld world(R"("troop_walk-0/": 2, "troop_walk-1/": 2, "troop_walk-2/": 2, "troop_walk-3/": 2,
                    "troop_walk-4/": 2, "troop_walk-5/": 2, "troop_swim-0/": 1)");
  FacingAnimationSet walk("troop", "walk", world.frameSets, world.artInfo);
  EXPECT_EQ(walk.animationName(-1, 0), "troop_walk-4/");
  FacingAnimationSet none("troop", "fly", world.frameSets, world.artInfo);
  // Without facings there is no facing index to build a name from, so the name is empty and the
  // frame null.
  EXPECT_EQ(none.animationName(1, 0), "");
  EXPECT_EQ(none.frameAtIndex(1, 0, 0), nullptr);
}

TEST(FacingAnimationSet, UsageKeepsTheLatestTimePerNameAndFreedFacingsAreFetchedAgain)
{
  ArtWorld world(R"("troop_walk-0/": 2, "troop_walk-1/": 2)");
  int64_t now = 100;
  // The clock reads now by reference, so assigning now sets the time of the following fetches.
  world.frameSets.assignUsageClock([&now] { return now; });
  FacingAnimationSet first("troop", "walk", world.frameSets, world.artInfo);
  FacingAnimationSet second("troop", "walk", world.frameSets, world.artInfo);
  first.animationForFacing(0);
  now = 300;
  second.animationForFacing(0);
  now = 200;
  first.animationForFacing(1);
  std::map<std::string, int64_t> usage;
  // second is collected first on purpose: first fetched facing 0 at 100, and merging it afterwards
  // must not lower the 300 already in the map.
  second.collectUsage(usage);
  first.collectUsage(usage);
  EXPECT_EQ(usage, (std::map<std::string, int64_t>{{"troop_walk-0/", 300}, {"troop_walk-1/", 200}}));

  // A dropped facing no longer reports usage, but asking for it again fetches it anew through the
  // manager.
  first.dropFreed({"troop_walk-0/"});
  usage.clear();
  first.collectUsage(usage);
  EXPECT_EQ(usage, (std::map<std::string, int64_t>{{"troop_walk-1/", 200}}));
  EXPECT_NE(first.animationForFacing(0), nullptr);
}

TEST(ModelResource, ActionSetsFollowTheSpecsActionNames)
{
  ArtWorld world(R"("troop_walk-0/": 12, "troop_fire-0/": 18, "troop_idle-0/": 5)");
  ModelResource& model = world.trooper();
  // The index leads to the spec's action name and from there to the art: Shoot, "fire",
  // "troop_fire-0/", 18 frames.
  ASSERT_NE(model.actionFrames(staticmodel::ModelSpec::Shoot), nullptr);
  EXPECT_EQ(model.actionFrames(staticmodel::ModelSpec::Shoot)->frameCount(), 18);
  EXPECT_EQ(model.actionFrames(staticmodel::ModelSpec::Walk)->frameCount(), 12);
  // Built once and kept.
  EXPECT_EQ(model.actionFrames(staticmodel::ModelSpec::Walk),
            model.actionFrames(staticmodel::ModelSpec::Walk));
  // An empty or absent action name has no set; so has an index out of range.
  EXPECT_EQ(model.actionFrames(staticmodel::ModelSpec::Melee), nullptr);
  EXPECT_EQ(model.actionFrames(staticmodel::ModelSpec::Death), nullptr);
  EXPECT_EQ(model.actionFrames(-1), nullptr);
  EXPECT_EQ(model.actionFrames(8), nullptr);
  EXPECT_EQ(model.actionFrames(staticmodel::ModelSpec::Idle)->facingCount(), 1u);
  // A named action without art has a set with no facings.
  ASSERT_NE(model.actionFrames(staticmodel::ModelSpec::Reload), nullptr);
  EXPECT_EQ(model.actionFrames(staticmodel::ModelSpec::Reload)->facingCount(), 0u);
  EXPECT_EQ(model.actionFrames(staticmodel::ModelSpec::Reload)->getDuration(), 0.0f);
}

TEST(ModelResource, StandingFramesCountTheFacingsAndAreMissedOnlyOnce)
{
  {
    // Standing art is a single animation without a facing number. The block destroys this world
    // before the next one is built, and the log starts only after it.
    ArtWorld world(R"("troop_standing/": 12)");
    ASSERT_NE(world.trooper().standingFrames(), nullptr);
    EXPECT_EQ(world.trooper().standingFrames()->frameCount(), 12u);
  }
  testsupport::LogLines log;
  ArtWorld world(R"("troop_walk-0/": 12)");
  EXPECT_EQ(world.trooper().standingFrames(), nullptr);
  // The second miss must add no warning, which works because both calls reach the same resource
  // and it remembers the failed lookup.
  EXPECT_EQ(world.trooper().standingFrames(), nullptr);
  EXPECT_THAT(log.warnings(), ElementsAre("Missing standing frames for model spec trooper (looked for "
                                          "'troop_standing/')"));
}

TEST(ModelResourceManager, SpecsWithOneBaseTextureShareTheResourceOfTheFirstAsker)
{
  ArtWorld world(R"("troop_standing/": 6)");
  const staticmodel::ModelSpec* twin = world.specs.modelSpec("twin");
  const staticmodel::ModelSpec* trooper = world.specs.modelSpec("trooper");
  // twin asks first, so the shared resource keeps twin's spec. A caller that got it through
  // trooper must not expect modelSpec() to return trooper.
  ModelResource* resource = world.resources.getResource(twin);
  ASSERT_NE(resource, nullptr);
  EXPECT_EQ(&resource->modelSpec(), twin);
  EXPECT_EQ(world.resources.getResource(trooper), resource);
  EXPECT_EQ(&world.resources.getResource(trooper)->modelSpec(), twin);
  EXPECT_EQ(world.resources.getResource(nullptr), nullptr);
}

// Every model of the sample mod has standing frames and frames for every action it names.
TEST(SampleModArt, EveryModelHasStandingFramesAndFramesForItsActions)
{
  testsupport::LogLines log;
  const std::string root = std::string(TARVEL_BUNDLE_DIR) + "/";
  // The folder settings come before ArtInfo, which is constructed against the sample mod's files.
  z2d::utils::testing::ScopedEnv bundleDir{"BUNDLE_DIR", root};
  z2d::utils::testing::SharedFiles files;
  files->assignSearchDirectories({root});
  ArtInfo artInfo;
  staticmodel::ModelSpecManager specs{artInfo};
  FrameAnimationManager frameSets{artInfo};
  ModelResourceManager resources{frameSets, artInfo};
  int models = 0;
  for (const auto& file : std::filesystem::directory_iterator(root + "data/models"))
  {
    // The file name without its extension is the spec name.
    const std::string name = file.path().stem().string();
    ModelResource* model = resources.getResource(specs.modelSpec(name));
    ASSERT_NE(model, nullptr) << name;
    ++models;
    ASSERT_NE(model->standingFrames(), nullptr) << name;
    EXPECT_GT(model->standingFrames()->frameCount(), 0u) << name;
    for (int32_t action = 0; action < static_cast<int32_t>(staticmodel::ModelSpec::kActionCount); ++action)
    {
      // Unnamed actions have a null set by design, so they are skipped before the check for one.
      if (model->modelSpec().getAction(action).empty())
      {
        continue;
      }
      FacingAnimationSet* set = model->actionFrames(action);
      ASSERT_NE(set, nullptr) << name << " " << action;
      EXPECT_GT(set->frameCount(), 0) << name << " action " << action;
      // One facing per standing frame.
      EXPECT_EQ(set->facingCount(), model->standingFrames()->frameCount()) << name << " action " << action;
    }
  }
  // An empty folder would let the loop pass without checking anything.
  EXPECT_GT(models, 0);
  // This also proves that the facings of each set agree in frame count, since a difference logs a
  // warning.
  EXPECT_TRUE(log.warnings().empty());
}

} // namespace
} // namespace art
