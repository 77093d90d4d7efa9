/*
 * Checks that the animation cache is made on first request, starts empty and can be discarded, and
 * that an animation keeps its sprite frames in order and alive. The second test makes its objects
 * inside a deferred release pool, takes its own references before the pool closes, and reads
 * frames and reference counts afterwards.
 */
#include "engine/scene/AnimationCache.h"
#include "engine/runtime/memory/Ref.h"
#include "engine/scene/Animation.h"
#include "engine/scene/SpriteFrame.h"

#include <gtest/gtest.h>

namespace engine
{
namespace
{

TEST(AnimationCacheTest, TheCacheIsMadeOnceAndIsEmpty)
{
  AnimationCache::discardSingleton(); // before any use: nothing happens
  EXPECT_FALSE(AnimationCache::exists());
  AnimationCache* cache = AnimationCache::singleton();
  ASSERT_NE(cache, nullptr);
  EXPECT_TRUE(AnimationCache::exists());
  EXPECT_EQ(AnimationCache::singleton(), cache);
  for (const char* name : {"", "walk", "fire"})
  {
    EXPECT_EQ(cache->lookupAnimationNamed(name), nullptr) << name;
  }
  AnimationCache::discardSingleton();
  EXPECT_FALSE(AnimationCache::exists());
}

TEST(AnimationTest, FramesHoldTheirSpriteFramesInOrder)
{
  SpriteFrame* first = nullptr;
  SpriteFrame* second = nullptr;
  Animation* animation = nullptr;
  {
    DeferredReleasePool pool("animation");
    first = SpriteFrame::makeFromTextureRect(nullptr, Box2F(0, 0, 4, 4), false, Vector2F(), Extent2F(4, 4));
    second = SpriteFrame::makeFromTextureRect(nullptr, Box2F(4, 0, 4, 4), false, Vector2F(), Extent2F(4, 4));
    // This reference is the test's own. It lets the count of first still be read once the
    // animation has let go of it, where second is left to the animation alone.
    first->addReference();
    EXPECT_EQ(AnimationFrame::makeWithSpriteFrame(nullptr), nullptr);
    // The null entry is skipped rather than stored: three entries give two frames, and second ends
    // up at index 1.
    animation = Animation::makeWithFrames(
        {AnimationFrame::makeWithSpriteFrame(first), nullptr, AnimationFrame::makeWithSpriteFrame(second)});
    ASSERT_NE(animation, nullptr);
    animation->addReference();
  }
  ASSERT_EQ(animation->readFrames().size(), 2u);
  EXPECT_EQ(animation->readSpriteFrameAt(0), first);
  EXPECT_EQ(animation->readSpriteFrameAt(1), second);
  EXPECT_EQ(animation->readSpriteFrameAt(2), nullptr);
  EXPECT_EQ(first->readReferenceCount(), 2u) << "ours and the animation frame's";
  animation->dropReference();
  EXPECT_EQ(first->readReferenceCount(), 1u);
  first->dropReference();
}

} // namespace
} // namespace engine
