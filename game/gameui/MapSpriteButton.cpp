/*
 * Keeps one sprite on the parent node and answers touches by testing the point against the
 * sprite's scaled box. Without a sprite the calls do nothing and tap() returns false. The pressed
 * state follows hover() alone; a tap neither sets nor clears it.
 */
#include "game/gameui/MapSpriteButton.h"

#include "engine/scene/Node.h"
#include "engine/scene/Sprite.h"
#include "engine/scene/SpriteFrameCache.h"
#include "game/art/Frames.h"
#include "game/scripting/CommandManager.h"

namespace gameui
{

MapSpriteButton::MapSpriteButton(engine::Node& parent, std::string command, std::string normalFrame,
                                 std::string pressedFrame, const art::Frames& frames,
                                 scripting::CommandManager& commands)
    : command_(std::move(command)), normalFrame_(std::move(normalFrame)),
      pressedFrame_(std::move(pressedFrame)), frames_(frames), commands_(commands)
{
  sprite_.reset(frames_.createSprite(normalFrame_));
  if (sprite_)
  {
    parent.attachChild(sprite_.get());
  }
}

MapSpriteButton::~MapSpriteButton()
{
  if (sprite_)
  {
    sprite_->detachFromParent();
  }
}

void MapSpriteButton::setVisible(bool visible)
{
  if (sprite_)
  {
    sprite_->assignVisibility(visible);
  }
}

void MapSpriteButton::setPosition(const engine::Vector2F& point)
{
  if (sprite_)
  {
    sprite_->assignPosition(point);
  }
}

// Callers must check sprite_ first, as it is used here without a test. The position is taken as
// the box's centre: at x 100, width 40 and scale 0.5, the box runs from 90 to 110.
bool MapSpriteButton::hits(const engine::Vector2F& point) const
{
  const engine::Vector2F& at = sprite_->readPosition();
  const engine::Extent2F& size = sprite_->readContentExtent();
  const float halfWidth = size.width * sprite_->readScaleX() * 0.5f;
  const float halfHeight = size.height * sprite_->readScaleY() * 0.5f;
  return at.x - halfWidth <= point.x && point.x <= at.x + halfWidth && at.y - halfHeight <= point.y &&
         point.y <= at.y + halfHeight;
}

bool MapSpriteButton::tap(const engine::Vector2F& point)
{
  if (!sprite_ || !sprite_->readVisibility() || !hits(point))
  {
    return false;
  }
  // The command may drop this button's owner's state; the sprite stays ours until we return.
  commands_.runText(command_);
  return true;
}

void MapSpriteButton::hover(const engine::Vector2F& point)
{
  if (!sprite_ || !sprite_->readVisibility())
  {
    return;
  }
  const bool inside = hits(point);
  // The frame is looked up only when the point crosses the box's edge, not on each move within it.
  if (inside == pressed_)
  {
    return;
  }
  // The state changes even when the frame lookup below finds nothing, so a missing frame is not
  // looked up again on each move.
  pressed_ = inside;
  if (engine::SpriteFrame* frame =
          frames_.frameCache().lookupFrameNamed(inside ? pressedFrame_ : normalFrame_))
  {
    sprite_->assignFrame(frame);
  }
}

} // namespace gameui
