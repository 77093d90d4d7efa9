#include "game/wincontrollers/HowToController.h"

#include "engine/widgets/Button.h"
#include "engine/widgets/PageView.h"
#include "game/menuui/ControlLookup.h"
#include "game/scripting/CommandManager.h"

#include <algorithm>

namespace wincontrollers
{

HowToController::HowToController(engine::Node* root, scripting::CommandManager& commands)
    : root(root), commandManager(commands)
{
  commands.registerCommand(
      "howToPrevious", [this] { turnPage(false); }, "", this);
  commands.registerCommand(
      "howToNext", [this] { turnPage(true); }, "", this);
  // A page turned by a swipe greys the buttons as one turned by the buttons does.
  if (engine::ui::PageView* pages = menuui::findNamedPageView(root, "Portal"))
  {
    pages->setScrollCallback(
        [this](engine::Ref*, engine::ui::ScrollView::ScrollEventKind kind)
        {
          if (kind == engine::ui::ScrollView::ScrollEventKind::GlideEnded ||
              kind == engine::ui::ScrollView::ScrollEventKind::ScrollingEnded)
          {
            if (engine::ui::PageView* shown = menuui::findNamedPageView(this->root, "Portal"))
            {
              page = shown->currentPageIndex();
              greyButtonsAt(page);
            }
          }
        });
  }
  greyButtonsAt(0);
}

void HowToController::windowClosing()
{
  // The page view may outlive this controller by a frame; its turns then call nothing.
  if (engine::ui::PageView* pages = menuui::findNamedPageView(root, "Portal"))
  {
    pages->setScrollCallback(nullptr);
  }
}

void HowToController::turnPage(bool forward)
{
  engine::ui::PageView* pages = menuui::findNamedPageView(root, "Portal");
  if (pages == nullptr)
  {
    return;
  }
  // The page last turned to: while a turn still glides, the page view's own current page lags behind.
  const std::int64_t current = std::max<std::int64_t>(page >= 0 ? page : pages->currentPageIndex(), 0);
  const std::int64_t last = static_cast<std::int64_t>(pages->allItems().size()) - 1;
  const std::int64_t target = forward ? std::min(current + 1, last) : std::max<std::int64_t>(current - 1, 0);
  if (target != current)
  {
    pages->glideToPage(target);
  }
  page = target;
  greyButtonsAt(target);
}

void HowToController::greyButtonsAt(std::int64_t page)
{
  engine::ui::PageView* pages = menuui::findNamedPageView(root, "Portal");
  const std::int64_t last = pages != nullptr ? static_cast<std::int64_t>(pages->allItems().size()) - 1 : 0;
  // Before any turn the page view shows its first page.
  page = std::max<std::int64_t>(page, 0);
  if (engine::ui::Button* previous = menuui::findNamedButton(root, "previousButton"))
  {
    previous->assignEnabled(page > 0);
  }
  if (engine::ui::Button* next = menuui::findNamedButton(root, "nextButton"))
  {
    next->assignEnabled(page < last);
  }
}

} // namespace wincontrollers
