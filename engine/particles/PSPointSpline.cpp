/*
 * Turns control points into a smooth curve by giving each point a tangent and blending two
 * neighbours with a cubic. Appending stores points and, by default, refreshes the tangents;
 * evaluation picks a segment from the curve fraction, then combines its points and tangents
 * through the constant basis. With the automatic mode off, recomputeTangents has to be called
 * after the points change.
 */
#include "engine/particles/PSPointSpline.h"

#include "engine/foundation/Vector4F.h"

namespace engine
{

namespace
{

Vector3F splineHalfDifference(const Vector3F& a, const Vector3F& b)
{
  return Vector3F(0.5f * (a.x - b.x), 0.5f * (a.y - b.y), 0.5f * (a.z - b.z));
}

} // namespace

PSPointSpline::PSPointSpline()
{
  const float hermite[16] = {2.0f, -2.0f, 1.0f, 1.0f, -3.0f, 3.0f, -2.0f, -1.0f,
                             0.0f, 0.0f,  1.0f, 0.0f, 1.0f,  0.0f, 0.0f,  0.0f};
  for (int i = 0; i < 16; ++i)
  {
    // Each group of four holds the weights of start, end, start tangent and end tangent for one
    // power of t, cubes first.
    basis.m[i] = hermite[i];
  }
}

void PSPointSpline::appendPoint(const Vector3F& point)
{
  points.push_back(point);
  if (automaticTangents)
  {
    recomputeTangents();
  }
}

void PSPointSpline::recomputeTangents()
{
  const std::size_t n = points.size();
  if (n < 2)
  {
    return;
  }
  const Vector3F& first = points.front();
  const Vector3F& last = points.back();
  const bool closed = first.x == last.x && first.y == last.y && first.z == last.z;
  tangents.resize(n);
  tangents[0] =
      closed ? splineHalfDifference(points[1], points[n - 2]) : splineHalfDifference(points[1], points[0]);
  for (std::size_t i = 1; i + 1 < n; ++i)
  {
    tangents[i] = splineHalfDifference(points[i + 1], points[i - 1]);
  }
  tangents[n - 1] = closed ? tangents[0] : splineHalfDifference(points[n - 1], points[n - 2]);
}

Vector3F PSPointSpline::evaluateSegment(std::uint32_t index, float t) const
{
  // The last point has no successor; t = 1 in evaluate ends up here.
  if (index + 1 == points.size() || t == 0.0f)
  {
    return points[index];
  }
  if (t == 1.0f)
  {
    return points[index + 1];
  }
  const Vector3F& p0 = points[index];
  const Vector3F& p1 = points[index + 1];
  // Tangents are missing only when automatic tangents were switched off and never computed.
  const Vector3F none;
  const Vector3F& t0 = index + 1 < tangents.size() ? tangents[index] : none;
  const Vector3F& t1 = index + 1 < tangents.size() ? tangents[index + 1] : none;
  Matrix4F columns;
  const float values[16] = {p0.x, p0.y, p0.z, 1.0f, p1.x, p1.y, p1.z, 1.0f,
                            t0.x, t0.y, t0.z, 1.0f, t1.x, t1.y, t1.z, 1.0f};
  for (int i = 0; i < 16; ++i)
  {
    columns.m[i] = values[i];
  }
  columns.postMultiply(basis);
  Vector4F powers(t * t * t, t * t, t, 1.0f);
  columns.transformInPlace(powers);
  return Vector3F(powers.x, powers.y, powers.z);
}

Vector3F PSPointSpline::evaluate(float t) const
{
  // Segments get equal shares of t whatever their length: five points at 0.6 give s = 2.4, segment
  // 2 at 0.4.
  const float s = t * static_cast<float>(points.size() - 1);
  const auto index = static_cast<std::uint32_t>(s);
  return evaluateSegment(index, s - static_cast<float>(index));
}

void PSPointSpline::clearPoints()
{
  points.clear();
  tangents.clear();
}

} // namespace engine
