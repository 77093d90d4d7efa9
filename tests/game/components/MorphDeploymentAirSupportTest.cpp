/*
 * Runs the morph, deployment and air support components through JSON round trips and
 * field-by-field comparison. The case tables show how lenient each reader is with flags given as
 * numbers, repeated keys and values outside an enumeration. For the morph component, separate
 * tests cover its set of finished morphs, which is written as one repeated key, and a flag that is
 * cloned but ignored in comparisons.
 */
#include "tests/game/components/ComponentRoundTrip.h"

#include "game/components/AirSupportComponent.h"
#include "game/components/DeploymentComponent.h"
#include "game/components/MorphableComponent.h"
#include "game/utils/InternedString.h"
#include "tests/game/utils/JsonTestSupport.h"

namespace componentroundtrip
{
namespace
{

using namespace components;
using z2d::utils::InternedString;
using z2d::utils::testing::LogCapture;

TEST(Morphable, ReadsAndWritesItsObjectWithOneMtdKeyPerMorphDone)
{
  LogCapture log;
  MorphableComponentFactory factory;
  ComponentIO io(factory);
  // "b" is required, and its absence can only be noticed once the object has ended. "mt" is
  // written even at its default, Formation. "m" is an input form only: true becomes Mount and
  // false becomes Dismount, and a later "mt" overrides it, so "m": true followed by "mt": "Move"
  // writes Move. Repeated "mtd" keys gather in a set, so Scripting given twice is written once.
  // "ps" is left out when true, its default.
  checkCases(
      io,
      {
          {R"({"b": "hussars-mounted"})", R"({"b":"hussars-mounted","mt":"Formation"})"},
          {R"({"b": "x", "m": true})", R"({"b":"x","mt":"Mount"})"},
          {R"({"b": "x", "m": false})", R"({"b":"x","mt":"Dismount"})"},
          {R"({"m": true, "mt": "Move", "b": "x"})", R"({"b":"x","mt":"Move"})"},
          {R"({"b": "x", "mtd": "Move", "mtd": "Mount"})",
           R"({"b":"x","mt":"Formation","mtd":"Mount","mtd":"Move"})"},
          {R"({"b": "x", "mtd": "Scripting", "mtd": "Dismount", "mtd": "Scripting", "ps": false, "dv": true})",
           R"({"b":"x","mt":"Formation","ps":false,"mtd":"Dismount","mtd":"Scripting","dv":true})"},
          {R"({"b": "x", "mt": "COUNT"})", R"({"b":"x","mt":"COUNT"})"},
          {R"({"mt": "Move"})", nullptr, "Morphable: Missing blueprint"},
          {R"({"b": "x", "mt": "Swim"})", nullptr, "Morphable: Unrecognised morph type 'Swim'"},
          {R"({"b": "x", "mtd": "Fly"})", nullptr, "Morphable: Unrecognised morph type 'Fly'"},
          {R"({"b": "x", "ps": "no"})", nullptr, "Morphable: Did not expect string"},
          {R"({"b": true})", nullptr, "Morphable: Did not expect bool"},
          {R"({"b": "x", "speed": 2})", nullptr, ""},
      },
      true, Refusal::MayLeaveComponent);
}

TEST(Morphable, TheSetIsWrittenInOrderAndCountIsSkippedWithAWarning)
{
  LogCapture log;
  MorphableComponentFactory factory;
  ComponentIO io(factory);
  // The keys are given in a different order from the one expected in the output, so the test shows
  // that the set and not the input decides the order. Reading accepts COUNT and stores it.
  auto read =
      readAs<MorphableComponent>(io, R"({"b": "x", "mtd": "COUNT", "mtd": "Formation", "mtd": "Mount"})");
  ASSERT_NE(read, nullptr);
  EXPECT_EQ(read->morphTypesDone,
            (std::set<MorphType>{MorphType::Mount, MorphType::Formation, MorphType::COUNT}));
  // Leaves only the warnings raised by the write for the check that follows.
  log.clear();
  EXPECT_EQ(io.write(*read), R"({"b":"x","mt":"Formation","mtd":"Mount","mtd":"Formation"})");
  // The 6 is COUNT's own number. The write goes on after skipping it, so the other two morphs are
  // still saved.
  EXPECT_EQ(log.warnings(), std::vector<std::string>{"Encountered invalid mtd: 6"});
}

TEST(Morphable, TheReservedFlagIsCopiedButNotCompared)
{
  expectEveryFieldCompared<MorphableComponent>({
      [](MorphableComponent& c) { c.targetBlueprint = InternedString::intern("lancers"); },
      [](MorphableComponent& c) { c.morphType = MorphType::Mount; },
      [](MorphableComponent& c) { c.stop = false; },
      [](MorphableComponent& c) { c.representative = true; },
      [](MorphableComponent& c) { c.morphTypesDone.insert(MorphType::Move); },
  });
  MorphableComponent reserved;
  // The flag is left out of the comparison above because changing it must not make components
  // unequal. It must still survive clone(), or a copy would silently lose it.
  reserved.reserved = true;
  EXPECT_TRUE(reserved.equals(MorphableComponent()));
  EXPECT_TRUE(static_cast<MorphableComponent&>(*reserved.clone()).reserved);
  // One above COUNT, which has a name of its own and so would not reach the fallback text.
  EXPECT_STREQ(morphTypeName(static_cast<MorphType>(7)), "[Unknown MorphType]");
}

TEST(Deployment, ReadsAndWritesItsObject)
{
  LogCapture log;
  DeploymentComponentFactory factory;
  ComponentIO io(factory);
  // "c", "t", "md" and "d" are written even at their defaults. The two flags take a number as well
  // as a bool, but only 1 sets them: "md": 2 reads as false and is no error. An empty "ap" counts
  // as no area and is left out. The text "3" is not converted to a number for "c".
  checkCases(io, {
                     {R"({"md": 1, "d": 0})", R"({"c":0,"t":0,"md":true,"d":false})"},
                     {R"({"c": 3, "t": 2, "md": false, "d": true, "ap": "north-wood", "aa": "ridge"})",
                      R"({"c":3,"t":2,"md":false,"d":true,"ap":"north-wood","aa":"ridge"})"},
                     {R"({"ap": ""})", R"({"c":0,"t":0,"md":false,"d":false})"},
                     {R"({"x": 1})", nullptr, "Deployment: Unrecognised String 'x'"},
                     {R"({"c": "3"})", nullptr, "Deployment: Did not expect String here"},
                     {R"({"ap": 3})", nullptr, "Deployment: Did not expect Uint here"},
                     {R"({"c": true})", nullptr, "Deployment: Did not expect a bool here"},
                     {R"({"md": 2})", R"({"c":0,"t":0,"md":false,"d":false})"},
                 });
  // The two areas can share the text "a", because each change is made on its own and so shows that
  // its own field is compared.
  expectEveryFieldCompared<DeploymentComponent>({
      [](DeploymentComponent& c) { c.cost = 1; },
      [](DeploymentComponent& c) { c.turn = 1; },
      [](DeploymentComponent& c) { c.mustDeploy = true; },
      [](DeploymentComponent& c) { c.deployed = true; },
      [](DeploymentComponent& c) { c.arrivalArea = InternedString::intern("a"); },
      [](DeploymentComponent& c) { c.secondArea = InternedString::intern("a"); },
  });
}

TEST(AirSupport, ReadsAndWritesItsObject)
{
  LogCapture log;
  AirSupportComponentFactory factory;
  ComponentIO io(factory);
  // "f" is read as a name or a number but written as the number, so "Sporadic" comes back as 2.
  // "da" is set by 1, while 2 leaves it unset and is no error. "rc" is left out at its default and
  // refuses -1. 3000000000 would fit an unsigned 32-bit integer but is above 2147483647, the
  // signed limit, and is refused.
  checkCases(io, {
                     {R"({"f": "Sporadic", "da": 1})", R"({"f":2,"da":1})"},
                     {"{}", R"({"f":0})"},
                     {R"({"f": 1, "rc": 3, "da": 2})", R"({"f":1,"rc":3})"},
                     {R"({"rc": -1})", nullptr, "AirSupport: Did not expect Int here."},
                     // Frequencies index the turn rules' stay and arrival rolls: only 0 to 2 exist.
                     {R"({"f": 3})", nullptr, "AirSupport: Invalid value '3'"},
                     {R"({"f": "Often"})", nullptr, "AirSupport: Invalid value 'Often'"},
                     {R"({"when": 1})", nullptr, "AirSupport: Invalid key 'when'"},
                     {R"({"rc": "soon"})", nullptr, "AirSupport: Did not expect a string here"},
                     {R"({"da": true})", nullptr, "AirSupport: Did not expect Bool here."},
                     {R"({"rc": 3000000000})", nullptr, "AirSupport: Number out of range: 3000000000"},
                 });
  // The default frequency is 0, so Normal has to be another value for this change to count.
  expectEveryFieldCompared<AirSupportComponent>({
      [](AirSupportComponent& c) { c.frequency = AirSupportFrequency::Normal; },
      [](AirSupportComponent& c) { c.returnCountdown = 2; },
      [](AirSupportComponent& c) { c.attacked = true; },
  });
}

} // namespace
} // namespace componentroundtrip
