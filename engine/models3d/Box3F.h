// The axis-aligned 3D box of the 3D side of the engine (mesh parts, sprites, particle colliders),
// and the plane record of a camera's view volume.
#pragma once

#include "engine/foundation/Matrix4F.h"
#include "engine/foundation/Vector3F.h"

#include <cstdint>

namespace engine
{

struct Box3F
{
  // The empty box runs from +99999 down to -99999, so that enclosing the first point or box makes
  // the box exactly that point or box. Nothing else marks a box as empty.
  static constexpr float EMPTY_EXTENT = 99999.0f;

  Vector3F minimum{EMPTY_EXTENT, EMPTY_EXTENT, EMPTY_EXTENT};
  Vector3F maximum{-EMPTY_EXTENT, -EMPTY_EXTENT, -EMPTY_EXTENT};

  Box3F() = default;
  // Copies both corners as given; nothing orders them.
  Box3F(const Vector3F& minimumCorner, const Vector3F& maximumCorner)
      : minimum(minimumCorner), maximum(maximumCorner)
  {
  }

  void assignBounds(const Vector3F& minimumCorner, const Vector3F& maximumCorner)
  {
    minimum = minimumCorner;
    maximum = maximumCorner;
  }
  void clearToEmpty() { *this = Box3F(); }

  // Corners 0-3 circle the face at maximum z, 4-7 the face at minimum z; corner 4 lies behind 3,
  // 5 behind 2, 6 behind 1 and 7 behind 0.
  void readCorners(Vector3F corners[8]) const;
  // Overlap on all three axes, touching faces included.
  bool overlaps(const Box3F& other) const;
  // Edges included.
  bool holdsPoint(const Vector3F& point) const;
  void enclose(const Box3F& other);
  void enclosePoint(const Vector3F& point);
  // A count of 0 or less changes nothing.
  void enclosePoints(const Vector3F* points, std::int32_t count);
  // The box of the eight corners mapped as points (w = 1, not divided out).
  void applyMatrix(const Matrix4F& matrix);
};

struct Plane3F
{
  Vector3F normal{0.0f, 0.0f, 1.0f};
  float distance = 0.0f;
};

} // namespace engine
