// The controller of the window "message": the mod's scripts fill the message through the window
// manager's control text and visibility operations and dismiss it through the window's continue or
// cancel action, so the controller only owns the window.
#pragma once

#include "game/wincontrollers/WindowController.h"

namespace wincontrollers
{

class MessageController : public WindowController
{
public:
  explicit MessageController(engine::Node* root) : root(root) {}

  engine::Node* rootNode() override { return root; }

private:
  engine::Node* root;
};

} // namespace wincontrollers
