/*
 * Runs two small unit components through their JSON readers and writers and compares the results.
 * Each case pairs an input text with the text expected back, or with a null output and the error
 * expected. Further checks look at the objects in memory, above all at names, where having no name
 * and having the empty name are two different values.
 */
#include "tests/game/components/ComponentRoundTrip.h"

#include "game/components/AIComponent.h"
#include "game/components/CoreForceComponent.h"
#include "game/utils/InternedString.h"

namespace componentroundtrip
{
namespace
{

using namespace components;
using z2d::utils::InternedString;

TEST(AIComponent, WritesOnlyWhatDiffersFromTheDefaults)
{
  AIComponentFactory factory;
  ComponentIO io(factory);
  // Keys come out in the fixed order s, da, aa, dp, whatever order they had in the input. The
  // stance is written as a name even when it was read as a number: 1 comes back as Passive and 3
  // as Fanatical, and 4 is the first number refused.
  checkCases(io, {
                     {"{}", "{}"},
                     {R"({"s":"Passive"})", R"({"s":"Passive"})"},
                     {R"({"s":1})", R"({"s":"Passive"})"},
                     {R"({"dp":true,"aa":"river","da":"hill","s":3})",
                      R"({"s":"Fanatical","da":"hill","aa":"river","dp":true})"},
                     {R"({"s":"Default","dp":false})", "{}"},
                     // The empty name is a name: it is written so that it reads back as itself.
                     {R"({"da":""})", R"({"da":""})"},
                     {R"({"x":1})", nullptr, "AI: Unrecognised key 'x'"},
                     {R"({"s":"Brave"})", nullptr, "AI: Invalid string value for stance: 'Brave'"},
                     {R"({"s":4})", nullptr, "AI: Invalid Uint value for stance"},
                     {R"({"da":1})", nullptr, "AI: Did not expect a Uint here"},
                     {R"({"s":true})", nullptr, "AI: Did not expect a bool here"},
                     {R"({"dp":"yes"})", nullptr, "AI: Did not expect a string here"},
                     {R"({"s":-1})", nullptr, "AI: Did not expect Int here."},
                 });
}

TEST(AIComponent, NamesCompareByIdentity)
{
  AIComponentFactory factory;
  ComponentIO io(factory);
  const auto hill = readAs<AIComponent>(io, R"({"da": "hill"})");
  ASSERT_NE(hill, nullptr);
  EXPECT_EQ(hill->destinationArea, InternedString::intern("hill"));
  const auto empty = readAs<AIComponent>(io, R"({"da": ""})");
  ASSERT_NE(empty, nullptr);
  EXPECT_FALSE(empty->equals(AIComponent()));

  expectEveryFieldCompared<AIComponent>({
      [](AIComponent& c) { c.stance = AIStance::Defensive; },
      [](AIComponent& c) { c.destinationArea = InternedString::intern("hill"); },
      [](AIComponent& c) { c.avoidArea = InternedString::intern("hill"); },
      [](AIComponent& c) { c.destinationPriority = true; },
  });
  // Both objects are freshly made, so only the difference in component type can make them unequal.
  EXPECT_FALSE(AIComponent().equals(CoreForceComponent()));
  // 4 is one past the highest stance the reader takes, so the cast yields a value without a name
  // and the lookup must fall back to its placeholder.
  EXPECT_STREQ(aiStanceName(static_cast<AIStance>(4)), "[Unknown AIStance]");
}

TEST(CoreForceComponent, ReadsAndWritesTheDeploymentName)
{
  CoreForceComponentFactory factory;
  ComponentIO io(factory);
  checkCases(io, {
                     {R"({"p":"left-flank"})", R"({"p":"left-flank"})"},
                     // Without a name "p" is left out, so that none reads back as none.
                     {"{}", "{}"},
                     {R"({"p":""})", R"({"p":""})"},
                     {R"({"x":"a"})", nullptr, "CoreForce: Unrecognised string 'x'"},
                     {R"({"p":{}})", nullptr, "CoreForce: Did not expect StartObject; already in object"},
                     {R"("left")", nullptr, "CoreForce: Did not expect String here."},
                     {R"({"p":1})", nullptr, "CoreForce: Did not expect Uint here."},
                 });
  const auto none = readAs<CoreForceComponent>(io, "{}");
  ASSERT_NE(none, nullptr);
  EXPECT_EQ(none->deploymentName, nullptr);
  // The interned empty string is a real pointer and not null, so setting it must already count as
  // a change.
  expectEveryFieldCompared<CoreForceComponent>(
      {[](CoreForceComponent& c) { c.deploymentName = InternedString::intern(""); }});
}

} // namespace
} // namespace componentroundtrip
