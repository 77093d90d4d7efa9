/*
 * Converts between plane vectors, angles and the six hex facings, and answers small questions
 * about lines. Both vector-to-facing functions run through sixthsFromUp and wrapFacing and differ
 * only by a half-sector shift. The line helpers are built on cross products that are not
 * normalised first.
 */
#include "game/gamerules/base/HexFacing.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace gamerules
{

namespace
{

// The direction as sixths of a turn clockwise from up (in double, before the last rounding to float),
// in the mixed float and double steps that decide which facing a vector on a sector border gets.
double sixthsFromUp(const engine::Vector2F& v)
{
  // Negating y makes the angle grow clockwise, and the quarter turn moves its zero from right to
  // up: (0, 1) gives 0 sixths and (1, 0) gives 1.5.
  const float a = std::atan2(-v.y, v.x);
  const float b = static_cast<float>(static_cast<double>(a) + std::numbers::pi / 2.0);
  return static_cast<double>(b) / (2.0 * std::numbers::pi) * 6.0;
}

// Rounds halves to even and wraps into 0-5.
int32_t wrapFacing(float value)
{
  if (!std::isfinite(value))
  {
    return 0;
  }
  auto facing = static_cast<int32_t>(std::nearbyint(value));
  if (facing < 0)
  {
    // Adding 6 once is enough, since the callers' values go no lower than about -2: straight left
    // gives -2, hence facing 4.
    facing += 6;
  }
  if (facing >= 6)
  {
    facing %= 6;
  }
  return facing;
}

} // namespace

int32_t facingFromVector(const engine::Vector2F& v)
{
  // Facing 0 is centred half a sector past up, so the shift puts sector centres on whole numbers:
  // straight right is 1.5 - 0.5 = 1.
  return wrapFacing(static_cast<float>(sixthsFromUp(v) - 0.5));
}

int32_t facingNearestVector(const engine::Vector2F& v)
{
  return wrapFacing(static_cast<float>(sixthsFromUp(v)));
}

engine::Vector2F vectorFromFacing(int32_t facing)
{
  constexpr float TURN = 2.0f * std::numbers::pi_v<float>;
  // Undoes that shift in anticlockwise radians: facing 0 gives 60 degrees, facing 1 gives 0.
  const float a = (static_cast<float>(-facing) - 0.5f) / 6.0f * TURN + std::numbers::pi_v<float> / 2.0f;
  return vectorFromAngle(a);
}

engine::Vector2F vectorFromAngle(float angle)
{
  return {std::cos(angle), std::sin(angle)};
}

float angleBetween(const engine::Vector2F& u, const engine::Vector2F& v)
{
  // Rounding can push the dot product of unit vectors just past 1, where acos would give NaN.
  return std::acos(std::clamp(u.dotWith(v), -1.0f, 1.0f));
}

float distanceToLine(const engine::Vector2F& p, const engine::Vector2F& q, const engine::Vector2F& r)
{
  const float dx = q.x - p.x;
  const float dy = q.y - p.y;
  const float cross = dx * (r.y - p.y) - dy * (r.x - p.x);
  // p and q must differ, as their distance is the divisor.
  return std::fabs(cross) / std::sqrt(dx * dx + dy * dy);
}

int32_t sideOfLine(const engine::Vector2F& p, const engine::Vector2F& q, const engine::Vector2F& r)
{
  const float c = (q.x - p.x) * (r.y - p.y) - (q.y - p.y) * (r.x - p.x);
  if (std::fabs(c) < 0.0001f)
  {
    return 2;
  }
  return c > 0.0f ? 1 : 0;
}

engine::Vector2F lineIntersection(const engine::Vector2F& a, const engine::Vector2F& b,
                                  const engine::Vector2F& c, const engine::Vector2F& d)
{
  const float den = (a.x - b.x) * (c.y - d.y) - (a.y - b.y) * (c.x - d.x);
  if (den == 0.0f)
  {
    return {};
  }
  const float m = a.x * b.y - a.y * b.x;
  const float n = c.x * d.y - c.y * d.x;
  return {(m * (c.x - d.x) - (a.x - b.x) * n) / den, (m * (c.y - d.y) - (a.y - b.y) * n) / den};
}

} // namespace gamerules
