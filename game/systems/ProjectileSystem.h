#pragma once
// Follows every projectile in flight until it reaches its aim point, then resolves the hit with the
// ranged model of the defender's era (Hit or Miss), destroys a defender left without strength and
// removes the projectile; a shot at a hex leaves the weapon's spawnable there instead. While a
// projectile flies it is drawn with a half-transparent shadow on the ground below it.

#include "engine/foundation/Vector3F.h"
#include "game/systems/System.h"

#include <cstdint>
#include <map>
#include <memory>
#include <vector>

namespace art
{
class FrameAnimation;
class FrameAnimationManager;
class RecordedFrames;
class Sprite;
class SpriteLayer;
} // namespace art
namespace components
{
class ProjectileComponent;
}
namespace core
{
class PlayerManager;
}
namespace gamerules
{
class Die;
}
namespace logic
{
class CombatInfo;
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
class SpawnableManager;
class Spawner;
} // namespace state
namespace staticmodel
{
class Mod;
}

namespace systems
{

class ReplaySystem;

class ProjectileSystem : public System
{
public:
  ProjectileSystem(state::EntityManager& entities, scripting::EventManager& events,
                   const staticmodel::Mod& mod, logic::CombatInfo& combatInfo,
                   logic::PositionInfo& positionInfo, logic::EntityInfo& entityInfo,
                   art::FrameAnimationManager& frameSets, art::SpriteLayer& layer,
                   art::RecordedFrames& frames, state::Spawner& spawner, state::SpawnableManager& spawnables,
                   core::PlayerManager& players, ReplaySystem& replay, gamerules::Die& die);
  ~ProjectileSystem();
  ProjectileSystem(const ProjectileSystem&) = delete;
  ProjectileSystem& operator=(const ProjectileSystem&) = delete;

  // Tests every projectile for arrival, in ascending id; raises ActionCompleted when an arrival
  // empties the set of acting entities.
  void update(bool moreStepsFollow, float dt) override;
  // Takes every projectile sprite off the layer; shadows stay pooled.
  void reset() override;
  // Drops the projectile's sprite and returns its shadow to the pool, hidden.
  void entityRemoved(uint32_t entity) override;
  void scenarioLoaded(const staticmodel::World& world) override { world_ = &world; }
  void gameClosed() override { world_ = nullptr; }

  // The hit of the projectile on the defender at the point, by the model of the defender's
  // defence; a defender without HitPoints is left alone.
  void resolveHit(uint32_t projectile, uint32_t defender, const engine::Vector3F& at);

private:
  struct ProjectileSprite
  {
    std::unique_ptr<art::Sprite> sprite;
    const art::FrameAnimation* animation = nullptr;
    float time = 0.0f;
  };

  // Handles one projectile; true when its arrival took it out of the acting set.
  bool handle(uint32_t id, float dt);
  void arrive(uint32_t id, components::ProjectileComponent& projectile, const engine::Vector3F& at,
              const engine::Vector3F& flight);
  void hitAlongBeam(uint32_t projectile, uint32_t shooter, uint32_t target);
  void spawnAtHex(const components::ProjectileComponent& projectile, const engine::Vector3F& at,
                  const engine::Vector3F& flight);
  void drawProjectile(uint32_t id, const components::ProjectileComponent& projectile,
                      const engine::Vector3F& position, const engine::Vector3F& velocity, float dt);
  art::Sprite* attachShadow(uint32_t id);
  // The ModelDraw mark and the defence's hit-by-ranged-fire flag of a defender that survived.
  void markHit(uint32_t defender);

  state::EntityManager& entities_;
  scripting::EventManager& events_;
  const staticmodel::Mod& mod_;
  const staticmodel::World* world_ = nullptr;
  logic::CombatInfo& combatInfo_;
  logic::PositionInfo& positionInfo_;
  logic::EntityInfo& entityInfo_;
  art::FrameAnimationManager& frameSets_;
  art::SpriteLayer& layer_;
  art::RecordedFrames& frames_;
  state::Spawner& spawner_;
  state::SpawnableManager& spawnables_;
  core::PlayerManager& players_;
  std::map<uint32_t, ProjectileSprite> sprites_;
  std::map<uint32_t, std::unique_ptr<art::Sprite>> shadows_;
  std::vector<std::unique_ptr<art::Sprite>> shadowPool_;
  ReplaySystem& replay_;
  gamerules::Die& die_;
};

} // namespace systems
