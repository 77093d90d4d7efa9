#pragma once
// Flies an aircraft along a straight route to its destination: it climbs, cruises above the ground,
// then comes down to land or holds its height there, through the move system's request queues. On
// arrival it records how the unit moved; a landing sets off a minefield below.

#include "game/behaviours/BehaviourNode.h"
#include "game/behaviours/Path.h"
#include "game/behaviours/base/NodeData.h"

#include <cstdint>
#include <limits>
#include <memory>
#include <vector>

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

// One aircraft's flight, kept in its BehaviourTree component under the PathFly type.
class PathFlyActionData : public NodeData
{
public:
  enum Phase : int32_t
  {
    TakeOff = 0,
    Cruise = 1,
    Descent = 2,
    Hold = 3
  };

  float closestDistance = std::numeric_limits<float>::max();
  bool arrived = false;
  int32_t currentHex = -1;
  // The hexes of the route; null for none.
  std::unique_ptr<std::vector<int32_t>> hexes;
  bool overAllowance = false;
  std::unique_ptr<Path> path;
  int32_t nodeId = -1;
  int32_t phase = TakeOff;
  // The aircraft lands at the end even when it does not land by itself.
  bool landAtEnd = false;
};

// The unit's path-fly record, made on first use.
PathFlyActionData& pathFlyRecordOf(components::BehaviourTreeComponent& component);

class PathFlyAction : public BehaviourNode
{
public:
  PathFlyAction(uint32_t id, const staticmodel::Mod& mod, components::BlueprintManager& blueprints,
                systems::ReplaySystem* replay, state::Spawner* spawner);

  uint32_t nodeType() const override { return PathFly; }
  // Running while flying or still moving, Succeeded once at rest at the end, Failed without Position,
  // Facing or Move.
  NodeStatus tick(components::BehaviourTreeComponent& component, BehaviourContext& context, uint32_t entity,
                  float dt) const override;
  // The hex-change events and the morphs that entering a hex forces.
  void enterHex(components::BehaviourTreeComponent& component, int32_t oldHex, int32_t newHex,
                BehaviourContext& context, uint32_t entity) const;

private:
  const staticmodel::Mod& mod_;
  components::BlueprintManager& blueprints_;
  systems::ReplaySystem* replay_;
  state::Spawner* spawner_;
};

} // namespace behaviours
