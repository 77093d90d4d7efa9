// The mod's terrain tables (mod.json "hexterrains", "secondaryhexterrains", "hexsideterrains"):
// the base hex terrains, the secondary terrains on top of them and the features along hex edges.
// Each table is read once while the mod is built and owned by it.
#pragma once

#include <rapidjson/fwd.h>

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace staticmodel
{

class InterpenetrationType;
class InterpenetrationTypeList;

enum class HexTerrainType : int32_t
{
  Open = 0,
  Beach = 1,
  Water = 2,
  Impassable = 3,
  Blocked = 4,
};
constexpr std::size_t kHexTerrainTypeCount = 5;
// The base types no land unit stands on, as the hex's terrain id gives them.
constexpr int32_t kWaterTerrain = static_cast<int32_t>(HexTerrainType::Water);
constexpr int32_t kImpassableTerrain = static_cast<int32_t>(HexTerrainType::Impassable);
constexpr int32_t kBlockedTerrain = static_cast<int32_t>(HexTerrainType::Blocked);

enum class SecondaryHexTerrainType : int32_t
{
  None = 0,
  LightWoods = 1,
  DenseWoods = 2,
  Marsh = 3,
  Scrub = 4,
  Rocks = 5,
  Impassable = 6,
  Fields = 7,
};
constexpr std::size_t kSecondaryHexTerrainTypeCount = 8;

enum class HexSideTerrainType : int32_t
{
  Road = 0,
  DefensiveWall = 1,
  Palisade = 2,
  Stream = 3,
  Ditch = 4,
  FarmWall = 5,
  Fence = 6,
  Railroad = 7,
  PavedRoad = 8,
  EdgeStream = 9,
  EdgeRiver = 10,
  Hedge = 11,
};
constexpr std::size_t kHexSideTerrainTypeCount = 12;
// The movement rules' side types as the hex's side-terrain queries take them.
constexpr int32_t kRoadSide = static_cast<int32_t>(HexSideTerrainType::Road);
constexpr int32_t kRailroadSide = static_cast<int32_t>(HexSideTerrainType::Railroad);
constexpr int32_t kPavedRoadSide = static_cast<int32_t>(HexSideTerrainType::PavedRoad);

// Fixed per hex-side type (see hexSideTerrainEffectOf), never read from the mod.
enum class HexSideTerrainEffectType : int32_t
{
  Path = 0,
  HexTerrain = 1,
  EdgeNonDirected = 2,
  EdgeDirected = 3,
};

enum class HexSideTerrainDrawMode : int32_t
{
  None = 0,
  WholeHex64 = 1,
  Overlay64 = 2,
  EdgeNonJoining = 3,
  EdgeJoiningNonDirected = 4,
  EdgeJoiningDirected = 5,
  EdgeStream = 6,
};

enum class TerrainCover : int32_t
{
  None = 0,
  Partial = 1,
  Full = 2,
};

enum class TerrainEndsMovement : int32_t
{
  None = 0,
  OnEnter = 1,
  OnEnterAndLeave = 2,
};

enum class TerrainTilesMode : int32_t
{
  None = 0,
  WholeHex = 1,
  Overlay = 2,
};

// Enumerator names as the mod writes them ("LightWoods", "DefensiveWall" ...); "" out of range.
const char* secondaryHexTerrainTypeName(SecondaryHexTerrainType type);
const char* hexSideTerrainTypeName(HexSideTerrainType type);
const char* hexSideTerrainEffectTypeName(HexSideTerrainEffectType type);
const char* hexSideTerrainDrawModeName(HexSideTerrainDrawMode mode);
// The exact enumerator name to its value; nullopt when the text names none.
std::optional<SecondaryHexTerrainType> parseSecondaryHexTerrainType(const std::string& text);
// The effect type that belongs to a hex-side type.
HexSideTerrainEffectType hexSideTerrainEffectOf(HexSideTerrainType type);

// One base hex terrain.
class HexTerrainSpec
{
public:
  HexTerrainSpec(HexTerrainType type, std::string tileName, bool blocksLineOfSight);

  const std::string& tileName() const { return tileName_; }
  HexTerrainType type() const { return type_; }
  bool blocksLineOfSight() const { return blocksLineOfSight_; }
  // t is this type, or this is Blocked and t is Water or Impassable (a Blocked neighbour joins
  // with Water and Impassable hexes when tiles are joined, but not the other way round).
  bool isOfType(HexTerrainType t) const;

private:
  bool blocksLineOfSight_ = false;
  std::string tileName_;
  HexTerrainType type_ = HexTerrainType::Open;
};

// Five entries indexed by HexTerrainType (the map's terrain id).
class HexTerrainList
{
public:
  HexTerrainList() = default;
  // Reads "hexterrains": the object at position i defines type i; objects after the fifth are
  // dropped. A value that is not an array of objects with a string "tilename" (and a boolean
  // "blocksLineOfSight" when given) throws std::runtime_error carrying the reason.
  explicit HexTerrainList(const rapidjson::Value& value);

  // The definition of the type; null when the mod defines fewer types or the type is out of range.
  const HexTerrainSpec* spec(HexTerrainType type) const;
  const HexTerrainSpec* spec(int32_t type) const { return spec(static_cast<HexTerrainType>(type)); }

private:
  std::array<std::optional<HexTerrainSpec>, kHexTerrainTypeCount> specs_;
};

// One secondary terrain; the map's secondary terrain id is its type.
class SecondaryHexTerrainSpec
{
public:
  // The entry of a type the mod leaves out: nothing special, cost 1.
  explicit SecondaryHexTerrainSpec(SecondaryHexTerrainType type);
  SecondaryHexTerrainSpec(SecondaryHexTerrainType type, TerrainEndsMovement endsMovement,
                          TerrainCover softCover, TerrainCover hardCover, bool disordering,
                          TerrainTilesMode tilesMode, const InterpenetrationType* interpenetrationType,
                          std::vector<int32_t> treeCounts, float cost);

  // The type's name in lower case ("lightwoods").
  const std::string& name() const { return name_; }
  SecondaryHexTerrainType type() const { return type_; }
  TerrainEndsMovement endsMovement() const { return endsMovement_; }
  TerrainCover softCover() const { return softCover_; }
  TerrainCover hardCover() const { return hardCover_; }
  bool isDisordering() const { return disordering_; }
  TerrainTilesMode tilesMode() const { return tilesMode_; }
  // Null when none.
  const InterpenetrationType* interpenetrationType() const { return interpenetrationType_; }
  // The tree count of a drawing variant; 3 when the variant is negative or past the list.
  int32_t treeCount(int32_t variant) const;
  const std::vector<int32_t>& treeCounts() const { return treeCounts_; }
  float cost() const { return cost_; }
  bool hasSecondaryTerrain() const { return type_ != SecondaryHexTerrainType::None; }
  bool isWoodsOrImpassable() const;

private:
  std::string name_;
  SecondaryHexTerrainType type_ = SecondaryHexTerrainType::None;
  TerrainEndsMovement endsMovement_ = TerrainEndsMovement::None;
  TerrainCover softCover_ = TerrainCover::None;
  TerrainCover hardCover_ = TerrainCover::None;
  bool disordering_ = false;
  TerrainTilesMode tilesMode_ = TerrainTilesMode::None;
  const InterpenetrationType* interpenetrationType_ = nullptr;
  std::vector<int32_t> treeCounts_;
  float cost_ = 1.0f;
};

// Eight entries indexed by SecondaryHexTerrainType.
class SecondaryHexTerrainTable
{
public:
  // Every type with its default entry.
  SecondaryHexTerrainTable();
  // Reads "secondaryhexterrains" with the interpenetration types it may name. A value that is not
  // an object, a type member that is not an object, or one without "ends-movement" throws
  // std::runtime_error carrying the reason.
  SecondaryHexTerrainTable(const rapidjson::Value& value, const InterpenetrationTypeList& types);

  // The entry of the type; null for a value out of range.
  const SecondaryHexTerrainSpec* spec(SecondaryHexTerrainType type) const;
  const SecondaryHexTerrainSpec* spec(int32_t type) const
  {
    return spec(static_cast<SecondaryHexTerrainType>(type));
  }

private:
  std::vector<SecondaryHexTerrainSpec> specs_;
};

// One hex-side terrain.
class HexSideTerrainSpec
{
public:
  // Corrects the draw mode and the interpenetration type to what the type's effect allows, with a
  // warning when the mod defined the entry (see the .cpp).
  HexSideTerrainSpec(std::string name, std::string displayName,
                     const InterpenetrationType* interpenetrationType, HexSideTerrainType type,
                     HexSideTerrainDrawMode drawMode, bool definedByMod, bool lowLayer,
                     TerrainEndsMovement hexTerrainEffect, TerrainCover softCover, TerrainCover hardCover,
                     TerrainCover hexTerrainSoftCover, TerrainCover hexTerrainHardCover);

  // The type's name in lower case ("defensivewall").
  const std::string& name() const { return name_; }
  const std::string& displayName() const { return displayName_; }
  HexSideTerrainType type() const { return type_; }
  HexSideTerrainDrawMode drawMode() const { return drawMode_; }
  // Null when none.
  const InterpenetrationType* interpenetrationType() const { return interpenetrationType_; }
  bool isDefinedByMod() const { return definedByMod_; }
  bool isLowLayer() const { return lowLayer_; }
  HexSideTerrainEffectType effectType() const { return effectType_; }
  TerrainEndsMovement hexTerrainEffect() const { return hexTerrainEffect_; }
  TerrainCover softCover() const { return softCover_; }
  TerrainCover hardCover() const { return hardCover_; }
  TerrainCover hexTerrainSoftCover() const { return hexTerrainSoftCover_; }
  TerrainCover hexTerrainHardCover() const { return hexTerrainHardCover_; }

private:
  std::string name_;
  std::string displayName_;
  const InterpenetrationType* interpenetrationType_ = nullptr;
  HexSideTerrainType type_ = HexSideTerrainType::Road;
  HexSideTerrainEffectType effectType_ = HexSideTerrainEffectType::Path;
  HexSideTerrainDrawMode drawMode_ = HexSideTerrainDrawMode::None;
  bool definedByMod_ = false;
  bool lowLayer_ = false;
  TerrainEndsMovement hexTerrainEffect_ = TerrainEndsMovement::None;
  TerrainCover softCover_ = TerrainCover::None;
  TerrainCover hardCover_ = TerrainCover::None;
  TerrainCover hexTerrainSoftCover_ = TerrainCover::None;
  TerrainCover hexTerrainHardCover_ = TerrainCover::None;
};

// Twelve entries indexed by HexSideTerrainType.
class HexSideTerrainTable
{
public:
  // Every type with the entry it gets when the mod leaves it out.
  HexSideTerrainTable();
  // Reads "hexsideterrains" with the interpenetration types it may name. A value that is not an
  // object, a type member that is not an object, or one without a string "drawmode" throws
  // std::runtime_error carrying the reason.
  HexSideTerrainTable(const rapidjson::Value& value, const InterpenetrationTypeList& types);

  // The entry of the type; null for a value out of range. Inline: the movement rules ask it for every
  // type at every step of a path search.
  const HexSideTerrainSpec* spec(HexSideTerrainType type) const
  {
    const auto index = static_cast<std::size_t>(type);
    return index < specs_.size() ? &specs_[index] : nullptr;
  }
  const HexSideTerrainSpec* spec(int32_t type) const { return spec(static_cast<HexSideTerrainType>(type)); }
  // The twelve entries' interpenetration types in type order, null where unset.
  std::vector<const InterpenetrationType*> interpenetrationTypes() const;

private:
  std::vector<HexSideTerrainSpec> specs_;
};

} // namespace staticmodel
