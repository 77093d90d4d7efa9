/*
 * Wraps a borrowed sprite pointer that may be null, which each method checks before use. The
 * sprite belongs to the window's node tree and is not released here, so a line must not be used
 * once those nodes are gone.
 */
#include "game/menuui/LineSprite.h"

#include "engine/foundation/Box2F.h"
#include "engine/render/Texture2D.h"
#include "engine/scene/Sprite.h"
#include "game/art/Frames.h"
#include "game/menuui/ControlLookup.h"
#include "game/wincontrollers/WindowController.h"

namespace menuui
{

LineSprite::LineSprite(wincontrollers::WindowController& window, const std::string& spriteName,
                       const art::Frames& frames)
    : sprite_(findNamedSprite(window.rootNode(), spriteName))
{
  if (sprite_ != nullptr)
  {
    sprite_->assignScaleXY(frames.scale(), frames.scale());
    sprite_->assignScaleZ(frames.scale());
  }
}

void LineSprite::setVisible(bool visible)
{
  if (sprite_ != nullptr)
  {
    sprite_->assignVisibility(visible);
  }
}

void LineSprite::setSpan(const engine::Vector2F& position, float width)
{
  if (sprite_ == nullptr)
  {
    return;
  }
  sprite_->assignPosition(position);
  engine::Texture2D* texture = sprite_->readTexture();
  // Without a texture the height is 0, and the line shows nothing.
  const float height = texture != nullptr ? texture->sizeInPoints().height : 0.0f;
  // Cropping keeps the texture undistorted where stretching would not. The sprite's scale applies
  // on top: a width of 100 at scale 2 covers 200 units of the parent.
  sprite_->assignTextureRectFull(engine::Box2F(0.0f, 0.0f, width, height), false,
                                 engine::Extent2F(width, height));
}

std::unique_ptr<LineSprite> LineSprite::clone() const
{
  if (sprite_ == nullptr || sprite_->readTexture() == nullptr)
  {
    return std::make_unique<LineSprite>(nullptr);
  }
  engine::Sprite* made = engine::Sprite::makeFromTexture(sprite_->readTexture());
  if (made == nullptr)
  {
    return std::make_unique<LineSprite>(nullptr);
  }
  // Position, span and visibility are not carried over; the caller sets them on the copy.
  made->assignScaleXY(sprite_->readScaleX(), sprite_->readScaleY());
  if (engine::Node* parent = sprite_->readParent())
  {
    parent->attachChild(made);
  }
  return std::make_unique<LineSprite>(made);
}

} // namespace menuui
