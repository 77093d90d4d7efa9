/*
 * Builds the virtual hexes around the map edge and gives each an elevation and a side mask. The
 * constructor works in two passes: it first makes all four lists and empties the doubled corners,
 * then computes the masks, because a mask looks up neighbouring ring points through pointAt. The
 * ring keeps a pointer to the grid, which must outlive it, but not to the hexes.
 */
#include "game/staticmodel/BorderRing.h"

#include "game/gamerules/base/HexGrid.h"
#include "game/staticmodel/Hex.h"
#include "game/staticmodel/World.h"

#include <algorithm>

namespace staticmodel
{

namespace
{

// Positions at most this far apart are the same corner pseudo-hex.
constexpr float kSameCorner = 0.1f;

const Hex* hexOf(const std::vector<std::unique_ptr<Hex>>& hexes, int32_t index)
{
  if (index < 0 || static_cast<std::size_t>(index) >= hexes.size())
  {
    return nullptr;
  }
  return hexes[static_cast<std::size_t>(index)].get();
}

} // namespace

// For a point of elevation 1, a map hex of elevation 1 in direction 0 sets bit 4, while one of
// elevation 0 leaves it clear.
void RingPoint::computeMask(const gamerules::HexGrid& grid, const std::vector<std::unique_ptr<Hex>>& hexes,
                            const BorderRing& ring)
{
  mask_ = 0;
  for (int32_t d = 0; d < Hex::kDirectionCount; ++d)
  {
    engine::Vector2F next = position_;
    grid.stepPoint(next, d);
    const int32_t index = grid.hexIndexAtPosition(next);
    bool notLower = false;
    if (index >= 0)
    {
      // An index on the map without a hex object leaves the side unset, unlike a missing ring
      // point below.
      const Hex* hex = hexOf(hexes, index);
      notLower = hex != nullptr && hex->getElevation() >= elevation_;
    }
    else
    {
      const RingPoint* other = ring.pointAt(next);
      notLower = other == nullptr || other->elevation() >= elevation_;
    }
    if (notLower)
    {
      mask_ |= Hex::directionBit(d);
    }
  }
}

BorderRing::BorderRing(const gamerules::HexGrid& grid, const std::vector<std::unique_ptr<Hex>>& hexes)
    : grid_(&grid)
{
  const int32_t columns = grid.columns();
  const int32_t rows = grid.rows();
  for (int32_t r = -1; r <= rows; ++r)
  {
    left_.push_back(makePoint(World::hexCentre(-1, r), hexes));
  }
  for (int32_t r = -1; r <= rows; ++r)
  {
    right_.push_back(makePoint(World::hexCentre(columns, r), hexes));
  }
  for (int32_t c = -1; c <= columns; ++c)
  {
    top_.push_back(makePoint(World::hexCentre(c, rows), hexes));
  }

  // The corner pseudo-hexes were made twice; they stay in the left and right lists.
  auto dropDuplicate = [](std::optional<RingPoint>& fromRow, const std::optional<RingPoint>& fromColumn)
  {
    // Only the slot is emptied, not removed, so the indices of the row stay aligned: top(-1) is
    // then null while left(rows) holds the corner.
    if (fromRow && fromColumn && fromRow->position().distanceBetween(fromColumn->position()) <= kSameCorner)
    {
      fromRow.reset();
    }
  };
  dropDuplicate(top_.front(), left_.back());
  dropDuplicate(top_.back(), right_.back());

  for (int32_t c = -1; c <= columns; ++c)
  {
    bottom_.push_back(makePoint(World::hexCentre(c, -1), hexes));
  }
  dropDuplicate(bottom_.front(), left_.front());
  dropDuplicate(bottom_.back(), right_.front());

  // Masks read only positions and elevations, which are final by now, so the order of the lists
  // does not matter.
  for (PointList* list : {&top_, &bottom_, &left_, &right_})
  {
    for (auto& point : *list)
    {
      if (point)
      {
        point->computeMask(grid, hexes, *this);
      }
    }
  }
}

std::optional<RingPoint> BorderRing::makePoint(const engine::Vector2F& centre,
                                               const std::vector<std::unique_ptr<Hex>>& hexes) const
{
  bool usable = false;
  bool any = false;
  int32_t highest = 0;
  for (int32_t d = 0; d < Hex::kDirectionCount; ++d)
  {
    const Hex* hex = hexOf(hexes, grid_->hexIndexInDirection(centre, d));
    if (hex == nullptr)
    {
      continue;
    }
    // The first neighbour seeds the maximum, so elevations of -3 and -1 give -1 and not 0. Blocked
    // hexes count towards the height but cannot make the point usable by themselves.
    highest = any ? std::max(highest, hex->getElevation()) : hex->getElevation();
    any = true;
    usable = usable || hex->getTerrainId() != static_cast<int32_t>(HexTerrainType::Blocked);
  }
  if (!usable)
  {
    return std::nullopt;
  }
  return RingPoint(centre, highest);
}

const RingPoint* BorderRing::entry(const PointList& list, int32_t i)
{
  // Slot 0 holds index -1. Widening first keeps the addition from overflowing at the largest
  // int32_t.
  const int64_t slot = static_cast<int64_t>(i) + 1;
  if (slot < 0 || static_cast<std::size_t>(slot) >= list.size() || !list[static_cast<std::size_t>(slot)])
  {
    return nullptr;
  }
  return &*list[static_cast<std::size_t>(slot)];
}

const RingPoint* BorderRing::pointAt(const engine::Vector2F& point) const
{
  int32_t column = 0;
  int32_t row = 0;
  grid_->hexCoordinatesAt(point, column, row);
  // Columns are tested before rows so that a corner is looked up in the left or right list, where
  // the constructor keeps it.
  if (column == -1)
  {
    return left(row);
  }
  if (column == grid_->columns())
  {
    return right(row);
  }
  if (row == -1)
  {
    return bottom(column);
  }
  if (row == grid_->rows())
  {
    return top(column);
  }
  return nullptr;
}

} // namespace staticmodel
