#include "game/staticmodel/HeightField.h"

#include "game/staticmodel/Hex.h"
#include "game/staticmodel/Mod.h"
#include "game/staticmodel/World.h"

#include <algorithm>
#include <cmath>

namespace staticmodel
{

namespace
{

constexpr double kPi = 3.141592653589793;
constexpr double kHalfPi = 1.5707963267948966;
constexpr double kTwoPi = 6.283185307179586;
constexpr float kHalfStep = 0.57735026f;

// From a hex centre to the centre of its neighbour in direction k.
constexpr engine::Vector2F kNeighbourOffsets[Hex::kDirectionCount] = {
    {0.57735026f, 1.0f},   {1.1547005f, 0.0f},  {0.57735026f, -1.0f},
    {-0.57735026f, -1.0f}, {-1.1547005f, 0.0f}, {-0.57735026f, 1.0f},
};

int32_t wrapDirection(int32_t d)
{
  return ((d % Hex::kDirectionCount) + Hex::kDirectionCount) % Hex::kDirectionCount;
}

// The corner of the hex nearest to the direction of offset a from its centre, as in the facing
// conversion but without its half-sector shift; the float and double steps are deliberate.
int32_t nearestCorner(const engine::Vector2F& a)
{
  const float angle = std::atan2(-a.y, a.x);
  const auto shifted = static_cast<float>(static_cast<double>(angle) + kHalfPi);
  const auto sector = static_cast<float>(static_cast<double>(shifted) / kTwoPi * 6.0);
  auto g = static_cast<int32_t>(std::nearbyint(sector));
  if (g < 0)
  {
    g += Hex::kDirectionCount;
  }
  return g % Hex::kDirectionCount;
}

// A 0-to-1 half-sine ease of u in 0 .. 1.
float halfSine(float u)
{
  const auto argument = static_cast<float>(static_cast<double>(u) * kPi - kHalfPi);
  return (std::sin(argument) + 1.0f) * 0.5f;
}

engine::Vector2F minus(const engine::Vector2F& a, const engine::Vector2F& b)
{
  return engine::Vector2F(a.x - b.x, a.y - b.y);
}

} // namespace

HeightField::HeightField(const Mod& mod, const World& map) : map_(&map), hillHeight_(mod.hillHeight())
{
}

float HeightField::heightAt(float x, float y) const
{
  const Hex* hex = map_->hexAtPoint(x, y);
  if (hex == nullptr)
  {
    return 0.0f;
  }
  const auto level = static_cast<float>(hex->getElevation());
  const float below = level - 1.0f;
  const engine::Vector2F centre = hex->getPosition();
  const engine::Vector2F point(x, y);
  const engine::Vector2F fromCentre = minus(point, centre);

  // Elevation of a neighbour; a missing one counts as level with this hex.
  auto elevationOf = [&](int32_t k)
  {
    const Hex* n = hex->getNeighbour(k);
    return n != nullptr ? static_cast<float>(n->getElevation()) : level;
  };
  auto notLower = [&](int32_t k) { return elevationOf(k) > below + 0.1f; };
  // A neighbour that exists, is not lower and lies on the point's side of the centre.
  auto candidate = [&](int32_t k)
  {
    const Hex* n = hex->getNeighbour(k);
    if (n == nullptr || !notLower(k))
    {
      return false;
    }
    const float dot = std::clamp(minus(n->getPosition(), centre).dotWith(fromCentre), -1.0f, 1.0f);
    return static_cast<double>(std::acos(dot)) < kHalfPi;
  };

  float h = level;
  if (hex->hasLowerNeighbour())
  {
    const int32_t g = nearestCorner(fromCentre);
    const int32_t before = wrapDirection(g - 1);
    int32_t ridge = -1;
    bool top = false;
    if (notLower(g) && notLower(before))
    {
      top = true;
    }
    else if (notLower(g))
    {
      ridge = g;
    }
    else if (notLower(before))
    {
      ridge = before;
    }
    else if (candidate(wrapDirection(g + 1)))
    {
      ridge = wrapDirection(g + 1);
    }
    else if (candidate(wrapDirection(g - 2)))
    {
      ridge = wrapDirection(g - 2);
    }

    if (top)
    {
      h = level;
    }
    else if (ridge >= 0)
    {
      // Stay high along the segment from this centre to the raised neighbour's centre. The segment
      // is taken from the two points as they are in single precision (the end point less the
      // centre), which differs from the exact offset in its last bits away from the map's origin.
      const engine::Vector2F end(centre.x + kNeighbourOffsets[ridge].x,
                                 centre.y + kNeighbourOffsets[ridge].y);
      const engine::Vector2F edge = minus(end, centre);
      const float t = std::clamp(edge.dotWith(fromCentre) / edge.dotWith(edge), 0.0f, 1.0f);
      const engine::Vector2F nearest(centre.x + t * edge.x, centre.y + t * edge.y);
      const float d1 = point.distanceBetween(nearest);
      const float d2 = end.distanceBetween(nearest);
      const float halfWidth = 0.3333f + 0.24405026f * halfSine((d2 - kHalfStep) / kHalfStep);
      h = level - d1 / halfWidth;
    }
    else
    {
      // A cone that reaches the level below at the edge midpoints.
      h = level - fromCentre.euclideanLength() * 1.1547005f * 1.5f;
    }
  }
  if (h < below)
  {
    h = below;
  }
  return hillHeight_ * (below + halfSine(h - below));
}

} // namespace staticmodel
