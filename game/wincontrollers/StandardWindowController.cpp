/*
 * Looks up a scroll view and a slider by name, hides the slider, and forwards wheel and scroll
 * input to the shared scrolling helpers. Both lookups may find nothing, and construction then
 * skips that part.
 */
#include "game/wincontrollers/StandardWindowController.h"

#include "engine/widgets/ScrollView.h"
#include "engine/widgets/Slider.h"
#include "engine/widgets/Text.h"
#include "game/menuui/ControlLookup.h"
#include "game/menuui/WindowControlHelpers.h"

namespace wincontrollers
{

StandardWindowController::StandardWindowController(engine::Node* root)
    : root(root), mainScrollView(menuui::findNamedScrollView(root, "mainScrollView")),
      mainSlider(menuui::findNamedSlider(root, "mainSlider"))
{
  if (mainSlider != nullptr)
  {
    mainSlider->assignVisibility(false);
  }
  if (mainScrollView != nullptr)
  {
    // The wheel moves lines of the first text the view holds.
    engine::ui::Text* lines = nullptr;
    // Only direct children of the content area are examined, so a text nested deeper is not found.
    // When none is a Text, the failed cast leaves lines null, and that null is what showScrolling
    // receives.
    for (engine::Node* child : mainScrollView->contentArea()->readChildren())
    {
      if ((lines = dynamic_cast<engine::ui::Text*>(child)) != nullptr)
      {
        break;
      }
    }
    menuui::showScrolling(mainScrollView, lines);
  }
}

bool StandardWindowController::onWheel(const engine::Vector2F& location, float notches)
{
  return menuui::turnWheelOver(mainScrollView, location, notches, menuui::WheelHitTest::None);
}

bool StandardWindowController::onScroll(const engine::Vector2F& location, const engine::Vector2F& delta)
{
  return menuui::scrollByWheel(mainScrollView, location, delta, menuui::WheelHitTest::None);
}

} // namespace wincontrollers
