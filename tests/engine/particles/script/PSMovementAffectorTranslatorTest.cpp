// Affectors that move particles, built from inline scripts: forces and the force field, gravity,
// jets, vortices and velocity scaling, the jitter, follower, path and flock kinds, and the
// colliders with the rows they share; fallbacks, refused words and stored values.
#include "engine/particles/PSColliders.h"
#include "engine/particles/PSForceAffectors.h"
#include "engine/particles/PSForceField.h"
#include "engine/particles/PSMotionAffectors.h"
#include "engine/particles/script/PSAffectorTranslator.h"

#include "tests/engine/particles/script/ScriptEffectRig.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>

namespace psmovementtranslation_test
{

using engine::PSAffector;
using engine::PSDynamicAttribute;

// Turns a missing or non-fixed attribute into NaN. NaN compares unequal to every number, itself
// included, so the EXPECT_EQ calls that use this helper report a failure instead of reading
// through a null or wrongly typed pointer.
float fixedValueOf(const PSDynamicAttribute* attribute)
{
  if (attribute == nullptr || attribute->readKind() != PSDynamicAttribute::Fixed)
    return NAN;
  // The static_cast does no check of its own. It relies on the kind test above, so that test has
  // to stay in front of it.
  return static_cast<const engine::PSDynamicAttributeFixed*>(attribute)->readValue();
}

// Wraps one affector block in a technique and hands back the translated object. The table tests
// call affectorOf once for each row, so a row starts from a newly translated affector and sees
// only the values its own body gave.
class PSMovementAffectorTranslation : public pscripttest::ScriptEffectRig
{
protected:
  // The body is pasted between the braces as it stands, and its embedded newlines separate one
  // property from the next. Null means that either no technique came out or the type word produced
  // no affector. The tests for refused types rely on that second meaning.
  PSAffector* affectorOf(const std::string& type, const std::string& body)
  {
    engine::PSParticleSystem3D* technique =
        translateTechnique("  affector " + type + " mover\n  {\n   " + body + "\n  }");
    if (technique == nullptr || technique->readAffectors().empty())
      return nullptr;
    // Only the first affector is looked at, which is enough because the script text holds one
    // block. The concrete class is not verified here; that happens later in as().
    return static_cast<PSAffector*>(technique->readAffectors().front());
  }
};

// One table row: the type word, the property lines and the checks to run on the result. The check
// receives the base class and narrows it itself, so rows for different kinds can share an array.
struct Case
{
  const char* type;
  const char* body;
  std::function<void(PSAffector&)> check;
};

// A cast to a reference cannot yield null, so an affector of the wrong class throws std::bad_cast.
// The row then fails at once, before any field is read through the wrong type.
template <typename T> T& as(PSAffector& a)
{
  return dynamic_cast<T&>(a);
}

TEST_F(PSMovementAffectorTranslation, EveryKindIsMadeAndTheSharedTranslatorsMakeNothing)
{
  for (const char* type : {"BoxCollider", "CollisionAvoidance", "FlockCentering", "ForceField", "Gravity",
                           "InterParticleCollider", "Jet", "Line", "LinearForce", "ParticleFollower",
                           "PathFollower", "PlaneCollider", "Randomiser", "ScaleVelocity", "SineForce",
                           "SphereCollider", "VelocityMatching", "Vortex"})
  {
    // mass_affector is a property that all these kinds accept, so one body serves the whole list.
    // The mass of 2 checked below shows that the block's properties were read and not just its
    // header.
    PSAffector* affector = affectorOf(type, "mass_affector 2");
    ASSERT_NE(affector, nullptr) << type;
    EXPECT_EQ(affector->factoryKey, type);
    EXPECT_EQ(affector->name, "mover");
    EXPECT_EQ(affector->mass, 2.0f);
  }
  // The lower-case boxcollider is refused although BoxCollider is accepted above, so type words
  // are matched with their case.
  for (const char* type : {"Dummy01", "Dummy02", "boxcollider"})
    EXPECT_EQ(affectorOf(type, "friction 0.3"), nullptr) << type;
}

TEST_F(PSMovementAffectorTranslation, ForceKindsStoreTheirValues)
{
  // Several rows pair a valid property with a refused one to show that the refused one leaves the
  // field alone. In the second Gravity row, "9.8 1" has one value too many and "heavy" is not a
  // number, so gravity is still the 1 it had before the script was read.
  const Case cases[] = {
      {"LinearForce", "force_vector 0 -9.8 0\n force_application add",
       [](PSAffector& a)
       {
         auto& f = as<engine::PSLinearForceAffector>(a);
         EXPECT_FLOAT_EQ(f.forceVector.y, -9.8f);
         EXPECT_EQ(f.forceApplication, 1);
       }},
      {"LinearForce", "force_aff_application average\n force_application sideways\n force_vector 1 2",
       [](PSAffector& a)
       {
         auto& f = as<engine::PSLinearForceAffector>(a);
         // The prefixed spelling force_aff_application writes the same field as force_application.
         // Its word average gives 0, and sideways on the next line leaves that 0 in place.
         EXPECT_EQ(f.forceApplication, 0) << "an unlisted word changes nothing";
         EXPECT_EQ(f.forceVector.x, 0.0f) << "two values are not a vector";
       }},
      {"SineForce", "min_frequency 5\n force_vector 1 0 0",
       [](PSAffector& a)
       {
         auto& f = as<engine::PSSineForceAffector>(a);
         EXPECT_EQ(f.frequencyMin, 5.0f);
         // Only the minimum is given, and 5 lies above the maximum the affector starts with. The
         // next row sets only a maximum of 3, and there the frequency becomes 3.
         EXPECT_EQ(f.frequency, 5.0f) << "a minimum above the maximum becomes the frequency";
         EXPECT_EQ(f.forceVector.x, 1.0f) << "through the shared force rows";
       }},
      {"SineForce", "sinef_aff_frequency_max 3",
       [](PSAffector& a) { EXPECT_EQ(as<engine::PSSineForceAffector>(a).frequency, 3.0f); }},
      {"ForceField",
       "octaves 70000\n frequency 0.5\n forcefield_type matrix\n worldsize 10 20 30\n force 12\n delta "
       "0.25\n "
       "ignore_negative_y true\n movement_frequency 2",
       [](PSAffector& a)
       {
         auto& f = as<engine::PSForceFieldAffector>(a);
         // The count is kept in 16 bits, so 70000 wraps to 70000 - 65536 = 4464. It is neither
         // clamped nor refused.
         EXPECT_EQ(f.octaves, 4464);
         EXPECT_EQ(f.frequency, 0.5);
         EXPECT_EQ(f.fieldKind, 1);
         EXPECT_EQ(f.worldSize.z, 30.0f);
         EXPECT_EQ(f.scaleForce, 12.0f);
         EXPECT_EQ(f.delta, 0.25f);
         EXPECT_TRUE(f.dropForceY);
         EXPECT_TRUE(f.movementEnabled);
         EXPECT_FALSE(f.suppressRegeneration);
         // Nothing reached the field while the script was read.
         EXPECT_EQ(f.forceField.readOctaves(), 2);
         // The affector's own fields already hold the script's values, while the field object
         // still has its initial 2 octaves and no calculator. Reading a script must not build the
         // calculator.
         EXPECT_EQ(f.forceField.readCalculator(), nullptr);
       }},
      {"ForceField", "forcefield_type grid\n persistence 0.5 1",
       [](PSAffector& a)
       {
         auto& f = as<engine::PSForceFieldAffector>(a);
         EXPECT_EQ(f.fieldKind, 0);
         // persistence takes a single value, so "0.5 1" is dropped whole and 3.0 is the value from
         // before the script. The unlisted word grid likewise leaves the kind at 0.
         EXPECT_EQ(f.persistence, 3.0);
         EXPECT_FALSE(f.suppressRegeneration);
       }},
      {"Gravity", "gravity 9.8",
       [](PSAffector& a) { EXPECT_FLOAT_EQ(as<engine::PSGravityAffector>(a).gravity, 9.8f); }},
      {"Gravity", "gravity 9.8 1\n gravity heavy",
       [](PSAffector& a) { EXPECT_EQ(as<engine::PSGravityAffector>(a).gravity, 1.0f); }},
      {"Jet", "acceleration 3",
       [](PSAffector& a) { EXPECT_EQ(fixedValueOf(as<engine::PSJetAffector>(a).readAcceleration()), 3.0f); }},
      {"Jet", "acceleration 3\n jet_aff_accel dyn_random\n {\n  min 1\n  max 2\n }",
       [](PSAffector& a) {
         // The later property replaces the fixed 3 with a random attribute, even though it uses
         // the other spelling of the name. The kind is compared directly because fixedValueOf
         // would give only NaN for it.
         EXPECT_EQ(as<engine::PSJetAffector>(a).readAcceleration()->readKind(), PSDynamicAttribute::Random);
       }},
      {"Vortex", "rotation_axis 0 1 0\n vortex_aff_speed 2",
       [](PSAffector& a)
       {
         auto& v = as<engine::PSVortexAffector>(a);
         EXPECT_EQ(v.rotationVector.y, 1.0f);
         // A plain number for a dynamic property is stored as a fixed attribute, which is why
         // fixedValueOf can read it back.
         EXPECT_EQ(fixedValueOf(v.readRotationSpeed()), 2.0f);
       }},
      {"ScaleVelocity", "velocity_scale 2\n since_start_system true\n stop_at_flip true",
       [](PSAffector& a)
       {
         auto& s = as<engine::PSScaleVelocityAffector>(a);
         EXPECT_EQ(fixedValueOf(s.readVelocityScale()), 2.0f);
         EXPECT_TRUE(s.useSystemTime);
         EXPECT_TRUE(s.haltOnReversal);
       }},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(std::string(c.type) + ": " + c.body);
    PSAffector* affector = affectorOf(c.type, c.body);
    // A null here ends the whole test, so later rows do not run. The trace above names the row
    // that stopped it.
    ASSERT_NE(affector, nullptr);
    c.check(*affector);
  }
}

TEST_F(PSMovementAffectorTranslation, MotionKindsStoreTheirValues)
{
  // In the CollisionAvoidance row the plain word radius comes after avoidance_radius and changes
  // nothing: the result is 5, not 7. SphereCollider does accept the plain word, so the short
  // spelling depends on the kind.
  const Case cases[] = {
      {"Line", "max_deviation 3\n line_aff_time_step 0.5\n end 0 0 1\n drift 0.25",
       [](PSAffector& a)
       {
         auto& l = as<engine::PSLineAffector>(a);
         EXPECT_EQ(l.maxDeviation, 3.0f);
         // This value is derived when the deviation is stored: 3 * sqrt(3) is about 5.196. Both
         // fields have to change together.
         EXPECT_FLOAT_EQ(l.scaledMaxDeviation, 3.0f * std::sqrt(3.0f));
         EXPECT_EQ(l.timeStep, 0.5f);
         EXPECT_EQ(l.end.z, 1.0f);
         // The affector stores the share that is kept and not the drift itself: 1 - 0.25 = 0.75.
         EXPECT_EQ(l.keepShare, 0.75f);
       }},
      {"ParticleFollower", "min_distance 4\n follower_max_distance 9",
       [](PSAffector& a)
       {
         auto& f = as<engine::PSParticleFollower>(a);
         EXPECT_EQ(f.minDistance, 4.0f);
         EXPECT_EQ(f.maxDistance, 9.0f);
       }},
      {"PathFollower", "path_follower_point 1 2 3\n path_follower_point 4 5 6\n path_follower_point 7 8",
       [](PSAffector& a)
       {
         auto& f = as<engine::PSPathFollower>(a);
         // The third point has only two values and is not added. The assertion also guards the two
         // indexed reads below, since it leaves the lambda when the count is wrong.
         ASSERT_EQ(f.path.readPointCount(), 2);
         EXPECT_EQ(f.path.readPoint(0).x, 1.0f);
         EXPECT_EQ(f.path.readPoint(1).z, 6.0f);
       }},
      {"Randomiser", "max_deviation_x 1\n rand_aff_max_deviation_y 2\n time_step 0.5\n use_direction false",
       [](PSAffector& a)
       {
         auto& r = as<engine::PSRandomiser>(a);
         EXPECT_EQ(r.maxDeviation.x, 1.0f);
         // Each axis has its own property, and writing y leaves the x stored by the line before it
         // intact.
         EXPECT_EQ(r.maxDeviation.y, 2.0f);
         EXPECT_EQ(r.timeStep, 0.5f);
         // Setting the time step also sets the time already counted to the same 0.5, though the
         // script has no property for it.
         EXPECT_EQ(r.timeSinceStep, 0.5f);
         EXPECT_FALSE(r.randomDirection);
       }},
      {"CollisionAvoidance", "avoidance_radius 5\n radius 7",
       [](PSAffector& a) { EXPECT_EQ(as<engine::PSCollisionAvoidanceAffector>(a).radius, 5.0f); }},
      {"VelocityMatching", "velocity_matching_radius 6",
       [](PSAffector& a) { EXPECT_EQ(as<engine::PSVelocityMatchingAffector>(a).radius, 6.0f); }},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(std::string(c.type) + ": " + c.body);
    PSAffector* affector = affectorOf(c.type, c.body);
    ASSERT_NE(affector, nullptr);
    c.check(*affector);
  }
}

TEST_F(PSMovementAffectorTranslation, CollidersStoreTheirOwnAndTheSharedRows)
{
  const Case cases[] = {
      {"BoxCollider", "friction 0.3\n box_width 2\n box_collider_depth 4\n inner_collision true",
       [](PSAffector& a)
       {
         auto& b = as<engine::PSBoxCollider>(a);
         EXPECT_FLOAT_EQ(b.friction, 0.3f);
         EXPECT_EQ(b.width, 2.0f);
         EXPECT_EQ(b.depth, 4.0f);
         EXPECT_TRUE(b.innerCollision);
       }},
      {"BoxCollider", "collision_type none\n intersection box\n collision_bouncyness 0.5",
       [](PSAffector& a)
       {
         auto& b = as<engine::PSBoxCollider>(a);
         EXPECT_EQ(b.collisionKind, 1) << "no word selects the kind None";
         EXPECT_EQ(b.intersectionKind, 1);
         EXPECT_EQ(b.bounciness, 0.5f);
       }},
      {"SphereCollider", "collision_type flow\n radius 7",
       [](PSAffector& a)
       {
         auto& s = as<engine::PSSphereCollider>(a);
         EXPECT_EQ(s.collisionKind, 2);
         EXPECT_EQ(s.radius, 7.0f);
         // The radius is held twice, in the collider and in its sphere shape. A change to how it
         // is stored must keep the two equal.
         EXPECT_EQ(s.sphere.radius, 7.0f);
       }},
      {"PlaneCollider", "position 0 5 0\n plane_collider_normal 0 1 0\n friction 0.5",
       [](PSAffector& a)
       {
         auto& p = as<engine::PSPlaneCollider>(a);
         EXPECT_EQ(p.normal.y, 1.0f);
         // With a unit normal, d is minus the dot product of normal and position: -(0*0 + 1*5 +
         // 0*0) = -5.
         EXPECT_EQ(p.plane.d, -5.0f) << "the plane runs through the affector's position";
         EXPECT_EQ(p.friction, 0.5f);
       }},
      {"InterParticleCollider", "friction 0.3\n ip_adjustment 2\n collision_response angle_based_velocity",
       [](PSAffector& a)
       {
         auto& c = as<engine::PSParticle3DInterParticleCollider>(a);
         EXPECT_EQ(c.friction, 0.0f) << "no fallback to the shared collider rows";
         EXPECT_EQ(c.adjustment, 2.0f);
         EXPECT_EQ(c.response, 1);
       }},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(std::string(c.type) + ": " + c.body);
    PSAffector* affector = affectorOf(c.type, c.body);
    ASSERT_NE(affector, nullptr);
    c.check(*affector);
  }
}

} // namespace psmovementtranslation_test
