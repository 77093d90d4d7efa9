/*
 * Turns a node's edge, margin, percentage and stretch settings into a position and size inside its
 * parent. Most setters only keep the settings of one axis from contradicting each other; the
 * percentage value setters also act on the owner at once and then derive the margins from where it
 * ended up. reapplyLayout goes the other way, from the stored settings to the owner's position and
 * size, and then passes the work on to nested components. The two axes follow the same rules with
 * separate fields, so a change to one usually needs its twin in the other.
 */
#include "engine/widgets/LayoutComponent.h"
#include "engine/widgets/PageView.h"

#include "engine/scene/Node.h"
#include "engine/widgets/WidgetUtils.h"

#include <algorithm>
#include <new>
#include <typeinfo>
#include <vector>

namespace engine::ui
{

LayoutComponent::LayoutComponent()
{
  // bindToNode looks the component up by this name; without it the lookup would miss and each call
  // would attach another component.
  assignName(componentName);
}

LayoutComponent* LayoutComponent::bindToNode(Node* node)
{
  if (node == nullptr)
    return nullptr;
  // The cast also turns away a component of the same name but another type, in which case a new
  // one is made.
  if (auto* found = dynamic_cast<LayoutComponent*>(node->findComponent(componentName)))
    return found;
  auto* component = new (std::nothrow) LayoutComponent();
  if (component == nullptr)
    return nullptr;
  if (!component->prepare())
  {
    // The component is not in the release pool yet, so the creating reference has to be dropped by
    // hand.
    component->dropReference();
    return nullptr;
  }
  // From here the release pool holds the creating reference, so the failed attach below can simply
  // return.
  component->deferRelease();
  if (!node->attachComponent(component))
    return nullptr;
  return component;
}

// An edge and a percentage would both decide x, so choosing an edge turns the percentage off. None
// leaves the percentage switch as it was. The owner does not move until reapplyLayout runs.
void LayoutComponent::assignHorizontalEdge(HorizontalEdge edge)
{
  horizontal = edge;
  if (edge != HorizontalEdge::None)
    positionPercentXEnabled = false;
}

void LayoutComponent::assignVerticalEdge(VerticalEdge edge)
{
  vertical = edge;
  if (edge != VerticalEdge::None)
    positionPercentYEnabled = false;
}

// The reverse of assignHorizontalEdge: turning the percentage on drops the edge, and turning it
// off again does not bring the edge back.
void LayoutComponent::enablePositionPercentX(bool on)
{
  positionPercentXEnabled = on;
  if (on)
    horizontal = HorizontalEdge::None;
}

void LayoutComponent::enablePositionPercentY(bool on)
{
  positionPercentYEnabled = on;
  if (on)
    vertical = VerticalEdge::None;
}

// Percentage and stretch exclude each other, but both may be off, and then the owner keeps its
// width.
void LayoutComponent::enablePercentWidth(bool on)
{
  percentWidthEnabled = on;
  if (on)
    stretchWidth = false;
}

void LayoutComponent::enablePercentHeight(bool on)
{
  percentHeightEnabled = on;
  if (on)
    stretchHeight = false;
}

void LayoutComponent::enableStretchWidth(bool on)
{
  stretchWidth = on;
  if (on)
    percentWidthEnabled = false;
}

void LayoutComponent::enableStretchHeight(bool on)
{
  stretchHeight = on;
  if (on)
    percentHeightEnabled = false;
}

// A stretch switch that is still on takes precedence in reapplyLayout when the edge is None or
// Both, as it is tested first there.
void LayoutComponent::enablePercentSize(bool on)
{
  percentWidthEnabled = on;
  percentHeightEnabled = on;
}

void LayoutComponent::assignPercentSize(const Vector2F& value)
{
  // Each call reads the owner's extent afresh and changes one side of it, so the second keeps what
  // the first wrote.
  assignPercentWidth(value.x);
  assignPercentHeight(value.y);
}

// Margins follow the owner wherever a percentage moved or sized it, so that a later switch to edge
// anchoring keeps the owner in place.
void LayoutComponent::refreshHorizontalMargins()
{
  Node* owner = readOwner();
  const Node* up = owner != nullptr ? owner->readParent() : nullptr;
  if (up == nullptr)
    return;
  const float parentWidth = up->readContentExtent().width;
  const float width = owner->readContentExtent().width;
  const float x = owner->readPosition().x;
  const float ax = owner->readAnchor().x;
  // With a parent 200 wide and an owner 50 wide at x 100 with anchor 0.5, the left margin is 100 -
  // 25 = 75 and the right one 200 - (100 + 25) = 75.
  leftMargin = x - ax * width;
  rightMargin = parentWidth - (x + (1.0f - ax) * width);
}

void LayoutComponent::refreshVerticalMargins()
{
  Node* owner = readOwner();
  const Node* up = owner != nullptr ? owner->readParent() : nullptr;
  if (up == nullptr)
    return;
  const float parentHeight = up->readContentExtent().height;
  const float height = owner->readContentExtent().height;
  const float y = owner->readPosition().y;
  const float ay = owner->readAnchor().y;
  bottomMargin = y - ay * height;
  topMargin = parentHeight - (y + (1.0f - ay) * height);
}

void LayoutComponent::assignPercentWidth(float value)
{
  // Stored before the owner is checked, so a value given to an unattached component still counts
  // at the next reapplyLayout. It is a fraction: 0.5 under a parent 200 wide gives 100.
  percentWidthValue = value;
  Node* owner = readOwner();
  if (owner == nullptr || owner->readParent() == nullptr)
    return;
  if (percentWidthEnabled)
  {
    Extent2F size = owner->readContentExtent();
    size.width = owner->readParent()->readContentExtent().width * value;
    owner->assignContentExtent(size);
  }
  refreshHorizontalMargins();
}

void LayoutComponent::assignPercentHeight(float value)
{
  percentHeightValue = value;
  Node* owner = readOwner();
  if (owner == nullptr || owner->readParent() == nullptr)
    return;
  if (percentHeightEnabled)
  {
    Extent2F size = owner->readContentExtent();
    size.height = owner->readParent()->readContentExtent().height * value;
    owner->assignContentExtent(size);
  }
  refreshVerticalMargins();
}

void LayoutComponent::assignPositionPercentX(float value)
{
  positionPercentXValue = value;
  Node* owner = readOwner();
  if (owner == nullptr || owner->readParent() == nullptr)
    return;
  // Edge Both counts as well, because reapplyLayout places an unstretched owner with that edge by
  // this same percentage.
  if (positionPercentXEnabled || horizontal == HorizontalEdge::Both)
  {
    owner->assignPositionX(owner->readParent()->readContentExtent().width * value);
    refreshHorizontalMargins();
  }
}

void LayoutComponent::assignPositionPercentY(float value)
{
  positionPercentYValue = value;
  Node* owner = readOwner();
  if (owner == nullptr || owner->readParent() == nullptr)
    return;
  if (positionPercentYEnabled || vertical == VerticalEdge::Both)
  {
    owner->assignPositionY(owner->readParent()->readContentExtent().height * value);
    refreshVerticalMargins();
  }
}

void LayoutComponent::reapplyLayout()
{
  Node* owner = readOwner();
  if (owner == nullptr || owner->readParent() == nullptr)
    return;
  // Position and size are worked out on local copies and written once after both switches, so the
  // owner is never left with only one axis updated.
  const Extent2F whole = owner->readParent()->readContentExtent();
  const Vector2F a = owner->readAnchor();
  Extent2F s = owner->readContentExtent();
  Vector2F p = owner->readPosition();

  switch (horizontal)
  {
  case HorizontalEdge::None:
    // Stretch without an edge takes its width from the percentage value and holds the left side at
    // the left margin.
    if (stretchWidth)
    {
      s.width = whole.width * percentWidthValue;
      p.x = leftMargin + a.x * s.width;
    }
    else
    {
      if (positionPercentXEnabled)
        p.x = whole.width * positionPercentXValue;
      if (percentWidthEnabled)
        s.width = whole.width * percentWidthValue;
    }
    break;
  case HorizontalEdge::Left:
    if (percentWidthEnabled || stretchWidth)
      s.width = whole.width * percentWidthValue;
    // The margin fixes the box's side while the position marks its anchor: margin 10, width 50 and
    // anchor 0.5 give x = 10 + 25 = 35.
    p.x = leftMargin + a.x * s.width;
    break;
  case HorizontalEdge::Right:
    if (percentWidthEnabled || stretchWidth)
      s.width = whole.width * percentWidthValue;
    // In a parent 200 wide, with right margin 10, width 50 and anchor 0.5, x is 200 - (10 + 25) =
    // 165, which puts the right side at 190.
    p.x = whole.width - (rightMargin + (1.0f - a.x) * s.width);
    break;
  case HorizontalEdge::Both:
    if (stretchWidth)
    {
      // Margins that together exceed the parent give width 0 and not a negative one: 100 - 60 - 60
      // is clamped from -20.
      s.width = std::max(whole.width - leftMargin - rightMargin, 0.0f);
      p.x = leftMargin + a.x * s.width;
    }
    else
    {
      if (percentWidthEnabled)
        s.width = whole.width * percentWidthValue;
      p.x = whole.width * positionPercentXValue;
    }
    break;
  }

  switch (vertical)
  {
  case VerticalEdge::None:
    if (stretchHeight)
    {
      s.height = whole.height * percentHeightValue;
      p.y = bottomMargin + a.y * s.height;
    }
    else
    {
      if (positionPercentYEnabled)
        p.y = whole.height * positionPercentYValue;
      if (percentHeightEnabled)
        s.height = whole.height * percentHeightValue;
    }
    break;
  case VerticalEdge::Bottom:
    if (percentHeightEnabled || stretchHeight)
      s.height = whole.height * percentHeightValue;
    p.y = bottomMargin + a.y * s.height;
    break;
  case VerticalEdge::Top:
    if (percentHeightEnabled || stretchHeight)
      s.height = whole.height * percentHeightValue;
    // The top margin is measured down from the parent's height: height 100, margin 10, box 20 and
    // anchor 0 give y = 100 - (10 + 20) = 70.
    p.y = whole.height - (topMargin + (1.0f - a.y) * s.height);
    break;
  case VerticalEdge::Both:
    if (stretchHeight)
    {
      s.height = std::max(whole.height - topMargin - bottomMargin, 0.0f);
      p.y = bottomMargin + a.y * s.height;
    }
    else
    {
      if (percentHeightEnabled)
        s.height = whole.height * percentHeightValue;
      p.y = whole.height * positionPercentYValue;
    }
    break;
  }

  owner->assignPosition(p);
  owner->assignContentExtent(s);
  // A page view lays its pages out first, then each page's own components in page order; the walk
  // holds every page so a component callback cannot free one under it.
  if (typeid(*owner) == typeid(PageView))
  {
    // The typeid test matches PageView exactly, so a class derived from it takes the ordinary path
    // at the end.
    auto* pages = static_cast<PageView*>(owner);
    pages->forceLayout();
    std::vector<Widget*> walk = pages->allItems();
    for (Widget* page : walk)
      page->addReference();
    for (Widget* page : walk)
      WidgetUtils::applyLayoutComponents(page);
    for (Widget* page : walk)
      page->dropReference();
    return;
  }
  // Runs after the owner has its new extent, since nested components measure against it.
  WidgetUtils::applyLayoutComponents(owner);
}

} // namespace engine::ui
