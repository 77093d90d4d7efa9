#pragma once
// Turns the selected unit on the battle map. Three ways give a Face order: a facing drag (a blue arrow
// under the unit follows the pointer, snapped to the six hex facings, and a release issues the order),
// two turn buttons drawn on the map beside the unit (the commands "faceSnapping(-60.0)" and
// "faceSnapping(60.0)"), or the battle window's own turn buttons, which the view only shows and hides
// (when the window has them, the map buttons are never made). Orders go through the possible-orders
// list, so its gate decides whether a turn is allowed.

#include "game/gameui/MapSpriteButton.h"
#include "game/mapview/MaskSprites.h"

#include <cstdint>
#include <memory>
#include <set>
#include <string>

namespace engine
{
class Node;
class Sprite;
class Vector2F;
namespace ui
{
class Button;
}
} // namespace engine
namespace art
{
class Frames;
}
namespace orders
{
class PossibleOrders;
}
namespace scripting
{
class CommandManager;
}
namespace state
{
class EntityManager;
}
namespace staticmodel
{
class Mod;
}

namespace gameui
{

class InGameUI;

class FacingView
{
public:
  static constexpr uint32_t kNoEntity = 0xFFFFFFFF;

  // Registers the command "faceSnapping" (degrees), owned by the view.
  FacingView(state::EntityManager& entities, const art::Frames& frames, engine::Node& arrowParent,
             engine::Node& buttonParent, const staticmodel::Mod& mod, scripting::CommandManager& commands);
  ~FacingView();
  FacingView(const FacingView&) = delete;
  FacingView& operator=(const FacingView&) = delete;

  void setInGameUI(InGameUI* inGameUI) { inGameUI_ = inGameUI; }
  // Null also ends a running drag (the arrow is left as it is).
  void setPossibleOrders(orders::PossibleOrders* possibleOrders);
  // Starts a facing drag for the unit, or ends it with kNoEntity.
  void setDragEntity(uint32_t entity);
  bool isDragging() const { return dragEntity_ != kNoEntity; }
  uint32_t dragEntity() const { return dragEntity_; }
  // The pointer at a point in map units: the arrow follows it during a drag, and the map buttons show
  // whether it is over them.
  void touchMoved(const engine::Vector2F& point);
  // A release at a point in map units: ends a drag with a Face order and offers the tap to the map
  // buttons; true when the view took the touch.
  bool touchEnded(const engine::Vector2F& point);
  // The command: turns the selected unit by the angle, snapped to whole steps of it.
  void faceSnapping(float degrees);
  // Shows the turn buttons when the selected unit may turn now, hides them otherwise.
  void refreshButtons();
  // Hides the arrow and all four buttons; a drag keeps running.
  void hideControls();
  void bindWindowButtons(engine::Node* root);
  void unbindWindowButtons();
  static void addSpriteSheets(std::set<std::string>& sheets);

  engine::Sprite* facingArrow() const { return facingArrow_.get(); }
  MapSpriteButton* leftButton() const { return leftButton_.get(); }
  MapSpriteButton* rightButton() const { return rightButton_.get(); }

private:
  // Places the arrow under the unit, turned to the angle (radians) and flattened into the map's view.
  void placeArrow(const engine::Vector2F& position, float z, float angle);
  void hideButtons();
  // Ends a drag: no drag, arrow hidden, the facing preview cleared.
  void endDrag();

  state::EntityManager& entities_;
  const art::Frames& frames_;
  engine::Node& arrowParent_;
  engine::Node& buttonParent_;
  const staticmodel::Mod& mod_;
  scripting::CommandManager& commands_;
  InGameUI* inGameUI_ = nullptr;
  orders::PossibleOrders* possibleOrders_ = nullptr;
  uint32_t dragEntity_ = kNoEntity;
  RetainedRef<engine::Sprite> facingArrow_;
  std::unique_ptr<MapSpriteButton> leftButton_;
  std::unique_ptr<MapSpriteButton> rightButton_;
  RetainedRef<engine::ui::Button> turnClockwiseButton_;
  RetainedRef<engine::ui::Button> turnAnticlockwiseButton_;
};

} // namespace gameui
