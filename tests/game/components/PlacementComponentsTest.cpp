/*
 * Runs the position, facing, move and mobility components through JSON round trips and
 * field-by-field comparison. Position and facing are bare arrays of fixed length, while the other
 * two are objects. Move scales its limits between JSON and memory, so its test also looks at the
 * stored values. Mobility refers to ability objects owned by the fixture, so its tests also check
 * which object a component points to.
 */
#include "tests/game/components/ComponentRoundTrip.h"

#include "game/components/FacingComponent.h"
#include "game/components/MobilityComponent.h"
#include "game/components/MoveComponent.h"
#include "game/components/PositionComponent.h"
#include "tests/support/FixedMovementAbility.h"

namespace componentroundtrip
{
namespace
{

using namespace components;

TEST(PositionComponent, ReadsAndWritesThreeNumbers)
{
  PositionComponentFactory factory;
  ComponentIO io(factory);
  // Exactly three numbers are needed, and the message tells how many were found. Whole numbers are
  // accepted and written as floats. 5000000000 does not fit 32 bits, so the parser reports it as a
  // 64-bit integer, which is refused although a float could hold it roughly.
  checkCases(io, {
                     {"[1,2,3]", "[1.0,2.0,3.0]"},
                     {"[-1.5, 0, 2.25]", "[-1.5,0.0,2.25]"},
                     {"[1,2]", nullptr, "Position: Expected 3 numbers, got 2"},
                     {"[1,2,3,4]", nullptr, "Position: Expected 3 numbers, got 4"},
                     {"[]", nullptr, "Position: Expected 3 numbers, got 0"},
                     {"5", nullptr, "Position: Expected an array of 3 numbers"},
                     {"{}", nullptr, "Position: Did not expect StartObject here."},
                     {"[[1,2,3]]", nullptr, "Position: Did not expect StartArray here."},
                     {R"([1,"a",3])", nullptr, "Position: Did not expect String here."},
                     {"[1,2,5000000000]", nullptr, "Position: Did not expect Uint64 here."},
                 });
  // Each coordinate is changed alone, so a comparison that left out z, for example, would be
  // caught.
  expectEveryFieldCompared<PositionComponent>({
      [](PositionComponent& c) { c.position.x = 1.0f; },
      [](PositionComponent& c) { c.position.y = 1.0f; },
      [](PositionComponent& c) { c.position.z = 1.0f; },
  });
}

TEST(FacingComponent, ReadsAndWritesTwoNumbers)
{
  FacingComponentFactory factory;
  ComponentIO io(factory);
  // The direction is not normalised on the way in or out: [-0.5,0.75] has a length of about 0.9
  // and comes back unchanged.
  checkCases(io, {
                     {"[0,1]", "[0.0,1.0]"},
                     {"[-0.5,0.75]", "[-0.5,0.75]"},
                     {"[1]", nullptr, "Facing: Expected 2 numbers, got 1"},
                     {"[1,2,3]", nullptr, "Facing: Expected 2 numbers, got 3"},
                     {R"({"x":1})", nullptr, "Facing: Did not expect StartObject here."},
                 });
  expectEveryFieldCompared<FacingComponent>({
      [](FacingComponent& c) { c.direction.x = 1.0f; },
      [](FacingComponent& c) { c.direction.y = 1.0f; },
  });
}

// The mod's physics ground scale is 2: JSON speeds are twice the internal ones.
class MoveReading : public ::testing::Test
{
protected:
  testsupport::LogLines log;
  // Members are built in the order they are declared: the factory needs the mod from here, and io
  // needs the factory, so this order has to stay.
  SidesAndMod data;
  MoveComponentFactory factory{*data.mod};
  ComponentIO io{factory};
};

TEST_F(MoveReading, SpeedsAreScaledBothWays)
{
  // The key decides the shape of the value: "a" and "v" take exactly three numbers and refuse a
  // single one, while "ms" refuses an array. A negative "ms" is kept. The default speed is halved,
  // stored as a float and doubled again, which gives 1.6666666269302369 instead of the decimal it
  // started from.
  checkCases(io, {
                     // The defaults of 1.66666666666667 and 4 ground units are written explicitly.
                     {"{}", R"({"a":[0.0,0.0,0.0],"v":[0.0,0.0,0.0],"ms":1.6666666269302369,"ma":4.0})"},
                     {R"({"ms":5,"ma":1,"a":[1,2,3],"v":[0.5,0,-1]})",
                      R"({"a":[1.0,2.0,3.0],"v":[0.5,0.0,-1.0],"ms":5.0,"ma":1.0})"},
                     {R"({"ms":-3,"ma":0.5})", R"({"a":[0.0,0.0,0.0],"v":[0.0,0.0,0.0],"ms":-3.0,"ma":0.5})"},
                     {R"({"x":1})", nullptr, "Move: MoveComponent unrecognised key x"},
                     {R"({"a":[1,2]})", nullptr, "Move: Expected 3 numbers, got 2"},
                     {R"({"v":[1,2,3,4]})", nullptr, "Move: Expected 3 numbers, got 4"},
                     {R"({"ms":[1,2,3]})", nullptr, "Move: Did not expect StartArray here."},
                     {R"({"a":1})", nullptr, "Move: Did not expect a number here"},
                     {R"({"ms":"5"})", nullptr, "Move: Did not expect String here."},
                     {R"({"ms":true})", nullptr, "Move: Did not expect Bool here."},
                     {R"({"a":[1,2,{}]})", nullptr, "Move: Did not expect StartObject here."},
                 });

  // A round trip would also pass if no scaling happened at all, so the stored values are checked
  // directly: 5 / 2 = 2.5 and 1 / 2 = 0.5.
  const auto move = readAs<MoveComponent>(io, R"({"ms": 5, "ma": 1})");
  ASSERT_NE(move, nullptr);
  EXPECT_EQ(move->maxSpeed, 2.5f);
  EXPECT_EQ(move->maxAcceleration, 0.5f);
  const auto defaults = readAs<MoveComponent>(io, "{}");
  ASSERT_NE(defaults, nullptr);
  // The division is done in double and narrowed to float last, so the exact comparison holds
  // without a tolerance.
  EXPECT_EQ(defaults->maxSpeed, static_cast<float>(1.66666666666667 / 2.0));
  EXPECT_EQ(defaults->maxAcceleration, 2.0f);
}

TEST(MoveComponent, EveryFieldTakesPartInEquality)
{
  expectEveryFieldCompared<MoveComponent>({
      [](MoveComponent& c) { c.velocity.x = 1.0f; },
      [](MoveComponent& c) { c.velocity.y = 1.0f; },
      [](MoveComponent& c) { c.velocity.z = 1.0f; },
      [](MoveComponent& c) { c.acceleration.x = 1.0f; },
      [](MoveComponent& c) { c.acceleration.y = 1.0f; },
      [](MoveComponent& c) { c.acceleration.z = 1.0f; },
      [](MoveComponent& c) { c.maxSpeed = 1.0f; },
      [](MoveComponent& c) { c.maxAcceleration = 1.0f; },
  });
}

// Holds one object for each kind of ability and hands all three to the factory. Components read
// through it point to these objects and do not own them, so they must not be used after the
// fixture is gone.
class MobilityReading : public ::testing::Test
{
protected:
  testsupport::FixedMovementAbility land{gamerules::MovementAbilityType::Land};
  testsupport::FixedMovementAbility air{gamerules::MovementAbilityType::Air};
  testsupport::FixedMovementAbility sea{gamerules::MovementAbilityType::Sea};
  MobilityComponentFactory factory{land, air, sea};
  ComponentIO io{factory};
};

TEST_F(MobilityReading, ReadsAndWritesItsFields)
{
  // "m", "a" and "ma" are written even at their defaults. "rc" and "prc" are left out at 0.99 and
  // "mr" at -1. "mr" drops its fraction towards zero, so 2.9 becomes 2 and -2.9 becomes -2, and
  // values beyond a signed 32-bit integer are refused. "al" takes a bool or a number and is
  // written as 1, "fm" refuses a bool, and "rpu" refuses a number. For a number flag, 0.9999 is
  // too far from 1, as floats near 1 lie about 0.0000001 apart.
  checkCases(io, {
                     {"{}", R"({"m":"No","a":1.0,"ma":"Land"})"},
                     {R"({"m":"Charge","a":2.5,"sa":0.5,"ma":"Air","re":"InProgress","rc":0.5,"prc":0.25,)"
                      R"("al":true,"fie":1,"fm":1,"fmr":1.0,"mr":2.9,"rpu":true,"aac":true})",
                      R"({"m":"Charge","a":2.5,"sa":0.5,"ma":"Air","re":"InProgress","rc":0.5,"prc":0.25,)"
                      R"("al":1,"fie":1,"fm":1,"fmr":1,"mr":2,"rpu":true,"aac":true})"},
                     // Defaults are left out; a negative additional speed is kept.
                     {R"({"rc":0.99,"prc":0.99,"mr":-1,"al":0.5,"fie":false,"sa":-0.25,"re":"No"})",
                      R"({"m":"No","a":1.0,"sa":-0.25,"ma":"Land"})"},
                     // A number sets a flag when it is 1 within float precision.
                     {R"({"al":1.0000001,"fie":0.9999,"fm":0.99999995})",
                      R"({"m":"No","a":1.0,"ma":"Land","al":1,"fm":1})"},
                     {R"({"ma":"Sea","mr":-2.9,"m":"Force","re":"Completed"})",
                      R"({"m":"Force","a":1.0,"ma":"Sea","re":"Completed","mr":-2})"},
                     {R"({"ma":"COUNT"})", nullptr, "Mobility: Unrecognised movementAbility value COUNT"},
                     {R"({"m":"Walk"})", nullptr, "Mobility: Unrecognised movedThisTurn value Walk"},
                     {R"({"re":"Done"})", nullptr, "Mobility: Unrecognised routedOrEvaded value Done"},
                     {R"({"x":1})", nullptr, "Mobility: Unrecognised key x"},
                     {R"({"fm":true})", nullptr, "Mobility: Did not expect Boolean"},
                     {R"({"rpu":1})", nullptr, "Mobility: Did not expect number"},
                     {R"({"a":"fast"})", nullptr, "Mobility: Did not expect String here."},
                     {R"({"mr":3000000000})", nullptr, "Mobility: mr value out of range"},
                     {R"({"mr":-1e10})", nullptr, "Mobility: mr value out of range"},
                     {R"({"a":-5000000000})", nullptr, "Mobility: Did not expect Int64 here."},
                 });
}

// Compares addresses, not contents: a copy of the right kind would fail. The first row shows that
// a missing "ma" gives the same land object as an explicit "Land".
TEST_F(MobilityReading, AbilityIsOneOfTheSharedObjects)
{
  const struct
  {
    const char* input;
    const gamerules::MovementAbility* ability;
  } cases[] = {
      {"{}", &land}, {R"({"ma": "Land"})", &land}, {R"({"ma": "Air"})", &air}, {R"({"ma": "Sea"})", &sea}};
  for (const auto& c : cases)
  {
    const auto mobility = readAs<MobilityComponent>(io, c.input);
    ASSERT_NE(mobility, nullptr) << c.input;
    EXPECT_EQ(mobility->movementAbility, c.ability) << c.input;
  }
  EXPECT_EQ(air.abilityType(), gamerules::MovementAbilityType::Air);
  EXPECT_EQ(sea.abilityType(), gamerules::MovementAbilityType::Sea);
}

TEST_F(MobilityReading, EveryFieldTakesPartInEquality)
{
  // The values are picked to differ from the defaults: "mr" uses 0 because its default is -1. The
  // tiny 1e-8 for additionalSpeed must still count as a difference, so a comparison with a
  // tolerance would fail here. The change of movementAbility needs the fixture's sea object, hence
  // the captured this.
  expectEveryFieldCompared<MobilityComponent>({
      [](MobilityComponent& c) { c.movedThisTurn = MovedThisTurn::Leader; },
      [](MobilityComponent& c) { c.routedOrEvaded = RoutedOrEvaded::Completed; },
      [](MobilityComponent& c) { c.speed = 2.0f; },
      [](MobilityComponent& c) { c.additionalSpeed = 1e-8f; },
      [](MobilityComponent& c) { c.rc = 1.0f; },
      [](MobilityComponent& c) { c.prc = 1.0f; },
      [](MobilityComponent& c) { c.lands = true; },
      [](MobilityComponent& c) { c.flightIdle = true; },
      [this](MobilityComponent& c) { c.movementAbility = &sea; },
      [](MobilityComponent& c) { c.forceMarched = true; },
      [](MobilityComponent& c) { c.forceMarchRolled = true; },
      [](MobilityComponent& c) { c.mr = 0; },
      [](MobilityComponent& c) { c.rpu = true; },
      [](MobilityComponent& c) { c.aac = true; },
  });
}

TEST_F(MobilityReading, WritesUnknownNamesForValuesOutsideTheEnumerations)
{
  MobilityComponent mobility;
  // Neither number has an enumerator. Writing must still produce a complete object, with the
  // fallback text standing where the name would be.
  mobility.movedThisTurn = static_cast<MovedThisTurn>(6);
  mobility.routedOrEvaded = static_cast<RoutedOrEvaded>(3);
  // Without an ability the component reads back as Land either way, so "ma" is left out.
  EXPECT_EQ(io.write(mobility), R"({"m":"[Unknown MovedThisTurn]","a":1.0,"re":"[Unknown RoutedOrEvaded]"})");
  // Asked directly, because the component above has no ability and so its output cannot show this
  // text.
  EXPECT_STREQ(movementAbilityTypeName(static_cast<gamerules::MovementAbilityType>(3)),
               "[Unknown MovementAbilityType]");
}

} // namespace
} // namespace componentroundtrip
