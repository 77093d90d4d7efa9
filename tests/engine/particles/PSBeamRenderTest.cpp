// The beam renderer: records made (up to the quota) and pooled, handed to drawn particles as they are
// emitted, taken back (beam emptied) when they expire; the intermediate points moving or jumping
// to their targets; new targets around the straight line at the segment fractions; the elements
// laid along the curve from the origin to the particle.
#include "engine/particles/PSBeamRender.h"
#include "engine/particles/PSBillboardChain.h"
#include "engine/particles/PSParticleSystem3D.h"
#include "engine/runtime/Director.h"

#include "tests/engine/particles/ParticleDirectorFixture.h"
#include "tests/engine/particles/ScriptParticleTestParts.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <vector>

namespace psbeam_test
{

using engine::PSBeamRender;
using engine::PSParticle3D;
using engine::PSParticle3DBeamVisualData;
using engine::PSParticleSystem3D;
using engine::Vector3F;

float distance(const Vector3F& a, const Vector3F& b)
{
  return std::sqrt((a.x - b.x) * (a.x - b.x) + (a.y - b.y) * (a.y - b.y) + (a.z - b.z) * (a.z - b.z));
}

class PSBeamRenderTest : public particletest::ParticleDirectorFixture
{
protected:
  void SetUp() override
  {
    ParticleDirectorFixture::SetUp();
    technique = PSParticleSystem3D::make();
    technique->addReference();
    technique->assignParticleQuota(4);
    std::uint32_t seed = 7;
    technique->assignRandomSource([seed]() mutable { return seed = seed * 1664525u + 1013904223u; });
    technique->attachEmitter(scriptparticletest::TestEmitter::make(3, Vector3F(0, 0, 0), 100.0f));
    beam = PSBeamRender::make("");
    technique->assignRenderer(beam);
  }
  void TearDown() override
  {
    technique->dropReference();
    ParticleDirectorFixture::TearDown();
  }

  std::vector<PSParticle3D*> start()
  {
    technique->startSystem();
    technique->stepFrame(0.01f);
    return scriptparticletest::liveParticles(technique);
  }
  static PSParticle3DBeamVisualData* recordOf(PSParticle3D* p)
  {
    return static_cast<PSParticle3DBeamVisualData*>(p->renderData);
  }
  float widthOf(PSParticle3DBeamVisualData* record, std::size_t j) const
  {
    return beam->readChain()->readChainElement(record->chainIndex, j).width;
  }

  PSParticleSystem3D* technique = nullptr;
  PSBeamRender* beam = nullptr;
};

TEST_F(PSBeamRenderTest, RecordsArePooledForTheQuotaAndFollowTheParticles)
{
  std::vector<PSParticle3D*> particles = start();
  ASSERT_EQ(particles.size(), 3u);
  ASSERT_NE(beam->readChain(), nullptr);
  EXPECT_EQ(beam->readChain()->readChainCount(), 4u);
  // A record for each particle that took one, none yet for the chain no particle needed.
  EXPECT_EQ(beam->readAllBeamData().size(), 3u);
  EXPECT_EQ(beam->readSpareBeamData().size(), 0u);
  PSParticle3DBeamVisualData* record = recordOf(particles[0]);
  ASSERT_NE(record, nullptr);
  EXPECT_FLOAT_EQ(widthOf(record, 0), 50.0f) << "the system's default width";

  beam->onParticleExpired(technique, particles[0]);
  EXPECT_EQ(particles[0]->renderData, nullptr);
  EXPECT_EQ(beam->readSpareBeamData().size(), 1u);
  for (std::size_t j = 0; j < beam->maxElements; ++j)
    EXPECT_EQ(widthOf(record, j), 0.0f) << "the expired beam disappears";

  // A particle of another kind gets no beam; a drawn one takes the record back with its width.
  particles[0]->kind = PSParticle3D::CarriesEmitter;
  beam->onParticleEmitted(technique, particles[0]);
  EXPECT_EQ(particles[0]->renderData, nullptr);
  particles[0]->kind = PSParticle3D::Drawn;
  beam->onParticleEmitted(technique, particles[0]);
  EXPECT_EQ(recordOf(particles[0]), record);
  EXPECT_FLOAT_EQ(widthOf(record, 3), 50.0f);

  // Stopping the run takes everything down and no particle keeps a pointer to a gone record.
  technique->startSystem();
  EXPECT_EQ(beam->readChain(), nullptr);
  for (PSParticle3D* p : particles)
    EXPECT_EQ(p->renderData, nullptr);
}

TEST_F(PSBeamRenderTest, PointsMoveOrJumpToTheirTargets)
{
  std::vector<PSParticle3D*> particles = start();
  PSParticle3DBeamVisualData* record = recordOf(particles[0]);
  ASSERT_NE(record, nullptr);
  record->timeSinceUpdate = 100.0f;
  record->segmentPositions[0] = Vector3F(5, 0, 0);
  record->segmentTargets[0] = Vector3F(10, 0, 0);
  beam->visitParticle(particles[0], 0.5f, true);
  EXPECT_FLOAT_EQ(record->segmentPositions[0].x, 7.5f);
  beam->visitParticle(particles[0], 1.0f, true);
  EXPECT_FLOAT_EQ(record->segmentPositions[0].x, 10.0f) << "a dt of 1 reaches the target";

  record->segmentTargets[1] = Vector3F(0, 4, 0);
  beam->assignJump(true);
  beam->visitParticle(particles[0], 0.01f, true);
  EXPECT_FLOAT_EQ(record->segmentPositions[1].y, 4.0f);
}

TEST_F(PSBeamRenderTest, NewTargetsLieAroundTheSegmentFractions)
{
  std::vector<PSParticle3D*> particles = start();
  PSParticle3DBeamVisualData* record = recordOf(particles[0]);
  ASSERT_NE(record, nullptr);
  particles[0]->position = Vector3F(30, 0, 0);
  beam->assignDeviation(3.0f);
  beam->updateInterval = 0.1f;
  record->timeSinceUpdate = 0.0f;
  beam->visitParticle(particles[0], 0.01f, true);
  EXPECT_NEAR(record->timeSinceUpdate, 0.09f, 1e-6f);
  for (int k = 0; k < 2; ++k)
  {
    const Vector3F& target = record->segmentTargets[static_cast<std::size_t>(k)];
    EXPECT_NEAR(target.x, 10.0f * static_cast<float>(k + 1), 1e-4f) << "the offset is across the line";
    EXPECT_NEAR(distance(target, Vector3F(10.0f * static_cast<float>(k + 1), 0, 0)), 3.0f, 1e-4f);
  }
  // Before the interval runs out the targets stay.
  const Vector3F kept = record->segmentTargets[0];
  beam->visitParticle(particles[0], 0.05f, true);
  EXPECT_EQ(record->segmentTargets[0].y, kept.y);
}

TEST_F(PSBeamRenderTest, ElementsFollowTheCurveFromTheOrigin)
{
  std::vector<PSParticle3D*> particles = start();
  for (PSParticle3D* p : particles)
  {
    p->position = Vector3F(30, 0, 0);
    p->hasOwnSize = true;
    p->width = 4.0f;
    p->colour = engine::Vector4F(1, 0, 0, 1);
    PSParticle3DBeamVisualData* record = recordOf(p);
    record->segmentPositions[0] = Vector3F(10, 0, 0);
    record->segmentPositions[1] = Vector3F(20, 0, 0);
  }
  beam->drawParticles(engine::Director::singleton()->readRenderer(), engine::Matrix4F(), technique);
  PSParticle3DBeamVisualData* record = recordOf(particles[0]);
  const engine::PSBillboardChain& chain = *beam->readChain();
  EXPECT_NEAR(chain.readChainElement(record->chainIndex, 0).position.x, 0.0f, 1e-4f);
  EXPECT_NEAR(chain.readChainElement(record->chainIndex, 5).position.x, 15.0f, 1e-3f);
  const Vector3F last = chain.readChainElement(record->chainIndex, 9).position;
  EXPECT_GT(last.x, 20.0f);
  EXPECT_LT(last.x, 29.9f) << "the last element stops one step short of the particle";
  EXPECT_NEAR(last.y, 0.0f, 1e-4f);
  EXPECT_FLOAT_EQ(chain.readChainElement(record->chainIndex, 9).width, 4.0f);
  EXPECT_FLOAT_EQ(chain.readChainElement(record->chainIndex, 9).colour.y, 0.0f);
  // Nine quads per beam for the three live particles; the unused chain holds nothing and is not
  // drawn.
  EXPECT_EQ(beam->readChain()->readIndexCount(), 3u * 9u * 6u);
}

} // namespace psbeam_test
