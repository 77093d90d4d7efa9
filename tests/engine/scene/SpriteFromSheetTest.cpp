// Sprites made and changed through the sprite-frame cache and the texture cache: frame names, image
// files and animation frames.
#include "engine/render/Texture2D.h"
#include "engine/scene/AnimationCache.h"
#include "engine/scene/Sprite.h"
#include "engine/scene/SpriteFrame.h"
#include "tests/engine/scene/SpriteSheetTestSupport.h"

#include <gtest/gtest.h>

namespace
{

using namespace engine;

// Adds nothing to the sheet fixture; it gives these tests their own suite name.
class SpriteFromSheet : public spritesheettest::SheetFixture
{
};

TEST_F(SpriteFromSheet, FrameNamesAndFilesBecomeSpritesAndMissingNamesLeaveThemAlone)
{
  // Frame names resolve only once the sheet is in the cache, so this comes before the first sprite
  // is made.
  cache()->loadSheet("format2.plist");
  Sprite* sprite = Sprite::makeFromFrameName("river.png");
  ASSERT_NE(sprite, nullptr);
  EXPECT_EQ(sprite->readFrame(), cache()->lookupFrameNamed("river.png"));
  EXPECT_TRUE(sprite->readRect().nearlyEqual(Box2F(40, 0, 20, 10)));
  EXPECT_FALSE(sprite->isRectRotated());

  sprite->assignFrameNamed("hill.png");
  EXPECT_EQ(sprite->readFrame(), cache()->lookupFrameNamed("hill.png"));
  EXPECT_TRUE(sprite->isRectRotated());
  // Changing the frame also resizes the sprite to suit the new frame.
  EXPECT_TRUE(sprite->readContentExtent().nearlyEqual(Extent2F(34, 44)));

  // A name the cache does not hold, or an empty one, changes nothing.
  sprite->assignFrameNamed("no_such_frame.png");
  sprite->assignFrameNamed("");
  EXPECT_EQ(sprite->readFrame(), cache()->lookupFrameNamed("hill.png"));

  // Made with new rather than a factory, so the test owns the reference and drops it below.
  auto* named = new Sprite();
  EXPECT_TRUE(named->prepareFromFrameName("river.png"));
  EXPECT_EQ(named->readFileName(), "river.png");
  // The kind tells where the name came from: 1 for a frame name here, 0 for an image file further
  // down.
  EXPECT_EQ(named->readFileKind(), 1);
  EXPECT_FALSE(named->prepareFromFrameName("no_such_frame.png"));
  named->dropReference();

  Sprite* fromFile = Sprite::makeFromFile("page.png");
  ASSERT_NE(fromFile, nullptr);
  EXPECT_TRUE(fromFile->readRect().nearlyEqual(Box2F(0, 0, 64, 64)));
  EXPECT_EQ(fromFile->readFileName(), "page.png");
  EXPECT_EQ(fromFile->readFileKind(), 0);
  // Starts without a texture, to show that an existing sprite can be prepared again from part of a
  // file.
  Sprite* part = Sprite::makeFromTexture(nullptr);
  ASSERT_TRUE(part->prepareFromFileRect("page.png", Box2F(8, 8, 16, 16)));
  EXPECT_TRUE(part->readRect().nearlyEqual(Box2F(8, 8, 16, 16)));
}

TEST_F(SpriteFromSheet, AnimationFramesComeFromTheAnimationCache)
{
  // An earlier test in the same process may have created the singleton, which would spoil the
  // check that an empty name does not create it.
  AnimationCache::discardSingleton();
  cache()->loadSheet("format2.plist");
  Sprite* sprite = Sprite::makeFromFrameName("river.png");
  sprite->assignFrameFromAnimation("", 0);
  EXPECT_FALSE(AnimationCache::exists()) << "an empty name does not make the cache";
  // A name that is not empty does create the cache, even though the lookup then finds no such
  // animation and the sprite keeps its frame.
  sprite->assignFrameFromAnimation("walk", 0);
  EXPECT_TRUE(AnimationCache::exists());
  EXPECT_EQ(sprite->readFrame(), cache()->lookupFrameNamed("river.png"))
      << "an unknown animation changes nothing";
  // Removes the cache this test caused to exist, so that later tests do not inherit it.
  AnimationCache::discardSingleton();
}

} // namespace
