#pragma once
// Where the combat analysis's panels stand on the battle screen: beside their units where that leaves
// the overlay's bars, panels and buttons uncovered, else at the nearest place inside the window that
// does.

#include "engine/foundation/Extent2F.h"
#include "engine/foundation/Vector2F.h"

#include <vector>

namespace engine
{
class Node;
}

namespace gameui
{

// A box in the overlay root's points: left, bottom, right, top.
struct AnalysisBox
{
  float left = 0.0f;
  float bottom = 0.0f;
  float right = 0.0f;
  float top = 0.0f;

  bool overlaps(const AnalysisBox& other) const;
  bool inside(const AnalysisBox& other) const;
};

// The part of an overlay of this size a panel may stand in: the whole of it less a narrow margin, so
// that no panel is pressed against the window's edge.
AnalysisBox windowArea(const engine::Extent2F& size);

// The boxes, in root's points, of what the shown overlay draws: panels with a backdrop, images,
// sprites, texts and buttons; the skipped nodes and everything under them are left out, and so is a
// node lying wholly on a panel already taken.
std::vector<AnalysisBox> overlayDrawnBoxes(const engine::Node& root,
                                           const std::vector<const engine::Node*>& skip);

// The lower-left corner for a panel of this size: the preferred one when the panel there lies inside
// the area and clear of the obstacles, else the nearest corner that does (the candidates stand on the
// area's edges and beside the obstacles). The soft obstacles are kept clear of when possible; when
// nothing fits, the preferred corner is only kept inside the area.
engine::Vector2F clearPlace(const engine::Vector2F& preferred, const engine::Extent2F& size,
                            const AnalysisBox& area, const std::vector<AnalysisBox>& obstacles,
                            const std::vector<AnalysisBox>& softObstacles);

} // namespace gameui
