// The controller of the window "about", whose content is the window file's own. It adds a hidden
// view of the system information: after the player has reversed the direction of scrolling or
// pinching a few times, it runs "sysInfo" and shows the kept log lines over the window's
// background, until a tap closes the window.
#pragma once

#include "game/wincontrollers/WindowController.h"

#include <cstdint>

namespace engine
{
class Ref;
namespace ui
{
class ScrollView;
}
} // namespace engine
namespace menuui
{
class WindowManager;
}
namespace scripting
{
class CommandManager;
class Timer;
} // namespace scripting
namespace staticmodel
{
class Mod;
}

namespace wincontrollers
{

class AboutController : public WindowController
{
public:
  // The number of direction reversals after which the information view shows.
  static constexpr std::int32_t kUnlockCount = 6;

  AboutController(engine::Node* root, const staticmodel::Mod& mod, scripting::CommandManager& commandManager,
                  menuui::WindowManager& windowManager, scripting::Timer& timer);

  bool onScroll(const engine::Vector2F& location, const engine::Vector2F& delta) override;
  // Counts toward the information view as a scroll does; once it shows, a few of its lines a notch.
  bool onWheel(const engine::Vector2F& location, float notches) override;
  void onPinch(const engine::Vector2F& location, float scale) override;
  engine::Node* rootNode() override { return root; }
  void windowClosing() override {}

  void showSystemInfo();
  void touchCallback(engine::Ref* sender, std::int32_t type);
  // Null until the information view is shown.
  engine::ui::ScrollView* informationView() const { return infoView; }

private:
  void countMovement(float movement);
  // The window's own text grown into its view, which then scrolls it with its bar.
  void fitText();

  engine::Node* root;
  const staticmodel::Mod& mod;
  scripting::CommandManager& commandManager;
  menuui::WindowManager& windowManager;
  scripting::Timer& timer;
  float lastMovement = 0.0f;
  // -1 once the view has been shown.
  std::int32_t reversals = 0;
  engine::ui::ScrollView* infoView = nullptr;
  // The window file's view of its own text; null when the file has none.
  engine::ui::ScrollView* mainView = nullptr;
  bool moved = false;
};

} // namespace wincontrollers
