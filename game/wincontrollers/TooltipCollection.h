// A window's tool tips: the texts shown in the window's "toolTipText" (over its "toolTipBackground")
// while the pointer rests on one of its controls, and the nodes its element scripts marked: texts that
// grow with their wrapped text (dynamicMultiline) and nodes fitted to their scroll view's width
// (useScrollViewWidth). The window manager fills it while it prepares the window and drives it while
// the pointer moves over the top window.
#pragma once

#include <string>
#include <utility>
#include <vector>

namespace engine
{
class Node;
class Vector2F;
namespace ui
{
class ImageView;
class Text;
} // namespace ui
} // namespace engine

namespace wincontrollers
{

class TooltipCollection
{
public:
  // The hover walk's tool-tip state: no control with a tip under the pointer, one whose tip the label
  // already shows, one whose tip was just put on the label.
  static constexpr int kNone = 0;
  static constexpr int kUnchanged = 1;
  static constexpr int kChanged = 2;

  // Empties the window's "toolTipText" and hides its "toolTipBackground", when present; both are kept
  // alive while the collection lives.
  explicit TooltipCollection(engine::Node* root);
  ~TooltipCollection();
  TooltipCollection(const TooltipCollection&) = delete;
  TooltipCollection& operator=(const TooltipCollection&) = delete;

  // Gives the node its tip (an empty text keeps the entry but shows nothing); null is ignored.
  void addTooltip(engine::Node* node, const std::string& text);
  // The node's tool-tip text, empty when it has none.
  const std::string& tooltipOf(const engine::Node* node) const;
  void markDynamicMultiline(engine::Node* node);
  bool isDynamicMultiline(const engine::Node* node) const;
  void markScrollViewWidth(engine::Node* node);
  std::vector<engine::Node*> scrollViewWidthNodes() const { return scrollViewWidth; }

  // A control under the pointer offers its tip: the label takes it (state kChanged) unless it already
  // shows it (kUnchanged); a node without a tip, or with an empty one, leaves the state.
  void offerTooltip(const engine::Node* node, int& state);
  // After the walk: state kNone hides the tip; kChanged moves the label next to the pointer, kept
  // inside the window; any tip shows the background behind the label.
  void updateTooltip(int state, const engine::Vector2F& pointer);

  engine::ui::Text* label() const { return label_; }
  engine::ui::ImageView* background() const { return background_; }

private:
  // Places the node at a point of the window's root, whichever node of the window holds it.
  void placeInWindow(engine::Node* node, const engine::Vector2F& windowPoint) const;

  engine::Node* root_ = nullptr;
  std::vector<std::pair<const engine::Node*, std::string>> entries;
  std::vector<const engine::Node*> dynamicMultiline;
  std::vector<engine::Node*> scrollViewWidth;
  engine::ui::Text* label_ = nullptr;
  engine::ui::ImageView* background_ = nullptr;
};

} // namespace wincontrollers
