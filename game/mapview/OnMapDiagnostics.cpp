/*
 * Keeps a list of coloured segments in map units and turns it into lines on a single draw node
 * under the parent given at construction. Adding or clearing only edits the list and raises
 * dirty_; redraw() then rebuilds the whole drawing from the list.
 */
#include "game/mapview/OnMapDiagnostics.h"

#include "engine/scene/DrawNode.h"
#include "game/staticmodel/Mod.h"

#include <cmath>

namespace z2d::utils
{

namespace
{

OnMapDiagnostics* currentDiagnostics = nullptr;

} // namespace

OnMapDiagnostics::OnMapDiagnostics(engine::Node& parent, const staticmodel::Mod& mod)
    : mod_(mod), parent_(parent)
{
  currentDiagnostics = this;
}

OnMapDiagnostics::~OnMapDiagnostics()
{
  // An older object destroyed after a newer one was made must not unregister the newer one.
  if (currentDiagnostics == this)
  {
    currentDiagnostics = nullptr;
  }
  if (drawing_ != nullptr)
  {
    drawing_->detachFromParent();
    drawing_->dropReference();
  }
}

OnMapDiagnostics* OnMapDiagnostics::current()
{
  return currentDiagnostics;
}

void OnMapDiagnostics::addSegment(const engine::Vector2F& from, const engine::Vector2F& to)
{
  segments_.push_back({from, to, colour_});
  dirty_ = true;
}

void OnMapDiagnostics::clearSegments()
{
  segments_.clear();
  dirty_ = true;
}

void OnMapDiagnostics::redraw()
{
  if (!dirty_)
  {
    return;
  }
  const engine::Extent2F s = mod_.hexSize();
  if (drawing_ == nullptr)
  {
    drawing_ = engine::DrawNode::make(2.0f);
    // dirty_ stays set on this path, so the next redraw tries again to make the node.
    if (drawing_ == nullptr)
    {
      return;
    }
    // Kept while the object lives: the map node may be emptied before it goes.
    drawing_->addReference();
    parent_.attachChild(drawing_);
  }
  drawing_->eraseAll();
  for (const Segment& segment : segments_)
  {
    // Scaled by the hex size, then rounded to whole units: width 50 and x 1.25 give 62.5, which
    // becomes 62 in the default round-to-even mode.
    const engine::Vector2F from(std::nearbyint(s.width * segment.from.x),
                                std::nearbyint(s.height * segment.from.y));
    const engine::Vector2F to(std::nearbyint(s.width * segment.to.x),
                              std::nearbyint(s.height * segment.to.y));
    drawing_->addLine(from, to, segment.colour);
  }
  dirty_ = false;
}

} // namespace z2d::utils
