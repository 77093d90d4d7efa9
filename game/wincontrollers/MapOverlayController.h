// The controller of the window "map-overlay", the battle screen's heads-up display: it gives the window
// the in-game key bindings and passes its scroll, text-size and visibility hooks to the battle screen,
// which drives every control of the window.
#pragma once

#include "game/wincontrollers/WindowController.h"

namespace gameui
{
class InGameUI;
}

namespace wincontrollers
{

class MapOverlayController : public WindowController
{
public:
  // The flags say that the window manager loaded a layout variant of the window, and that the device is
  // a tablet.
  MapOverlayController(engine::Node* root, menuui::KeyMap* inGameKeys, bool variantLayout, bool iPad,
                       gameui::InGameUI& inGameUI);

  void windowClosing() override;
  bool onScroll(const engine::Vector2F& location, const engine::Vector2F& delta) override;
  engine::Node* rootNode() override { return root; }
  menuui::KeyMap* keyMap() override { return inGameKeys; }
  void controlTextResized(engine::ui::Text* control, float oldHeight, float newHeight) override;
  void controlVisibilityChanged(engine::Node* node) override;

  bool usesLayoutVariant() const { return variantLayout; }
  bool isIPad() const { return iPad; }

private:
  engine::Node* root;
  menuui::KeyMap* inGameKeys;
  bool variantLayout;
  bool iPad;
  gameui::InGameUI& inGameUI;
};

} // namespace wincontrollers
