#pragma once
// Works out, once per move or charge order, the route a unit takes: first with what its side can see
// (the route the player was shown), then with the true state of the map. Where hidden enemies spoil
// the shown route the unit goes as far along it as it really can; where it can go nowhere, a hidden
// enemy it runs into may turn the move into a charge. The route goes to the unit's path-move record,
// or to its path-fly record for aircraft.

#include "game/behaviours/BehaviourNode.h"

#include <map>
#include <memory>
#include <vector>

namespace components
{
class BlueprintManager;
}

namespace gamerules
{
class StandardHexPath;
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

namespace gameui
{
class EventLogView;
}

namespace behaviours
{

class PathMoveActionData;

class PathfindAction : public BehaviourNode
{
public:
  using PathTable = std::map<int32_t, std::shared_ptr<gamerules::StandardHexPath>>;

  // The event log (may be null) is told of the charge an enemy found in the fog turns the move into,
  // as the dispatcher tells it of the orders it hands on: that charge reaches no dispatcher.
  PathfindAction(uint32_t id, const staticmodel::Mod& mod, components::BlueprintManager& blueprints,
                 systems::ReplaySystem* replay, state::Spawner* spawner,
                 gameui::EventLogView* eventLog = nullptr);

  uint32_t nodeType() const override { return Pathfind; }
  // Succeeded once the route is handed on; Failed when there is none (the order is then dropped, or
  // replaced by a charge against an enemy found in the fog).
  NodeStatus tick(components::BehaviourTreeComponent& component, BehaviourContext& context, uint32_t entity,
                  float dt) const override;

  // The route along the shown hexes given what the true search reached; null when there is none.
  // Records the first enemy met (and the hex to charge it from) in the path-move record.
  std::shared_ptr<gamerules::StandardHexPath> choosePath(const std::vector<int32_t>& shown,
                                                         const PathTable& reached, BehaviourContext& context,
                                                         uint32_t entity, bool charging,
                                                         PathMoveActionData& record) const;

private:
  void leaveCarrier(components::BehaviourTreeComponent& component, BehaviourContext& context,
                    uint32_t entity) const;

  const staticmodel::Mod& mod_;
  components::BlueprintManager& blueprints_;
  systems::ReplaySystem* replay_;
  state::Spawner* spawner_;
  gameui::EventLogView* eventLog_;
};

} // namespace behaviours
