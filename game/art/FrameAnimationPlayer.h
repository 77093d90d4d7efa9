#pragma once
// A short effect of the map (an impact, a splash) played once: one frame animation on a pooled
// sprite at a fixed screen point. The emitter system owns the players and their sprites and reuses
// idle ones.

#include "engine/foundation/Vector2F.h"

namespace engine
{
class Sprite;
}

namespace art
{

class FrameAnimation;

class FrameAnimationPlayer
{
public:
  // Idle; the sprite (not owned) is made and attached by the owner.
  explicit FrameAnimationPlayer(engine::Sprite& sprite) : sprite_(sprite) {}
  FrameAnimationPlayer(const FrameAnimationPlayer&) = delete;
  FrameAnimationPlayer& operator=(const FrameAnimationPlayer&) = delete;

  // Plays the animation from its start at the screen point.
  void start(const FrameAnimation* animation, const engine::Vector2F& position);
  // Advances by dt / 10 of animation time and shows that frame; false (and the sprite hidden, the
  // player idle) once the animation is over, or at once when idle without touching the sprite.
  bool advance(float dt);
  // Idle at once, the sprite hidden.
  void stop();

  bool isPlaying() const { return animation_ != nullptr; }
  // Animation time since the start.
  float time() const { return time_; }
  engine::Sprite& sprite() const { return sprite_; }

private:
  const FrameAnimation* animation_ = nullptr;
  engine::Sprite& sprite_;
  float time_ = 0.0f;
};

} // namespace art
