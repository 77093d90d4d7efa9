#include "game/wincontrollers/StandardWindowController.h"

#include "engine/widgets/ScrollView.h"
#include "engine/widgets/Slider.h"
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
}

bool StandardWindowController::onScroll(const engine::Vector2F& location, const engine::Vector2F& delta)
{
  return menuui::scrollByWheel(mainScrollView, location, delta, menuui::WheelHitTest::None);
}

} // namespace wincontrollers
