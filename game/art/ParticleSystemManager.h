#pragma once
// The effect pool of the battle map: makes map emitters by effect name (a 2D property list, a sprite
// trail's settings, or a particle script with an optional material file), attaches their nodes to the
// effects layer, keeps stopped emitters on screen until their particles are gone, and keeps finished
// ones per name for reuse. Nothing it makes is destroyed before the pool itself.

#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

namespace engine
{
class Node;
}

namespace state
{
class EntityManager;
}

namespace z2d::utils
{
class InternedString;
}

namespace art
{

class AbstractEmitter;
class SpriteEmitterParticles;

class ParticleSystemManager
{
public:
  // Keeps the references; the layer, the store and the particles must outlive the pool.
  ParticleSystemManager(engine::Node& layer, state::EntityManager& store, SpriteEmitterParticles& particles);
  ~ParticleSystemManager();
  ParticleSystemManager(const ParticleSystemManager&) = delete;
  ParticleSystemManager& operator=(const ParticleSystemManager&) = delete;

  // The most recently freed emitter of the name, restarted for the entity, or a new one; its node (if
  // any) is attached to the layer. Null when the effect cannot be made.
  AbstractEmitter* acquire(const z2d::utils::InternedString* effect, uint32_t entity);
  // Stops the emitter and keeps it on screen until update finds it finished.
  void release(AbstractEmitter* emitter);
  // Takes its node off the layer at once, then releases it; it stays among the fading until reset.
  void releaseNow(AbstractEmitter* emitter);
  // Frees the fading emitters that have finished (their nodes leave the layer), then fades the
  // sprite particles by the step.
  void update(float dt);
  // Frees every fading emitter, finished or not, and clears the sprite particles.
  void reset();

  // The factory rule: ".plist" in a name without comma makes a 2D system; a name ending in ".json" a
  // sprite trail; anything else a 3D system from the script before the first comma with the material
  // file after it, when one is given. Null when the system cannot be made or a file name would
  // lead out of the search folders.
  AbstractEmitter* makeEmitter(const z2d::utils::InternedString* effect, uint32_t entity);

  // For tests and the battle screen: how many emitters of a name fade or wait for reuse.
  std::size_t fadingCount(const std::string& name) const;
  std::size_t freeCount(const std::string& name) const;

private:
  using EmitterLists = std::unordered_map<std::string, std::vector<AbstractEmitter*>>;
  void detachNode(AbstractEmitter& emitter);

  EmitterLists fading_;
  EmitterLists free_;
  engine::Node& layer_;
  state::EntityManager& store_;
  SpriteEmitterParticles& particles_;
  // Every emitter ever made.
  std::vector<std::unique_ptr<AbstractEmitter>> made_;
};

} // namespace art
