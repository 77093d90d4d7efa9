// Operations shared by the widgets: the cap-inset restriction every nine-slice widget applies, a
// code-point substring, the action-tag search and the layout-component pass over a node's children.
#pragma once

#include "engine/foundation/Box2F.h"
#include "engine/foundation/Extent2F.h"

#include <cstddef>
#include <cstdint>
#include <string>

namespace engine
{
class Node;
}

namespace engine::ui
{

class Widget;

class WidgetUtils
{
public:
  // Insets wider or taller than the image collapse to a one-point centre in its middle.
  static Box2F clampSliceInsets(const Box2F& insets, const Extent2F& imageSize);
  // Start and length count code points; malformed text gives the empty string.
  static std::string utf8Substring(const std::string& text, std::size_t start, std::size_t length);
  static Widget* findByActionTag(Widget* root, std::int32_t tag);
  static void applyLayoutComponents(Node* node);
};

} // namespace engine::ui
