/*
 * Interpolates between control points with cubic Hermite polynomials. A fraction of the whole
 * curve is mapped to one segment, whose two points and two tangents are then blended through the
 * basis matrix. With the automatic flag off, recomputeTangents must run after the last append,
 * because both tangents of a segment are read unchecked.
 */
#include "engine/particles/script/PSPointSpline.h"

namespace engine
{

PSPointSpline::PSPointSpline()
{
  // Each group of four weighs p0, p1, t0, t1 for one power of t, highest first: t cubed gets 2*p0
  // - 2*p1 + t0 + t1.
  static constexpr float hermite[16] = {2, -2, 1, 1, -3, 3, -2, -1, 0, 0, 1, 0, 1, 0, 0, 0};
  for (int i = 0; i < 16; ++i)
    basis.m[i] = hermite[i];
}

void PSPointSpline::appendPoint(const Vector3F& point)
{
  points.push_back(point);
  if (automatic)
    recomputeTangents();
}

void PSPointSpline::recomputeTangents()
{
  const std::size_t n = points.size();
  if (n < 2)
    return;
  const auto half = [](const Vector3F& a, const Vector3F& b) {
    return Vector3F(0.5f * (a.x - b.x), 0.5f * (a.y - b.y), 0.5f * (a.z - b.z));
  };
  const Vector3F& first = points.front();
  const Vector3F& last = points.back();
  const bool closed = first.x == last.x && first.y == last.y && first.z == last.z;
  tangents.resize(n);
  // A closed curve repeats its first point at the end, so the neighbour before it is points[n -
  // 2]. Open x values 0, 2, 6 give tangents 1, 3, 2.
  tangents[0] = closed ? half(points[1], points[n - 2]) : half(points[1], points[0]);
  for (std::size_t i = 1; i + 1 < n; ++i)
    tangents[i] = half(points[i + 1], points[i - 1]);
  tangents[n - 1] = closed ? tangents[0] : half(points[n - 1], points[n - 2]);
}

Vector3F PSPointSpline::evaluate(float t) const
{
  // With 5 points, t = 0.6 gives s = 2.4: segment 2, fraction 0.4.
  const float s = t * static_cast<float>(points.size() - 1);
  const auto index = static_cast<std::uint32_t>(s);
  return evaluateSegment(index, s - static_cast<float>(index));
}

Vector3F PSPointSpline::evaluateSegment(std::uint32_t index, float t) const
{
  // At t = 1 evaluate passes the last index, which has no point after it to read.
  if (index + 1 == points.size() || t == 0.0f)
    return points[index];
  if (t == 1.0f)
    return points[index + 1];

  const Vector3F& p0 = points[index];
  const Vector3F& p1 = points[index + 1];
  const Vector3F& t0 = tangents[index];
  const Vector3F& t1 = tangents[index + 1];
  Matrix4F geometry;
  const float columns[16] = {p0.x, p0.y, p0.z, 1.0f, p1.x, p1.y, p1.z, 1.0f,
                             t0.x, t0.y, t0.z, 1.0f, t1.x, t1.y, t1.z, 1.0f};
  for (int i = 0; i < 16; ++i)
    geometry.m[i] = columns[i];
  geometry.postMultiply(basis);
  const float t2 = t * t;
  Vector4F result;
  geometry.transformVector4(Vector4F(t2 * t, t2, t, 1.0f), result);
  return Vector3F(result.x, result.y, result.z);
}

void PSPointSpline::clearPoints()
{
  points.clear();
  tangents.clear();
}

} // namespace engine
