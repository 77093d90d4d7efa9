// A window's tool-tip texts and the nodes its element scripts marked: texts that grow with their
// wrapped text (dynamicMultiline) and nodes fitted to their scroll view's width (useScrollViewWidth).
// This form holds what the window manager registers while it prepares a window; showing the tips
// under the pointer comes with the hover path.
#pragma once

#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace engine
{
class Node;
namespace ui
{
class Text;
}
} // namespace engine

namespace wincontrollers
{

class TooltipCollection
{
public:
  // Empties the window's "toolTipText" and hides its "toolTipBackground", when present.
  explicit TooltipCollection(engine::Node* root);

  void addTooltip(engine::Node* node, const std::string& text);
  // The node's tool-tip text, empty when it has none.
  const std::string& tooltipOf(const engine::Node* node) const;
  void markDynamicMultiline(engine::Node* node);
  bool isDynamicMultiline(const engine::Node* node) const;
  void markScrollViewWidth(engine::Node* node);
  const std::vector<engine::Node*>& scrollViewWidthNodes() const { return scrollViewWidth; }

private:
  engine::ui::Text* tooltipText = nullptr;
  engine::Node* tooltipBackground = nullptr;
  std::unordered_map<const engine::Node*, std::string> tooltips;
  std::unordered_set<const engine::Node*> dynamicMultiline;
  std::vector<engine::Node*> scrollViewWidth;
};

} // namespace wincontrollers
