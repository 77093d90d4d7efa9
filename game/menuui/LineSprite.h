// A horizontal line of a window, taken from a sprite of its layout file: placed and cut to a length,
// shown or hidden, and copied as often as the window needs separators.
#pragma once

#include "engine/foundation/Vector2F.h"

#include <memory>
#include <string>

namespace art
{
class Frames;
}
namespace engine
{
class Sprite;
}
namespace wincontrollers
{
class WindowController;
}

namespace menuui
{

class LineSprite
{
public:
  // Finds the named sprite under the window's root and gives it the display scale; a window without
  // it gives a line that ignores every call.
  LineSprite(wincontrollers::WindowController& window, const std::string& spriteName,
             const art::Frames& frames);
  // A line over a sprite already in a window (or none), as a clone makes it.
  explicit LineSprite(engine::Sprite* sprite) : sprite_(sprite) {}

  void setVisible(bool visible);
  // Places the line's start at the point and shows the leftmost `width` points of its texture at the
  // texture's full height.
  void setSpan(const engine::Vector2F& position, float width);
  // A new line showing the same texture at the same scale beside this one (same parent); the whole
  // texture until its span is set.
  std::unique_ptr<LineSprite> clone() const;

  engine::Sprite* sprite() const { return sprite_; }

private:
  engine::Sprite* sprite_ = nullptr;
};

} // namespace menuui
