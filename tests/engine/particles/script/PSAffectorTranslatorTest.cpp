// Affectors built from inline scripts: unknown types skipped, the shared properties, each
// appearance kind's properties and attribute objects, value counts checked, later entries winning.
#include "engine/particles/script/PSAffectorTranslator.h"
#include "engine/particles/PSAppearanceAffectors.h"

#include "tests/engine/particles/script/ScriptEffectRig.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

namespace
{

using engine::PSAffector;
using engine::PSDynamicAttribute;

float fixedOf(const PSDynamicAttribute* attribute)
{
  // A missing attribute or one of another kind yields NaN, which equals no number, so the
  // comparing test fails instead of reading through a wrong cast.
  if (attribute == nullptr || attribute->readKind() != PSDynamicAttribute::Fixed)
    return NAN;
  return static_cast<const engine::PSDynamicAttributeFixed*>(attribute)->readValue();
}

class PSAffectorTranslation : public pscripttest::ScriptEffectRig
{
protected:
  // Wraps the body in an affector block named shade and returns the first affector of the
  // technique built from it. Null stands both for a script that gave no technique and for a type
  // that was skipped.
  PSAffector* affectorOf(const std::string& type, const std::string& body)
  {
    engine::PSParticleSystem3D* technique =
        translateTechnique("  affector " + type + " shade\n  {\n   " + body + "\n  }");
    if (technique == nullptr || technique->readAffectors().empty())
      return nullptr;
    return static_cast<PSAffector*>(technique->readAffectors().front());
  }
};

TEST_F(PSAffectorTranslation, OnlyBuiltKindsAreMadeAndAttached)
{
  // The script's type word must come back unchanged as the factory key. The mass shows that the
  // block's body was read too, not just its header.
  for (const char* type :
       {"Align", "Colour", "GeometryRotator", "Scale", "TextureAnimator", "TextureRotator"})
  {
    PSAffector* affector = affectorOf(type, "mass_affector 3");
    ASSERT_NE(affector, nullptr) << type;
    EXPECT_EQ(affector->factoryKey, type);
    EXPECT_EQ(affector->name, "shade");
    EXPECT_EQ(affector->mass, 3.0f);
  }
  // The lower-case colour is refused although Colour is built, so type names are matched with
  // their case.
  for (const char* type : {"colour", "Dummy01", "Dummy02", "Light"})
    EXPECT_EQ(affectorOf(type, "mass_affector 3"), nullptr) << type;
}

TEST_F(PSAffectorTranslation, SharedPropertiesAndTheirChecks)
{
  struct Case
  {
    const char* body;
    std::function<void(const PSAffector&)> check;
  };
  // Each body runs on a fresh Align affector, so a value the script does not change shows its
  // default. The word yes turns enabled off because it does not count as true, and a position with
  // two numbers leaves all of it at the default.
  const Case cases[] = {
      {"enabled yes", [](const PSAffector& a) { EXPECT_FALSE(a.enabled); }},
      {"enabled false true",
       [](const PSAffector& a) { EXPECT_TRUE(a.enabled) << "two values change nothing"; }},
      {"position 1 2 3", [](const PSAffector& a) { EXPECT_EQ(a.localPosition.y, 2.0f); }},
      {"position 1 2", [](const PSAffector& a) { EXPECT_EQ(a.localPosition.y, 0.0f); }},
      {"mass_affector 9.8 1", [](const PSAffector& a) { EXPECT_EQ(a.mass, 1.0f); }},
      {"affect_specialisation special_ttl_decrease",
       [](const PSAffector& a) { EXPECT_EQ(a.affectSpecialisation, 2); }},
      {"affect_specialisation special_other",
       [](const PSAffector& a) { EXPECT_EQ(a.affectSpecialisation, 0); }},
      {"exclude_emitter a b a",
       [](const PSAffector& a) {
         // The second a adds nothing: a name is kept once however often the script lists it.
         EXPECT_EQ(a.excludedEmitters, (std::vector<std::string>{"a", "b"}));
       }},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.body);
    PSAffector* affector = affectorOf("Align", c.body);
    // Stops the test before the check dereferences a null affector.
    ASSERT_NE(affector, nullptr);
    c.check(*affector);
  }
}

TEST_F(PSAffectorTranslation, AppearanceKindProperties)
{
  struct Case
  {
    const char* type;
    const char* body;
    std::function<void(PSAffector&)> check;
  };
  // The casts to references throw if the affector has the wrong class, which fails the test. The
  // last case gives Align a property belonging to the rotators: it is passed over and the affector
  // is still built.
  const Case cases[] = {
      {"Align", "align_aff_resize true",
       [](PSAffector& a) { EXPECT_TRUE(dynamic_cast<engine::PSAlignAffector&>(a).resize); }},
      {"Colour", "time_colour 0.5 1 0 0",
       [](PSAffector& a)
       {
         // The first number is the time and serves as the key, the rest are the colour. Looking up
         // 0.5f works because 0.5 is exact in binary.
         const auto& table = dynamic_cast<engine::PSColorAffector&>(a).timeColours;
         ASSERT_EQ(table.size(), 1u);
         EXPECT_EQ(table.at(0.5f).x, 1.0f);
         EXPECT_EQ(table.at(0.5f).w, 0.0f) << "four values leave alpha at 0";
       }},
      {"Colour", "time_colour 0.5 1 0 0 1\n time_colour 0.5 0 1 0 1\n time_colour 0 0 1",
       [](PSAffector& a)
       {
         // The entry for time 0 has too few values and is dropped, leaving the two entries for
         // 0.5, of which the green one replaces the red.
         const auto& table = dynamic_cast<engine::PSColorAffector&>(a).timeColours;
         ASSERT_EQ(table.size(), 1u) << "three values change nothing";
         EXPECT_EQ(table.at(0.5f).y, 1.0f) << "the later point at one time wins";
       }},
      {"Colour", "time_colour 0 1 1 1 1 1",
       [](PSAffector& a) { EXPECT_TRUE(dynamic_cast<engine::PSColorAffector&>(a).timeColours.empty()); }},
      {"Colour", "colour_operation multiply",
       [](PSAffector& a) { EXPECT_EQ(dynamic_cast<engine::PSColorAffector&>(a).colourOperation, 0); }},
      {"Colour", "colour_operation add",
       [](PSAffector& a) { EXPECT_EQ(dynamic_cast<engine::PSColorAffector&>(a).colourOperation, 1); }},
      {"GeometryRotator", "geom_rot_axis 0 0 1\n rotation_speed 2\n use_own_rotation true",
       [](PSAffector& a)
       {
         auto& r = dynamic_cast<engine::PSGeometryRotator&>(a);
         // Naming an axis also sets this flag, so an axis from the script can be told from the
         // default one.
         EXPECT_TRUE(r.commonSpinAxisGiven);
         EXPECT_EQ(r.commonSpinAxis.z, 1.0f);
         EXPECT_EQ(fixedOf(r.readSpinSpeed()), 2.0f);
         EXPECT_TRUE(r.useOwnSpinSpeed);
       }},
      {"Scale", "x_scale 2\n x_scale dyn_random\n {\n  min 1\n  max 3\n }\n since_start_system true",
       [](PSAffector& a)
       {
         auto& s = dynamic_cast<engine::PSScaleAffector&>(a);
         EXPECT_TRUE(s.scaleXGiven);
         EXPECT_FALSE(s.scaleYGiven);
         // The random attribute object replaces the fixed 2 given before it. The next case goes
         // the other way, with a plain 4 replacing an oscillating object.
         EXPECT_EQ(s.readScaleX()->readKind(), PSDynamicAttribute::Random);
         EXPECT_TRUE(s.useSystemTime);
       }},
      {"Scale", "xyz_scale dyn_oscillate\n {\n }\n xyz_scale 4",
       [](PSAffector& a)
       { EXPECT_EQ(fixedOf(dynamic_cast<engine::PSScaleAffector&>(a).readScaleXYZ()), 4.0f); }},
      {"TextureAnimator",
       "texture_coords_start 65537\n end_texture_coords_range 7\n texture_animation_type up_down\n"
       " texture_start_random false\n time_step 0.25",
       [](PSAffector& a)
       {
         auto& t = dynamic_cast<engine::PSTextureAnimator&>(a);
         // Frame numbers are held in 16 bits: 65537 is 65536 + 1 and wraps to 1.
         EXPECT_EQ(t.frameStart, 1);
         EXPECT_EQ(t.frameEnd, 7);
         EXPECT_EQ(t.animationKind, engine::PSTextureAnimator::UpDown);
         EXPECT_FALSE(t.randomStart);
         // Giving a time step also switches on the shared step, without a property of its own in
         // the script.
         EXPECT_TRUE(t.sharedTimeStep);
         EXPECT_EQ(t.frameTimeStep, 0.25f);
       }},
      {"TextureAnimator", "texture_animation_type bounce",
       [](PSAffector& a) { EXPECT_EQ(dynamic_cast<engine::PSTextureAnimator&>(a).animationKind, 0); }},
      {"TextureRotator",
       "tex_rot_rotation 1.5\n rotation_speed dyn_curved_linear\n {\n  control_point 0 1\n }",
       [](PSAffector& a)
       {
         auto& t = dynamic_cast<engine::PSTextureRotator&>(a);
         EXPECT_EQ(fixedOf(t.readInitialSpin()), 1.5f);
         // The block with a control point makes the speed a curve, while the plain number in the
         // line above it in the script becomes a fixed attribute.
         EXPECT_EQ(t.readSpinSpeed()->readKind(), PSDynamicAttribute::Curved);
       }},
      {"Align", "rotation_speed 3",
       [](PSAffector& a) { EXPECT_FALSE(dynamic_cast<engine::PSAlignAffector&>(a).resize); }},
  };
  for (const Case& c : cases)
  {
    // Several cases share a type, so the trace carries the body as well to show which one failed.
    SCOPED_TRACE(std::string(c.type) + ": " + c.body);
    PSAffector* affector = affectorOf(c.type, c.body);
    ASSERT_NE(affector, nullptr);
    c.check(*affector);
  }
}

} // namespace
