#include "game/art/FrameAnimation.h"

#include "game/art/info/ArtInfo.h"

#include <utility>

namespace art
{

FrameAnimation::FrameAnimation(std::string name, uint32_t frameCount)
    : name_(std::move(name)), frameCount_(frameCount),
      duration_(static_cast<float>(frameCount) * FRAME_DURATION)
{
}

const FrameAnimation* FrameAnimationManager::frameSet(const std::string& name)
{
  const auto cached = cache_.find(name);
  if (cached != cache_.end())
  {
    return cached->second.get();
  }
  const uint32_t frames = artInfo_.frameCount(name);
  std::unique_ptr<FrameAnimation> built;
  if (frames >= 1)
  {
    built = std::make_unique<FrameAnimation>(name, frames);
  }
  return cache_.emplace(name, std::move(built)).first->second.get();
}

} // namespace art
