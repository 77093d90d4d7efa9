#pragma once
// Ticks the behaviour tree of every entity that has one, once per fixed step and in ascending entity
// id; keeps the set of acting entities in the world's TurnCounter; raises ActionStarted when the
// first entity starts acting and ActionCompleted one step after the last one stops; cuts off actions
// that run too long; carries out the work that trees defer to the end of the step; delivers raised
// game events to the trees; and owns the request queues through which actions reach the move,
// ranged-weapon and close-weapon systems.

#include "game/behaviours/BehaviourContext.h"
#include "game/components/BehaviourTreeComponent.h"
#include "game/scripting/EventData.h"
#include "game/systems/RequestQueue.h"
#include "game/systems/System.h"

#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace behaviours
{
class BehaviourTreeLibrary;
}

namespace components
{
class BlueprintManager;
class TurnCounterComponent;
} // namespace components

namespace scripting
{
class CommandManager;
}

namespace staticmodel
{
class Mod;
}

namespace systems
{

class BehaviourTreeSystem : public System
{
public:
  // The simulated time for which the acting set may stay non-empty before its actions are cut off.
  static constexpr float ACTION_DURATION_LIMIT = 100.0f;

  // Subscribes to every raised event and registers the command "removeByAir". The entity, combat and
  // movement queries, the replay and drawing systems and the spawner may be null until those
  // subsystems are wired in. The event bus and the command registry must outlive the system.
  BehaviourTreeSystem(state::EntityManager& entities, scripting::EventManager& events,
                      logic::PositionInfo& positionInfo, logic::EntityInfo* entityInfo,
                      logic::CombatInfo* combatInfo, logic::MoveInfo* moveInfo,
                      behaviours::BehaviourTreeLibrary& library, ReplaySystem* replay, DrawSystem* draw,
                      scripting::CommandManager& commands, components::BlueprintManager& blueprints,
                      state::Spawner* spawner, const staticmodel::Mod& mod);
  // Withdraws its command.
  ~BehaviourTreeSystem();
  BehaviourTreeSystem(const BehaviourTreeSystem&) = delete;
  BehaviourTreeSystem& operator=(const BehaviourTreeSystem&) = delete;

  void update(bool moreStepsFollow, float dt) override;
  void reset() override {}
  // Takes a vanished entity out of the acting set.
  void entityRemoved(uint32_t entity) override;
  void scenarioLoaded(const staticmodel::World& world) override;
  // Forgets the world and empties every request queue.
  void gameClosed() override;

  RequestQueue<TurnRequest>& turnRequests() { return turnRequests_; }
  RequestQueue<FacingRequest>& facingRequests() { return facingRequests_; }
  RequestQueue<SpeedRequest>& speedRequests() { return speedRequests_; }
  RequestQueue<FireRequest>& fireRequests() { return fireRequests_; }
  RequestQueue<ContactRequest>& contactRequests() { return contactRequests_; }
  RequestQueue<CloseAttackRequest>& closeAttackRequests() { return closeAttackRequests_; }
  RequestQueue<DriftRequest>& driftRequests() { return driftRequests_; }
  RequestQueue<ClimbRequest>& climbRequests() { return climbRequests_; }

  // Installs the component at the end of the first step in which the entity is not acting; a
  // component already pending for the entity is dropped.
  void queueReplacement(uint32_t entity, std::unique_ptr<components::BehaviourTreeComponent> component);
  // Destroys the entity at the end of the step; a later call for the same entity replaces the attacker.
  void queueDestruction(uint32_t entity, uint32_t attacker);
  // Raises the event at the end of the step, after the events queued before it.
  void queueEvent(std::shared_ptr<const scripting::EventData> event);
  // Morphs the entity at once into the named blueprint (its morphable variant when it has one), as a
  // script asks; nothing for an entity without a tree or a blueprint that cannot be found.
  void morphEntity(uint32_t entity, const std::string& blueprintName);
  // The command "removeByAir": marks the entity for the remove-by-air action.
  void markForRemovalByAir(uint32_t entity);

  behaviours::BehaviourContext& context() { return context_; }
  // The simulated time for which the acting set has been non-empty without a break.
  float actingTime() const { return actingTime_; }

private:
  components::TurnCounterComponent* turnCounter() const;
  // The entities that have a BehaviourTree component now, ascending.
  std::vector<uint32_t> entitiesWithTrees() const;
  void tickEntity(uint32_t entity, float dt, const std::set<uint32_t>& arrivals);
  void applyDurationLimit(float dt);
  void installReplacements();
  void onEvent(const scripting::EventData* event);

  state::EntityManager& entities_;
  scripting::EventManager& events_;
  behaviours::BehaviourTreeLibrary& library_;
  scripting::CommandManager& commands_;
  components::BlueprintManager& blueprints_;
  ReplaySystem* replay_;
  state::Spawner* spawner_;
  const staticmodel::Mod& mod_;

  RequestQueue<TurnRequest> turnRequests_;
  RequestQueue<FacingRequest> facingRequests_;
  RequestQueue<SpeedRequest> speedRequests_;
  RequestQueue<FireRequest> fireRequests_;
  RequestQueue<ContactRequest> contactRequests_;
  RequestQueue<CloseAttackRequest> closeAttackRequests_;
  RequestQueue<DriftRequest> driftRequests_;
  RequestQueue<ClimbRequest> climbRequests_;
  behaviours::BehaviourContext context_;

  float actingTime_ = 0.0f;
  // Deferred work, carried out in ascending entity id.
  std::map<uint32_t, std::unique_ptr<components::BehaviourTreeComponent>> pendingReplacements_;
  std::map<uint32_t, uint32_t> pendingDestructions_;
  std::vector<std::shared_ptr<const scripting::EventData>> queuedEvents_;
  // Newly spawned entities: the set filled until a step begins is read in that step, while the other
  // is filled.
  std::array<std::set<uint32_t>, 2> arrivals_;
  uint32_t fillingArrivals_ = 0;
  int32_t completionCountdown_ = 0;
};

} // namespace systems
