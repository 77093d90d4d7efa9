// The controller of the window "message": the mod's scripts fill the message through the window
// manager's control text and visibility operations and dismiss it through the window's continue or
// cancel action. The controller makes the window as tall as its message, so that every line of it shows.
#pragma once

#include "game/wincontrollers/WindowController.h"

namespace engine
{
namespace ui
{
class Text;
}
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

  // Grows the text and its panel to the message's lines, or back to the size the layout gave them; the
  // title and the buttons move with the panel's edges. At most as tall as the window's shown area.
  void fitToMessage();

private:
  engine::Node* root;
  engine::ui::Text* text = nullptr;
  engine::Node* panel = nullptr;
  // The text area's height as the layout made it, and how much taller the window is made now.
  float laidOutTextHeight = 0.0f;
  float grown = 0.0f;
};

} // namespace wincontrollers
