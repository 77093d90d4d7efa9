/*
 * Makes sprite records for known frame names and keeps a layer's list of borrowed sprites, in
 * which null never enters and a sprite stands at most once.
 */
#include "game/art/Sprite.h"

#include <algorithm>

namespace art
{

std::unique_ptr<Sprite> RecordedFrames::findSprite(const std::string& name) const
{
  if (!hasFrame(name))
  {
    return nullptr;
  }
  auto sprite = std::make_unique<Sprite>();
  sprite->frame = name;
  return sprite;
}

void SpriteLayer::addChild(Sprite* sprite)
{
  // Adding a sprite again leaves it at its old place in the drawing order.
  if (sprite != nullptr && !contains(sprite))
  {
    children_.push_back(sprite);
  }
}

void SpriteLayer::removeChild(Sprite* sprite)
{
  children_.erase(std::remove(children_.begin(), children_.end(), sprite), children_.end());
}

bool SpriteLayer::contains(const Sprite* sprite) const
{
  return std::find(children_.begin(), children_.end(), sprite) != children_.end();
}

} // namespace art
