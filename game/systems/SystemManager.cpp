/*
 * Keeps borrowed system pointers in call order and passes a loaded world along that order, then
 * hands the terrain art to the static drawing system noted at insertion.
 */
#include "game/systems/SystemManager.h"

#include "game/systems/StaticDrawSystem.h"

#include <algorithm>

namespace systems
{

void SystemManager::addSystem(System* system)
{
  if (system == nullptr)
  {
    return;
  }
  // The list holds no nulls, so searching for null reaches the end and this appends.
  insertSystemBefore(system, nullptr);
}

void SystemManager::insertSystemBefore(System* system, const System* next)
{
  if (system == nullptr)
  {
    return;
  }
  const auto place = std::find(systems_.begin(), systems_.end(), next);
  // With A and B registered, inserting C before B gives A, C, B.
  systems_.insert(place, system);
  if (auto* staticDraw = dynamic_cast<StaticDrawSystem*>(system))
  {
    staticDrawSystem_ = staticDraw;
  }
}

void SystemManager::scenarioLoaded(const staticmodel::World& world,
                                   staticview::WorldRepresentation* representation)
{
  for (System* system : systems_)
  {
    system->scenarioLoaded(world);
  }
  if (staticDrawSystem_ != nullptr)
  {
    // A null representation is passed on too.
    staticDrawSystem_->setWorldRepresentation(representation);
  }
}

} // namespace systems
