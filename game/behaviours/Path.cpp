/*
 * Turns a list of hexes into a chain of straight lines and circular arcs, and lets a walker find
 * its place on the chain and move along it. The constructors append pieces to items_ in travel
 * order; finish then fills the running distances and the stopping point. A caller first gets a
 * piece index and a point on that piece from nearestPoint, then hands both to advance or retreat,
 * which carry the unspent distance from piece to piece. The geometry of a single piece is left to
 * PathLine and PathArc.
 */
#include "game/behaviours/Path.h"

#include "game/core/log/Logger.h"
#include "game/staticmodel/Hex.h"
#include "game/staticmodel/World.h"

#include <algorithm>
#include <cmath>

namespace behaviours
{

namespace
{

using engine::Vector2F;

// Compared with the cross product of two unit vectors, which is the sine of the turn; at so small
// an angle sine and radians are nearly equal.
constexpr float kStraightCross = 0.08726646f; // 5 degrees
constexpr float kSixty = 1.0471976f;
constexpr float kHundredTwenty = 2.0943952f;
constexpr float kThirty = 0.5235988f;
constexpr float kHalfPi = 1.5707964f;
// Hex centres next to each other lie this far apart; the arc of a 60-degree turn is centred on the
// hex next to both hexes of the step, which puts the side midpoints at distance 1 from it.
constexpr float kHexSpacing = 1.1547005f;
// Two thirds is the distance from a hex centre to its corners at this spacing. The arc of a
// 120-degree turn is centred on the corner shared by its three hexes and has radius 1/3.
constexpr float kTightArcOffset = 0.6666667f;

Vector2F add(const Vector2F& a, const Vector2F& b)
{
  return Vector2F(a.x + b.x, a.y + b.y);
}
Vector2F sub(const Vector2F& a, const Vector2F& b)
{
  return Vector2F(a.x - b.x, a.y - b.y);
}
Vector2F scale(const Vector2F& a, float s)
{
  return Vector2F(a.x * s, a.y * s);
}
Vector2F midpoint(const Vector2F& a, const Vector2F& b)
{
  return Vector2F((a.x + b.x) / 2.0f, (a.y + b.y) / 2.0f);
}
Vector2F unitTowards(const Vector2F& from, const Vector2F& to)
{
  return sub(to, from).unitCopy();
}
// The angle between two vectors; the cosine is kept in range so that rounding gives no NaN.
float angleBetween(const Vector2F& a, const Vector2F& b)
{
  // The result has no sign and runs from 0 to pi, so the arc lengths built on it hold only for
  // arcs of up to half a circle.
  const float cosine = a.unitCopy().dotWith(b.unitCopy());
  return std::acos(std::clamp(cosine, -1.0f, 1.0f));
}
Vector2F direction(float angle)
{
  return Vector2F(std::cos(angle), std::sin(angle));
}

} // namespace

PathLine::PathLine(const Vector2F& start, const Vector2F& end)
    : start_(start), end_(end), length_(start.distanceBetween(end))
{
}

Vector2F PathLine::nearestPoint(const Vector2F& p, float& clamped, float& raw) const
{
  const Vector2F along = sub(end_, start_);
  const float squared = along.dotWith(along);
  // A raw value outside 0..1 means that p lies beyond an end. From (0, 0) to (4, 0), the point (5,
  // 3) gives raw 1.25, clamped 1 and the result (4, 0). A line of no length gives 0, hence its
  // start.
  raw = squared > 0.0f ? sub(p, start_).dotWith(along) / squared : 0.0f;
  clamped = std::clamp(raw, 0.0f, 1.0f);
  return add(start_, scale(along, clamped));
}

Vector2F PathLine::nearestPoint(const Vector2F& p) const
{
  float clamped = 0.0f;
  float raw = 0.0f;
  return nearestPoint(p, clamped, raw);
}

float PathLine::distanceFromStart(const Vector2F& q) const
{
  return start_.distanceBetween(q);
}

float PathLine::distanceToEnd(const Vector2F& q) const
{
  return q.distanceBetween(end_);
}

Vector2F PathLine::pointAfter(const Vector2F& q, Vector2F& heading, float d) const
{
  heading = unitTowards(start_, end_);
  return add(q, scale(heading, d));
}

PathArc::PathArc(const Vector2F& start, const Vector2F& end, const Vector2F& centre, bool counterClockwise)
    : start_(start), end_(end), centre_(centre), counterClockwise_(counterClockwise),
      radius_(end.distanceBetween(centre))
{
  length_ = radius_ * angleBetween(sub(start, centre), sub(end, centre));
}

Vector2F PathArc::nearestPoint(const Vector2F& p) const
{
  // The ends are swapped for a counter-clockwise arc so that the arc always runs clockwise from x
  // to y; the side test below depends on that order.
  const Vector2F& x = counterClockwise_ ? end_ : start_;
  const Vector2F& y = counterClockwise_ ? start_ : end_;
  const Vector2F offset = sub(p, centre_);
  const float distance = offset.euclideanLength();
  // The centre itself is equally near to every point of the arc: its start serves.
  const Vector2F projection = distance > 0.0f ? add(centre_, scale(offset, radius_ / distance)) : start_;
  const Vector2F chord = sub(y, x);
  // This normal points to the side of the chord away from the arc. A projection with a positive
  // product is therefore on the rest of the circle, and the nearer end is returned instead.
  const Vector2F outward(chord.y, -chord.x);
  if (outward.dotWith(sub(projection, x)) <= 0.0f)
  {
    return projection;
  }
  return p.distanceBetween(x) < p.distanceBetween(y) ? x : y;
}

float PathArc::distanceFromStart(const Vector2F& q) const
{
  return radius_ * angleBetween(sub(start_, centre_), sub(q, centre_));
}

float PathArc::distanceToEnd(const Vector2F& q) const
{
  return radius_ * angleBetween(sub(q, centre_), sub(end_, centre_));
}

Vector2F PathArc::pointAfter(const Vector2F& q, Vector2F& heading, float d) const
{
  const Vector2F offset = sub(q, centre_);
  // Distance becomes an angle: 0.5 along an arc of radius 1 turns by 0.5 radians. A negative d
  // turns back, but the heading still points in the direction of forward travel.
  const float turned = radius_ > 0.0f ? d / radius_ : 0.0f;
  const float angle = std::atan2(offset.y, offset.x) + (counterClockwise_ ? turned : -turned);
  heading = direction(angle + (counterClockwise_ ? kHalfPi : -kHalfPi));
  return add(centre_, scale(direction(angle), radius_));
}

Path::Path(const std::vector<int32_t>& hexes, int32_t lookHex, const staticmodel::World& world)
{
  const size_t n = hexes.size();
  if (n < 2)
  {
    return;
  }
  std::vector<Vector2F> centres;
  centres.reserve(n);
  for (int32_t index : hexes)
  {
    const staticmodel::Hex* hex = world.hexAt(index);
    if (hex == nullptr)
    {
      logger_log(LOG_LEVEL_WARNING, "Path: hex %d is not on the map", static_cast<int>(index));
      // No piece has been added yet, so one bad index gives an empty path and not a partial one.
      return;
    }
    centres.push_back(hex->getPosition());
  }
  const staticmodel::Hex* look = lookHex >= 0 ? world.hexAt(lookHex) : nullptr;

  Vector2F p = centres[0];
  Vector2F lookPoint;
  bool arcPending = false;
  for (size_t i = 0; i + 1 < n; ++i)
  {
    const Vector2F k = centres[i + 1];
    Vector2F next;
    if (i + 2 < n)
    {
      next = centres[i + 2];
    }
    else if (look == nullptr)
    {
      lookPoint = k;
      // Carrying the last step straight on makes the turn zero, so the final piece is a line that
      // ends in the last hex centre.
      next = add(k, sub(k, p));
    }
    else
    {
      const Vector2F q = look->getPosition();
      next = q;
      // A neighbour at 1.1547 takes the first form, a quarter of the way to it; a hex two steps
      // off in line takes an eighth of 2.3094. Both put the point about 0.289 from the last
      // centre.
      lookPoint = k.distanceBetween(q) <= 1.5f ? scale(add(scale(k, 3.0f), q), 0.25f)
                                               : scale(add(scale(k, 7.0f), q), 0.125f);
    }

    const Vector2F m1 = midpoint(p, k);
    const Vector2F m2 = midpoint(k, next);
    const Vector2F u = unitTowards(p, k);
    const Vector2F v = unitTowards(k, next);
    // Negative when the route bends counter-clockwise, since this is v cross u and not u cross v.
    const float cross = v.x * u.y - v.y * u.x;
    const float turn = std::acos(std::clamp(u.dotWith(v), -1.0f, 1.0f));

    // A full reversal has a sine of zero too, so it also lands here and runs to the hex centre
    // before the next step turns back.
    if (std::fabs(cross) < kStraightCross)
    {
      items_.push_back(std::make_unique<PathLine>(arcPending ? m1 : p, k));
      arcPending = false;
    }
    else
    {
      // A preceding arc already ended at m1, the middle of this step, so a line from p would cover
      // that half twice.
      if (!arcPending)
      {
        items_.push_back(std::make_unique<PathLine>(p, m1));
      }
      const bool left = cross < 0.0f;
      const float phi = std::atan2(u.y, u.x);
      if (std::fabs(turn - kSixty) < 0.5f)
      {
        const Vector2F centre = add(p, scale(direction(phi + (left ? kSixty : -kSixty)), kHexSpacing));
        items_.push_back(std::make_unique<PathArc>(m1, m2, centre, left));
        arcPending = true;
      }
      else if (std::fabs(turn - kHundredTwenty) < 0.5f)
      {
        const Vector2F centre = add(p, scale(direction(phi + (left ? kThirty : -kThirty)), kTightArcOffset));
        items_.push_back(std::make_unique<PathArc>(m1, m2, centre, left));
        arcPending = true;
      }
      else
      {
        arcPending = false;
      }
    }
    p = k;
  }
  finish(lookPoint);
}

Path::Path(const Vector2F& a, const Vector2F& b)
{
  items_.push_back(std::make_unique<PathLine>(a, b));
  finish(b);
}

void Path::finish(const Vector2F& lookPoint)
{
  startDistances_.clear();
  length_ = 0.0f;
  // The distances must be complete before nearestPoint is called, because it reads them. The total
  // counts the last piece in full, so with a look hex the stopping point can lie short of it.
  for (const auto& item : items_)
  {
    startDistances_.push_back(length_);
    length_ += item->length();
  }
  size_t item = 0;
  float along = 0.0f;
  endPoint_ = nearestPoint(lookPoint, item, along);
}

Vector2F Path::nearestPoint(const Vector2F& p, size_t& item, float& distanceAlong) const
{
  if (items_.empty())
  {
    return Vector2F();
  }
  size_t best = 0;
  Vector2F bestPoint = items_[0]->nearestPoint(p);
  float bestDistance = bestPoint.distanceBetween(p);
  for (size_t i = 1; i < items_.size(); ++i)
  {
    const Vector2F q = items_[i]->nearestPoint(p);
    const float distance = q.distanceBetween(p);
    if (distance < bestDistance)
    {
      best = i;
      bestPoint = q;
      bestDistance = distance;
    }
  }
  item = best;
  distanceAlong = startDistances_[best] + items_[best]->distanceFromStart(bestPoint);
  return bestPoint;
}

Vector2F Path::advance(size_t item, const Vector2F& point, float distance, Vector2F& heading) const
{
  if (items_.empty())
  {
    return point;
  }
  Vector2F q = point;
  float left = distance;
  for (size_t i = std::min(item, items_.size() - 1); i < items_.size(); ++i)
  {
    const float toEnd = items_[i]->distanceToEnd(q);
    // With 0.3 left on this piece, a walk of 0.5 spends 0.3 here and 0.2 on the next one. An exact
    // fit stays on this piece and takes its heading.
    if (left > toEnd)
    {
      left -= toEnd;
      q = items_[i]->endPoint();
      continue;
    }
    return items_[i]->pointAfter(q, heading, left);
  }
  const PathItem& last = *items_.back();
  // A walk of zero length is made only to obtain the heading at the end, along which the rest is
  // covered in a straight line.
  last.pointAfter(last.endPoint(), heading, 0.0f);
  return add(last.endPoint(), scale(heading, left));
}

Vector2F Path::retreat(size_t item, const Vector2F& point, float distance, Vector2F& heading) const
{
  if (items_.empty())
  {
    return point;
  }
  Vector2F q = point;
  float left = distance;
  // The test comes before the decrement, so the unsigned index visits piece 0 and stops without
  // wrapping round.
  for (size_t i = std::min(item, items_.size() - 1) + 1; i-- > 0;)
  {
    const float fromStart = items_[i]->distanceFromStart(q);
    if (left > fromStart)
    {
      left -= fromStart;
      q = items_[i]->startPoint();
      continue;
    }
    return items_[i]->pointAfter(q, heading, -left);
  }
  const PathItem& first = *items_.front();
  first.pointAfter(first.startPoint(), heading, 0.0f);
  return sub(first.startPoint(), scale(heading, left));
}

} // namespace behaviours
