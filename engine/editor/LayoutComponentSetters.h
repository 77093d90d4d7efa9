// The setters of a node's layout component that the common node reader calls, in its fixed order.
// The layout component belongs to the widget library: it reaches this reader through a binder that
// the widget library's adapter installs (NodeReader::assignLayoutComponentBinder).
#pragma once

#include <functional>
#include <memory>

namespace engine
{
class Node;
}

namespace editor
{

class LayoutComponentSetters
{
public:
  virtual ~LayoutComponentSetters() = default;
  virtual void enablePercentX(bool on) = 0;
  virtual void enablePercentY(bool on) = 0;
  virtual void assignPercentX(float fraction) = 0;
  virtual void assignPercentY(float fraction) = 0;
  virtual void enablePercentWidth(bool on) = 0;
  virtual void enablePercentHeight(bool on) = 0;
  virtual void assignPercentWidth(float fraction) = 0;
  virtual void assignPercentHeight(float fraction) = 0;
  virtual void enableStretchWidth(bool on) = 0;
  virtual void enableStretchHeight(bool on) = 0;
  virtual void assignHorizontalDock(int dock) = 0;
  virtual void assignVerticalDock(int dock) = 0;
  virtual void assignTopMargin(float margin) = 0;
  virtual void assignBottomMargin(float margin) = 0;
  virtual void assignLeftMargin(float margin) = 0;
  virtual void assignRightMargin(float margin) = 0;
};

// Gives the setters of the node's layout component, making and attaching the component when the node
// has none.
using LayoutComponentBinder = std::function<std::unique_ptr<LayoutComponentSetters>(engine::Node*)>;

} // namespace editor
