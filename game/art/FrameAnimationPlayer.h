#pragma once
// Plays one frame animation once on one sprite: a short effect started by a game event. The owner
// advances it every simulation step and takes it back when it reports the end; the sprite is the
// owner's, shown while the animation plays and hidden when it ends or is stopped.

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
  explicit FrameAnimationPlayer(engine::Sprite* sprite) : sprite_(sprite) {}

  // Shows the sprite at the position and plays the animation from its start.
  void start(const FrameAnimation* animation, const engine::Vector2F& position);
  // One simulation step of dt seconds moves the animation on by dt / 10 (a 1/6 s step by 1/60 s, so
  // each frame lasts two steps). False, with the sprite hidden, on the step that passes the end; false
  // without touching the sprite while idle.
  bool advance(float dt);
  // Ends playing at once and hides the sprite.
  void stop();

  bool isPlaying() const { return animation_ != nullptr; }
  float time() const { return time_; }
  engine::Sprite* sprite() const { return sprite_; }

private:
  const FrameAnimation* animation_ = nullptr;
  engine::Sprite* sprite_ = nullptr;
  float time_ = 0.0f;
};

} // namespace art
