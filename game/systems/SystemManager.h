#pragma once
// Keeps the simulation systems in registration order: one step updates each of them in that order,
// and the entity store's and the session's notifications are broadcast to all of them in that order.

#include "game/systems/System.h"

#include <set>
#include <string>
#include <vector>

namespace state
{
class EntityManager;
}

namespace staticview
{
class WorldRepresentation;
}

namespace systems
{

class StaticDrawSystem;

class SystemManager
{
public:
  SystemManager() = default;
  SystemManager(const SystemManager&) = delete;
  SystemManager& operator=(const SystemManager&) = delete;

  // Appends a system (not owned); registration order is the order of every update and broadcast. The
  // static drawing system is also remembered (a later one replaces an earlier one): it alone receives the
  // map's terrain art after a scenario is loaded.
  void addSystem(System* system);
  // Inserts a system just before another registered one (at the end when that one is not registered),
  // so that a system built after the rest, as the window's drawing, effect and sound systems are, still
  // takes its place in the fixed update order.
  void insertSystemBefore(System* system, const System* next);

  void setEntityManager(state::EntityManager& entityManager) { entityManager_ = &entityManager; }

  // One fixed step: every system in registration order, with the same arguments.
  void update(bool moreStepsFollow, float dt)
  {
    for (System* system : systems_)
    {
      system->update(moreStepsFollow, dt);
    }
  }

  void resetAll()
  {
    for (System* system : systems_)
    {
      system->reset();
    }
  }

  void entityWillBeRemoved(uint32_t entity, RemovalReason reason)
  {
    for (System* system : systems_)
    {
      system->entityWillBeRemoved(entity, reason);
    }
  }

  void entityRemoved(uint32_t entity)
  {
    for (System* system : systems_)
    {
      system->entityRemoved(entity);
    }
  }

  void entityMorphed(uint32_t entity)
  {
    for (System* system : systems_)
    {
      system->entityMorphed(entity);
    }
  }

  // Every system learns of the world; then the static drawing system gets the map's terrain art (null
  // when none was built, as in a headless game).
  void scenarioLoaded(const staticmodel::World& world,
                      staticview::WorldRepresentation* representation = nullptr);
  StaticDrawSystem* staticDrawSystem() const { return staticDrawSystem_; }

  void gameClosed()
  {
    for (System* system : systems_)
    {
      system->gameClosed();
    }
  }

  void collectResources(std::set<std::string>& resources)
  {
    for (System* system : systems_)
    {
      system->collectResources(resources);
    }
  }

private:
  std::vector<System*> systems_;
  state::EntityManager* entityManager_ = nullptr;
  StaticDrawSystem* staticDrawSystem_ = nullptr;
};

} // namespace systems
