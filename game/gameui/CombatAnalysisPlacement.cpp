/*
 * Finds room for a panel on a crowded overlay. overlayDrawnBoxes() walks the node tree and gathers
 * the boxes of what is painted there; clearPlace() takes these as obstacles and tries corners
 * beside them, nearest to the wanted place first in rank. Both work in the points of the overlay's
 * root, so the panel size, area and obstacles handed in must be in those points too. Neither keeps
 * any state between calls.
 */
#include "game/gameui/CombatAnalysisPlacement.h"

#include "engine/scene/Node.h"
#include "engine/scene/Sprite.h"
#include "engine/widgets/Button.h"
#include "engine/widgets/ImageView.h"
#include "engine/widgets/Layout.h"
#include "engine/widgets/Text.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace gameui
{

namespace
{

// The room left between a placed panel and what it keeps clear of.
constexpr float kPlacementGap = 4.0f;

// Tells whether the node itself covers anything. An empty text or a layout without a visible
// backdrop doesn't count, but its children are still visited by overlayDrawnBoxes().
bool paintsArea(const engine::Node& node)
{
  if (dynamic_cast<const engine::ui::ImageView*>(&node) != nullptr ||
      dynamic_cast<const engine::ui::Button*>(&node) != nullptr ||
      dynamic_cast<const engine::Sprite*>(&node) != nullptr)
  {
    return true;
  }
  if (const auto* text = dynamic_cast<const engine::ui::Text*>(&node))
  {
    return !text->currentText().empty();
  }
  const auto* layout = dynamic_cast<const engine::ui::Layout*>(&node);
  return layout != nullptr && ((layout->backdropFillKind() != engine::ui::Layout::BackdropFillKind::None &&
                                layout->backdropOpacity() > 0) ||
                               !layout->backdropImageName().empty());
}

// Carries two opposite corners through world points into the root's. A mirrored node swaps them,
// so they are sorted: (100, 50) and (60, 90) give left 60, bottom 50, right 100, top 90.
AnalysisBox boxIn(const engine::Node& root, const engine::Node& node)
{
  const engine::Extent2F size = node.readContentExtent();
  const engine::Vector2F a = root.mapWorldToLocal(node.mapLocalToWorld(engine::Vector2F(0.0f, 0.0f)));
  const engine::Vector2F b =
      root.mapWorldToLocal(node.mapLocalToWorld(engine::Vector2F(size.width, size.height)));
  return {std::min(a.x, b.x), std::min(a.y, b.y), std::max(a.x, b.x), std::max(a.y, b.y)};
}

// A null soft list means that the soft obstacles are ignored, as in the second pass of
// clearPlace().
bool fits(const AnalysisBox& box, const AnalysisBox& area, const std::vector<AnalysisBox>& obstacles,
          const std::vector<AnalysisBox>* soft)
{
  if (!box.inside(area))
  {
    return false;
  }
  const auto hits = [&box](const AnalysisBox& other) { return box.overlaps(other); };
  return std::none_of(obstacles.begin(), obstacles.end(), hits) &&
         (soft == nullptr || std::none_of(soft->begin(), soft->end(), hits));
}

} // namespace

// Boxes must share more than half a point both ways. 0 to 100 and 99.7 to 150 share 0.3 and count
// as apart, so rounding doesn't make neighbours collide.
bool AnalysisBox::overlaps(const AnalysisBox& other) const
{
  return std::min(right, other.right) - std::max(left, other.left) > 0.5f &&
         std::min(top, other.top) - std::max(bottom, other.bottom) > 0.5f;
}

bool AnalysisBox::inside(const AnalysisBox& other) const
{
  return left >= other.left - 0.5f && bottom >= other.bottom - 0.5f && right <= other.right + 0.5f &&
         top <= other.top + 0.5f;
}

// An overlay of 800 by 600 gives 4, 4, 796, 596.
AnalysisBox windowArea(const engine::Extent2F& size)
{
  return {kPlacementGap, kPlacementGap, size.width - kPlacementGap, size.height - kPlacementGap};
}

std::vector<AnalysisBox> overlayDrawnBoxes(const engine::Node& root,
                                           const std::vector<const engine::Node*>& skip)
{
  std::vector<AnalysisBox> boxes;
  struct Visit
  {
    // Nodes wait on a stack with the index of a box rather than a pointer to it, since the vector
    // of boxes may move as it grows. -1 means no ancestor was taken.
    const engine::Node* node;
    // The box of the nearest painted ancestor taken, if any.
    int taken;
  };
  std::vector<Visit> stack;
  // The walk starts at the children: a root with a backdrop would otherwise cover the whole
  // overlay and leave no free place.
  for (const engine::Node* child : root.readChildren())
  {
    stack.push_back({child, -1});
  }
  while (!stack.empty())
  {
    const Visit visit = stack.back();
    stack.pop_back();
    const engine::Node& node = *visit.node;
    // Passing over a node passes over its whole subtree, whose own flags are then never looked at.
    if (!node.readVisibility() || node.readOpacity() == 0 ||
        std::find(skip.begin(), skip.end(), &node) != skip.end())
    {
      continue;
    }
    int taken = visit.taken;
    if (paintsArea(node))
    {
      const AnalysisBox box = boxIn(root, node);
      const bool empty = box.right - box.left < 1.0f || box.top - box.bottom < 1.0f;
      // A box within its taken ancestor adds nothing, as the ancestor already blocks that room.
      // One that sticks out is taken, and becomes the box its own children are measured against.
      if (!empty && (taken < 0 || !box.inside(boxes[static_cast<std::size_t>(taken)])))
      {
        boxes.push_back(box);
        taken = static_cast<int>(boxes.size()) - 1;
      }
    }
    // A button's caption and pictures lie on it.
    if (dynamic_cast<const engine::ui::Button*>(&node) != nullptr)
    {
      continue;
    }
    for (const engine::Node* child : node.readChildren())
    {
      stack.push_back({child, taken});
    }
  }
  return boxes;
}

engine::Vector2F clearPlace(const engine::Vector2F& preferred, const engine::Extent2F& size,
                            const AnalysisBox& area, const std::vector<AnalysisBox>& obstacles,
                            const std::vector<AnalysisBox>& softObstacles)
{
  const float w = size.width;
  const float h = size.height;
  const auto boxAt = [w, h](float x, float y) { return AnalysisBox{x, y, x + w, y + h}; };
  // The preferred corner is returned unrounded when it is free, so a panel with room stays exactly
  // where it was wanted.
  if (fits(boxAt(preferred.x, preferred.y), area, obstacles, &softObstacles))
  {
    return preferred;
  }
  std::vector<float> xs{preferred.x, area.left, area.right - w};
  std::vector<float> ys{preferred.y, area.bottom, area.top - h};
  for (const std::vector<AnalysisBox>* set : {&obstacles, &softObstacles})
  {
    for (const AnalysisBox& o : *set)
    {
      // Each obstacle offers a place on either side. One from 100 to 200 and a panel 50 wide give
      // x 204 and x 46, both leaving the gap of 4.
      xs.push_back(o.right + kPlacementGap);
      xs.push_back(o.left - kPlacementGap - w);
      ys.push_back(o.top + kPlacementGap);
      ys.push_back(o.bottom - kPlacementGap - h);
    }
  }
  for (std::vector<float>* values : {&xs, &ys})
  {
    // Sorting lets unique() drop equal values, so no corner is tried twice. It also settles ties:
    // of equally near corners the one with the lowest x, then the lowest y, wins.
    std::sort(values->begin(), values->end());
    values->erase(std::unique(values->begin(), values->end()), values->end());
  }
  // The first pass keeps clear of both lists; the second, run only if the first finds nothing,
  // gives up the soft one.
  for (const std::vector<AnalysisBox>* soft :
       {&softObstacles, static_cast<const std::vector<AnalysisBox>*>(nullptr)})
  {
    float best = std::numeric_limits<float>::max();
    engine::Vector2F found;
    for (const float x : xs)
    {
      for (const float y : ys)
      {
        const float distance = (x - preferred.x) * (x - preferred.x) + (y - preferred.y) * (y - preferred.y);
        // The distance is squared, which is enough for comparing, and is tested first to spare the
        // search through the obstacles.
        if (distance < best && fits(boxAt(x, y), area, obstacles, soft))
        {
          best = distance;
          found = engine::Vector2F(x, y);
        }
      }
    }
    if (best != std::numeric_limits<float>::max())
    {
      return engine::Vector2F(std::round(found.x), std::round(found.y));
    }
  }
  // The lower bound is applied last, so a panel too large for the area starts at its left or
  // bottom edge and runs over the other. In an area from 4 to 796 a panel 900 wide gets x 4.
  const float x = std::max(area.left, std::min(preferred.x, area.right - w));
  const float y = std::max(area.bottom, std::min(preferred.y, area.top - h));
  return engine::Vector2F(x, y);
}

} // namespace gameui
