/*
 * Defines the terrain rules of a mod: hex terrains, secondary hex terrains and hex-side terrains,
 * each read from JSON into a table whose position is the numeric value of the type. Name tables at
 * the top translate between enumerators and text, and the same names serve as keys in the JSON
 * objects. For the secondary and hex-side tables, a type the mod leaves out gets a default spec,
 * so every type has one. A value of the wrong shape throws and ends the construction, while an
 * unknown enumeration name mostly logs a warning and falls back to the first enumerator. Specs
 * keep plain pointers to interpenetration types and do not own them.
 */
#include "game/staticmodel/TerrainTypes.h"

#include "game/core/log/Logger.h"
#include "game/staticmodel/InterpenetrationTypes.h"
#include "game/utils/JsonValueReaders.h"
#include "game/utils/Strings.h"

#include <rapidjson/document.h>

#include <algorithm>
#include <cctype>
#include <iterator>
#include <stdexcept>
#include <utility>

namespace staticmodel
{

namespace
{

// The index in each of these tables is the enumerator's value, so the names must stay in enum
// order. The secondary and hex-side names are also the member names looked up in the mod's JSON,
// so changing one changes what a mod file must contain.
constexpr const char* kSecondaryNames[] = {"None",  "LightWoods", "DenseWoods", "Marsh",
                                           "Scrub", "Rocks",      "Impassable", "Fields"};
constexpr const char* kHexSideNames[] = {"Road",      "DefensiveWall", "Palisade",  "Stream",
                                         "Ditch",     "FarmWall",      "Fence",     "Railroad",
                                         "PavedRoad", "EdgeStream",    "EdgeRiver", "Hedge"};
constexpr const char* kEffectNames[] = {"Path", "HexTerrain", "EdgeNonDirected", "EdgeDirected"};
constexpr const char* kDrawModeNames[] = {
    "None",      "WholeHex64", "Overlay64", "EdgeNonJoining", "EdgeJoiningNonDirected", "EdgeJoiningDirected",
    "EdgeStream"};
// In this table and the two below, entry 0 is what readEnumMember() gives for an absent or unknown
// value, so "None" has to stay first.
constexpr const char* kCoverNames[] = {"None", "Partial", "Full"};
constexpr const char* kEndsMovementNames[] = {"None", "OnEnter", "OnEnterAndLeave"};
constexpr const char* kTilesModeNames[] = {"None", "WholeHex", "Overlay"};

// One row per hex-side type, in the order of kHexSideNames. The two sizes are not tied together: a
// type added without a row here would be treated as Path by hexSideTerrainEffectOf().
constexpr HexSideTerrainEffectType kEffectOfHexSide[] = {
    HexSideTerrainEffectType::Path,            // Road
    HexSideTerrainEffectType::EdgeDirected,    // DefensiveWall
    HexSideTerrainEffectType::EdgeDirected,    // Palisade
    HexSideTerrainEffectType::HexTerrain,      // Stream
    HexSideTerrainEffectType::HexTerrain,      // Ditch
    HexSideTerrainEffectType::EdgeNonDirected, // FarmWall
    HexSideTerrainEffectType::EdgeNonDirected, // Fence
    HexSideTerrainEffectType::Path,            // Railroad
    HexSideTerrainEffectType::Path,            // PavedRoad
    HexSideTerrainEffectType::EdgeNonDirected, // EdgeStream
    HexSideTerrainEffectType::EdgeNonDirected, // EdgeRiver
    HexSideTerrainEffectType::EdgeNonDirected, // Hedge
};

// N is deduced from the array, so the bound follows the table. A value out of range gives an empty
// text and not null, so callers can print it or build a string from it: with the eight secondary
// names, 7 gives "Fields" and 8 gives "".
template <std::size_t N> const char* nameAt(const char* const (&names)[N], int32_t value)
{
  return value >= 0 && static_cast<std::size_t>(value) < N ? names[value] : "";
}

// The index of the exact name in the table, or -1.
template <std::size_t N> int32_t indexOfName(const char* const (&names)[N], const std::string& text)
{
  for (std::size_t i = 0; i < N; ++i)
  {
    if (text == names[i])
    {
      return static_cast<int32_t>(i);
    }
  }
  return -1;
}

std::string lowerCase(const char* text)
{
  std::string lower(text);
  // std::tolower is defined only for EOF and values that fit an unsigned char, hence the parameter
  // type; a plain char may be negative.
  std::transform(lower.begin(), lower.end(), lower.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return lower;
}

// The text of a value for a message: the string itself, or a note of its JSON type.
std::string textOf(const rapidjson::Value& value)
{
  return value.IsString() ? std::string(value.GetString(), value.GetStringLength())
                          : std::string("(not a string)");
}

// An optional enumeration member: the default (first enumerator) when absent, else the named
// value; a text that names nothing calls warn with the text and gives the default.
template <typename Enum, std::size_t N, typename Warn>
Enum readEnumMember(const rapidjson::Value& object, const char* key, const char* const (&names)[N], Warn warn)
{
  const auto member = object.FindMember(key);
  if (member == object.MemberEnd())
  {
    return static_cast<Enum>(0);
  }
  // A value that is not a string is treated as an unknown name, so it reaches warn as well. An
  // absent member has already returned without a message.
  const int32_t index = member->value.IsString() ? indexOfName(names, member->value.GetString()) : -1;
  if (index < 0)
  {
    warn(textOf(member->value));
    return static_cast<Enum>(0);
  }
  return static_cast<Enum>(index);
}

// "interpenetrationtype": the entry of that name, or none (with a warning when the name is unknown).
const InterpenetrationType* readInterpenetrationType(const rapidjson::Value& object,
                                                     const InterpenetrationTypeList& types, const char* owner)
{
  const auto member = object.FindMember("interpenetrationtype");
  if (member == object.MemberEnd())
  {
    return nullptr;
  }
  // find() is asked only for a string; another JSON type, null included, ends in the warning. The
  // terrain specs store the returned pointer without owning it, so the entry must outlive them.
  const InterpenetrationType* type =
      member->value.IsString() ? types.find(member->value.GetString()) : nullptr;
  if (type == nullptr)
  {
    logger_log(LOG_LEVEL_WARNING, "%s: Unrecognised interpenetrationtype '%s'", owner,
               textOf(member->value).c_str());
  }
  return type;
}

} // namespace

const char* secondaryHexTerrainTypeName(SecondaryHexTerrainType type)
{
  return nameAt(kSecondaryNames, static_cast<int32_t>(type));
}

const char* hexSideTerrainTypeName(HexSideTerrainType type)
{
  return nameAt(kHexSideNames, static_cast<int32_t>(type));
}

const char* hexSideTerrainEffectTypeName(HexSideTerrainEffectType type)
{
  return nameAt(kEffectNames, static_cast<int32_t>(type));
}

const char* hexSideTerrainDrawModeName(HexSideTerrainDrawMode mode)
{
  return nameAt(kDrawModeNames, static_cast<int32_t>(mode));
}

// An unknown name gives no value instead of None, so that a caller can tell a misspelling from the
// valid text "None". The static item loader relies on this for its warning.
std::optional<SecondaryHexTerrainType> parseSecondaryHexTerrainType(const std::string& text)
{
  const int32_t index = indexOfName(kSecondaryNames, text);
  if (index < 0)
  {
    return std::nullopt;
  }
  return static_cast<SecondaryHexTerrainType>(index);
}

HexSideTerrainEffectType hexSideTerrainEffectOf(HexSideTerrainType type)
{
  // The cast turns a negative value into a very large one, so the single comparison covers both
  // ends. Stream has the value 3 and finds HexTerrain in the table.
  const auto index = static_cast<std::size_t>(type);
  return index < std::size(kEffectOfHexSide) ? kEffectOfHexSide[index] : HexSideTerrainEffectType::Path;
}

// ---------------------------------------------------------------------------------------------
// Hex terrains

HexTerrainSpec::HexTerrainSpec(HexTerrainType type, std::string tileName, bool blocksLineOfSight)
    : blocksLineOfSight_(blocksLineOfSight), tileName_(std::move(tileName)), type_(type)
{
}

// Blocked also answers to Water and Impassable, but not the other way round: a Water spec asked
// for Blocked says false. Use this instead of comparing types when Blocked hexes should count.
bool HexTerrainSpec::isOfType(HexTerrainType t) const
{
  return t == type_ || (type_ == HexTerrainType::Blocked &&
                        (t == HexTerrainType::Water || t == HexTerrainType::Impassable));
}

// An element's place in the array decides its terrain type; no name is read. The errors are thrown
// with the element's position, and an exception leaves no list behind.
HexTerrainList::HexTerrainList(const rapidjson::Value& value)
{
  if (!value.IsArray())
  {
    throw std::runtime_error("'hexterrains' is not an array");
  }
  // Elements beyond the known types are ignored without a check. A shorter array is accepted too
  // and leaves the remaining slots empty.
  const std::size_t used = std::min<std::size_t>(value.Size(), kHexTerrainTypeCount);
  for (std::size_t i = 0; i < used; ++i)
  {
    const rapidjson::Value& terrain = value[static_cast<rapidjson::SizeType>(i)];
    const std::string position = std::to_string(i);
    if (!terrain.IsObject())
    {
      throw std::runtime_error("Hex terrain " + position + " is not an object");
    }
    const auto tileName = terrain.FindMember("tilename");
    if (tileName == terrain.MemberEnd() || !tileName->value.IsString())
    {
      throw std::runtime_error("Hex terrain " + position + ": 'tilename' is missing or not a string");
    }
    const auto blocks = terrain.FindMember("blocksLineOfSight");
    // The flag may be left out and then means false, but a present value must be a boolean; 1 or
    // "true" throws.
    if (blocks != terrain.MemberEnd() && !blocks->value.IsBool())
    {
      throw std::runtime_error("Hex terrain " + position + ": 'blocksLineOfSight' is not a boolean");
    }
    specs_[i].emplace(static_cast<HexTerrainType>(i), tileName->value.GetString(),
                      blocks != terrain.MemberEnd() && blocks->value.GetBool());
  }
}

const HexTerrainSpec* HexTerrainList::spec(HexTerrainType type) const
{
  const auto index = static_cast<std::size_t>(type);
  // Null has two causes: a type outside the table, or a slot that a short array left empty.
  // Callers have to test the result even for valid types.
  return index < specs_.size() && specs_[index] ? &*specs_[index] : nullptr;
}

// ---------------------------------------------------------------------------------------------
// Secondary hex terrains

SecondaryHexTerrainSpec::SecondaryHexTerrainSpec(SecondaryHexTerrainType type)
    : name_(lowerCase(secondaryHexTerrainTypeName(type))), type_(type)
{
}

// The name is derived from the type in both constructors, in lower case: LightWoods is called
// "lightwoods".
SecondaryHexTerrainSpec::SecondaryHexTerrainSpec(SecondaryHexTerrainType type,
                                                 TerrainEndsMovement endsMovement, TerrainCover softCover,
                                                 TerrainCover hardCover, bool disordering,
                                                 TerrainTilesMode tilesMode,
                                                 const InterpenetrationType* interpenetrationType,
                                                 std::vector<int32_t> treeCounts, float cost)
    : name_(lowerCase(secondaryHexTerrainTypeName(type))), type_(type), endsMovement_(endsMovement),
      softCover_(softCover), hardCover_(hardCover), disordering_(disordering), tilesMode_(tilesMode),
      interpenetrationType_(interpenetrationType), treeCounts_(std::move(treeCounts)), cost_(cost)
{
}

int32_t SecondaryHexTerrainSpec::treeCount(int32_t variant) const
{
  // A variant without a count of its own gets 3. With the counts 5 and 8, variant 1 gives 8, while
  // variants 2 and -1 give 3; with no counts at all, every variant gives 3.
  return variant >= 0 && static_cast<std::size_t>(variant) < treeCounts_.size() ? treeCounts_[variant] : 3;
}

bool SecondaryHexTerrainSpec::isWoodsOrImpassable() const
{
  // Decided by the type alone; the cover and movement values a mod sets play no part.
  return type_ == SecondaryHexTerrainType::LightWoods || type_ == SecondaryHexTerrainType::DenseWoods ||
         type_ == SecondaryHexTerrainType::Impassable;
}

SecondaryHexTerrainTable::SecondaryHexTerrainTable()
{
  // Adds one spec per type in enum order, because spec() uses the type as an index. The JSON
  // constructor has to keep the same layout.
  for (std::size_t i = 0; i < kSecondaryHexTerrainTypeCount; ++i)
  {
    specs_.emplace_back(static_cast<SecondaryHexTerrainType>(i));
  }
}

namespace
{

// Strict about structure, lenient about values: a terrain that is not an object or has no
// "ends-movement" throws, while the other members may be absent and take defaults.
SecondaryHexTerrainSpec readSecondaryTerrain(SecondaryHexTerrainType type, const rapidjson::Value& terrain,
                                             const InterpenetrationTypeList& types)
{
  const std::string typeName = secondaryHexTerrainTypeName(type);
  if (!terrain.IsObject())
  {
    throw std::runtime_error("Secondary hex terrain '" + typeName + "' is not an object");
  }
  const auto ends = terrain.FindMember("ends-movement");
  // Checked separately because readEnumMember() would accept an absent member as the default, and
  // this key is required.
  if (ends == terrain.MemberEnd())
  {
    throw std::runtime_error("Secondary hex terrain '" + typeName + "': missing key 'ends-movement'");
  }
  auto endsMovement = TerrainEndsMovement::None;
  // JSON null is the explicit way to write None. Without this test it would reach
  // readEnumMember(), which warns about anything that is not a string.
  if (!ends->value.IsNull())
  {
    endsMovement = readEnumMember<TerrainEndsMovement>(
        terrain, "ends-movement", kEndsMovementNames,
        [](const std::string& text)
        { logger_log(LOG_LEVEL_WARNING, "Unrecognised ends-movement value: '%s'", text.c_str()); });
  }
  const auto softCover = readEnumMember<TerrainCover>(
      terrain, "soft-cover", kCoverNames,
      [](const std::string& t)
      { logger_log(LOG_LEVEL_WARNING, "Unrecognised soft-cover value: '%s'", t.c_str()); });
  const auto hardCover = readEnumMember<TerrainCover>(
      terrain, "hard-cover", kCoverNames,
      [](const std::string& t)
      { logger_log(LOG_LEVEL_WARNING, "Unrecognised hard-cover value: '%s'", t.c_str()); });
  const bool disordering = z2d::utils::getJsonBool(terrain, "disordering", false);
  const auto tiles = readEnumMember<TerrainTilesMode>(
      terrain, "tiles", kTilesModeNames,
      [](const std::string& t)
      { logger_log(LOG_LEVEL_WARNING, "Unrecognised tiles value: '%s'", t.c_str()); });
  // The owner text is a temporary that lasts until the end of this statement, so the pointer may
  // be used during the call but must not be kept.
  const InterpenetrationType* interpenetration =
      readInterpenetrationType(terrain, types, ("Secondary hex terrain '" + typeName + "'").c_str());

  std::vector<int32_t> treeCounts;
  const auto trees = terrain.FindMember("num-trees");
  if (trees != terrain.MemberEnd() && trees->value.IsArray())
  {
    for (const auto& count : trees->value.GetArray())
    {
      // Elements that are not integers are dropped and later ones move up: [4, "x", 6] becomes 4
      // and 6, so variant 1 has 6 trees.
      if (count.IsInt())
      {
        treeCounts.push_back(count.GetInt());
      }
    }
  }
  return SecondaryHexTerrainSpec(type, endsMovement, softCover, hardCover, disordering, tiles,
                                 interpenetration, std::move(treeCounts),
                                 z2d::utils::getJsonFloat(terrain, "cost", 1.0f));
}

} // namespace

SecondaryHexTerrainTable::SecondaryHexTerrainTable(const rapidjson::Value& value,
                                                   const InterpenetrationTypeList& types)
{
  if (!value.IsObject())
  {
    throw std::runtime_error("'secondaryhexterrains' is not an object");
  }
  // Runs over the types and not over the JSON members, so the specs stand in enum order whatever
  // the order in the file. Members that name no type are never looked at.
  for (std::size_t i = 0; i < kSecondaryHexTerrainTypeCount; ++i)
  {
    const auto type = static_cast<SecondaryHexTerrainType>(i);
    const auto member = value.FindMember(secondaryHexTerrainTypeName(type));
    if (member == value.MemberEnd())
    {
      specs_.emplace_back(type);
    }
    else
    {
      // An exception from the reader leaves the constructor, so one malformed terrain rejects the
      // whole table.
      specs_.push_back(readSecondaryTerrain(type, member->value, types));
    }
  }
}

const SecondaryHexTerrainSpec* SecondaryHexTerrainTable::spec(SecondaryHexTerrainType type) const
{
  // The cast makes a negative type a large index, so it gives null like one past the end.
  const auto index = static_cast<std::size_t>(type);
  return index < specs_.size() ? &specs_[index] : nullptr;
}

// ---------------------------------------------------------------------------------------------
// Hex-side terrains

HexSideTerrainSpec::HexSideTerrainSpec(std::string name, std::string displayName,
                                       const InterpenetrationType* interpenetrationType,
                                       HexSideTerrainType type, HexSideTerrainDrawMode drawMode,
                                       bool definedByMod, bool lowLayer, TerrainEndsMovement hexTerrainEffect,
                                       TerrainCover softCover, TerrainCover hardCover,
                                       TerrainCover hexTerrainSoftCover, TerrainCover hexTerrainHardCover)
    : name_(std::move(name)), displayName_(std::move(displayName)),
      interpenetrationType_(interpenetrationType), type_(type), effectType_(hexSideTerrainEffectOf(type)),
      drawMode_(drawMode), definedByMod_(definedByMod), lowLayer_(lowLayer),
      hexTerrainEffect_(hexTerrainEffect), softCover_(softCover), hardCover_(hardCover),
      hexTerrainSoftCover_(hexTerrainSoftCover), hexTerrainHardCover_(hexTerrainHardCover)
{
  using Mode = HexSideTerrainDrawMode;
  using Effect = HexSideTerrainEffectType;
  const char* typeName = hexSideTerrainTypeName(type_);
  // Taken before the corrections below, so that the warnings name the mode that was passed in and
  // not its replacement.
  const char* givenMode = hexSideTerrainDrawModeName(drawMode_);

  // Each effect can only be drawn in some modes; anything else is replaced by the usual one.
  if (drawMode_ != Mode::None)
  {
    // Path and HexTerrain accept only the two modes that cover a hex. Mode None never gets here
    // and is kept for every effect.
    if (effectType_ == Effect::Path || effectType_ == Effect::HexTerrain)
    {
      if (drawMode_ != Mode::WholeHex64 && drawMode_ != Mode::Overlay64)
      {
        // Only a mod's own definition is worth a warning. The built-in defaults pass Overlay64 for
        // every type and count on being corrected here without a message.
        if (definedByMod_)
        {
          logger_log(LOG_LEVEL_WARNING,
                     "Hex side terrain '%s': Invalid draw mode '%s' (valid options are: '%s', '%s')",
                     typeName, givenMode, "WholeHex64", "Overlay64");
        }
        drawMode_ = Mode::Overlay64;
      }
    }
    else if (effectType_ == Effect::EdgeNonDirected)
    {
      if (drawMode_ != Mode::EdgeNonJoining && drawMode_ != Mode::EdgeJoiningNonDirected &&
          drawMode_ != Mode::EdgeStream)
      {
        if (definedByMod_)
        {
          logger_log(LOG_LEVEL_WARNING,
                     "Hex side terrain '%s': Invalid draw mode '%s' (valid options are: '%s', '%s', '%s')",
                     typeName, givenMode, "EdgeJoiningNonDirected", "EdgeNonJoining", "EdgeStream");
        }
        // A default Hedge, for example, arrives with Overlay64 and leaves with EdgeNonJoining.
        drawMode_ = Mode::EdgeNonJoining;
      }
    }
    else if (drawMode_ != Mode::EdgeJoiningDirected)
    {
      if (definedByMod_)
      {
        logger_log(LOG_LEVEL_WARNING, "Hex side terrain '%s': Invalid draw mode '%s' (must be '%s')",
                   typeName, givenMode, "EdgeJoiningDirected");
      }
      drawMode_ = Mode::EdgeJoiningDirected;
    }
  }

  // Types with the Path effect, such as Road and Railroad, cannot carry an interpenetration type.
  // The pointer is cleared, so interpenetrationTypes() reports null for them.
  if (interpenetrationType_ != nullptr && effectType_ == Effect::Path)
  {
    logger_log(
        LOG_LEVEL_WARNING,
        "Hex side terrain '%s': An interpenetrationType was set, but this is invalid for side terrain with "
        "the '%s' effect.",
        typeName, "Path");
    interpenetrationType_ = nullptr;
  }
  if (hexTerrainEffect_ != TerrainEndsMovement::None && effectType_ != Effect::HexTerrain)
  {
    logger_log(
        LOG_LEVEL_WARNING,
        "Hex side terrain '%s': A hex terrain effect was set, but this is invalid for side terrain with the "
        "'%s' effect.",
        typeName, hexSideTerrainEffectTypeName(effectType_));
  }
}

namespace
{

// Passes the same draw mode for every type and leaves the choice to the constructor, which fits it
// to the effect: Road keeps Overlay64, DefensiveWall ends up with EdgeJoiningDirected. The first
// false marks the spec as not defined by the mod, which keeps that correction silent.
HexSideTerrainSpec defaultHexSideTerrain(HexSideTerrainType type)
{
  const char* typeName = hexSideTerrainTypeName(type);
  return HexSideTerrainSpec(lowerCase(typeName), z2d::utils::camelToWords(typeName), nullptr, type,
                            HexSideTerrainDrawMode::Overlay64, false, false, TerrainEndsMovement::None,
                            TerrainCover::None, TerrainCover::None, TerrainCover::None, TerrainCover::None);
}

TerrainCover readSideCover(const rapidjson::Value& terrain, const char* key, const char* typeName)
{
  // The lambda holds references to key and typeName. That works because readEnumMember() calls it
  // before returning and does not store it.
  return readEnumMember<TerrainCover>(terrain, key, kCoverNames,
                                      [&](const std::string& text)
                                      {
                                        logger_log(LOG_LEVEL_WARNING,
                                                   "Hex side terrain '%s': Invalid %s value '%s'", typeName,
                                                   key, text.c_str());
                                      });
}

// The object itself and its "drawmode" are required and throw when wrong. The other members are
// optional and fall back to defaults, with a warning where a name is not recognised.
HexSideTerrainSpec readHexSideTerrain(HexSideTerrainType type, const rapidjson::Value& terrain,
                                      const InterpenetrationTypeList& types)
{
  const char* typeName = hexSideTerrainTypeName(type);
  if (!terrain.IsObject())
  {
    throw std::runtime_error(std::string("Hex side terrain '") + typeName + "' is not an object");
  }
  std::string displayName = z2d::utils::getJsonString(terrain, "displayname");
  // Only an absent name or one that is not a string is replaced by words made from the type name;
  // an empty string in the file is kept. HasMember() must come first, because operator[] requires
  // the member to exist.
  if (!terrain.HasMember("displayname") || !terrain["displayname"].IsString())
  {
    displayName = z2d::utils::camelToWords(typeName);
  }
  const auto drawModeMember = terrain.FindMember("drawmode");
  // An absent mode or one of the wrong type throws, unlike an unknown name, which is accepted
  // below as None.
  if (drawModeMember == terrain.MemberEnd() || !drawModeMember->value.IsString())
  {
    throw std::runtime_error(std::string("Hex side terrain '") + typeName +
                             "': 'drawmode' is missing or not a string");
  }
  // An unknown draw mode turns the feature's drawing off without a message.
  const int32_t modeIndex = indexOfName(kDrawModeNames, drawModeMember->value.GetString());
  const auto drawMode =
      modeIndex < 0 ? HexSideTerrainDrawMode::None : static_cast<HexSideTerrainDrawMode>(modeIndex);
  const InterpenetrationType* interpenetration =
      readInterpenetrationType(terrain, types, (std::string("Hex side terrain '") + typeName + "'").c_str());
  // An absent or unusable flag means the normal layer, which is also what the built-in default
  // uses.
  const bool lowLayer = z2d::utils::getJsonBool(terrain, "lowlayer", false);
  const auto effect = readEnumMember<TerrainEndsMovement>(
      terrain, "hexterraineffect", kEndsMovementNames,
      [&](const std::string& t)
      {
        logger_log(LOG_LEVEL_WARNING, "Hex side terrain '%s': Invalid hexterraineffect value '%s'", typeName,
                   t.c_str());
      });
  const TerrainCover softCover = readSideCover(terrain, "soft-cover", typeName);
  const TerrainCover hardCover = readSideCover(terrain, "hard-cover", typeName);
  const TerrainCover hexSoftCover = readSideCover(terrain, "hexterrain-soft-cover", typeName);
  const TerrainCover hexHardCover = readSideCover(terrain, "hexterrain-hard-cover", typeName);
  // The key is only reported; its value is not read and the terrain loads as usual.
  if (terrain.HasMember("cost"))
  {
    logger_log(LOG_LEVEL_WARNING, "Hex side terrain '%s': Obsolete key 'cost'", typeName);
  }
  // The flag true marks the spec as defined by the mod, so the constructor reports a draw mode
  // that does not suit the effect before replacing it.
  return HexSideTerrainSpec(lowerCase(typeName), std::move(displayName), interpenetration, type, drawMode,
                            true, lowLayer, effect, softCover, hardCover, hexSoftCover, hexHardCover);
}

} // namespace

HexSideTerrainTable::HexSideTerrainTable()
{
  // Gives each hex-side type its default spec, in enum order, so that position i holds type i.
  for (std::size_t i = 0; i < kHexSideTerrainTypeCount; ++i)
  {
    specs_.push_back(defaultHexSideTerrain(static_cast<HexSideTerrainType>(i)));
  }
}

HexSideTerrainTable::HexSideTerrainTable(const rapidjson::Value& value, const InterpenetrationTypeList& types)
{
  if (!value.IsObject())
  {
    throw std::runtime_error("'hexsideterrains' is not an object");
  }
  // Keeps the layout of the default constructor whatever the order of the members in the file;
  // members with unknown names are ignored.
  for (std::size_t i = 0; i < kHexSideTerrainTypeCount; ++i)
  {
    const auto type = static_cast<HexSideTerrainType>(i);
    const auto member = value.FindMember(hexSideTerrainTypeName(type));
    if (member == value.MemberEnd())
    {
      specs_.push_back(defaultHexSideTerrain(type));
    }
    else
    {
      specs_.push_back(readHexSideTerrain(type, member->value, types));
    }
  }
}

// Returns one element per hex-side type in table order, so the index still tells the type. Types
// without an interpenetration type appear as null, and the same pointer may occur more than once.
std::vector<const InterpenetrationType*> HexSideTerrainTable::interpenetrationTypes() const
{
  std::vector<const InterpenetrationType*> types;
  types.reserve(specs_.size());
  for (const auto& spec : specs_)
  {
    types.push_back(spec.interpenetrationType());
  }
  return types;
}

} // namespace staticmodel
