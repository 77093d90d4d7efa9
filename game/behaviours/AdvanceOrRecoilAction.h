#pragma once
// After a melee or a charge the attacker either advances into the hex its enemy left or recoils back
// along its charge path. The action hears the outcome through the close-combat and rout events,
// decides which move applies on its next tick, and hands the hexes to the unit's path-move record,
// whose node then walks them.

#include "game/behaviours/BehaviourNode.h"
#include "game/behaviours/base/NodeData.h"

#include <cstdint>
#include <vector>

namespace behaviours
{

// One attacker's pending combat outcome and the move it leads to, kept in its BehaviourTree
// component under the AdvanceOrRecoil type.
class AdvanceOrRecoilActionData : public NodeData
{
public:
  // Back along the charge path, the hex the charge reached first.
  std::vector<int32_t> recoilPath;
  // Where the unit stands and the hex it advances into.
  std::vector<int32_t> advancePath;
  // The pending close-combat outcome; combatAttacker -1 when none is pending.
  int32_t combatHex = 0;
  int32_t combatAttacker = -1;
  int32_t combatDefender = -1;
  int32_t combatRetreat = 0;
  int32_t combatHits = 0;
  // The pending fight was fought from where the unit stood (a melee), not at the end of a charge.
  bool combatFromPlace = false;
  // The unit has just struck from where it stood; its fight's outcome is still to come.
  bool struckFromPlace = false;

  void clearOutcome()
  {
    combatHex = 0;
    combatAttacker = -1;
    combatDefender = -1;
    combatRetreat = 0;
    combatHits = 0;
    combatFromPlace = false;
  }
};

class AdvanceOrRecoilAction : public BehaviourNode
{
public:
  AdvanceOrRecoilAction(uint32_t id, bool recoil) : BehaviourNode(id), recoil_(recoil) {}

  uint32_t nodeType() const override { return AdvanceOrRecoil; }
  void collectEvents(std::set<int32_t>& events) const override;
  void handleEvent(const scripting::EventData* event, components::BehaviourTreeComponent& component,
                   BehaviourContext& context, uint32_t entity) const override;
  // Running while it weighs a pending outcome, Succeeded when it has handed a path on, Failed when
  // there is nothing to do.
  NodeStatus tick(components::BehaviourTreeComponent& component, BehaviourContext& context, uint32_t entity,
                  float dt) const override;

  bool recoils() const { return recoil_; }

private:
  void processOutcome(components::BehaviourTreeComponent& component, BehaviourContext& context,
                      uint32_t entity, AdvanceOrRecoilActionData& record) const;
  void buildRecoilPath(BehaviourContext& context, uint32_t entity, AdvanceOrRecoilActionData& record) const;
  void onRout(components::BehaviourTreeComponent& component, BehaviourContext& context, uint32_t entity,
              uint32_t defender, int32_t hex) const;

  bool recoil_;
};

// Tells the unit's advance-or-recoil record that the blow it has just struck was a melee from where it
// stands: there is no charge path for it to fall back along.
void noteStruckFromPlace(components::BehaviourTreeComponent& component);

} // namespace behaviours
