#pragma once
// What every tick and event handler of a behaviour tree reaches: the entity store and the queries,
// the event bus, the loaded world, the behaviour-tree system's request queues and named sets of
// marked entities. One exists per behaviour-tree system.

#include "game/systems/RequestQueue.h"

#include <cstdint>
#include <set>
#include <string>
#include <unordered_map>

namespace state
{
class EntityManager;
class Spawner;
} // namespace state

namespace logic
{
class PositionInfo;
class EntityInfo;
class CombatInfo;
class MoveInfo;
} // namespace logic

namespace staticmodel
{
class World;
}

namespace scripting
{
class EventManager;
}

namespace systems
{
class BehaviourTreeSystem;
class ReplaySystem;
class DrawSystem;
} // namespace systems

namespace behaviours
{

struct BehaviourContext
{
  state::EntityManager& entities;
  logic::PositionInfo& positionInfo;
  // The entity, combat and movement queries; null until those subsystems are wired in.
  logic::EntityInfo* entityInfo = nullptr;
  logic::CombatInfo* combatInfo = nullptr;
  logic::MoveInfo* moveInfo = nullptr;
  // The loaded world; null while no scenario is loaded.
  const staticmodel::World* world = nullptr;
  scripting::EventManager& events;
  systems::BehaviourTreeSystem* behaviourTreeSystem = nullptr;
  systems::ReplaySystem* replaySystem = nullptr;
  systems::DrawSystem* drawSystem = nullptr;

  systems::RequestQueue<systems::TurnRequest>& turnRequests;
  systems::RequestQueue<systems::FacingRequest>& facingRequests;
  systems::RequestQueue<systems::SpeedRequest>& speedRequests;
  systems::RequestQueue<systems::FireRequest>& fireRequests;
  systems::RequestQueue<systems::ContactRequest>& contactRequests;
  systems::RequestQueue<systems::CloseAttackRequest>& closeAttackRequests;
  systems::RequestQueue<systems::DriftRequest>& driftRequests;
  systems::RequestQueue<systems::ClimbRequest>& climbRequests;

  // Named sets of entities marked for an action (such as "removeByAir").
  std::unordered_map<std::string, std::set<uint32_t>> entityMarks;
};

} // namespace behaviours
