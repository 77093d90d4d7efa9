// The controller of the window "chart-ranged-weapons": a table of every ranged weapon of the mod with
// its effect at each range, built once from the window file's template row and headings, and
// scrolled by the wheel. Eras with armour show a soft and an armoured number per cell, the others a
// percentage.
#pragma once

#include "game/wincontrollers/WindowController.h"

namespace engine::ui
{
class ScrollView;
class Slider;
} // namespace engine::ui

namespace scripting
{
class CommandManager;
}

namespace staticmodel
{
class Mod;
class WeaponSpecManager;
} // namespace staticmodel

namespace wincontrollers
{

class WeaponsChartController : public WindowController
{
public:
  WeaponsChartController(engine::Node* root, scripting::CommandManager& commands,
                         staticmodel::WeaponSpecManager& weapons, const staticmodel::Mod& mod);

  bool onScroll(const engine::Vector2F& location, const engine::Vector2F& delta) override;
  // Anywhere over the window: a few lines of the chart a notch.
  bool onWheel(const engine::Vector2F& location, float notches) override;
  engine::Node* rootNode() override { return root; }

private:
  engine::Node* root;
  scripting::CommandManager& commandManager;
  engine::ui::ScrollView* scrollView = nullptr;
  engine::ui::Slider* slider = nullptr;
};

} // namespace wincontrollers
