#pragma once
// Routes as smooth curves: a hex sequence becomes straight pieces and circular arcs through the hex
// centres and the midpoints of the hex sides crossed, and units walk along such a curve. Points lie
// on the map plane in map units.

#include "engine/foundation/Vector2F.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

namespace staticmodel
{
class World;
}

namespace behaviours
{

// One piece of a path. Points handed to the distance and walking operations lie on the piece.
class PathItem
{
public:
  virtual ~PathItem() = default;

  virtual engine::Vector2F startPoint() const = 0;
  virtual engine::Vector2F endPoint() const = 0;
  virtual float length() const = 0;
  // The point of the piece nearest to p.
  virtual engine::Vector2F nearestPoint(const engine::Vector2F& p) const = 0;
  // The length of the piece from its start to q, and from q to its end.
  virtual float distanceFromStart(const engine::Vector2F& q) const = 0;
  virtual float distanceToEnd(const engine::Vector2F& q) const = 0;
  // The point reached from q by going d along the piece (backwards for a negative d), and the unit
  // heading of travel there.
  virtual engine::Vector2F pointAfter(const engine::Vector2F& q, engine::Vector2F& heading,
                                      float d) const = 0;

protected:
  PathItem() = default;
};

class PathLine : public PathItem
{
public:
  PathLine(const engine::Vector2F& start, const engine::Vector2F& end);

  engine::Vector2F startPoint() const override { return start_; }
  engine::Vector2F endPoint() const override { return end_; }
  float length() const override { return length_; }
  engine::Vector2F nearestPoint(const engine::Vector2F& p) const override;
  // Also gives the line parameter of the projection, clamped to 0..1 and raw.
  engine::Vector2F nearestPoint(const engine::Vector2F& p, float& clamped, float& raw) const;
  float distanceFromStart(const engine::Vector2F& q) const override;
  float distanceToEnd(const engine::Vector2F& q) const override;
  engine::Vector2F pointAfter(const engine::Vector2F& q, engine::Vector2F& heading, float d) const override;

private:
  engine::Vector2F start_;
  engine::Vector2F end_;
  float length_;
};

class PathArc : public PathItem
{
public:
  // An arc about the centre from start to end, turning counter-clockwise or clockwise; its radius is
  // the end's distance from the centre.
  PathArc(const engine::Vector2F& start, const engine::Vector2F& end, const engine::Vector2F& centre,
          bool counterClockwise);

  engine::Vector2F startPoint() const override { return start_; }
  engine::Vector2F endPoint() const override { return end_; }
  float length() const override { return length_; }
  engine::Vector2F nearestPoint(const engine::Vector2F& p) const override;
  float distanceFromStart(const engine::Vector2F& q) const override;
  float distanceToEnd(const engine::Vector2F& q) const override;
  engine::Vector2F pointAfter(const engine::Vector2F& q, engine::Vector2F& heading, float d) const override;

  const engine::Vector2F& centre() const { return centre_; }
  float radius() const { return radius_; }
  bool counterClockwise() const { return counterClockwise_; }

private:
  engine::Vector2F start_;
  engine::Vector2F end_;
  float length_;
  engine::Vector2F centre_;
  bool counterClockwise_;
  float radius_;
};

class Path
{
public:
  Path() = default;
  // The curve through a sequence of hex indexes; fewer than two hexes (or an index that is not on
  // the map) give an empty path. A look hex (-1 for none) bends the end of the path towards a hex
  // that the unit will face or attack.
  Path(const std::vector<int32_t>& hexes, int32_t lookHex, const staticmodel::World& world);
  // One straight piece from a to b.
  Path(const engine::Vector2F& a, const engine::Vector2F& b);

  const std::vector<std::unique_ptr<PathItem>>& items() const { return items_; }
  // For each piece, the path length before it.
  const std::vector<float>& startDistances() const { return startDistances_; }
  // Where a unit following the path stops.
  const engine::Vector2F& endPoint() const { return endPoint_; }
  float length() const { return length_; }

  // The point of the path nearest to p, with the index of its piece and its distance from the
  // path's start (the first piece wins on equal distances). An empty path gives (0, 0) and leaves
  // the out values as they are.
  engine::Vector2F nearestPoint(const engine::Vector2F& p, size_t& item, float& distanceAlong) const;
  // Walks from a point on piece `item` forward (advance) or back (retreat) by the distance, going
  // on straight past the path's end or start; also gives the heading of travel there.
  engine::Vector2F advance(size_t item, const engine::Vector2F& point, float distance,
                           engine::Vector2F& heading) const;
  engine::Vector2F retreat(size_t item, const engine::Vector2F& point, float distance,
                           engine::Vector2F& heading) const;

private:
  void finish(const engine::Vector2F& lookPoint);

  std::vector<std::unique_ptr<PathItem>> items_;
  std::vector<float> startDistances_;
  engine::Vector2F endPoint_;
  float length_ = 0.0f;
};

} // namespace behaviours
