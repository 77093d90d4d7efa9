#pragma once
// A window's busy indicator: the sprite "spriteSpinner" of its layout, whose image is the first frame
// of a frame animation; the animation is found from the folder of that image and played on the
// sprite in a loop while the sprite is visible.

#include <cstdint>
#include <string>

namespace engine
{
class Node;
class Sprite;
} // namespace engine

namespace art
{
class FrameAnimation;
class FrameAnimationManager;
} // namespace art

namespace menuui
{

class SpinnerAnimation
{
public:
  // Inert (every call does nothing) when the root holds no sprite of that name or its image lies in
  // no animation's folder of the bundle.
  SpinnerAnimation(engine::Node* root, const std::string& spriteName, art::FrameAnimationManager& frameSets);

  // Advances the animation by the frame time (seconds) while the sprite is visible.
  void update(float dt);
  void assignVisibility(bool visible);
  void assignOpacity(std::uint8_t opacity);

private:
  engine::Sprite* sprite_ = nullptr;
  const art::FrameAnimation* animation_ = nullptr;
  float time_ = 0.0f;
};

} // namespace menuui
