// The geometry of one scenario map of pointy-topped hexes: hex indices, columns and rows, points in
// map units, and the walk over the hexes between two hexes that line-of-sight rules judge.
#pragma once

#include "engine/foundation/Vector2F.h"

#include <cstdint>

namespace staticmodel
{
class World;
}

namespace gamerules
{

class LineOfSightRule;

// Column centres lie 2/sqrt(3) map units apart, rows 1 apart; odd rows are shifted half a column
// towards smaller x.
inline constexpr float HEX_WIDTH = 1.1547005f;
inline constexpr float HALF_HEX_WIDTH = 0.57735026f;

class HexGrid
{
public:
  HexGrid(int32_t columns, int32_t rows);

  // The owning world registers itself once its hexes are built.
  void setWorld(const staticmodel::World* world) { world_ = world; }
  const staticmodel::World* world() const { return world_; }

  int32_t columns() const { return columns_; }
  int32_t rows() const { return rows_; }
  // The map's bounding box.
  const engine::Vector2F& lowerCorner() const { return lowerCorner_; }
  const engine::Vector2F& upperCorner() const { return upperCorner_; }

  engine::Vector2F hexCentre(int32_t index) const;
  // Corner k (0 the top corner, then clockwise) of a hex; (0, 0) for k outside 0-5.
  engine::Vector2F hexCorner(int32_t index, int32_t k) const;
  engine::Vector2F cornerAt(int32_t column, int32_t row, int32_t k) const;
  // Midpoint of side k, the border towards the neighbour in direction k; (0, 0) for k outside 0-5.
  engine::Vector2F hexEdgeMidpoint(int32_t k, int32_t index) const;

  // The hex containing a map point, -1 outside the map.
  int32_t hexIndexAtPosition(const engine::Vector2F& point) const;
  int32_t hexIndexAt(const engine::Vector2F& point) const { return hexIndexAtPosition(point); }
  // The same conversion without bounds, so points just off the map give column -1 or columns and
  // row -1 or rows.
  void hexCoordinatesAt(const engine::Vector2F& point, int32_t& column, int32_t& row) const;
  // The hex containing the point moved one step in direction d (d outside 0-5: the point's own hex).
  int32_t hexIndexInDirection(const engine::Vector2F& point, int32_t d) const;
  // Moves a point one hex in direction d (0 up-right, then clockwise); other d leave it alone.
  void stepPoint(engine::Vector2F& point, int32_t d) const;

  // The index of the neighbour of a hex in direction d (0-5), -1 off the map or for other d.
  int32_t neighbourIndex(int32_t index, int32_t d) const;

  // True when the rule lets a line pass from one hex to the other. Callers pass both hexes'
  // elevations; rules that order the ends by elevation are walked from the higher end.
  bool traceLineOfSight(int32_t from, int32_t to, int32_t fromElevation, int32_t toElevation,
                        LineOfSightRule& rule) const;

private:
  int32_t columnOf(int32_t index) const;
  int32_t rowOf(int32_t index) const;
  bool walkAlongBorders(int32_t start, int32_t target, int32_t corner, LineOfSightRule& rule) const;
  bool walkAcrossSides(int32_t start, int32_t target, int32_t sector, LineOfSightRule& rule) const;

  int32_t columns_;
  int32_t rows_;
  const staticmodel::World* world_ = nullptr;
  engine::Vector2F lowerCorner_;
  engine::Vector2F upperCorner_;
};

} // namespace gamerules
