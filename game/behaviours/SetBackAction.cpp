#include "game/behaviours/SetBackAction.h"

#include "game/behaviours/BehaviourContext.h"
#include "game/behaviours/PathMoveAction.h"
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
  if (hex == nullptr)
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
