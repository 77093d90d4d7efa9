// The controller of every window without one of its own: windows whose buttons run the command texts
// written into the window file. Its own behaviour is to scroll the window's "mainScrollView" with the
// wheel; the window's "mainSlider" is hidden.
#pragma once

#include "game/wincontrollers/WindowController.h"

namespace engine::ui
{
class ScrollView;
class Slider;
} // namespace engine::ui

namespace wincontrollers
{

class StandardWindowController : public WindowController
{
public:
  explicit StandardWindowController(engine::Node* root);

  bool onScroll(const engine::Vector2F& location, const engine::Vector2F& delta) override;
  // Anywhere over the window: a few lines of the view's text a notch.
  bool onWheel(const engine::Vector2F& location, float notches) override;
  engine::Node* rootNode() override { return root; }

private:
  engine::Node* root;
  engine::ui::ScrollView* mainScrollView;
  engine::ui::Slider* mainSlider;
};

} // namespace wincontrollers
