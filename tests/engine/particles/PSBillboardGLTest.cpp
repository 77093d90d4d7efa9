// A script technique (a box emitter, a colour affector and the billboard renderer) stepped and
// drawn by the GL device on the software rasteriser: its quads show inside the box, coloured by
// the affector, and nothing is drawn outside it.
#include "engine/particles/PSAppearanceAffectors.h"
#include "engine/particles/PSBillboardRender.h"
#include "engine/particles/PSParticleSystem3D.h"
#include "engine/particles/PSShapeEmitters.h"
#include "engine/runtime/memory/Ref.h"
#include "tests/engine/scene/GLSceneDrawing.h"

#include <gtest/gtest.h>

#include <optional>
#include <random>

namespace
{

engine::PSDynamicAttribute* psglFixed(float value)
{
  auto* attribute = new engine::PSDynamicAttributeFixed();
  attribute->assignValue(value);
  return attribute;
}

class PSBillboardGL : public scenetest::GLSceneDrawing
{
protected:
  void SetUp() override
  {
    GLSceneDrawing::SetUp();
    // A skip raised in the base SetUp only returns from that call, so it has to be checked here
    // before anything is built on the device. The pool then stays empty, and resetting an empty
    // optional in TearDown does nothing.
    if (IsSkipped())
      return;
    pool.emplace("script particle GL test");
  }
  void TearDown() override
  {
    // The pool goes before the base fixture is torn down, the reverse of SetUp. Left to the
    // member's destructor, it would go only after the base TearDown.
    pool.reset();
    GLSceneDrawing::TearDown();
  }

  std::optional<engine::DeferredReleasePool> pool;
};

TEST_F(PSBillboardGL, ABoxOfQuadsShowsInTheAffectorsColour)
{
  engine::PSParticleSystem3D* technique = engine::PSParticleSystem3D::make();
  // The fixed seed gives the same particle positions on every run. The lambda refers to this
  // local, so the technique may draw numbers only while the test body runs.
  std::mt19937 draws(7);
  technique->assignRandomSource([&draws] { return static_cast<std::uint32_t>(draws()); });
  technique->assignPosition3D(engine::Vector3F(32, 32, 0));
  technique->assignDefaultWidth(4.0f);
  technique->assignDefaultHeight(4.0f);
  technique->assignBlend(
      engine::BlendFactors{engine::backend::BlendFactor::One, engine::backend::BlendFactor::One});

  engine::PSBoxEmitter* box = engine::PSBoxEmitter::make();
  box->assignBoxWidth(24.0f);
  box->assignBoxHeight(24.0f);
  box->assignBoxDepth(0.0f);
  // In burst mode the rate is a number of particles, not a pace: three steps of 0.1 seconds leave
  // 40 alive, where 40 per second would give about 12.
  box->assignRate(psglFixed(40.0f));
  box->assignBurstMode(true);
  // Without speed the particles stay where they were emitted, so the box also bounds them when the
  // frame is drawn.
  box->assignSpeed(psglFixed(0.0f));
  box->assignLifeSpan(psglFixed(10.0f));
  technique->attachEmitter(box);

  engine::PSColorAffector* colour = engine::PSColorAffector::make();
  colour->addTimeColour(0.0f, engine::Vector4F(0, 1, 0, 1));
  colour->addTimeColour(1.0f, engine::Vector4F(0, 0, 1, 1));
  technique->attachAffector(colour);
  technique->assignRenderer(engine::PSParticle3DQuadRender::make(""));

  technique->startSystem();
  for (int i = 0; i < 3; ++i)
    technique->stepFrame(0.1f);
  ASSERT_EQ(technique->countLiveParticles(), 40);

  const testsupport::Frame frame = drawFrame(technique);
  ASSERT_EQ(frame.width, kSide);
  testsupport::writePicture("script_particles_box", frame.pixels, frame.width, frame.height);
  int inside = 0;
  int outside = 0;
  for (int y = 0; y < kSide; ++y)
    for (int x = 0; x < kSide; ++x)
    {
      const unsigned char* p = frame.at(x, y);
      const bool lit = p[0] > 8 || p[1] > 8 || p[2] > 8;
      // The box spans 20..44 around the centre, and each quad reaches 2 pixels beyond a particle.
      const bool inBox = x >= 17 && x < 47 && y >= 17 && y < 47;
      // Quads reach from 18 to 46, so the accepted pixels 17 to 46 leave one spare on either side
      // for rasterisation.
      if (lit && inBox)
      {
        ++inside;
        EXPECT_LT(p[0], 8) << "no red anywhere";
        EXPECT_GT(p[1], 100) << "mostly green early in life";
      }
      outside += lit && !inBox;
    }
  // Forty quads of 4 by 4 pixels cover at most 640 pixels. Random overlap lowers that, so the test
  // asks only for a modest floor.
  EXPECT_GT(inside, 150);
  EXPECT_EQ(outside, 0);

  technique->stopSystem();
  // Three steps of 5 seconds outlast the life span of 10, so even the youngest particle has died.
  for (int i = 0; i < 3; ++i)
    technique->stepFrame(5.0f);
  EXPECT_EQ(technique->countLiveParticles(), 0);
  const testsupport::Frame empty = drawFrame(technique);
  int lit = 0;
  for (int y = 0; y < kSide; ++y)
    for (int x = 0; x < kSide; ++x)
      lit += frame.at(x, y)[1] > 8 && empty.at(x, y)[1] > 8;
  EXPECT_EQ(lit, 0);
}

} // namespace
