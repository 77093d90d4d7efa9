// The art as the drawing service sees it: sprites made at the display scale, frame animations loaded
// from their sheets through the engine's sprite-frame cache, the sheet names, and the freeing of the
// least recently used facing animations with their sheets and textures.
#include "engine/render/Texture2D.h"
#include "engine/render/TextureCache.h"
#include "engine/runtime/memory/Ref.h"
#include "engine/scene/Sprite.h"
#include "engine/scene/SpriteFrame.h"
#include "engine/scene/SpriteFrameCache.h"
#include "game/art/FacingAnimationSet.h"
#include "game/art/FrameAnimation.h"
#include "game/art/FrameAnimationPlayer.h"
#include "game/art/Frames.h"
#include "game/art/ModelResourceManager.h"
#include "game/art/info/ArtInfo.h"
#include "game/scripting/EventManager.h"
#include "game/staticmodel/ModelSpec.h"
#include "tests/engine/runtime/DirectorTestSupport.h"
#include "tests/game/staticmodel/ListsTestSupport.h"
#include "tests/support/LogLines.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <set>
#include <stdexcept>
#include <string>

namespace art
{
namespace
{

using ::testing::ElementsAre;

const std::string kSamplePage = std::string(TARVEL_BUNDLE_DIR) + "/art/sd/general/general.png";

// A format 2 sheet of 24 x 24 frames in a row over page.png, with optional aliases of the first frame.
std::string drawnArtSheet(const std::vector<std::string>& frames, const std::string& alias = std::string())
{
  std::string text =
      R"(<?xml version="1.0" encoding="UTF-8"?><plist version="1.0"><dict><key>frames</key><dict>)";
  int x = 0;
  for (const std::string& frame : frames)
  {
    text += "<key>" + frame + "</key><dict><key>frame</key><string>{{" + std::to_string(x) +
            ",0},{24,24}}</string><key>offset</key><string>{0,0}</string><key>rotated</key><false/>"
            "<key>sourceSize</key><string>{24,24}</string></dict>";
    x += 26;
  }
  text += "</dict><key>metadata</key><dict><key>format</key><integer>2</integer>"
          "<key>textureFileName</key><string>page.png</string></dict></dict></plist>";
  if (!alias.empty())
  {
    // Aliases are read from format 3 sheets only.
    text =
        R"(<?xml version="1.0" encoding="UTF-8"?><plist version="1.0"><dict><key>frames</key><dict><key>)" +
        frames.front() + R"(</key><dict><key>aliases</key><array><string>)" + alias +
        R"(</string></array><key>spriteOffset</key><string>{0,0}</string><key>spriteSize</key><string>{24,24}</string><key>spriteSourceSize</key><string>{24,24}</string><key>textureRect</key><string>{{0,0},{24,24}}</string><key>textureRotated</key><false/></dict></dict><key>metadata</key><dict><key>format</key><integer>3</integer><key>textureFileName</key><string>page.png</string></dict></dict></plist>)";
  }
  return text;
}

class DrawnArt : public testsupport::DirectorFixture
{
protected:
  void SetUp() override
  {
    DirectorFixture::SetUp();
    bundle.emplace();
    (*bundle)->assignSearchDirectories({bundle->path("art/sd/"), bundle->path()});
    pool.emplace("drawn art test");
  }
  void TearDown() override
  {
    world.reset();
    pool.reset();
    engine::SpriteFrameCache::discardSingleton();
    DirectorFixture::TearDown();
    bundle.reset();
  }

  // Writes the art information, then builds the art services over the sprite-frame cache.
  void build(const std::string& animations, ModelResourceManager::Budgets budgets = {})
  {
    bundle->write("data/artinfo.json", R"({"animations": {)" + animations + R"(}, "substitutions": {}})");
    bundle->write("data/models/trooper.json", R"({"basetexturename": "troop",
      "actions": {"Idle": "idle", "Walk": "walk", "Shoot": "fire"}})");
    world.emplace(budgets);
  }
  // The sheet of an animation, by the folder rule, with frames 0 to count - 1 on a copy of a page.
  void writeAnimation(const std::string& animation, int count)
  {
    std::vector<std::string> frames;
    for (int k = 0; k < count; ++k)
    {
      char index[16];
      std::snprintf(index, sizeof index, "%04d", k);
      frames.push_back(animation + index + ".png");
    }
    writeSheet(animation.substr(0, animation.rfind('_')) + "/" + animation.substr(0, animation.size() - 1) +
                   ".plist",
               drawnArtSheet(frames));
  }
  void writeSheet(const std::string& plist, const std::string& text)
  {
    const std::string path = bundle->write("art/sd/" + plist, text);
    const auto page = std::filesystem::path(path).parent_path() / "page.png";
    std::filesystem::copy_file(kSamplePage, page, std::filesystem::copy_options::skip_existing);
  }
  engine::SpriteFrameCache& frameCache() { return *engine::SpriteFrameCache::singleton(); }
  std::size_t textureCount() { return director->readTextureCache()->readTextureCount(); }

  struct World
  {
    explicit World(ModelResourceManager::Budgets budgets) : resources(frameSets, artInfo, &events, budgets)
    {
      frameSets.assignFrameCache(engine::SpriteFrameCache::singleton());
      frameSets.assignUsageClock([this] { return now; });
    }
    ArtInfo artInfo;
    staticmodel::ModelSpecManager specs{artInfo};
    FrameAnimationManager frameSets{artInfo};
    scripting::EventManager events;
    ModelResourceManager resources;
    int64_t now = 1;
    Frames frames{*engine::SpriteFrameCache::singleton(), 2.0f, 1.0f};
  };

  std::optional<staticmodel::testing::TempBundle> bundle;
  std::optional<engine::DeferredReleasePool> pool;
  std::optional<World> world;
};

TEST_F(DrawnArt, TheSpriteMakerFindsMakesAndRequiresFramesAtTheDisplayScale)
{
  build("");
  writeSheet("marks.plist", drawnArtSheet({"mark.png"}, "alias-of-mark.png"));
  frameCache().loadSheet("marks.plist");
  const Frames& frames = world->frames;
  {
    testsupport::LogLines log;
    EXPECT_EQ(frames.findSprite("absent.png"), nullptr);
    EXPECT_TRUE(log.warnings().empty()) << "finding is silent";
    EXPECT_EQ(frames.createSprite("absent.png"), nullptr);
    EXPECT_THAT(log.warnings(), ElementsAre("Missing frame: absent.png"));
  }
  try
  {
    frames.requireSprite("absent.png");
    ADD_FAILURE() << "a missing frame must throw";
  }
  catch (const std::runtime_error& error)
  {
    EXPECT_STREQ(error.what(), "Missing texture absent.png");
  }
  for (const char* name : {"mark.png", "alias-of-mark.png"})
  {
    SCOPED_TRACE(name);
    engine::Sprite* sprite = frames.requireSprite(name);
    ASSERT_NE(sprite, nullptr);
    EXPECT_EQ(sprite->readFrame()->readTexture(), frameCache().lookupFrameNamed("mark.png")->readTexture());
    EXPECT_EQ(sprite->readScaleX(), 2.0f);
    EXPECT_EQ(sprite->readScaleY(), 2.0f);
    EXPECT_EQ(sprite->readScaleZ(), 2.0f);
  }
  EXPECT_EQ(frames.spriteFromFrame(nullptr), nullptr);
  engine::Sprite* empty = frames.createEmptySprite();
  ASSERT_NE(empty, nullptr);
  EXPECT_EQ(empty->readScaleX(), 2.0f);

  engine::Node* node = engine::Node::make();
  node->assignScaleXY(0.5f, 2.0f);
  node->assignScaleZ(3.0f);
  frames.multiplyScale(*node);
  EXPECT_EQ(node->readScaleX(), 1.0f);
  EXPECT_EQ(node->readScaleY(), 4.0f);
  frames.applyScale(*node);
  EXPECT_EQ(node->readScaleX(), 2.0f);
  EXPECT_EQ(node->readScaleY(), 2.0f);
  EXPECT_EQ(node->readScaleZ(), 3.0f) << "z untouched";
  EXPECT_EQ(frames.secondScale(), 1.0f);
}

TEST_F(DrawnArt, AnimationsLoadTheirFramesUpToTheFirstGapAndAreTimedAtThirtyPerSecond)
{
  build(R"("troop_walk-0/": 3)");
  // Frame 0004 is beyond a gap and is not taken.
  writeSheet("troop/troop_walk-0.plist", drawnArtSheet({"troop_walk-0/0000.png", "troop_walk-0/0001.png",
                                                        "troop_walk-0/0002.png", "troop_walk-0/0004.png"}));
  const FrameAnimation* walk = world->frameSets.frameSet("troop_walk-0/");
  ASSERT_NE(walk, nullptr);
  EXPECT_EQ(walk->frameCount(), 3u);
  EXPECT_EQ(walk->getDuration(), 3 * 0.033333335f);
  EXPECT_EQ(walk->frameAt(0), frameCache().lookupFrameNamed("troop_walk-0/0000.png"));
  EXPECT_EQ(walk->frameAt(3), nullptr);
  EXPECT_EQ(walk->frameAt(static_cast<uint32_t>(-1)), nullptr);
  EXPECT_EQ(walk->frameName(12), "troop_walk-0/0012.png");
  EXPECT_EQ(walk->frameName(12345), "troop_walk-0/12345.png");

  const struct
  {
    float time;
    int frame; // -1: none
  } cases[] = {
      {0.0f, 0}, {0.04f, 1}, {walk->getDuration(), 2}, {walk->getDuration() + 0.0334f, -1}, {-0.001f, -1}};
  for (const auto& c : cases)
  {
    SCOPED_TRACE(c.time);
    EXPECT_EQ(walk->frameAtTime(c.time),
              c.frame < 0 ? nullptr : walk->frameAt(static_cast<uint32_t>(c.frame)));
  }
  EXPECT_EQ(walk->memoryEstimate(), 512u * 512u * 4u) << "the first frame's 512 x 512 RGBA page";
}

TEST_F(DrawnArt, FrameSetsAreCachedNullIncludedAndUnloadingDropsSheetAndTexture)
{
  build(R"("troop_walk-0/": 2, "troop_nosheet-0/": 5, "troop_none-0/": 0)");
  writeAnimation("troop_walk-0/", 2);
  const std::size_t framesBefore = frameCache().readFrameCount();

  // Listed, but its sheet has no frames: null, and nothing stays loaded.
  EXPECT_EQ(world->frameSets.frameSet("troop_nosheet-0/"), nullptr);
  EXPECT_EQ(frameCache().readFrameCount(), framesBefore);
  // The null is remembered even once the art appears.
  writeAnimation("troop_nosheet-0/", 2);
  EXPECT_EQ(world->frameSets.frameSet("troop_nosheet-0/"), nullptr);
  EXPECT_EQ(world->frameSets.frameSet("troop_none-0/"), nullptr);
  EXPECT_EQ(frameCache().readFrameCount(), framesBefore);

  const FrameAnimation* walk = world->frameSets.frameSet("troop_walk-0/");
  ASSERT_NE(walk, nullptr);
  EXPECT_EQ(world->frameSets.frameSet("troop_walk-0/"), walk);
  EXPECT_EQ(world->frameSets.frameSet("troop_walk-0"), nullptr) << "the trailing / is part of the name";
  EXPECT_NE(frameCache().lookupFrameNamed("troop_walk-0/0001.png"), nullptr);
  // The frame's end lets go of what the loading owed the pool: only the caches hold the art.
  pool->drain();
  const std::size_t textures = textureCount();

  world->frameSets.unload("troop_walk-0/");
  EXPECT_EQ(frameCache().lookupFrameNamed("troop_walk-0/0001.png"), nullptr);
  EXPECT_EQ(textureCount(), textures - 1);
  EXPECT_EQ(world->frameSets.find("troop_walk-0/"), nullptr);
  world->frameSets.unload("never-asked/");
  const FrameAnimation* again = world->frameSets.frameSet("troop_walk-0/");
  ASSERT_NE(again, nullptr);
  EXPECT_EQ(again->frameCount(), 2u);
  EXPECT_NE(frameCache().lookupFrameNamed("troop_walk-0/0001.png"), nullptr);
}

TEST_F(DrawnArt, SheetNames)
{
  build(R"("troop_standing/": 6, "troop_walk-0/": 4)");
  bundle->write("art/sd/radar-dot.plist", "<plist/>");
  const struct
  {
    const char* animation;
    const char* sheet;
  } cases[] = {{"tank_walk-2/", "tank/tank_walk-2.plist"},
               {"a_b/", "a/a_b.plist"},
               {"big_gun_recoil-0/", "big_gun/big_gun_recoil-0.plist"},
               {"radar-dot/", "radar-dot.plist"},
               {"spinner/", "spinner/spinner.plist"}};
  for (const auto& c : cases)
  {
    EXPECT_EQ(FrameAnimation::sheetName(c.animation), c.sheet) << c.animation;
  }
  std::set<std::string> sheets;
  FrameAnimation::addSheetName(sheets, "spinner/");
  EXPECT_THAT(sheets, ElementsAre("spinner.plist")) << "the folder rule alone";

  // Collecting: only listed names not asked for yet, each sheet once.
  sheets.clear();
  world->frameSets.collectSheet(sheets, "troop_standing/");
  world->frameSets.collectSheet(sheets, "troop_standing/");
  world->frameSets.collectSheet(sheets, "unlisted_standing/");
  EXPECT_THAT(sheets, ElementsAre("troop/troop_standing.plist"));
  world->frameSets.frameSet("troop_walk-0/");
  sheets.clear();
  world->frameSets.collectSheet(sheets, "troop_walk-0/");
  EXPECT_TRUE(sheets.empty()) << "asked for (a null answer) already";
}

TEST_F(DrawnArt, TheFreeingPassKeepsTheNewestWithinTheBudgetAndFreesWhatIsOlder)
{
  const int64_t page = 512 * 512 * 4;
  build(R"("troop_walk-0/": 1, "troop_walk-1/": 1, "troop_walk-2/": 1, "troop_walk-3/": 1,
           "troop_walk-4/": 1, "troop_walk-5/": 1)",
        {page / 2, page * 5 / 2});
  for (int facing = 0; facing < 6; ++facing)
  {
    writeAnimation("troop_walk-" + std::to_string(facing) + "/", 1);
  }
  ModelResource* trooper = world->resources.getResource(world->specs.modelSpec("trooper"));
  FacingAnimationSet& walk = *trooper->actionFrames(staticmodel::ModelSpec::Walk);
  // Facings 0 to 3 used at times 10, 40, 20, 30: the newest three pages are 3 > 2.5 pages, so the one
  // that crosses (time 20) stays and only the oldest (facing 0) goes.
  const int64_t times[] = {10, 40, 20, 30};
  for (int facing = 0; facing < 4; ++facing)
  {
    world->now = times[facing];
    ASSERT_NE(walk.animationForFacing(facing), nullptr);
  }
  {
    testsupport::LogLines log;
    world->resources.freeArt(false);
    EXPECT_THAT(log.at(LOG_LEVEL_INFO), ElementsAre("Freeing 'troop_walk-0/'"));
  }
  EXPECT_EQ(world->frameSets.find("troop_walk-0/"), nullptr);
  EXPECT_NE(world->frameSets.find("troop_walk-2/"), nullptr);
  EXPECT_EQ(frameCache().lookupFrameNamed("troop_walk-0/0000.png"), nullptr);

  // The newest alone is over the low-memory budget: everything older goes, in name order.
  {
    testsupport::LogLines log;
    world->resources.freeArt(true);
    EXPECT_THAT(log.at(LOG_LEVEL_INFO), ElementsAre("Freeing 'troop_walk-2/'", "Freeing 'troop_walk-3/'"));
  }
  EXPECT_NE(world->frameSets.find("troop_walk-1/"), nullptr);
  // A freed facing loads again on its next use.
  world->now = 50;
  ASSERT_NE(walk.animationForFacing(0), nullptr);
  EXPECT_NE(frameCache().lookupFrameNamed("troop_walk-0/0000.png"), nullptr);

  // Within the budget nothing is freed and nothing is logged.
  testsupport::LogLines quiet;
  world->resources.freeArt(false);
  EXPECT_TRUE(quiet.at(LOG_LEVEL_INFO).empty());
}

// The facings of a model share one page. Freeing one facing leaves the page in the texture cache for
// the others and for a sprite still showing the freed facing's frame: the freed facing loads again
// onto the same texture instead of a second copy of the page.
TEST_F(DrawnArt, FreeingAFacingKeepsTheModelsSharedPage)
{
  build(R"("troop_walk-0/": 1, "troop_walk-1/": 1)", {0, 0});
  writeAnimation("troop_walk-0/", 1);
  writeAnimation("troop_walk-1/", 1);
  FacingAnimationSet& walk = *world->resources.getResource(world->specs.modelSpec("trooper"))
                                  ->actionFrames(staticmodel::ModelSpec::Walk);
  world->now = 1;
  ASSERT_NE(walk.animationForFacing(0), nullptr);
  world->now = 2;
  ASSERT_NE(walk.animationForFacing(1), nullptr);
  engine::SpriteFrame* shown = frameCache().lookupFrameNamed("troop_walk-0/0000.png");
  ASSERT_NE(shown, nullptr);
  engine::Texture2D* page = shown->readTexture();
  ASSERT_EQ(frameCache().lookupFrameNamed("troop_walk-1/0000.png")->readTexture(), page);
  engine::Sprite* sprite = world->frames.createEmptySprite();
  sprite->addReference();
  sprite->assignFrame(shown);
  pool->drain();
  const std::size_t textures = textureCount();

  world->resources.freeArt(false);
  ASSERT_EQ(world->frameSets.find("troop_walk-0/"), nullptr) << "the older facing is freed";
  EXPECT_EQ(textureCount(), textures);
  EXPECT_EQ(sprite->readFrame()->readTexture(), page);
  EXPECT_EQ(sprite->readTexture(), page);
  EXPECT_GT(page->sizeInPixels().width, 0.0f) << "the page the sprite draws is alive";
  world->now = 3;
  ASSERT_NE(walk.animationForFacing(0), nullptr);
  EXPECT_EQ(frameCache().lookupFrameNamed("troop_walk-0/0000.png")->readTexture(), page)
      << "loaded again onto the page still in the cache";
  EXPECT_EQ(textureCount(), textures);
  sprite->dropReference();
}

// An effect that names a model's facing (an impact playing the trooper's walk) takes the same
// animation from the cache as the model does, and its player holds it while it plays. Freeing the
// model art keeps that animation, which the player goes on drawing from, and frees what only the
// model held.
TEST_F(DrawnArt, FreeingModelArtKeepsAFacingThatAnEffectAlsoPlays)
{
  build(R"("troop_walk-0/": 2, "troop_walk-1/": 2, "troop_walk-2/": 2)", {0, 0});
  for (int facing = 0; facing < 3; ++facing)
  {
    writeAnimation("troop_walk-" + std::to_string(facing) + "/", 2);
  }
  FacingAnimationSet& walk = *world->resources.getResource(world->specs.modelSpec("trooper"))
                                  ->actionFrames(staticmodel::ModelSpec::Walk);
  // Used by the model oldest first: facing 2, then 0, then 1.
  for (const int facing : {2, 0, 1})
  {
    ++world->now;
    ASSERT_NE(walk.animationForFacing(facing), nullptr);
  }
  engine::Sprite* sprite = world->frames.createEmptySprite();
  sprite->addReference();
  FrameAnimationPlayer effect(*sprite);
  effect.start(world->frameSets.frameSet("troop_walk-0/"), engine::Vector2F(10.0f, 10.0f));
  ASSERT_TRUE(effect.advance(1.0f / 6.0f));

  world->resources.freeArt(false);
  // The player draws on from the animation it holds: two frames at 30 per second, a tenth of each
  // step, so frame 1 shows on the third step.
  ASSERT_TRUE(effect.advance(1.0f / 6.0f));
  ASSERT_TRUE(effect.advance(1.0f / 6.0f));
  const FrameAnimation* played = world->frameSets.find("troop_walk-0/");
  ASSERT_NE(played, nullptr) << "the effect plays it";
  EXPECT_EQ(sprite->readFrame(), played->frameAt(1));
  EXPECT_EQ(world->frameSets.find("troop_walk-2/"), nullptr) << "only the model held it";
  // The model's own use of the facing goes on from the same animation.
  EXPECT_EQ(walk.animationForFacing(0), played);
  sprite->dropReference();
}

TEST_F(DrawnArt, EveryEighthCompletedActionRunsAFreeingPass)
{
  build(R"("troop_walk-0/": 1, "troop_walk-1/": 1)", {0, 0});
  writeAnimation("troop_walk-0/", 1);
  writeAnimation("troop_walk-1/", 1);
  FacingAnimationSet& walk = *world->resources.getResource(world->specs.modelSpec("trooper"))
                                  ->actionFrames(staticmodel::ModelSpec::Walk);
  for (int round = 0; round < 2; ++round)
  {
    SCOPED_TRACE(round);
    world->now = 2 * round + 1;
    walk.animationForFacing(0);
    world->now = 2 * round + 2;
    walk.animationForFacing(1);
    for (int i = 0; i < 7; ++i)
    {
      world->events.raise(scripting::EventData(scripting::events::ActionCompleted));
    }
    EXPECT_NE(world->frameSets.find("troop_walk-0/"), nullptr) << "not on the seventh";
    world->events.raise(scripting::EventData(scripting::events::ActionCompleted));
    EXPECT_EQ(world->frameSets.find("troop_walk-0/"), nullptr) << "on the eighth";
    EXPECT_NE(world->frameSets.find("troop_walk-1/"), nullptr);
  }
}

TEST_F(DrawnArt, MissingFacingArtIsLoggedOnEveryIndexedLookupAndNeverOnTimedOnes)
{
  build(R"("troop_walk-0/": 2, "troop_walk-1/": 2)");
  writeAnimation("troop_walk-1/", 2);
  FacingAnimationSet walk("troop", "walk", world->frameSets, world->artInfo);
  testsupport::LogLines log;
  // With two facings, right selects facing 0 and left facing 1.
  EXPECT_EQ(walk.frameAtIndex(1, 0, 0), nullptr);
  EXPECT_EQ(walk.frameAtIndex(1, 0, 1), nullptr);
  EXPECT_EQ(walk.frameAtTime(1, 0, 0.0f), nullptr);
  EXPECT_THAT(log.warnings(), ElementsAre("Missing frame animation art files: 'troop_walk-0/'",
                                          "Missing frame animation art files: 'troop_walk-0/'"));
  engine::SpriteFrame* shown = walk.frameAtIndex(-1, 0, 1);
  EXPECT_EQ(shown, frameCache().lookupFrameNamed("troop_walk-1/0001.png"));
  EXPECT_NE(shown, nullptr);
  EXPECT_EQ(walk.frameAtTime(-1, 0, 0.04f), frameCache().lookupFrameNamed("troop_walk-1/0001.png"));
}

// The sample mod draws every model from sheets whose frame counts are the ones the art information
// records, so a drawn game times its actions exactly as a headless one.
TEST_F(DrawnArt, EverySampleModelLoadsAllItsFramesFromItsSheets)
{
  const std::string root = std::string(TARVEL_BUNDLE_DIR) + "/";
  testsupport::ScopedEnv bundleDir{"BUNDLE_DIR", root};
  (*bundle)->assignSearchDirectories({root + "art/sd/", root + "art/", root});
  testsupport::LogLines log;
  ArtInfo artInfo;
  staticmodel::ModelSpecManager specs{artInfo};
  FrameAnimationManager frameSets{artInfo};
  frameSets.assignFrameCache(&frameCache());
  ModelResourceManager resources{frameSets, artInfo};
  int animations = 0;
  for (const auto& file : std::filesystem::directory_iterator(root + "data/models"))
  {
    const std::string name = file.path().stem().string();
    ModelResource* model = resources.getResource(specs.modelSpec(name));
    ASSERT_NE(model, nullptr) << name;
    const std::string& base = model->modelSpec().getBaseTextureName();
    ASSERT_NE(model->standingFrames(), nullptr) << name;
    EXPECT_EQ(model->standingFrames()->frameCount(), artInfo.frameCount(base + "_standing/")) << name;
    for (int32_t action = 0; action < static_cast<int32_t>(staticmodel::ModelSpec::kActionCount); ++action)
    {
      FacingAnimationSet* set = model->actionFrames(action);
      for (int32_t facing = 0; set != nullptr && facing < static_cast<int32_t>(set->facingCount()); ++facing)
      {
        const FrameAnimation* animation = set->animationForFacing(facing);
        ASSERT_NE(animation, nullptr) << name << " " << action << " " << facing;
        EXPECT_EQ(animation->frameCount(), artInfo.frameCount(animation->name())) << animation->name();
        ++animations;
      }
    }
  }
  EXPECT_GT(animations, 100);
  EXPECT_TRUE(log.warnings().empty());
}

} // namespace
} // namespace art
