// The rule modifier tables and the leadership modifier table: fallbacks per table, truncation of
// whole-number amounts, lookups past the end, attacks by hit points and the general modifier.
#include "game/staticmodel/ModifierTables.h"
#include "game/staticmodel/LeadershipModifierTable.h"

#include "tests/game/staticmodel/ModTestSupport.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace staticmodel
{
namespace
{

using gamerules::NapoleonicCloseModifierType;
using ::testing::IsEmpty;
using testing::LogCapture;
using testing::parseJson;

// Turns an enumerator into the integer that entry() takes, so the general cases further down can
// name their entries instead of repeating bare numbers.
std::int32_t index(NapoleonicCloseModifierType type)
{
  return static_cast<std::int32_t>(type);
}

TEST(TankModifierTable, AbsentTableGivesTypeNames)
{
  // A null pointer stands for a table that the mod leaves out. Every type must still have an
  // entry: its own number, amount 0 and the type's name as text.
  TankModifierTable table(nullptr);
  for (std::int32_t type = 0; type < TANK_MODIFIER_TYPE_COUNT; ++type)
  {
    EXPECT_EQ(table.entry(type).type(), type);
    EXPECT_FLOAT_EQ(table.entry(type).amount(), 0.0f);
    EXPECT_EQ(table.entry(type).description(), tankModifierTypeName(type));
  }
  // The loop compares the table with the name function and would not notice a wrong name used by
  // both, so one name is pinned as a literal.
  EXPECT_EQ(table.entry(7).description(), "PartialCover");
  // A number past the end answers with entry 0. The addresses are compared because the very same
  // object is expected, not an equal copy.
  EXPECT_EQ(&table.entry(100), &table.entry(0));
}

TEST(TankModifierTable, EntriesAndTheirFallbacks)
{
  // Four shapes in one table: a complete entry, a bare number, an amount given as a string and an
  // entry without an amount. The types not named here cover the missing member.
  const rapidjson::Document value = parseJson(R"({
    "Raw": {"amount": -1.5, "description": "Green crew"},
    "Veteran": 3,
    "Elite": {"amount": "2", "description": "Aces"},
    "FullCover": {"description": "Bunker"}
  })");
  TankModifierTable table(&value);
  // This table keeps fractions: -1.5 stays -1.5, where the close combat table would cut it to -1.
  EXPECT_FLOAT_EQ(table.entry(3).amount(), -1.5f);
  EXPECT_EQ(table.entry(3).description(), "Green crew");
  // A member that is no object, or missing, leaves the text empty in this table.
  EXPECT_EQ(table.entry(4).description(), "");
  EXPECT_EQ(table.entry(0).description(), "");
  // The string "2" is not converted to a number. The entry counts as malformed, so its amount is 0
  // and its text "Aces" gives way to the type's name.
  EXPECT_FLOAT_EQ(table.entry(5).amount(), 0.0f);
  EXPECT_EQ(table.entry(5).description(), "Elite");
  // Without an amount the given text "Bunker" is dropped as well; amount and description are taken
  // together or not at all.
  EXPECT_EQ(table.entry(1).description(), "FullCover");
}

TEST(NapoleonicRangedModifierTable, IconsFollowTheEntryEvenWhenMalformed)
{
  // The icon is read apart from amount and description, so these members break one part at a time:
  // nothing, the amount, the icon, and finally the whole member.
  const rapidjson::Document value = parseJson(R"({
    "Uphill": {"amount": 1.25, "description": "Uphill", "icon": "icon-hill"},
    "InWoods": {"amount": "1", "description": "Woods", "icon": "icon-woods"},
    "LowAmmo": {"amount": -1, "description": "Low", "icon": 4},
    "Levy": []
  })");
  NapoleonicRangedModifierTable table(&value);
  EXPECT_FLOAT_EQ(table.entry(15).amount(), 1.25f);
  EXPECT_EQ(table.entry(15).icon(), "icon-hill");
  // The string amount costs this entry its amount and its text "Woods", yet the valid icon two
  // lines below survives.
  EXPECT_FLOAT_EQ(table.entry(14).amount(), 0.0f);
  EXPECT_EQ(table.entry(14).description(), "InWoods");
  EXPECT_EQ(table.entry(14).icon(), "icon-woods");
  // An icon that is a number is replaced by the type's name.
  EXPECT_EQ(table.entry(11).icon(), "LowAmmo");
  EXPECT_EQ(table.entry(2).description(), "Levy");
  EXPECT_EQ(table.entry(2).icon(), "Levy");
  // A missing member gives the type's name here, while the tank table leaves the text empty for
  // the same case.
  EXPECT_EQ(table.entry(19).description(), "PartialCover");
}

TEST(NapoleonicRangedModifierTable, AttacksByHitPoints)
{
  // The list starts at one hit point, so n hit points read element n - 1: 2 hit points read
  // element 1, which is 2.
  const rapidjson::Document value = parseJson(R"({"attacksbyhp": [1, 2, 3]})");
  NapoleonicRangedModifierTable table(&value);
  // Zero and negative hit points must be caught before the list is indexed, since 0 - 1 is no
  // valid position. Both give no attacks.
  EXPECT_FLOAT_EQ(table.attacksByHitPoints(0), 0.0f);
  EXPECT_FLOAT_EQ(table.attacksByHitPoints(-2), 0.0f);
  EXPECT_FLOAT_EQ(table.attacksByHitPoints(1), 1.0f);
  EXPECT_FLOAT_EQ(table.attacksByHitPoints(2), 2.0f);
  EXPECT_FLOAT_EQ(table.attacksByHitPoints(3), 3.0f);
  // Beyond the list the last element holds. This is also the check that proves the list is used at
  // all: without it, 5 hit points would give 5.
  EXPECT_FLOAT_EQ(table.attacksByHitPoints(5), 3.0f);

  NapoleonicRangedModifierTable without(nullptr);
  // With no list, whether the table is absent or the key holds something other than an array, the
  // attacks equal the hit points.
  EXPECT_FLOAT_EQ(without.attacksByHitPoints(4), 4.0f);
  const rapidjson::Document notArray = parseJson(R"({"attacksbyhp": 3})");
  EXPECT_FLOAT_EQ(NapoleonicRangedModifierTable(&notArray).attacksByHitPoints(7), 7.0f);
}

TEST(NapoleonicCloseModifierTable, AmountsAreTruncatedTowardsZero)
{
  // Amounts are whole numbers in this table. The values 2.9 and -2.9 tell truncation from other
  // roundings: rounding to nearest would give 3 and -3, and rounding down would give 2 and -3. The
  // amount 1e12 lies far above 2147483647, the largest 32-bit integer, and converting such a
  // floating-point value directly is undefined in C++, so the range has to be tested before the
  // cast.
  const rapidjson::Document value = parseJson(R"({
    "Uphill": {"amount": 2.9, "description": "Up the slope", "icon": "hill"},
    "InBuilding": {"amount": -2.9, "description": "Inside"},
    "Levy": {"amount": "1", "description": "Levy troops", "icon": "levy"},
    "Raw": {"amount": 1e12, "description": "Far too much", "icon": "raw"}
  })");
  NapoleonicCloseModifierTable table(&value);
  EXPECT_EQ(table.entry(0).amount(), 2);
  EXPECT_EQ(table.entry(0).description(), "Up the slope");
  EXPECT_EQ(table.entry(0).icon(), "hill");
  EXPECT_EQ(table.entry(1).amount(), -2);
  // A missing icon does not spoil the entry: the amount -2 is kept and the type's name stands in
  // for the icon.
  EXPECT_EQ(table.entry(1).icon(), "InBuilding");
  // A malformed entry drops its given icon, unlike the ranged table.
  EXPECT_EQ(table.entry(8).amount(), 0);
  EXPECT_EQ(table.entry(8).description(), "Levy");
  EXPECT_EQ(table.entry(8).icon(), "Levy");
  // An amount that no 32-bit integer holds is refused the same way.
  EXPECT_EQ(table.entry(9).amount(), 0);
  EXPECT_EQ(table.entry(9).description(), "Raw");
  // Type 30 is the last one, so 31 is the first number past the end and falls back to entry 0,
  // "Uphill".
  EXPECT_EQ(table.entry(30).typeName(), "InWoods");
  EXPECT_EQ(table.entry(31).typeName(), "Uphill");
}

TEST(NapoleonicCloseModifierTable, GeneralModifierByQualityAndDistance)
{
  // No data is needed, because the test looks at which entry is chosen and not at what the entry
  // holds.
  NapoleonicCloseModifierTable table(nullptr);
  using Type = NapoleonicCloseModifierType;
  // A null expected pointer means that no modifier applies. The other pointers lead into the table
  // above, which must therefore outlive the cases.
  struct Case
  {
    std::int32_t quality;
    std::int32_t distance;
    const gamerules::NapoleonicCloseModifier* expected;
  };
  // The general's reach grows with his quality: quality 1 works at distance 0 only, 2 up to 1, 3
  // up to 2 and 4 up to 3. One step further gives null, as {3, 3} shows. Qualities 0 and -1 give
  // nothing. A quality above 4 gets the plain WithGeneral entry without regard to distance, so {7,
  // 9} still finds one.
  const Case cases[] = {
      {0, 0, nullptr},
      {1, 0, &table.entry(index(Type::WithGeneralPoor))},
      {1, 1, nullptr},
      {2, 0, &table.entry(index(Type::WithGeneral))},
      {2, 1, &table.entry(index(Type::AdjacentGeneral))},
      {2, 2, nullptr},
      {3, 0, &table.entry(index(Type::WithGeneralVeteran))},
      {3, 1, &table.entry(index(Type::AdjacentGeneralVeteran))},
      {3, 2, &table.entry(index(Type::General2AwayVeteran))},
      {3, 3, nullptr},
      {4, 0, &table.entry(index(Type::WithGeneralElite))},
      {4, 1, &table.entry(index(Type::AdjacentGeneralElite))},
      {4, 2, &table.entry(index(Type::General2AwayElite))},
      {4, 3, &table.entry(index(Type::General3AwayElite))},
      {4, 4, nullptr},
      {5, 0, &table.entry(index(Type::WithGeneral))},
      {7, 9, &table.entry(index(Type::WithGeneral))},
      {-1, 0, nullptr},
  };
  for (const Case& c : cases)
  {
    // Compares addresses, so an entry of another type with equal contents would not pass.
    EXPECT_EQ(table.generalModifier(c.quality, c.distance), c.expected) << c.quality << ", " << c.distance;
  }
}

TEST(NapoleonicMoraleModifierTable, EntriesAndFallbacks)
{
  const rapidjson::Document value = parseJson(R"({
    "Elite": {"amount": 1.5, "description": "Old soldiers"},
    "InWoods": {"amount": 1},
    "Uphill": "steep"
  })");
  NapoleonicMoraleModifierTable table(&value);
  EXPECT_FLOAT_EQ(table.entry(6).amount(), 1.5f);
  EXPECT_EQ(table.entry(6).description(), "Old soldiers");
  // The amount 1 is valid but the description is missing, so the entry falls back to its type's
  // name.
  EXPECT_EQ(table.entry(1).description(), "InWoods");
  EXPECT_EQ(table.entry(2).description(), "Uphill");
  EXPECT_EQ(table.entry(7).description(), "WithGeneral");
  // There are eight morale types, 0 to 7, so 8 is past the end and gives entry 0.
  EXPECT_EQ(table.entry(8).description(), "InWaterway");
}

// Each member is taken only when it is an object with a numeric "amount" and a string
// "description"; every other shape falls back to (type, 0, the type's name) for that type alone.
TEST(NapoleonicMoraleModifierTable, EachMemberShapeFallsBackOnItsOwn)
{
  // Keys are matched with their case, so "elite" leaves the type Elite without a member. The extra
  // "icon" under "BehindEntrenchment" is ignored and does not make the entry malformed.
  const rapidjson::Document value = parseJson(R"({
    "InWaterway": {"amount": "1", "description": "Ford"},
    "InWoods": {"amount": 1, "description": 7},
    "Uphill": {"amount": -1, "description": "Uphill"},
    "InBuilding": [1, "Walls"],
    "BehindFence": {"description": "Hedge"},
    "BehindEntrenchment": {"amount": 0.5, "description": "Earthworks", "icon": "dig"},
    "elite": {"amount": 3, "description": "lower-case key is not the type"}
  })");
  struct Expected
  {
    float amount;
    const char* description;
  };
  // Rows stand in order of type number, because the loop uses the type as index. A new morale type
  // needs a row here at its own position.
  const Expected expected[NAPOLEONIC_MORALE_MODIFIER_TYPE_COUNT] = {
      {0.0f, "InWaterway"},  {0.0f, "InWoods"},    {-1.0f, "Uphill"}, {0.0f, "InBuilding"},
      {0.0f, "BehindFence"}, {0.5f, "Earthworks"}, {0.0f, "Elite"},   {0.0f, "WithGeneral"},
  };
  NapoleonicMoraleModifierTable table(&value);
  for (std::int32_t type = 0; type < NAPOLEONIC_MORALE_MODIFIER_TYPE_COUNT; ++type)
  {
    EXPECT_EQ(table.entry(type).type(), type);
    EXPECT_FLOAT_EQ(table.entry(type).amount(), expected[type].amount) << type;
    EXPECT_EQ(table.entry(type).description(), expected[type].description) << type;
  }
}

TEST(NapoleonicMoraleModifierTable, ValueThatIsNoObjectGivesTypeNames)
{
  // Valid JSON whose root is no object must act like an absent table. Looking up a member in such
  // a value would break RapidJSON's precondition, so the kind of the root has to be tested first.
  for (const char* text : {"[]", "3", "\"Uphill\"", "null"})
  {
    const rapidjson::Document value = parseJson(text);
    NapoleonicMoraleModifierTable table(&value);
    for (std::int32_t type = 0; type < NAPOLEONIC_MORALE_MODIFIER_TYPE_COUNT; ++type)
    {
      EXPECT_EQ(table.entry(type).type(), type) << text;
      EXPECT_EQ(table.entry(type).amount(), 0.0f) << text;
      EXPECT_EQ(table.entry(type).description(), napoleonicMoraleModifierTypeName(type)) << text;
    }
  }
}

TEST(AncientCloseModifierTable, IconIsRequired)
{
  // "Shock2" lacks only its icon and "Fragile1" has one of the wrong kind. Both have a good amount
  // and text, so any loss comes from the icon alone.
  const rapidjson::Document value = parseJson(R"({
    "Shock1": {"amount": 1.7, "description": "Impact", "icon": "shock"},
    "Shock2": {"amount": 2, "description": "Heavy impact"},
    "Fragile1": {"amount": -1, "description": "Brittle", "icon": 3},
    "Levy": {"amount": -2.5, "description": "Levies", "icon": "levy"}
  })");
  AncientCloseModifierTable table(&value);
  EXPECT_EQ(table.entry(2).amount(), 1);
  EXPECT_EQ(table.entry(2).icon(), "shock");
  // The valid amount 2 is given up because the icon is missing; the Napoleonic close table would
  // have kept it.
  EXPECT_EQ(table.entry(3).amount(), 0);
  EXPECT_EQ(table.entry(3).description(), "Shock2");
  // The fallback icon is empty in this table, not the type's name as in the Napoleonic ones.
  EXPECT_EQ(table.entry(3).icon(), "");
  EXPECT_EQ(table.entry(4).description(), "Fragile1");
  EXPECT_EQ(table.entry(15).amount(), -2);
  EXPECT_EQ(table.entry(0).icon(), "");
  EXPECT_EQ(table.entry(0).typeName(), "Armour2");
  EXPECT_EQ(&table.entry(23), &table.entry(0));
}

TEST(CloseModifier, TypeNamesOutsideTheTables)
{
  // The name functions do not fall back to type 0 as the table lookups do: 31 and -1 give a marker
  // text, so a bad number stays visible.
  EXPECT_STREQ(gamerules::napoleonicCloseModifierTypeName(31), "[Unknown NapoleonicCloseModifierType]");
  EXPECT_STREQ(gamerules::napoleonicCloseModifierTypeName(-1), "[Unknown NapoleonicCloseModifierType]");
  EXPECT_STREQ(gamerules::ancientCloseModifierTypeName(23), "[Unknown AncientCloseModifierType]");
  // A modifier can be built with a number that no table has, here 40. The number is not replaced
  // on construction, and the marker appears once the name is asked for.
  EXPECT_EQ(gamerules::AncientCloseModifier(40, 1, "d", "i").typeName(),
            "[Unknown AncientCloseModifierType]");
  EXPECT_EQ(gamerules::NapoleonicCloseModifier(21, 1, "d", "i").typeName(), "CavalryVsInfantryInBuilding");
}

TEST(LeadershipModifierTable, EntriesAndFallbacks)
{
  // Twenty types, 0 to 19, so 20 is the first number that falls back to entry 0.
  LeadershipModifierTable absent(nullptr);
  EXPECT_EQ(absent.entry(0).description(), "WithFriendlyGeneral");
  EXPECT_EQ(absent.entry(19).description(), "General3AwayElite");
  EXPECT_EQ(absent.entry(20).description(), "WithFriendlyGeneral");

  const rapidjson::Document value = parseJson(R"({
    "CurrentStrengthPointLoss": {"amount": -1, "description": "Losses"},
    "HitFromShooting": {"amount": -1.8, "description": "Under fire"},
    "InBuildings": {"amount": "1", "description": "Walls"},
    "ChargedByLancers": 2
  })");
  LeadershipModifierTable table(&value);
  EXPECT_EQ(table.entry(2).amount(), -1);
  EXPECT_EQ(table.entry(2).description(), "Losses");
  // The amount -1.8 is cut towards zero to -1, as in the close combat tables.
  EXPECT_EQ(table.entry(4).amount(), -1);
  EXPECT_EQ(table.entry(3).amount(), 0);
  EXPECT_EQ(table.entry(3).description(), "InBuildings");
  // A member that is no object, or missing, gives an empty text.
  EXPECT_EQ(table.entry(8).description(), "");
  EXPECT_EQ(table.entry(0).description(), "");
  // Even a type without a member carries its own number, so an entry can be traced back to its
  // type.
  EXPECT_EQ(table.entry(12).type(), 12);
}

TEST(ModifierTables, ReadingLogsNothing)
{
  // The capture has to exist before the tables are built, or messages written during construction
  // would be missed.
  LogCapture log;
  // The keys are chosen so that they hit types of several tables, each with a malformed value.
  // Falling back is normal for mod data and must stay silent.
  const rapidjson::Document junk = parseJson(R"({"Raw": [], "Uphill": null, "Shock1": {"amount": {}}})");
  TankModifierTable tank(&junk);
  NapoleonicRangedModifierTable ranged(&junk);
  NapoleonicCloseModifierTable close(&junk);
  NapoleonicMoraleModifierTable morale(&junk);
  AncientCloseModifierTable ancient(&junk);
  LeadershipModifierTable leadership(&junk);
  EXPECT_THAT(log.messages(), IsEmpty());
}

} // namespace
} // namespace staticmodel
