/*
 * Maps between hex indices, column and row pairs and plane points on a grid of pointy-topped
 * hexes, and walks sight lines across it hex by hex. An index is column + row * columns, and odd
 * rows sit half a hex to the left. traceLineOfSight fixes the walking direction, runs the rule's
 * preliminary walks and then picks one of two walks by bearing. Each walk hands the hexes it
 * enters to the LineOfSightRule, which decides when to stop. The corner, side and step tables
 * share one clockwise numbering that the walks depend on.
 */
#include "game/gamerules/base/HexGrid.h"

#include "game/core/log/Logger.h"
#include "game/gamerules/base/HexFacing.h"
#include "game/gamerules/base/LineOfSightRule.h"

#include <bit>
#include <cmath>
#include <numbers>

namespace gamerules
{

namespace
{

// One unit in the last place below 2/3: a point exactly on a hex's bottom corner lies below it.
constexpr float ROW_LIFT = 0.6666666f;
// Fails the build if the digits are edited so that they round to another float, such as 2/3
// itself; which row a point on a bottom corner belongs to hangs on this last bit.
static_assert(std::bit_cast<uint32_t>(ROW_LIFT) == 0x3F2AAAAAu);

// Rows of pointy-topped hexes lie 1.5 radii apart, so a radius of 2/3 makes the row step exactly
// 1.
constexpr float CORNER_RADIUS = 0.6666667f;
constexpr float THIRD = 0.33333334f;

// Corner 0 is the top one. Side k runs from corner k to corner (k + 1) % 6, which walkAcrossSides
// relies on.
const engine::Vector2F CORNER_OFFSETS[6] = {
    {0.0f, CORNER_RADIUS},  {HALF_HEX_WIDTH, THIRD},   {HALF_HEX_WIDTH, -THIRD},
    {0.0f, -CORNER_RADIUS}, {-HALF_HEX_WIDTH, -THIRD}, {-HALF_HEX_WIDTH, THIRD},
};

// Each entry is the mean of corners k and k + 1: for side 0 the heights 2/3 and 1/3 give 0.5.
const engine::Vector2F SIDE_MIDPOINT_OFFSETS[6] = {
    {0.28867513f, 0.5f},   {HALF_HEX_WIDTH, 0.0f},  {0.28867513f, -0.5f},
    {-0.28867513f, -0.5f}, {-HALF_HEX_WIDTH, 0.0f}, {-0.28867513f, 0.5f},
};

// Centre to neighbouring centre, twice the side midpoint of the same direction.
const engine::Vector2F STEP_OFFSETS[6] = {
    {HALF_HEX_WIDTH, 1.0f},   {HEX_WIDTH, 0.0f},  {HALF_HEX_WIDTH, -1.0f},
    {-HALF_HEX_WIDTH, -1.0f}, {-HEX_WIDTH, 0.0f}, {-HALF_HEX_WIDTH, 1.0f},
};

// Walks give up after this visit (the 513th); a rounding that leaves no side crossed would loop.
constexpr int32_t LAST_VISIT = 512;

bool isDirection(int32_t d)
{
  return d >= 0 && d < 6;
}

engine::Vector2F centreOf(int32_t column, int32_t row)
{
  // Column 2 is centred at 2 widths in row 2 but at (4 - 1) / 2 = 1.5 widths in row 3.
  return {static_cast<float>(2 * column - row % 2) * HEX_WIDTH / 2.0f, static_cast<float>(row)};
}

engine::Vector2F plus(const engine::Vector2F& a, const engine::Vector2F& b)
{
  return {a.x + b.x, a.y + b.y};
}

// The point-to-hex steps without the bounds test. Points too far out for an int (or not a number)
// give column and row -1.
void coordinatesOf(const engine::Vector2F& point, int32_t& column, int32_t& row)
{
  constexpr float LIMIT = 1.0e9f;
  const float a = point.y + ROW_LIFT;
  // The negated comparisons also catch NaN, for which a plain "greater than" test would be false;
  // converting such values to int would be undefined.
  if (!(std::fabs(a) < LIMIT) || !(std::fabs(point.x) < LIMIT))
  {
    column = -1;
    row = -1;
    return;
  }
  row = static_cast<int32_t>(std::floor(a));
  // The remainder of a negative row is taken towards zero, so a negative row is never odd.
  const bool odd = row % 2 == 1;
  const float u = point.x + (odd ? HEX_WIDTH : HALF_HEX_WIDTH);
  column = static_cast<int32_t>(std::floor(u / HEX_WIDTH));
  // Scaled so that the two lower sides of the hex become dx = -dy and dx = dy. Example: (0.5, 1.4)
  // falls in band 2, column 0, with dx about 0.167 and dy about 0.038, so it belongs to column 1
  // of row 1.
  const float dx = (u - static_cast<float>(column) * HEX_WIDTH - HALF_HEX_WIDTH) * THIRD;
  const float dy = (a - static_cast<float>(row)) * HALF_HEX_WIDTH;
  if (dx < -dy)
  {
    // Lower-left notch of the band: the hex below and to the left.
    row -= 1;
    if (odd)
    {
      column -= 1;
    }
  }
  else if (dx > dy)
  {
    row -= 1;
    if (!odd)
    {
      column += 1;
    }
  }
}

} // namespace

// The corners bound the whole map; the left one is a full width out because odd rows start half a
// hex further left.
HexGrid::HexGrid(int32_t columns, int32_t rows)
    : columns_(columns), rows_(rows), lowerCorner_(-HEX_WIDTH, -CORNER_RADIUS),
      upperCorner_(static_cast<float>(columns - 1) * HEX_WIDTH + HALF_HEX_WIDTH,
                   static_cast<float>(rows - 1) + CORNER_RADIUS)
{
}

int32_t HexGrid::columnOf(int32_t index) const
{
  return columns_ > 0 ? index % columns_ : 0;
}

int32_t HexGrid::rowOf(int32_t index) const
{
  // floor rounds down where integer division would round towards zero: with 10 columns, index -1
  // gives row -1, not 0.
  return columns_ > 0
             ? static_cast<int32_t>(std::floor(static_cast<float>(index) / static_cast<float>(columns_)))
             : 0;
}

engine::Vector2F HexGrid::hexCentre(int32_t index) const
{
  return centreOf(columnOf(index), rowOf(index));
}

engine::Vector2F HexGrid::hexCorner(int32_t index, int32_t k) const
{
  return cornerAt(columnOf(index), rowOf(index), k);
}

engine::Vector2F HexGrid::cornerAt(int32_t column, int32_t row, int32_t k) const
{
  if (!isDirection(k))
  {
    return {};
  }
  return plus(centreOf(column, row), CORNER_OFFSETS[k]);
}

engine::Vector2F HexGrid::hexEdgeMidpoint(int32_t k, int32_t index) const
{
  if (!isDirection(k))
  {
    return {};
  }
  return plus(hexCentre(index), SIDE_MIDPOINT_OFFSETS[k]);
}

int32_t HexGrid::hexIndexAtPosition(const engine::Vector2F& point) const
{
  int32_t column = 0;
  int32_t row = 0;
  coordinatesOf(point, column, row);
  // The column needs its own test: with 10 columns, column 10 of row 2 would otherwise become
  // index 30, the first hex of row 3.
  if (row < 0 || column < 0 || row >= rows_ || column >= columns_)
  {
    return -1;
  }
  return column + row * columns_;
}

void HexGrid::hexCoordinatesAt(const engine::Vector2F& point, int32_t& column, int32_t& row) const
{
  coordinatesOf(point, column, row);
}

int32_t HexGrid::hexIndexInDirection(const engine::Vector2F& point, int32_t d) const
{
  // An invalid direction leaves the point in place, so the answer is then the point's own hex,
  // whereas neighbourIndex answers -1.
  engine::Vector2F moved = point;
  stepPoint(moved, d);
  return hexIndexAtPosition(moved);
}

void HexGrid::stepPoint(engine::Vector2F& point, int32_t d) const
{
  if (isDirection(d))
  {
    point = plus(point, STEP_OFFSETS[d]);
  }
}

int32_t HexGrid::neighbourIndex(int32_t index, int32_t d) const
{
  if (!isDirection(d) || columns_ <= 0 || index < 0 || index >= columns_ * rows_)
  {
    return -1;
  }
  const int32_t column = index % columns_;
  const int32_t row = index / columns_;
  // Even rows reach up and down to the right, odd rows to the left.
  const int32_t right = row % 2 == 0 ? 1 : 0;
  const int32_t left = 1 - right;
  static constexpr int32_t ROW_STEP[6] = {1, 0, -1, -1, 0, 1};
  // With 10 columns, index 12 is column 2 of the odd row 1: direction 0 leads to column 2 of row 2
  // (22), direction 5 to column 1 (21).
  const int32_t columnStep[6] = {right, 1, right, -left, -1, -left};
  const int32_t nextRow = row + ROW_STEP[d];
  const int32_t nextColumn = column + columnStep[d];
  if (nextRow < 0 || nextRow >= rows_ || nextColumn < 0 || nextColumn >= columns_)
  {
    return -1;
  }
  return nextColumn + nextRow * columns_;
}

bool HexGrid::traceLineOfSight(int32_t from, int32_t to, int32_t fromElevation, int32_t toElevation,
                               LineOfSightRule& rule) const
{
  int32_t start = from;
  int32_t target = to;
  // Such a rule is walked from the higher end, or from the larger index at equal height, so asking
  // from A to B and from B to A visits the same hexes.
  if (rule.ordersEndsByElevation() &&
      (toElevation > fromElevation || (toElevation == fromElevation && to > from)))
  {
    start = to;
    target = from;
  }
  if (start == target)
  {
    return true;
  }
  if (start < 0 || target < 0)
  {
    return false;
  }

  // The answers of the preliminary walks are dropped; what they find can reach the main walk only
  // through the rules' own state. The follow-up runs in the opposite direction, and finish comes
  // after both and before the main walk.
  if (LineOfSightRule* preliminary = rule.begin(start, target))
  {
    traceLineOfSight(start, target, 0, 0, *preliminary);
    if (LineOfSightRule* followUp = preliminary->nextFinder())
    {
      traceLineOfSight(target, start, 0, 0, *followUp);
    }
    rule.finish();
  }

  // The bearing clockwise from up, plus 360, in whole degrees, in the float steps every client uses
  // so that all of them walk the same hexes.
  const engine::Vector2F s = hexCentre(start);
  const engine::Vector2F t = hexCentre(target);
  const float angle = std::atan2(s.y - t.y, t.x - s.x);
  const float degreesTimesPi = angle * 180.0f;
  const float degrees = static_cast<float>(static_cast<double>(degreesTimesPi) / std::numbers::pi);
  // The sum lies between 270 and 630, so truncation always rounds down. A target straight to the
  // right gives 450, which is sector 7 % 6 = 1, the right-hand side.
  const int32_t bearing = static_cast<int32_t>(degrees + 450.0f);
  // Multiples of 60 point at a corner, where the line runs along the border between two hexes
  // instead of through a side.
  if (bearing % 60 == 0)
  {
    return walkAlongBorders(start, target, (bearing / 60) % 6, rule);
  }
  return walkAcrossSides(start, target, (bearing / 60) % 6, rule);
}

bool HexGrid::walkAlongBorders(int32_t start, int32_t target, int32_t corner, LineOfSightRule& rule) const
{
  // Sides before and corner meet at the corner the line leaves through. Even visits take the two
  // hexes flanking the border, odd visits the single hex beyond: with 10 columns, going up from 12
  // visits 22 with 21, then 32.
  const int32_t before = (corner + 5) % 6;
  int32_t current = start;
  int32_t onward = before;
  bool seen = false;
  bool blocked = false;
  for (int32_t visit = 0;; ++visit)
  {
    bool stop = false;
    if (visit % 2 == 0)
    {
      const int32_t clockwise = neighbourIndex(current, corner);
      const int32_t anticlockwise = neighbourIndex(current, before);
      if (clockwise >= 0)
      {
        // Only the clockwise hex is known to be on the map here; the other may be passed as -1.
        stop = rule.visitHexPair(clockwise, anticlockwise);
        seen = seen || clockwise == target || anticlockwise == target;
        current = clockwise;
        onward = before;
      }
      else
      {
        // With the clockwise hex off the map, the walk continues along the other one and must turn
        // clockwise next to get back onto the line.
        stop = rule.visitHex(anticlockwise);
        seen = seen || anticlockwise == target;
        if (stop && seen)
        {
          blocked = blocked || rule.targetHidden();
        }
        if (anticlockwise < 0)
        {
          return false;
        }
        current = anticlockwise;
        onward = corner;
      }
    }
    else
    {
      const int32_t next = neighbourIndex(current, onward);
      // The rule gets -1 before the walk gives up at the map's edge, so visitHex must accept it.
      stop = rule.visitHex(next);
      seen = seen || next == target;
      if (stop && seen)
      {
        blocked = blocked || rule.targetHidden();
      }
      if (next < 0)
      {
        return false;
      }
      current = next;
    }
    // Tested before stop, so a walk that gets this far fails even if the rule stops on this very
    // visit.
    if (visit == LAST_VISIT)
    {
      logger_log(LOG_LEVEL_DEBUG, "Warning: Infinite loop in two-hex line-of-sight %d->%d.", start, target);
      return false;
    }
    // Reaching the target does not end the walk; only the rule does. The target counts as seen if
    // it was visited by then and was not reported hidden.
    if (stop)
    {
      return seen && !blocked;
    }
  }
}

bool HexGrid::walkAcrossSides(int32_t start, int32_t target, int32_t sector, LineOfSightRule& rule) const
{
  const engine::Vector2F lineStart = hexCentre(start);
  const engine::Vector2F lineEnd = hexCentre(target);
  // The line can leave through the side its bearing points at or either neighbour of it. The three
  // sides behind are left out so that the walk cannot turn back.
  const int32_t candidates[3] = {(sector + 5) % 6, sector, (sector + 1) % 6};
  int32_t current = start;
  int32_t next = -1;
  bool seen = false;
  bool blocked = false;
  for (int32_t visit = 0;; ++visit)
  {
    const int32_t column = columnOf(current);
    const int32_t row = rowOf(current);
    for (const int32_t side : candidates)
    {
      const int32_t first = sideOfLine(lineStart, lineEnd, cornerAt(column, row, side));
      const int32_t second = sideOfLine(lineStart, lineEnd, cornerAt(column, row, (side + 1) % 6));
      // A side is crossed when its ends lie on different sides of the line. A corner on the line
      // yields 2, which differs from both 0 and 1, so it counts as a crossing too; the first match
      // wins.
      if (first != second)
      {
        next = neighbourIndex(current, side);
        break;
      }
    }
    const bool stop = rule.visitHex(next);
    if (next < 0)
    {
      return false;
    }
    seen = seen || next == target;
    // targetHidden is asked only once the rule has stopped with the target visited, so its answer
    // may rest on everything visited so far.
    if (stop && seen)
    {
      blocked = blocked || rule.targetHidden();
    }
    if (visit == LAST_VISIT)
    {
      logger_log(LOG_LEVEL_WARNING, "Infinite loop in general line-of-sight %d->%d.", start, target);
      return false;
    }
    current = next;
    if (stop)
    {
      return seen && !blocked;
    }
  }
}

} // namespace gamerules
