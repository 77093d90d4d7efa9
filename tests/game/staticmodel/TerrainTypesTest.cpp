/*
 * Checks the three terrain tables that are built from JSON: hex terrains from an array where
 * position decides the type, and secondary and hex-side terrains from objects keyed by type name.
 * Wrong structure raises a runtime_error, while an unrecognised word inside a well-formed entry
 * mostly logs a warning and falls back to a default. The secondary and side tables also resolve
 * names against an InterpenetrationTypeList, which has to be built first. All reading and logging
 * happens while a table is constructed, so a LogCapture must already be in place by then.
 */
#include "game/staticmodel/TerrainTypes.h"

#include "game/staticmodel/InterpenetrationTypes.h"
#include "tests/game/staticmodel/ListsTestSupport.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

namespace staticmodel
{
namespace
{

using testing::LogCapture;
using testing::parseJson;

// Runs the reader and returns the message of the error it raises ("" when none).
template <typename Read> std::string errorOf(Read read)
{
  // Only runtime_error is turned into text. An exception of another kind escapes and fails the
  // test, and a reader that raises nothing gives "", which matches none of the expected messages.
  try
  {
    read();
  }
  catch (const std::runtime_error& error)
  {
    return error.what();
  }
  return "";
}

InterpenetrationTypeList sampleTypes()
{
  // Two named types with empty lists are enough here, since the terrain tables only look the names
  // up. The specs return the same pointers that find() gives, so each test keeps this list alive
  // for as long as the table built from it.
  return InterpenetrationTypeList(parseJson(R"({"infantry": {"moving": [], "movingNoStop": []},
                                               "wall": {"moving": [], "movingNoStop": []}})"));
}

// ---- hex terrains

TEST(HexTerrainList, TheFirstFiveObjectsDefineTheTypes)
{
  // There are seven objects for five types. The last two are well formed but have no type to
  // define, so they must be passed over without an error.
  const HexTerrainList list(parseJson(R"([
    {"tilename": "grass"}, {"tilename": "sand"}, {"tilename": "sea", "blocksLineOfSight": false},
    {"tilename": "cliff", "blocksLineOfSight": true}, {"tilename": "void"},
    {"tilename": "sixth"}, {"tilename": "seventh"}])"));
  const char* tiles[] = {"grass", "sand", "sea", "cliff", "void"};
  // The index into the JSON array, the number given to spec() and the type stored in the spec must
  // all agree: "cliff" at index 3 is type 3.
  for (int32_t type = 0; type < 5; ++type)
  {
    ASSERT_NE(list.spec(type), nullptr) << type;
    EXPECT_EQ(list.spec(type)->tileName(), tiles[type]);
    EXPECT_EQ(list.spec(type)->type(), static_cast<HexTerrainType>(type));
  }
  // "cliff" sets the flag and "grass" leaves it out, so this pair covers both the value read and
  // the default of false.
  EXPECT_TRUE(list.spec(HexTerrainType::Impassable)->blocksLineOfSight());
  EXPECT_FALSE(list.spec(HexTerrainType::Open)->blocksLineOfSight());
  // The array does have an object at index 5, but the lookup is bounded by the number of types and
  // not by the length of the data.
  EXPECT_EQ(list.spec(5), nullptr);
  EXPECT_EQ(list.spec(-1), nullptr);
}

TEST(HexTerrainList, TypesTheModLeavesOutHaveNoDefinition)
{
  // Two objects define types 0 and 1 only. The others stay null instead of getting a default spec,
  // so users of this list must check for null, unlike with the secondary and side tables.
  const HexTerrainList list(parseJson(R"([{"tilename": "grass"}, {"tilename": "sand"}])"));
  EXPECT_NE(list.spec(HexTerrainType::Beach), nullptr);
  EXPECT_EQ(list.spec(HexTerrainType::Water), nullptr);
  EXPECT_EQ(list.spec(HexTerrainType::Blocked), nullptr);
}

TEST(HexTerrainList, MalformedEntriesRaiseAnError)
{
  // The messages carry the index of the bad entry, counted from 0: a stray 4 after one good object
  // is reported as entry 1. A missing tile name and one of the wrong type share a message. The
  // flag takes only true or false, so the number 1 is an error and not a yes.
  const std::pair<const char*, const char*> cases[] = {
      {R"({"tilename": "grass"})", "'hexterrains' is not an array"},
      {R"([{"tilename": "grass"}, 4])", "Hex terrain 1 is not an object"},
      {R"([{"tile": "grass"}])", "Hex terrain 0: 'tilename' is missing or not a string"},
      {R"([{"tilename": 7}])", "Hex terrain 0: 'tilename' is missing or not a string"},
      {R"([{"tilename": "grass", "blocksLineOfSight": 1}])",
       "Hex terrain 0: 'blocksLineOfSight' is not a boolean"},
  };
  for (const auto& [json, message] : cases)
  {
    EXPECT_EQ(errorOf([&] { HexTerrainList list(parseJson(json)); }), message) << json;
  }
}

TEST(HexTerrainSpec, BlockedCountsAsWaterAndImpassableButNotTheOtherWayRound)
{
  using T = HexTerrainType;
  const HexTerrainSpec blocked(T::Blocked, "b", false);
  const HexTerrainSpec water(T::Water, "w", false);
  // The relation runs one way. A Blocked hex answers yes for Blocked, Water and Impassable, so
  // code asking about water also catches blocked hexes, while a Water hex answers yes for Water
  // alone. Comparing type() directly would miss this.
  const std::pair<T, bool> blockedCases[] = {
      {T::Blocked, true}, {T::Water, true}, {T::Impassable, true}, {T::Open, false}, {T::Beach, false}};
  for (const auto& [t, expected] : blockedCases)
  {
    EXPECT_EQ(blocked.isOfType(t), expected) << static_cast<int>(t);
  }
  EXPECT_TRUE(water.isOfType(T::Water));
  EXPECT_FALSE(water.isOfType(T::Blocked));
  EXPECT_FALSE(water.isOfType(T::Impassable));
}

// ---- secondary hex terrains

TEST(SecondaryHexTerrainTable, ReadsTheTypesTheModDefines)
{
  LogCapture log;
  const InterpenetrationTypeList types = sampleTypes();
  const SecondaryHexTerrainTable table(parseJson(R"({
        "Marsh": {"ends-movement": null},
        "DenseWoods": {"ends-movement": "OnEnter", "soft-cover": "Full", "hard-cover": "Partial",
                       "disordering": true, "tiles": "Overlay", "interpenetrationtype": "infantry",
                       "num-trees": [3, 5, "x", 8], "cost": 2.5},
        "Rocks": {"ends-movement": "Sometimes", "soft-cover": "Lots", "hard-cover": "Partial",
                  "tiles": "Everywhere"},
        "Scrub": {"ends-movement": "OnEnterAndLeave", "interpenetrationtype": "nobody"}})"),
                                       types);

  // Marsh gives null for "ends-movement", which counts as None without a warning. It has no cost
  // either, so the default of 1 applies.
  const SecondaryHexTerrainSpec* marsh = table.spec(SecondaryHexTerrainType::Marsh);
  ASSERT_NE(marsh, nullptr);
  EXPECT_EQ(marsh->name(), "marsh");
  EXPECT_EQ(marsh->endsMovement(), TerrainEndsMovement::None);
  EXPECT_FLOAT_EQ(marsh->cost(), 1.0f);
  EXPECT_TRUE(marsh->hasSecondaryTerrain());
  EXPECT_FALSE(marsh->isWoodsOrImpassable());

  const SecondaryHexTerrainSpec* woods = table.spec(SecondaryHexTerrainType::DenseWoods);
  EXPECT_EQ(woods->name(), "densewoods");
  EXPECT_EQ(woods->endsMovement(), TerrainEndsMovement::OnEnter);
  EXPECT_EQ(woods->softCover(), TerrainCover::Full);
  EXPECT_EQ(woods->hardCover(), TerrainCover::Partial);
  EXPECT_TRUE(woods->isDisordering());
  EXPECT_EQ(woods->tilesMode(), TerrainTilesMode::Overlay);
  // The pointer is compared, not a name: the spec must refer to the entry of the shared list and
  // not to a copy.
  EXPECT_EQ(woods->interpenetrationType(), types.find("infantry"));
  // The entry "x" is skipped and the later numbers move up, so [3, 5, "x", 8] becomes three counts
  // and 8 sits at index 2.
  EXPECT_EQ(woods->treeCounts(), (std::vector<int32_t>{3, 5, 8}));
  EXPECT_EQ(woods->treeCount(1), 5);
  // The list holds indexes 0 to 2. An index outside it on either side gives 3, the same as index
  // 0, so callers may pass a number that does not fit.
  EXPECT_EQ(woods->treeCount(3), 3); // past the list
  EXPECT_EQ(woods->treeCount(-1), 3);
  EXPECT_FLOAT_EQ(woods->cost(), 2.5f);
  EXPECT_TRUE(woods->isWoodsOrImpassable());

  const SecondaryHexTerrainSpec* rocks = table.spec(SecondaryHexTerrainType::Rocks);
  // Each unknown word falls back to None on its own: "Sometimes", "Lots" and "Everywhere" are
  // dropped, while the valid "hard-cover" between them is still read.
  EXPECT_EQ(rocks->endsMovement(), TerrainEndsMovement::None);
  EXPECT_EQ(rocks->softCover(), TerrainCover::None);
  EXPECT_EQ(rocks->hardCover(), TerrainCover::Partial);
  EXPECT_EQ(rocks->tilesMode(), TerrainTilesMode::None);
  // An unknown interpenetration name leaves a null pointer, the same as having no such key; only
  // the warning shows the difference.
  EXPECT_EQ(table.spec(SecondaryHexTerrainType::Scrub)->interpenetrationType(), nullptr);

  // In the order of the types: Scrub (4) before Rocks (5).
  EXPECT_EQ(log.warnings(), (std::vector<std::string>{
                                "Secondary hex terrain 'Scrub': Unrecognised interpenetrationtype 'nobody'",
                                "Unrecognised ends-movement value: 'Sometimes'",
                                "Unrecognised soft-cover value: 'Lots'",
                                "Unrecognised tiles value: 'Everywhere'",
                            }));
}

TEST(SecondaryHexTerrainTable, TypesTheModLeavesOutAreOrdinaryGround)
{
  const InterpenetrationTypeList types = sampleTypes();
  const SecondaryHexTerrainTable table(parseJson("{}"), types);
  // The index is the type number and the text is the type's name in lower case, which the table
  // supplies without any data from the mod.
  const char* names[] = {"none",  "lightwoods", "densewoods", "marsh",
                         "scrub", "rocks",      "impassable", "fields"};
  for (int32_t type = 0; type < 8; ++type)
  {
    const SecondaryHexTerrainSpec* spec = table.spec(type);
    // Left-out types still get a full spec with default values, so a lookup with a valid type
    // needs no null check in this table.
    ASSERT_NE(spec, nullptr);
    EXPECT_EQ(spec->name(), names[type]);
    EXPECT_FLOAT_EQ(spec->cost(), 1.0f);
    EXPECT_EQ(spec->endsMovement(), TerrainEndsMovement::None);
    EXPECT_EQ(spec->interpenetrationType(), nullptr);
    EXPECT_TRUE(spec->treeCounts().empty());
  }
  // None is a real entry in the table, but it reports that there is no secondary terrain.
  EXPECT_FALSE(table.spec(SecondaryHexTerrainType::None)->hasSecondaryTerrain());
  EXPECT_TRUE(table.spec(SecondaryHexTerrainType::Impassable)->isWoodsOrImpassable());
  // Null is kept for numbers outside the eight types, just past the end and below zero alike.
  EXPECT_EQ(table.spec(8), nullptr);
  EXPECT_EQ(table.spec(-1), nullptr);
}

TEST(SecondaryHexTerrainTable, MalformedEntriesRaiseAnError)
{
  const InterpenetrationTypeList types = sampleTypes();
  // Once an entry is present, "ends-movement" must be there, even though its value may be null. An
  // entry that gives only a cost is therefore an error, while leaving the whole entry out is fine.
  const std::pair<const char*, const char*> cases[] = {
      {"[]", "'secondaryhexterrains' is not an object"},
      {R"({"Marsh": "boggy"})", "Secondary hex terrain 'Marsh' is not an object"},
      {R"({"Fields": {"cost": 2}})", "Secondary hex terrain 'Fields': missing key 'ends-movement'"},
  };
  for (const auto& [json, message] : cases)
  {
    EXPECT_EQ(errorOf([&] { SecondaryHexTerrainTable table(parseJson(json), types); }), message) << json;
  }
}

// ---- hex-side terrains

TEST(HexSideTerrainTable, EntriesTheModLeavesOutGetTheirEffectsDrawModeSilently)
{
  LogCapture log;
  const InterpenetrationTypeList types = sampleTypes();
  const HexSideTerrainTable table(parseJson("{}"), types);
  using Mode = HexSideTerrainDrawMode;
  // Indexed by type number. The default differs between types because it follows from the effect
  // of each one: type 3, Stream, gets Overlay64 and type 11, Hedge, gets EdgeNonJoining. A new or
  // moved type shifts every later position.
  const Mode modes[] = {Mode::Overlay64,      Mode::EdgeJoiningDirected, Mode::EdgeJoiningDirected,
                        Mode::Overlay64,      Mode::Overlay64,           Mode::EdgeNonJoining,
                        Mode::EdgeNonJoining, Mode::Overlay64,           Mode::Overlay64,
                        Mode::EdgeNonJoining, Mode::EdgeNonJoining,      Mode::EdgeNonJoining};
  for (int32_t type = 0; type < 12; ++type)
  {
    const HexSideTerrainSpec* spec = table.spec(type);
    ASSERT_NE(spec, nullptr);
    EXPECT_EQ(spec->drawMode(), modes[type]) << type;
    // This flag is the way to tell a default entry from one the mod wrote, as both have a complete
    // spec.
    EXPECT_FALSE(spec->isDefinedByMod());
    EXPECT_EQ(spec->interpenetrationType(), nullptr);
  }
  // Both names come from the type name: name() puts it in lower case, and displayName() adds a
  // space before an inner capital, so "DefensiveWall" becomes "defensivewall" and "Defensive
  // Wall". "Stream" has no inner capital and stays one word.
  EXPECT_EQ(table.spec(HexSideTerrainType::DefensiveWall)->name(), "defensivewall");
  EXPECT_EQ(table.spec(HexSideTerrainType::DefensiveWall)->displayName(), "Defensive Wall");
  EXPECT_EQ(table.spec(HexSideTerrainType::Stream)->displayName(), "Stream");
  EXPECT_EQ(table.spec(HexSideTerrainType::EdgeRiver)->displayName(), "Edge River");
  EXPECT_EQ(table.spec(HexSideTerrainType::Stream)->effectType(), HexSideTerrainEffectType::HexTerrain);
  EXPECT_EQ(table.spec(12), nullptr);
  EXPECT_TRUE(log.warnings().empty());
}

TEST(HexSideTerrainTable, ReadsWhatTheModDefines)
{
  LogCapture log;
  const InterpenetrationTypeList types = sampleTypes();
  const HexSideTerrainTable table(parseJson(R"({
    "Stream": {"drawmode": "WholeHex64", "displayname": "Brook", "interpenetrationtype": "infantry",
               "lowlayer": true, "hexterraineffect": "OnEnterAndLeave", "soft-cover": "Partial",
               "hard-cover": "None", "hexterrain-soft-cover": "Full", "hexterrain-hard-cover": "Partial"},
    "Hedge": {"drawmode": "EdgeJoiningNonDirected", "interpenetrationtype": "wall"}})"),
                                  types);
  const HexSideTerrainSpec* stream = table.spec(HexSideTerrainType::Stream);
  EXPECT_TRUE(stream->isDefinedByMod());
  EXPECT_EQ(stream->name(), "stream");
  // A "displayname" replaces the derived text only; name() still comes from the key.
  EXPECT_EQ(stream->displayName(), "Brook");
  EXPECT_EQ(stream->drawMode(), HexSideTerrainDrawMode::WholeHex64);
  EXPECT_EQ(stream->interpenetrationType(), types.find("infantry"));
  EXPECT_TRUE(stream->isLowLayer());
  EXPECT_EQ(stream->hexTerrainEffect(), TerrainEndsMovement::OnEnterAndLeave);
  // The plain cover keys and the "hexterrain-" ones fill separate fields. Three of the four values
  // differ, so a mix-up between keys would mostly show here.
  EXPECT_EQ(stream->softCover(), TerrainCover::Partial);
  EXPECT_EQ(stream->hardCover(), TerrainCover::None);
  EXPECT_EQ(stream->hexTerrainSoftCover(), TerrainCover::Full);
  EXPECT_EQ(stream->hexTerrainHardCover(), TerrainCover::Partial);
  EXPECT_EQ(table.spec(HexSideTerrainType::Hedge)->drawMode(),
            HexSideTerrainDrawMode::EdgeJoiningNonDirected);

  // The result has one slot for each of the twelve types, indexed by type number, with null where
  // nothing is set. Stream is 3 and Hedge is 11; dropping the nulls would break lookup by type.
  std::vector<const InterpenetrationType*> expected(12, nullptr);
  expected[3] = types.find("infantry");
  expected[11] = types.find("wall");
  EXPECT_EQ(table.interpenetrationTypes(), expected);
  EXPECT_TRUE(log.warnings().empty());
}

// One hex-side entry with what must come of it: the type to look up, the draw mode after checking,
// whether an interpenetration type survives, and the complete warnings in the order they are
// logged.
struct SideCase
{
  const char* json;
  HexSideTerrainType type;
  HexSideTerrainDrawMode drawMode;
  bool hasInterpenetration;
  std::vector<std::string> warnings;
};

TEST(HexSideTerrainTable, EntriesAreCheckedAgainstTheirEffect)
{
  using T = HexSideTerrainType;
  using Mode = HexSideTerrainDrawMode;
  // A known draw mode that does not suit the effect is replaced by the default for that type and
  // the warning lists the allowed ones: FarmWall with "Overlay64" ends up as EdgeNonJoining. An
  // unknown word such as "Cobbles" becomes None without a warning, exactly like an explicit
  // "None". When only one mode is allowed, as for Palisade, the wording changes to "must be".
  const SideCase cases[] = {
      {R"({"FarmWall": {"drawmode": "Overlay64"}})",
       T::FarmWall,
       Mode::EdgeNonJoining,
       false,
       {"Hex side terrain 'FarmWall': Invalid draw mode 'Overlay64' (valid options are: "
        "'EdgeJoiningNonDirected', "
        "'EdgeNonJoining', 'EdgeStream')"}},
      {R"({"Road": {"drawmode": "EdgeStream"}})",
       T::Road,
       Mode::Overlay64,
       false,
       {"Hex side terrain 'Road': Invalid draw mode 'EdgeStream' (valid options are: 'WholeHex64', "
        "'Overlay64')"}},
      {R"({"Road": {"drawmode": "Cobbles"}})", T::Road, Mode::None, false, {}},
      {R"({"Palisade": {"drawmode": "None"}})", T::Palisade, Mode::None, false, {}},
      {R"({"Palisade": {"drawmode": "EdgeNonJoining"}})",
       T::Palisade,
       Mode::EdgeJoiningDirected,
       false,
       {"Hex side terrain 'Palisade': Invalid draw mode 'EdgeNonJoining' (must be 'EdgeJoiningDirected')"}},
      {R"({"Road": {"drawmode": "Overlay64", "interpenetrationtype": "wall"}})",
       T::Road,
       Mode::Overlay64,
       false,
       {"Hex side terrain 'Road': An interpenetrationType was set, but this is invalid for side terrain with "
        "the "
        "'Path' effect."}},
      {R"({"Fence": {"drawmode": "EdgeNonJoining", "hexterraineffect": "OnEnter", "interpenetrationtype": "wall"}})",
       T::Fence,
       Mode::EdgeNonJoining,
       true,
       {"Hex side terrain 'Fence': A hex terrain effect was set, but this is invalid for side terrain with "
        "the "
        "'EdgeNonDirected' effect."}},
      {R"({"Ditch": {"drawmode": "Overlay64", "hexterraineffect": "Always", "soft-cover": "Thick",
                     "hexterrain-hard-cover": 2, "cost": 3}})",
       T::Ditch,
       Mode::Overlay64,
       false,
       {"Hex side terrain 'Ditch': Invalid hexterraineffect value 'Always'",
        "Hex side terrain 'Ditch': Invalid soft-cover value 'Thick'",
        "Hex side terrain 'Ditch': Invalid hexterrain-hard-cover value '(not a string)'",
        "Hex side terrain 'Ditch': Obsolete key 'cost'"}},
  };
  // The two misplaced settings are treated differently. Road has the 'Path' effect, so its
  // interpenetration type is reported and dropped, while Fence keeps its own and gets a warning
  // only about the hex terrain effect.
  const InterpenetrationTypeList types = sampleTypes();
  for (const auto& c : cases)
  {
    SCOPED_TRACE(c.json);
    // The capture has to start before the table is built and end with the case, or warnings would
    // be missed or carried into the next one.
    LogCapture log;
    const HexSideTerrainTable table(parseJson(c.json), types);
    const HexSideTerrainSpec* spec = table.spec(c.type);
    EXPECT_EQ(spec->drawMode(), c.drawMode);
    EXPECT_EQ(spec->interpenetrationType() != nullptr, c.hasInterpenetration);
    // The whole list is compared, so order counts. For Ditch the bad effect comes first, then the
    // cover values, then the obsolete key, and a value of the wrong type is shown as '(not a
    // string)'.
    EXPECT_EQ(log.warnings(), c.warnings);
  }
  // The value of a misplaced hex terrain effect stays as read.
  const HexSideTerrainTable fence(
      parseJson(R"({"Fence": {"drawmode": "EdgeNonJoining", "hexterraineffect": "OnEnter"}})"), types);
  // The check against the effect only warns, so code that reads hexTerrainEffect() must not take a
  // value other than None as proof that the effect allows one.
  EXPECT_EQ(fence.spec(T::Fence)->hexTerrainEffect(), TerrainEndsMovement::OnEnter);
}

TEST(HexSideTerrainTable, MalformedEntriesRaiseAnError)
{
  const InterpenetrationTypeList types = sampleTypes();
  // An entry must have a "drawmode" string, and a number gives the same message as a missing key.
  // Only a string that is present gets as far as the milder checks against the effect.
  const std::pair<const char*, const char*> cases[] = {
      {"[]", "'hexsideterrains' is not an object"},
      {R"({"Road": true})", "Hex side terrain 'Road' is not an object"},
      {R"({"Road": {"displayname": "Lane"}})",
       "Hex side terrain 'Road': 'drawmode' is missing or not a string"},
      {R"({"Road": {"drawmode": 2}})", "Hex side terrain 'Road': 'drawmode' is missing or not a string"},
  };
  for (const auto& [json, message] : cases)
  {
    EXPECT_EQ(errorOf([&] { HexSideTerrainTable table(parseJson(json), types); }), message) << json;
  }
}

TEST(TerrainTypes, NamesAndParsing)
{
  EXPECT_STREQ(secondaryHexTerrainTypeName(SecondaryHexTerrainType::LightWoods), "LightWoods");
  EXPECT_STREQ(hexSideTerrainTypeName(HexSideTerrainType::PavedRoad), "PavedRoad");
  // 12 is one past the last type. The result is an empty string and not null, so it can be printed
  // or compared directly.
  EXPECT_STREQ(hexSideTerrainTypeName(static_cast<HexSideTerrainType>(12)), "");
  EXPECT_EQ(parseSecondaryHexTerrainType("Fields"), SecondaryHexTerrainType::Fields);
  // Parsing needs the exact case, so the lower-case text from a spec's name() cannot be parsed
  // back into a type.
  EXPECT_EQ(parseSecondaryHexTerrainType("fields"), std::nullopt);
}

} // namespace
} // namespace staticmodel
