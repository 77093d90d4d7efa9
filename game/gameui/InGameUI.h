#pragma once
// The battle screen as the game flow, the replay system and the scenario commands reach it. Headless
// games have no screen: every operation here does nothing, and the screen's own layer overrides them.

#include "engine/foundation/Extent2F.h"
#include "engine/foundation/Vector2F.h"
#include "game/gameui/EndTurnButton.h"

#include <memory>

#include <set>
#include <string>

namespace staticmodel
{
class World;
}

namespace gameui
{

class InGameUI
{
public:
  InGameUI() = default;
  virtual ~InGameUI() = default;
  InGameUI(const InGameUI&) = delete;
  InGameUI& operator=(const InGameUI&) = delete;

  // Adds the interface art the loaded game needs.
  virtual void collectResources(std::set<std::string>& resources) { (void)resources; }
  virtual void setWorld(const staticmodel::World* world) { (void)world; }
  // Starts the battle screen for the loaded game.
  virtual void beginPlay() {}
  // Drops every per-game view and selection.
  virtual void gameClosed() {}
  // Opens the objectives window (cancelling a pending request to open it).
  virtual void showObjectives() {}

  // Rereads the status line ("Replay in progress..." while the opponent's steps replay).
  virtual void refreshStatusLine() {}

  // Per frame, from the input handler: the screen's own work; a finished touch at map coordinates
  // (moved: it was a drag); the mouse hovering over a map point.
  virtual void update(float dt) { (void)dt; }
  virtual void tapMap(bool moved, bool fromMouse, float x, float y)
  {
    (void)moved;
    (void)fromMouse;
    (void)x;
    (void)y;
  }
  virtual void hoverMap(const engine::Vector2F& point) { (void)point; }

  // The input handler's camera forwards, which the screen passes to the camera handler: keep a
  // zoomed camera position inside the map; follow a camera move; the zoomed position that keeps a
  // map point under a scene point after a zoom; the smallest zoom the map allows (0 without a map).
  virtual void clampCameraPosition(engine::Vector2F& zoomedPosition, const engine::Extent2F& viewport)
  {
    (void)zoomedPosition;
    (void)viewport;
  }
  virtual void cameraMoved(const engine::Vector2F& zoomedPosition, const engine::Extent2F& viewport)
  {
    (void)zoomedPosition;
    (void)viewport;
  }
  virtual void cameraPositionForZoom(engine::Vector2F& zoomedPosition, const engine::Extent2F& viewport,
                                     const engine::Vector2F& scenePoint, const engine::Vector2F& mapPoint)
  {
    (void)zoomedPosition;
    (void)viewport;
    (void)scenePoint;
    (void)mapPoint;
  }
  virtual float minimumZoom(const engine::Extent2F& viewport)
  {
    (void)viewport;
    return 0.0f;
  }

  // The screen's end-turn button; null while the screen has none.
  EndTurnButton* endTurnButton() const { return endTurnButton_.get(); }
  // A new end-turn button replaces the old one.
  void assignEndTurnButton(std::unique_ptr<EndTurnButton> button) { endTurnButton_ = std::move(button); }

private:
  std::unique_ptr<EndTurnButton> endTurnButton_;
};

} // namespace gameui
