/*
 * Passes the overlay window's scroll, text-size, visibility and closing events on to the InGameUI
 * it was given, and does no work on the controls itself.
 */
#include "game/wincontrollers/MapOverlayController.h"

#include "game/gameui/InGameUI.h"

namespace wincontrollers
{

MapOverlayController::MapOverlayController(engine::Node* root, menuui::KeyMap* inGameKeys, bool variantLayout,
                                           bool iPad, gameui::InGameUI& inGameUI)
    : root(root), inGameKeys(inGameKeys), variantLayout(variantLayout), iPad(iPad), inGameUI(inGameUI)
{
}

bool MapOverlayController::onScroll(const engine::Vector2F& location, const engine::Vector2F& delta)
{
  // InGameUI takes the delta first and the location second, the reverse of this hook. Both are
  // Vector2F, so a mix-up would still compile.
  return inGameUI.scrollOverlay(delta, location);
}

void MapOverlayController::controlTextResized(engine::ui::Text* control, float oldHeight, float newHeight)
{
  (void)oldHeight;
  inGameUI.overlayControlResized(control, newHeight);
}

void MapOverlayController::windowClosing()
{
  // The tool tips go with this controller, a frame later; the battle screen's button views stay.
  inGameUI.forgetOverlayTooltips(tooltips.get());
}

void MapOverlayController::controlVisibilityChanged(engine::Node* node)
{
  inGameUI.overlayControlVisibilityChanged(node);
}

} // namespace wincontrollers
