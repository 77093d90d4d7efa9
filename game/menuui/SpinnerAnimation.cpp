#include "game/menuui/SpinnerAnimation.h"

#include "engine/render/Texture2D.h"
#include "engine/scene/Sprite.h"
#include "engine/scene/SpriteFrame.h"
#include "game/art/FrameAnimation.h"
#include "game/menuui/ControlLookup.h"
#include "game/utils/Paths.h"

#include <cmath>
#include <limits>

namespace menuui
{

namespace
{

// The spinner's animations run at 30 frames a second.
constexpr float SPINNER_FRAMES_PER_SECOND = 30.0f;

// The animation of an image in the bundle: the name of the folder that holds it, with a trailing
// "/"; empty for an image outside the bundle or in a top-level folder of it.
std::string animationOfImage(const std::string& imagePath)
{
  const std::string bundle = z2d::utils::bundleDirectory();
  if (imagePath.compare(0, bundle.size(), bundle) != 0)
  {
    return std::string();
  }
  const std::string relative = imagePath.substr(bundle.size());
  const std::size_t lastSlash = relative.rfind('/');
  if (lastSlash == std::string::npos)
  {
    return std::string();
  }
  const std::string folder = relative.substr(0, lastSlash);
  const std::size_t parentSlash = folder.rfind('/');
  if (parentSlash == std::string::npos)
  {
    return std::string();
  }
  return folder.substr(parentSlash + 1) + "/";
}

} // namespace

SpinnerAnimation::SpinnerAnimation(engine::Node* root, const std::string& spriteName,
                                   art::FrameAnimationManager& frameSets)
    : sprite_(findNamedSprite(root, spriteName))
{
  if (sprite_ == nullptr)
  {
    return;
  }
  engine::SpriteFrame* frame = sprite_->readFrame();
  if (frame == nullptr || frame->readTexture() == nullptr)
  {
    return;
  }
  const std::string animation = animationOfImage(frame->readTexture()->readFilePath());
  if (!animation.empty())
  {
    animation_ = frameSets.frameSet(animation);
  }
}

void SpinnerAnimation::update(float dt)
{
  if (sprite_ == nullptr || animation_ == nullptr || !sprite_->readVisibility())
  {
    return;
  }
  // Frames are shown at floor(t x 30), so the animation lasts its frame count thirtieths of a
  // second; the animation's own duration, counted in frame lengths a little over a thirtieth,
  // would let the time reach a frame past the last before it wraps.
  const float duration = static_cast<float>(animation_->frameCount()) / SPINNER_FRAMES_PER_SECOND;
  if (!(duration > std::numeric_limits<float>::min()))
  {
    return;
  }
  float t = time_ + dt;
  if (t >= duration)
  {
    t = 0.0f;
  }
  time_ = t;
  engine::SpriteFrame* shown =
      animation_->frameAt(static_cast<std::uint32_t>(std::floor(t * SPINNER_FRAMES_PER_SECOND)));
  if (shown != nullptr)
  {
    sprite_->assignFrame(shown);
  }
}

void SpinnerAnimation::assignVisibility(bool visible)
{
  if (sprite_ != nullptr)
  {
    sprite_->assignVisibility(visible);
  }
}

void SpinnerAnimation::assignOpacity(std::uint8_t opacity)
{
  if (sprite_ != nullptr)
  {
    sprite_->assignOpacity(opacity);
  }
}

} // namespace menuui
