/*
 * Builds frame lists for animations: a frame keeps a reference on its sprite frame for as long as
 * it lives, and both factories hand the new object to the deferred-release pool, so a caller that
 * wants to keep it must add a reference.
 */
#include "engine/scene/Animation.h"

#include "engine/scene/SpriteFrame.h"

#include <new>

namespace engine
{

// frame must not be null; makeWithSpriteFrame checks that beforehand.
AnimationFrame::AnimationFrame(SpriteFrame* frame) : spriteFrame(frame)
{
  spriteFrame->addReference();
}

AnimationFrame::~AnimationFrame()
{
  spriteFrame->dropReference();
}

AnimationFrame* AnimationFrame::makeWithSpriteFrame(SpriteFrame* spriteFrame)
{
  if (spriteFrame == nullptr)
  {
    return nullptr;
  }
  auto* frame = new (std::nothrow) AnimationFrame(spriteFrame);
  if (frame != nullptr)
  {
    frame->deferRelease();
  }
  return frame;
}

Animation* Animation::makeWithFrames(const std::vector<AnimationFrame*>& frames)
{
  auto* animation = new (std::nothrow) Animation();
  if (animation == nullptr)
  {
    return nullptr;
  }
  for (AnimationFrame* frame : frames)
  {
    // Leaving out nulls shifts later positions: A, null, B puts B at index 1.
    if (frame != nullptr)
    {
      animation->frames.append(frame);
    }
  }
  animation->deferRelease();
  return animation;
}

SpriteFrame* Animation::readSpriteFrameAt(std::size_t index) const
{
  return index < frames.size() ? frames[index]->readSpriteFrame() : nullptr;
}

} // namespace engine
