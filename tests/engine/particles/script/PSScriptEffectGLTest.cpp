// An effect made from a script file, run for a while and drawn by the GL device on the software
// rasteriser: a ribbon trail follows its particle along the emission direction in the trail's
// colour, and a sphere technique of the same script shows where its particle stands.
#include "engine/device/FileUtilsApple.h"
#include "engine/foundation/FileUtils.h"
#include "engine/particles/PSParticleSystem3D.h"
#include "engine/runtime/memory/Ref.h"
#include "engine/scene/Camera.h"
#include "tests/engine/particles/ScriptParticleTestParts.h"
#include "tests/engine/scene/GLSceneDrawing.h"
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace
{

constexpr int kFrame = 128;

// One particle that flies up the diagonal from (16, 16) leaving an orange trail, and one blue
// sphere that stays at (100, 30).
const char* const trailScript = R"(system comet
{
    technique tail
    {
        visual_particle_quota 4
        renderer RibbonTrail
        {
            use_vertex_colours true
            max_elements 30
            ribbontrail_length 200
            ribbontrail_width 6
            random_initial_colour false
            initial_colour 1 0.5 0 1
            colour_change 0 0 0 0
        }
        emitter Point
        {
            emission_rate 1
            time_to_live 100
            velocity 40
            direction 1 1 0
            position 16 16 0
            angle 0
        }
    }
    technique ball
    {
        visual_particle_quota 1
        renderer Sphere
        {
        }
        emitter Point
        {
            emission_rate 1
            time_to_live 100
            velocity 0
            position 100 30 0
            all_particle_dimensions 16
            colour 0 0.5 1 1
        }
    }
}
)";

class PSScriptEffectGL : public scenetest::GLSceneDrawing
{
protected:
  PSScriptEffectGL() : GLSceneDrawing(kFrame, kFrame) {}

  void SetUp() override
  {
    GLSceneDrawing::SetUp();
    if (IsSkipped())
      return;
    engine::FileUtils::destroyShared();
    engine::FileUtilsApple::installShared();
    pool.emplace("script effect GL test");
  }
  void TearDown() override
  {
    pool.reset();
    engine::FileUtils::destroyShared();
    engine::FileUtils::assignSharedMaker(nullptr);
    GLSceneDrawing::TearDown();
  }

  static bool lit(const unsigned char* p) { return p[0] > 40 || p[1] > 40 || p[2] > 40; }
  // The pixel at world (x, y): the frame's rows run from the top, the world's y from the bottom.
  static const unsigned char* at(const testsupport::Frame& frame, int x, int y)
  {
    return frame.at(x, kFrame - 1 - y);
  }

  std::optional<engine::DeferredReleasePool> pool;
  testsupport::TempFolder folder{"pseffectgl"};
};

TEST_F(PSScriptEffectGL, ARibbonTrailFollowsItsParticleAndASphereStandsStill)
{
  engine::PSParticleSystem3D* comet =
      engine::PSParticleSystem3D::make(folder.writeFile("scripts/comet.pu", trailScript));
  ASSERT_NE(comet, nullptr);
  // The trail renderer hangs its nodes from the system's parent.
  engine::Node* scene = engine::Node::make();
  scene->attachChild(comet);
  comet->startSystem();
  // Strips face the visiting camera: one above the middle of the frame.
  engine::Camera* eye = engine::Camera::make();
  eye->assignPosition3D(engine::Vector3F(kFrame / 2.0f, kFrame / 2.0f, 500));
  engine::Camera::assignVisitingCamera(eye);
  // Three seconds, each frame drawn, as a trail follows its particle from the first frame it is
  // seen: the first particle of the tail flies 80 units up the diagonal.
  testsupport::Frame frame;
  for (int step = 0; step < 60; ++step)
  {
    scriptparticletest::stepFrameTree(comet, 0.05f);
    frame = drawFrame(scene);
  }
  engine::Camera::assignVisitingCamera(nullptr);
  testsupport::writePicture("script_effect_comet", frame.pixels, frame.width, frame.height);

  // The first particle left at one second and stands 80 units up the diagonal.
  int orangeOnTheDiagonal = 0;
  for (int k = 24; k < 72; k += 8)
  {
    const unsigned char* p = at(frame, k, k);
    orangeOnTheDiagonal += (p[0] > 200 && p[0] > p[1] + 40 && p[1] > p[2] + 40) ? 1 : 0;
  }
  const unsigned char* sample = at(frame, 40, 40);
  EXPECT_EQ(orangeOnTheDiagonal, 6) << "the trail runs up the diagonal behind its particle; at (40, 40): "
                                    << int(sample[0]) << " " << int(sample[1]) << " " << int(sample[2]);
  EXPECT_FALSE(lit(at(frame, 30, 80))) << "nothing off the trail";
  EXPECT_FALSE(lit(at(frame, 110, 110))) << "nothing ahead of the particle";
  const unsigned char* ball = at(frame, 100, 30);
  EXPECT_GT(ball[2], 200);
  EXPECT_LT(ball[0], 40);
  EXPECT_FALSE(lit(at(frame, 100, 50))) << "the sphere is 16 wide";

  comet->stopSystem();
  for (engine::Node* child : comet->readChildren())
    if (auto* technique = dynamic_cast<engine::PSParticleSystem3D*>(child))
      technique->unprepareSystem();
  scene->detachAllChildrenAndCleanup();
}

} // namespace
