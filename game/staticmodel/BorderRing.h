// The ring of virtual hexes around the map (one column left and right, one row above and below,
// corners included): the fog and height tiles along the map edge treat them like extra hexes.
#pragma once

#include "engine/foundation/Vector2F.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

namespace gamerules
{
class HexGrid;
}

namespace staticmodel
{

class BorderRing;
class Hex;

// One virtual hex of the ring that touches a usable map hex.
class RingPoint
{
public:
  RingPoint(const engine::Vector2F& position, int32_t elevation) : position_(position), elevation_(elevation)
  {
  }

  // The not-lower side mask (direction 0 -> 4, 1 -> 8, 2 -> 16, 3 -> 32, 4 -> 1, 5 -> 2): a step in
  // a direction counts when it lands on a map hex at least as high, or off the map where the ring
  // has no point or one at least as high.
  void computeMask(const gamerules::HexGrid& grid, const std::vector<std::unique_ptr<Hex>>& hexes,
                   const BorderRing& ring);

  const engine::Vector2F& position() const { return position_; }
  // The highest elevation among its neighbours on the map.
  int32_t elevation() const { return elevation_; }
  int32_t mask() const { return mask_; }
  bool hasMask() const { return mask_ != 0; }

private:
  engine::Vector2F position_;
  int32_t elevation_ = 0;
  int32_t mask_ = 0;
};

class BorderRing
{
public:
  // Builds the four lists, drops the corner duplicates from top and bottom, then computes the masks.
  BorderRing(const gamerules::HexGrid& grid, const std::vector<std::unique_ptr<Hex>>& hexes);

  // i from -1 to columns (top, bottom) or rows (left, right); null for an empty entry or an i
  // outside those bounds.
  const RingPoint* top(int32_t i) const { return entry(top_, i); }
  const RingPoint* bottom(int32_t i) const { return entry(bottom_, i); }
  const RingPoint* left(int32_t i) const { return entry(left_, i); }
  const RingPoint* right(int32_t i) const { return entry(right_, i); }
  // The ring point under a map point; null when the point lies on no ring point.
  const RingPoint* pointAt(const engine::Vector2F& point) const;

private:
  using PointList = std::vector<std::optional<RingPoint>>;

  static const RingPoint* entry(const PointList& list, int32_t i);
  std::optional<RingPoint> makePoint(const engine::Vector2F& centre,
                                     const std::vector<std::unique_ptr<Hex>>& hexes) const;

  const gamerules::HexGrid* grid_ = nullptr;
  PointList top_;
  PointList bottom_;
  PointList left_;
  PointList right_;
};

} // namespace staticmodel
