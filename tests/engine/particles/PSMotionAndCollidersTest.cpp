// Path, jitter and flock affectors and the colliders: the line jitter's drift and first particle,
// the follower's distance band, the path by age, the randomiser's timing and frozen particles, flock
// centering, and box, sphere and plane bounce, flow and marking.
#include "engine/particles/PSColliders.h"
#include "engine/particles/PSMotionAffectors.h"
#include "engine/particles/PSParticleSystem3D.h"

#include "tests/engine/particles/ParticleDirectorFixture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <new>

namespace psmotion_test
{

using engine::PSAffector;
using engine::PSBaseCollider;
using engine::PSParticle3D;
using engine::PSParticleSystem3D;
using engine::Vector3F;

// The default tolerance is wider than rounding in one step needs, because some expected values
// come from several additions or from a square root.
void expectVector(const Vector3F& actual, const Vector3F& expected, float tolerance = 1e-4f)
{
  EXPECT_NEAR(actual.x, expected.x, tolerance);
  EXPECT_NEAR(actual.y, expected.y, tolerance);
  EXPECT_NEAR(actual.z, expected.z, tolerance);
}

// A technique that reports a fixed number of live particles, so timers run without a store.
class CountedTechnique : public PSParticleSystem3D
{
public:
  // The timers under test depend on the technique having live particles. Reporting one lets them
  // run although no particle was ever emitted.
  std::int32_t countLiveParticles() const override { return live; }
  std::int32_t live = 1;
};

class PSMotionAndColliders : public particletest::ParticleDirectorFixture
{
protected:
  // Every draw of the technique's source gives 0.75 (so every [-1, 1) draw gives 0.5).
  CountedTechnique* attach(PSAffector* affector, std::uint32_t drawValue = 0xC0000000u)
  {
    auto* technique = new (std::nothrow) CountedTechnique();
    // Hands the creation reference to the release pool, so a test may use the returned pointer
    // without releasing it.
    technique->deferRelease();
    technique->assignRandomSource(
        [this, drawValue]()
        {
          ++draws;
          return drawValue;
        });
    technique->attachAffector(affector);
    return technique;
  }

  // Counts the draws of every technique attached in a test, which lets a test show that a skipped
  // particle used none.
  int draws = 0;
};

TEST_F(PSMotionAndColliders, LineJitterMovesOnlyLaterParticlesAndOnlyWithDrift)
{
  auto* line = engine::PSLineAffector::make();
  attach(line);
  line->assignEnd(Vector3F(0, 0, 1));
  line->assignMaxDeviation(2.0f);
  line->assignDrift(1.0f);
  line->beforeParticleUpdate(0.1f);
  PSParticle3D first;
  first.position = Vector3F(5, 5, 5);
  PSParticle3D second;
  second.position = Vector3F(5, 5, 5);
  second.emissionPosition = Vector3F(1, 0, 0);
  // The second argument marks the first particle of an update. That one is left in place even
  // though a step is due and drift is set.
  line->processParticle(first, true, 0.1f);
  line->processParticle(second, false, 0.1f);
  expectVector(first.position, Vector3F(5, 5, 5));
  // Side = unit of (0, 0, 1) x (0.5, 0.5, 0.5); offset = 2 * |(1, 1, 1)| * 0.75 along it.
  const float a = 2.0f * std::sqrt(3.0f) * 0.75f;
  const float s = std::sqrt(0.5f);
  // The result starts from the emission position (1, 0, 0), not from the (5, 5, 5) the particle
  // had. With a = 2 x 1.732 x 0.75 = 2.598 and s = 0.7071 the offset is 1.837 on each axis, so the
  // particle ends at about (-0.837, 1.837, 0).
  expectVector(second.position, Vector3F(1 - s * a, s * a, 0));

  // Without drift the particle keeps its place.
  line->assignDrift(0.0f);
  line->afterParticleUpdate(0.1f);
  // The step is made due by hand, so that the missing drift is the one thing left that can keep
  // the particle still.
  line->stepDue = true;
  PSParticle3D kept;
  kept.position = Vector3F(5, 5, 5);
  line->processParticle(first, true, 0.1f);
  line->processParticle(kept, false, 0.1f);
  expectVector(kept.position, Vector3F(5, 5, 5));
}

TEST_F(PSMotionAndColliders, LineTimerStepsOnceThePeriodPassesAndAZeroPeriodCannotHang)
{
  auto* line = engine::PSLineAffector::make();
  attach(line);
  // The time adds up over the calls to beforeParticleUpdate: 0.1 is short of 0.25, while 0.3
  // passes it and leaves 0.3 - 0.25 = 0.05. The surplus is carried on and not dropped, which keeps
  // the average step rate right.
  line->assignTimeStep(0.25f);
  line->afterParticleUpdate(0.1f);
  line->beforeParticleUpdate(0.1f);
  EXPECT_FALSE(line->stepDue);
  line->beforeParticleUpdate(0.1f);
  line->beforeParticleUpdate(0.1f);
  EXPECT_TRUE(line->stepDue);
  EXPECT_NEAR(line->timeSinceStep, 0.05f, 1e-5f);
  line->afterParticleUpdate(0.1f);
  // Many periods in one frame leave a remainder within one period.
  line->beforeParticleUpdate(1.0f);
  EXPECT_TRUE(line->stepDue);
  EXPECT_GT(line->timeSinceStep, 0.0f);
  EXPECT_LE(line->timeSinceStep, 0.25f);

  // Taking a period of zero off the elapsed time again and again would never bring it down, so a
  // zero period must be handled apart. It still makes a step due.
  line->assignTimeStep(0.0f);
  line->afterParticleUpdate(0.1f);
  line->beforeParticleUpdate(0.1f);
  EXPECT_TRUE(line->stepDue);
}

TEST_F(PSMotionAndColliders, ParticleFollowerPullsEachParticleToTheMinimumDistanceOfItsPredecessor)
{
  auto* follower = engine::PSParticleFollower::make();
  PSParticle3D a, b, c, d;
  a.position = Vector3F(0, 0, 0);
  b.position = Vector3F(30, 0, 0);
  c.position = Vector3F(30, 5, 0);
  d.position = Vector3F(c.position.x, 3, 0);
  // The order of the calls is the order of the chain. The first particle has no predecessor and
  // stays; each later one is measured against the particle processed just before it.
  follower->processParticle(a, true, 0.1f);
  follower->processParticle(b, false, 0.1f);
  follower->processParticle(c, false, 0.1f);
  expectVector(a.position, Vector3F(0, 0, 0));
  // The mean scale counts as 0.9999, not 1.
  const float min = 10.0f * 0.9999f;
  expectVector(b.position, Vector3F(min, 0, 0));
  // The predecessor's new position counts, so c is measured from (9.999, 0, 0) and not from (30,
  // 0, 0). The distance is sqrt(20.001^2 + 25) = 20.617 and the factor 9.999 / 20.617 = 0.485,
  // which puts c at about (19.70, 2.425, 0).
  const Vector3F from = b.position;
  const float dist = std::sqrt((30 - from.x) * (30 - from.x) + 25.0f);
  expectVector(c.position, Vector3F(from.x + (30 - from.x) * min / dist, 5 * min / dist, 0));
  // A particle closer than the minimum is left alone.
  const Vector3F close(c.position.x + 1, c.position.y, 0);
  d.position = close;
  follower->processParticle(d, false, 0.1f);
  expectVector(d.position, close);
}

TEST_F(PSMotionAndColliders, PathFollowerMovesAlongTheSplineByShareOfLife)
{
  auto* path = engine::PSPathFollower::make();
  PSParticle3D p;
  p.lifeSpan = 1.0f;
  p.lifeLeft = 1.0f;
  // A path needs two points before there is a way to go along it; with none, and then with one,
  // the particle must stay where it is.
  path->affectParticle(p, 0.1f);
  expectVector(p.position, Vector3F());
  path->addPathPoint(Vector3F(3, 3, 3));
  path->affectParticle(p, 0.1f);
  expectVector(p.position, Vector3F());

  auto* line = engine::PSPathFollower::make();
  line->addPathPoint(Vector3F(0, 0, 0));
  line->addPathPoint(Vector3F(0, 10, 0));
  PSParticle3D q;
  // The particle starts off the path on purpose. It is moved by the difference between two spline
  // points and not placed on the spline, so its offset of (1, 1, 1) stays to the end.
  q.position = Vector3F(1, 1, 1);
  q.lifeSpan = 1.0f;
  for (int i = 0; i < 10; ++i)
  {
    // In pass i the age is i tenths of the life, and the step covers the stretch from there to the
    // next tenth. The ten stretches add up to the whole path, (0, 10, 0), so the end is (1, 11,
    // 1).
    q.lifeLeft = 1.0f - 0.1f * static_cast<float>(i);
    line->affectParticle(q, 0.1f);
  }
  expectVector(q.position, Vector3F(1, 11, 1));

  // A particle without a life span is not moved (and the spline is never read outside its range).
  PSParticle3D lifeless;
  // The share of life is age divided by life span, which has no value when the span is zero.
  lifeless.lifeSpan = 0.0f;
  lifeless.lifeLeft = 0.0f;
  line->affectParticle(lifeless, 0.1f);
  expectVector(lifeless.position, Vector3F());

  auto* copy = engine::PSPathFollower::make();
  // The copy starts with a point of its own. A count of 2 afterwards shows that copying replaces
  // the points instead of adding to them.
  copy->addPathPoint(Vector3F(9, 9, 9));
  line->copySettingsTo(*copy);
  ASSERT_EQ(copy->path.readPointCount(), 2);
  expectVector(copy->path.readPoint(1), Vector3F(0, 10, 0));
}

TEST_F(PSMotionAndColliders, RandomiserJittersOnItsStepAndLeavesFrozenParticles)
{
  auto* randomiser = engine::PSRandomiser::make();
  attach(randomiser);
  randomiser->assignMaxDeviationX(2.0f);
  randomiser->assignMaxDeviationY(4.0f);
  randomiser->assignTimeStep(0.3f);
  PSParticle3D p;
  randomiser->affectParticle(p, 0.1f);
  // A signed draw of 0.5 times the deviations 2 and 4 gives 1 and 2, and z has no deviation set.
  // The frame time of 0.1 does not scale the result.
  expectVector(p.velocity, Vector3F(1, 2, 0));

  randomiser->afterParticleUpdate(0.1f);
  randomiser->beforeParticleUpdate(0.1f);
  // The first update finds a step due although 0.1 of the 0.3 period has passed; the second does
  // not. The line affector above differs, as it waits for its first period to pass.
  EXPECT_TRUE(randomiser->stepDue);
  randomiser->afterParticleUpdate(0.1f);
  randomiser->beforeParticleUpdate(0.1f);
  EXPECT_FALSE(randomiser->stepDue);
  randomiser->affectParticle(p, 0.1f);
  expectVector(p.velocity, Vector3F(1, 2, 0));

  // Set by hand because the timer has just reported that no step is due, and without a due step
  // neither particle below would be touched.
  randomiser->stepDue = true;
  randomiser->assignRandomDirection(false);
  randomiser->scaleFactors = Vector3F(2, 1, 1);
  PSParticle3D frozen;
  frozen.frozen = true;
  // An unchanged count shows that the frozen particle is passed over before any draw is made, so
  // it does not shift the random sequence of the others.
  const int drawsBefore = draws;
  randomiser->affectParticle(frozen, 0.1f);
  expectVector(frozen.position, Vector3F());
  EXPECT_EQ(draws, drawsBefore);
  PSParticle3D free;
  randomiser->affectParticle(free, 0.1f);
  // With random direction off, the jitter goes to the position instead of the velocity. On x it is
  // 0.5 x 2 x scale 2 = 2, on y 0.5 x 4 x 1 = 2.
  expectVector(free.position, Vector3F(2, 2, 0));
}

TEST_F(PSMotionAndColliders, FlockSteersToTheAffectorFirstThenToThePreviousMean)
{
  auto* flock = engine::PSFlockCenteringAffector::make();
  flock->localPosition = Vector3F(5, 0, 0);
  flock->beforeParticleUpdate(0.5f);
  PSParticle3D a, b;
  b.position = Vector3F(0, 4, 0);
  // No mean exists in the first update, so the affector's own position is the target: (5, 0, 0) x
  // 0.5 s gives a velocity of (2.5, 0, 0).
  flock->affectParticle(a, 0.5f);
  flock->affectParticle(b, 0.5f);
  expectVector(a.velocity, Vector3F(2.5f, 0, 0));
  // The mean is formed at the start of an update from the positions seen in the one before: (0, 0,
  // 0) and (0, 4, 0) average to (0, 2, 0). Steering changed velocities only, so those positions
  // still hold.
  flock->beforeParticleUpdate(0.5f);
  expectVector(flock->centre, Vector3F(0, 2, 0));

  // The radius-only kinds leave particles unchanged.
  PSParticle3D untouched;
  // Values other than zero make it visible if a kind clears the particle instead of leaving it
  // alone.
  untouched.position = Vector3F(1, 2, 3);
  untouched.velocity = Vector3F(4, 5, 6);
  engine::PSCollisionAvoidanceAffector::make()->affectParticle(untouched, 0.5f);
  engine::PSVelocityMatchingAffector::make()->affectParticle(untouched, 0.5f);
  engine::PSParticle3DInterParticleCollider::make()->affectParticle(untouched, 0.5f);
  expectVector(untouched.position, Vector3F(1, 2, 3));
  expectVector(untouched.velocity, Vector3F(4, 5, 6));
  EXPECT_EQ(untouched.eventBits, 0u);
}

TEST_F(PSMotionAndColliders, BoxColliderBouncesFlowsOrOnlyMarks)
{
  struct Case
  {
    const char* what;
    Vector3F position;
    bool inner;
    std::int32_t kind;
    Vector3F velocity;
    Vector3F position_after;
  };
  // A speed of 10 over 0.1 s is 1 unit a frame, and the faces lie at x = -50 and 50. From -50.5
  // the next place is -49.5, past the face. A particle already at -49.5 is first set back by 1 to
  // -50.5 and then turned. With inner collision, 49.5 + 1 passes the face at 50 from within.
  const Case cases[] = {
      {"reaches the face within the frame", Vector3F(-50.5f, 0, 0), false, PSBaseCollider::Bounce,
       Vector3F(-10, 0, 0), Vector3F(-50.5f, 0, 0)},
      {"already inside: one frame back, then bounced", Vector3F(-49.5f, 0, 0), false, PSBaseCollider::Bounce,
       Vector3F(-10, 0, 0), Vector3F(-50.5f, 0, 0)},
      {"kept inside", Vector3F(49.5f, 0, 0), true, PSBaseCollider::Bounce, Vector3F(-10, 0, 0),
       Vector3F(49.5f, 0, 0)},
      {"flow with no friction stops", Vector3F(-50.5f, 0, 0), false, PSBaseCollider::Flow, Vector3F(0, 0, 0),
       Vector3F(-50.5f, 0, 0)},
      {"none only marks", Vector3F(-50.5f, 0, 0), false, PSBaseCollider::None, Vector3F(10, 0, 0),
       Vector3F(-50.5f, 0, 0)},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.what);
    auto* box = engine::PSBoxCollider::make();
    attach(box);
    box->assignInnerCollision(c.inner);
    box->assignCollisionKind(c.kind);
    box->assignFriction(0.0f);
    box->beforeParticleUpdate(0.1f);
    PSParticle3D p;
    p.position = c.position;
    p.velocity = Vector3F(10, 0, 0);
    p.spinSpeed = 2.0f;
    box->affectParticle(p, 0.1f);
    expectVector(p.velocity, c.velocity);
    expectVector(p.position, c.position_after);
    // Tests the one bit, so other event bits may be set as well. Even the kind that leaves the
    // motion alone has to set it.
    EXPECT_NE(p.eventBits & PSParticle3D::Collided, 0u);
    // The draw (0.75) keeps the spin's direction and damps it by 1 - friction.
    EXPECT_FLOAT_EQ(p.spinSpeed, 2.0f);
  }

  auto* box = engine::PSBoxCollider::make();
  attach(box);
  box->assignFriction(0.25f);
  box->assignCollisionKind(PSBaseCollider::None);
  box->beforeParticleUpdate(0.1f);
  PSParticle3D p;
  p.position = Vector3F(-50.5f, 0, 0);
  p.velocity = Vector3F(10, 0, 0);
  p.spinSpeed = 2.0f;
  box->affectParticle(p, 0.1f);
  // 2 x (1 - 0.25) = 1.5: friction damps the spin even when the collision kind is None.
  EXPECT_FLOAT_EQ(p.spinSpeed, 1.5f);
  // A particle well clear of the box is not touched.
  PSParticle3D clear;
  // One frame takes it from -80 to -79, still 29 short of the face.
  clear.position = Vector3F(-80, 0, 0);
  clear.velocity = Vector3F(10, 0, 0);
  box->affectParticle(clear, 0.1f);
  EXPECT_EQ(clear.eventBits, 0u);
}

TEST_F(PSMotionAndColliders, SphereColliderBouncesOffAndFlowsOntoItsSurface)
{
  auto* sphere = engine::PSSphereCollider::make();
  attach(sphere);
  // The radius counts at 0.9999 of its value, so dividing by that makes the effective radius 10
  // and the expected numbers round.
  sphere->assignRadius(10.0f / 0.9999f);
  sphere->beforeParticleUpdate(0.1f);
  PSParticle3D bounced;
  // At -50 over 0.1 s it moves 5 units, from 12 to 7, which is inside the radius of 10. The hit is
  // found one frame ahead, while the particle is still outside.
  bounced.position = Vector3F(12, 0, 0);
  bounced.velocity = Vector3F(-50, 0, 0);
  sphere->affectParticle(bounced, 0.1f);
  expectVector(bounced.velocity, Vector3F(50, 0, 0));
  EXPECT_NE(bounced.eventBits & PSParticle3D::Collided, 0u);

  sphere->assignCollisionKind(PSBaseCollider::Flow);
  PSParticle3D flowing;
  flowing.position = Vector3F(12, 0, 0);
  flowing.velocity = Vector3F(-50, 0, 0);
  sphere->affectParticle(flowing, 0.1f);
  // Flow puts the particle on the surface and keeps its velocity, where bounce turned the velocity
  // round.
  expectVector(flowing.position, Vector3F(10, 0, 0));
  expectVector(flowing.velocity, Vector3F(-50, 0, 0));

  // The box test is not made for spheres: such a collider has no effect.
  sphere->assignIntersectionKind(PSBaseCollider::Box);
  // This place is well within the sphere, so a working test would move and mark the particle.
  PSParticle3D inside;
  inside.position = Vector3F(1, 0, 0);
  sphere->affectParticle(inside, 0.1f);
  expectVector(inside.position, Vector3F(1, 0, 0));
  EXPECT_EQ(inside.eventBits, 0u);
}

TEST_F(PSMotionAndColliders, PlaneColliderBouncesAFallingParticleAndPushesAFlowingOne)
{
  auto* plane = engine::PSPlaneCollider::make();
  attach(plane);
  plane->assignNormal(Vector3F(0, 1, 0));
  plane->assignBounciness(0.5f);
  plane->beforeParticleUpdate(0.02f);
  PSParticle3D p;
  // It falls 100 x 0.02 = 2 units a frame, so from y = 1 the next place is -1, below the plane.
  // Bounciness 0.5 turns the -100 into 50.
  p.position = Vector3F(0, 1, 0);
  p.velocity = Vector3F(0, -100, 0);
  plane->affectParticle(p, 0.02f);
  expectVector(p.velocity, Vector3F(0, 50, 0));
  EXPECT_NE(p.eventBits & PSParticle3D::Collided, 0u);

  plane->assignCollisionKind(PSBaseCollider::Flow);
  PSParticle3D q;
  q.position = Vector3F(0, 1, 0);
  q.velocity = Vector3F(0, -100, 0);
  plane->affectParticle(q, 0.02f);
  // Flow moves the particle against its velocity by one frame's travel: 1 + 2 = 3.
  expectVector(q.position, Vector3F(0, 3, 0));

  PSParticle3D high;
  // After this frame it would be at y = 8, still above the plane, so no bit is set.
  high.position = Vector3F(0, 10, 0);
  high.velocity = Vector3F(0, -100, 0);
  plane->affectParticle(high, 0.02f);
  EXPECT_EQ(high.eventBits, 0u);
}

} // namespace psmotion_test
