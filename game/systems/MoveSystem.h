#pragma once
// The first system of every step and the only place where units turn and move: it carries out the
// turn, facing, speed, climb and drift requests that behaviour-tree actions posted in the previous
// step, integrates every Move component with its acceleration and speed limits, keeps land and sea
// units on the ground and aircraft above it, lets idle aircraft hover up and down, tells the
// entity-link system which groups moved or turned, and lists the units that started, stopped or
// turned in the step for the sound system to read.

#include "game/systems/System.h"

#include <array>
#include <cstdint>
#include <set>
#include <unordered_map>

namespace components
{
class TurnCounterComponent;
}

namespace core
{
class SpeedController;
}

namespace logic
{
class EntityInfo;
class PositionInfo;
} // namespace logic

namespace scripting
{
class EventManager;
}

namespace state
{
class EntityManager;
}

namespace staticmodel
{
class HeightField;
class Mod;
class World;
} // namespace staticmodel

namespace systems
{

class BehaviourTreeSystem;
class EntityLinkSystem;
class NonRuleRandom;

// Up to 256 entity ids collected in one step; ids beyond the room are dropped. The reader handles
// entries 0 to count - 1 and sets count to 0.
struct EntityIdList
{
  static constexpr std::size_t CAPACITY = 256;

  uint64_t count = 0;
  std::array<uint32_t, CAPACITY> ids{};

  void push(uint32_t id)
  {
    if (count < CAPACITY)
    {
      ids[count++] = id;
    }
  }
  const uint32_t* begin() const { return ids.data(); }
  const uint32_t* end() const { return ids.data() + count; }
};

// A formation parent that turned by more than a right angle, and the direction it turns to.
struct FormationTurn
{
  uint32_t entity = 0;
  float x = 0.0f;
  float y = 0.0f;
};

struct FormationTurnList
{
  static constexpr std::size_t CAPACITY = 256;

  uint64_t count = 0;
  std::array<FormationTurn, CAPACITY> entries{};

  void push(const FormationTurn& turn)
  {
    if (count < CAPACITY)
    {
      entries[count++] = turn;
    }
  }
  const FormationTurn* begin() const { return entries.data(); }
  const FormationTurn* end() const { return entries.data() + count; }
};

class MoveSystem : public System
{
public:
  // Below this speed a unit stands still.
  static constexpr float STOP_SPEED = 1e-5f;
  // Bombers and hovering aircraft keep this height above the ground.
  static constexpr float CRUISE_HEIGHT = 1.1f;
  static constexpr float BOB_AMPLITUDE = 0.1f;
  // Units of simulated time per bob.
  static constexpr float BOB_PERIOD = 18.0f;
  // Higher than this above the ground an aircraft is airborne.
  static constexpr float AIRBORNE_HEIGHT = 0.5f;
  // In fast mode every unit may go this fast and accelerate this hard.
  static constexpr float FAST_MAX_SPEED = 20.0f;
  static constexpr float FAST_MAX_ACCELERATION = 5.0f;

  // Subscribes to EntitySpawned. Hover phases are drawn from the random source, never from the rule
  // die. Every reference must outlive the system.
  MoveSystem(state::EntityManager& entities, const staticmodel::Mod& mod, BehaviourTreeSystem& trees,
             logic::EntityInfo& entityInfo, logic::PositionInfo& positionInfo,
             scripting::EventManager& events, core::SpeedController& speed, NonRuleRandom& random);
  ~MoveSystem();
  MoveSystem(const MoveSystem&) = delete;
  MoveSystem& operator=(const MoveSystem&) = delete;

  // Given once by the composition root.
  void setEntityLinkSystem(EntityLinkSystem* linkSystem) { linkSystem_ = linkSystem; }

  // Read and emptied by the entity-link system, which runs right after this one.
  FormationTurnList& formationTurns() { return formationTurns_; }
  // Read and emptied by the sound system.
  EntityIdList& startedMoving() { return startedMoving_; }
  EntityIdList& stoppedMoving() { return stoppedMoving_; }
  EntityIdList& turned() { return turned_; }
  EntityIdList& membersTurned() { return membersTurned_; }

  void update(bool moreStepsFollow, float dt) override;
  void reset() override {}
  // Forgets the entity's hover phase.
  void entityRemoved(uint32_t entity) override;
  // Keeps the world and sets up every entity that has Mobility and Position.
  void scenarioLoaded(const staticmodel::World& world) override;
  void gameClosed() override;

  // A spawned entity is put on the ground, or given a hover phase when it is an idling aircraft; a
  // group is handed to the entity-link system.
  void entitySpawned(uint32_t entity, uint32_t spawnType);

private:
  float groundHeight(float x, float y) const;
  void setUpEntity(uint32_t entity);
  void turnUnits(float dt, bool fast);
  void turnMembers(float dt, bool fast);
  void applySpeeds(float dt, bool fast);
  void applyClimbs(float dt);
  void applyDrifts(float dt);
  void integrate(float dt, bool fast, const components::TurnCounterComponent& counter);
  void bob(uint32_t entity, float dt, float& z, float ground);
  void activateLinks(uint32_t entity);

  state::EntityManager& entities_;
  logic::PositionInfo& positionInfo_;
  const staticmodel::HeightField* elevationModel_ = nullptr;
  const staticmodel::World* world_ = nullptr;
  const staticmodel::Mod& mod_;
  BehaviourTreeSystem& trees_;
  EntityLinkSystem* linkSystem_ = nullptr;
  logic::EntityInfo& entityInfo_;
  FormationTurnList formationTurns_;
  EntityIdList startedMoving_;
  EntityIdList stoppedMoving_;
  EntityIdList turned_;
  EntityIdList membersTurned_;
  std::set<uint32_t> wheelPending_;
  std::unordered_map<uint32_t, float> bobPhases_;
  std::set<uint32_t> bobbing_;
  std::set<uint32_t> bobbedThisStep_;
  core::SpeedController& speed_;
  scripting::EventManager& events_;
  NonRuleRandom& random_;
};

} // namespace systems
