// The sprite-particle settings record and the two one-shot frame players of the map's effects: the
// muzzle flash (turned, flattened, optionally fixed) and the plain impact player.
#include "engine/foundation/Matrix4F.h"
#include "game/art/FrameAnimationPlayer.h"
#include "game/art/MuzzleFlash.h"
#include "game/art/SpriteParticleSpec.h"
#include "game/utils/InternedString.h"
#include "tests/game/art/EffectArtRig.h"
#include "tests/support/LogLines.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <rapidjson/document.h>

#include <cmath>
#include <numbers>

namespace art
{
namespace
{

using ::testing::ElementsAre;

// Compares with exact equality, so it suits only coordinates that are stored and read back as
// given. Points that went through a matrix are checked with EXPECT_NEAR instead.
void expectAt(const engine::Vector2F& point, float x, float y)
{
  EXPECT_EQ(point.x, x);
  EXPECT_EQ(point.y, y);
}

// A parse error only marks the test as failed and the document is still returned, so a typo in a
// case shows its text next to the later mismatches.
rapidjson::Document parsed(const char* text)
{
  rapidjson::Document document;
  document.Parse(text);
  EXPECT_FALSE(document.HasParseError()) << text;
  return document;
}

TEST(SpriteParticleSpecTest, ReadsEachKeyAndKeepsTheDefaultsOfTheOthers)
{
  const z2d::utils::InternedString* name = z2d::utils::InternedString::intern("dust.json");
  struct Case
  {
    const char* text;
    const char* tile;
    const char* anim;
    float start, delta, distance, randomness;
  };
  // The empty object pins the defaults, of which only the emit distance, 0.08, is not zero. The
  // second case also carries an unknown key holding an array, which must not disturb the others.
  // Whole numbers such as -2 and 1 must be accepted where a float is stored.
  const Case cases[] = {
      {"{}", "", "", 0.0f, 0.0f, 0.08f, 0.0f},
      {R"({"tile-name": "dust.png", "anim-name": "puff/", "start-opacity": 0.75, "delta-opacity": -2,
           "emit-distance": 0.25, "initial-position-randomness": 0.1, "other": [1, 2]})",
       "dust.png", "puff/", 0.75f, -2.0f, 0.25f, 0.1f},
      {R"({"emit-distance": 1})", "", "", 0.0f, 0.0f, 1.0f, 0.0f},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.text);
    // A fresh record per case; values left from the case before would otherwise pass for defaults.
    SpriteParticleSpec spec;
    spec.read(parsed(c.text), name);
    EXPECT_EQ(spec.tileName(), c.tile);
    EXPECT_EQ(spec.animName(), c.anim);
    EXPECT_EQ(spec.startOpacity(), c.start);
    EXPECT_EQ(spec.deltaOpacity(), c.delta);
    EXPECT_EQ(spec.emitDistance(), c.distance);
    EXPECT_EQ(spec.initialPositionRandomness(), c.randomness);
    // Compares pointers: the record keeps the very interned string it was given.
    EXPECT_EQ(spec.name(), name);
  }
}

TEST(SpriteParticleSpecTest, AMemberOfTheWrongTypeKeepsItsDefaultAndIsLogged)
{
  testsupport::LogLines log;
  SpriteParticleSpec spec;
  spec.read(parsed(R"({"tile-name": 3, "emit-distance": "far", "start-opacity": 0.5})"),
            z2d::utils::InternedString::intern("odd.json"));
  // The two bad members come first in the text, so the 0.5 read after them proves that a wrong
  // type skips just that member and reading goes on.
  EXPECT_EQ(spec.tileName(), "");
  EXPECT_EQ(spec.emitDistance(), 0.08f);
  EXPECT_EQ(spec.startOpacity(), 0.5f);
  EXPECT_THAT(log.warnings(),
              ElementsAre("SpriteEmitterParticles: 'tile-name' of odd.json is not a string",
                          "SpriteEmitterParticles: 'emit-distance' of odd.json is not a number"));

  // A root that is not an object leaves the defaults in place and gives one warning about the
  // whole file.
  SpriteParticleSpec fromArray;
  fromArray.read(parsed("[1]"), z2d::utils::InternedString::intern("list.json"));
  EXPECT_EQ(fromArray.emitDistance(), 0.08f);
  EXPECT_EQ(log.warnings().back(), "SpriteEmitterParticles: list.json is not an object");
}

class EffectPlayers : public testing::EffectArtRig
{
protected:
  void SetUp() override
  {
    // The base set-up makes the bundle and the layer used below. The count 3 given to buildArt
    // matches the three frames written to the sheet, and art is empty until buildArt has run, so
    // the frame set is asked for last.
    EffectArtRig::SetUp();
    writeAnimation("flash/", 3);
    buildArt(R"("flash/": 3)");
    animation = art->frameSets.frameSet("flash/");
    ASSERT_NE(animation, nullptr);
    sprite = engine::Sprite::make();
    // The fixture takes no reference of its own on the sprite; its raw pointer relies on the layer
    // keeping its child until TearDown.
    layer->attachChild(sprite);
  }
  // Index of the frame the sprite shows in the animation, -1 for another.
  int shownFrame() const
  {
    // Frames are matched by identity, not by content, so -1 also stands for a sprite that has not
    // been given any frame yet.
    for (uint32_t k = 0; k < animation->frameCount(); ++k)
    {
      if (sprite->readFrame() == animation->frameAt(k))
      {
        return static_cast<int>(k);
      }
    }
    return -1;
  }
  // Where the sprite's local point anchor + offset lands in the layer, relative to the anchor's place.
  engine::Vector2F drawnOffset(float dx, float dy) const
  {
    // Mapping the anchor and a second point and subtracting them cancels the translation, which
    // leaves just the turn and the scaling that the player put into the matrix.
    const engine::Vector2F a = sprite->readAnchorInPoints();
    const engine::Matrix4F& m = sprite->readLocalToParentMatrix();
    const engine::Vector2F at = engine::Matrix4F::mapPoint2D(a, m);
    const engine::Vector2F moved = engine::Matrix4F::mapPoint2D(engine::Vector2F(a.x + dx, a.y + dy), m);
    return engine::Vector2F(moved.x - at.x, moved.y - at.y);
  }

  const FrameAnimation* animation = nullptr;
  engine::Sprite* sprite = nullptr;
};

TEST_F(EffectPlayers, AMuzzleFlashShowsEachFrameForAboutTwoStepsThenHidesItsSprite)
{
  MuzzleFlash flash(*mod, *sprite);
  EXPECT_EQ(flash.tag(), -1);
  flash.start(animation, 2, false, 0.0f);
  EXPECT_EQ(flash.tag(), 2);
  EXPECT_TRUE(sprite->readVisibility());
  std::vector<int> frames;
  // Seven updates answer true, at 1/60 to 7/60 s. At 6/60 and 7/60 s the looked-up slot is 3, past
  // the last frame, and frame 2 stays; the eighth update reaches 4/30 s and answers false.
  while (flash.update(engine::Vector2F(30.0f, 40.0f), testing::kStepLength, 0.0f))
  {
    frames.push_back(shownFrame());
    // Bounds the loop, so a flash that never ends fails the test instead of hanging it.
    ASSERT_LT(frames.size(), 20u);
  }
  // The time advances by 1/60 per step of 1/6 before the frame is looked up; frame k stands from
  // k/30 s, the last one up to and through the animation's end.
  EXPECT_THAT(frames, ElementsAre(0, 1, 1, 2, 2, 2, 2));
  EXPECT_FALSE(sprite->readVisibility());
  expectAt(sprite->readPosition(), 30.0f, 40.0f);
  EXPECT_FALSE(flash.isPlaying());
}

TEST_F(EffectPlayers, AnIdleFlashAnswersFalseAndLeavesItsSpriteAlone)
{
  MuzzleFlash flash(*mod, *sprite);
  // Differs from the position handed to update, so a write by the idle flash would show.
  sprite->assignPosition(engine::Vector2F(5.0f, 6.0f));
  EXPECT_FALSE(flash.update(engine::Vector2F(30.0f, 40.0f), testing::kStepLength, 1.0f));
  EXPECT_TRUE(sprite->readVisibility());
  expectAt(sprite->readPosition(), 5.0f, 6.0f);
  EXPECT_EQ(shownFrame(), -1) << "no frame of the animation shown";

  // Starting shows the sprite, so the hidden state checked next can come from stop alone.
  flash.start(animation, 0, false, 0.0f);
  flash.stop();
  EXPECT_FALSE(sprite->readVisibility());
  EXPECT_FALSE(flash.update(engine::Vector2F(30.0f, 40.0f), testing::kStepLength, 1.0f)) << "stopped";
}

TEST_F(EffectPlayers, AFlashTurnsAboutItsAnchorAndIsFlattenedToTheMap)
{
  const float squash = mod->hexSize().width / mod->tileSize().width;
  // With a ratio near 1 a flattened offset could not be told from an unflattened one, and the
  // checks below would prove nothing.
  ASSERT_LT(squash, 0.99f);
  MuzzleFlash flash(*mod, *sprite);
  flash.start(animation, 0, false, 0.0f);
  ASSERT_TRUE(flash.update(engine::Vector2F(30.0f, 40.0f), testing::kStepLength, 0.0f));
  engine::Vector2F up = drawnOffset(0.0f, 10.0f);
  EXPECT_NEAR(up.x, 0.0f, 1e-4);
  EXPECT_NEAR(up.y, 10.0f * squash, 1e-4);
  // A quarter turn first turns the point, then flattens it: (0, 10) -> (-10, 0) keeps its length.
  ASSERT_TRUE(
      flash.update(engine::Vector2F(30.0f, 40.0f), testing::kStepLength, std::numbers::pi_v<float> / 2));
  up = drawnOffset(0.0f, 10.0f);
  // Flattening before turning would give -10 * squash here, so this value fixes the order of the
  // two steps.
  EXPECT_NEAR(up.x, -10.0f, 1e-4);
  EXPECT_NEAR(up.y, 0.0f, 1e-4);
  const engine::Vector2F anchorPlace =
      engine::Matrix4F::mapPoint2D(sprite->readAnchorInPoints(), sprite->readLocalToParentMatrix());
  EXPECT_NEAR(anchorPlace.x, 30.0f, 1e-4) << "the anchor stays on the position";
  EXPECT_NEAR(anchorPlace.y, 40.0f, 1e-4);
}

TEST_F(EffectPlayers, AFixedFlashKeepsTheRotationItStartedWith)
{
  const float quarter = std::numbers::pi_v<float> / 2;
  MuzzleFlash flash(*mod, *sprite);
  flash.start(animation, 0, true, quarter);
  // None of these rotations equals the quarter turn given to start, so an update that used its
  // argument would miss (-10, 0).
  for (float given : {0.0f, 1.0f, -2.5f})
  {
    SCOPED_TRACE(given);
    // Quarter steps move the animation by 1/240 s each, so it is far from its end after all three.
    ASSERT_TRUE(flash.update(engine::Vector2F(), testing::kStepLength / 4, given));
    const engine::Vector2F up = drawnOffset(0.0f, 10.0f);
    EXPECT_NEAR(up.x, -10.0f, 1e-4);
    EXPECT_NEAR(up.y, 0.0f, 1e-4);
  }
}

TEST_F(EffectPlayers, AnImpactPlayerPlaysOnceWhereItWasStarted)
{
  // Unlike the flash, this player gets its position once, in start; advance takes only the step.
  FrameAnimationPlayer player(*sprite);
  EXPECT_FALSE(player.advance(testing::kStepLength)) << "idle";
  EXPECT_EQ(shownFrame(), -1) << "no frame of the animation shown";

  player.start(animation, engine::Vector2F(12.0f, -7.0f));
  EXPECT_TRUE(sprite->readVisibility());
  expectAt(sprite->readPosition(), 12.0f, -7.0f);
  std::vector<int> frames;
  while (player.advance(testing::kStepLength))
  {
    frames.push_back(shownFrame());
    ASSERT_LT(frames.size(), 20u);
  }
  EXPECT_THAT(frames, ElementsAre(0, 1, 1, 2, 2, 2, 2));
  EXPECT_FALSE(sprite->readVisibility());
  // A further advance leaves the sprite as it is.
  sprite->assignVisibility(true);
  EXPECT_FALSE(player.advance(testing::kStepLength));
  EXPECT_TRUE(sprite->readVisibility());

  // Restarted to make it playing and visible again, so that both checks below depend on stop.
  player.start(animation, engine::Vector2F());
  player.stop();
  EXPECT_FALSE(sprite->readVisibility());
  EXPECT_FALSE(player.isPlaying());
}

} // namespace
} // namespace art
