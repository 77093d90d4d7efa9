#pragma once
// The sprite maker: every sprite that the map and the in-game views show by frame name is made here, so
// that it comes out at the display scale.

#include <string>

namespace engine
{
class Node;
class Sprite;
class SpriteFrame;
class SpriteFrameCache;
} // namespace engine

namespace art
{

class Frames
{
public:
  // The cache is not owned. The second scale is only read back by callers, never applied here.
  Frames(engine::SpriteFrameCache& frameCache, float scale, float secondScale)
      : frameCache_(frameCache), scale_(scale), secondScale_(secondScale)
  {
  }
  Frames(const Frames&) = delete;
  Frames& operator=(const Frames&) = delete;

  // A sprite showing the frame (or the frame an alias names), owed to the deferred-release pool;
  // null, silently, when the cache has neither.
  engine::Sprite* findSprite(const std::string& frameName) const;
  // As findSprite, but a missing frame is logged as a warning.
  engine::Sprite* createSprite(const std::string& frameName) const;
  // As findSprite, but a missing frame throws std::runtime_error("Missing texture " + name).
  engine::Sprite* requireSprite(const std::string& frameName) const;
  // Null for a null frame or a failed make.
  engine::Sprite* spriteFromFrame(engine::SpriteFrame* frame) const;
  // A sprite without texture, as a container or a placeholder for a later frame.
  engine::Sprite* createEmptySprite() const;

  float scale() const { return scale_; }
  float secondScale() const { return secondScale_; }
  // x and y scale := the display scale.
  void applyScale(engine::Node& node) const;
  // x and y scale multiplied by the display scale.
  void multiplyScale(engine::Node& node) const;
  engine::SpriteFrameCache& frameCache() const { return frameCache_; }

private:
  engine::Sprite* scaled(engine::Sprite* sprite) const;

  engine::SpriteFrameCache& frameCache_;
  float scale_;
  float secondScale_;
};

} // namespace art
