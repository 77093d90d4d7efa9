// The script particle record and the behaviours it carries: sizes, speed, behaviour clones, the
// behaviour kinds by name, and a slave particle following its master.
#include "engine/particles/PSParticle3D.h"
#include "engine/particles/PSBehaviour.h"
#include "engine/particles/PSParticleSystem3D.h"

#include "tests/engine/particles/ParticleDirectorFixture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace psparticle_test
{

using engine::PSBehaviour;
using engine::PSParticle3D;
using engine::PSSlaveBehaviour;
using engine::Vector3F;

TEST(PSParticle3D, SizesSetTheBoundingRadius)
{
  PSParticle3D fresh;
  EXPECT_FLOAT_EQ(fresh.boundingRadius, 0.87f);
  EXPECT_EQ(fresh.width, 1.0f);
  // The starting radius is a preset that does not follow from the sizes. Computing it gives half
  // the largest size, here 1 / 2.
  fresh.computeBoundingRadius();
  EXPECT_FLOAT_EQ(fresh.boundingRadius, 0.5f);

  struct Case
  {
    Vector3F size;
    Vector3F expected;
    float radius;
  };
  // A size of 0 is replaced by 1 before the radius is taken as half the largest size: (3, 0, 5)
  // becomes (3, 1, 5) and gives 2.5. A negative size is kept and compared with its sign, so (-4,
  // 0.5, 1) gives 1 / 2 and not 4 / 2.
  const Case cases[] = {
      {{0, 2, 0}, {1, 2, 1}, 1.0f},
      {{3, 0, 5}, {3, 1, 5}, 2.5f},
      {{0, 0, 0}, {1, 1, 1}, 0.5f},
      {{-4, 0.5f, 0}, {-4, 0.5f, 1}, 0.5f},
  };
  for (const Case& c : cases)
  {
    PSParticle3D particle;
    particle.assignOwnSize(c.size.x, c.size.y, c.size.z);
    EXPECT_TRUE(particle.hasOwnSize);
    EXPECT_EQ(particle.width, c.expected.x);
    EXPECT_EQ(particle.height, c.expected.y);
    EXPECT_EQ(particle.depth, c.expected.z);
    EXPECT_FLOAT_EQ(particle.boundingRadius, c.radius);
  }
}

TEST(PSParticle3D, CurrentSpeedScalesTheEmissionSpeedByTheVelocityGrowth)
{
  PSParticle3D particle;
  particle.emissionSpeed = 2.0f;
  particle.velocity = Vector3F(3, 4, 0);
  // No recorded velocity length: divided by 1.
  EXPECT_FLOAT_EQ(particle.currentSpeed(), 10.0f);
  // The velocity (3, 4, 0) has length 5. Unrecorded, the result was 2 × 5 / 1 = 10; with 2.5
  // recorded it is 2 × 5 / 2.5 = 4.
  particle.emissionVelocityLength = 2.5f;
  EXPECT_FLOAT_EQ(particle.currentSpeed(), 4.0f);
}

using PSBehaviourTest = particletest::ParticleDirectorFixture;

TEST_F(PSBehaviourTest, OnlyTheExactNameSlaveMakesABehaviour)
{
  engine::PSBehaviourRegistry& registry = engine::PSBehaviourRegistry::singleton();
  EXPECT_NE(dynamic_cast<PSSlaveBehaviour*>(registry.makeBehaviour("Slave")), nullptr);
  // Names are matched letter for letter, so a change of case, a space at either end or a missing
  // letter yields null and no default behaviour.
  for (const char* name : {"slave", "Slave ", "", "SLAVE", " Slave", "Slav"})
  {
    EXPECT_EQ(registry.makeBehaviour(name), nullptr) << "'" << name << "'";
  }
}

TEST_F(PSBehaviourTest, ClonesCarryTheTemplateSettingsButNoMaster)
{
  PSSlaveBehaviour* original = PSSlaveBehaviour::make();
  engine::PSParticleSystem3D* owner = engine::PSParticleSystem3D::make();
  original->owner = owner;
  original->factoryKey = "Slave";
  original->systemScale = Vector3F(2, 3, 4);
  PSParticle3D master;
  original->masterParticle = &master;

  PSBehaviour* copy = original->clone();
  auto* slave = dynamic_cast<PSSlaveBehaviour*>(copy);
  ASSERT_NE(slave, nullptr);
  EXPECT_EQ(slave->owner, owner);
  EXPECT_EQ(slave->factoryKey, "Slave");
  EXPECT_EQ(slave->systemScale.y, 3.0f);
  // The master belongs to one particle's behaviour and is chosen anew for each, so a clone starts
  // without one while owner, key and scale carry over.
  EXPECT_EQ(slave->masterParticle, nullptr);

  // Every particle gets its own clone of each template, holding one reference on it.
  {
    PSParticle3D particle;
    // Passing the same template twice must still give two separate clones, since each behaviour
    // keeps state of its own.
    particle.cloneBehavioursFrom({original, original});
    ASSERT_EQ(particle.behaviours.size(), 2u);
    EXPECT_NE(particle.behaviours[0], original);
    EXPECT_NE(particle.behaviours[0], particle.behaviours[1]);
    EXPECT_NE(dynamic_cast<PSSlaveBehaviour*>(particle.behaviours[1]), nullptr);
    // Pool and particle each owe one.
    EXPECT_EQ(particle.behaviours[0]->readReferenceCount(), 2u);
  }
}

TEST_F(PSBehaviourTest, ASlaveFollowsOnlyALiveMaster)
{
  PSSlaveBehaviour* slave = PSSlaveBehaviour::make();
  PSParticle3D particle;
  particle.position = Vector3F(1, 1, 1);
  particle.velocity = Vector3F(0, 0, 1);

  // Without a master the update returns the particle unchanged and must not follow the null
  // pointer.
  slave->updateParticle(&particle, 0.1f);
  EXPECT_EQ(particle.position.x, 1.0f);

  PSParticle3D master;
  master.position = Vector3F(5, 6, 7);
  master.velocity = Vector3F(-1, 0, 0);
  // The pointer to the master stays set after the master has expired, so the Expired bit is what
  // tells the slave to stop following.
  master.eventBits = PSParticle3D::Expired;
  slave->masterParticle = &master;
  slave->updateParticle(&particle, 0.1f);
  EXPECT_EQ(particle.position.x, 1.0f);
  EXPECT_EQ(particle.velocity.z, 1.0f);

  // Bits other than Expired do not matter. Position and velocity are overwritten, not blended: y
  // goes from 1 to 6 and the z velocity from 1 to 0.
  master.eventBits = PSParticle3D::JustEmitted | PSParticle3D::Collided;
  slave->updateParticle(&particle, 0.1f);
  EXPECT_EQ(particle.position.y, 6.0f);
  EXPECT_EQ(particle.velocity.x, -1.0f);
  EXPECT_EQ(particle.velocity.z, 0.0f);
}

} // namespace psparticle_test
