// Focus navigation through a tree of layouts: stepping along a linear layout's children, climbing to
// the enclosing layout across its line or past its ends, and entering a layout at the child nearest
// to (or farthest from) the widget that held focus.
#include "engine/widgets/Layout.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstdint>
#include <limits>
#include <vector>

namespace engine::ui
{

namespace
{
float focusDistanceBetween(const Vector2F& a, const Vector2F& b)
{
  const float dx = a.x - b.x;
  const float dy = a.y - b.y;
  return std::sqrt(dx * dx + dy * dy);
}

// Distances into nested layouts count in whole points, truncated toward zero and saturating.
float focusWholeDistance(float value)
{
  // Converting NaN to an integer is undefined, so it is caught before the cast.
  if (std::isnan(value))
    return 0.0f;
  // The largest int32 becomes 2147483648 as a float, one more than the integer can hold, so the
  // test has to include equality to keep the cast in range.
  if (value >= static_cast<float>(std::numeric_limits<std::int32_t>::max()))
    return static_cast<float>(std::numeric_limits<std::int32_t>::max());
  if (value <= static_cast<float>(std::numeric_limits<std::int32_t>::min()))
    return static_cast<float>(std::numeric_limits<std::int32_t>::min());
  return static_cast<float>(static_cast<std::int32_t>(value));
}
} // namespace

Vector2F Layout::focusCentreOf(const Widget* widget)
{
  auto* layout = dynamic_cast<const Layout*>(widget);
  const Extent2F size = layout != nullptr ? layout->accumulatedSize() : widget->readContentExtent();
  // World space makes widgets under different parents comparable.
  return widget->mapLocalToWorld(Vector2F(size.width * 0.5f, size.height * 0.5f));
}

std::int32_t Layout::indexOfChild(const Node* child) const
{
  for (std::size_t i = 0; i < children.size(); ++i)
    if (children[i] == child)
      return static_cast<std::int32_t>(i);
  return -1;
}

// Searches from index to the end and then wraps to the children before it, skipping nodes that are
// not widgets. With a widget at 0 and plain nodes at 1 and 2, index 1 returns child 0. A negative
// index starts at 0, and null means that no child is a widget.
Widget* Layout::childWidgetAt(std::int32_t index) const
{
  const auto count = static_cast<std::int32_t>(children.size());
  for (std::int32_t i = index < 0 ? 0 : index; i < count; ++i)
    if (auto* widget = dynamic_cast<Widget*>(children[static_cast<std::size_t>(i)]))
      return widget;
  for (std::int32_t i = 0; i < index && i < count; ++i)
    if (auto* widget = dynamic_cast<Widget*>(children[static_cast<std::size_t>(i)]))
      return widget;
  return nullptr;
}

// Works in two modes. A layout that holds focus or has been passed it looks inside itself for a
// child to receive it; otherwise the layout steps from current along its line, or climbs to the
// enclosing layout for a move across it.
Widget* Layout::findNextFocus(FocusDirection direction, Widget* current)
{
  if (focusPassing || hasFocus())
  {
    auto* up = dynamic_cast<Layout*>(parent);
    // Cleared before the search goes on, so the request is used up by this one call.
    focusPassing = false;
    Widget* chosen = handFocusToChild(direction, current);
    if (chosen == nullptr)
      return nullptr;
    if (up != nullptr && dynamic_cast<Layout*>(chosen) != nullptr)
    {
      up->focusPassing = true;
      return up->findNextFocus(direction, this);
    }
    return chosen;
  }
  // A step starts from a widget that holds focus or from a layout, which need not hold it because
  // an inner layout passes itself as current when it climbs. Anything else, null included, comes
  // back unchanged.
  if (current == nullptr || (!current->hasFocus() && dynamic_cast<Layout*>(current) == nullptr))
    return current;

  auto crossing = [&]() -> Widget*
  {
    // When no enclosing layout has a neighbour this way focus stays put; otherwise the search goes
    // on one level up with this layout as the starting point.
    if (isLastInContainer(this, direction))
      return current;
    return Widget::findNextFocus(direction, this);
  };
  switch (type)
  {
  case LayoutType::LinearVertical:
    switch (direction)
    {
    case FocusDirection::Up:
      return previousFocusTarget(direction, current);
    case FocusDirection::Down:
      return nextFocusTarget(direction, current);
    case FocusDirection::Left:
    case FocusDirection::Right:
      return crossing();
    }
    return current;
  case LayoutType::LinearHorizontal:
    switch (direction)
    {
    case FocusDirection::Left:
      return previousFocusTarget(direction, current);
    case FocusDirection::Right:
      return nextFocusTarget(direction, current);
    case FocusDirection::Up:
    case FocusDirection::Down:
      return crossing();
    }
    return current;
  // Absolute and relative layouts give no child order to step along, so focus stays where it is.
  default:
    return current;
  }
}

// Descends one level towards a plain widget. A chosen layout carries on the descent itself, and
// only a plain widget ends it with a focus change event. The layout returns itself when no child
// takes focus.
Widget* Layout::handFocusToChild(FocusDirection direction, Widget* current)
{
  bool anyFocusable = false;
  for (Node* child : children)
  {
    auto* widget = dynamic_cast<Widget*>(child);
    if (widget != nullptr && widget->acceptsFocus())
    {
      anyFocusable = true;
      break;
    }
  }
  // Needed because the index search answers 0 when nothing qualifies, which would select a child
  // that takes no focus.
  if (!anyFocusable)
    return this;
  // Distances are measured from the widget that holds focus, not from current, which is often this
  // layout itself when it is being entered.
  Widget* focusedNow = focusedWidget();
  chooseSearchFunction(direction, focusedNow);
  const std::int32_t index = searchFunction(direction, focusedNow);
  Widget* chosen = childWidgetAt(index);
  if (chosen == nullptr)
    return this;
  if (auto* layout = dynamic_cast<Layout*>(chosen))
  {
    // Without the flag a layout that does not hold focus would try to step from current and not
    // enter its children.
    layout->focusPassing = true;
    return layout->findNextFocus(direction, layout);
  }
  dispatchFocusChange(current, chosen);
  return chosen;
}

Widget* Layout::previousFocusTarget(FocusDirection direction, Widget* current)
{
  return steppedFocusTarget(direction, current, -1);
}

Widget* Layout::nextFocusTarget(FocusDirection direction, Widget* current)
{
  return steppedFocusTarget(direction, current, 1);
}

// Tries neighbours one after another in the direction of step until one takes focus. A layout
// among them is entered, a plain widget gets the focus event, and a widget that refuses focus
// becomes the place to step from next.
Widget* Layout::steppedFocusTarget(FocusDirection direction, Widget* current, std::int32_t step)
{
  // Widgets already tried: when the search for a neighbour lands on one of them again (a plain node
  // beside a widget that takes no focus), the walk stops with no change instead of circling.
  std::vector<Widget*> tried{current};
  for (;;)
  {
    const std::int32_t index = indexOfChild(current) + step;
    if (index < 0 || index >= static_cast<std::int32_t>(children.size()))
    {
      // Past the first or last child the move can still go on if some enclosing layout has a
      // neighbour in this direction.
      if (!isLastInContainer(current, direction))
        return Widget::findNextFocus(direction, this);
      return dynamic_cast<Layout*>(current) != nullptr ? current : focusedWidget();
    }
    Widget* candidate = childWidgetAt(index);
    if (candidate == nullptr)
      return current;
    if (candidate->acceptsFocus())
    {
      if (auto* layout = dynamic_cast<Layout*>(candidate))
      {
        layout->focusPassing = true;
        return layout->findNextFocus(direction, layout);
      }
      dispatchFocusChange(current, candidate);
      return candidate;
    }
    if (std::find(tried.begin(), tried.end(), candidate) != tried.end())
      return focusedWidget();
    // Each round adds a child not tried before, so the loop runs no more often than there are
    // children to try.
    tried.push_back(candidate);
    current = candidate;
  }
}

// Climbs from widget to the root and answers false at the first enclosing layout that still has a
// sibling in this direction. A layout whose line runs across the direction has no say: for Right,
// an item in a vertical list is passed over, but the list itself, first of two in a horizontal
// row, gives false.
bool Layout::isLastInContainer(Widget* widget, FocusDirection direction) const
{
  Widget* w = widget;
  while (w != nullptr)
  {
    auto* up = dynamic_cast<Layout*>(w->readParent());
    // Reached the outermost layout without finding a sibling, so there is nowhere left to go.
    if (up == nullptr)
      return true;
    const std::int32_t k = up->indexOfChild(w);
    const auto n = static_cast<std::int32_t>(up->children.size());
    switch (up->type)
    {
    case LayoutType::LinearHorizontal:
      if (direction == FocusDirection::Left && k != 0)
        return false;
      if (direction == FocusDirection::Right && k + 1 != n)
        return false;
      break;
    case LayoutType::LinearVertical:
      if (direction == FocusDirection::Up && k != 0)
        return false;
      if (direction == FocusDirection::Down && k + 1 != n)
        return false;
      break;
    // An absolute or relative parent has no first or last child, so it never counts as an end, and
    // the climb stops here.
    default:
      return false;
    }
    w = up;
  }
  return true;
}

// Decides at which side to enter. If the first plain widget lies ahead in the direction of travel
// the nearest child is used; if it lies behind, the farthest. With focus at x 300 and that widget
// at x 100, Left picks nearest and Right picks farthest.
void Layout::chooseSearchFunction(FocusDirection direction, Widget* base)
{
  if (base == nullptr)
    return;
  Widget* first = firstPlainWidget();
  // A subtree without a plain widget has no point to compare against: the nearest search stays.
  if (first == nullptr)
  {
    searchFunction = [this](FocusDirection d, Widget* b) { return nearestChildIndex(d, b); };
    return;
  }
  const Vector2F p = focusCentreOf(base);
  const Vector2F q = focusCentreOf(first);
  bool nearest = false;
  switch (direction)
  {
  case FocusDirection::Left:
    nearest = p.x > q.x;
    break;
  case FocusDirection::Right:
    // Equal x counts as ahead for Right only; the other three directions use strict comparisons
    // and pick the farthest child on a tie.
    nearest = p.x <= q.x;
    break;
  case FocusDirection::Up:
    nearest = p.y < q.y;
    break;
  case FocusDirection::Down:
    nearest = p.y > q.y;
    break;
  default:
    return;
  }
  if (nearest)
    searchFunction = [this](FocusDirection d, Widget* b) { return nearestChildIndex(d, b); };
  else
    searchFunction = [this](FocusDirection d, Widget* b) { return farthestChildIndex(d, b); };
}

std::int32_t Layout::searchChildIndex(FocusDirection direction, Widget* base, bool nearest) const
{
  // With no other widget to measure from, the first child that takes focus is the answer.
  if (base == nullptr || base == this)
  {
    for (std::size_t i = 0; i < children.size(); ++i)
    {
      auto* widget = dynamic_cast<Widget*>(children[i]);
      if (widget != nullptr && widget->acceptsFocus())
        return static_cast<std::int32_t>(i);
    }
    return 0;
  }
  if (static_cast<std::int32_t>(direction) > 3)
    return 0;
  const Vector2F from = focusCentreOf(base);
  // Starts at the worst possible value, so the first real distance replaces it.
  float best = nearest ? FLT_MAX : -FLT_MAX;
  std::int32_t result = 0;
  for (std::size_t i = 0; i < children.size(); ++i)
  {
    auto* widget = dynamic_cast<Widget*>(children[i]);
    if (widget == nullptr || !widget->acceptsFocus())
      continue;
    auto* layout = dynamic_cast<Layout*>(widget);
    // A nested layout enters with a whole-number distance and a plain widget with an exact one, so
    // 10.6 inside a layout counts as 10 and beats a plain widget at 10.4 in the nearest search.
    const float distance = layout != nullptr ? searchDistance(layout, base, nearest)
                                             : focusDistanceBetween(focusCentreOf(widget), from);
    // Strict comparison keeps the earliest child on a tie: distances 30, 30 and 50 give index 0
    // for nearest and 2 for farthest.
    if (nearest ? distance < best : distance > best)
    {
      best = distance;
      result = static_cast<std::int32_t>(i);
    }
  }
  return result;
}

std::int32_t Layout::nearestChildIndex(FocusDirection direction, Widget* base) const
{
  return searchChildIndex(direction, base, true);
}

std::int32_t Layout::farthestChildIndex(FocusDirection direction, Widget* base) const
{
  return searchChildIndex(direction, base, false);
}

// Finds the smallest or largest distance from base to a focusable widget anywhere below layout.
// Inner layouts are searched whether or not they take focus themselves.
float Layout::searchDistance(Layout* layout, Widget* base, bool nearest) const
{
  float result = nearest ? FLT_MAX : -FLT_MAX;
  if (layout == nullptr || base == nullptr)
    return result;
  const Vector2F from = focusCentreOf(base);
  for (Node* child : layout->children)
  {
    float contribution = 0.0f;
    if (auto* inner = dynamic_cast<Layout*>(child))
      contribution = searchDistance(inner, base, nearest);
    else if (auto* widget = dynamic_cast<Widget*>(child); widget != nullptr && widget->acceptsFocus())
      contribution = focusDistanceBetween(focusCentreOf(widget), from);
    else
      continue;
    // An inner layout with nothing focusable returns the FLT_MAX sentinel, which saturates here to
    // about 2147483648 in size and still loses to ordinary distances.
    contribution = focusWholeDistance(contribution);
    result = nearest ? std::min(result, contribution) : std::max(result, contribution);
  }
  return result;
}

float Layout::nearestDistance(Layout* layout, Widget* base) const
{
  return searchDistance(layout, base, true);
}

float Layout::farthestDistance(Layout* layout, Widget* base) const
{
  return searchDistance(layout, base, false);
}

// Estimates the area the children cover, for finding a layout's centre. Both axes are summed
// first, and a linear layout then averages the axis across its line; absolute and relative layouts
// keep both sums.
Extent2F Layout::accumulatedSize() const
{
  Extent2F total;
  std::int32_t plain = 0;
  for (Node* child : children)
  {
    if (auto* layout = dynamic_cast<Layout*>(child))
    {
      const Extent2F inner = layout->accumulatedSize();
      total.width += inner.width;
      total.height += inner.height;
    }
    else if (auto* widget = dynamic_cast<Widget*>(child))
    {
      LayoutMargin margin;
      if (LayoutParameter* parameter = widget->readLayoutParameter())
        margin = parameter->margin();
      // Half of the two side margins together is added, not the whole.
      total.width += widget->readContentExtent().width + (margin.left + margin.right) * 0.5f;
      total.height += widget->readContentExtent().height + (margin.top + margin.bottom) * 0.5f;
      ++plain;
    }
  }
  // Without a plain child there is nothing to average over.
  if (plain == 0)
    return total;
  const auto n = static_cast<float>(plain);
  // Subtracting n - 1 shares of the total leaves the average: three plain children 100, 80 and 60
  // wide sum to 240, and 240 - 80 * 2 = 80. The height stays the sum.
  if (type == LayoutType::LinearVertical)
    total.width -= total.width / n * (n - 1.0f);
  else if (type == LayoutType::LinearHorizontal)
    total.height -= total.height / n * (n - 1.0f);
  return total;
}

// Goes depth first in child order and passes over layouts that hold no plain widget. It does not
// ask whether the widget takes focus, as the result serves only as a point to compare with.
Widget* Layout::firstPlainWidget() const
{
  for (Node* child : children)
  {
    if (auto* layout = dynamic_cast<Layout*>(child))
    {
      if (Widget* found = layout->firstPlainWidget())
        return found;
    }
    else if (auto* widget = dynamic_cast<Widget*>(child))
    {
      return widget;
    }
  }
  return nullptr;
}

} // namespace engine::ui
