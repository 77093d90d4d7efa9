// The one object through which every window of the game is shown. A window is an editor-made layout
// file named by a short window name; the manager loads it, puts its node tree on the HUD layer of the
// game scene (windows the mod lists as HUD windows) or on the menu layer of the menu scene, has the
// window factory make its controller, prepares the nodes (translated captions, tool tips, touch
// scripts), and keeps the window open until it is closed by name, replaced, or swept away by an
// operation that closes all others. The running scene follows the open windows.
//
// A manager made without layers and scenes (a headless run) opens no window: texts go nowhere,
// visibility changes report the missing window and no controller is found. The operations that the
// game flow and the scenario scripts call stay virtual so that headless tests can record them.
#pragma once

#include "engine/foundation/Extent2F.h"
#include "engine/foundation/Vector2F.h"
#include "game/wincontrollers/WindowController.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

namespace engine
{
class Layer;
class Node;
class Scene;
namespace ui
{
class Button;
}
} // namespace engine

namespace art
{
class Frames;
}
namespace core
{
class Config;
class SpeedController;
} // namespace core
namespace scripting
{
class CommandManager;
class QueryManager;
class Timer;
} // namespace scripting
namespace sound
{
class SoundManager;
}
namespace staticmodel
{
class Mod;
}
namespace z2d::utils
{
class KeyDescriptions;
class ShaderManager;
} // namespace z2d::utils

namespace wincontrollers
{
class ChooseDifficultyController;
class ChooseForceController;
// The unit-information window.
class UnitInfoController;
class ScenarioBriefingController;
class WindowControllerFactory;
// Online play: the log-in window's controller.
class LogInController;
} // namespace wincontrollers

namespace menuui
{

class CommandInterface;
class KeyHandler;
class KeyMap;

class WindowManager
{
public:
  // What the manager works with. The sound manager, the speed controller and the frames may be left
  // out (null) where a run has no sound, no simulation or no bitmap-font scaling.
  struct Services
  {
    engine::Layer& hudLayer;
    engine::Layer& menuLayer;
    engine::Scene& gameScene;
    engine::Scene& menuScene;
    scripting::CommandManager& commands;
    // Parses element scripts and action texts.
    const scripting::QueryManager& scriptMethods;
    scripting::Timer& timer;
    const staticmodel::Mod& mod;
    core::SpeedController* speedController = nullptr;
    sound::SoundManager* sounds = nullptr;
    const art::Frames* frames = nullptr;
    // The keyboard: without all three the manager binds no keys of its own and hands on no window
    // key maps.
    KeyHandler* keyHandler = nullptr;
    const core::Config* config = nullptr;
    const z2d::utils::KeyDescriptions* keyNames = nullptr;
    // The brightening program of the button under a hovering pointer; without it no button lights up.
    z2d::utils::ShaderManager* shaders = nullptr;
  };

  // A headless manager: no window ever opens.
  WindowManager();
  explicit WindowManager(const Services& services);
  virtual ~WindowManager();
  WindowManager(const WindowManager&) = delete;
  WindowManager& operator=(const WindowManager&) = delete;

  // Stores the factory, registers the window commands ("showWindow", "switchWindow",
  // "showWindowClosingOthers", "closeAllWindows", "closeCurrentWindow", "genericContinue",
  // "genericCancel"), binds the grave accent, escape and space to "showCommandInterface();",
  // "genericCancel();" and "genericContinue();" in its own key map, which becomes the key handler's
  // primary map, and runs the per-frame step on the engine scheduler at priority 2. Windows open only
  // after this call.
  void setWindowControllerFactory(wincontrollers::WindowControllerFactory* factory);
  // The game's input layer (stored only), and the console and overlay layers, which always follow
  // the running scene; the two layers are retained.
  void attachSharedLayers(engine::Node* inputLayer, engine::Node* consoleLayer, engine::Node* overlayLayer);

  // Opens the window above the open ones; an open window stays where it is.
  virtual void showWindow(const std::string& name) { openWindow(name, "", false); }
  // Opens the window and closes every other one.
  virtual void showWindowClosingOthers(const std::string& name) { openWindow(name, "", true); }
  // Opens the window in place of the current window.
  void switchWindow(const std::string& name);
  void closeWindow(const std::string& name) { openWindow("", name, false); }
  virtual void closeAllWindows() { openWindow("", "", true); }
  // Closes the current window; when that was the last window open, the start menu opens in its place.
  void closeCurrentWindow();
  // Brings the window back after a failed game start or load.
  void showWindowOnFailure(const std::string& name, bool succeeded);
  // Whether the window's file (without variants) is found.
  bool windowFileExists(const std::string& name) const;

  // What the layout choice asks of the device: a tablet, and a screen notch beside the window.
  struct DeviceFacts
  {
    bool tablet = false;
    bool largeSideInset = false;
    static DeviceFacts ofThisDevice();
  };
  // The file a window is read from, and the two flags the factory gets with it: a variant of the
  // battle overlay was used; the device is a tablet (the overlay only).
  struct WindowFile
  {
    std::string path;
    bool variantLoaded = false;
    bool isTablet = false;
  };
  // The window's file for that device: its variant where one fits the device and exists, else its own.
  static WindowFile resolveWindowFile(const std::string& name, const DeviceFacts& device);

  // The controller of the top window (highest order number), or null.
  wincontrollers::WindowController* topWindowController() const;
  // The controller of the open window of that name, or null.
  wincontrollers::WindowController* findController(const std::string& name) const;
  bool isWindowOpen(const std::string& name) const { return windows.count(name) != 0; }
  std::size_t openWindowCount() const { return windows.size(); }
  bool isMenuSceneCurrent() const { return inMenuScene; }
  std::int32_t hudWindowCount() const { return hudCount; }
  std::int32_t menuWindowCount() const { return menuCount; }

  // Sets the text of the first text control of that name in the open window; a window that is not
  // open is passed over silently.
  virtual void setControlText(const std::string& window, const std::string& control, const std::string& text);
  // Shows or hides the first node of that name in the open window.
  virtual void setControlVisibility(const std::string& window, const std::string& control, bool visible);

  // A scroll from the in-game input: true when it was consumed and the map must not pan or zoom.
  bool handleScroll(const engine::Vector2F& location, const engine::Vector2F& delta);
  // A wheel turn from the in-game input: its notches (the player's inversion applied), and the scroll it
  // makes with the player's sensitivity, for what scrolls by distance. The top window takes the notches
  // first; true as handleScroll.
  bool handleWheel(const engine::Vector2F& location, float notches, const engine::Vector2F& delta);
  void handlePinch(const engine::Vector2F& location, float scale);
  // A hovering pointer (scene point) over the top window: the enabled button under it lights up and the
  // control under it shows its tool tip, which goes when the pointer leaves the window's controls. True
  // when the pointer is over a control that would take a touch there, so the map under it is not hovered.
  // The pointer is walked again, where it rests, when the lit button under it is hidden (its unit
  // deselected): its light and its tip go with it, not at the pointer's next move.
  bool handlePointerMove(const engine::Vector2F& location);
  // The button the last pointer move lit up, or null.
  engine::ui::Button* hoveredButton() const { return hovered; }

  // The top window's continue and cancel actions.
  void genericContinue() { runTopAction(true); }
  void genericCancel() { runTopAction(false); }

  // Deletes the controllers closed in the last frame and runs every open window's per-frame hook.
  void update(float dt);

  // The controller of the open window of that name when it is of that kind; null otherwise.
  virtual wincontrollers::ChooseDifficultyController* findChooseDifficultyController(const std::string& name);
  virtual wincontrollers::ChooseForceController* findChooseForceController(const std::string& name);
  // The unit-information window.
  virtual wincontrollers::UnitInfoController* findUnitInfoController(const std::string& name);
  virtual wincontrollers::ScenarioBriefingController* findScenarioBriefingController(const std::string& name);

  // Online play and the console: the log-in window's controller; the console that the per-frame
  // step refreshes and that sees every scroll before the windows (null for none; not owned).
  virtual wincontrollers::LogInController* findLogInController(const std::string& name);
  void setCommandInterface(CommandInterface* console) { commandInterface = console; }

private:
  using ControllerPtr = std::unique_ptr<wincontrollers::WindowController>;
  // The engine's codes of the keys the manager binds.
  static constexpr std::int32_t kEscapeKey = 6;
  static constexpr std::int32_t kSpaceKey = 59;
  static constexpr std::int32_t kGraveAccentKey = 123;
  struct SceneChange
  {
    bool replaced = false;
    bool flushPending = false;
  };

  void openWindow(const std::string& name, const std::string& closeName, bool closeOthers);
  // The open menu window with the highest order number, else the newest HUD window; empty for none.
  std::string currentWindowName() const;
  void loadWindow(const std::string& name);
  SceneChange switchScene();
  void moveSharedLayers(engine::Scene& from, engine::Scene& to);
  void flushPendingWindows();
  // Removes the window's commands, runs its closing hook, detaches its tree and queues it.
  void retire(ControllerPtr controller);
  bool isHud(const std::string& name) const;
  void prepareNodes(engine::Node* root, wincontrollers::WindowController& controller, std::string& error);
  std::string processUIElementScript(engine::Node* node, bool attachHandlers, bool& dynamicMultiline,
                                     bool& useScrollViewWidth, std::string& error);
  void fitScrollViewWidths(const wincontrollers::TooltipCollection& tooltips);
  void runTopAction(bool continuing);
  // Hovering: lights a button's normal image up or gives it back its plain program; forgets the lit
  // button (its image made plain again) and lets it go.
  void lightButton(engine::ui::Button& button, bool lit);
  void forgetHoveredButton();
  void prepareKeyMap();
  void offerWindowKeyMap();

  std::unique_ptr<Services> services;
  engine::Node* inputLayer = nullptr;
  engine::Node* consoleLayer = nullptr;
  engine::Node* overlayLayer = nullptr;
  CommandInterface* commandInterface = nullptr;
  std::unordered_map<std::string, ControllerPtr> windows;
  wincontrollers::WindowControllerFactory* factory = nullptr;
  std::vector<ControllerPtr> deletionQueue;
  std::vector<ControllerPtr> pendingUnload;
  bool inMenuScene = true;
  std::int32_t hudCount = 0;
  std::int32_t menuCount = 0;
  std::int32_t nextOrder = -2147483647;
  bool frameStepRegistered = false;
  // The visible area the open windows are laid out for; when the view's changes (the window was
  // resized and the design resolution chosen again), the next frame step lays them out again.
  engine::Extent2F laidOutFor;
  void followVisibleSize();
  // The manager's own key bindings, the key handler's primary map.
  std::unique_ptr<KeyMap> keyMap;
  // The lit button, retained while it is recorded: its window may drop it (a closed window, rows built
  // anew) before the manager next touches it. Its window's controller, not owned.
  engine::ui::Button* hovered = nullptr;
  wincontrollers::WindowController* hoveredOwner = nullptr;
  // Where the pointer rests, once it has moved over a window.
  std::optional<engine::Vector2F> restingPointer;
};

} // namespace menuui
