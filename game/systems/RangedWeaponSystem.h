#pragma once
// Turns the shots that ranged-attack actions queue into projectile entities: one per muzzle of the
// weapon entry and per firing figure, launched on a straight or ballistic course. Marks the weapon as
// fired, uses up ammunition and raises Fire. A volley of a model that staggers its muzzles releases
// every shot after the first 6 steps apart.

#include "game/components/ComponentSlots.h"
#include "game/systems/System.h"

#include <cstdint>
#include <string>
#include <vector>

namespace components
{
class BlueprintManager;
}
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
class Mod;
}

namespace systems
{

class BehaviourTreeSystem;
struct FireRequest;

// A projectile of a staggered volley waiting for its release.
struct DelayedShot
{
  // Steps left.
  int32_t countdown = 0;
  // The projectile's components, not yet in the entity store.
  components::ComponentSlots projectile;
  uint32_t firingEntity = 0;
  uint32_t targetEntity = 0;
  int32_t muzzleIndex = 0;
  std::string weaponName;
};

class RangedWeaponSystem : public System
{
public:
  // Steps between two released shots of a staggered volley.
  static constexpr int32_t STAGGER_STEPS = 6;

  RangedWeaponSystem(state::EntityManager& entities, components::BlueprintManager& blueprints,
                     const staticmodel::Mod& mod, BehaviourTreeSystem& behaviourTrees,
                     scripting::EventManager& events);
  RangedWeaponSystem(const RangedWeaponSystem&) = delete;
  RangedWeaponSystem& operator=(const RangedWeaponSystem&) = delete;

  // Releases the shots that are due, then fires every queued request; the queue is empty afterwards.
  // Does nothing while no world is loaded.
  void update(bool moreStepsFollow, float dt) override;
  void reset() override {}
  void entityRemoved(uint32_t) override {}
  void scenarioLoaded(const staticmodel::World& world) override { world_ = &world; }
  // Forgets the world and drops every waiting shot unspawned.
  void gameClosed() override;

  // Adds each waiting shot whose countdown runs out in this step to the entity store and raises its
  // Fire.
  void spawnDelayedShots();
  const std::vector<DelayedShot>& delayedShots() const { return delayedShots_; }

private:
  // False when the request's projectile blueprint is unknown: the rest of the queue is then dropped.
  bool fire(const FireRequest& request);
  void raiseFire(uint32_t firingEntity, uint32_t target, int32_t muzzle, const std::string& weapon,
                 uint32_t shooter);

  state::EntityManager& entities_;
  components::BlueprintManager& blueprints_;
  const staticmodel::Mod& mod_;
  BehaviourTreeSystem& behaviourTrees_;
  scripting::EventManager& events_;
  const staticmodel::World* world_ = nullptr;
  std::vector<DelayedShot> delayedShots_;
};

} // namespace systems
