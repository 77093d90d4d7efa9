// One hex of the scenario map: its terrain, secondary terrain, elevation, hex-side terrain, centre
// and links to its six neighbours. Owned by staticmodel::World; read-only once the world is built.
#pragma once

#include "engine/foundation/Vector2F.h"
#include "engine/foundation/Vector3F.h"
#include "game/staticmodel/TerrainTypes.h"

#include <array>
#include <cstdint>
#include <string>

namespace staticmodel
{

class HeightField;
class Mod;

class Hex
{
public:
  static constexpr int32_t kDirectionCount = 6;
  // Flags kept per side; a map may code fewer types per side ("hsttc").
  static constexpr int32_t kSideTerrainTypeCount = 12;

  // Decodes the hex-side text: base64 whose bits, least significant first in each byte, give flag
  // [k / n][k % n] for k = 0 .. 6n - 1 (n = sideTerrainTypeCount, at most 12). A broken text or too
  // few bytes logs a warning and leaves the hex without hex-side terrain.
  Hex(const HexTerrainSpec* terrain, const SecondaryHexTerrainSpec* secondaryTerrain,
      int32_t secondaryVariant, int32_t elevation, int32_t sideTerrainTypeCount,
      const std::string& sideTerrainText, const engine::Vector2F& centre, int32_t index, int32_t column,
      int32_t row);
  Hex(const Hex&) = delete;
  Hex& operator=(const Hex&) = delete;

  int32_t getIndex() const { return index_; }
  int32_t getColumn() const { return column_; }
  int32_t getRow() const { return row_; }
  int32_t getElevation() const { return elevation_; }
  // The HexTerrainType number.
  int32_t getTerrainId() const { return terrainId_; }
  const HexTerrainSpec* getTerrain() const { return terrain_; }
  // The SecondaryHexTerrainType number; 0 for none.
  int32_t getSecondaryTerrainId() const { return secondaryTerrainId_; }
  const SecondaryHexTerrainSpec* getSecondaryTerrain() const { return secondaryTerrain_; }
  int32_t getSecondaryTerrainVariant() const { return secondaryVariant_; }
  engine::Vector2F getPosition() const { return engine::Vector2F(position_.x, position_.y); }
  // Centre x, y and the ground height there.
  const engine::Vector3F& positionRef() const { return position_; }

  // Null at the map edge or for a direction outside 0-5.
  const Hex* getNeighbour(int32_t direction) const
  {
    return validSide(direction) ? neighbours_[static_cast<std::size_t>(direction)] : nullptr;
  }
  // The direction whose neighbour is the other hex; -1 when it is not adjacent.
  int32_t directionOfNeighbour(const Hex* other) const;
  // The facing of the vector from this centre to the other's; -1 for no other hex.
  int32_t directionTo(const Hex* other) const;
  // directionTo the neighbour in the direction, worked out once when the world links its hexes (the
  // path search asks it for every step); -1 without a neighbour there.
  int32_t facingOfNeighbour(int32_t direction) const
  {
    return validSide(direction) ? neighbourFacings_[static_cast<std::size_t>(direction)] : -1;
  }
  // Hex steps between the two; a null other hex counts as column 0, row 0.
  int32_t distanceTo(const Hex* other) const;

  // False when side > 5 or type > 11. Inline: the movement rules ask these for every step of a search.
  bool hasSideTerrain(int32_t side, int32_t type) const
  {
    return validSide(side) && validSideTerrainType(type) &&
           sideTerrain_[static_cast<std::size_t>(side)][static_cast<std::size_t>(type)] != 0;
  }
  // The type lies on this side or on the neighbour's opposite side.
  bool hasSideTerrainTowards(int32_t type, int32_t side) const
  {
    return validSide(side) && validSideTerrainType(type) && hasSideTerrainTowardsUnchecked(type, side);
  }
  // As above for side 0-5 and type 0-11, which the caller guarantees.
  bool hasSideTerrainTowardsUnchecked(int32_t type, int32_t side) const
  {
    return ((towardsTypes_[static_cast<std::size_t>(side)] >> type) & 1u) != 0;
  }
  // The hex-side types as bit sets (bit n for type n): towards the side as hasSideTerrainTowards
  // sees it, and on any side as hasSideTerrainOnAnySide; 0 for a side outside 0-5.
  uint16_t sideTypesTowards(int32_t side) const
  {
    return validSide(side) ? towardsTypes_[static_cast<std::size_t>(side)] : 0;
  }
  uint16_t sideTypesOnAnySide() const { return anySideTypes_; }
  bool hasSideTerrainOnAnySide(int32_t type) const
  {
    return validSideTerrainType(type) && ((anySideTypes_ >> type) & 1u) != 0;
  }

  // Neighbour masks for the map drawing: direction 0 -> 4, 1 -> 8, 2 -> 16, 3 -> 32, 4 -> 1, 5 -> 2.
  static int32_t directionBit(int32_t direction) { return 1 << ((direction + 2) % kDirectionCount); }
  // Missing neighbours, or those whose terrain counts as this hex's type.
  int32_t sameTerrainMask() const;
  // Missing neighbours, or those of the same secondary terrain id.
  int32_t sameSecondaryTerrainMask() const;
  // The sides of this hex carrying the type.
  int32_t sideTerrainMask(int32_t type) const;
  // Missing neighbours, or those at least as high as this hex.
  int32_t notLowerNeighbourMask() const;
  bool hasLowerNeighbour() const;

  // A static item's secondary terrain: taken when the hex has none; otherwise the hex keeps its own,
  // with a warning unless it is the same definition or the era tolerates overlaps.
  void assignStaticItemTerrain(const SecondaryHexTerrainSpec* secondaryTerrain, const Mod& mod);
  // The ground height at the centre becomes the model's height there.
  void computeGroundHeight(const HeightField& elevationModel);

private:
  friend class World;

  using SideFlags = std::array<std::array<uint8_t, kSideTerrainTypeCount>, kDirectionCount>;

  static bool validSide(int32_t side) { return side >= 0 && side < kDirectionCount; }
  static bool validSideTerrainType(int32_t type) { return type >= 0 && type < kSideTerrainTypeCount; }

  void decodeSideTerrain(int32_t typeCount, const std::string& text);

  int32_t terrainId_ = 0;
  const HexTerrainSpec* terrain_ = nullptr;
  int32_t secondaryTerrainId_ = 0;
  const SecondaryHexTerrainSpec* secondaryTerrain_ = nullptr;
  std::array<const Hex*, kDirectionCount> neighbours_{};
  std::array<int8_t, kDirectionCount> neighbourFacings_{-1, -1, -1, -1, -1, -1};
  int32_t elevation_ = 0;
  SideFlags sideTerrain_{};
  // The same flags as bit sets of types: on any side of this hex, and per side on this hex's side or
  // the neighbour's opposite one (the neighbours' half is added when the world links its hexes).
  uint16_t anySideTypes_ = 0;
  std::array<uint16_t, kDirectionCount> towardsTypes_{};
  engine::Vector3F position_;
  int32_t index_ = 0;
  int32_t column_ = 0;
  int32_t row_ = 0;
  int32_t secondaryVariant_ = 0;
};

} // namespace staticmodel
