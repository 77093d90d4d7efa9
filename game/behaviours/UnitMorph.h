#pragma once
// A morph run once on the spot by another action: a leader joining or leaving a unit, a host taking
// artillery aboard, a unit reforming after an obstacle or at the end of its turn.

#include "game/behaviours/BehaviourNode.h"
#include "game/components/ObstructionComponent.h"

namespace components
{
class BlueprintManager;
}

namespace staticmodel
{
class Mod;
}

namespace state
{
class Spawner;
}

namespace systems
{
class ReplaySystem;
}

namespace behaviours
{

// What a stand-alone morph node needs beyond the tick's arguments.
struct MorphServices
{
  components::BlueprintManager& blueprints;
  systems::ReplaySystem* replay;
  state::Spawner* spawner;
  const staticmodel::Mod& mod;
};

// Ticks a stand-alone morph node (node id 0, no obstacle) of the kind once for the unit.
NodeStatus morphOnce(const MorphServices& services, components::MorphTo kind,
                     components::BehaviourTreeComponent& component, BehaviourContext& context, uint32_t unit,
                     float dt);

} // namespace behaviours
