/*
 * Small helpers for widgets, one of which trims nine-slice insets and one of which cuts text by
 * code point. The other two walk the node tree: the tag search recurses through nested widgets,
 * while the layout pass touches direct children alone. No state is kept between calls.
 */
#include "engine/widgets/WidgetUtils.h"

#include "engine/foundation/TextConv.h"
#include "engine/scene/Node.h"
#include "engine/widgets/LayoutComponent.h"
#include "engine/widgets/Widget.h"

#include <algorithm>

namespace engine::ui
{

Box2F WidgetUtils::clampSliceInsets(const Box2F& insets, const Extent2F& imageSize)
{
  Box2F result = insets;
  // Each axis is judged alone, and an equal size passes unchanged. Insets 16 wide on an image 10
  // wide become x 5, width 1; an image of zero width gets width 0.
  if (imageSize.width < insets.size.width)
  {
    result.origin.x = imageSize.width * 0.5f;
    result.size.width = imageSize.width > 0.0f ? 1.0f : 0.0f;
  }
  if (imageSize.height < insets.size.height)
  {
    result.origin.y = imageSize.height * 0.5f;
    result.size.height = imageSize.height > 0.0f ? 1.0f : 0.0f;
  }
  return result;
}

std::string WidgetUtils::utf8Substring(const std::string& text, std::size_t start, std::size_t length)
{
  std::u32string points;
  if (!textconv::decodeUtf8ToCodepoints(text, points))
    return std::string();
  if (start > points.size())
    return std::string();
  // The check above keeps this subtraction from wrapping. A start equal to the size leaves length
  // 0 and so an empty result.
  length = std::min(length, points.size() - start);
  std::string result;
  if (!textconv::encodeCodepointsToUtf8(points.substr(start, length), result))
    return std::string();
  return result;
}

// Depth first, parent before children, so the first match in child order wins. A child that is not
// a widget is skipped with everything beneath it.
Widget* WidgetUtils::findByActionTag(Widget* root, std::int32_t tag)
{
  if (root == nullptr)
    return nullptr;
  if (root->actionTag() == tag)
    return root;
  for (Node* child : root->readChildren())
  {
    auto* widget = dynamic_cast<Widget*>(child);
    if (widget == nullptr)
      continue;
    if (Widget* found = findByActionTag(widget, tag))
      return found;
  }
  return nullptr;
}

void WidgetUtils::applyLayoutComponents(Node* node)
{
  if (node == nullptr)
    return;
  // A copy holding each child: a refresh may change the child list.
  RefVector<Node> kids = node->readChildren();
  for (Node* child : kids)
  {
    // An earlier child's refresh may have detached this one.
    if (child->readParent() == nullptr)
      continue;
    if (auto* component =
            dynamic_cast<LayoutComponent*>(child->findComponent(LayoutComponent::componentName)))
      component->reapplyLayout();
  }
}

} // namespace engine::ui
