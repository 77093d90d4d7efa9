#include "engine/widgets/LayoutManager.h"

#include "engine/scene/Node.h"
#include "engine/widgets/LayoutParameter.h"
#include "engine/widgets/Widget.h"

#include <new>

namespace engine::ui
{

namespace
{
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
  const RefVector<Node> elements = layout->layoutElements();
  float left = 0.0f;
  for (Node* child : elements)
  {
    LinearLayoutParameter* parameter = linearParameterOf(child);
    if (parameter == nullptr)
      continue;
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
      y = whole.height * 0.5f - (0.5f - a.y) * box.height;
      break;
    default:
      y = whole.height - (1.0f - a.y) * box.height;
      break;
    }
    const float x = left + a.x * box.width + m.left;
    y -= m.top;
    widget->assignPosition(Vector2F(x, y));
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
    const float y = top - (1.0f - a.y) * box.height - m.top;
    x += m.left;
    // The plain node setter: this manager leaves a widget's position fraction alone.
    child->assignPositionXY(x, y);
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
    if (RelativeLayoutParameter* parameter = relativeParameterOf(widget))
      parameter->assignPlaced(false);
    ++remainingPasses;
  }
  // One pass per widget: a chain of n references settles in n passes, a cycle never does.
  while (remainingPasses > 0)
  {
    for (Widget* widget : widgets)
    {
      RelativeLayoutParameter* parameter = relativeParameterOf(widget);
      // A widget without a relative parameter has nothing to be placed by.
      if (parameter == nullptr || parameter->isPlaced())
        continue;
      currentWidget = widget;
      if (!placeAgainstReference(layout))
        continue;
      applyAlignMargins();
      widget->assignPosition(Vector2F(finalX, finalY));
      parameter->assignPlaced(true);
    }
    --remainingPasses;
  }
  widgets.clear();
  currentWidget = nullptr;
  referenceParameter = nullptr;
}

Widget* RelativeLayoutManager::findRelativeWidget(RelativeLayoutParameter* parameter)
{
  referenceParameter = nullptr;
  const std::string& target = parameter->relativeToName();
  if (target.empty())
    return nullptr;
  for (Widget* widget : widgets)
  {
    RelativeLayoutParameter* other = relativeParameterOf(widget);
    if (other != nullptr && other->relativeName() == target)
    {
      referenceParameter = other;
      return widget;
    }
  }
  return nullptr;
}

bool RelativeLayoutManager::placeAgainstReference(LayoutProtocol* layout)
{
  using Align = RelativeLayoutParameter::Align;
  finalX = 0.0f;
  finalY = 0.0f;
  RelativeLayoutParameter* parameter = relativeParameterOf(currentWidget);
  Widget* reference = findRelativeWidget(parameter);
  const Extent2F whole = layout->layoutContentSize();
  const Vector2F a = currentWidget->readAnchor();
  const Extent2F box = currentWidget->readBoundingBox().size;
  const float w = box.width;
  const float h = box.height;
  const auto align = static_cast<std::int32_t>(parameter->align());

  if (align >= 0 && align <= 9)
  {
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
    return true;
  }
  if (align < 10 || align > 21)
    return true;
  if (reference == nullptr)
    return true;
  if (referenceParameter != nullptr && !referenceParameter->isPlaced())
    return false;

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
    finalX = L + a.x * w, finalY = T + a.y * h;
    break;
  case Align::AboveCentred:
    finalX = L + rw * 0.5f + a.x * w - w * 0.5f, finalY = T + a.y * h;
    break;
  case Align::AboveRightAligned:
    finalX = R - (1.0f - a.x) * w, finalY = T + a.y * h;
    break;
  case Align::LeftOfTopAligned:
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
  return true;
}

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
