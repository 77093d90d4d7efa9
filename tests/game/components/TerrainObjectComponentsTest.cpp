/*
 * Checks the JSON forms, error texts and equality of five terrain components: obstruction, sight
 * block, bridge, remnant and cover. Tables of inputs go through checkCases, which compares the
 * text written back or, where that is nullptr, the error. Obstruction needs a list of
 * interpenetration types to look names up in, so its tests share a fixture that builds the list,
 * the factory and the ComponentIO. The other tests build their own factory, and all of them hold a
 * LogCapture while they run.
 */
#include "tests/game/components/ComponentRoundTrip.h"

#include "game/components/BridgeComponent.h"
#include "game/components/CoverComponent.h"
#include "game/components/ObstructionComponent.h"
#include "game/components/RemnantComponent.h"
#include "game/components/SightBlockComponent.h"
#include "game/staticmodel/InterpenetrationTypes.h"
#include "tests/game/utils/JsonTestSupport.h"

#include <rapidjson/document.h>

namespace componentroundtrip
{
namespace
{

using namespace components;
using z2d::utils::testing::LogCapture;

// The mod's list of interpenetration types: "infantry" and "wall".
rapidjson::Document typeListJson()
{
  rapidjson::Document document;
  document.Parse(R"({"infantry": {"moving": ["infantry"], "movingNoStop": []},
                     "wall": {"moving": [], "movingNoStop": []}})");
  // A rapidjson document cannot be copied, only moved, so the local is handed out by move and the
  // caller owns the parsed tree.
  return document;
}

class ObstructionTest : public ::testing::Test
{
protected:
  // Members are built in the order they are declared and destroyed in reverse. The log capture
  // comes first so that it is already in place while the type list is built, and the factory
  // follows the list it is given, just as the ComponentIO follows the factory. Reordering them
  // would pass on objects that do not exist yet.
  LogCapture log;
  staticmodel::InterpenetrationTypeList types{typeListJson()};
  ObstructionComponentFactory factory{types};
  ComponentIO io{factory};
};

TEST_F(ObstructionTest, ReadsTheObjectAndTheShortFormAndWritesTheObject)
{
  // A bare text is the short form of the type alone, and both forms are written as an object with
  // it always present. For l, true or 1 turns into no 63, while 2 adds nothing and no 5 stands. A
  // mask of 261, which is 256 + 5, comes back as 5. The key decides which kinds of value are
  // accepted, so l takes the number 1 but ro does not. Names outside the known ones are errors
  // that quote the name.
  checkCases(io, {
                     {R"("")", R"({"it":""})"},
                     {"{}", R"({"it":""})"},
                     {R"("wall")", R"({"it":"wall"})"},
                     {R"("moat")", nullptr, "Obstruction: Unrecognised InterpenetrationType 'moat'"},
                     {R"({"l": true})", R"({"it":"","no":63})"},
                     {R"({"l": 1, "it": "infantry"})", R"({"it":"infantry","no":63})"},
                     {R"({"l": 2, "no": 5})", R"({"it":"","no":5})"},
                     {R"({"no": 261})", R"({"it":"","no":5})"},
                     {R"({"it": "wall", "fe": "Column", "em": "OnEnterAndLeave", "lt": true, "ro": true})",
                      R"({"it":"wall","fe":"Column","em":"OnEnterAndLeave","lt":true,"ro":true})"},
                     {R"({"fe": "Line", "fee": "Square"})", R"({"it":"","fe":"Line","fee":"Square"})"},
                     {R"({"fee": "OpenOrder"})", R"({"it":"","fee":"OpenOrder"})"},
                     {R"({"fe": "Wedge"})", nullptr, "Obstruction: Unrecognised MorphTo 'Wedge'"},
                     {R"({"em": "Always"})", nullptr, "Obstruction: Unrecognised EndsMovement 'Always'"},
                     {R"({"it": "moat"})", nullptr, "Obstruction: Unrecognised InterpenetrationType 'moat'"},
                     {R"({"size": 2})", nullptr, "Obstruction: Unrecognised string 'size'"},
                     {R"({"fe": true})", nullptr, "Obstruction: Did not expect Bool here"},
                     {R"({"ro": 1})", nullptr, "Obstruction: Did not expect Uint here"},
                     {R"({"lt": -1})", nullptr, "Obstruction: Did not expect Int here"},
                     {R"({"it": {}})", nullptr, "Obstruction: Did not expect StartObject; already in object"},
                     {R"({"lt": "yes"})", nullptr, "Obstruction: Did not expect String here"},
                     {"1.5", nullptr, "Obstruction: Did not expect Double here."},
                 });
}

// The second morph value must be written even when it repeats the first. If the writer dropped the
// repeat, reading the save again would lose the second Column, so the test checks both the text
// and the component reloaded from it.
TEST_F(ObstructionTest, BothMorphValuesSurviveASaveWhenTheyAreEqual)
{
  auto read = readAs<ObstructionComponent>(io, R"({"fe": "Column", "fee": "Column"})");
  ASSERT_NE(read, nullptr);
  EXPECT_EQ(read->firstMorphTo, MorphTo::Column);
  EXPECT_EQ(read->secondMorphTo, MorphTo::Column);
  const std::string written = io.write(*read);
  EXPECT_EQ(written, R"({"it":"","fe":"Column","fee":"Column"})");
  auto reloaded = readAs<ObstructionComponent>(io, written);
  ASSERT_NE(reloaded, nullptr);
  EXPECT_EQ(reloaded->secondMorphTo, MorphTo::Column);
  EXPECT_TRUE(reloaded->equals(*read));
}

TEST_F(ObstructionTest, EveryFieldTakesPartInEquality)
{
  // The component points at a type owned by the fixture's list, so the pointer stays valid for as
  // long as the lambdas need it.
  const staticmodel::InterpenetrationType* wall = types.find("wall");
  expectEveryFieldCompared<ObstructionComponent>({
      [wall](ObstructionComponent& c) { c.interpenetrationType = wall; },
      [](ObstructionComponent& c) { c.firstMorphTo = MorphTo::Unformed; },
      [](ObstructionComponent& c) { c.secondMorphTo = MorphTo::Unformed; },
      [](ObstructionComponent& c) { c.neighbourMask = 1; },
      [](ObstructionComponent& c) { c.lt = true; },
      [](ObstructionComponent& c) { c.endsMovement = TerrainEndsMovement::OnEnter; },
      [](ObstructionComponent& c) { c.ro = true; },
  });
  // The casts make values outside the named ones, and the name functions must answer these with a
  // fixed placeholder text. The placeholder is not a name the reader is shown to accept.
  EXPECT_STREQ(morphToName(static_cast<MorphTo>(12)), "[Unknown MorphTo]");
  EXPECT_STREQ(terrainEndsMovementName(static_cast<TerrainEndsMovement>(3)), "[Unknown TerrainEndsMovement]");
}

TEST(SightBlock, OneBlocksAndAnyOtherNumberDoesNot)
{
  LogCapture log;
  SightBlockComponentFactory factory;
  ComponentIO io(factory);
  // The reader takes an unsigned number, not a bool, although the field is a flag. Only 1 sets it;
  // 2 is read without error and comes back as 0.
  checkCases(io, {
                     {"1", "1"},
                     {"2", "0"},
                     {"0", "0"},
                     {"true", nullptr, "SightBlock: Did not expect Bool here."},
                     {"-1", nullptr, "SightBlock: Did not expect Int here."},
                 });
  // A default component does not block sight, so setting the flag is enough to make the two
  // differ.
  SightBlockComponent blocking;
  blocking.blocksSight = true;
  EXPECT_FALSE(blocking.equals(SightBlockComponent()));
}

TEST(Bridge, TheValueIsTheDirection)
{
  LogCapture log;
  BridgeComponentFactory factory;
  ComponentIO io(factory);
  // The whole value is one unsigned number with no object around it. 1.0 is refused although it
  // equals 1, because the parser reports a number with a decimal point as Double.
  checkCases(io, {
                     {"4", "4"},
                     {"1", "1"},
                     {"1.0", nullptr, "Bridge: Did not expect Double here."},
                     {R"({"d": 1})", nullptr, "Bridge: Did not expect StartObject here."},
                 });
  BridgeComponent other;
  other.direction = 2;
  EXPECT_FALSE(other.equals(BridgeComponent()));
}

TEST(Remnant, ReadsOnlyNumbersWithAFractionAndComparesWithinEpsilon)
{
  LogCapture log;
  RemnantComponentFactory factory;
  ComponentIO io(factory);
  // The parser reports 3 as Uint and 3.0 as Double, and only the second is accepted. The writer
  // must therefore keep the .0, or a whole lifetime could be saved but not loaded again. The
  // exponent form is a Double too, so -1.5e0 is read as -1.5. 1e40 fits a double but lies beyond
  // the largest float, about 3.4e38, and is an error.
  checkCases(io, {
                     {"3.0", "3.0"},
                     {"3", nullptr, "Remnant: Did not expect Uint here."},
                     {"-1.5e0", "-1.5"},
                     {"1e40", nullptr, "Remnant: Number out of range: 1e+40"},
                 });

  RemnantComponent a;
  a.lifetime = 0.5f;
  RemnantComponent nearby = a;
  nearby.lifetime = 0.5f + 1e-8f;
  RemnantComponent apart = a;
  apart.lifetime = 0.5f + 1e-6f;
  EXPECT_TRUE(nearby.equals(a));
  // A difference of 1e-6 around 0.5 already counts as unequal, so the tolerance has to stay below
  // that.
  EXPECT_FALSE(apart.equals(a));
}

TEST(Cover, ReadsNamesOrNumbersAndWritesNumbers)
{
  LogCapture log;
  CoverComponentFactory factory;
  ComponentIO io(factory);
  // A level may be given as a name or as a number from 0 to 2, with Partial as 1 and Full as 2,
  // and is written as a number. The flag ch is set by true or 1; 2 leaves it unset without an
  // error, and an unset flag is not written.
  checkCases(io, {
                     {R"({"s": "Partial", "h": 2})", R"({"s":1,"h":2})"},
                     {"{}", R"({"s":0,"h":0})"},
                     {R"({"ch": true, "s": "Full"})", R"({"s":2,"h":0,"ch":true})"},
                     {R"({"ch": 1})", R"({"s":0,"h":0,"ch":true})"},
                     {R"({"ch": 2})", R"({"s":0,"h":0})"},
                     {R"({"s": "Heavy"})", nullptr, "Cover: Invalid value in CoverComponent: 'Heavy'"},
                     // A cover level past Full would later index the rules' cover tables.
                     {R"({"h": 3})", nullptr, "Cover: Invalid value in CoverComponent: '3'"},
                     {R"({"s": 7})", nullptr, "Cover: Invalid value in CoverComponent: '7'"},
                     // Other keys are passed over; a number or bool after them is ignored.
                     {R"({"depth": 3, "x": false, "h": "Partial"})", R"({"s":0,"h":1})"},
                 });
  // One lambda for each of the two levels and the flag, each moving its field away from the
  // default, so equality cannot ignore any of them.
  expectEveryFieldCompared<CoverComponent>({
      [](CoverComponent& c) { c.softCover = TerrainCover::Partial; },
      [](CoverComponent& c) { c.hardCover = TerrainCover::Full; },
      [](CoverComponent& c) { c.conceals = true; },
  });
}

} // namespace
} // namespace componentroundtrip
