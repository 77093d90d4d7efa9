/*
 * Implements one map cell: its terrain, the terrain flags on its six sides and its relations to
 * the cells around it. The constructor unpacks the side flags from text; the masks and the slope
 * test then compare this hex with its linked neighbours. Ground height comes last, since the
 * height field itself asks hexes for neighbours and elevations; until then the z of the position
 * is 0.
 */
#include "game/staticmodel/Hex.h"

#include "engine/foundation/Base64Utils.h"
#include "game/core/log/Logger.h"
#include "game/gamerules/base/HexFacing.h"
#include "game/staticmodel/HeightField.h"
#include "game/staticmodel/Mod.h"

#include <array>
#include <cstdlib>
#include <vector>

namespace staticmodel
{

namespace
{

// Axial coordinates that make the hex distance a plain formula.
struct Axial
{
  // Column less ceil(row / 2).
  int32_t q = 0;
  // Column plus floor(row / 2), so p - q is always the row.
  int32_t p = 0;
};

// Column 5, row 3 gives q = 5 - 2 = 3 and p = 5 + 1 = 6. For row -3 the halves are -2 and -1,
// where plain integer division would round the floor towards zero.
Axial axialOf(int32_t column, int32_t row)
{
  // ceil(row / 2) and floor(row / 2) for negative rows too.
  const int32_t floorHalf = row >= 0 ? row / 2 : -((-row + 1) / 2);
  const int32_t ceilHalf = row - floorHalf;
  return Axial{column - ceilHalf, column + floorHalf};
}

} // namespace

// A null terrain or secondary terrain is stored as id 0.
Hex::Hex(const HexTerrainSpec* terrain, const SecondaryHexTerrainSpec* secondaryTerrain,
         int32_t secondaryVariant, int32_t elevation, int32_t sideTerrainTypeCount,
         const std::string& sideTerrainText, const engine::Vector2F& centre, int32_t index, int32_t column,
         int32_t row)
    : terrainId_(terrain != nullptr ? static_cast<int32_t>(terrain->type()) : 0), terrain_(terrain),
      secondaryTerrainId_(secondaryTerrain != nullptr ? static_cast<int32_t>(secondaryTerrain->type()) : 0),
      secondaryTerrain_(secondaryTerrain), elevation_(elevation), position_(centre.x, centre.y, 0.0f),
      index_(index), column_(column), row_(row), secondaryVariant_(secondaryVariant)
{
  decodeSideTerrain(sideTerrainTypeCount, sideTerrainText);
}

// The text packs n flags for each side, one side after another, lowest bit of each byte first.
// With 12 types, bit 14 is side 1, type 2, found in byte 1 at bit 6. Text that is empty,
// undecodable or too short sets no flag at all.
void Hex::decodeSideTerrain(int32_t typeCount, const std::string& text)
{
  if (text.empty())
  {
    return;
  }
  // Types beyond the twelfth have no place in the flags; the reader refuses such maps.
  const int32_t n =
      typeCount < 0 ? 0 : (typeCount > kSideTerrainTypeCount ? kSideTerrainTypeCount : typeCount);
  // A map's side texts are a dozen characters: decoded on the stack unless one is longer.
  const std::size_t capacity = text.size() / 4 * 3 + 3;
  std::array<unsigned char, 64> shortBytes{};
  std::vector<unsigned char> longBytes;
  unsigned char* bytes = shortBytes.data();
  // Texts of up to 83 characters fit the stack buffer (83 / 4 * 3 + 3 = 63); at 84 the capacity is
  // 66 and the vector takes over.
  if (capacity > shortBytes.size())
  {
    longBytes.resize(capacity);
    bytes = longBytes.data();
  }
  unsigned int length = 0;
  if (engine::base64Decode(reinterpret_cast<const unsigned char*>(text.data()),
                           static_cast<unsigned int>(text.size()), bytes, &length) != 0)
  {
    logger_log(LOG_LEVEL_WARNING, "hex: invalid hex side terrain data");
    return;
  }
  const std::size_t bitCount = static_cast<std::size_t>(kDirectionCount) * static_cast<std::size_t>(n);
  // This guards the reads of bytes[k / 8] below. Twelve types need 72 bits, so 9 bytes pass and 8
  // are refused; surplus bytes are ignored.
  if (static_cast<std::size_t>(length) * 8 < bitCount)
  {
    logger_log(LOG_LEVEL_WARNING, "Hex: Not enough bytes of hex side terrain type data were provided for the "
                                  "stated number of hex side terrain types.");
    return;
  }
  // Bit k is flag [k / n][k % n]; the side and type are counted along instead of divided out.
  std::size_t side = 0;
  std::size_t type = 0;
  for (std::size_t k = 0; k < bitCount; ++k)
  {
    const bool set = ((bytes[k / 8] >> (k % 8)) & 1u) != 0;
    sideTerrain_[side][type] = set ? 1 : 0;
    if (set)
    {
      // Both summaries use the type as bit number: one joins all sides, the other keeps a mask for
      // each side. They must change together with sideTerrain_.
      anySideTypes_ = static_cast<uint16_t>(anySideTypes_ | (1u << type));
      towardsTypes_[side] = static_cast<uint16_t>(towardsTypes_[side] | (1u << type));
    }
    if (++type == static_cast<std::size_t>(n))
    {
      type = 0;
      ++side;
    }
  }
}

// Finds only linked neighbours, by identity; directionTo works from the two positions and so also
// serves distant hexes.
int32_t Hex::directionOfNeighbour(const Hex* other) const
{
  if (other == nullptr)
  {
    return -1;
  }
  for (int32_t d = 0; d < kDirectionCount; ++d)
  {
    if (neighbours_[static_cast<std::size_t>(d)] == other)
    {
      return d;
    }
  }
  return -1;
}

int32_t Hex::directionTo(const Hex* other) const
{
  if (other == nullptr)
  {
    return -1;
  }
  const engine::Vector2F v(other->position_.x - position_.x, other->position_.y - position_.y);
  return gamerules::facingFromVector(v);
}

// A null hex is measured as column 0, row 0.
int32_t Hex::distanceTo(const Hex* other) const
{
  const Axial a = axialOf(column_, row_);
  const Axial b = other != nullptr ? axialOf(other->column_, other->row_) : axialOf(0, 0);
  const int32_t dq = a.q - b.q;
  const int32_t dp = a.p - b.p;
  // The sum is twice the largest of the three differences, so the halving is exact. From column 0,
  // row 0 to column 5, row 3: (3 + 6 + 3) / 2 = 6.
  return (std::abs(dq) + std::abs(dp) + std::abs(dq - dp)) / 2;
}

int32_t Hex::sameTerrainMask() const
{
  int32_t mask = 0;
  for (int32_t d = 0; d < kDirectionCount; ++d)
  {
    const Hex* n = neighbours_[static_cast<std::size_t>(d)];
    // A missing neighbour counts as the same terrain, so the terrain appears to run on past the
    // map edge. A neighbour without a terrain spec does not count.
    if (n == nullptr ||
        (n->terrain_ != nullptr && n->terrain_->isOfType(static_cast<HexTerrainType>(terrainId_))))
    {
      mask |= directionBit(d);
    }
  }
  return mask;
}

int32_t Hex::sameSecondaryTerrainMask() const
{
  int32_t mask = 0;
  for (int32_t d = 0; d < kDirectionCount; ++d)
  {
    const Hex* n = neighbours_[static_cast<std::size_t>(d)];
    // Ids are compared, so two hexes without secondary terrain, both 0, also match.
    if (n == nullptr || n->secondaryTerrainId_ == secondaryTerrainId_)
    {
      mask |= directionBit(d);
    }
  }
  return mask;
}

// Looks only at this hex's own flags; unlike the other masks, a missing neighbour adds no bit.
int32_t Hex::sideTerrainMask(int32_t type) const
{
  int32_t mask = 0;
  for (int32_t d = 0; d < kDirectionCount; ++d)
  {
    if (hasSideTerrain(d, type))
    {
      mask |= directionBit(d);
    }
  }
  return mask;
}

int32_t Hex::notLowerNeighbourMask() const
{
  int32_t mask = 0;
  for (int32_t d = 0; d < kDirectionCount; ++d)
  {
    const Hex* n = neighbours_[static_cast<std::size_t>(d)];
    // At elevation 2, neighbours at 2 and 3 set their bits and one at 1 does not. A clear bit
    // therefore always means an existing lower neighbour, in step with hasLowerNeighbour.
    if (n == nullptr || n->elevation_ >= elevation_)
    {
      mask |= directionBit(d);
    }
  }
  return mask;
}

// HeightField slopes the ground only where this holds; since missing neighbours do not count, the
// map edge alone causes no slope.
bool Hex::hasLowerNeighbour() const
{
  for (const Hex* n : neighbours_)
  {
    if (n != nullptr && n->elevation_ < elevation_)
    {
      return true;
    }
  }
  return false;
}

// Fills an empty secondary terrain but never replaces one already there, so the first item placed
// decides.
void Hex::assignStaticItemTerrain(const SecondaryHexTerrainSpec* secondaryTerrain, const Mod& mod)
{
  if (secondaryTerrain == nullptr)
  {
    return;
  }
  // The pointer and the id are set together, because the masks compare ids while other code here
  // compares pointers.
  if (secondaryTerrainId_ == 0)
  {
    secondaryTerrain_ = secondaryTerrain;
    secondaryTerrainId_ = static_cast<int32_t>(secondaryTerrain->type());
    return;
  }
  // The same terrain again, or any second terrain in these two eras, is dropped without a warning.
  if (secondaryTerrain_ == secondaryTerrain || mod.era() == Era::Space || mod.era() == Era::Modern)
  {
    return;
  }
  logger_log(LOG_LEVEL_WARNING,
             "Tried to put a StaticItem with secondary hex terrain type '%s' on a hex with secondary hex "
             "terrain type '%s'",
             secondaryHexTerrainTypeName(secondaryTerrain->type()),
             secondaryHexTerrainTypeName(static_cast<SecondaryHexTerrainType>(secondaryTerrainId_)));
}

// Call this once neighbours are linked, as the height field reads them. At a hex centre every
// slope starts from the full level, so elevation 2 gives about twice the hill height.
void Hex::computeGroundHeight(const HeightField& elevationModel)
{
  position_.z = elevationModel.heightAt(position_.x, position_.y);
}

} // namespace staticmodel
