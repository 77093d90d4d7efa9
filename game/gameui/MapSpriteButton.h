#pragma once
// A push button drawn on the battle map as one sprite: it shows its pressed frame while a touch moves
// over it and runs its command text when a tap lands on it. Points are in the parent node's space.

#include "game/mapview/MaskSprites.h"

#include <string>

namespace engine
{
class Node;
class Sprite;
class Vector2F;
} // namespace engine
namespace art
{
class Frames;
}
namespace scripting
{
class CommandManager;
}

namespace gameui
{

class MapSpriteButton
{
public:
  // The sprite is made from the normal frame ("Missing frame: %s" is logged when it is absent, and
  // the button then has no sprite) and attached to the parent.
  MapSpriteButton(engine::Node& parent, std::string command, std::string normalFrame,
                  std::string pressedFrame, const art::Frames& frames, scripting::CommandManager& commands);
  ~MapSpriteButton();
  MapSpriteButton(const MapSpriteButton&) = delete;
  MapSpriteButton& operator=(const MapSpriteButton&) = delete;

  void setVisible(bool visible);
  void setPosition(const engine::Vector2F& point);
  // Runs the command and returns true when the shown sprite's box (edges included) holds the point.
  bool tap(const engine::Vector2F& point);
  // Switches to the pressed frame when the point enters the box and back when it leaves.
  void hover(const engine::Vector2F& point);

  engine::Sprite* sprite() const { return sprite_.get(); }
  bool isPressed() const { return pressed_; }
  const std::string& command() const { return command_; }

private:
  bool hits(const engine::Vector2F& point) const;

  RetainedRef<engine::Sprite> sprite_;
  std::string command_;
  std::string normalFrame_;
  std::string pressedFrame_;
  const art::Frames& frames_;
  scripting::CommandManager& commands_;
  bool pressed_ = false;
};

} // namespace gameui
