#pragma once
// The actions of aircraft that support a side: a bombing run at a unit or a hex, flying off the map,
// setting carried troops down before leaving, and the fall of an immobilised aircraft. They steer
// through the request queues; the flight along a set path is the path-fly action's.

#include "game/behaviours/BehaviourNode.h"
#include "game/behaviours/base/NodeData.h"

#include <cstdint>

namespace staticmodel
{
class Hex;
class Mod;
class RangedWeaponSpec;
class WeaponSpecManager;
} // namespace staticmodel

namespace behaviours
{

// One bombing run's progress, kept under the BombingRun type.
class BombingRunActionData : public NodeData
{
public:
  uint32_t targetEntity = 0xFFFFFFFF;
  const staticmodel::Hex* targetHex = nullptr;
  // The fire request has been stored: the bombs have gone.
  bool released = false;
  float previousDistance = 0.0f;
  bool receding = false;
  int32_t recedingCount = 0;
  bool turningBack = false;
  float turnBackX = 0.0f;
  float turnBackY = 0.0f;
  int32_t lastHex = -1;
};

// Flies at the target of the unit's ranged-attack or hex-attack order, releases its weapon when the
// target lies straight ahead at the distance the bombs travel while they fall, then flies off the map
// and waits for its own projectiles to land.
class BombingRunAction : public BehaviourNode
{
public:
  BombingRunAction(uint32_t id, const staticmodel::Mod& mod) : BehaviourNode(id), mod_(mod) {}
  uint32_t nodeType() const override { return BombingRun; }
  NodeStatus tick(components::BehaviourTreeComponent& component, BehaviourContext& context, uint32_t entity,
                  float dt) const override;

private:
  const staticmodel::Mod& mod_;
};

// A departure announced for this node's entity and not yet acted on; kept under the node id.
class RemoveByAirActionData : public NodeData
{
public:
  bool departurePending = false;
};

// Sends the aircraft off the map along a straight flight path. An air-support node acts once per
// AirSupportDeparture naming its entity and leaves away from the map's centre; any other node acts
// whenever ticked and leaves where its side stands.
class RemoveByAirAction : public BehaviourNode
{
public:
  RemoveByAirAction(uint32_t id, bool airSupport) : BehaviourNode(id), airSupport_(airSupport) {}
  uint32_t nodeType() const override { return RemoveByAir; }
  void collectEvents(std::set<int32_t>& events) const override;
  NodeStatus tick(components::BehaviourTreeComponent& component, BehaviourContext& context, uint32_t entity,
                  float dt) const override;
  void handleEvent(const scripting::EventData* event, components::BehaviourTreeComponent& component,
                   BehaviourContext& context, uint32_t entity) const override;

private:
  bool airSupport_;
};

// Comes down, sets every carried unit down where it landed, then flies off the map.
class UnloadAndLeaveAction : public BehaviourNode
{
public:
  explicit UnloadAndLeaveAction(uint32_t id) : BehaviourNode(id) {}
  uint32_t nodeType() const override { return UnloadAndLeave; }
  NodeStatus tick(components::BehaviourTreeComponent& component, BehaviourContext& context, uint32_t entity,
                  float dt) const override;
};

// A falling aircraft: where the fall began and who hit it last, kept under the Crash type.
class CrashActionData : public NodeData
{
public:
  float startHeight = 0.0f;
  const staticmodel::RangedWeaponSpec* weapon = nullptr;
  uint32_t attacker = 0xFFFFFFFF;
};

// An aircraft immobilised in the air falls, ever faster, and is destroyed on the ground; the last unit
// that hit it during the fall is credited with the strength it loses.
class CrashAction : public BehaviourNode
{
public:
  CrashAction(uint32_t id, staticmodel::WeaponSpecManager& weapons) : BehaviourNode(id), weapons_(weapons) {}
  uint32_t nodeType() const override { return Crash; }
  void collectEvents(std::set<int32_t>& events) const override;
  NodeStatus tick(components::BehaviourTreeComponent& component, BehaviourContext& context, uint32_t entity,
                  float dt) const override;
  void handleEvent(const scripting::EventData* event, components::BehaviourTreeComponent& component,
                   BehaviourContext& context, uint32_t entity) const override;

private:
  staticmodel::WeaponSpecManager& weapons_;
};

} // namespace behaviours
