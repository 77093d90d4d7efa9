/*
 * Checks how four scoring components are read from JSON, written back and compared. Each test
 * wraps a factory in a ComponentIO and hands checkCases a table whose rows hold an input and
 * either the text written back or, after nullptr, the expected error. A row thus covers reader and
 * writer together, including key order and which defaults are written. After the table a test
 * looks at equality, and for two of the components also at the fields just read.
 */
#include "tests/game/components/ComponentRoundTrip.h"

#include "game/components/ControlPointComponent.h"
#include "game/components/ObjectiveComponent.h"
#include "game/components/ScenarioPointsComponent.h"
#include "game/components/VictoryPointsComponent.h"
#include "game/utils/InternedString.h"

namespace componentroundtrip
{
namespace
{

using namespace components;

TEST(VictoryPointsComponent, ReadsANumberOrAnObject)
{
  VictoryPointsComponentFactory factory;
  ComponentIO io(factory);
  // A bare number sets v alone, so 12 is written as v 12.0 beside zero mv and mc, while ap is left
  // out at its default. The kind of number decides what is accepted: mc takes no fraction, so 1.5
  // fails, and a negative whole number arrives as Int and is refused even for v. The fraction -1.5
  // arrives as Double and is kept for ap.
  checkCases(
      io, {
              {"12", R"({"v":12.0,"mv":0.0,"mc":0})"},
              {"12.5", R"({"v":12.5,"mv":0.0,"mc":0})"},
              {R"({"v":3,"mc":2})", R"({"v":3.0,"mv":0.0,"mc":2})"},
              // Keys it does not know are passed over when a text follows them.
              {R"({"note":"x","v":1.5,"mv":2,"mc":1,"ap":0.25})", R"({"v":1.5,"mv":2.0,"mc":1,"ap":0.25})"},
              {R"({"ap":-1.5})", R"({"v":0.0,"mv":0.0,"mc":0,"ap":-1.5})"},
              {R"({"mc":1.5})", nullptr, "VictoryPoints: Unrecognised itemKey on receiving Double"},
              // A number after an unknown key has no field to go to.
              {R"({"x":5})", nullptr, "VictoryPoints: Unrecognised itemKey on receiving Uint"},
              {R"({"x":0.5})", nullptr, "VictoryPoints: Unrecognised itemKey on receiving Double"},
              {R"({"v":"mv"})", nullptr, "VictoryPoints: itemKey was not none on receiving String"},
              {"-3", nullptr, "VictoryPoints: Did not expect Int here."},
              {R"({"v":-1})", nullptr, "VictoryPoints: Did not expect Int here."},
              {R"({"v":{}})", nullptr, "VictoryPoints: Did not expect StartObject here."},
          });
  // Each lambda changes one field, so a field that equals forgets shows up here. A new field needs
  // a lambda of its own.
  expectEveryFieldCompared<VictoryPointsComponent>({
      [](VictoryPointsComponent& c) { c.value = 1.0f; },
      [](VictoryPointsComponent& c) { c.mergedValue = 1.0f; },
      [](VictoryPointsComponent& c) { c.mergedCount = 1; },
      [](VictoryPointsComponent& c) { c.ap = 1.0f; },
  });
}

TEST(ScenarioPointsComponent, EveryUnsignedNumberSetsTheValue)
{
  ScenarioPointsComponentFactory factory;
  ComponentIO io(factory);
  // The key plays no part: after a 1 and b 7 the later number has replaced the earlier, and 7 is
  // written under v. The number must still stand inside an object, so a bare 5 is refused, and an
  // empty object leaves 0.
  checkCases(io, {
                     {"{}", R"({"v":0})"},
                     {R"({"anything":5})", R"({"v":5})"},
                     {R"({"a":1,"b":7})", R"({"v":7})"},
                     {"5", nullptr, "ScenarioPoints: Did not expect Uint here."},
                     {R"({"v":-1})", nullptr, "ScenarioPoints: Did not expect Int here."},
                     {R"({"v":1.5})", nullptr, "ScenarioPoints: Did not expect Double here."},
                 });
  expectEveryFieldCompared<ScenarioPointsComponent>({[](ScenarioPointsComponent& c) { c.value = 1; }});
}

TEST(ObjectiveComponent, ReadsStateAndTextAndPassesOverTheRest)
{
  ObjectiveComponentFactory factory;
  ComponentIO io(factory);
  // Unknown keys are passed over with their number or text, so x 3 does not end up in the state.
  checkCases(io,
             {
                 {"{}", R"({"s":0,"t":""})"},
                 {R"({"s":1,"t":"take-the-bridge"})", R"({"s":1,"t":"take-the-bridge"})"},
                 // Only the scenario command limits the state.
                 {R"({"s":7})", R"({"s":7,"t":""})"},
                 {R"({"x":3,"t":"a","y":"b"})", R"({"s":0,"t":"a"})"},
                 {R"({"s":-1})", nullptr, "Objective: Did not expect Int here."},
                 {R"({"s":true})", nullptr, "Objective: Did not expect Bool here."},
             },
             false);
  const auto objective = readAs<ObjectiveComponent>(io, R"({"s": 1, "t": "hold"})");
  ASSERT_NE(objective, nullptr);
  // State 1 in the text has to stay ObjectiveState::Attained; renumbering the enum would change
  // the meaning of existing data.
  EXPECT_EQ(objective->state, static_cast<uint32_t>(ObjectiveState::Attained));
  // Equality is false even for an exact copy, which goes with the false passed as the last
  // argument of checkCases above.
  EXPECT_FALSE(objective->equals(*objective->clone()));
}

TEST(ControlPointComponent, WritesEveryNameItReads)
{
  ControlPointComponentFactory factory;
  ComponentIO io(factory);
  // A false flag is not written, so nwv disappears in the fourth row, and the names come out as
  // bmn, bsdn, btlsdn whatever order they were read in. Unlike the objective, this reader treats
  // an unknown key as an error. Names take text and flags take a bool, so cbt refuses even the
  // number 1.
  checkCases(io,
             {
                 {"{}", "{}"},
                 {R"({"bmn":"flag","nwv":true})", R"({"bmn":"flag","nwv":true})"},
                 // The top-layer sprite's stem survives a save.
                 {R"({"btlsdn":"top"})", R"({"btlsdn":"top"})"},
                 {R"({"cbt":true,"nwv":false,"btlsdn":"c","bsdn":"b","bmn":"a"})",
                  R"({"bmn":"a","bsdn":"b","btlsdn":"c","cbt":true})"},
                 {R"({"x":"a"})", nullptr, "ControlPoint: Unrecognised key 'x'"},
                 {R"({"nwv":"a"})", nullptr, "ControlPoint: Did not expect String here."},
                 {R"({"bmn":true})", nullptr, "ControlPoint: Did not expect Bool here."},
                 {R"({"cbt":1})", nullptr, "ControlPoint: Did not expect Uint here."},
             },
             false);
  const auto point = readAs<ControlPointComponent>(io, R"({"bmn": "flag", "bsdn": "flag"})");
  ASSERT_NE(point, nullptr);
  // Names are interned: equal texts are one object.
  EXPECT_EQ(point->baseModelName, z2d::utils::InternedString::intern("flag"));
  EXPECT_EQ(point->baseStaticDrawName, point->baseModelName);
  // A name without a key in the text stays null, and the writer then leaves its key out, as the
  // empty object in the table shows.
  EXPECT_EQ(point->baseTopLevelStaticDrawName, nullptr);
  EXPECT_FALSE(point->equals(*point->clone()));
}

} // namespace
} // namespace componentroundtrip
