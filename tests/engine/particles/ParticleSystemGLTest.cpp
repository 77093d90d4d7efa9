// A fountain effect from its file, stepped a fixed number of times from a fixed seed and drawn by
// the GL device on the software rasteriser: its glowing dots rise above the emitter, and once every
// particle has died nothing is drawn.
#include "engine/particles/ParticleSystemQuad.h"

#include "engine/device/FileUtilsApple.h"
#include "engine/foundation/FileUtils.h"
#include "engine/runtime/memory/Ref.h"
#include "tests/engine/scene/GLSceneDrawing.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace
{

class ParticleSystemGL : public scenetest::GLSceneDrawing
{
protected:
  void SetUp() override
  {
    GLSceneDrawing::SetUp();
    if (IsSkipped())
      return;
    engine::FileUtils::destroyShared();
    engine::FileUtilsApple::installShared();
    pool.emplace("particle GL test");
  }
  void TearDown() override
  {
    pool.reset();
    engine::FileUtils::destroyShared();
    engine::FileUtils::assignSharedMaker(nullptr);
    GLSceneDrawing::TearDown();
  }

  // How many pixels of the rows [top, bottom) (top row 0) are not the black background.
  static int litPixels(const testsupport::Frame& frame, int top, int bottom)
  {
    int lit = 0;
    for (int y = top; y < bottom; ++y)
      for (int x = 0; x < frame.width; ++x)
      {
        const unsigned char* p = frame.at(x, y);
        if (p[0] > 8 || p[1] > 8 || p[2] > 8)
          ++lit;
      }
    return lit;
  }

  std::optional<engine::DeferredReleasePool> pool;
};

TEST_F(ParticleSystemGL, AFountainRisesFromItsEmitterAndVanishesWhenItsParticlesDie)
{
  engine::ParticleSystemQuad* system =
      engine::ParticleSystemQuad::makeFromFile(std::string(TARVEL_FIXTURES_DIR) + "/particles/gravity.plist");
  ASSERT_NE(system, nullptr);
  system->assignSeedSource([seed = 5u]() mutable { return seed++; });
  engine::Node* root = engine::Node::make();
  root->attachChild(system);
  for (int i = 0; i < 45; ++i)
    system->stepFrame(1.0f / 30.0f);
  ASSERT_GT(system->readParticleCount(), 20);

  const testsupport::Frame frame = drawFrame(root);
  ASSERT_EQ(frame.width, kSide);
  testsupport::writePicture("particles_fountain", frame.pixels, frame.width, frame.height);
  // The emitter is at (32, 8) in window pixels, y up: row 56 from the top. Speed 24 upward for up
  // to 1.5 s against a gravity of 4 lifts the dots up to about 32 pixels.
  EXPECT_GT(litPixels(frame, 20, 58), 60);
  EXPECT_EQ(litPixels(frame, 0, 12), 0);
  // Orange going red: red leads green, which leads blue, wherever a dot is.
  int orange = 0;
  for (int y = 20; y < 58; ++y)
    for (int x = 0; x < kSide; ++x)
    {
      const unsigned char* p = frame.at(x, y);
      if (p[0] > 60 && p[0] >= p[1] && p[1] >= p[2])
        ++orange;
    }
  EXPECT_GT(orange, 30);
  // No dot strays far sideways: the angle is 90 +- 20 degrees from a source 6 pixels wide.
  EXPECT_EQ(
      litPixels(frame, 0, kSide) -
          [&]
          {
            int inside = 0;
            for (int y = 0; y < kSide; ++y)
              for (int x = 12; x < 52; ++x)
              {
                const unsigned char* p = frame.at(x, y);
                if (p[0] > 8 || p[1] > 8 || p[2] > 8)
                  ++inside;
              }
            return inside;
          }(),
      0);

  system->haltEmission();
  for (int i = 0; i < 90; ++i)
    system->stepFrame(1.0f / 30.0f);
  EXPECT_EQ(system->readParticleCount(), 0);
  const testsupport::Frame empty = drawFrame(root);
  testsupport::writePicture("particles_fountain_finished", empty.pixels, empty.width, empty.height);
  EXPECT_EQ(litPixels(empty, 0, kSide), 0);
}

} // namespace
