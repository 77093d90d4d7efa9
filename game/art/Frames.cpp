#include "game/art/Frames.h"

#include "engine/scene/Sprite.h"
#include "engine/scene/SpriteFrame.h"
#include "engine/scene/SpriteFrameCache.h"
#include "game/core/log/Logger.h"

#include <stdexcept>

namespace art
{

engine::Sprite* Frames::scaled(engine::Sprite* sprite) const
{
  if (sprite != nullptr)
  {
    sprite->assignScale(scale_);
  }
  return sprite;
}

engine::Sprite* Frames::findSprite(const std::string& frameName) const
{
  engine::SpriteFrame* frame = frameCache_.lookupFrameNamed(frameName);
  return frame != nullptr ? spriteFromFrame(frame) : nullptr;
}

engine::Sprite* Frames::createSprite(const std::string& frameName) const
{
  engine::Sprite* sprite = findSprite(frameName);
  if (sprite == nullptr)
  {
    logger_log(LOG_LEVEL_WARNING, "Missing frame: %s", frameName.c_str());
  }
  return sprite;
}

engine::Sprite* Frames::requireSprite(const std::string& frameName) const
{
  engine::Sprite* sprite = findSprite(frameName);
  if (sprite == nullptr)
  {
    throw std::runtime_error("Missing texture " + frameName);
  }
  return sprite;
}

engine::Sprite* Frames::spriteFromFrame(engine::SpriteFrame* frame) const
{
  return frame != nullptr ? scaled(engine::Sprite::makeFromFrame(frame)) : nullptr;
}

engine::Sprite* Frames::createEmptySprite() const
{
  return scaled(engine::Sprite::make());
}

void Frames::applyScale(engine::Node& node) const
{
  node.assignScaleXY(scale_, scale_);
}

void Frames::multiplyScale(engine::Node& node) const
{
  node.assignScaleXY(node.readScaleX() * scale_, node.readScaleY() * scale_);
}

} // namespace art
