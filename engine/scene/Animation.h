// A frame animation: an ordered list of animation frames, each showing one sprite frame. Only what
// the animation cache and the sprite read of it.
#pragma once

#include "engine/runtime/memory/Ref.h"
#include "engine/scene/RefVector.h"

#include <vector>

namespace engine
{

class SpriteFrame;

class AnimationFrame : public Ref
{
public:
  // Owed to the deferred-release pool; holds the sprite frame. Null for a null frame.
  static AnimationFrame* makeWithSpriteFrame(SpriteFrame* spriteFrame);
  ~AnimationFrame() override;

  SpriteFrame* readSpriteFrame() const { return spriteFrame; }

private:
  explicit AnimationFrame(SpriteFrame* frame);

  SpriteFrame* spriteFrame = nullptr;
};

class Animation : public Ref
{
public:
  // Owed to the deferred-release pool; holds every frame (null entries are left out).
  static Animation* makeWithFrames(const std::vector<AnimationFrame*>& frames);

  const RefVector<AnimationFrame>& readFrames() const { return frames; }
  // The sprite frame at position index, or null beyond the last frame.
  SpriteFrame* readSpriteFrameAt(std::size_t index) const;

private:
  Animation() = default;

  RefVector<AnimationFrame> frames;
};

} // namespace engine
