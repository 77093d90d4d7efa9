// A smooth curve through 3D control points (cubic Hermite segments with tangents taken from the
// neighbouring points), for value curves over time, path followers and beams.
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

  // Appends a control point; with the automatic flag set every tangent is recomputed.
  void appendPoint(const Vector3F& point);
  void recomputeTangents();
  // The point at the fraction t (0 to 1) of the whole curve. The curve must have a point.
  Vector3F evaluate(float t) const;
  // The point at the fraction t between control points index and index + 1.
  Vector3F evaluateSegment(std::uint32_t index, float t) const;
  const Vector3F& readPoint(std::uint16_t index) const { return points[index]; }
  std::uint16_t readPointCount() const { return static_cast<std::uint16_t>(points.size()); }
  // Removes points and tangents; the flag and the basis stay.
  void clearPoints();

  bool readAutomatic() const { return automatic; }
  void assignAutomatic(bool on) { automatic = on; }
  const std::vector<Vector3F>& readTangents() const { return tangents; }

private:
  bool automatic = true;
  std::vector<Vector3F> points;
  std::vector<Vector3F> tangents;
  Matrix4F basis;
};

} // namespace engine
