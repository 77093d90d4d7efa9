/*
 * Builds a temporary morph node from the given services, ticks it once and returns that tick's
 * status; the node is gone when the call returns.
 */
#include "game/behaviours/UnitMorph.h"

#include "game/behaviours/MorphAction.h"

namespace behaviours
{

NodeStatus morphOnce(const MorphServices& services, components::MorphTo kind,
                     components::BehaviourTreeComponent& component, BehaviourContext& context, uint32_t unit,
                     float dt)
{
  const MorphAction morph(0, services.blueprints, services.replay, services.spawner, kind, false,
                          services.mod);
  return morph.tick(component, context, unit, dt);
}

} // namespace behaviours
