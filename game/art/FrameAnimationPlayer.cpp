#include "game/art/FrameAnimationPlayer.h"

#include "engine/scene/Sprite.h"
#include "game/art/FrameAnimation.h"

namespace art
{

void FrameAnimationPlayer::start(const FrameAnimation* animation, const engine::Vector2F& position)
{
  animation_ = animation;
  sprite_.assignVisibility(true);
  sprite_.assignPosition(position);
  time_ = 0.0f;
}

bool FrameAnimationPlayer::advance(float dt)
{
  if (animation_ == nullptr)
  {
    return false;
  }
  time_ += dt / 10.0f;
  engine::SpriteFrame* frame = animation_->frameAtTime(time_);
  if (frame == nullptr)
  {
    sprite_.assignVisibility(false);
    animation_ = nullptr;
    return false;
  }
  sprite_.assignFrame(frame);
  return true;
}

void FrameAnimationPlayer::stop()
{
  animation_ = nullptr;
  sprite_.assignVisibility(false);
  time_ = 0.0f;
}

} // namespace art
