// The controller of the window "how-to-overlay": a short illustrated guide whose pages are designed in
// the window file's page view "Portal"; it only gives the commands that turn the pages.
#pragma once

#include "game/wincontrollers/WindowController.h"

namespace scripting
{
class CommandManager;
}

namespace wincontrollers
{

class HowToController : public WindowController
{
public:
  // Registers "howToPrevious" and "howToNext".
  HowToController(engine::Node* root, scripting::CommandManager& commands);

  engine::Node* rootNode() override { return root; }

private:
  // Turns to page c - 1 or c + 1 of the page view (page 1 when it has no current page).
  void turnPage(bool forward);

  engine::Node* root;
  scripting::CommandManager& commandManager;
};

} // namespace wincontrollers
