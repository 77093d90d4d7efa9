/*
 * Keeps each wreck's whole state in one float, the lifetime of its Remnant component. Destroying a
 * unit creates the wreck with a clock of 0 or more, update counts it down and parks it at LYING,
 * the StartTurn handler moves a parked clock to FADE_START, and update then counts on to REMOVE_AT
 * and destroys the entity. displayValue only reads that clock. Wrecks are made only while a world
 * is set, from scenarioLoaded until gameClosed.
 */
#include "game/systems/RemnantSystem.h"

#include "game/art/ModelResource.h"
#include "game/components/ChildLinksComponent.h"
#include "game/components/FacingComponent.h"
#include "game/components/ModelDrawComponent.h"
#include "game/components/ParentLinkComponent.h"
#include "game/components/PositionComponent.h"
#include "game/components/RemnantComponent.h"
#include "game/core/log/Logger.h"
#include "game/logic/ComponentLookup.h"
#include "game/scripting/EventData.h"
#include "game/scripting/EventManager.h"
#include "game/state/EntityManager.h"
#include "game/staticmodel/ModelSpec.h"
#include "game/staticmodel/World.h"
#include "game/systems/NonRuleRandom.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <memory>
#include <vector>

namespace systems
{

namespace
{

using logic::componentOf;

constexpr float REMNANT_EPSILON = 1.1920929e-7f;

} // namespace

// -18.66667 and 16.66667 to the last bit: a fade of 1000 steps of a tenth of a step length each.
const float RemnantSystem::REMOVE_AT = std::bit_cast<float>(0xC1955557u);
// Equals FADE_START minus REMOVE_AT, so that displayValue reaches 0 just as update removes the
// wreck. The two constants have to change together.
const float RemnantSystem::FADE_LENGTH = std::bit_cast<float>(0x41855557u);

RemnantSystem::RemnantSystem(state::EntityManager& store, scripting::EventManager& events,
                             NonRuleRandom& random)
    : store_(store), events_(events), random_(random)
{
  // The handler captures this, so the destructor has to drop the subscription under the same
  // owner.
  events_.subscribe(scripting::events::StartTurn, this, [this] { onStartTurn(); });
}

RemnantSystem::~RemnantSystem()
{
  events_.unsubscribe(scripting::events::StartTurn, this);
}

void RemnantSystem::entityWillBeRemoved(uint32_t entity, RemovalReason reason)
{
  if (reason != RemovalReason::Destroyed || world_ == nullptr)
  {
    return;
  }
  const auto* position = componentOf<components::PositionComponent>(store_, entity, components::Position);
  const auto* draw = componentOf<components::ModelDrawComponent>(store_, entity, components::ModelDraw);
  // An entity that already carries a Remnant component leaves no second wreck, and neither does a
  // unit whose position lies on no hex.
  if (position == nullptr || draw == nullptr || store_.getComponent(entity, components::Remnant) != nullptr ||
      world_->hexAtPosition(position->position) == nullptr)
  {
    return;
  }
  const uint32_t wreck = store_.createEntity();
  if (wreck == state::NO_ENTITY)
  {
    return;
  }
  store_.addComponent(position->clone(), wreck);
  if (const auto* facing = componentOf<components::FacingComponent>(store_, entity, components::Facing))
  {
    std::unique_ptr<components::Component> copy = facing->clone();
    auto& direction = static_cast<components::FacingComponent&>(*copy).direction;
    // The figures of a formation fall every which way, unless they are fixed to their parent.
    const uint32_t parent = logic::parentOf(store_, entity);
    const auto* links =
        parent != state::NO_ENTITY
            ? componentOf<components::ChildLinksComponent>(store_, parent, components::ChildLinks)
            : nullptr;
    const bool locked = draw->modelResource != nullptr && draw->modelResource->modelSpec().isLockedToParent();
    // A parent with one or two links leaves its members' facing as it was; from three links on,
    // each unlocked member gets a random one.
    if (links != nullptr && links->links.size() > 2 && !locked)
    {
      // Scales a draw from 0 to 2147483647 onto the full circle: half of that range gives an angle
      // near 3.1416 and so the direction (-1, 0).
      const float a = static_cast<float>(random_.next()) * 6.2831855f / 2147483647.0f;
      direction = engine::Vector2F(std::cos(a), std::sin(a));
    }
    store_.addComponent(std::move(copy), wreck);
  }
  std::unique_ptr<components::Component> model = draw->clone();
  static_cast<components::ModelDrawComponent&>(*model).redraw = true;
  store_.addComponent(std::move(model), wreck);
  auto remnant = std::make_unique<components::RemnantComponent>();
  if (draw->modelResource != nullptr)
  {
    // A destruction time of 0 is allowed: the first update that sees it finds next at or below 0
    // and parks the clock at LYING.
    remnant->lifetime = draw->modelResource->modelSpec().getDestructionTime();
  }
  else
  {
    remnant->lifetime = LYING;
    logger_log(LOG_LEVEL_WARNING, "No modelResource when creating remnant for %d",
               static_cast<int32_t>(entity));
  }
  store_.addComponent(std::move(remnant), wreck);
}

void RemnantSystem::update(bool moreStepsFollow, float dt)
{
  (void)moreStepsFollow;
  const float elapsed = dt / 10.0f;
  // Expired ids are gathered first, so that no entity is destroyed while the loop still walks the
  // component map.
  std::vector<uint32_t> expired;
  for (const auto& [id, component] : store_.componentMap(components::Remnant))
  {
    float& t = static_cast<components::RemnantComponent&>(*component).lifetime;
    const float next = t - elapsed;
    // Clocks between FADE_START and 0, which means LYING, match neither branch and stand still. A
    // clock of 0.05 with 0.1 elapsed becomes LYING, not -0.05, so the countdown can't run past the
    // parked value.
    if (t >= 0.0f)
    {
      t = next <= 0.0f ? LYING : next;
    }
    else if (t <= FADE_START)
    {
      t = next;
      if (next <= REMOVE_AT)
      {
        expired.push_back(id);
      }
    }
  }
  std::sort(expired.begin(), expired.end());
  for (uint32_t id : expired)
  {
    // The reason is Retired because entityWillBeRemoved makes a wreck only for Destroyed; a faded
    // wreck thus leaves none of its own.
    store_.destroyEntity(id, RemovalReason::Retired);
    events_.raise(scripting::EventDataU(scripting::events::EntityRemoved, id));
  }
}

// Moves only parked clocks. A wreck whose animation is still running when the turn starts plays
// on, then lies until the following StartTurn.
void RemnantSystem::onStartTurn()
{
  for (const auto& [id, component] : store_.componentMap(components::Remnant))
  {
    (void)id;
    float& t = static_cast<components::RemnantComponent&>(*component).lifetime;
    if (std::fabs(t - LYING) <= REMNANT_EPSILON)
    {
      t = FADE_START;
    }
  }
}

// With a destruction time of 2 and a lifetime of 1.5, AnimationLeft is 0.75 and AnimationDone
// 0.25. While fading, the other kinds fall in a straight line from 1 at FADE_START to 0 at
// REMOVE_AT, so a clock of about -10.33 gives 0.5.
float RemnantSystem::displayValue(const components::RemnantComponent* remnant,
                                  const components::ModelDrawComponent& draw, int32_t kind)
{
  if (remnant == nullptr)
  {
    return 0.5f;
  }
  const float x = remnant->lifetime;
  if (x >= 0.0f)
  {
    const float duration =
        draw.modelResource != nullptr ? draw.modelResource->modelSpec().getDestructionTime() : 0.0f;
    // Without a positive duration (no model, or a model destroyed in no time) the animation is over.
    const float left = duration > 0.0f ? x / duration : 0.0f;
    switch (kind)
    {
    case WreckOpacity:
      return 1.0f;
    case AnimationLeft:
      return left;
    case AnimationDone:
      return 1.0f - left;
    default:
      return 0.5f;
    }
  }
  if (x <= FADE_START)
  {
    return kind == AnimationLeft ? 0.0f : (x - FADE_START) / FADE_LENGTH + 1.0f;
  }
  return kind == AnimationLeft ? 0.0f : 1.0f;
}

} // namespace systems
