// The Napoleonic and ancient troop lists: reading, fallbacks, lookups and the combat advantage table.
#include "game/staticmodel/TroopList.h"

#include "tests/game/staticmodel/ModTestSupport.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <limits>

namespace staticmodel
{
namespace
{

using ::testing::ElementsAre;
using ::testing::IsEmpty;
using testing::LogCapture;
using testing::parseJson;

// Picks out the texts logged at one level, in the order they came. The combat lookup writes to
// more than one level, so the tests below can check each level by itself.
std::vector<std::string> messagesAt(const LogCapture& log, LogLevel level)
{
  std::vector<std::string> texts;
  for (const auto& [lineLevel, text] : log.messages())
  {
    if (lineLevel == level)
    {
      texts.push_back(text);
    }
  }
  return texts;
}

TEST(NapoleonicTroopList, AbsentOrNonObjectTableNamesEveryTypeAfterItself)
{
  const rapidjson::Document notObject = parseJson("[1, 2]");
  // A missing table and one of the wrong kind must behave alike, so both go through the same
  // checks. The casts give the two list elements one type, without which the loop's braced list
  // could not be deduced.
  for (const rapidjson::Value* value :
       {static_cast<const rapidjson::Value*>(nullptr), static_cast<const rapidjson::Value*>(&notObject)})
  {
    NapoleonicTroopList list(value);
    for (std::int32_t type = 0; type < NAPOLEONIC_TROOP_TYPE_COUNT; ++type)
    {
      ASSERT_NE(list.troop(type), nullptr);
      EXPECT_EQ(list.troop(type)->type(), type);
      EXPECT_EQ(list.troop(type)->description(), napoleonicTroopTypeName(type));
      EXPECT_EQ(list.troop(type)->abbreviation(), napoleonicTroopTypeName(type));
      // 8 is the last modifier column, so this also covers the far end of the row.
      EXPECT_FLOAT_EQ(list.troop(type)->modifier(8), 0.0f);
    }
    EXPECT_EQ(list.troop(9), nullptr);
    // The const overload of troop() is called separately, because the non-const one is chosen for
    // a plain list.
    EXPECT_EQ(static_cast<const TroopList&>(list).troop(9), nullptr);
  }
}

TEST(NapoleonicTroopList, ReadsModifiersAndImpossibleAttacks)
{
  LogCapture log;
  const rapidjson::Document table = parseJson(R"({
    "Lancers": {"description": "Lancers of the line", "abbr": "Lan", "modifiers": [1, 2, "n", 0, 0, 0, 0, 0, 0.5]},
    "Infantry": {"description": "Foot", "abbr": "Inf", "modifiers": [1, "x", 3]},
    "Artillery": {"description": 5, "abbr": "Art", "modifiers": [4, 4, 4]},
    "Wagons": {"description": "Wagons", "abbr": "W", "modifiers": {"Infantry": 1}},
    "Ships": 7
  })");
  // Modifiers are converted while the list is built, so the log capture above must already exist
  // here.
  NapoleonicTroopList list(&table);

  const NapoleonicTroop* lancers = list.troop(static_cast<std::int32_t>(NapoleonicTroopType::Lancers));
  EXPECT_EQ(lancers->description(), "Lancers of the line");
  EXPECT_EQ(lancers->abbreviation(), "Lan");
  EXPECT_FLOAT_EQ(lancers->modifier(1), 2.0f);
  // The text "n" marks an impossible attack and is stored as 10000, a number far outside the
  // ordinary modifiers, so code that adds modifiers up has to expect it.
  EXPECT_FLOAT_EQ(lancers->modifier(2), 10000.0f);
  EXPECT_FLOAT_EQ(lancers->modifier(8), 0.5f);

  // A short row leaves the rest 0; an unknown text is logged and counts 0.
  const NapoleonicTroop* infantry = list.troop(0);
  EXPECT_EQ(infantry->abbreviation(), "Inf");
  EXPECT_FLOAT_EQ(infantry->modifier(0), 1.0f);
  // "x" takes its place as 0 and does not shift the row, so the 3 after it stays in column 2.
  EXPECT_FLOAT_EQ(infantry->modifier(1), 0.0f);
  EXPECT_FLOAT_EQ(infantry->modifier(2), 3.0f);
  EXPECT_FLOAT_EQ(infantry->modifier(3), 0.0f);
  // This is the complete list of warnings: the wrongly typed Artillery, Wagons and Ships entries
  // in the same table fall back without logging anything.
  EXPECT_THAT(log.warnings(), ElementsAre("Unrecognised value for Napoleonic troop modifier: 'x'"));

  // Wrongly typed entries fall back to the type's name with zero numbers (not a previous row's).
  for (NapoleonicTroopType type : {NapoleonicTroopType::Artillery, NapoleonicTroopType::Wagons,
                                   NapoleonicTroopType::Ships, NapoleonicTroopType::Camps})
  {
    // The four cover different causes: a description that is a number, modifiers given as an
    // object, an entry that is no object, and no entry at all. Artillery's row of 4s must not leak
    // through, because the entry is taken or refused as a whole.
    const NapoleonicTroop* troop = list.troop(static_cast<std::int32_t>(type));
    EXPECT_EQ(troop->description(), napoleonicTroopTypeName(static_cast<std::int32_t>(type)));
    EXPECT_FLOAT_EQ(troop->modifier(0), 0.0f);
  }
  // A column outside 0 to 8 reads as 0 on either side, so it cannot be told apart from a modifier
  // that is really 0.
  EXPECT_FLOAT_EQ(lancers->modifier(-1), 0.0f);
  EXPECT_FLOAT_EQ(lancers->modifier(9), 0.0f);
}

TEST(NapoleonicTroopList, CavalryTypes)
{
  NapoleonicTroopList list(nullptr);
  for (std::int32_t type = 0; type < NAPOLEONIC_TROOP_TYPE_COUNT; ++type)
  {
    // The answer depends on the type number alone, which is why a list without data will do: types
    // 5 to 8 are cavalry and 0 to 4 are not. Reordering the types would change it.
    EXPECT_EQ(list.troop(type)->isCavalry(), type >= 5) << napoleonicTroopTypeName(type);
  }
}

TEST(AncientTroopList, ReadsFlagsModifiersAndRetreats)
{
  LogCapture log;
  const rapidjson::Document table = parseJson(R"({
    "HeavyInfantry": {"description": "Hoplites", "abbr": "HI", "foot": true, "terraincapable": 1,
                      "modifiers": [0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, "n"],
                      "retreats": [1, 2, 3.5, "x", 5]},
    "Beast": {"description": "Elephants", "abbr": "El", "foot": false, "terraincapable": true,
              "modifiers": ["q"]},
    "Monster": {"description": "Dragon", "abbr": "D", "modifiers": [1], "retreats": []}
  })");
  AncientTroopList list(&table);

  const AncientTroop* hoplites = list.troop(static_cast<std::int32_t>(AncientTroopType::HeavyInfantry));
  EXPECT_EQ(hoplites->description(), "Hoplites");
  EXPECT_TRUE(hoplites->isFoot());
  // The number 1 is not accepted as a flag; only a JSON true counts.
  EXPECT_FALSE(hoplites->isTerrainCapable());
  EXPECT_FLOAT_EQ(hoplites->modifier(11), 11.0f);
  // The row has thirteen columns, 0 to 12, and the "n" in the last one becomes 10000 as it does in
  // the Napoleonic list.
  EXPECT_FLOAT_EQ(hoplites->modifier(12), 10000.0f);
  EXPECT_EQ(hoplites->retreat(1), 2);
  // Only whole numbers count as retreats. 3.5 and "x" become 0 but keep their places, so the 5 is
  // still found at index 4.
  EXPECT_EQ(hoplites->retreat(2), 0);
  EXPECT_EQ(hoplites->retreat(3), 0);
  EXPECT_EQ(hoplites->retreat(4), 5);
  // Index 12 is valid but beyond the five values given, and 13 is outside the row; both read as 0.
  EXPECT_EQ(hoplites->retreat(12), 0);
  EXPECT_EQ(hoplites->retreat(13), 0);

  // Without "retreats" the entry is malformed: names and zeros, but the flags are still read.
  const AncientTroop* beast = list.troop(static_cast<std::int32_t>(AncientTroopType::Beast));
  EXPECT_EQ(beast->description(), "Beast");
  EXPECT_TRUE(beast->isTerrainCapable());
  EXPECT_FLOAT_EQ(beast->modifier(0), 0.0f);
  // Beast's "q" would have been logged as an unknown modifier, so the empty log shows that the
  // modifiers of a malformed entry are not read.
  EXPECT_THAT(log.warnings(), IsEmpty());

  // An empty "retreats" array is enough to make an entry well formed, so the description from the
  // table is used here.
  EXPECT_EQ(list.troop(12)->description(), "Dragon");
  EXPECT_EQ(list.troop(0)->description(), "None");
  EXPECT_EQ(list.troop(13), nullptr);
}

TEST(AncientTroopList, UnknownModifierTextIsLogged)
{
  LogCapture log;
  const rapidjson::Document table =
      parseJson(R"({"None": {"description": "-", "abbr": "-", "modifiers": ["half"], "retreats": []}})");
  AncientTroopList list(&table);
  EXPECT_THAT(log.warnings(), ElementsAre("Unrecognised value for Ancient troop modifier: 'half'"));
  EXPECT_FLOAT_EQ(list.troop(0)->modifier(0), 0.0f);
}

TEST(CombatAdvantage, TableLookUpAndClamping)
{
  LogCapture log;
  const NapoleonicTroopList napoleonic(nullptr);
  struct Case
  {
    std::int32_t difference;
    CombatAdvantage expected;
  };
  // A positive difference moves the first number down and the second up, and the opposite sign
  // swaps the pair: 5 gives {5, 10} and -5 gives {10, 5}. Differences beyond 15 either way get the
  // result for 15 or -15. The smallest int32 has no positive counterpart, so an implementation
  // that negates the difference before limiting it would overflow on that row.
  const Case cases[] = {{0, {8, 8}},    {1, {8, 9}},    {-1, {9, 8}},
                        {5, {5, 10}},   {-5, {10, 5}},  {9, {2, 11}},
                        {15, {1, 13}},  {-15, {13, 1}}, {16, {1, 13}},
                        {-16, {13, 1}}, {100, {1, 13}}, {std::numeric_limits<std::int32_t>::min(), {13, 1}}};
  for (const Case& c : cases)
  {
    EXPECT_EQ(napoleonic.combatAdvantage(c.difference), c.expected) << c.difference;
  }
}

TEST(CombatAdvantage, OutOfRangeDifferencesAreLogged)
{
  LogCapture log;
  const NapoleonicTroopList napoleonic(nullptr);
  // 15 is the last difference inside the table and must not log anything.
  napoleonic.combatAdvantage(15);
  EXPECT_THAT(log.messages(), IsEmpty());

  napoleonic.combatAdvantage(16);
  // The indexes fit 15 - 16 = -1 and 15 + 16 = 31. For a difference of 15 the same sums give 0 and
  // 30, which are still in range.
  EXPECT_THAT(messagesAt(log, LOG_LEVEL_INFO),
              ElementsAre("Advantage index out of range: -1", "Disadvantage index out of range: 31"));
  // Being outside the table is only worth an info line; the debug line is kept for differences
  // that are invalid as a combat.
  EXPECT_THAT(messagesAt(log, LOG_LEVEL_DEBUG), IsEmpty());

  // Without this the lines from 16 would still be in the log when the next lookup is checked.
  log.clear();
  napoleonic.combatAdvantage(-101);
  EXPECT_THAT(messagesAt(log, LOG_LEVEL_DEBUG), ElementsAre("Invalid Napoleonic combat."));
}

TEST(CombatAdvantage, AncientDifferenceBeyondAHundredIsInvalid)
{
  LogCapture log;
  const AncientTroopList ancient(nullptr);
  bool valid = true;
  // 100 is the last valid difference. Its result is already limited to the end of the table, so
  // the pair alone does not tell whether the difference was valid.
  EXPECT_EQ(ancient.combatAdvantage(100, valid), CombatAdvantage(1, 13));
  EXPECT_TRUE(valid);
  EXPECT_THAT(messagesAt(log, LOG_LEVEL_DEBUG), IsEmpty());

  // The lookup still returns a usable pair for an invalid difference and reports the problem
  // through the flag and the log.
  EXPECT_EQ(ancient.combatAdvantage(150, valid), CombatAdvantage(1, 13));
  EXPECT_FALSE(valid);
  EXPECT_THAT(messagesAt(log, LOG_LEVEL_DEBUG), ElementsAre("Invalid Ancient combat."));

  // A valid difference never sets the flag back.
  EXPECT_EQ(ancient.combatAdvantage(2, valid), CombatAdvantage(8, 10));
  // The caller has to set the flag to true first. Several lookups can then share it, and it ends
  // up false if one of them was invalid.
  EXPECT_FALSE(valid);
}

} // namespace
} // namespace staticmodel
