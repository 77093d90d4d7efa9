/*
 * Draws a turning, tinted ring at the selected entity's position. select() makes the sprites on
 * first use and decides between the normal and the large ring, and update() then has to run
 * regularly, since placing, turning and tinting happen only there. Position and side are read anew
 * on each update, so a moving unit or a change of possible orders shows at the next one.
 */
#include "game/gameui/SelectionRing.h"

#include "engine/foundation/Matrix4F.h"
#include "engine/scene/Node.h"
#include "engine/scene/Sprite.h"
#include "game/art/Frames.h"
#include "game/components/AllegianceComponent.h"
#include "game/components/ObstructionComponent.h"
#include "game/components/PositionComponent.h"
#include "game/gameui/PulseValue.h"
#include "game/logic/ComponentLookup.h"
#include "game/orders/PossibleOrders.h"
#include "game/staticmodel/Mod.h"

#include <cmath>

namespace gameui
{

SelectionRing::SelectionRing(const staticmodel::Mod& mod, state::EntityManager& entities,
                             engine::Node& parent, orders::PossibleOrders* possibleOrders,
                             const PulseValue* pulse, const art::Frames& frames)
    : mod_(mod), entities_(entities), parent_(parent), possibleOrders_(possibleOrders), pulse_(pulse),
      frames_(frames)
{
}

SelectionRing::~SelectionRing()
{
  // The parent was given the sprites as children, so they are taken out of it here; dropping the
  // references alone would not remove them from the scene.
  for (engine::Sprite* sprite : {ring_.get(), largeRing_.get()})
  {
    if (sprite != nullptr)
    {
      sprite->detachFromParent();
    }
  }
}

void SelectionRing::select(uint32_t entity)
{
  entity_ = entity;
  if (!made_)
  {
    // Set before the lookups, so a frame that is missing now is not searched for again at each
    // selection.
    made_ = true;
    ring_.reset(frames_.createSprite("core-ingame-la8/unit-selection-ring.png"));
    largeRing_.reset(frames_.findSprite("core-ingame-la8/unit-selection-ring-large.png"));
    for (engine::Sprite* sprite : {ring_.get(), largeRing_.get()})
    {
      if (sprite != nullptr)
      {
        parent_.attachChild(sprite);
      }
    }
  }
  const auto* obstruction =
      logic::componentOf<const components::ObstructionComponent>(entities_, entity, components::Obstruction);
  // The large ring needs both a body with a non-zero neighbour mask and a large sprite. Without
  // the sprite such a body falls back to the normal ring.
  useLarge_ = obstruction != nullptr && obstruction->neighbourMask != 0 && largeRing_;
  if (ring_)
  {
    ring_->assignVisibility(!useLarge_);
  }
  if (largeRing_)
  {
    largeRing_->assignVisibility(useLarge_);
  }
}

void SelectionRing::hide()
{
  for (engine::Sprite* sprite : {ring_.get(), largeRing_.get()})
  {
    if (sprite != nullptr)
    {
      sprite->assignVisibility(false);
    }
  }
  entity_ = kNoEntity;
}

void SelectionRing::update(float)
{
  engine::Sprite* ring = useLarge_ ? largeRing_.get() : ring_.get();
  // A missing normal ring, a hidden ring and a cleared selection all end here. useLarge_ may be
  // left over from the last unit, which does no harm because select() sets it anew.
  if (ring == nullptr || !ring->readVisibility() || entity_ == kNoEntity)
  {
    return;
  }
  const auto* position =
      logic::componentOf<const components::PositionComponent>(entities_, entity_, components::Position);
  if (position == nullptr)
  {
    return;
  }
  const engine::Vector3F& p = position->position;
  ring->assignPosition(
      mapPointToLayer(engine::Vector2F(p.x, p.y), p.z, mod_.hexSize(), mod_.hexSideAngleSine()));
  const engine::Vector2F& anchor = ring->readAnchorInPoints();
  engine::Matrix4F transform;
  // The two anchor translations bracket the squash and the turn, so both work about the ring's
  // anchor and the ring does not swing around a corner. The turn and the squash are separate steps
  // so that the flattened outline keeps its shape while the ring rotates within it. A side angle
  // of pi/3 gives a vertical scale of 0.5. Without a pulse the ring stands still at angle 0.
  transform.applyTranslation(anchor.x, anchor.y, 0.0f);
  transform.applyScale(1.0f, std::cos(mod_.hexSideAngle()), 1.0f);
  transform.applyRotationZ(pulse_ != nullptr ? pulse_->phase : 0.0f);
  transform.applyTranslation(-anchor.x, -anchor.y, 0.0f);
  ring->assignExtraTransformMatrix(transform);
  const auto* allegiance =
      logic::componentOf<const components::AllegianceComponent>(entities_, entity_, components::Allegiance);
  if (allegiance == nullptr)
  {
    ring->assignColour(engine::ByteRGB{255, 255, 255});
  }
  else if (possibleOrders_ != nullptr && allegiance->side == possibleOrders_->side())
  {
    ring->assignColour(engine::ByteRGB{0, 0, 255});
  }
  else
  {
    // Without possible orders there is no side to compare with, so every unit that has a side gets
    // red.
    ring->assignColour(engine::ByteRGB{255, 0, 0});
  }
}

void SelectionRing::addSpriteSheets(std::set<std::string>& sheets)
{
  // The sheet should be loaded before the first select(), because a frame missed then is not
  // looked up later.
  sheets.insert("core-ingame-la8.plist");
}

} // namespace gameui
