#pragma once
// Keeps the simulation systems in registration order and broadcasts the entity store's
// notifications to all of them.

#include "game/systems/System.h"

#include <vector>

namespace state
{
class EntityManager;
}

namespace systems
{

class SystemManager
{
public:
  SystemManager() = default;
  SystemManager(const SystemManager&) = delete;
  SystemManager& operator=(const SystemManager&) = delete;

  // Appends a system (not owned); registration order is the order of every broadcast.
  void addSystem(System* system)
  {
    if (system != nullptr)
    {
      systems_.push_back(system);
    }
  }

  void setEntityManager(state::EntityManager& entityManager) { entityManager_ = &entityManager; }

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

private:
  std::vector<System*> systems_;
  state::EntityManager* entityManager_ = nullptr;
};

} // namespace systems
