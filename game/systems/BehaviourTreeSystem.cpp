/*
 * Runs one simulation step in a fixed order: announce a finished action, tick the trees, enforce
 * the time limit, then install replacements, destroy entities and raise queued events. Trees put
 * such work in the queues instead of doing it mid-tick, so it happens after the trees have run.
 * The acting set in the TurnCounter links the parts: ticking fills and empties it, the time limit
 * and entity removal also take entities out, and whoever empties it arms a countdown that the next
 * step turns into ActionCompleted. Raised events come back through onEvent, which passes them to
 * the trees and collects new arrivals.
 */
#include "game/systems/BehaviourTreeSystem.h"

#include "game/behaviours/BehaviourTree.h"
#include "game/behaviours/BehaviourTreeLibrary.h"
#include "game/behaviours/MorphAction.h"
#include "game/components/BlueprintManager.h"
#include "game/components/TurnCounterComponent.h"
#include "game/core/log/Logger.h"
#include "game/logic/EntityInfo.h"
#include "game/scripting/CommandManager.h"
#include "game/scripting/EventManager.h"
#include "game/state/EntityManager.h"
#include "game/state/EntityTree.h"

#include <algorithm>
#include <string>
#include <utility>

namespace systems
{

namespace
{

// Succeeded counts as acting too, so an entity stays in the acting set for the step in which its
// root succeeds and leaves when a later tick returns some other status.
bool isActing(behaviours::NodeStatus status)
{
  return status == behaviours::NodeStatus::Running || status == behaviours::NodeStatus::Succeeded;
}

// The spawn types whose entities run their tree's arrival root: spawned by a script (counted or not)
// or at another entity's location.
bool runsArrival(uint32_t spawnType)
{
  return spawnType == 2 || spawnType == 4 || spawnType == 7;
}

} // namespace

BehaviourTreeSystem::BehaviourTreeSystem(state::EntityManager& entities, scripting::EventManager& events,
                                         logic::PositionInfo& positionInfo, logic::EntityInfo* entityInfo,
                                         logic::CombatInfo* combatInfo, logic::MoveInfo* moveInfo,
                                         behaviours::BehaviourTreeLibrary& library, ReplaySystem* replay,
                                         DrawSystem* draw, scripting::CommandManager& commands,
                                         components::BlueprintManager& blueprints, state::Spawner* spawner,
                                         const staticmodel::Mod& mod)
    : entities_(entities), events_(events), library_(library), commands_(commands), blueprints_(blueprints),
      replay_(replay), spawner_(spawner), mod_(mod), context_{entities,
                                                              positionInfo,
                                                              entityInfo,
                                                              combatInfo,
                                                              moveInfo,
                                                              nullptr,
                                                              events,
                                                              this,
                                                              replay,
                                                              draw,
                                                              turnRequests_,
                                                              facingRequests_,
                                                              speedRequests_,
                                                              fireRequests_,
                                                              contactRequests_,
                                                              closeAttackRequests_,
                                                              driftRequests_,
                                                              climbRequests_,
                                                              {}}
{
  events_.subscribeAll([this](const scripting::EventData* event) { onEvent(event); });
  commands_.registerCommandU(
      "removeByAir", [this](uint32_t entity) { markForRemovalByAir(entity); }, "", this);
}

BehaviourTreeSystem::~BehaviourTreeSystem()
{
  // The command's handler captures this system, so it must not stay registered after destruction;
  // "this" was given as its owner.
  commands_.removeOwner(this);
}

// Yields the first TurnCounter in the map, or null without one. Callers fetch it anew instead of
// keeping it, since ticks and events may change the components.
components::TurnCounterComponent* BehaviourTreeSystem::turnCounter() const
{
  const auto& counters = entities_.componentMap(components::TurnCounter);
  return counters.empty() ? nullptr
                          : static_cast<components::TurnCounterComponent*>(counters.begin()->second.get());
}

std::vector<uint32_t> BehaviourTreeSystem::entitiesWithTrees() const
{
  const auto& trees = entities_.componentMap(components::BehaviourTree);
  // A copy of the ids, not a view of the map, so trees may be added or removed while a caller
  // walks it. Callers must therefore expect an id whose component is already gone.
  std::vector<uint32_t> ids;
  ids.reserve(trees.size());
  for (const auto& entry : trees)
  {
    ids.push_back(entry.first);
  }
  // Ticking and event delivery run in ascending id, so that a replay and a reloaded game do the same.
  std::sort(ids.begin(), ids.end());
  return ids;
}

void BehaviourTreeSystem::update(bool, float dt)
{
  // The countdown is set to 1 when the acting set empties, so it reaches 0 at the start of the
  // following step. If some entity has begun acting in between, nothing is raised and the action
  // simply goes on.
  if (completionCountdown_ > 0 && --completionCountdown_ == 0)
  {
    const components::TurnCounterComponent* counter = turnCounter();
    if (counter == nullptr || counter->actingEntities.empty())
    {
      events_.raise(scripting::EventData(scripting::events::ActionCompleted));
    }
  }
  // Returning before the arrival sets are swapped keeps new arrivals and deferred work waiting
  // until a TurnCounter exists.
  if (turnCounter() == nullptr)
  {
    return;
  }

  // The entities spawned since the last step arrive now; those spawned during this pass arrive in the
  // next step.
  const uint32_t readIndex = fillingArrivals_;
  // With 0 being filled, this step reads set 0 and spawns from here on go to set 1; the next step
  // reverses the roles. The set being read thus does not grow during the pass.
  fillingArrivals_ = 1 - readIndex;
  for (uint32_t entity : entitiesWithTrees())
  {
    tickEntity(entity, dt, arrivals_[readIndex]);
  }

  // The limit comes before the replacements, because emptying the acting set lets replacements
  // held back for those entities be installed in this same step.
  applyDurationLimit(dt);
  installReplacements();

  std::map<uint32_t, uint32_t> destructions;
  // Swapped out first, so a destruction queued by a handler during the loop waits for the next
  // step instead of changing the map being walked.
  destructions.swap(pendingDestructions_);
  for (const auto& [entity, attacker] : destructions)
  {
    state::destroyEntityTree(entity, attacker, entities_, events_, false);
  }

  std::vector<std::shared_ptr<const scripting::EventData>> queued;
  // Taken after the destructions, so events queued by their handlers still go out in this step,
  // while those queued during the loop below wait for the next. The local list also keeps each
  // event alive while it is raised.
  queued.swap(queuedEvents_);
  for (const auto& event : queued)
  {
    events_.raise(*event);
  }

  // Emptied only now, because the ticks above looked entities up in it; it must be empty before
  // the next step starts filling it.
  arrivals_[readIndex].clear();
}

void BehaviourTreeSystem::tickEntity(uint32_t entity, float dt, const std::set<uint32_t>& arrivals)
{
  auto* component = static_cast<components::BehaviourTreeComponent*>(
      entities_.getComponent(entity, components::BehaviourTree));
  if (component == nullptr || component->tree == nullptr)
  {
    return;
  }
  // The arrival root runs before the main root in the same step, and its status is ignored: only
  // the main root decides whether the entity acts.
  if (const behaviours::BehaviourNode* arrival = component->tree->arrivalRoot();
      arrival != nullptr && arrivals.count(entity) != 0)
  {
    arrival->tick(*component, context_, entity, dt);
    if (!entities_.entityExists(entity))
    {
      return;
    }
    // The arrival root may have replaced or removed the component, so the earlier pointer can no
    // longer be used.
    component = static_cast<components::BehaviourTreeComponent*>(
        entities_.getComponent(entity, components::BehaviourTree));
    if (component == nullptr || component->tree == nullptr)
    {
      return;
    }
  }

  const behaviours::NodeStatus status = component->tree->root().tick(*component, context_, entity, dt);

  components::TurnCounterComponent* counter = turnCounter();
  if (counter == nullptr)
  {
    return;
  }
  std::set<uint32_t>& acting = counter->actingEntities;
  const size_t before = acting.size();
  // The existence test keeps an entity destroyed by its own tick from being put back into the set.
  if (entities_.entityExists(entity) && isActing(status))
  {
    acting.insert(entity);
  }
  else
  {
    acting.erase(entity);
  }
  // The size was taken after the tick, so this sees only the change made here. If the tick itself
  // emptied the set through entityRemoved, that method has already armed the countdown.
  if (before > 0 && acting.empty())
  {
    completionCountdown_ = 1;
  }
  else if (before == 0 && !acting.empty())
  {
    // The index is raised first, so handlers of ActionStarted see the number of the new action.
    ++counter->stepIndex;
    events_.raise(scripting::EventData(scripting::events::ActionStarted));
  }
}

void BehaviourTreeSystem::applyDurationLimit(float dt)
{
  components::TurnCounterComponent* counter = turnCounter();
  if (counter == nullptr || counter->actingEntities.empty())
  {
    // An empty acting set restarts the measurement, so the limit applies to one unbroken stretch
    // of acting and not to a sum over several actions.
    actingTime_ = 0.0f;
    return;
  }
  actingTime_ += dt;
  // Reaching the limit exactly is still allowed: with a dt of 0.5, 200 steps give 100.0 and pass,
  // and the 201st gives 100.5 and is cut off.
  if (actingTime_ <= ACTION_DURATION_LIMIT)
  {
    return;
  }
  std::string active;
  for (uint32_t entity : counter->actingEntities)
  {
    active += (active.empty() ? "" : ", ") + std::to_string(entity);
  }
  logger_log(LOG_LEVEL_WARNING, "Action duration limit %f exceeded, active: %s",
             static_cast<double>(ACTION_DURATION_LIMIT), active.c_str());
  // The trees are reset before the set is cleared, since the set is the only list of whom to
  // reset. An acting entity without a tree component is skipped.
  for (uint32_t entity : counter->actingEntities)
  {
    if (auto* component = static_cast<components::BehaviourTreeComponent*>(
            entities_.getComponent(entity, components::BehaviourTree)))
    {
      component->reset();
    }
  }
  counter->actingEntities.clear();
  completionCountdown_ = 1;
  // The next action gets the whole limit; left above it, an action starting in the next step would
  // be cut off at once.
  actingTime_ = 0.0f;
}

void BehaviourTreeSystem::installReplacements()
{
  const components::TurnCounterComponent* counter = turnCounter();
  // The loop header has no increment, because erasing invalidates the iterator: a kept entry steps
  // on by itself, a handled one continues from what erase returns.
  for (auto pending = pendingReplacements_.begin(); pending != pendingReplacements_.end();)
  {
    const uint32_t entity = pending->first;
    // Swapping the tree of an acting entity would lose its progress in the middle of an action, so
    // the entry stays pending and is tried again each step.
    if (counter != nullptr && counter->actingEntities.count(entity) != 0)
    {
      ++pending;
      continue;
    }
    if (!entities_.entityExists(entity))
    {
      // Adding the component would bring back a record of an entity destroyed meanwhile.
      logger_log(LOG_LEVEL_INFO, "Dropped the BehaviourTreeComponent replacement for %u: the entity is gone",
                 entity);
    }
    else
    {
      // The old component is removed before ownership of the new one passes to the entity manager;
      // the map entry left behind holds a null pointer and is erased below.
      entities_.removeComponent(entity, components::BehaviourTree);
      entities_.addComponent(std::move(pending->second), entity);
      logger_log(LOG_LEVEL_INFO, "Replaced the BehaviourTreeComponent for %u", entity);
    }
    pending = pendingReplacements_.erase(pending);
  }
}

void BehaviourTreeSystem::entityRemoved(uint32_t entity)
{
  components::TurnCounterComponent* counter = turnCounter();
  if (counter != nullptr)
  {
    counter->crashingEntities.erase(entity);
  }
  // The erase result is tested first, so that removing an entity that was not acting does not arm
  // the countdown when the set is already empty.
  if (counter != nullptr && counter->actingEntities.erase(entity) != 0 && counter->actingEntities.empty())
  {
    completionCountdown_ = 1;
  }
}

void BehaviourTreeSystem::scenarioLoaded(const staticmodel::World& world)
{
  // The context keeps a pointer, so the world must outlive its use by the trees, until gameClosed
  // resets it.
  context_.world = &world;
}

void BehaviourTreeSystem::gameClosed()
{
  context_.world = nullptr;
  turnRequests_.clear();
  facingRequests_.clear();
  speedRequests_.clear();
  fireRequests_.clear();
  contactRequests_.clear();
  closeAttackRequests_.clear();
  driftRequests_.clear();
  climbRequests_.clear();
}

void BehaviourTreeSystem::queueReplacement(uint32_t entity,
                                           std::unique_ptr<components::BehaviourTreeComponent> component)
{
  pendingReplacements_[entity] = std::move(component);
}

void BehaviourTreeSystem::queueDestruction(uint32_t entity, uint32_t attacker)
{
  pendingDestructions_[entity] = attacker;
}

void BehaviourTreeSystem::queueEvent(std::shared_ptr<const scripting::EventData> event)
{
  // Null events are dropped here because update dereferences the queued ones without a check.
  if (event != nullptr)
  {
    queuedEvents_.push_back(std::move(event));
  }
}

void BehaviourTreeSystem::markForRemovalByAir(uint32_t entity)
{
  context_.entityMarks["removeByAir"].insert(entity);
}

void BehaviourTreeSystem::morphEntity(uint32_t entity, const std::string& blueprintName)
{
  auto* component = static_cast<components::BehaviourTreeComponent*>(
      entities_.getComponent(entity, components::BehaviourTree));
  if (component == nullptr)
  {
    return;
  }
  const components::Blueprint* named = blueprints_.getBlueprint(blueprintName, true);
  if (named == nullptr)
  {
    return;
  }
  // Without entity queries, or when there is no morphable variant, the named blueprint itself is
  // used.
  const components::Blueprint* morphable =
      context_.entityInfo != nullptr ? context_.entityInfo->morphableBlueprintOf(named) : nullptr;
  // A stand-alone morph node, as a tree would run it, with the scripted target.
  const behaviours::MorphAction node(0, blueprints_, replay_, spawner_, components::MorphTo::Scripting, false,
                                     mod_);
  node.morphTo(*component, context_, entity, morphable != nullptr ? morphable : named);
}

void BehaviourTreeSystem::onEvent(const scripting::EventData* event)
{
  if (event == nullptr)
  {
    return;
  }
  // This system hears every raised event, so the library's filter avoids walking all the trees for
  // events that none of them handles.
  if (library_.handlesEvent(event->event))
  {
    for (uint32_t entity : entitiesWithTrees())
    {
      // Fetched for each entity in turn, because an earlier tree's reaction may have removed this
      // entity or its component.
      auto* component = static_cast<components::BehaviourTreeComponent*>(
          entities_.getComponent(entity, components::BehaviourTree));
      if (component != nullptr && component->tree != nullptr)
      {
        component->tree->dispatchEvent(event, *component, context_, entity);
      }
    }
  }
  // The signature is checked as well as the event id, because the cast below is valid only for a
  // record holding two unsigned values.
  if (event->event == scripting::events::EntitySpawned && event->recordSignature() == scripting::signatureUU)
  {
    const auto& spawned = static_cast<const scripting::EventDataUU&>(*event);
    if (runsArrival(spawned.arg1))
    {
      // Spawns raised during the tick pass land in the set for the next step, whereas one raised
      // by a handler of ActionCompleted at the start of update still arrives in that step.
      arrivals_[fillingArrivals_].insert(spawned.arg0);
    }
  }
}

} // namespace systems
