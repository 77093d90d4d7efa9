#include "game/behaviours/SetBackAction.h"

#include "game/behaviours/BehaviourContext.h"
#include "game/behaviours/PathMoveAction.h"
#include "game/components/ParentLinkComponent.h"
#include "game/components/PositionComponent.h"
#include "game/logic/ComponentLookup.h"
#include "game/staticmodel/Hex.h"
#include "game/staticmodel/World.h"

namespace behaviours
{

namespace
{
constexpr float OFF_CENTRE = 0.1f;
}

NodeStatus SetBackAction::tick(components::BehaviourTreeComponent& component, BehaviourContext& context,
                               uint32_t entity, float) const
{
  const auto* position =
      logic::componentOf<components::PositionComponent>(context.entities, entity, components::Position);
  const staticmodel::Hex* hex = position != nullptr && context.world != nullptr
                                    ? context.world->hexAtPosition(position->position)
                                    : nullptr;
  // A unit aboard a transporter or attached to a host stands where its parent places it; walking it
  // back to the hex centre would fight the link system for ever and keep the action from ending.
  const auto* parent =
      logic::componentOf<components::ParentLinkComponent>(context.entities, entity, components::ParentLink);
  if (hex == nullptr || (parent != nullptr && parent->parent != 0xFFFFFFFF))
  {
    return NodeStatus::Failed;
  }
  const engine::Vector2F here(position->position.x, position->position.y);
  const engine::Vector2F centre = hex->getPosition();
  if (here.distanceBetween(centre) <= OFF_CENTRE)
  {
    return NodeStatus::Failed;
  }
  PathMoveActionData& record = pathMoveRecordOf(component);
  record.path.reset();
  record.curve = std::make_unique<Path>(here, centre);
  record.arrived = false;
  record.closestDistance = std::numeric_limits<float>::max();
  record.turnFactorEntity = -1;
  return NodeStatus::Succeeded;
}

} // namespace behaviours
