// The battle's positional sounds: units' sounds while they move or turn, formation members turning
// while their formation acts, weapon sounds when units fire, and hit and destruction sounds. Sources
// stand at the entities' map positions; everything plays through the sound manager's virtual sources.
#pragma once

#include "engine/foundation/Vector3F.h"
#include "game/systems/System.h"

#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace state
{
class EntityManager;
}
namespace sound
{
class SoundManager;
class VirtualSoundSource;
} // namespace sound
namespace scripting
{
class EventManager;
}
namespace staticmodel
{
class WeaponSpecManager;
}
namespace z2d::utils
{
class InternedString;
}

namespace systems
{

class MoveSystem;

class SoundSystem final : public System
{
public:
  // Subscribes to PreFire, Hit and Fire. Every reference must outlive the system.
  SoundSystem(state::EntityManager& entities, sound::SoundManager& sounds, MoveSystem& moves,
              scripting::EventManager& events, staticmodel::WeaponSpecManager& weapons);
  ~SoundSystem();
  SoundSystem(const SoundSystem&) = delete;
  SoundSystem& operator=(const SoundSystem&) = delete;

  void update(bool moreStepsFollow, float dt) override;
  // Stops and gives back the movement and turn sounds; one-shot, shot and fading sounds play on.
  void reset() override;
  void entityWillBeRemoved(uint32_t entity, RemovalReason reason) override;
  void entityRemoved(uint32_t entity) override { (void)entity; }
  void scenarioLoaded(const staticmodel::World& world) override { (void)world; }
  void gameClosed() override {}

  // A close-combat blow is announced: the weapon's shot sound at the attacker.
  void onPreFire(uint32_t attacker, const std::string& weapon);
  // A ranged shot: the weapon's shot sound at the attacker.
  void onFire(uint32_t attacker, const std::string& weapon);
  // type 0 ranged hit, 2 close-combat hit; other types play only the entity's own sounds.
  void onHit(uint32_t entity, const std::string& weapon, int32_t type);

  // What is held now, for the battle screen's tests and tools.
  const sound::VirtualSoundSource* movementSource(uint32_t entity) const;
  const sound::VirtualSoundSource* turnSource(uint32_t entity) const;
  const sound::VirtualSoundSource* oneShotSource(uint32_t entity) const;
  std::size_t shotSourceCount(uint32_t entity) const;
  std::size_t fadingCount() const { return fading_.size(); }
  bool isMoving(uint32_t entity) const { return moving_.count(entity) != 0; }

private:
  struct Fading
  {
    float remaining;
    sound::VirtualSoundSource* source;
  };
  using Names = std::vector<const z2d::utils::InternedString*>;

  void playShot(uint32_t attacker, const Names* sounds);
  // Plays one of the names on the entity's one-shot source at its position.
  void playOneShot(uint32_t entity, const Names& sounds, const engine::Vector3F& position);
  // Reads and empties the move system's queues: the sounding set (movers, and turners whose movement
  // sound plays on turns) and the turning set (members turning within an acting formation).
  void readMoveQueues(std::set<uint32_t>& sounding, std::set<uint32_t>& turning);
  void startMovementSounds(const std::set<uint32_t>& sounding, std::set<uint32_t>& started);
  void fadeOut(float dt);
  void endMovementSounds(const std::set<uint32_t>& sounding);
  void startTurnSounds(const std::set<uint32_t>& turning, std::set<uint32_t>& started);
  void endTurnSounds(const std::set<uint32_t>& turning);
  void placeMovementSounds(const std::set<uint32_t>& started);
  void placeTurnSounds(const std::set<uint32_t>& started);
  // One-shot and shot sources that no longer play go back to the manager.
  void collectFinished();

  state::EntityManager& entities_;
  sound::SoundManager& sounds_;
  MoveSystem& moves_;
  scripting::EventManager& events_;
  std::map<uint32_t, sound::VirtualSoundSource*> movementSources_;
  std::set<uint32_t> moving_;
  std::map<uint32_t, sound::VirtualSoundSource*> turnSources_;
  std::map<uint32_t, sound::VirtualSoundSource*> oneShotSources_;
  std::map<uint32_t, std::vector<sound::VirtualSoundSource*>> shotSources_;
  std::vector<Fading> fading_;
  staticmodel::WeaponSpecManager& weapons_;
};

} // namespace systems
