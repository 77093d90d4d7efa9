#pragma once
// The small sprites that moving sprite emitters leave on the map and that fade out: the emitters' settings
// of data/emitters/, read on first use, and the live and spare particle sprites of each emitter, all
// children of one map layer. Built once by the composition root before the particle-system manager.

#include "engine/foundation/Vector2F.h"
#include "engine/foundation/Vector3F.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

namespace engine
{
class Node;
class Sprite;
} // namespace engine

namespace staticmodel
{
class Mod;
}

namespace z2d::utils
{
class InternedString;
}

namespace art
{

class FrameAnimationManager;
class Frames;
class SpriteParticleSpec;

class SpriteEmitterParticles
{
public:
  // One draw of the random source that scatters new particles: an integer from 0 to 2^31 - 1.
  using RandomDraw = std::function<uint32_t()>;

  // Keeps the references (none owned); no settings are read and no sprite is made yet. Without a random
  // source the particles scatter by a seeded generator of their own.
  SpriteEmitterParticles(const staticmodel::Mod& mod, engine::Node& mapLayer, Frames& frames,
                         FrameAnimationManager& animations, RandomDraw random = {});
  // Gives back the references it holds on its sprites; the layer keeps them as its children.
  ~SpriteEmitterParticles();
  SpriteEmitterParticles(const SpriteEmitterParticles&) = delete;
  SpriteEmitterParticles& operator=(const SpriteEmitterParticles&) = delete;

  // The settings of the emitter name, read from "data/emitters/" + name on first use and kept; null, with
  // a warning, when the file cannot be found or read (asked again next time) or when the name would
  // lead out of that folder.
  const SpriteParticleSpec* emitterSpec(const z2d::utils::InternedString* name);
  // Places one particle of the settings at the map position (x, y, height), pointing along the direction;
  // nothing without settings or when no sprite can be made for it.
  void emit(const engine::Vector3F& position, const engine::Vector2F& direction,
            const SpriteParticleSpec* spec);
  // Fades every live particle by a step of t units of simulated time; a particle that reaches
  // opacity 0 becomes spare.
  void update(float t);
  // Every live particle becomes spare at once, its sprite at opacity 0.
  void clear();

  // For the battle screen and tests: the live particles of an emitter name (opacity 0 to 1 and its
  // sprite) and the spare sprites kept for reuse.
  const std::vector<std::pair<float, engine::Sprite*>>& liveParticles(const std::string& name) const;
  const std::vector<engine::Sprite*>& spareSprites(const std::string& name) const;

private:
  engine::Sprite* takeSprite(const SpriteParticleSpec& spec, const std::string& name);
  // A draw scaled to [0, 1).
  double unitDraw();

  // Its map scale and hex-side angle place the particles.
  const staticmodel::Mod& mod_;
  engine::Node& mapLayer_;
  Frames& frames_;
  FrameAnimationManager& animations_;
  RandomDraw random_;
  // Emitter name -> the live particles, each an opacity (0 to 1) and its sprite.
  std::unordered_map<std::string, std::vector<std::pair<float, engine::Sprite*>>> active_;
  // Emitter name -> hidden sprites kept for reuse.
  std::unordered_map<std::string, std::vector<engine::Sprite*>> spare_;
  // Emitter name -> the emitter's settings read from data/emitters/.
  std::unordered_map<std::string, std::unique_ptr<const SpriteParticleSpec>> specs_;
  // Every sprite made, each holding one reference of ours.
  std::vector<engine::Sprite*> made_;
};

} // namespace art
