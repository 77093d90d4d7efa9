#pragma once
// The sprite maker: the frames of the loaded sprite sheets by file name, and sprites made from them.
// Headless, the sheets are not read: a frame exists once it has been registered.

#include "game/art/Sprite.h"

#include <memory>
#include <set>
#include <string>

namespace art
{

class Frames
{
public:
  void addFrame(const std::string& name) { frames_.insert(name); }
  bool hasFrame(const std::string& name) const { return frames_.count(name) != 0; }
  // A sprite showing the frame; null when no frame has that name.
  std::unique_ptr<Sprite> findSprite(const std::string& name) const;
  // A sprite that shows nothing yet.
  std::unique_ptr<Sprite> makeSprite() const { return std::make_unique<Sprite>(); }

private:
  std::set<std::string> frames_;
};

} // namespace art
