/*
 * Moves a layout's children into place according to the layout parameter each one carries; sizes
 * are read but never changed. The linear managers pass over the children once and carry a running
 * edge from each child to the next. The relative manager first works out which sibling each widget
 * refers to, then places every widget after its reference and adds its margins. That manager
 * passes results between its steps in members, so the steps must run in order and one manager
 * cannot arrange two layouts at once. Coordinates grow upward, so the top edge is the layout's
 * height.
 */
#include "engine/widgets/LayoutManager.h"

#include "engine/scene/Node.h"
#include "engine/widgets/LayoutParameter.h"
#include "engine/widgets/Widget.h"

#include <new>
#include <string>
#include <unordered_map>
#include <vector>

namespace engine::ui
{

namespace
{
// A failed allocation is passed on as null. Otherwise the release pool takes over the creating
// reference, so the caller holds none of its own.
template <typename T> T* makeManager()
{
  T* manager = new (std::nothrow) T();
  if (manager != nullptr)
    manager->deferRelease();
  return manager;
}

// The linear parameter a manager reads, or null for children it skips.
LinearLayoutParameter* linearParameterOf(Node* child)
{
  // Null stands for a child that is no widget, has no parameter or has one of another kind; the
  // casts let all three through as null.
  auto* widget = dynamic_cast<Widget*>(child);
  if (widget == nullptr)
    return nullptr;
  const LayoutParameterProtocol* protocol = widget;
  return dynamic_cast<LinearLayoutParameter*>(protocol->readLayoutParameter());
}

RelativeLayoutParameter* relativeParameterOf(Widget* widget)
{
  return dynamic_cast<RelativeLayoutParameter*>(widget->readLayoutParameter());
}
} // namespace

LinearHorizontalLayoutManager* LinearHorizontalLayoutManager::make()
{
  return makeManager<LinearHorizontalLayoutManager>();
}

void LinearHorizontalLayoutManager::arrange(LayoutProtocol* layout)
{
  const Extent2F whole = layout->layoutContentSize();
  // A copy of the list, so the loop keeps its footing if moving a child leads to a change in the
  // layout's children.
  const RefVector<Node> elements = layout->layoutElements();
  float left = 0.0f;
  for (Node* child : elements)
  {
    LinearLayoutParameter* parameter = linearParameterOf(child);
    if (parameter == nullptr)
      continue;
    // Valid without a check, because linearParameterOf returns a parameter for widgets only.
    auto* widget = static_cast<Widget*>(child);
    const Vector2F a = widget->readAnchor();
    const Extent2F box = widget->readBoundingBox().size;
    const LayoutMargin m = parameter->margin();
    float y = 0.0f;
    switch (parameter->gravity())
    {
    case LinearLayoutParameter::Gravity::Bottom:
      y = a.y * box.height;
      break;
    case LinearLayoutParameter::Gravity::MiddleVertical:
      // Centres the box whatever its anchor: in a height of 100, a box 40 high with anchor 0 gets
      // y = 50 - 20 = 30 and spans 30 to 70.
      y = whole.height * 0.5f - (0.5f - a.y) * box.height;
      break;
    // Every other gravity, including those meant for a vertical layout, places the child at the
    // top.
    default:
      y = whole.height - (1.0f - a.y) * box.height;
      break;
    }
    // With left at 0, width 50, anchor 0.5 and left margin 10, x is 35 and the box spans 10 to 60.
    const float x = left + a.x * box.width + m.left;
    // The top margin pushes the child down under every gravity; the bottom margin plays no part in
    // a horizontal line.
    y -= m.top;
    widget->assignPosition(Vector2F(x, y));
    // Read after the move, since the edge depends on the new position. A box ending at 60 with
    // right margin 5 starts the next child at 65.
    left = widget->rightEdge() + m.right;
  }
}

LinearVerticalLayoutManager* LinearVerticalLayoutManager::make()
{
  return makeManager<LinearVerticalLayoutManager>();
}

void LinearVerticalLayoutManager::arrange(LayoutProtocol* layout)
{
  const Extent2F whole = layout->layoutContentSize();
  const RefVector<Node> elements = layout->layoutElements();
  // The first child hangs from the layout's top edge, and each later one from the bottom of the
  // child before it.
  float top = whole.height;
  for (Node* child : elements)
  {
    LinearLayoutParameter* parameter = linearParameterOf(child);
    if (parameter == nullptr)
      continue;
    const Vector2F a = child->readAnchor();
    const Extent2F box = child->readBoundingBox().size;
    const LayoutMargin m = parameter->margin();
    float x = 0.0f;
    switch (parameter->gravity())
    {
    case LinearLayoutParameter::Gravity::Right:
      x = whole.width - (1.0f - a.x) * box.width;
      break;
    case LinearLayoutParameter::Gravity::MiddleHorizontal:
      x = whole.width * 0.5f - (0.5f - a.x) * box.width;
      break;
    default:
      x = a.x * box.width;
      break;
    }
    // In a height of 200, a box 40 high with anchor 0.5 and top margin 10 gets y = 200 - 20 - 10 =
    // 170 and spans 150 to 190.
    const float y = top - (1.0f - a.y) * box.height - m.top;
    x += m.left;
    // The plain node setter: this manager leaves a widget's position fraction alone.
    child->assignPositionXY(x, y);
    // Taken from the position actually stored. In the example above, a bottom margin of 5 makes
    // the next top 170 - 20 - 5 = 145.
    top = child->readPosition().y - a.y * child->readBoundingBox().size.height - m.bottom;
  }
}

RelativeLayoutManager* RelativeLayoutManager::make()
{
  return makeManager<RelativeLayoutManager>();
}

void RelativeLayoutManager::arrange(LayoutProtocol* layout)
{
  widgets.clear();
  for (Node* child : layout->layoutElements())
  {
    auto* widget = dynamic_cast<Widget*>(child);
    if (widget == nullptr)
      continue;
    widgets.append(widget);
    // Clears the mark of an earlier pass, so a widget that cannot be placed this time does not
    // still count as placed.
    if (RelativeLayoutParameter* parameter = relativeParameterOf(widget))
      parameter->assignPlaced(false);
  }
  const std::size_t count = widgets.size();
  std::vector<RelativeLayoutParameter*> parameters(count, nullptr);
  // The first widget of each relative name: the one a reference to that name finds.
  std::unordered_map<std::string, std::size_t> byName;
  for (std::size_t i = 0; i < count; ++i)
  {
    parameters[i] = relativeParameterOf(widgets[i]);
    if (parameters[i] != nullptr && !parameters[i]->relativeName().empty())
      byName.try_emplace(parameters[i]->relativeName(), i);
  }
  // The widget each one is placed against (kNone: against the parent, or a name nothing carries).
  constexpr std::size_t kNone = static_cast<std::size_t>(-1);
  std::vector<std::size_t> references(count, kNone);
  for (std::size_t i = 0; i < count; ++i)
  {
    const RelativeLayoutParameter* parameter = parameters[i];
    const auto align = parameter != nullptr ? static_cast<std::int32_t>(parameter->align()) : 0;
    // Align values 10 to 21 put a widget beside a sibling. The others work against the parent, so
    // a sibling name set on them is ignored.
    if (align < 10 || align > 21 || parameter->relativeToName().empty())
      continue;
    const auto found = byName.find(parameter->relativeToName());
    if (found != byName.end())
      references[i] = found->second;
  }
  // Each widget is placed once, after the widget it refers to, so a chain of n references costs n
  // placements in whatever order its widgets come. A widget on a reference cycle, or referring to
  // one, is never placed (it keeps its position). The chain is followed without recursion.
  enum class Mark : std::uint8_t
  {
    Unvisited,
    OnPath,
    Placed,
    Unplaceable
  };
  std::vector<Mark> marks(count, Mark::Unvisited);
  std::vector<std::size_t> path;
  for (std::size_t start = 0; start < count; ++start)
  {
    // Widgets without a relative parameter are passed over. None can turn up on a path either,
    // because byName lists only widgets that have one.
    if (parameters[start] == nullptr || marks[start] != Mark::Unvisited)
      continue;
    path.clear();
    std::size_t next = start;
    // Follows the references until one ends, is already dealt with or leads back onto this path.
    // If a refers to b and b to c, the path is a, b, c.
    while (next != kNone && marks[next] == Mark::Unvisited)
    {
      marks[next] = Mark::OnPath;
      path.push_back(next);
      next = references[next];
    }
    // Walked backwards so that the reference is settled before the widget that needs it: c, then
    // b, then a.
    for (auto it = path.rbegin(); it != path.rend(); ++it)
    {
      const std::size_t index = *it;
      const std::size_t reference = references[index];
      // A reference still marked OnPath means a cycle. For a and b referring to each other, b
      // finds a on the path and becomes unplaceable, and then a finds b unplaceable.
      if (reference != kNone && marks[reference] != Mark::Placed)
      {
        marks[index] = Mark::Unplaceable;
        continue;
      }
      // Both helpers below read currentWidget, and the margins adjust the finalX and finalY that
      // the placement has just written.
      currentWidget = widgets[index];
      placeAgainstReference(layout, reference != kNone ? widgets[reference] : nullptr);
      applyAlignMargins();
      currentWidget->assignPosition(Vector2F(finalX, finalY));
      parameters[index]->assignPlaced(true);
      marks[index] = Mark::Placed;
    }
  }
  // Lets go of the children once the pass is over, so the manager keeps no hold on them between
  // passes.
  widgets.clear();
  currentWidget = nullptr;
}

// Writes only finalX and finalY, the anchor position before margins; the caller moves the widget.
void RelativeLayoutManager::placeAgainstReference(LayoutProtocol* layout, Widget* reference)
{
  using Align = RelativeLayoutParameter::Align;
  finalX = 0.0f;
  finalY = 0.0f;
  RelativeLayoutParameter* parameter = relativeParameterOf(currentWidget);
  const Extent2F whole = layout->layoutContentSize();
  const Vector2F a = currentWidget->readAnchor();
  const Extent2F box = currentWidget->readBoundingBox().size;
  const float w = box.width;
  const float h = box.height;
  const auto align = static_cast<std::int32_t>(parameter->align());

  if (align >= 0 && align <= 9)
  {
    // Three columns and three rows cover all parent alignments. A box of 50 by 20 with anchor 0.5
    // in a parent of 200 by 100 gets x 25, 100 or 175 and y 90, 50 or 10.
    const float left = a.x * w;
    const float centreX = whole.width * 0.5f - (0.5f - a.x) * w;
    const float right = whole.width - (1.0f - a.x) * w;
    const float top = whole.height - (1.0f - a.y) * h;
    const float middle = whole.height * 0.5f - (0.5f - a.y) * h;
    const float bottom = a.y * h;
    switch (parameter->align())
    {
    case Align::None:
    case Align::ParentTopLeft:
      finalX = left, finalY = top;
      break;
    case Align::ParentTopCentre:
      finalX = centreX, finalY = top;
      break;
    case Align::ParentTopRight:
      finalX = right, finalY = top;
      break;
    case Align::ParentLeftMiddle:
      finalX = left, finalY = middle;
      break;
    case Align::ParentCentre:
      finalX = centreX, finalY = middle;
      break;
    case Align::ParentRightMiddle:
      finalX = right, finalY = middle;
      break;
    case Align::ParentBottomLeft:
      finalX = left, finalY = bottom;
      break;
    case Align::ParentBottomCentre:
      finalX = centreX, finalY = bottom;
      break;
    default:
      finalX = right, finalY = bottom;
      break;
    }
    return;
  }
  // A sibling alignment whose name matched no widget stays at 0, 0, and its margins are still
  // added afterwards.
  if (align < 10 || align > 21 || reference == nullptr)
    return;

  // The reference has its final position by now if it is to be placed in this pass, because
  // arrange settles it first.
  const Box2F refBox = reference->readBoundingBox();
  const float L = refBox.origin.x;
  const float B = refBox.origin.y;
  const float R = L + refBox.size.width;
  const float T = B + refBox.size.height;
  const float rw = refBox.size.width;
  const float rh = refBox.size.height;
  switch (parameter->align())
  {
  case Align::AboveLeftAligned:
    // Take a reference at 100, 50 of size 80 by 30 and a box of 40 by 20 with anchor 0.5: x is 100
    // + 20 = 120 and y is 80 + 10 = 90, so the box rests on the reference's top edge with left
    // sides in line.
    finalX = L + a.x * w, finalY = T + a.y * h;
    break;
  case Align::AboveCentred:
    finalX = L + rw * 0.5f + a.x * w - w * 0.5f, finalY = T + a.y * h;
    break;
  case Align::AboveRightAligned:
    finalX = R - (1.0f - a.x) * w, finalY = T + a.y * h;
    break;
  case Align::LeftOfTopAligned:
    // With the same numbers x is 100 - 20 = 80 and y is 80 - 10 = 70: the box ends where the
    // reference begins and their tops are level.
    finalX = L - (1.0f - a.x) * w, finalY = T - (1.0f - a.y) * h;
    break;
  case Align::LeftOfCentred:
    finalX = L - (1.0f - a.x) * w, finalY = B + rh * 0.5f + a.y * h - h * 0.5f;
    break;
  case Align::LeftOfBottomAligned:
    finalX = L - (1.0f - a.x) * w, finalY = B + a.y * h;
    break;
  case Align::RightOfTopAligned:
    finalX = R + a.x * w, finalY = T - (1.0f - a.y) * h;
    break;
  case Align::RightOfCentred:
    finalX = R + a.x * w, finalY = B + rh * 0.5f + a.y * h - h * 0.5f;
    break;
  case Align::RightOfBottomAligned:
    finalX = R + a.x * w, finalY = B + a.y * h;
    break;
  case Align::BelowLeftAligned:
    finalX = L + a.x * w, finalY = B - (1.0f - a.y) * h;
    break;
  case Align::BelowCentred:
    finalX = L + rw * 0.5f + a.x * w - w * 0.5f, finalY = B - (1.0f - a.y) * h;
    break;
  default:
    finalX = R - (1.0f - a.x) * w, finalY = B - (1.0f - a.y) * h;
    break;
  }
}

// Applies only the margins on the sides the alignment holds on to, and moves the widget away from
// them. ParentTopRight at 175, 90 with right margin 10 and top margin 5 ends at 165, 85; its left
// and bottom margins have no effect.
void RelativeLayoutManager::applyAlignMargins()
{
  using Align = RelativeLayoutParameter::Align;
  RelativeLayoutParameter* parameter = relativeParameterOf(currentWidget);
  const LayoutMargin m = parameter->margin();
  switch (parameter->align())
  {
  case Align::None:
  case Align::ParentTopLeft:
  case Align::BelowLeftAligned:
  case Align::RightOfTopAligned:
    finalX += m.left, finalY -= m.top;
    break;
  case Align::ParentTopCentre:
  case Align::BelowCentred:
    finalY -= m.top;
    break;
  case Align::ParentTopRight:
  case Align::LeftOfTopAligned:
  case Align::BelowRightAligned:
    finalX -= m.right, finalY -= m.top;
    break;
  case Align::ParentLeftMiddle:
  case Align::RightOfCentred:
    finalX += m.left;
    break;
  // Centred on both axes, so no side is held and no margin applies.
  case Align::ParentCentre:
    break;
  case Align::ParentRightMiddle:
  case Align::LeftOfCentred:
    finalX -= m.right;
    break;
  case Align::ParentBottomLeft:
  case Align::AboveLeftAligned:
  case Align::RightOfBottomAligned:
    finalX += m.left, finalY += m.bottom;
    break;
  case Align::ParentBottomCentre:
  case Align::AboveCentred:
    finalY += m.bottom;
    break;
  case Align::ParentBottomRight:
  case Align::AboveRightAligned:
  case Align::LeftOfBottomAligned:
    finalX -= m.right, finalY += m.bottom;
    break;
  default:
    // Kinds beyond the table get no margin.
    break;
  }
}

} // namespace engine::ui
