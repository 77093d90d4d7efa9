/*
 * Computes the values of the four attribute kinds and copies their settings. A curved attribute
 * needs its points added, its interpolation chosen and then processControlPoints called before it
 * is sampled, because both ways of sampling rely on what that call prepares. Each clone makes a
 * default object of its own class and fills it through copyInto, whose check of the kind guards
 * the cast to the concrete class.
 */
#include "engine/particles/PSDynamicAttribute.h"

#include <algorithm>
#include <cmath>
#include <new>

namespace engine
{

namespace
{

// The new object has the source's kind, so copyInto accepts it. Settings that copyInto leaves out
// are therefore missing from clones too.
template <typename T> PSDynamicAttribute* psAttributeCloneOf(const T& source)
{
  T* copy = new (std::nothrow) T();
  if (copy != nullptr)
  {
    source.copyInto(copy);
  }
  return copy;
}

} // namespace

void PSDynamicAttributeFixed::copyInto(PSDynamicAttribute* target) const
{
  if (target == nullptr || target->readKind() != Fixed)
  {
    return;
  }
  static_cast<PSDynamicAttributeFixed*>(target)->value = value;
}

PSDynamicAttribute* PSDynamicAttributeFixed::clone() const
{
  return psAttributeCloneOf(*this);
}

float PSDynamicAttributeRandom::valueAt(float x)
{
  (void)x;
  // Bounds of 2 and 5 with a draw of 0.25 give 2.75; swapped, they give 4.25, still between the
  // two.
  return minimum + (maximum - minimum) * psUnitDraw(randomSource);
}

void PSDynamicAttributeRandom::copyInto(PSDynamicAttribute* target) const
{
  if (target == nullptr || target->readKind() != Random)
  {
    return;
  }
  auto* random = static_cast<PSDynamicAttributeRandom*>(target);
  random->minimum = minimum;
  random->maximum = maximum;
  random->randomSource = randomSource;
}

PSDynamicAttribute* PSDynamicAttributeRandom::clone() const
{
  return psAttributeCloneOf(*this);
}

void PSDynamicAttributeCurved::processControlPoints()
{
  if (controlPoints.empty())
  {
    return;
  }
  // A stable sort keeps points of equal time in the order they were added, which lets a curve jump
  // at that time.
  std::stable_sort(controlPoints.begin(), controlPoints.end(),
                   [](const Vector2F& a, const Vector2F& b) { return a.x < b.x; });
  range = controlPoints.back().x - controlPoints.front().x;
  // The spline is filled only under this interpolation, so after switching to Spline the points
  // must be processed again.
  if (interpolation == Spline)
  {
    spline.clearPoints();
    for (const Vector2F& point : controlPoints)
    {
      spline.appendPoint(Vector3F(point.x, point.y, 0.0f));
    }
  }
}

float PSDynamicAttributeCurved::linearValueAt(float x) const
{
  if (controlPoints.empty())
  {
    return 0.0f;
  }
  // Relies on sorted points. An x at or past the last time, or one that is not a number, finds no
  // later point and takes the last value.
  const auto later = std::find_if(controlPoints.begin(), controlPoints.end(),
                                  [x](const Vector2F& point) { return point.x > x; });
  if (later == controlPoints.end())
  {
    return controlPoints.back().y;
  }
  std::size_t k = static_cast<std::size_t>(later - controlPoints.begin());
  if (k == 0)
  {
    if (controlPoints.size() == 1)
    {
      return controlPoints.front().y;
    }
    // An x before the first time extends the first segment backwards instead of holding its value:
    // points (0, 1) and (1, 3) give 0 at x = -0.5.
    k = 1;
  }
  const Vector2F& a = controlPoints[k - 1];
  const Vector2F& b = controlPoints[k];
  return a.y + (b.y - a.y) * (x - a.x) / (b.x - a.x);
}

float PSDynamicAttributeCurved::valueAt(float x)
{
  switch (interpolation)
  {
  case Spline:
  {
    if (spline.readPointCount() == 0)
    {
      return 0.0f;
    }
    // Points of one time (range 0) and inputs before 0 would leave the curve's parameter range.
    float t = range > 0.0f ? x / range : 1.0f;
    // std::clamp passes a not-a-number value through, so it has to be caught first.
    t = std::isnan(t) ? 0.0f : std::clamp(t, 0.0f, 1.0f);
    return spline.evaluate(t).y;
  }
  case Linear:
    return linearValueAt(x);
  }
  return 0.0f;
}

void PSDynamicAttributeCurved::copyInto(PSDynamicAttribute* target) const
{
  // A copy into itself would append its own points to itself.
  if (target == nullptr || target == this || target->readKind() != Curved)
  {
    return;
  }
  auto* curved = static_cast<PSDynamicAttributeCurved*>(target);
  curved->interpolation = interpolation;
  curved->spline = spline;
  curved->range = range;
  // Points are added to those the target already holds, and processControlPoints then sorts the
  // merged list and measures it again. A fresh clone starts empty and so ends with the source's
  // points alone.
  for (const Vector2F& point : controlPoints)
  {
    curved->controlPoints.push_back(point);
  }
  curved->processControlPoints();
}

PSDynamicAttribute* PSDynamicAttributeCurved::clone() const
{
  return psAttributeCloneOf(*this);
}

float PSDynamicAttributeOscillate::valueAt(float x)
{
  // frequency counts whole waves per unit of x, while phase is added in radians. A frequency of 2
  // at x = 0.125 with no phase is a quarter wave, where the sine is 1 and a Sine attribute gives
  // base + amplitude.
  const float cycles = frequency * x;
  const double angle = 2.0 * 3.141592653589793 * static_cast<double>(cycles) + static_cast<double>(phase);
  const double s = std::sin(angle);
  switch (waveType)
  {
  case Sine:
    return static_cast<float>(static_cast<double>(base) + static_cast<double>(amplitude) * s);
  case Square:
  {
    float narrowed = static_cast<float>(s);
    if (std::fabs(narrowed) < 0.00001f)
    {
      narrowed = narrowed > 0.0f ? 1.0f : -1.0f;
    }
    return base + amplitude * narrowed;
  }
  // assignWaveType accepts any integer; an unknown type gives 0, without the base.
  default:
    return 0.0f;
  }
}

void PSDynamicAttributeOscillate::copyInto(PSDynamicAttribute* target) const
{
  if (target == nullptr || target->readKind() != Oscillate)
  {
    return;
  }
  auto* oscillate = static_cast<PSDynamicAttributeOscillate*>(target);
  oscillate->waveType = waveType;
  oscillate->frequency = frequency;
  oscillate->phase = phase;
  oscillate->base = base;
  oscillate->amplitude = amplitude;
}

PSDynamicAttribute* PSDynamicAttributeOscillate::clone() const
{
  return psAttributeCloneOf(*this);
}

} // namespace engine
