/*
 * Marks units of other sides that stand on hexes the viewing side does not see. Each update walks
 * the entities with a position, gives those that qualify a dot from the spare list or a new
 * sprite, and moves the dots of the rest back to the spares. Nothing happens until both a world
 * with a suitable terrain and the orders are set, in either order, since each setter ends in an
 * update. A sprite keeps its one reference while it moves between the two containers, and loses it
 * in dropSprite.
 */
#include "game/gameui/RadarDots.h"

#include "engine/scene/Node.h"
#include "engine/scene/Sprite.h"
#include "game/art/FrameAnimation.h"
#include "game/art/Frames.h"
#include "game/components/AllegianceComponent.h"
#include "game/components/ComponentType.h"
#include "game/components/PositionComponent.h"
#include "game/components/SideComponent.h"
#include "game/gamerules/base/HexGrid.h"
#include "game/logic/ComponentLookup.h"
#include "game/orders/PossibleOrders.h"
#include "game/state/EntityManager.h"
#include "game/staticmodel/Mod.h"
#include "game/staticmodel/World.h"

#include <cmath>

namespace gameui
{

namespace
{

constexpr const char* kDotFrame = "core-ingame-4444/radar-dot.png";

} // namespace

RadarDots::RadarDots(state::EntityManager& entities, const art::Frames& frames, engine::Node& parent,
                     const staticmodel::Mod& mod, art::FrameAnimationManager& animations)
    : mod_(mod), entities_(entities), frames_(frames), parent_(parent),
      animation_(animations.frameSet("anim-radar-dot/"))
{
}

RadarDots::~RadarDots()
{
  for (auto& [entity, sprite] : dots_)
  {
    dropSprite(sprite);
  }
  for (engine::Sprite* sprite : spareDots_)
  {
    dropSprite(sprite);
  }
}

void RadarDots::dropSprite(engine::Sprite* sprite)
{
  sprite->assignVisibility(false);
  sprite->detachFromParent();
  sprite->dropReference();
}

void RadarDots::addSpriteSheets(std::set<std::string>& sheets)
{
  sheets.insert("core-ingame/core-ingame.plist");
}

void RadarDots::setWorld(const staticmodel::World* world)
{
  world_ = world;
  enabled_ = world != nullptr && mod_.isAnimatedFogOfWarBaseTerrain(world->baseTerrain());
  update(0.0f);
}

void RadarDots::setPossibleOrders(orders::PossibleOrders* possibleOrders)
{
  possibleOrders_ = possibleOrders;
  update(0.0f);
}

engine::Sprite* RadarDots::dotOf(uint32_t entity) const
{
  const auto found = dots_.find(entity);
  return found != dots_.end() ? found->second : nullptr;
}

// Update visits only entities that still have a position, so the dot of a removed entity has to be
// taken away here. The sprite is dropped, not spared.
void RadarDots::removeEntity(uint32_t entity)
{
  const auto found = dots_.find(entity);
  if (found == dots_.end())
  {
    return;
  }
  dropSprite(found->second);
  dots_.erase(found);
}

void RadarDots::clear()
{
  // The references move along with the sprites to the spare list, so none is added or dropped.
  for (auto& [entity, sprite] : dots_)
  {
    sprite->assignVisibility(false);
    spareDots_.push_back(sprite);
  }
  dots_.clear();
  enabled_ = false;
  possibleOrders_ = nullptr;
  world_ = nullptr;
}

// The entity needs both an allegiance and a space defence, and at least one of mobility and a
// ranged weapon. The world must be set, as update ensures. The hex is written only once the
// earlier tests have passed.
bool RadarDots::qualifies(uint32_t entity, uint32_t ownSide, const std::vector<bool>& visible,
                          int32_t& hex) const
{
  const uint64_t needed =
      components::componentBit(components::Allegiance) | components::componentBit(components::SpaceDefence);
  const uint64_t moving =
      components::componentBit(components::Mobility) | components::componentBit(components::RangedWeapon);
  if (!entities_.hasAllComponents(entity, needed) || !entities_.hasAnyComponent(entity, moving))
  {
    return false;
  }
  const auto* allegiance =
      logic::componentOf<const components::AllegianceComponent>(entities_, entity, components::Allegiance);
  const auto* position =
      logic::componentOf<const components::PositionComponent>(entities_, entity, components::Position);
  if (allegiance == nullptr || position == nullptr || allegiance->side == ownSide)
  {
    return false;
  }
  hex =
      world_->gridGeometry().hexIndexAtPosition(engine::Vector2F(position->position.x, position->position.y));
  // A hex the side's flags do not cover counts as unseen only when it lies on the map.
  return hex >= 0 &&
         (static_cast<std::size_t>(hex) >= visible.size() || !visible[static_cast<std::size_t>(hex)]);
}

// Returns a visible sprite that already hangs under the parent and carries the view's reference,
// or null when none could be made. An animated dot starts without a frame, which update assigns.
engine::Sprite* RadarDots::takeDot()
{
  if (!spareDots_.empty())
  {
    engine::Sprite* sprite = spareDots_.back();
    spareDots_.pop_back();
    sprite->assignVisibility(true);
    return sprite;
  }
  engine::Sprite* sprite = nullptr;
  if (animation_ != nullptr)
  {
    sprite = engine::Sprite::make();
    if (sprite != nullptr)
    {
      frames_.applyScale(*sprite);
    }
  }
  else
  {
    sprite = frames_.createSprite(kDotFrame);
  }
  if (sprite == nullptr)
  {
    return nullptr;
  }
  sprite->addReference();
  parent_.attachChild(sprite);
  return sprite;
}

void RadarDots::update(float dt)
{
  if (possibleOrders_ == nullptr || world_ == nullptr || !enabled_)
  {
    return;
  }
  const uint32_t own = possibleOrders_->side();
  const auto* side = logic::componentOf<const components::SideComponent>(entities_, own, components::Side);
  if (side == nullptr)
  {
    return;
  }
  // The frame is chosen before the time advances, so an update with a step of 0 redraws the
  // current frame.
  engine::SpriteFrame* frame = animation_ != nullptr ? animation_->frameAtTime(time_) : nullptr;
  const engine::Extent2F& hs = mod_.hexSize();
  const float sinA = mod_.hexSideAngleSine();
  for (const auto& [entity, component] : entities_.componentMap(components::Position))
  {
    int32_t hex = -1;
    if (qualifies(entity, own, side->visibleHexes, hex))
    {
      auto found = dots_.find(entity);
      if (found == dots_.end())
      {
        engine::Sprite* sprite = takeDot();
        if (sprite == nullptr)
        {
          continue;
        }
        found = dots_.emplace(entity, sprite).first;
      }
      const engine::Vector3F& p = static_cast<const components::PositionComponent&>(*component).position;
      // Height is folded into y and the result rounded to whole units: with hexes of 100 by 80 and
      // a sine of 0.5, position (2, 3, 1) lands at x 200 and y 80 * 3.5 = 280.
      found->second->assignPosition(
          engine::Vector2F(std::nearbyint(hs.width * p.x), std::nearbyint(hs.height * (p.y + sinA * p.z))));
      if (frame != nullptr)
      {
        found->second->assignFrame(frame);
      }
      continue;
    }
    const auto found = dots_.find(entity);
    if (found != dots_.end())
    {
      // The unit has been seen or no longer qualifies; its sprite waits hidden for the next
      // takeDot.
      found->second->assignVisibility(false);
      spareDots_.push_back(found->second);
      dots_.erase(found);
    }
  }
  if (animation_ != nullptr)
  {
    time_ += dt;
    // The overshoot is discarded: with a duration of 1.0, a time of 0.95 and a step of 0.1 restart
    // at 0, not at 0.05.
    if (time_ >= animation_->getDuration())
    {
      time_ = 0.0f;
    }
  }
}

} // namespace gameui
