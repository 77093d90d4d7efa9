#pragma once
// Where each side looks on the battle map. Every side keeps its view centre in its camera entity
// (Camera, Position and Allegiance), so that two players on one device each find the map where they
// left it. The handler places the input handler's map camera on the local side's centre, keeps
// centres inside the map and the mod's camera borders, scrolls while the pan keys are held, plays
// scripted pans, supplies what the input handler's zoom needs, and keeps the sound listener above
// the view centre. Until the local side has a camera entity (a new game's set-up, before play makes
// the sides' cameras) the handler keeps that side's centre itself, so that the view can be placed,
// zoomed and scrolled there as in play.
//
// Drawing code and the scenario commands stand below the interface: they reach the handler only
// through isVisible and startPan, which are virtual so that they link without it (and a drawing test
// may switch the view).

#include "engine/foundation/Extent2F.h"
#include "engine/foundation/Vector2F.h"

#include <cstdint>

namespace core
{
class PlayerManager;
}
namespace gamerules
{
class HexGrid;
}
namespace menuui
{
class KeyHandler;
}
namespace scripting
{
class CommandManager;
}
namespace sound
{
class SoundManager;
}
namespace state
{
class EntityManager;
}
namespace staticmodel
{
class Mod;
struct CameraMapBorders;
} // namespace staticmodel

namespace gameui
{

class InputHandler;

class CameraHandler
{
public:
  static constexpr int32_t NO_PAN = -1;
  // The held-key actions that scroll the view.
  static constexpr int32_t PAN_UP = 1;
  static constexpr int32_t PAN_DOWN = 2;
  static constexpr int32_t PAN_LEFT = 3;
  static constexpr int32_t PAN_RIGHT = 4;
  // Map units per frame of a held pan key at full speed.
  static constexpr float PAN_SPEED = 0.3f;
  // Positional sounds are heard from this high above the view centre (map units).
  static constexpr float LISTENER_HEIGHT = 6.0f;

  // Registers "setZoom", "changeZoom", "zoomIn" and "zoomOut". The sound manager and the key handler
  // may be null where a run has no sound (the listener stays put) or no keyboard (no key scrolling).
  CameraHandler(const staticmodel::Mod& mod, state::EntityManager& entities, core::PlayerManager& players,
                sound::SoundManager* sound, menuui::KeyHandler* keys, scripting::CommandManager& commands);
  virtual ~CameraHandler();
  CameraHandler(const CameraHandler&) = delete;
  CameraHandler& operator=(const CameraHandler&) = delete;

  void setInputHandler(InputHandler* inputHandler) { inputHandler_ = inputHandler; }
  // The sound manager whose listener follows the view (null: none); it must outlive the handler or
  // be set back to null first.
  void setSoundManager(sound::SoundManager* sound) { sound_ = sound; }
  // The loaded scenario's grid (raises a clamp of the local camera at the next applyCameras); cleared
  // when the game closes.
  void setWorldGrid(const gamerules::HexGrid* grid);
  void clearWorldGrid()
  {
    grid_ = nullptr;
    heldCentreSet_ = false;
  }
  // How far left and right (map units) the view may go beyond the map, for the combat analysis.
  void setExtraHorizontalLimits(float left, float right);
  void requestClamp() { clampPending_ = true; }

  // Clamps the local side's camera entity when a clamp is pending or the local side has changed since
  // the last clamp, and places the map camera on its centre; nothing without a loaded game or an input
  // handler. Without a local camera entity (a pending clamp then waits for the camera) the view stands
  // on the centre the handler keeps, at first the map's middle.
  void applyCameras();
  // Places the local side's view so that the map rectangle (map units, lower and upper corner) stands
  // in the middle of the part of the screen given (viewport pixels from its bottom left, lower and
  // upper corner), as near as the map's bounds let it; nothing without a grid or an input handler.
  void showMapRect(const engine::Vector2F& lower, const engine::Vector2F& upper,
                   const engine::Vector2F& screenLower, const engine::Vector2F& screenUpper);
  // The Director's viewport size in pixels ((0, 0) without a view).
  static engine::Extent2F viewportSize();
  // Once per frame: a scripted pan, else the pan keys.
  void update();

  // Starts a pan of the side's camera towards the map point; a new pan replaces a running one.
  virtual void startPan(int32_t side, const engine::Vector2F& target);
  // Whether a map point (map units) lies in the visible area, its edges included.
  virtual bool isVisible(const engine::Vector2F& point) const;

  // The input handler's zoom (1 without one).
  float zoom() const;
  // The view in map units for a viewport size in pixels.
  engine::Vector2F viewSizeInMap(const engine::Extent2F& viewport) const;
  // A view centre (map units) as the map camera's zoomed position, and back.
  engine::Vector2F centreToPixel(const engine::Vector2F& centre, const engine::Vector2F& view) const;
  engine::Vector2F pixelToCentre(const engine::Vector2F& pixel, const engine::Extent2F& viewport) const;

  // Keeps a centre inside the map and its borders (nothing without a grid).
  void clampCentre(engine::Vector2F& centre, const engine::Vector2F& view);
  // The same for a zoomed camera position.
  void clampPixelPosition(engine::Vector2F& pixel, const engine::Extent2F& viewport);
  // Stores the centre of a zoomed camera position in the local side's camera, kept inside the bounds
  // (a whole-pixel position may lie up to half a pixel beyond them).
  engine::Vector2F setCentreFromPixel(const engine::Vector2F& pixel, const engine::Extent2F& viewport);
  // The zoom at which the map and its borders just fill the tighter axis; 0 without a grid.
  float minimumZoom(const engine::Extent2F& viewport) const;
  // After a zoom: the local centre that keeps the map point mapFocus under the scene point
  // screenFocus, stored and returned as a zoomed camera position in pixel.
  void anchorZoomFocus(engine::Vector2F& pixel, const engine::Extent2F& viewport,
                       const engine::Vector2F& screenFocus, const engine::Vector2F& mapFocus);

  // The local side's camera entity (0xFFFFFFFF when none) and its centre (the one the handler keeps
  // when none, (0, 0) before it keeps one).
  uint32_t localCameraEntity() const;
  engine::Vector2F localCentre() const;

  // Map points to scene points and back, through the input handler; unchanged without one.
  void worldToScreen(engine::Vector2F& point) const;
  void worldVectorToScreen(engine::Vector2F& vector) const;
  void screenToWorld(engine::Vector2F& point) const;

  // Moves the sound listener above the local side's view centre.
  void updateListener();

  int32_t panSide() const { return panSide_; }
  const engine::Vector2F& panTarget() const { return panTarget_; }
  const engine::Vector2F& scrollVelocity() const { return scrollVelocity_; }

private:
  // The camera entity of a side (Camera, Position and Allegiance); 0xFFFFFFFF when none.
  uint32_t cameraEntityOf(int32_t side) const;
  engine::Vector2F centreOf(uint32_t camera) const;
  void storeCentre(uint32_t camera, const engine::Vector2F& centre, bool zeroHeight);
  // Keeps the local side's centre: in its camera entity, else in the handler.
  void storeLocalCentre(const engine::Vector2F& centre);
  void placeCamera(const engine::Vector2F& centre, const engine::Vector2F& view);
  bool runLocalPan();
  void scrollByKeys();

  const staticmodel::Mod& mod_;
  core::PlayerManager& players_;
  const gamerules::HexGrid* grid_ = nullptr;
  state::EntityManager& entities_;
  menuui::KeyHandler* keys_;
  bool clampPending_ = false;
  // The side whose camera applyCameras last clamped (NO_PAN: none yet).
  int32_t clampedSide_ = NO_PAN;
  InputHandler* inputHandler_ = nullptr;
  sound::SoundManager* sound_;
  scripting::CommandManager& commands_;
  float extraLeft_ = 0.0f;
  float extraRight_ = 0.0f;
  engine::Vector2F scrollVelocity_;
  int32_t panSide_ = NO_PAN;
  engine::Vector2F panStart_;
  engine::Vector2F panTarget_;
  float panProgress_ = 0.0f;
  const staticmodel::CameraMapBorders* borders_;
  // The local side's centre while it has no camera entity.
  engine::Vector2F heldCentre_;
  bool heldCentreSet_ = false;
};

} // namespace gameui
