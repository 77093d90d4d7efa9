// The particle attribute arrays: all 26 arrays of the capacity, released once, and the blanking of
// a dead particle's batched quad.
#include "engine/scene/ParticleAttributeArrays.h"
#include "engine/render/TextureAtlas.h"

#include <gtest/gtest.h>

namespace
{

TEST(ParticleArrays, EveryArrayHoldsTheCapacityAndIsReleasedOnce)
{
  engine::ParticleAttributeArrays arrays;
  ASSERT_TRUE(arrays.allocate(100));
  EXPECT_EQ(arrays.capacity, 100u);
  float* floats[] = {arrays.x,
                     arrays.y,
                     arrays.startX,
                     arrays.startY,
                     arrays.red,
                     arrays.green,
                     arrays.blue,
                     arrays.alpha,
                     arrays.deltaRed,
                     arrays.deltaGreen,
                     arrays.deltaBlue,
                     arrays.deltaAlpha,
                     arrays.size,
                     arrays.deltaSize,
                     arrays.rotation,
                     arrays.deltaRotation,
                     arrays.timeToLive,
                     arrays.directionX,
                     arrays.directionY,
                     arrays.radialAcceleration,
                     arrays.tangentialAcceleration,
                     arrays.angle,
                     arrays.degreesPerSecond,
                     arrays.radius,
                     arrays.deltaRadius};
  // Writing the last slot of each array proves its size under the address sanitizer; distinct
  // values prove the arrays do not overlap.
  for (std::size_t i = 0; i < std::size(floats); ++i)
  {
    ASSERT_NE(floats[i], nullptr) << i;
    floats[i][99] = static_cast<float>(i);
  }
  ASSERT_NE(arrays.atlasIndex, nullptr);
  arrays.atlasIndex[99] = 77;
  for (std::size_t i = 0; i < std::size(floats); ++i)
    EXPECT_EQ(floats[i][99], static_cast<float>(i));
  arrays.release();
  EXPECT_EQ(arrays.x, nullptr);
  EXPECT_EQ(arrays.atlasIndex, nullptr);
  EXPECT_EQ(arrays.deltaRadius, nullptr);
  arrays.release();
  // A second allocation after a release starts again.
  ASSERT_TRUE(arrays.allocate(3));
  arrays.deltaRadius[2] = 1.0f;
}

TEST(ParticleArrays, ADeadParticlesQuadCoversNothing)
{
  auto* atlas = new engine::TextureAtlas();
  ASSERT_TRUE(atlas->prepare(nullptr, 4));
  engine::ColourTexQuad quad;
  quad.topLeft = {1, 2, 3, 255, 255, 255, 255, 0.5f, 0.5f};
  quad.bottomLeft = {1, 1, 3, 255, 255, 255, 255, 0, 1};
  quad.topRight = {2, 2, 3, 255, 255, 255, 255, 1, 0};
  quad.bottomRight = {2, 1, 3, 255, 255, 255, 255, 1, 1};
  for (std::uint64_t i = 0; i < 4; ++i)
    atlas->writeQuad(quad, i);
  atlas->assignDirty(false);
  engine::disableBatchedParticleQuad(atlas, 2);
  EXPECT_TRUE(atlas->isDirty());
  const engine::ColourTexQuad& dead = atlas->readQuads()[2];
  for (const engine::ColourTexVertex* vertex :
       {&dead.topLeft, &dead.bottomLeft, &dead.topRight, &dead.bottomRight})
  {
    EXPECT_EQ(vertex->x, 0.0f);
    EXPECT_EQ(vertex->y, 0.0f);
    EXPECT_EQ(vertex->z, 3.0f);
  }
  EXPECT_EQ(dead.topLeft.u, 0.5f);
  EXPECT_EQ(atlas->readQuads()[1].topLeft.x, 1.0f);
  EXPECT_EQ(atlas->readQuads()[3].bottomRight.x, 2.0f);
  // An index beyond the batch is ignored rather than written.
  engine::disableBatchedParticleQuad(atlas, 4);
  engine::disableBatchedParticleQuad(nullptr, 0);
  atlas->dropReference();
}

} // namespace
