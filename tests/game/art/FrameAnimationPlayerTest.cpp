// The plain frame-animation player: frames shown at a tenth of the step time, the end reported once
// with the sprite hidden, idle advances that touch nothing, and stopping.
#include "game/art/FrameAnimationPlayer.h"

#include "engine/runtime/memory/Ref.h"
#include "engine/scene/Sprite.h"
#include "engine/scene/SpriteFrameCache.h"
#include "game/art/FrameAnimation.h"
#include "tests/engine/runtime/DirectorTestSupport.h"
#include "tests/game/staticmodel/ListsTestSupport.h"
#include "tests/support/SourcePaths.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>

namespace art
{
namespace
{

class FrameAnimationPlayerTest : public testsupport::DirectorFixture
{
protected:
  void SetUp() override
  {
    DirectorFixture::SetUp();
    bundle.emplace();
    (*bundle)->assignSearchDirectories({bundle->path("art/sd/"), bundle->path()});
    pool.emplace("frame player test");
    // Three 24 x 24 frames of one page.
    std::string text =
        R"(<?xml version="1.0" encoding="UTF-8"?><plist version="1.0"><dict><key>frames</key><dict>)";
    for (int k = 0; k < 3; ++k)
    {
      text += "<key>puff_burst-0/000" + std::to_string(k) + ".png</key><dict><key>frame</key><string>{{" +
              std::to_string(k * 26) +
              ",0},{24,24}}</string><key>offset</key><string>{0,0}</string>"
              "<key>rotated</key><false/><key>sourceSize</key><string>{24,24}</string></dict>";
    }
    text += "</dict><key>metadata</key><dict><key>format</key><integer>2</integer>"
            "<key>textureFileName</key><string>page.png</string></dict></dict></plist>";
    const std::string plist = bundle->write("art/sd/puff/puff_burst-0.plist", text);
    std::filesystem::copy_file(std::string(testsupport::bundleDir()) + "/art/sd/general/general.png",
                               std::filesystem::path(plist).parent_path() / "page.png");
    animation.emplace("puff_burst-0/", *engine::SpriteFrameCache::singleton());
    ASSERT_EQ(animation->frameCount(), 3u);
    sprite = engine::Sprite::make();
    sprite->addReference();
    sprite->assignVisibility(false);
  }
  void TearDown() override
  {
    sprite->dropReference();
    animation.reset();
    pool.reset();
    engine::SpriteFrameCache::discardSingleton();
    DirectorFixture::TearDown();
    bundle.reset();
  }

  std::optional<staticmodel::testing::TempBundle> bundle;
  std::optional<engine::DeferredReleasePool> pool;
  std::optional<FrameAnimation> animation;
  engine::Sprite* sprite = nullptr;
};

TEST_F(FrameAnimationPlayerTest, PlaysEachFrameThenReportsTheEndOnceAndHidesTheSprite)
{
  FrameAnimationPlayer player(*sprite);
  EXPECT_FALSE(player.advance(0.3125f)) << "idle";
  EXPECT_FALSE(sprite->readVisibility());

  player.start(&*animation, engine::Vector2F(40, 12));
  EXPECT_TRUE(sprite->readVisibility());
  EXPECT_EQ(sprite->readPosition().x, 40.0f);
  EXPECT_EQ(sprite->readPosition().y, 12.0f);
  EXPECT_EQ(player.time(), 0.0f);

  // A step of 0.3125 s moves the animation by 1/32 s: frames 0, 1, 2, then the last frame once more
  // at the end's frame slot, then the end.
  const int expected[] = {0, 1, 2, 2};
  for (int i = 0; i < 4; ++i)
  {
    SCOPED_TRACE(i);
    ASSERT_TRUE(player.advance(0.3125f));
    EXPECT_EQ(player.time(), static_cast<float>(i + 1) / 32.0f);
    EXPECT_TRUE(sprite->isShowingFrame(animation->frameAt(static_cast<uint32_t>(expected[i]))));
    EXPECT_TRUE(sprite->readVisibility());
  }
  EXPECT_FALSE(player.advance(0.3125f));
  EXPECT_FALSE(sprite->readVisibility());
  EXPECT_FALSE(player.isPlaying());

  // Ended: a further advance leaves the sprite alone.
  sprite->assignVisibility(true);
  EXPECT_FALSE(player.advance(0.3125f));
  EXPECT_TRUE(sprite->readVisibility());
}

TEST_F(FrameAnimationPlayerTest, TheFirstAdvanceShowsFrameZeroAndStopEndsAtOnce)
{
  FrameAnimationPlayer player(*sprite);
  player.start(&*animation, engine::Vector2F(0, 0));
  // The simulation step of 1/6 s moves the animation by 1/60 s: the first advance shows frame 0, the
  // third (1/20 s) frame 1.
  EXPECT_TRUE(player.advance(1.0f / 6.0f));
  EXPECT_TRUE(sprite->isShowingFrame(animation->frameAt(0)));
  EXPECT_TRUE(player.advance(1.0f / 6.0f));
  EXPECT_TRUE(player.advance(1.0f / 6.0f));
  EXPECT_TRUE(sprite->isShowingFrame(animation->frameAt(1)));

  player.stop();
  EXPECT_FALSE(sprite->readVisibility());
  EXPECT_FALSE(player.isPlaying());
  EXPECT_EQ(player.time(), 0.0f);
  EXPECT_FALSE(player.advance(1.0f / 6.0f));

  // Started again, it plays from the beginning.
  player.start(&*animation, engine::Vector2F(5, 5));
  EXPECT_TRUE(player.advance(1.0f / 6.0f));
  EXPECT_TRUE(sprite->isShowingFrame(animation->frameAt(0)));
}

} // namespace
} // namespace art
