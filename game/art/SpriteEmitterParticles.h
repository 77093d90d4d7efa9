#pragma once
// The small sprites that moving sprite emitters leave on the map and that fade out: the emitter specs
// of data/emitters/, read on first use, and the live and spare particle sprites of each emitter, all
// children of one map layer. Built once by the composition root before the particle-system manager.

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

namespace art
{

class FrameAnimationManager;
class Frames;
class SpriteParticleSpec;

class SpriteEmitterParticles
{
public:
  // Keeps the references (none owned); no spec is read and no sprite is made yet.
  SpriteEmitterParticles(const staticmodel::Mod& mod, engine::Node& mapLayer, Frames& frames,
                         FrameAnimationManager& animations)
      : mod_(mod), mapLayer_(mapLayer), frames_(frames), animations_(animations)
  {
  }
  SpriteEmitterParticles(const SpriteEmitterParticles&) = delete;
  SpriteEmitterParticles& operator=(const SpriteEmitterParticles&) = delete;

private:
  // Its map scale and hex-side angle place the particles.
  const staticmodel::Mod& mod_;
  engine::Node& mapLayer_;
  Frames& frames_;
  FrameAnimationManager& animations_;
  // Emitter name -> the live particles, each an opacity (0 to 1) and its sprite.
  std::unordered_map<std::string, std::vector<std::pair<float, engine::Sprite*>>> active_;
  // Emitter name -> hidden sprites kept for reuse.
  std::unordered_map<std::string, std::vector<engine::Sprite*>> spare_;
  // Emitter name -> the emitter spec read from data/emitters/.
  std::unordered_map<std::string, std::shared_ptr<const SpriteParticleSpec>> specs_;
};

} // namespace art
