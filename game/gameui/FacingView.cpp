/*
 * Lets the player turn a unit, either by dragging an arrow around it or by pressing a pair of turn
 * buttons. A drag runs from setDragEntity through touchMoved to touchEnded, which snaps the
 * pointer's direction to a hex facing and issues a face order through possibleOrders_. The buttons
 * drawn on the map send the "faceSnapping" command, which comes back to faceSnapping and issues
 * the same kind of order for the selected unit. refreshButtons decides whether buttons show at
 * all, and whether they are the window's own pair or the map pair. Without possible orders no
 * arrow is set up, no order is issued and the buttons stay hidden.
 */
#include "game/gameui/FacingView.h"

#include "engine/foundation/Matrix4F.h"
#include "engine/scene/Node.h"
#include "engine/scene/Sprite.h"
#include "engine/widgets/Button.h"
#include "game/art/Frames.h"
#include "game/components/AllegianceComponent.h"
#include "game/components/BehaviourTreeComponent.h"
#include "game/components/FacingComponent.h"
#include "game/components/ObstructionComponent.h"
#include "game/components/PositionComponent.h"
#include "game/gamerules/base/HexFacing.h"
#include "game/gameui/InGameUI.h"
#include "game/logic/ComponentLookup.h"
#include "game/menuui/ControlLookup.h"
#include "game/orders/BasicOrders.h"
#include "game/orders/Order.h"
#include "game/orders/PossibleOrders.h"
#include "game/orders/UnitState.h"
#include "game/scripting/CommandManager.h"
#include "game/staticmodel/Mod.h"

#include <cfloat>
#include <cmath>

namespace gameui
{

namespace
{

constexpr const char* kArrowFrame = "core-ingame-la8/facing-arrow.png";
constexpr const char* kLeftFrame = "core-ingame-4444/button-facing-left.png";
constexpr const char* kLeftPressedFrame = "core-ingame-4444/button-facing-left-pressed.png";
constexpr const char* kRightFrame = "core-ingame-4444/button-facing-right.png";
constexpr const char* kRightPressedFrame = "core-ingame-4444/button-facing-right-pressed.png";
constexpr float kFacingPi = 3.14159265358979f;

// Read-only lookup shared by the methods below. Their callers test the result for null before
// using it, since an entity need not have the component asked for.
template <typename T>
const T* facingUnitComponent(state::EntityManager& store, uint32_t id, components::ComponentType type)
{
  return logic::componentOf<const T>(store, id, type);
}

} // namespace

FacingView::FacingView(state::EntityManager& entities, const art::Frames& frames, engine::Node& arrowParent,
                       engine::Node& buttonParent, const staticmodel::Mod& mod,
                       scripting::CommandManager& commands)
    : entities_(entities), frames_(frames), arrowParent_(arrowParent), buttonParent_(buttonParent), mod_(mod),
      commands_(commands)
{
  // The callback captures this, so the view registers itself as the owner as well; the destructor
  // uses that owner to take the command back.
  commands_.registerCommandF(
      "faceSnapping", [this](float degrees) { faceSnapping(degrees); }, "", this);
}

FacingView::~FacingView()
{
  // Must happen while the command manager still exists. A callback left behind would call into a
  // destroyed view.
  commands_.removeOwner(this);
  if (facingArrow_)
  {
    facingArrow_->detachFromParent();
  }
}

// Passing null forgets a running drag, so later touches no longer act on a unit. The arrow's
// visibility is not touched here; hideControls and endDrag see to that.
void FacingView::setPossibleOrders(orders::PossibleOrders* possibleOrders)
{
  possibleOrders_ = possibleOrders;
  if (possibleOrders == nullptr)
  {
    dragEntity_ = kNoEntity;
  }
}

// Dereferences facingArrow_ without a test, so callers must make sure the arrow exists. The angle
// is in radians, counted from the positive x axis.
void FacingView::placeArrow(const engine::Vector2F& position, float z, float angle)
{
  engine::Sprite& arrow = *facingArrow_.get();
  arrow.assignPosition(mapPointToLayer(position, z, mod_.hexSize(), mod_.hexSideAngleSine()));
  const engine::Vector2F& anchor = arrow.readAnchorInPoints();
  engine::Matrix4F transform;
  // This translation and its opposite at the end bracket the scale and the rotation, so that both
  // act about the sprite's anchor and the arrow stays on its unit. Scale and rotation do not
  // commute: swapping them would distort the arrow differently at slanted angles.
  transform.applyTranslation(anchor.x, anchor.y, 0.0f);
  transform.applyScale(1.0f, std::cos(mod_.hexSideAngle()), 1.0f);
  // The art points up.
  transform.applyRotationZ(angle - kFacingPi / 2.0f);
  transform.applyTranslation(-anchor.x, -anchor.y, 0.0f);
  arrow.assignExtraTransformMatrix(transform);
}

// Starts a drag, or stops one when given kNoEntity. Unlike endDrag, stopping this way hides the
// arrow but leaves the unit marks alone.
void FacingView::setDragEntity(uint32_t entity)
{
  // Stored before any early return, so the entity is remembered even when no arrow can be shown
  // for it.
  dragEntity_ = entity;
  if (possibleOrders_ == nullptr)
  {
    return;
  }
  if (entity == kNoEntity)
  {
    if (facingArrow_)
    {
      facingArrow_->assignVisibility(false);
    }
    return;
  }
  // The arrow is created on the first drag and then only hidden and shown again. If the sprite
  // cannot be created the method gives up here, and the next drag tries again.
  if (!facingArrow_)
  {
    facingArrow_.reset(frames_.createSprite(kArrowFrame));
    if (!facingArrow_)
    {
      return;
    }
    arrowParent_.attachChild(facingArrow_.get());
  }
  const auto* position =
      facingUnitComponent<components::PositionComponent>(entities_, entity, components::Position);
  const auto* facing =
      facingUnitComponent<components::FacingComponent>(entities_, entity, components::Facing);
  if (position == nullptr || facing == nullptr)
  {
    return;
  }
  const engine::Vector3F& p = position->position;
  placeArrow(engine::Vector2F(p.x, p.y), p.z, std::atan2(facing->direction.y, facing->direction.x));
  facingArrow_->assignColour(engine::ByteRGB{0, 0, 255});
  facingArrow_->assignVisibility(true);
  if (inGameUI_ != nullptr)
  {
    inGameUI_->previewFacingArcs(facing->direction);
  }
}

// Moves the arrow and the previewed arcs with the pointer; no order is issued until touchEnded.
// The point is in the same units as unit positions.
void FacingView::touchMoved(const engine::Vector2F& point)
{
  if (dragEntity_ != kNoEntity && possibleOrders_ != nullptr && facingArrow_)
  {
    const auto* position =
        facingUnitComponent<components::PositionComponent>(entities_, dragEntity_, components::Position);
    const auto* facing =
        facingUnitComponent<components::FacingComponent>(entities_, dragEntity_, components::Facing);
    if (position != nullptr && facing != nullptr)
    {
      const engine::Vector3F& p = position->position;
      const engine::Vector2F v(point.x - p.x, point.y - p.y);
      // The unit's present facing is the fallback: it stays on show when the pointer lies exactly
      // on the unit's centre, where there is no direction to snap to.
      placeArrow(engine::Vector2F(p.x, p.y), p.z, std::atan2(facing->direction.y, facing->direction.x));
      if (std::sqrt(v.x * v.x + v.y * v.y) > FLT_EPSILON)
      {
        // Going to a facing and back to a vector snaps the direction to one the rules know.
        // touchEnded does the same, so the order matches the last arrow shown.
        const engine::Vector2F snapped = gamerules::vectorFromFacing(gamerules::facingFromVector(v));
        placeArrow(engine::Vector2F(p.x, p.y), p.z, std::atan2(snapped.y, snapped.x));
        if (inGameUI_ != nullptr)
        {
          inGameUI_->previewFacingArcs(snapped);
        }
      }
    }
  }
  // The buttons work in scaled coordinates, so the point is multiplied by the hex size first. This
  // runs whether or not a unit is being dragged.
  const engine::Vector2F scaled(point.x * mod_.hexSize().width, point.y * mod_.hexSize().height);
  if (leftButton_)
  {
    leftButton_->hover(scaled);
  }
  if (rightButton_)
  {
    rightButton_->hover(scaled);
  }
}

void FacingView::endDrag()
{
  // Only the drag is forgotten; the arrow sprite is kept for the next one.
  dragEntity_ = kNoEntity;
  if (facingArrow_)
  {
    facingArrow_->assignVisibility(false);
  }
  if (inGameUI_ != nullptr)
  {
    inGameUI_->clearUnitMarks();
  }
}

// Returns true when a drag was under way, even if it led to no order, or when a button took the
// tap. The drag is ended here only if an order was issued; otherwise dragEntity_ stays set.
bool FacingView::touchEnded(const engine::Vector2F& point)
{
  // Copied because endDrag resets dragEntity_ before the return value is worked out.
  const uint32_t dragged = dragEntity_;
  if (dragged != kNoEntity && possibleOrders_ != nullptr)
  {
    const auto* position =
        facingUnitComponent<components::PositionComponent>(entities_, dragged, components::Position);
    const auto* allegiance =
        facingUnitComponent<components::AllegianceComponent>(entities_, dragged, components::Allegiance);
    // Only a unit of the side that possibleOrders_ belongs to gets an order; the length test below
    // also rules out a release on the unit's centre.
    if (position != nullptr && allegiance != nullptr && allegiance->side == possibleOrders_->side())
    {
      const engine::Vector2F v(point.x - position->position.x, point.y - position->position.y);
      if (std::sqrt(v.x * v.x + v.y * v.y) > FLT_EPSILON)
      {
        const engine::Vector2F snapped = gamerules::vectorFromFacing(gamerules::facingFromVector(v));
        possibleOrders_->issueOrder(
            std::make_shared<orders::FaceOrder>(dragged, std::atan2(snapped.y, snapped.x)));
        endDrag();
      }
    }
  }
  const engine::Vector2F scaled(point.x * mod_.hexSize().width, point.y * mod_.hexSize().height);
  // Both buttons are always asked.
  const bool left = leftButton_ && leftButton_->tap(scaled);
  const bool right = rightButton_ && rightButton_->tap(scaled);
  return dragged != kNoEntity || left || right;
}

// Turns the selected unit by one step of the given size. Positive degrees lower the angle and
// negative degrees raise it.
void FacingView::faceSnapping(float degrees)
{
  if (possibleOrders_ == nullptr)
  {
    return;
  }
  const int64_t selected = possibleOrders_->selectedEntity();
  // A negative value means nothing is selected, so it has to be ruled out before the cast to an
  // unsigned id.
  if (selected < 0)
  {
    return;
  }
  const uint32_t entity = static_cast<uint32_t>(selected);
  const auto* position =
      facingUnitComponent<components::PositionComponent>(entities_, entity, components::Position);
  const auto* facing =
      facingUnitComponent<components::FacingComponent>(entities_, entity, components::Facing);
  const auto* allegiance =
      facingUnitComponent<components::AllegianceComponent>(entities_, entity, components::Allegiance);
  // Zero degrees must be refused because the step is used as a divisor below.
  if (position == nullptr || facing == nullptr || allegiance == nullptr ||
      !possibleOrders_->canChangeFacing() || degrees == 0.0f)
  {
    return;
  }
  const float current = std::atan2(facing->direction.y, facing->direction.x);
  const float step = degrees * (-kFacingPi / 180.0f);
  // Adds one step, then rounds to a whole multiple of the step, so a unit standing off the grid
  // lands on it. From 60 degrees, an argument of -60 gives a step of +60: (60 + 60) / 60 = 2, so
  // 120 degrees. An argument of 60 gives a step of -60: (60 - 60) / -60 = 0, so 0 degrees.
  const float angle = std::nearbyint((current + step) / step) * step;
  possibleOrders_->issueOrder(std::make_shared<orders::FaceOrder>(entity, angle));
  if (dragEntity_ != kNoEntity)
  {
    endDrag();
  }
}

// Brings the buttons in line with the current selection and orders. It has to be called again
// after either changes, since nothing here watches them.
void FacingView::refreshButtons()
{
  bool wanted = possibleOrders_ != nullptr && possibleOrders_->selectedEntity() >= 0;
  const uint32_t entity = wanted ? static_cast<uint32_t>(possibleOrders_->selectedEntity()) : kNoEntity;
  const components::PositionComponent* position = nullptr;
  if (wanted)
  {
    const auto* allegiance =
        facingUnitComponent<components::AllegianceComponent>(entities_, entity, components::Allegiance);
    position = facingUnitComponent<components::PositionComponent>(entities_, entity, components::Position);
    // The null test on allegiance must stay ahead of the side comparison. The test on position is
    // what lets the placing code below dereference it freely.
    wanted =
        facingUnitComponent<components::FacingComponent>(entities_, entity, components::Facing) != nullptr &&
        allegiance != nullptr &&
        facingUnitComponent<components::BehaviourTreeComponent>(entities_, entity,
                                                                components::BehaviourTree) != nullptr &&
        orders::treeHandlesOrder(entities_, entity, orders::Face) && possibleOrders_->canChangeFacing() &&
        allegiance->side == possibleOrders_->side() && position != nullptr &&
        // While an attack is analysed the player confirms or cancels it; the buttons beside the unit
        // would stand on the analysis's arrow at the unit.
        (inGameUI_ == nullptr || !inGameUI_->analysingAttack());
  }
  if (!wanted)
  {
    hideButtons();
    return;
  }
  if (turnClockwiseButton_)
  {
    turnClockwiseButton_->assignVisibility(true);
  }
  if (turnAnticlockwiseButton_)
  {
    turnAnticlockwiseButton_->assignVisibility(true);
  }
  // The window's clockwise button alone decides which pair is used: when it is bound, no map
  // buttons are created or placed.
  if (turnClockwiseButton_)
  {
    return;
  }
  if (!leftButton_)
  {
    leftButton_ = std::make_unique<MapSpriteButton>(buttonParent_, "faceSnapping(-60.0)", kLeftFrame,
                                                    kLeftPressedFrame, frames_, commands_);
  }
  if (!rightButton_)
  {
    rightButton_ = std::make_unique<MapSpriteButton>(buttonParent_, "faceSnapping(60.0)", kRightFrame,
                                                     kRightPressedFrame, frames_, commands_);
  }
  const auto* obstruction =
      facingUnitComponent<components::ObstructionComponent>(entities_, entity, components::Obstruction);
  // A missing obstruction component counts as an empty mask, so such a unit gets the ordinary
  // offsets.
  const bool large = obstruction != nullptr && obstruction->neighbourMask != 0;
  // The button that turns anticlockwise sits at the clockwise offset, and the other way round.
  const engine::Vector2F& leftOffset =
      large ? mod_.clockwiseButtonOffsetLarge() : mod_.clockwiseButtonOffset();
  const engine::Vector2F& rightOffset =
      large ? mod_.anticlockwiseButtonOffsetLarge() : mod_.anticlockwiseButtonOffset();
  const engine::Vector3F& p = position->position;
  // Offsets are added in map units before the conversion to layer coordinates, so the buttons
  // follow the map's projection just as the arrow does.
  const auto place = [&](MapSpriteButton& button, const engine::Vector2F& offset)
  {
    button.setVisible(true);
    button.setPosition(mapPointToLayer(engine::Vector2F(p.x + offset.x, p.y + offset.y), p.z, mod_.hexSize(),
                                       mod_.hexSideAngleSine()));
  };
  place(*leftButton_, leftOffset);
  place(*rightButton_, rightOffset);
}

// Leaves dragEntity_ as it is. A drag can go on, but touchMoved does not show the arrow again;
// that takes another setDragEntity.
void FacingView::hideControls()
{
  if (facingArrow_)
  {
    facingArrow_->assignVisibility(false);
  }
  hideButtons();
}

void FacingView::hideButtons()
{
  if (leftButton_)
  {
    leftButton_->setVisible(false);
  }
  if (rightButton_)
  {
    rightButton_->setVisible(false);
  }
  if (turnClockwiseButton_)
  {
    turnClockwiseButton_->assignVisibility(false);
  }
  if (turnAnticlockwiseButton_)
  {
    turnAnticlockwiseButton_->assignVisibility(false);
  }
}

// A null root drops both buttons. Buttons that are found start hidden and wait for refreshButtons
// to show them.
void FacingView::bindWindowButtons(engine::Node* root)
{
  turnClockwiseButton_.reset(root != nullptr ? menuui::findNamedButton(root, "turnClockwiseButton")
                                             : nullptr);
  turnAnticlockwiseButton_.reset(root != nullptr ? menuui::findNamedButton(root, "turnAnticlockwiseButton")
                                                 : nullptr);
  if (turnClockwiseButton_)
  {
    turnClockwiseButton_->assignVisibility(false);
  }
  if (turnAnticlockwiseButton_)
  {
    turnAnticlockwiseButton_->assignVisibility(false);
  }
}

void FacingView::unbindWindowButtons()
{
  turnClockwiseButton_.reset(nullptr);
  turnAnticlockwiseButton_.reset(nullptr);
}

void FacingView::addSpriteSheets(std::set<std::string>& sheets)
{
  // A set ignores repeats, so other code may ask for the same sheet too.
  sheets.insert("core-ingame-4444/core-ingame-4444.plist");
}

} // namespace gameui
