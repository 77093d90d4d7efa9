// An axis-aligned rectangle: origin (x, y) and size; spans x .. x + width and y .. y + height.
// A negative size is kept as given, not normalised.
#pragma once

#include "engine/foundation/Extent2F.h"
#include "engine/foundation/Vector2F.h"

#include <algorithm>

namespace engine
{

struct Box2F
{
  Vector2F origin;
  Extent2F size;

  constexpr Box2F() = default;
  constexpr Box2F(float x, float y, float width, float height) : origin(x, y), size(width, height) {}
  constexpr Box2F(const Vector2F& originValue, const Extent2F& sizeValue)
      : origin(originValue), size(sizeValue)
  {
  }

  void assign(float x, float y, float width, float height)
  {
    origin = Vector2F(x, y);
    size = Extent2F(width, height);
  }

  float leftEdge() const { return origin.x; }
  float rightEdge() const { return origin.x + size.width; }
  float bottomEdge() const { return origin.y; }
  float topEdge() const { return origin.y + size.height; }

  // Edges count as inside. False for every point when the width or height is negative, and
  // for NaN coordinates.
  bool holdsPoint(const Vector2F& p) const
  {
    return leftEdge() <= p.x && p.x <= rightEdge() && bottomEdge() <= p.y && p.y <= topEdge();
  }

  bool nearlyEqual(const Box2F& other) const
  {
    return origin.nearlyEqual(other.origin) && size.nearlyEqual(other.size);
  }
};

namespace detail
{

// The smallest axis-aligned box holding four mapped corners.
inline Box2F boundsOfCorners(const Vector2F (&corners)[4])
{
  float minX = corners[0].x;
  float maxX = corners[0].x;
  float minY = corners[0].y;
  float maxY = corners[0].y;
  for (const Vector2F& corner : corners)
  {
    minX = std::min(minX, corner.x);
    maxX = std::max(maxX, corner.x);
    minY = std::min(minY, corner.y);
    maxY = std::max(maxY, corner.y);
  }
  return Box2F(minX, minY, maxX - minX, maxY - minY);
}

} // namespace detail
} // namespace engine
