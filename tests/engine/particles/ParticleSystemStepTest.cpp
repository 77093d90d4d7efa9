// The 2D particle system stepped at fixed times: emission rate and cap, duration, removal by
// swapping the last particle in, both motion models with a flipped y, the -1 sizes, the draw order
// of the emission generator, restart, halt, pause and removal from the parent when finished.
#include "engine/particles/ParticleSystem.h"

#include "tests/engine/particles/ParticleTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace
{

using engine::Color4F;
using engine::Vector2F;
using particletest::Held;
using particletest::PlantedSystem;

// A system with no variance anywhere, so that every draw is multiplied by 0.
void makeSteady(engine::ParticleSystem* system, float life)
{
  // The draws are still taken from the generator and only their effect is nil, so a test that
  // later sets one variance sees that one field move and nothing else.
  system->assignLife(life);
  system->assignStartColour(Color4F(1, 1, 1, 1));
  system->assignEndColour(Color4F(1, 1, 1, 1));
  system->assignStartSize(4);
  // An end size of -1 keeps the start size, so a particle stays at 4 for its whole life unless a
  // test plants another size.
  system->assignEndSize(-1);
  // -1 means no time limit. A test of the time limit has to assign its own duration after this
  // call.
  system->assignDuration(-1);
}

// Each draw is the low 15 bits of the state divided by 16384, minus 1, which maps 0..32767 onto -1
// up to just under 1.
TEST(ParticleEmissionRandom, DrawsFollowTheLinearCongruentialRule)
{
  // Seed 0: the state becomes 1, then 134775814 (low 15 bits 1030).
  engine::ParticleEmissionRandom random(0);
  EXPECT_FLOAT_EQ(random.next(), 1.0f / 16384.0f - 1.0f);
  EXPECT_FLOAT_EQ(random.next(), 1030.0f / 16384.0f - 1.0f);
  // A large seed makes the 32-bit product wrap around at once, so this run also checks that the
  // wrapping agrees with the rule in drawsFromSeed.
  engine::ParticleEmissionRandom other(987654321u);
  for (float expected : particletest::drawsFromSeed(987654321u, 100))
  {
    const float draw = other.next();
    EXPECT_FLOAT_EQ(draw, expected);
    // The bounds differ on purpose: a remainder of 0 gives exactly -1, while the largest, 32767,
    // gives about 0.99994, so 1 itself is out of reach.
    EXPECT_GE(draw, -1.0f);
    EXPECT_LT(draw, 1.0f);
  }
}

// The emission counter gathers step time, and each whole interval of 1 / rate in it is exchanged
// for one particle.
TEST(ParticleSystemStep, TheRateTurnsTheCounterIntoWholeParticles)
{
  // 10 particles living 2 seconds: 5 a second, one every 0.2 s.
  Held<PlantedSystem> system(10);
  makeSteady(system, 2.0f);
  system->assignEmissionRate(10.0f / 2.0f);
  system->stepFrame(0.1f);
  EXPECT_EQ(system->readParticleCount(), 0);
  // Half an interval has passed, so nothing is born and the time is carried over to the next step.
  EXPECT_FLOAT_EQ(system->readEmissionCounter(), 0.1f);
  system->stepFrame(0.1f);
  EXPECT_EQ(system->readParticleCount(), 1);
  // The interval was taken off, leaving nothing. The comparison has almost no tolerance around 0,
  // and it holds because doubling 0.1f gives exactly the float nearest to 0.2.
  EXPECT_FLOAT_EQ(system->readEmissionCounter(), 0.0f);
  // Born in this step, it already lost this step's time.
  EXPECT_FLOAT_EQ(system->readParticles().timeToLive[0], 1.9f);
}

// A full system must not save up emission time, or a burst would come out as soon as places were
// free.
TEST(ParticleSystemStep, AtTheCapTheCounterStopsGrowing)
{
  Held<PlantedSystem> system(3);
  makeSteady(system, 100.0f);
  // One second at this rate asks for 30 particles where there are 3 places, so the first step
  // already fills the system.
  system->assignEmissionRate(30.0f);
  system->stepFrame(1.0f);
  ASSERT_EQ(system->readParticleCount(), 3);
  // The value left after filling is read instead of assumed, because the test is about it staying
  // the same and not about its size.
  const float counter = system->readEmissionCounter();
  // Six seconds pass in total against a life of 100, so no death frees a place during these steps.
  for (int i = 0; i < 5; ++i)
    system->stepFrame(1.0f);
  EXPECT_EQ(system->readParticleCount(), 3);
  EXPECT_FLOAT_EQ(system->readEmissionCounter(), counter);
}

// Rates computed from a life of 0 or less can be infinite, not a number or negative. Emission has
// to come to an end for each of them.
TEST(ParticleSystemStep, ALifeOfZeroNeverEmitsPastTheTotal)
{
  struct Case
  {
    std::int32_t total;
    float rate;
  };
  // total / 0 is infinite; 0 / 0 and a negative life give no usable rate.
  const Case cases[] = {{4, 4.0f / 0.0f}, {0, std::nanf("")}, {4, -2.0f}};
  for (const Case& c : cases)
  {
    Held<PlantedSystem> system(c.total);
    makeSteady(system, 0.0f);
    // This replaces the life of 0 given just above. Three steps of 0.1 s stay well inside 5 s, so
    // the count shows what was emitted, with no deaths in it.
    system->assignLife(5.0f); // the particles themselves live
    system->assignEmissionRate(c.rate);
    for (int i = 0; i < 3; ++i)
      system->stepFrame(0.1f);
    // Comparing a NaN with 0 is false, so that case expects no particles through the same branch
    // as the negative rate.
    EXPECT_EQ(system->readParticleCount(), c.rate > 0 ? c.total : 0) << c.total << " " << c.rate;
  }
}

TEST(ParticleSystemStep, ADurationStopsEmissionAfterTheStepThatPassesIt)
{
  Held<PlantedSystem> system(100);
  makeSteady(system, 10.0f);
  system->assignEmissionRate(10.0f);
  system->assignDuration(0.5f);
  int steps = 0;
  // The limit of 20 steps lets the test fail with a wrong count instead of looping for ever if the
  // system stays active.
  while (system->isActive() && steps < 20)
  {
    system->stepFrame(0.1f);
    ++steps;
  }
  // Five steps bring the elapsed time to 0.5, which does not yet pass the duration; the sixth
  // does, and ends the emission.
  EXPECT_EQ(steps, 6);
  EXPECT_FALSE(system->isActive());
  // Stopping sets the elapsed time to the duration, so it reads 0.5 and not the 0.6 that was
  // stepped.
  EXPECT_FLOAT_EQ(system->readElapsed(), 0.5f);
  EXPECT_FLOAT_EQ(system->readEmissionCounter(), 0.0f);
  const std::int32_t emitted = system->readParticleCount();
  // Particles live 10 s here, so none dies in this step and an unchanged count means that none was
  // born.
  system->stepFrame(0.1f);
  EXPECT_EQ(system->readParticleCount(), emitted);

  // -1 emits for ever.
  Held<PlantedSystem> endless(1000);
  makeSteady(endless, 100.0f);
  endless->assignEmissionRate(10.0f);
  for (int i = 0; i < 100; ++i)
    endless->stepFrame(0.1f);
  EXPECT_TRUE(endless->isActive());
  // About 100 particles are due after 10 s. The lower bound leaves room for rounding in the summed
  // step times.
  EXPECT_GT(endless->readParticleCount(), 95);
}

// Removal fills the hole with the last particle and shortens the list by one, so survivors may
// change their order.
TEST(ParticleSystemStep, TheDeadAreReplacedByTheLastLivingParticle)
{
  struct Case
  {
    std::vector<float> lives; // times to live after this step's ageing
    std::vector<float> left;  // the survivors' times to live, in index order
  };
  // In the second case index 0 dies and 0.7 moves into it, giving 0.7, 0.5. In the fourth, 0.0
  // counts as dead, -1.0 moves into index 1 and is dead too, then 0.4 takes the place: a filled
  // place must be checked again before moving on.
  const Case cases[] = {
      {{0.5f, -0.1f, -0.2f}, {0.5f}}, {{-0.1f, 0.5f, 0.7f}, {0.7f, 0.5f}},
      {{-0.1f, -0.2f, 0.3f}, {0.3f}}, {{0.2f, 0.0f, 0.4f, -1.0f}, {0.2f, 0.4f}},
      {{-0.1f, -0.2f}, {}},           {{0.1f, 0.2f}, {0.1f, 0.2f}},
  };
  for (const Case& c : cases)
  {
    Held<PlantedSystem> system(10);
    makeSteady(system, 1.0f);
    // Halting keeps newborn particles out of the step below, while the direct emit call still
    // works on a halted system.
    system->haltEmission();
    const auto n = static_cast<std::int32_t>(c.lives.size());
    system->emit(n);
    for (std::int32_t i = 0; i < n; ++i)
    {
      // The step below ages by 1; the size marks which particle is which.
      system->arrays().timeToLive[i] = c.lives[static_cast<std::size_t>(i)] + 1.0f;
      // With a kept size nothing but a move between places changes this array, so it tells whether
      // a particle's fields travelled together.
      system->arrays().size[i] = c.lives[static_cast<std::size_t>(i)] + 1.0f;
    }
    system->stepFrame(1.0f);
    std::vector<float> left;
    for (std::int32_t i = 0; i < system->readParticleCount(); ++i)
    {
      // After ageing by 1 the size must still be the time to live plus 1. If a swap moved one
      // array and not the other, the pair would no longer match.
      EXPECT_FLOAT_EQ(system->readParticles().size[i], system->readParticles().timeToLive[i] + 1.0f);
      left.push_back(system->readParticles().timeToLive[i]);
    }
    ASSERT_EQ(left.size(), c.left.size());
    // Adding 1 when planting and taking it off when ageing loses a few low bits, hence the
    // tolerance.
    for (std::size_t i = 0; i < left.size(); ++i)
      EXPECT_NEAR(left[i], c.left[i], 1e-5f);
  }
}

TEST(ParticleSystemStep, GravityMotionAcceleratesAndAFlippedYMirrorsBothAxes)
{
  for (std::int32_t flip : {1, -1})
  {
    Held<PlantedSystem> system(4);
    makeSteady(system, 10.0f);
    system->haltEmission();
    system->assignSpeed(10.0f);
    system->assignAngle(0.0f);
    system->assignGravity(Vector2F(0.0f, -20.0f));
    // The flip scales the movement and not the stored direction, which is why the direction checks
    // below are the same for both values.
    system->assignYFlip(flip);
    system->emit(1);
    system->stepFrame(0.5f);
    // direction (10, 0) + (0, -20) * 0.5 = (10, -10); position += direction * 0.5 * flip.
    EXPECT_FLOAT_EQ(system->readParticles().directionX[0], 10.0f);
    EXPECT_FLOAT_EQ(system->readParticles().directionY[0], -10.0f);
    // With a flip of -1 the particle ends at (-5, 5), so x is mirrored as well as y.
    EXPECT_FLOAT_EQ(system->readParticles().x[0], 5.0f * static_cast<float>(flip));
    EXPECT_FLOAT_EQ(system->readParticles().y[0], -5.0f * static_cast<float>(flip));
  }
}

TEST(ParticleSystemStep, RadialAndTangentialAccelerationFollowThePosition)
{
  struct Case
  {
    Vector2F position;
    float radial, tangential;
    Vector2F direction; // after one step of 1 s from rest
  };
  // Tangential is the radial direction turned a quarter counterclockwise: at (0, 2) the radial
  // direction is (0, 1), the tangential one (-1, 0), and an acceleration of 3 gives (-3, 0).
  const Case cases[] = {
      // A position of length exactly 1 is its own radial direction.
      {{0.6f, 0.8f}, 1.0f, 0.0f, {0.6f, 0.8f}},
      {{0.0f, 2.0f}, 3.0f, 0.0f, {0.0f, 3.0f}},
      {{0.0f, 2.0f}, 0.0f, 3.0f, {-3.0f, 0.0f}},
      // At the emitter there is no radial direction.
      {{0.0f, 0.0f}, 5.0f, 5.0f, {0.0f, 0.0f}},
  };
  for (const Case& c : cases)
  {
    Held<PlantedSystem> system(2);
    makeSteady(system, 10.0f);
    system->haltEmission();
    system->assignRadialAcceleration(c.radial);
    system->assignTangentialAcceleration(c.tangential);
    // With no position variance the particle is born exactly here, and the accelerations take
    // their direction from this position.
    system->assignSourcePosition(c.position);
    system->emit(1);
    system->stepFrame(1.0f);
    EXPECT_NEAR(system->readParticles().directionX[0], c.direction.x, 1e-6f);
    EXPECT_NEAR(system->readParticles().directionY[0], c.direction.y, 1e-6f);
  }
}

TEST(ParticleSystemStep, RadiusModeOrbitsAndAFlippedYMirrorsOnlyY)
{
  for (std::int32_t flip : {1, -1})
  {
    Held<PlantedSystem> system(4);
    makeSteady(system, 10.0f);
    system->haltEmission();
    system->assignEmitterMode(engine::ParticleSystem::EmitterMode::Radius);
    system->assignStartRadius(10.0f);
    system->assignEndRadius(0.0f);
    system->assignAngle(0.0f);
    system->assignRotatePerSecond(90.0f);
    system->assignYFlip(flip);
    system->emit(1);
    // Radius 10 shrinking to 0 over 10 s: 1 per second.
    EXPECT_FLOAT_EQ(system->readParticles().deltaRadius[0], -1.0f);
    system->stepFrame(1.0f);
    // Angle 90 degrees, radius 9: (-cos, -sin) x 9.
    EXPECT_NEAR(system->readParticles().x[0], 0.0f, 1e-5f);
    // Only y carries the flip. Both checks need a tolerance, since the cosine of 90 degrees is not
    // exactly 0 in floating point.
    EXPECT_NEAR(system->readParticles().y[0], -9.0f * static_cast<float>(flip), 1e-5f);
  }
}

TEST(ParticleSystemStep, EndValuesOfMinusOneKeepSizeAndRadiusAndTakeNoDraw)
{
  const std::uint32_t seed = 777u;
  const std::vector<float> draws = particletest::drawsFromSeed(seed, 20);
  // One particle: draws 0 life, 1-2 position, 3-6 colour, 7-10 end colour, 11 size, then 12 the
  // end size unless it is -1, then the start spin.
  for (float endSize : {-1.0f, 8.0f})
  {
    Held<PlantedSystem> system(2);
    makeSteady(system, 10.0f);
    system->assignSeedSource([seed] { return seed; });
    system->assignEndSize(endSize);
    // The variance is set even where the end size is -1, so that a draw wrongly taken or applied
    // would show in the size change.
    system->assignEndSizeVariance(3.0f);
    system->assignStartSpinVariance(100.0f);
    system->emit(1);
    // The start spin is the next draw after the sizes, so its index reveals whether the end size
    // used one up: 12 without it, 13 with it.
    const std::size_t spinDraw = endSize == -1.0f ? 12 : 13;
    EXPECT_FLOAT_EQ(system->readParticles().rotation[0], draws[spinDraw] * 100.0f) << endSize;
    if (endSize == -1.0f)
      EXPECT_EQ(system->readParticles().deltaSize[0], 0.0f);
    else
      EXPECT_FLOAT_EQ(system->readParticles().deltaSize[0], (8.0f + draws[12] * 3.0f - 4.0f) / 10.0f);
  }

  Held<PlantedSystem> orbit(2);
  makeSteady(orbit, 10.0f);
  orbit->assignEmitterMode(engine::ParticleSystem::EmitterMode::Radius);
  orbit->assignStartRadius(6.0f);
  orbit->assignEndRadius(-1.0f);
  // A large variance would push the radius visibly away from 6 if -1 were treated as an ordinary
  // end value.
  orbit->assignEndRadiusVariance(50.0f);
  orbit->emit(1);
  orbit->haltEmission();
  orbit->stepFrame(1.0f);
  EXPECT_EQ(orbit->readParticles().deltaRadius[0], 0.0f);
  EXPECT_FLOAT_EQ(orbit->readParticles().radius[0], 6.0f);
}

// Two particles use draws 0 and 1 for their lives and 2 and 3 for x. Filling one particle
// completely before the next would pair these values differently.
TEST(ParticleSystemStep, EachFieldTakesOneDrawPerParticleBeforeTheNextField)
{
  const std::uint32_t seed = 4242u;
  const std::vector<float> draws = particletest::drawsFromSeed(seed, 4);
  Held<PlantedSystem> system(5);
  makeSteady(system, 10.0f);
  system->assignSeedSource([seed] { return seed; });
  system->assignLifeVariance(1.0f);
  system->assignPositionVariance(Vector2F(100.0f, 0.0f));
  system->emit(2);
  EXPECT_FLOAT_EQ(system->readParticles().timeToLive[0], 10.0f + draws[0]);
  EXPECT_FLOAT_EQ(system->readParticles().timeToLive[1], 10.0f + draws[1]);
  EXPECT_FLOAT_EQ(system->readParticles().x[0], draws[2] * 100.0f);
  EXPECT_FLOAT_EQ(system->readParticles().x[1], draws[3] * 100.0f);
}

TEST(ParticleSystemStep, TheSeedSourceMakesRunsRepeatable)
{
  const auto run = [](std::uint32_t seed)
  {
    Held<PlantedSystem> system(50);
    makeSteady(system, 1.0f);
    // Each request for a seed gets the next number, so emission calls within a run differ, while
    // every run starts counting again from its own argument.
    system->assignSeedSource([seed]() mutable { return seed++; });
    system->assignEmissionRate(50.0f);
    system->assignSpeed(20.0f);
    system->assignSpeedVariance(10.0f);
    system->assignAngleVariance(180.0f);
    for (int i = 0; i < 30; ++i)
      system->stepFrame(1.0f / 30.0f);
    // The positions are copied out because the arrays belong to the system, which is released when
    // the lambda returns.
    std::vector<float> xs(system->readParticles().x, system->readParticles().x + system->readParticleCount());
    return xs;
  };
  EXPECT_EQ(run(1u), run(1u));
  EXPECT_NE(run(1u), run(2u));
}

TEST(ParticleSystemStep, RotationFollowsTheDirectionWhenAsked)
{
  Held<PlantedSystem> system(2);
  makeSteady(system, 10.0f);
  system->assignSpeed(5.0f);
  system->assignAngle(90.0f);
  system->assignStartSpin(33.0f);
  system->assignRotationIsDirection(true);
  system->emit(1);
  // The rotation is the negated angle of the direction in degrees, and the start spin of 33 is
  // ignored.
  EXPECT_NEAR(system->readParticles().rotation[0], -90.0f, 1e-4f);
}

TEST(ParticleSystemStep, RestartKillsTheLivingAndHaltLetsThemRunOut)
{
  Held<PlantedSystem> system(10);
  makeSteady(system, 5.0f);
  system->assignEmissionRate(10.0f);
  system->assignDuration(2.0f);
  for (int i = 0; i < 5; ++i)
    system->stepFrame(0.1f);
  ASSERT_EQ(system->readParticleCount(), 5);

  system->haltEmission();
  EXPECT_FALSE(system->isActive());
  // Halting moves the elapsed time from 0.5 straight to the duration, the same end state as
  // running out of time.
  EXPECT_FLOAT_EQ(system->readElapsed(), 2.0f);
  EXPECT_FLOAT_EQ(system->readEmissionCounter(), 0.0f);
  system->stepFrame(0.1f);
  EXPECT_EQ(system->readParticleCount(), 5);

  system->restartEmission();
  EXPECT_TRUE(system->isActive());
  EXPECT_FLOAT_EQ(system->readElapsed(), 0.0f);
  // Every old particle dies in the next step; the one born in it lives.
  system->stepFrame(0.1f);
  EXPECT_EQ(system->readParticleCount(), 1);
  EXPECT_FLOAT_EQ(system->readParticles().timeToLive[0], 4.9f);

  // The playable face does the same.
  system->stopPlaying();
  EXPECT_FALSE(system->isActive());
  system->startPlaying();
  EXPECT_TRUE(system->isActive());
}

TEST(ParticleSystemStep, PauseStopsOnlyEmission)
{
  Held<PlantedSystem> system(10);
  makeSteady(system, 5.0f);
  system->assignEmissionRate(10.0f);
  system->stepFrame(0.1f);
  ASSERT_EQ(system->readParticleCount(), 1);
  system->pauseEmissions();
  EXPECT_TRUE(system->isPaused());
  system->stepFrame(0.1f);
  system->stepFrame(0.1f);
  EXPECT_EQ(system->readParticleCount(), 1);
  EXPECT_NEAR(system->readParticles().timeToLive[0], 4.7f, 1e-5f);
  system->resumeEmissions();
  system->stepFrame(0.1f);
  // Paused time is not credited. Had the two paused steps counted, three particles would be due
  // now and the count would be 4.
  EXPECT_EQ(system->readParticleCount(), 2);
}

TEST(ParticleSystemStep, AFinishedSystemLeavesItsParentWhenAsked)
{
  for (bool autoRemove : {false, true})
  {
    Held<engine::Node> parent;
    auto* system = new PlantedSystem(4);
    parent->attachChild(system);
    // The parent's reference now keeps the system alive, so after an automatic removal the pointer
    // may dangle and only the parent is looked at.
    system->dropReference();
    makeSteady(system, 0.5f);
    system->assignAutoRemoveOnFinish(autoRemove);
    system->emit(2);
    system->stepFrame(0.2f);
    EXPECT_EQ(parent->countChildren(), 1);
    // 0.6 s exceed the life of 0.5 s. The system itself is still active with an endless duration,
    // so finished here means that no living particle is left.
    system->stepFrame(0.4f);
    EXPECT_EQ(parent->countChildren(), autoRemove ? 0 : 1);
  }
}

TEST(ParticleSystemStep, ATotalRaisedPastTheStorageNeverEmitsPastIt)
{
  // The base class only stores a new total; the arrays keep their 4 places.
  Held<PlantedSystem> system(4);
  makeSteady(system, 10.0f);
  system->assignEmissionRate(1000.0f);
  // The qualified name bypasses virtual dispatch, so an override in the quad class does not run.
  system->engine::ParticleSystem::assignTotalParticles(50);
  for (int i = 0; i < 5; ++i)
    system->stepFrame(0.1f);
  EXPECT_EQ(system->readParticleCount(), 4);
}

TEST(ParticleSystemStep, LoweringTheTotalDropsTheLastParticlesAtTheNextStep)
{
  Held<PlantedSystem> system(6);
  makeSteady(system, 5.0f);
  system->haltEmission();
  system->emit(6);
  system->restartEmission();
  for (std::int32_t i = 0; i < 6; ++i)
    system->arrays().timeToLive[i] = 5.0f;
  // At one particle a second, a step of 0.1 s brings no birth that could blur the count.
  system->assignEmissionRate(1.0f);
  system->engine::ParticleSystem::assignTotalParticles(4);
  system->stepFrame(0.1f);
  EXPECT_EQ(system->readParticleCount(), 4);
}

} // namespace
