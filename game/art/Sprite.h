#pragma once
// The sprites that map systems place on a layer, and the layer itself. Headless, a sprite is only the
// record of what the drawing would show: its frame, place, visibility, opacity and extra transform.

#include <cstdint>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace art
{

class Sprite
{
public:
  // The frame shown: a frame file name, or an animation name with the index of its frame; empty for
  // a sprite that shows nothing yet.
  std::string frame;
  uint32_t frameIndex = 0;
  float x = 0.0f;
  float y = 0.0f;
  bool visible = true;
  // 0 to 255.
  uint8_t opacity = 255;
  // The extra transform about the anchor point: the y axis scaled, then a rotation in radians.
  bool transformed = false;
  float scaleY = 1.0f;
  float rotation = 0.0f;
};

// A map layer: the sprites it draws, in the order they were added. It does not own them.
class SpriteLayer
{
public:
  void addChild(Sprite* sprite);
  // Nothing happens for a sprite that is not on the layer.
  void removeChild(Sprite* sprite);
  bool contains(const Sprite* sprite) const;
  const std::vector<Sprite*>& children() const { return children_; }

private:
  std::vector<Sprite*> children_;
};

// The recorded sprites' maker: frames exist once registered, and sprites made from them only record
// the frame's name. The projectiles' headless drawing uses it.
class RecordedFrames
{
public:
  void addFrame(const std::string& name) { frames_.insert(name); }
  // Where frames are found besides the registered ones (a window's loaded sheets); empty: nowhere.
  void setFrameSource(std::function<bool(const std::string&)> source) { source_ = std::move(source); }
  bool hasFrame(const std::string& name) const
  {
    return frames_.count(name) != 0 || (source_ && source_(name));
  }
  // A sprite showing the frame; null when no frame has that name.
  std::unique_ptr<Sprite> findSprite(const std::string& name) const;
  // A sprite that shows nothing yet.
  std::unique_ptr<Sprite> makeSprite() const { return std::make_unique<Sprite>(); }

private:
  std::set<std::string> frames_;
  std::function<bool(const std::string&)> source_;
};

} // namespace art
