/*
 * Runs four defence components through JSON round trips and compares them field by field. A case
 * row holds the input, the text expected when the component is written back, and nullptr in its
 * place when the read must be refused, with the message that names the reason. The equality tests
 * then change one field at a time, so a comparison that forgets a field fails. The last test
 * covers the text given for enumeration values that have no name.
 */
#include "tests/game/components/ComponentRoundTrip.h"

#include "game/components/AncientDefenceComponent.h"
#include "game/components/NapoleonicDefenceComponent.h"
#include "game/components/SpaceDefenceComponent.h"
#include "game/components/TankDefenceComponent.h"
#include "tests/game/utils/JsonTestSupport.h"

namespace componentroundtrip
{
namespace
{

using namespace components;
using z2d::utils::testing::LogCapture;

TEST(TankDefence, ReadsAndWritesItsObject)
{
  LogCapture log;
  TankDefenceComponentFactory factory;
  // Built on the factory and declared after it, so it is destroyed first.
  ComponentIO io(factory);
  // "a", "fr" and "fl" are written even at their defaults, while "tr" and "afa" appear only when
  // they differ from them: "All" is the default and vanishes, "None" stays. "fr" takes the whole
  // number 4 and writes 4.0, but -1 is refused. 1e39 is above the largest float, about 3.4e38. 0.1
  // is stored as a float, so it comes back as 0.10000000149011612.
  checkCases(
      io,
      {
          {R"({"a": true, "fr": 4, "fl": 2.5})", R"({"a":true,"fr":4.0,"fl":2.5})"},
          {"{}", R"({"a":false,"fr":0.0,"fl":0.0})"},
          {R"({"x": 1})", nullptr, "TankDefence: Unrecognised String 'x'"},
          {R"({"afa": "Ranged", "tr": true})", R"({"a":false,"fr":0.0,"fl":0.0,"tr":true,"afa":"Ranged"})"},
          {R"({"afa": "All"})", R"({"a":false,"fr":0.0,"fl":0.0})"},
          {R"({"afa": "None"})", R"({"a":false,"fr":0.0,"fl":0.0,"afa":"None"})"},
          {R"({"a": "yes"})", nullptr, "TankDefence: Did not expect String here"},
          {R"({"afa": "Left"})", nullptr, "TankDefence: Invalid affected by flank attacks value: 'Left'"},
          {R"({"fr": true})", nullptr, "TankDefence: Did not expect Bool here"},
          {R"({"a": 1})", nullptr, "TankDefence: Did not expect Uint here"},
          {R"({"tr": 1.5})", nullptr, "TankDefence: Did not expect Double here"},
          {R"({"fr": -1})", nullptr, "TankDefence: Did not expect Int here."},
          {R"({"fr": 1e39})", nullptr, "TankDefence: Number out of range: 1e+39"},
          {R"({"fl": 0.1})", R"({"a":false,"fr":0.0,"fl":0.10000000149011612})"},
      });
}

TEST(TankDefence, EveryFieldTakesPartInEquality)
{
  // Each lambda moves one field off its default, so the value must not be the default itself:
  // Close works here, All would change nothing. A field added to the component is covered only
  // once it has a lambda.
  expectEveryFieldCompared<TankDefenceComponent>({
      [](TankDefenceComponent& c) { c.armoured = true; },
      [](TankDefenceComponent& c) { c.tookRangedFire = true; },
      [](TankDefenceComponent& c) { c.frontArmour = 1.0f; },
      [](TankDefenceComponent& c) { c.flankArmour = 1.0f; },
      [](TankDefenceComponent& c) { c.affectedByFlankAttacks = AffectedByFlankAttacks::Close; },
  });
}

TEST(SpaceDefence, ReadsAndWritesItsObject)
{
  LogCapture log;
  SpaceDefenceComponentFactory factory;
  ComponentIO io(factory);
  // Here only "a" is written at its default. Flags differ in what they accept: 1 is refused for
  // "a" but sets "sh", and 2 leaves "uhp" unset, so {"uhp": 2, "sh": 1, "t": 5} writes "t" and
  // "sh" but no "uhp". A set "uhp" is written as the number 1 even when it was read as true. "t"
  // may be negative, as -1 in the full row shows, while "fr" refuses -2.
  checkCases(
      io,
      {
          {"{}", R"({"a":false})"},
          {R"({"a": true, "fr": 3, "fl": 2.5, "re": 1, "tr": true, "t": -1, "uhp": 1, "is": 4,
                          "sh": true, "r": true, "ot": true})",
           R"({"a":true,"fr":3.0,"fl":2.5,"re":1.0,"tr":true,"t":-1,"uhp":1,"is":4,"sh":true,"r":true,"ot":true})"},
          {R"({"q": 1})", nullptr, "SpaceDefence: Unrecognised String 'q'"},
          {R"({"uhp": 2, "sh": 1, "t": 5})", R"({"a":false,"t":5,"sh":true})"},
          {R"({"uhp": true})", R"({"a":false,"uhp":1})"},
          {R"({"a": "x"})", nullptr, "SpaceDefence: Did not expect String here"},
          {R"({"t": true})", nullptr, "SpaceDefence: Did not expect Bool here"},
          {R"({"a": 1})", nullptr, "SpaceDefence: Did not expect Uint here"},
          {R"({"fr": -2})", nullptr, "SpaceDefence: Did not expect Int here"},
          {R"({"t": 1.5})", nullptr, "SpaceDefence: Did not expect Double here"},
      });
}

TEST(SpaceDefence, EveryFieldTakesPartInEquality)
{
  // Eleven changes stand against the eleven keys of the full row in the round-trip test. A new
  // field needs an entry in both places to be covered.
  expectEveryFieldCompared<SpaceDefenceComponent>({
      [](SpaceDefenceComponent& c) { c.armoured = true; },
      [](SpaceDefenceComponent& c) { c.tookRangedFire = true; },
      [](SpaceDefenceComponent& c) { c.frontArmour = 1.0f; },
      [](SpaceDefenceComponent& c) { c.sideArmour = 1.0f; },
      [](SpaceDefenceComponent& c) { c.rearArmour = 1.0f; },
      [](SpaceDefenceComponent& c) { c.toughness = 1; },
      [](SpaceDefenceComponent& c) { c.usesHitPoints = true; },
      [](SpaceDefenceComponent& c) { c.invulnerableSave = 5; },
      [](SpaceDefenceComponent& c) { c.superHeavy = true; },
      [](SpaceDefenceComponent& c) { c.keepsGoneToGround = true; },
      [](SpaceDefenceComponent& c) { c.openTopped = true; },
  });
}

TEST(NapoleonicDefence, ReadsAndWritesItsObject)
{
  LogCapture log;
  NapoleonicDefenceComponentFactory factory;
  ComponentIO io(factory);
  // "tt" and "f" are written even at their defaults, Infantry and Line; the flags and "afa" are
  // left out when unset. The output order is fixed and does not follow the input: the row that
  // gives "tr" and "afa" first gets them back last. A bad enumeration name is refused instead of
  // falling back to the default, and the message quotes it.
  checkCases(io, {
                     {R"({"tt": "Lancers", "f": "Column"})", R"({"tt":"Lancers","f":"Column"})"},
                     {R"({"f": "Square", "tc": true})", R"({"tt":"Infantry","f":"Square","tc":true})"},
                     {"{}", R"({"tt":"Infantry","f":"Line"})"},
                     {R"({"tt": 3})", nullptr, ""},
                     {R"({"tr": true, "afa": "Close", "tt": "LightCavalry", "f": "Vehicle"})",
                      R"({"tt":"LightCavalry","f":"Vehicle","tr":true,"afa":"Close"})"},
                     {R"({"x": "Line"})", nullptr, "NapoleonicDefence: Unrecognised key 'x'"},
                     {R"({"tt": "Dragoons"})", nullptr, "NapoleonicDefence: Invalid troop type: 'Dragoons'"},
                     {R"({"f": "Wedge"})", nullptr, "NapoleonicDefence: Invalid formation type: 'Wedge'"},
                     {R"({"afa": "Rear"})", nullptr,
                      "NapoleonicDefence: Invalid affected by flank attacks value: 'Rear'"},
                     {R"({"tr": "yes"})", nullptr, "NapoleonicDefence: Did not expect a string: 'yes'"},
                     {R"({"tt": true})", nullptr, "NapoleonicDefence: Did not expect a Boolean"},
                     {R"({"tc": -1})", nullptr, "NapoleonicDefence: Did not expect Int here."},
                 });
}

TEST(NapoleonicDefence, EveryFieldTakesPartInEquality)
{
  expectEveryFieldCompared<NapoleonicDefenceComponent>({
      [](NapoleonicDefenceComponent& c) { c.troopType = NapoleonicTroopType::Ships; },
      [](NapoleonicDefenceComponent& c) { c.formation = NapoleonicFormation::Limbered; },
      [](NapoleonicDefenceComponent& c) { c.tookRangedFire = true; },
      [](NapoleonicDefenceComponent& c) { c.tookCloseCombat = true; },
      [](NapoleonicDefenceComponent& c) { c.affectedByFlankAttacks = AffectedByFlankAttacks::None; },
  });
}

TEST(AncientDefence, ReadsAndWritesItsObject)
{
  LogCapture log;
  AncientDefenceComponentFactory factory;
  ComponentIO io(factory);
  // An unknown key is skipped when its value is a string, as with "colour", but the number in
  // {"extra": 5} makes the read fail. "fan" is capped at 2, so 7 is written back as 2, and 0 is
  // its default and is left out. "tt" is written even as None, while "a", "p" and "f" are left out
  // at their defaults.
  checkCases(io, {
                     {R"({"tt": "Beast", "colour": "red"})", R"({"tt":"Beast"})"},
                     {R"({"fan": 7})", R"({"tt":"None","fan":2})"},
                     {R"({"tt": "Elephant"})", nullptr, "AncientDefence: Invalid troop type: 'Elephant'"},
                     {R"({"fan": 0})", R"({"tt":"None"})"},
                     {R"({"tt": "HeavyInfantry", "a": "Heavy", "p": "Pike", "f": "Very", "fan": 1})",
                      R"({"tt":"HeavyInfantry","a":"Heavy","p":"Pike","f":"Very","fan":1})"},
                     {R"({"a": "Plate"})", nullptr, "AncientDefence: Invalid armour type: 'Plate'"},
                     {R"({"p": "Sarissa"})", nullptr, "AncientDefence: Invalid phalanx type: 'Sarissa'"},
                     {R"({"f": "Brittle"})", nullptr, "AncientDefence: Invalid fragile type: 'Brittle'"},
                     {R"({"fan": "2"})", nullptr, ""},
                     {R"({"tt": 1})", nullptr, ""},
                     {R"({"extra": 5})", nullptr, ""},
                     {R"({"a": true})", nullptr, "AncientDefence: Did not expect Bool here."},
                     // The skipped key's string value is passed over even when it spells a key.
                     {R"({"note": "fan", "tt": "Monster"})", R"({"tt":"Monster"})"},
                 });
}

// Five of the seven fields have a JSON key. tookRangedFire and tookCloseCombat have none, so they
// must count in comparisons and yet leave no trace in the written text.
TEST(AncientDefence, RuntimeFlagsAreComparedButNeverSaved)
{
  expectEveryFieldCompared<AncientDefenceComponent>({
      [](AncientDefenceComponent& c) { c.troopType = AncientTroopType::Monster; },
      [](AncientDefenceComponent& c) { c.armour = ArmourType::Leather; },
      [](AncientDefenceComponent& c) { c.phalanx = PhalanxType::Spear; },
      [](AncientDefenceComponent& c) { c.fragile = FragileType::Normal; },
      [](AncientDefenceComponent& c) { c.fanatic = 1; },
      [](AncientDefenceComponent& c) { c.tookRangedFire = true; },
      [](AncientDefenceComponent& c) { c.tookCloseCombat = true; },
  });

  AncientDefenceComponentFactory factory;
  ComponentIO io(factory);
  AncientDefenceComponent hit;
  hit.tookRangedFire = true;
  hit.tookCloseCombat = true;
  // Both sides are written by the same factory, so equal text means the two flags were dropped. A
  // component read back from that text therefore has them at their defaults again.
  EXPECT_EQ(io.write(hit), io.write(AncientDefenceComponent()));
}

TEST(DefenceNames, OutOfRangeValuesWriteTheUnknownText)
{
  // A cast can put a number without an enumerator into these types, and the name functions must
  // then return a fixed text that names the enumeration instead of failing.
  EXPECT_STREQ(affectedByFlankAttacksName(static_cast<AffectedByFlankAttacks>(4)),
               "[Unknown AffectedByFlankAttacks]");
  EXPECT_STREQ(napoleonicTroopTypeName(static_cast<NapoleonicTroopType>(9)), "[Unknown NapoleonicTroopType]");
  EXPECT_STREQ(napoleonicFormationName(static_cast<NapoleonicFormation>(11)),
               "[Unknown NapoleonicFormation]");
  EXPECT_STREQ(ancientTroopTypeName(static_cast<AncientTroopType>(13)), "[Unknown AncientTroopType]");
  EXPECT_STREQ(armourTypeName(static_cast<ArmourType>(4)), "[Unknown ArmourType]");
  EXPECT_STREQ(phalanxTypeName(static_cast<PhalanxType>(3)), "[Unknown PhalanxType]");
  EXPECT_STREQ(fragileTypeName(static_cast<FragileType>(3)), "[Unknown FragileType]");
  // The named values still give the spelling used in JSON: "Vehicle" is also what "f" reads and
  // writes.
  EXPECT_STREQ(napoleonicFormationName(NapoleonicFormation::Vehicle), "Vehicle");
  EXPECT_STREQ(ancientTroopTypeName(AncientTroopType::Monster), "Monster");
}

} // namespace
} // namespace componentroundtrip
