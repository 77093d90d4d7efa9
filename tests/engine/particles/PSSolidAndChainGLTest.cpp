// Spheres, boxes and beams of script techniques drawn by the GL device on the software
// rasteriser: each shows where its particles are, in their colours, and nothing elsewhere.
#include "engine/particles/PSBeamRender.h"
#include "engine/particles/PSParticleSystem3D.h"
#include "engine/particles/PSSolidRenders.h"
#include "engine/runtime/memory/Ref.h"
#include "engine/scene/Camera.h"
#include "tests/engine/particles/ScriptParticleTestParts.h"
#include "tests/engine/scene/GLSceneDrawing.h"

#include <gtest/gtest.h>

#include <optional>
#include <vector>

namespace
{

class PSSolidAndChainGL : public scenetest::GLSceneDrawing
{
protected:
  void SetUp() override
  {
    GLSceneDrawing::SetUp();
    if (IsSkipped())
      return;
    pool.emplace("solid particle GL test");
  }
  void TearDown() override
  {
    pool.reset();
    GLSceneDrawing::TearDown();
  }

  // A technique with two live particles drawn by the renderer, at the given places and colours.
  engine::PSParticleSystem3D* techniqueWith(engine::PSRender* render,
                                            const std::vector<engine::Vector3F>& places,
                                            const std::vector<engine::Vector4F>& colours, float size)
  {
    engine::PSParticleSystem3D* technique = engine::PSParticleSystem3D::make();
    technique->assignParticleQuota(4);
    technique->attachEmitter(scriptparticletest::TestEmitter::make(2, engine::Vector3F(0, 0, 0), 100.0f));
    technique->assignRenderer(render);
    technique->startSystem();
    technique->stepFrame(0.01f);
    std::vector<engine::PSParticle3D*> live = scriptparticletest::liveParticles(technique);
    for (std::size_t i = 0; i < live.size() && i < places.size(); ++i)
    {
      live[i]->position = places[i];
      live[i]->colour = colours[i];
      live[i]->width = size;
      live[i]->height = size;
      live[i]->depth = size;
    }
    return technique;
  }

  static bool lit(const unsigned char* p) { return p[0] > 40 || p[1] > 40 || p[2] > 40; }
  // The pixel at world (x, y): the frame's rows run from the top, the world's y from the bottom.
  static const unsigned char* at(const testsupport::Frame& frame, int x, int y)
  {
    return frame.at(x, kSide - 1 - y);
  }

  std::optional<engine::DeferredReleasePool> pool;
};

TEST_F(PSSolidAndChainGL, SpheresAndBoxesShowAtTheirParticles)
{
  engine::PSParticleSystem3D* spheres = techniqueWith(
      engine::PSSphereRender::make(""), {engine::Vector3F(16, 40, 0), engine::Vector3F(48, 40, 0)},
      {engine::Vector4F(1, 0, 0, 1), engine::Vector4F(0, 1, 0, 1)}, 16.0f);
  const testsupport::Frame round = drawFrame(spheres);
  testsupport::writePicture("script_particles_spheres", round.pixels, round.width, round.height);
  EXPECT_GT(at(round, 16, 40)[0], 200);
  EXPECT_LT(at(round, 16, 40)[1], 40);
  EXPECT_GT(at(round, 48, 40)[1], 200);
  EXPECT_FALSE(lit(at(round, 32, 40))) << "nothing between the spheres";
  EXPECT_FALSE(lit(at(round, 16, 10)));
  // A sphere is round: the corner of its bounding square stays dark.
  EXPECT_FALSE(lit(at(round, 16 - 7, 40 - 7)));

  engine::PSParticleSystem3D* boxes = techniqueWith(
      engine::PSParticle3DBoxRender::make(""), {engine::Vector3F(16, 20, 0), engine::Vector3F(48, 20, 0)},
      {engine::Vector4F(0, 0, 1, 1), engine::Vector4F(1, 1, 0, 1)}, 12.0f);
  const testsupport::Frame square = drawFrame(boxes);
  testsupport::writePicture("script_particles_boxes", square.pixels, square.width, square.height);
  EXPECT_GT(at(square, 16, 20)[2], 200);
  EXPECT_GT(at(square, 48, 20)[0], 200);
  // A box is square: its corner is lit, just outside it is not.
  EXPECT_TRUE(lit(at(square, 16 - 5, 20 - 5)));
  EXPECT_FALSE(lit(at(square, 16 - 8, 20 - 8)));
  EXPECT_FALSE(lit(at(square, 32, 20)));
}

TEST_F(PSSolidAndChainGL, ABeamRunsFromTheOriginToItsParticle)
{
  engine::PSBeamRender* beam = engine::PSBeamRender::make("");
  beam->assignUseVertexColours(true);
  beam->assignSegmentCount(1);
  engine::PSParticleSystem3D* technique =
      techniqueWith(beam, {engine::Vector3F(60, 60, 0)}, {engine::Vector4F(1, 1, 1, 1)}, 4.0f);
  technique->assignDefaultWidth(4.0f);
  std::vector<engine::PSParticle3D*> live = scriptparticletest::liveParticles(technique);
  ASSERT_FALSE(live.empty());
  auto* record = static_cast<engine::PSParticle3DBeamVisualData*>(live[0]->renderData);
  ASSERT_NE(record, nullptr);
  live[0]->hasOwnSize = true;
  // The middle point on the straight line: the beam is a straight strip along the diagonal.
  record->segmentPositions[0] = engine::Vector3F(30, 30, 0);
  record->timeSinceUpdate = 100.0f;
  // Strips face the visiting camera: one above the middle of the frame.
  engine::Camera* eye = engine::Camera::make();
  eye->assignPosition3D(engine::Vector3F(32, 32, 500));
  engine::Camera::assignVisitingCamera(eye);
  const testsupport::Frame frame = drawFrame(technique);
  engine::Camera::assignVisitingCamera(nullptr);
  testsupport::writePicture("script_particles_beam", frame.pixels, frame.width, frame.height);
  int onLine = 0;
  for (int k = 8; k < 48; k += 4)
    onLine += lit(at(frame, k, k)) ? 1 : 0;
  EXPECT_GE(onLine, 9) << "the diagonal from the origin is lit";
  EXPECT_FALSE(lit(at(frame, 50, 10)));
  EXPECT_FALSE(lit(at(frame, 10, 50)));
}

} // namespace
