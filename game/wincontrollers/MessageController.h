// The controller of the window "message": the mod's scripts fill the message through the window
// manager's control text and visibility operations and dismiss it through the window's continue or
// cancel action. The controller makes the window as tall as its message, so that every line of it shows;
// a message taller than the window's shown area scrolls in its view (wheel and drag), whose bar shows
// that there is more and where the view stands.
#pragma once

#include "game/wincontrollers/WindowController.h"

#include <string>

namespace engine
{
namespace ui
{
class ScrollView;
class Text;
} // namespace ui
} // namespace engine

namespace wincontrollers
{

class MessageController : public WindowController
{
public:
  explicit MessageController(engine::Node* root);

  engine::Node* rootNode() override { return root; }
  // Fits the window to the message it holds now (its text may change while it is open).
  void update(float dt) override;
  void controlTextResized(engine::ui::Text* control, float oldHeight, float newHeight) override;
  // Anywhere over the window: the message is all it has to scroll.
  bool onWheel(const engine::Vector2F& location, float notches) override;

  // Grows the message's view and its panel to the message's lines, or back to the size the layout gave
  // them; the title and the buttons move with the panel's edges. At most as tall as the window's shown
  // area: a longer message scrolls in the view, from its first line.
  void fitToMessage();

private:
  engine::Node* root;
  engine::ui::Text* text = nullptr;
  engine::ui::ScrollView* view = nullptr;
  engine::Node* panel = nullptr;
  // The view's size as the layout made it, and how much taller the window is made now.
  float laidOutWidth = 0.0f;
  float laidOutHeight = 0.0f;
  float grown = 0.0f;
  // What the window was last fitted to: a message and the shown area's height.
  std::string fittedText;
  float fittedRoom = -1.0f;
};

} // namespace wincontrollers
