#pragma once
// A muzzle flash: one frame animation played once on a pooled sprite at a weapon's muzzle, turned
// with the firer (or fixed toward its target) and flattened to the map's projection. The emitter
// system owns the flashes and their sprites and reuses idle ones.

#include "engine/foundation/Vector2F.h"

#include <cstdint>

namespace engine
{
class Sprite;
}

namespace staticmodel
{
class Mod;
}

namespace art
{

class FrameAnimation;

class MuzzleFlash
{
public:
  // Idle; the sprite (not owned) is made and attached by the owner.
  MuzzleFlash(const staticmodel::Mod& mod, engine::Sprite& sprite);
  MuzzleFlash(const MuzzleFlash&) = delete;
  MuzzleFlash& operator=(const MuzzleFlash&) = delete;

  // Plays the animation from its start; the tag is the caller's (the muzzle index). With a fixed
  // rotation every update draws at this rotation (radians) whatever it is given.
  void start(const FrameAnimation* animation, int32_t tag, bool fixedRotation, float rotation);
  // Advances by dt / 10 of animation time and shows the frame at the screen position, turned by the
  // rotation; false (and the sprite hidden, the player idle) once the animation is over, or at once
  // when idle without touching the sprite.
  bool update(const engine::Vector2F& position, float dt, float rotation);
  // Idle at once, the sprite hidden.
  void stop();

  int32_t tag() const { return tag_; }
  bool isPlaying() const { return animation_ != nullptr; }
  engine::Sprite& sprite() const { return sprite_; }

private:
  const staticmodel::Mod& mod_;
  const FrameAnimation* animation_ = nullptr;
  engine::Sprite& sprite_;
  float time_ = 0.0f;
  int32_t tag_ = -1;
  bool fixedRotation_ = false;
  float rotation_ = 0.0f;
};

} // namespace art
