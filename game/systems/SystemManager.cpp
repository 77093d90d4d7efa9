#include "game/systems/SystemManager.h"

#include "game/systems/StaticDrawSystem.h"

namespace systems
{

void SystemManager::addSystem(System* system)
{
  if (system == nullptr)
  {
    return;
  }
  systems_.push_back(system);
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
    staticDrawSystem_->setWorldRepresentation(representation);
  }
}

} // namespace systems
