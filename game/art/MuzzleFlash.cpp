/*
 * Plays one frame animation on a borrowed sprite. A non-null animation_ is what marks the flash as
 * playing: start sets it, and stop or an update that finds no frame clears it and hides the
 * sprite.
 */
#include "game/art/MuzzleFlash.h"

#include "engine/scene/Sprite.h"
#include "game/art/FrameAnimation.h"
#include "game/art/SquashedRotation.h"
#include "game/staticmodel/Mod.h"

namespace art
{

MuzzleFlash::MuzzleFlash(const staticmodel::Mod& mod, engine::Sprite& sprite) : mod_(mod), sprite_(sprite)
{
}

void MuzzleFlash::start(const FrameAnimation* animation, int32_t tag, bool fixedRotation, float rotation)
{
  animation_ = animation;
  sprite_.assignVisibility(true);
  time_ = 0.0f;
  tag_ = tag;
  fixedRotation_ = fixedRotation;
  rotation_ = rotation;
}

bool MuzzleFlash::update(const engine::Vector2F& position, float dt, float rotation)
{
  if (animation_ == nullptr)
  {
    return false;
  }
  if (fixedRotation_)
  {
    rotation = rotation_;
  }
  time_ += dt / 10.0f;
  // The clock moves before the lookup, so a first update with a dt of 5 shows the frame at 0.5 and
  // not the one at 0.
  engine::SpriteFrame* frame = animation_->frameAtTime(time_);
  if (frame == nullptr)
  {
    sprite_.assignVisibility(false);
    animation_ = nullptr;
    return false;
  }
  sprite_.assignFrame(frame);
  sprite_.assignPosition(position);
  // Muzzle art is drawn for the square tile; the map's hexes are flatter by this much.
  assignSquashedRotation(sprite_, mod_.hexSize().width / mod_.tileSize().width, rotation);
  return true;
}

void MuzzleFlash::stop()
{
  animation_ = nullptr;
  sprite_.assignVisibility(false);
  time_ = 0.0f;
}

} // namespace art
