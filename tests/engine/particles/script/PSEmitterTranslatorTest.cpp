// Emitters and their dynamic attributes built from inline scripts: unknown types skipped, the
// shared and per-kind properties stored, value counts checked, and the later of two entries wins.
#include "engine/particles/script/PSEmitterTranslator.h"
#include "engine/particles/PSEmitter.h"
#include "engine/particles/PSShapeEmitters.h"
#include "engine/particles/script/PSDynamicAttributeTranslator.h"

#include "engine/particles/PSBillboardRender.h"
#include "tests/engine/particles/script/ScriptEffectRig.h"
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

namespace
{

using engine::PSDynamicAttribute;
using engine::PSEmitter;

// Runs inline script bodies through the rig's translateTechnique and checks the emitters and
// dynamic attributes that come out. Most tests are tables: each case wraps one property or object
// in a small emitter body, emitterOf hands back the first emitter built from it, and the case's
// own check reads the fields it cares about. A fresh technique is translated for each case, so a
// property that is refused shows up as an untouched starting value. The last test instead compiles
// a whole fixture script, translates it into the rig's system and steps it until particles are
// alive.
class PSEmitterTranslation : public pscripttest::ScriptEffectRig
{
protected:
  // The first emitter of the technique made from the body, or null.
  PSEmitter* emitterOf(const std::string& body)
  {
    engine::PSParticleSystem3D* technique = translateTechnique(body);
    // Two outcomes end in null here: no technique was built, or the technique was built but its
    // emitter was skipped. Tests that expect an emitter therefore assert on the pointer before
    // using it.
    if (technique == nullptr || technique->readEmitters().empty())
      return nullptr;
    return technique->readEmitters().front();
  }
};

float fixedValueOf(const PSDynamicAttribute* attribute)
{
  // NaN compares unequal to every number, so a missing attribute or one of another kind makes the
  // caller's EXPECT_EQ fail instead of crashing. The kind test also has to come before the
  // static_cast below, which is only valid for a Fixed attribute.
  if (attribute == nullptr || attribute->readKind() != PSDynamicAttribute::Fixed)
    return NAN;
  return static_cast<const engine::PSDynamicAttributeFixed*>(attribute)->readValue();
}

TEST_F(PSEmitterTranslation, OnlyKnownTypeWordsMakeEmitters)
{
  struct Case
  {
    const char* type;
    const char* factoryKey; // null: no emitter
  };
  // Type words are matched with their case: "Box" and "Slave" make emitters while "box" and
  // "slave" make none, just like the unknown "Vertex".
  const Case cases[] = {{"Box", "Box"},      {"Circle", "Circle"},     {"Line", "Line"},
                        {"Point", "Point"},  {"Position", "Position"}, {"SphereSurface", "SphereSurface"},
                        {"Vertex", nullptr}, {"box", nullptr},         {"MeshSurface", "MeshSurface"},
                        {"Slave", "Slave"},  {"slave", nullptr}};
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.type);
    // The name and the rate are given for each type, so a case passes only if the header word
    // after the type and the body were both read, not merely if an object was made.
    PSEmitter* emitter =
        emitterOf(std::string("  emitter ") + c.type + " spark\n  {\n   emission_rate 7\n  }");
    if (c.factoryKey == nullptr)
    {
      EXPECT_EQ(emitter, nullptr);
      // There is no emitter to inspect in this case, and the checks below would dereference null.
      continue;
    }
    ASSERT_NE(emitter, nullptr);
    EXPECT_EQ(emitter->factoryKey, c.factoryKey);
    EXPECT_EQ(emitter->name, "spark");
    EXPECT_EQ(fixedValueOf(emitter->readRate()), 7.0f);
  }
}

TEST_F(PSEmitterTranslation, SharedPropertiesReachTheEmitter)
{
  struct Case
  {
    const char* property;
    std::function<void(const PSEmitter&)> check;
  };
  // Values that do not fit leave the start value: "position 1 2" keeps x at 0, and a colour of
  // three numbers keeps y at 1. Orientation is written with w first, so in "0 1 0 0" the second
  // number lands in x. Frame numbers wrap at 16 bits: 65537 is 65536 + 1 and reads back as 1.
  const Case cases[] = {
      {"enabled false", [](const PSEmitter& e) { EXPECT_FALSE(e.enabled); }},
      {"enabled TRUE", [](const PSEmitter& e) { EXPECT_FALSE(e.enabled) << "only \"true\" is true"; }},
      {"position 1 2 3", [](const PSEmitter& e) { EXPECT_EQ(e.localPosition.z, 3.0f); }},
      {"position 1 2", [](const PSEmitter& e) { EXPECT_EQ(e.localPosition.x, 0.0f); }},
      {"direction 0 0 4",
       [](const PSEmitter& e)
       {
         // The written vector has length 4. The aim direction holds it scaled to unit length, 4 /
         // 4 = 1, while the given direction keeps the 4 from the script.
         EXPECT_EQ(e.aimDirection.z, 1.0f);
         EXPECT_EQ(e.givenDirection.z, 4.0f);
       }},
      {"orientation 0 1 0 0", [](const PSEmitter& e) { EXPECT_EQ(e.baseOrientation.x, 1.0f); }},
      {"range_end_orientation 1 0 0 0", [](const PSEmitter& e) { EXPECT_TRUE(e.orientationRangeGiven); }},
      {"time_to_live 4", [](const PSEmitter& e) { EXPECT_EQ(fixedValueOf(e.readLifeSpan()), 4.0f); }},
      {"velocity 9", [](const PSEmitter& e) { EXPECT_EQ(fixedValueOf(e.readSpeed()), 9.0f); }},
      {"angle 30", [](const PSEmitter& e) { EXPECT_EQ(fixedValueOf(e.readSpreadAngle()), 30.0f); }},
      {"duration 2",
       [](const PSEmitter& e)
       {
         // One property sets two things: the flag that a duration was given, and the countdown,
         // which already holds the full 2 seconds before the emitter has run.
         EXPECT_TRUE(e.activeTimeGiven);
         EXPECT_EQ(e.activeTimeLeft, 2.0f);
       }},
      {"repeat_delay 1", [](const PSEmitter& e) { EXPECT_TRUE(e.pauseTimeGiven); }},
      {"all_particle_dimensions 5", [](const PSEmitter& e) { EXPECT_TRUE(e.sizeGiven); }},
      {"particle_height 5", [](const PSEmitter& e) { EXPECT_EQ(fixedValueOf(e.readHeight()), 5.0f); }},
      {"texture_coords 65537", [](const PSEmitter& e) { EXPECT_EQ(e.frameIndex, 1); }},
      {"start_texture_coords 3", [](const PSEmitter& e) { EXPECT_EQ(e.frameFrom, 3); }},
      {"end_texture_coords_range 6", [](const PSEmitter& e) { EXPECT_TRUE(e.frameRangeGiven); }},
      {"colour 1 0 0",
       [](const PSEmitter& e) { EXPECT_EQ(e.plainColour.y, 1.0f) << "three values store nothing"; }},
      {"colour 1 0 0 1",
       [](const PSEmitter& e)
       {
         EXPECT_EQ(e.plainColour.x, 1.0f);
         // This is the check that proves the colour was stored, since y stays at 1 when nothing is
         // stored, as the case with three numbers shows.
         EXPECT_EQ(e.plainColour.y, 0.0f);
       }},
      {"start_colour_range 0 0 1 0.5", [](const PSEmitter& e) { EXPECT_EQ(e.colourFrom.w, 0.5f); }},
      {"emits emitter_particle child",
       [](const PSEmitter& e)
       {
         EXPECT_EQ(e.emittedKind, engine::PSParticle3D::CarriesEmitter);
         EXPECT_EQ(e.emittedName, "child");
       }},
      {"emits bogus child",
       [](const PSEmitter& e)
       {
         // An unknown kind word falls back to plain drawn particles, yet the name after it is
         // still kept. By contrast, the next case has one word too many, and there the name stays
         // empty.
         EXPECT_EQ(e.emittedKind, engine::PSParticle3D::Drawn);
         EXPECT_EQ(e.emittedName, "child");
       }},
      {"emits technique_particle a b", [](const PSEmitter& e) { EXPECT_EQ(e.emittedName, ""); }},
      {"auto_direction true", [](const PSEmitter& e) { EXPECT_TRUE(e.aimFromShape); }},
      {"keep_local true", [](const PSEmitter& e) { EXPECT_TRUE(e.followsEmitter); }},
      {"force_emission true", [](const PSEmitter& e) { EXPECT_TRUE(e.burstModeAtStart); }},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.property);
    PSEmitter* emitter = emitterOf(std::string("  emitter Point\n  {\n   ") + c.property + "\n  }");
    ASSERT_NE(emitter, nullptr);
    c.check(*emitter);
  }
}

TEST_F(PSEmitterTranslation, KindPropertiesReachTheirKindOnly)
{
  struct Case
  {
    const char* type;
    const char* property;
    std::function<void(PSEmitter&)> check;
  };
  // A property that belongs to another kind is passed over without losing the emitter, as
  // "box_width" on a Point shows. The width is stored halved, 6 becoming 3, while the depth is
  // stored as written. The casts are to references, so an emitter of the wrong class throws and
  // fails the test rather than being read as something else. A normal needs at least three
  // numbers: a fourth is ignored, and with two nothing is stored.
  const Case cases[] = {
      {"Box", "box_em_width 6",
       [](PSEmitter& e) { EXPECT_EQ(dynamic_cast<engine::PSBoxEmitter&>(e).halfWidth, 3.0f); }},
      {"Box", "box_depth 8",
       [](PSEmitter& e) { EXPECT_EQ(dynamic_cast<engine::PSBoxEmitter&>(e).boxDepth, 8.0f); }},
      {"Point", "box_width 6", [](PSEmitter& e) { EXPECT_EQ(e.factoryKey, "Point"); }},
      {"Circle", "radius 3",
       [](PSEmitter& e) { EXPECT_EQ(dynamic_cast<engine::PSCircleEmitter&>(e).radius, 3.0f); }},
      {"Circle", "angle 30",
       [](PSEmitter& e)
       {
         // On a circle, plain "angle" still means the spread angle that all emitters share. The
         // start angle on the circle is reached only through the longer property name in the next
         // case, so it must stay 0 here.
         EXPECT_EQ(fixedValueOf(e.readSpreadAngle()), 30.0f);
         EXPECT_EQ(dynamic_cast<engine::PSCircleEmitter&>(e).startAngle, 0.0f);
       }},
      {"Circle", "circle_em_angle 30",
       [](PSEmitter& e) { EXPECT_EQ(dynamic_cast<engine::PSCircleEmitter&>(e).startAngle, 30.0f); }},
      {"Circle", "step 0.5",
       [](PSEmitter& e) { EXPECT_EQ(dynamic_cast<engine::PSCircleEmitter&>(e).angleStep, 0.5f); }},
      {"Circle", "emit_random false",
       [](PSEmitter& e) { EXPECT_FALSE(dynamic_cast<engine::PSCircleEmitter&>(e).randomAngle); }},
      {"Circle", "normal 0 -1 0",
       [](PSEmitter& e)
       {
         // Turning +y onto -y is a rotation of 180 degrees, so w = cos(90) = 0 and the axis part
         // has length sin(90) = 1. The sign of x is dropped because a half turn about x and one
         // about -x are the same rotation.
         const auto& q = dynamic_cast<engine::PSCircleEmitter&>(e).circleOrientation;
         EXPECT_NEAR(std::fabs(q.x), 1.0f, 1e-5f) << "a half turn about x";
         EXPECT_NEAR(q.w, 0.0f, 1e-5f);
       }},
      {"Circle", "normal 0 0 1 5",
       [](PSEmitter& e) { EXPECT_EQ(dynamic_cast<engine::PSCircleEmitter&>(e).circleNormal.z, 1.0f); }},
      {"Circle", "normal 0 1",
       [](PSEmitter& e) { EXPECT_EQ(dynamic_cast<engine::PSCircleEmitter&>(e).circleNormal.y, 0.0f); }},
      {"Line", "line_em_end 0 5 0",
       [](PSEmitter& e) { EXPECT_EQ(dynamic_cast<engine::PSLineEmitter&>(e).lineEnd.y, 5.0f); }},
      {"Line", "max_increment 2",
       [](PSEmitter& e) { EXPECT_EQ(dynamic_cast<engine::PSLineEmitter&>(e).maxIncrement, 2.0f); }},
      {"Line", "min_increment 1",
       [](PSEmitter& e) { EXPECT_EQ(dynamic_cast<engine::PSLineEmitter&>(e).minIncrement, 1.0f); }},
      {"Line", "line_em_max_deviation 4",
       [](PSEmitter& e) { EXPECT_EQ(dynamic_cast<engine::PSLineEmitter&>(e).maxDeviation, 4.0f); }},
      {"Position", "add_position 1 0 0\n add_position 2 0 0\n add_position 3 0 0",
       [](PSEmitter& e)
       {
         // Repeating the property appends to the list instead of replacing the earlier entry, and
         // the script order is kept.
         const auto& list = dynamic_cast<engine::PSPositionEmitter&>(e).positionList;
         ASSERT_EQ(list.size(), 3u);
         EXPECT_EQ(list[0].x, 1.0f);
         EXPECT_EQ(list[2].x, 3.0f);
       }},
      {"Position", "random_position false",
       [](PSEmitter& e) { EXPECT_FALSE(dynamic_cast<engine::PSPositionEmitter&>(e).randomPick); }},
      {"SphereSurface", "sphere_surface_em_radius 2",
       [](PSEmitter& e) { EXPECT_EQ(dynamic_cast<engine::PSSphereSurfaceEmitter&>(e).sphereRadius, 2.0f); }},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(std::string(c.type) + ": " + c.property);
    PSEmitter* emitter = emitterOf(std::string("  emitter ") + c.type + "\n  {\n   " + c.property + "\n  }");
    ASSERT_NE(emitter, nullptr);
    c.check(*emitter);
  }
}

TEST_F(PSEmitterTranslation, ChildAttributesAndTheLaterEntryWins)
{
  // Both directions of replacement are covered: the rate goes from a plain number to a random
  // object, the velocity from an oscillating object to a plain number. The empty camera_dependency
  // object at the end must not disturb either of them.
  PSEmitter* emitter = emitterOf("  emitter Point\n  {\n   emission_rate 5\n"
                                 "   emission_rate dyn_random\n   {\n    min 5\n    max 10\n   }\n"
                                 "   velocity dyn_oscillate\n   {\n   }\n   velocity 3\n"
                                 "   camera_dependency\n   {\n   }\n  }");
  ASSERT_NE(emitter, nullptr);
  // The kind is asserted before the cast below; a failed ASSERT leaves the test, so the Random
  // accessors are never used on an attribute of another kind.
  ASSERT_EQ(emitter->readRate()->readKind(), PSDynamicAttribute::Random);
  const auto* random = static_cast<const engine::PSDynamicAttributeRandom*>(emitter->readRate());
  EXPECT_EQ(random->readMinimum(), 5.0f);
  EXPECT_EQ(random->readMaximum(), 10.0f);
  EXPECT_EQ(fixedValueOf(emitter->readSpeed()), 3.0f);
}

TEST_F(PSEmitterTranslation, AttributeObjectsOfEachKind)
{
  struct Case
  {
    const char* object;
    std::function<void(PSDynamicAttribute*)> check;
  };
  // Entries an object does not know are skipped: "min 4" in the oscillating object leaves
  // frequency and amplitude at 1. Wave words are matched with their case, so "Square" leaves the
  // type at Sine. An unknown object type still gives an attribute, a Fixed one of value 0, rather
  // than null.
  const Case cases[] = {
      {"dyn_curved_spline\n{\n control_point 1 3\n control_point 0 1\n control_point 2\n}",
       [](PSDynamicAttribute* a)
       {
         ASSERT_EQ(a->readKind(), PSDynamicAttribute::Curved);
         const auto* curved = static_cast<engine::PSDynamicAttributeCurved*>(a);
         EXPECT_EQ(curved->readInterpolation(), engine::PSDynamicAttributeCurved::Linear);
         ASSERT_EQ(curved->readControlPoints().size(), 2u) << "one value is not a point";
         // The points are written with x = 1 before x = 0, so a list sorted by x would start with
         // 0 and fail here.
         EXPECT_EQ(curved->readControlPoints()[0].x, 1.0f) << "points stay in script order";
       }},
      {"dyn_oscillate\n{\n min 4\n oscillate_type square\n oscillate_base 2\n}",
       [](PSDynamicAttribute* a)
       {
         ASSERT_EQ(a->readKind(), PSDynamicAttribute::Oscillate);
         const auto* wave = static_cast<engine::PSDynamicAttributeOscillate*>(a);
         EXPECT_EQ(wave->readWaveType(), engine::PSDynamicAttributeOscillate::Square);
         EXPECT_EQ(wave->readBase(), 2.0f);
         EXPECT_EQ(wave->readFrequency(), 1.0f);
         EXPECT_EQ(wave->readAmplitude(), 1.0f);
       }},
      {"dyn_oscillate\n{\n oscillate_type Square\n}",
       [](PSDynamicAttribute* a)
       {
         EXPECT_EQ(static_cast<engine::PSDynamicAttributeOscillate*>(a)->readWaveType(),
                   engine::PSDynamicAttributeOscillate::Sine);
       }},
      {"dyn_whatever\n{\n min 3\n}", [](PSDynamicAttribute* a) { EXPECT_EQ(fixedValueOf(a), 0.0f); }},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.object);
    // The mass property serves only as a carrier; any attribute object can be placed after it,
    // which lets one loop cover them all.
    PSEmitter* emitter = emitterOf(std::string("  emitter Point\n  {\n   mass ") + c.object + "\n  }");
    ASSERT_NE(emitter, nullptr);
    ASSERT_NE(emitter->readMass(), nullptr);
    c.check(emitter->readMass());
  }
}

TEST_F(PSEmitterTranslation, EmittersAttachToTheirTechniqueInOrder)
{
  // The unknown type sits between two good ones on purpose: it must leave no gap in the list, so
  // "second" ends up at index 1, and it must not stop the emitters after it from being built.
  engine::PSParticleSystem3D* technique = translateTechnique(
      "  emitter Box first\n  {\n  }\n  emitter Vertex\n  {\n  }\n  emitter Line second\n  {\n  }");
  ASSERT_NE(technique, nullptr);
  ASSERT_EQ(technique->readEmitters().size(), 2u);
  EXPECT_EQ(technique->readEmitters()[0]->name, "first");
  EXPECT_EQ(technique->readEmitters()[1]->name, "second");
  EXPECT_EQ(technique->readEmitters()[1]->readSystem(), technique);
}

} // namespace

namespace
{

using EffectsFixture = pscripttest::ScriptEffectRig;

// The corruption fixture is a working effect: every part is built and particles are emitted.
TEST_F(EffectsFixture, EveryPartOfTheEffectsScriptIsBuiltAndRuns)
{
  const std::string text =
      testsupport::readFile(std::string(TARVEL_FIXTURES_DIR) + "/particles/scripts/effects.pu");
  engine::PSAbstractNodeList* nodes = pscripttest::compileText(compiler, text, "effects.pu");
  ASSERT_NE(nodes, nullptr);
  system = engine::PSParticleSystem3D::make();
  system->addReference();
  engine::PSTranslateManager::shared()->translateParticleSystem(system, *nodes);
  ASSERT_EQ(system->readChildren().size(), 1u);
  // The technique is itself a PSParticleSystem3D, held as the only child of the system, which is
  // why a child is cast back to that class.
  auto* technique = dynamic_cast<engine::PSParticleSystem3D*>(*system->readChildren().begin());
  ASSERT_NE(technique, nullptr);
  EXPECT_EQ(technique->readEmitters().size(), 6u);
  EXPECT_EQ(technique->readAffectors().size(), 6u);
  EXPECT_NE(dynamic_cast<engine::PSParticle3DQuadRender*>(technique->readRenderer()), nullptr);
  system->startSystem();
  for (int frame = 0; frame < 5; ++frame)
  {
    // The technique is stepped by a call of its own after the system, with the same time step.
    // Five steps of 0.1 make half a second of effect time.
    system->stepFrame(0.1f);
    technique->stepFrame(0.1f);
  }
  // Only a lower bound is checked, so the exact number of live particles may change without
  // breaking the test.
  EXPECT_GT(technique->countLiveParticles(), 10);
}

} // namespace
