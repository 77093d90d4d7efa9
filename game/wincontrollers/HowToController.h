// The controller of the window "how-to-overlay": a short illustrated guide whose pages are designed in
// the window file's page view "Portal"; it gives the commands that turn the pages and greys the button
// that has no page to turn to.
#pragma once

#include "game/wincontrollers/WindowController.h"

#include <cstdint>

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

  void windowClosing() override;
  engine::Node* rootNode() override { return root; }

private:
  // Turns to page c - 1 or c + 1 of the page view (page 1 when it has no current page).
  void turnPage(bool forward);
  // "previousButton" lit past the first page, "nextButton" before the last.
  void greyButtonsAt(std::int64_t page);

  engine::Node* root;
  scripting::CommandManager& commandManager;
  // The page the buttons or a swipe turned to last; -1 before any turn.
  std::int64_t page = -1;
};

} // namespace wincontrollers
