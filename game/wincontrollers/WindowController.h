// The base of every window's controller: the window's continue and cancel command texts, its
// tool-tip collection, its order number among the loaded windows, and the hooks the window manager
// calls while the window is open. Controllers find their controls at construction and keep plain
// pointers to them: the widgets belong to the window's node tree, which outlives their use.
#pragma once

#include "engine/foundation/Vector2F.h"
#include "game/wincontrollers/TooltipCollection.h"

#include <cstdint>
#include <memory>
#include <string>

namespace engine
{
class Node;
namespace ui
{
class Text;
}
} // namespace engine

namespace menuui
{
class KeyMap;
}

namespace wincontrollers
{

class WindowController
{
public:
  WindowController() = default;
  WindowController(const WindowController&) = delete;
  WindowController& operator=(const WindowController&) = delete;

  // When the window closes, while its node tree is still in the scene; the destructor runs a frame
  // later, when the tree may be gone.
  virtual void windowClosing() {}
  virtual ~WindowController() = default;
  // A drag or wheel scroll over the top window; true stops the map from panning for it.
  virtual bool onScroll(const engine::Vector2F& location, const engine::Vector2F& delta)
  {
    (void)location;
    (void)delta;
    return false;
  }
  // A turn of the mouse wheel over the top window, in notches (positive toward the user), before the
  // window is offered it as a scroll; true when the window took it. A window whose text scrolls by the
  // wheel moves it a few lines a notch, however fast or slow the wheel turns.
  virtual bool onWheel(const engine::Vector2F& location, float notches)
  {
    (void)location;
    (void)notches;
    return false;
  }
  virtual void onPinch(const engine::Vector2F& location, float scale)
  {
    (void)location;
    (void)scale;
  }
  virtual engine::Node* rootNode() = 0;
  // The window's own key bindings, asked before the window manager's; null for none.
  virtual menuui::KeyMap* keyMap() { return nullptr; }
  virtual void controlTextResized(engine::ui::Text* control, float oldHeight, float newHeight)
  {
    (void)control;
    (void)oldHeight;
    (void)newHeight;
  }
  virtual void controlVisibilityChanged(engine::Node* node) { (void)node; }
  virtual void update(float dt) { (void)dt; }

  std::string continueAction;
  std::string cancelAction;
  std::unique_ptr<TooltipCollection> tooltips;
  std::int32_t order = 0;
};

} // namespace wincontrollers
