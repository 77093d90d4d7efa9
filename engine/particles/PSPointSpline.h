// A smooth curve through 3D control points (cubic Hermite segments with automatic tangents): value
// curves of dynamic attributes, path followers and beams.
#pragma once

#include "engine/foundation/Matrix4F.h"
#include "engine/foundation/Vector3F.h"

#include <cstdint>
#include <vector>

namespace engine
{

class PSPointSpline
{
public:
  PSPointSpline();

  // Appends a point and, with automatic tangents, recomputes every tangent.
  void appendPoint(const Vector3F& point);
  void recomputeTangents();
  // The point at the fraction t (0 to 1) of the whole curve; callers keep t in range and never
  // evaluate a spline without points.
  Vector3F evaluate(float t) const;
  Vector3F evaluateSegment(std::uint32_t index, float t) const;
  const Vector3F& readPoint(std::uint32_t index) const { return points[index]; }
  std::uint16_t readPointCount() const { return static_cast<std::uint16_t>(points.size()); }
  const std::vector<Vector3F>& readTangents() const { return tangents; }
  void clearPoints();

  bool automaticTangents = true;

private:
  std::vector<Vector3F> points;
  std::vector<Vector3F> tangents;
  Matrix4F basis;
};

} // namespace engine
