#include "game/wincontrollers/HowToController.h"

#include "engine/widgets/PageView.h"
#include "game/menuui/ControlLookup.h"
#include "game/scripting/CommandManager.h"

namespace wincontrollers
{

HowToController::HowToController(engine::Node* root, scripting::CommandManager& commands)
    : root(root), commandManager(commands)
{
  commands.registerCommand(
      "howToPrevious", [this] { turnPage(false); }, "", this);
  commands.registerCommand(
      "howToNext", [this] { turnPage(true); }, "", this);
}

void HowToController::turnPage(bool forward)
{
  engine::ui::PageView* pages = menuui::findNamedPageView(root, "Portal");
  if (pages == nullptr)
  {
    return;
  }
  const std::int64_t current = pages->currentPageIndex();
  if (forward)
  {
    // A page past the last one is ignored by the page view: no wrap-around.
    pages->glideToPage(current < 0 ? 1 : current + 1);
  }
  else if (current > 0)
  {
    pages->glideToPage(current - 1);
  }
}

} // namespace wincontrollers
