#pragma once
// Puts the battle's visual effects on the map: the effects units carry always or while they move
// (smoke, dust trails), those started when a unit is hit or destroyed, the impact animations of hits
// and misses, and muzzle flashes. Effects come from the effect pool; the frame players and flashes
// are pooled here. It never changes the simulation.

#include "engine/foundation/Vector2F.h"
#include "engine/foundation/Vector3F.h"
#include "game/systems/System.h"

#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

namespace engine
{
class Node;
}

namespace art
{
class AbstractEmitter;
class FrameAnimationManager;
class FrameAnimationPlayer;
class Frames;
class MuzzleFlash;
class ParticleSystemManager;
} // namespace art

namespace components
{
struct EmitterEntry;
}

namespace core
{
class PlayerManager;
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
class WeaponSpecManager;
} // namespace staticmodel

namespace systems
{

class NonRuleRandom;

class EmitterSystem final : public System
{
public:
  // What started a one-shot effect of an entity's Emitters component.
  enum EventKind : int32_t
  {
    DestroyedKind = 2,
    HitUndefendedKind = 3, // hit on an entity without a defence component
    HitSoftKind = 4,       // hit on a defence that is not armoured
    HitArmouredKind = 5    // hit on an armoured defence
  };
  // Units of simulated time after which a one-shot effect is released.
  static constexpr float ONE_SHOT_LIFE = 50.0f;

  // Adds the 3D particle folders to the file service's search list and subscribes Hit, Fire,
  // StartMuzzleFlash and Miss. The random source places miss animations; it is not the rule die.
  EmitterSystem(const staticmodel::Mod& mod, state::EntityManager& store, engine::Node& effectsLayer,
                art::ParticleSystemManager& pool, scripting::EventManager& events,
                staticmodel::WeaponSpecManager& weapons, core::PlayerManager& players,
                art::FrameAnimationManager& frameSets, art::Frames& frames, NonRuleRandom& random);
  ~EmitterSystem();
  EmitterSystem(const EmitterSystem&) = delete;
  EmitterSystem& operator=(const EmitterSystem&) = delete;

  void update(bool moreStepsFollow, float dt) override;
  // The entity store was cleared: every entity's emitters leave the layer at once.
  void reset() override;
  // A projectile that goes starts its impact effects.
  void entityWillBeRemoved(uint32_t entity, RemovalReason reason) override;
  void entityRemoved(uint32_t entity) override;
  void scenarioLoaded(const staticmodel::World& world) override { world_ = &world; }
  // Clears the one-shot effects, flashes and animations and forgets the world.
  void gameClosed() override;
  // The entity's effects are dropped and rebuilt from its new Emitters by the next update.
  void entityMorphed(uint32_t entity) override { entityRemoved(entity); }

  // Starts the entity's Emitters entries whose activation the event kind matches, once each; an
  // effect that cannot be made plays the frame animation of its name instead and ends the walk.
  void startEventEmitters(uint32_t entity, int32_t kind);

  // For tests and the battle screen.
  const std::vector<art::AbstractEmitter*>* entityEmitters(uint32_t entity) const;
  std::vector<art::AbstractEmitter*> oneShotEmitters() const;
  std::vector<art::MuzzleFlash*> flashesOf(uint32_t entity) const;
  const std::vector<art::FrameAnimationPlayer*>& playingAnimations() const { return animations_; }
  std::size_t freeFlashCount() const { return freeFlashes_.size(); }
  std::size_t freeAnimationCount() const { return freeAnimations_.size(); }
  // The layer point of a map position.
  engine::Vector2F screenPoint(const engine::Vector3F& position) const;

private:
  struct OneShot
  {
    float age = 0.0f;
    art::AbstractEmitter* emitter = nullptr;
  };

  void onHit(uint32_t causedBy, uint32_t hit, const std::string& weapon, int32_t type,
             const engine::Vector3F& at);
  void onMiss(uint32_t target, const std::string& weapon);
  void onFire(uint32_t attacker, uint32_t defender, int32_t muzzle, const std::string& weapon);
  void onStartMuzzleFlash(uint32_t entity, uint32_t other, const std::string& weapon, int32_t muzzle);
  void startFlash(uint32_t attacker, uint32_t other, int32_t muzzle, const std::string& weapon,
                  bool fromParent);

  void updateEntityEmitters();
  void updateFlashes(float dt);
  void updateAnimations(float dt);
  // Whether a Moving entry runs now: the entity (or its nearest ancestor with Move) moves and stands
  // where the local side sees.
  bool isMovingVisibly(uint32_t entity) const;
  // Entity position plus the entry's offset turned with the facing, placed on the node and handed to
  // a sprite trail.
  void placeEmitter(art::AbstractEmitter& emitter, uint32_t entity, const components::EmitterEntry& entry);
  engine::Vector3F turnedOffset(uint32_t entity, const engine::Vector3F& offset) const;
  // 0 none, 1 soft, 2 armoured.
  int32_t armourOf(uint32_t entity) const;
  // A player from the free list or a new one on a new sprite, playing the animation at the point.
  void playAnimation(const std::string& name, const engine::Vector2F& point, bool logMissing);
  void stopFlashesOf(uint32_t entity);
  bool has(uint32_t entity, uint64_t mask) const;

  const staticmodel::Mod& mod_;
  state::EntityManager& store_;
  engine::Node& layer_;
  art::ParticleSystemManager& pool_;
  scripting::EventManager& events_;
  staticmodel::WeaponSpecManager& weapons_;
  core::PlayerManager& players_;
  art::FrameAnimationManager& frameSets_;
  art::Frames& frames_;
  NonRuleRandom& random_;
  const staticmodel::World* world_ = nullptr;

  // Entity id -> one slot per entry of its Emitters component; null while that effect does not run.
  std::unordered_map<uint32_t, std::vector<art::AbstractEmitter*>> entityEmitters_;
  std::vector<OneShot> oneShots_;
  // The flashes that play, by firing entity, in start order.
  std::vector<std::pair<uint32_t, art::MuzzleFlash*>> flashes_;
  std::vector<art::FrameAnimationPlayer*> animations_;
  std::vector<art::MuzzleFlash*> freeFlashes_;
  std::vector<art::FrameAnimationPlayer*> freeAnimations_;
  // Every player and flash made, with its sprite held.
  std::vector<std::unique_ptr<art::MuzzleFlash>> madeFlashes_;
  std::vector<std::unique_ptr<art::FrameAnimationPlayer>> madeAnimations_;
};

} // namespace systems
