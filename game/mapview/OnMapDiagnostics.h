#pragma once
// Coloured diagnostic line segments over the battle map, given in map units (hexes) and drawn in the
// map node's units. The battle screen redraws them once per frame when they changed. The most recent
// one made is reachable program-wide (current), for code that holds no reference to it.

#include "engine/foundation/Colour.h"
#include "engine/foundation/Vector2F.h"

#include <vector>

namespace engine
{
class DrawNode;
class Node;
} // namespace engine
namespace staticmodel
{
class Mod;
}

namespace z2d::utils
{

class OnMapDiagnostics
{
public:
  struct Segment
  {
    engine::Vector2F from;
    engine::Vector2F to;
    engine::Color4F colour;
  };

  OnMapDiagnostics(engine::Node& parent, const staticmodel::Mod& mod);
  ~OnMapDiagnostics();
  OnMapDiagnostics(const OnMapDiagnostics&) = delete;
  OnMapDiagnostics& operator=(const OnMapDiagnostics&) = delete;

  // The object made last and not yet destroyed; null without one.
  static OnMapDiagnostics* current();

  // The colour of segments added from now on.
  void assignColour(const engine::Color4F& colour) { colour_ = colour; }
  // Adds a segment in the current colour; drawn at the next redraw.
  void addSegment(const engine::Vector2F& from, const engine::Vector2F& to);
  // Removes every segment; the next redraw empties the drawing.
  void clearSegments();
  // Draws the segments again when they changed since the last redraw.
  void redraw();

  const std::vector<Segment>& segments() const { return segments_; }
  engine::DrawNode* drawing() const { return drawing_; }

private:
  const staticmodel::Mod& mod_;
  engine::Node& parent_;
  engine::DrawNode* drawing_ = nullptr;
  engine::Color4F colour_{0.0f, 0.0f, 0.0f, 0.0f};
  std::vector<Segment> segments_;
  bool dirty_ = false;
};

} // namespace z2d::utils
