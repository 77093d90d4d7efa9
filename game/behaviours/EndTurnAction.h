#pragma once
// The end of a player turn, run by the tree of the turn entity on an EndTurn order: departing air
// support leaves first, then the turn passes to the next side with its events, the side that finished
// recovers (gone to ground, suppression, ammunition, morale) and the new side's air support may arrive.

#include "game/behaviours/BehaviourNode.h"
#include "game/behaviours/base/NodeData.h"

#include "engine/foundation/Vector2F.h"

namespace components
{
class BlueprintManager;
class TurnCounterComponent;
} // namespace components

namespace staticmodel
{
class Mod;
}

namespace state
{
class Spawner;
}

namespace gamerules
{
class Die;
}

namespace core
{
class PlayerManager;
}

namespace behaviours
{

// Kept per turn entity while departing air support acts out its departure.
struct EndTurnActionData : NodeData
{
  bool departuresPending = false;
};

class EndTurnAction : public BehaviourNode
{
public:
  // The player manager may be null (no network game then).
  EndTurnAction(uint32_t id, state::Spawner* spawner, components::BlueprintManager& blueprints,
                const staticmodel::Mod& mod, gamerules::Die& die, const core::PlayerManager* players);
  uint32_t nodeType() const override { return EndTurn; }
  NodeStatus tick(components::BehaviourTreeComponent& component, BehaviourContext& context, uint32_t entity,
                  float dt) const override;

  // Hands the turn to the next side and runs the turn change.
  void advanceTurn(BehaviourContext& context, components::TurnCounterComponent& counter) const;

private:
  // Rolls for the side's air support on the map that may depart; true when any departs.
  bool airSupportDepartures(BehaviourContext& context, uint32_t side) const;
  void goneToGround(BehaviourContext& context, uint32_t side) const;
  void suppressionRecovery(BehaviourContext& context, uint32_t side) const;
  void endOfTurnResets(BehaviourContext& context, uint32_t side) const;
  void ammunitionRecovery(BehaviourContext& context, uint32_t side) const;
  void moraleRecovery(BehaviourContext& context, uint32_t side) const;
  void airSupportArrivals(BehaviourContext& context, uint32_t side) const;
  // The edge hex nearest the point, moved inward off blocked terrain.
  int32_t arrivalHex(const BehaviourContext& context, const engine::Vector2F& from) const;

  state::Spawner* spawner_;
  components::BlueprintManager& blueprints_;
  const staticmodel::Mod& mod_;
  gamerules::Die& die_;
  const core::PlayerManager* players_;
};

} // namespace behaviours
