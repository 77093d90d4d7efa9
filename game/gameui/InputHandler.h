#pragma once
// The battle screen's input layer and the game's per-frame entry: single touches (and the mouse's
// left button, which the platform turns into a touch) become camera pans and map taps, pinches and
// the mouse wheel become zooms, and a hovering mouse gives hover feedback. It owns the map camera's
// zoom levels and the conversions between scene points and map coordinates, and its per-frame step
// (Scheduler priority 0) advances the speed controller and the battle screen.

#include "engine/foundation/Extent2F.h"
#include "engine/foundation/Vector2F.h"

#include <cstdint>
#include <vector>

namespace core
{
class Config;
class Session;
class SpeedController;
} // namespace core
namespace engine
{
class Camera;
class Event;
class EventListenerCustom;
class EventListenerMouse;
class EventMouse;
class Layer;
class Node;
class Touch;
} // namespace engine
namespace menuui
{
class WindowManager;
}
namespace scores
{
class AchievementManager;
}
namespace staticmodel
{
class Mod;
}

namespace gameui
{

class InGameUI;
class Multitouch;

class InputHandler
{
public:
  // A touch that ends further than this (scene units) from where it began is a drag, not a tap.
  static constexpr float TAP_DISTANCE = 16.0f;
  // The map camera's flag, which the map root's subtree carries as its camera mask.
  static constexpr uint16_t MAP_CAMERA_MASK = 2;

  // The layer (the battle layer, whose stage entry and exit switch touch input) and the map root are
  // retained for the handler's life; the camera too.
  InputHandler(engine::Layer& layer, InGameUI& inGameUI, menuui::WindowManager& windowManager,
               core::SpeedController& speedController, core::Session& session, engine::Camera& camera,
               engine::Node& mapRoot, scores::AchievementManager& achievementManager, core::Config& config,
               const staticmodel::Mod& mod, bool lowMemoryDefinitionOverride);
  ~InputHandler();
  InputHandler(const InputHandler&) = delete;
  InputHandler& operator=(const InputHandler&) = delete;

  void setPinchAdapter(Multitouch* adapter) { pinchAdapter_ = adapter; }

  // The per-frame step.
  void update(float dt);

  bool touchBegan(engine::Touch* touch, engine::Event* event);
  void touchMoved(engine::Touch* touch, engine::Event* event);
  void touchEnded(engine::Touch* touch, engine::Event* event);
  void mousePressed(engine::EventMouse* event);
  void mouseReleased(engine::EventMouse* event);
  void mouseMoved(engine::EventMouse* event);
  void mouseScrolled(engine::EventMouse* event);

  void enableTouchInput();
  void disableTouchInput();

  // Scene points (y up) and map coordinates, in place.
  void viewToMap(engine::Vector2F& point) const;
  void mapToView(engine::Vector2F& point) const;
  void viewVectorToMap(engine::Vector2F& vector) const;
  void mapVectorToView(engine::Vector2F& vector) const;

  float currentZoom() const;
  // Puts the camera on a whole-pixel zoomed position; no clamping, no notification.
  void moveCameraTo(const engine::Vector2F& zoomedPosition);
  // Zooms by a factor about a view point (design units, y counted down from the top).
  void zoomAt(const engine::Vector2F& viewPoint, float factor);
  // Zooms about the centre of the view.
  void zoomBy(float factor);
  void setZoom(float zoom);
  // Moves the view by a vector of zoomed pixels (the wheel without zooming).
  void panBy(const engine::Vector2F& delta);
  // A pinch from the adapter: the point in the view's pixels, the scale since the last call.
  void pinchZoom(const engine::Vector2F& point, float scale);

  // The view's viewport changed size (the window was resized, by the player, the window system or the
  // settings): the map camera shows the new viewport's pixels, as it was built to at the start, so that
  // what is drawn and where clicks land agree; the zoom levels follow, and the map keeps its centre.
  void followViewport();

  const std::vector<float>& zoomLevels() const { return zoomLevels_; }
  bool isTouchInputActive() const { return touchInputActive_; }
  const engine::Vector2F& cursorPoint() const { return cursorPoint_; }

private:
  bool isLoading() const;
  bool isMapCameraVisiting() const;
  void buildZoomLevels(const engine::Extent2F& viewport);
  // The zoomed position of the camera (its position divided by its scale).
  engine::Vector2F zoomedPosition() const;
  void placeAtZoomed(const engine::Vector2F& zoomed);
  // Pixels per design unit, per axis.
  static engine::Vector2F pixelRatio();
  static engine::Extent2F viewportSize();
  static engine::Extent2F visibleSize();

  Multitouch* pinchAdapter_ = nullptr;
  std::vector<float> zoomLevels_;
  engine::Vector2F touchStart_;
  engine::Vector2F touchLast_;
  engine::Vector2F cursorPoint_;
  engine::Layer& layer_;
  InGameUI& inGameUI_;
  menuui::WindowManager& windowManager_;
  core::SpeedController& speedController_;
  core::Session& session_;
  core::Config& config_;
  bool mouseButtonHeld_ = false;
  // The touch began while the battle was what the window showed: a menu window that takes the whole
  // screen (the battle menu) may open on the frame of a click, before its scene is the one running.
  bool touchOnBattle_ = false;
  engine::Camera& camera_;
  engine::Node& mapRoot_;
  scores::AchievementManager& achievementManager_;
  const staticmodel::Mod& mod_;
  bool touchInputActive_ = false;
  bool lowMemoryDefinitionOverride_;
  // Half a map tile in pixels: every zoom is a whole multiple of its inverse.
  float halfTile_ = 1.0f;
  engine::EventListenerMouse* mouseListener_ = nullptr;
  engine::EventListenerCustom* viewportListener_ = nullptr;
};

} // namespace gameui
