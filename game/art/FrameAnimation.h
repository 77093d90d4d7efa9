#pragma once
// One named frame animation of the map art, played at 30 frames per second, and the cache that hands
// animations out by name. Headless, an animation knows its frame count and duration from the art
// information; the sprite frames themselves are the drawing's business.

#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>

namespace art
{

class ArtInfo;

class FrameAnimation
{
public:
  // The float nearest 1/30 s, the length of one frame.
  static constexpr float FRAME_DURATION = 0.033333335f;

  FrameAnimation(std::string name, uint32_t frameCount);
  FrameAnimation(const FrameAnimation&) = delete;
  FrameAnimation& operator=(const FrameAnimation&) = delete;

  const std::string& name() const { return name_; }
  uint32_t frameCount() const { return frameCount_; }
  // Seconds: frame count x FRAME_DURATION.
  float getDuration() const { return duration_; }

private:
  std::string name_;
  uint32_t frameCount_ = 0;
  float duration_ = 0.0f;
};

class FrameAnimationManager
{
public:
  explicit FrameAnimationManager(const ArtInfo& artInfo) : artInfo_(artInfo) {}
  FrameAnimationManager(const FrameAnimationManager&) = delete;
  FrameAnimationManager& operator=(const FrameAnimationManager&) = delete;

  // The animation of that name, or null when the art information lists no frames for it. The answer,
  // null included, is cached: a name is looked up only once.
  const FrameAnimation* frameSet(const std::string& name);

private:
  const ArtInfo& artInfo_;
  std::unordered_map<std::string, std::unique_ptr<FrameAnimation>> cache_;
};

} // namespace art
