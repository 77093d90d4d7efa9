// Sprite sheets named by armature data: their frames are loaded into the sprite-frame cache and kept
// alive until the data that named them is unloaded.
#include "engine/editor/armature/SheetFrameKeeper.h"

#include "engine/editor/armature/ArmatureDataManager.h"
#include "engine/scene/SpriteFrame.h"
#include "tests/engine/scene/SpriteSheetTestSupport.h"

#include <gtest/gtest.h>

namespace
{

using namespace editor;

class SheetFrameKeeperTest : public spritesheettest::SheetFixture
{
};

TEST_F(SheetFrameKeeperTest, KeepingASheetTwiceHoldsOneReferencePerFrameUntilItIsUnloaded)
{
  SheetFrameKeeper* keeper = SheetFrameKeeper::singleton();
  keeper->loadSheet("format2.plist", "page.png");
  pool->drain();
  engine::SpriteFrame* hill = cache()->lookupFrameNamed("hill.png");
  ASSERT_NE(hill, nullptr);
  ASSERT_NE(cache()->lookupFrameNamed("river.png"), nullptr);
  EXPECT_EQ(hill->readReferenceCount(), 2u);
  keeper->keepFramesOfSheet("format2.plist");
  EXPECT_EQ(hill->readReferenceCount(), 2u);

  // The cache's and the keeper's references; ours keeps the frame observable after both go.
  hill->addReference();
  keeper->unloadSheet("format2.plist");
  EXPECT_EQ(cache()->lookupFrameNamed("hill.png"), nullptr);
  EXPECT_EQ(hill->readReferenceCount(), 1u);
  hill->dropReference();
  // A sheet that was never kept unloads without touching anything else.
  keeper->unloadSheet("format2.plist");
}

TEST_F(SheetFrameKeeperTest, UnloadingAnArmatureFileUnloadsTheSheetsItNamed)
{
  ArmatureDataManager* manager = ArmatureDataManager::singleton();
  manager->addSpriteSheet("format2.plist", "page.png", "soldier.json");
  pool->drain();
  EXPECT_EQ(manager->fileRecord("soldier.json").plistFiles, std::vector<std::string>{"format2.plist"});
  engine::SpriteFrame* river = cache()->lookupFrameNamed("river.png");
  ASSERT_NE(river, nullptr);
  river->addReference();
  manager->unloadFile("soldier.json");
  EXPECT_EQ(cache()->lookupFrameNamed("river.png"), nullptr);
  EXPECT_EQ(river->readReferenceCount(), 1u);
  river->dropReference();
}

} // namespace
