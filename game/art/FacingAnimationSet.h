#pragma once
// All facings of one action of one model: facing i is the animation base_action-i/. Every facing is
// timed as facing 0, whose frame count and duration the set records when it is built.

#include <cstdint>
#include <string>
#include <vector>

namespace art
{

class ArtInfo;
class FrameAnimation;
class FrameAnimationManager;

class FacingAnimationSet
{
public:
  // Counts the facings the art information lists, from facing 0 up to the first one without frames;
  // a facing whose frame count differs from facing 0's is reported and timed as facing 0.
  FacingAnimationSet(const std::string& base, const std::string& action, FrameAnimationManager& frameSets,
                     const ArtInfo& artInfo);
  FacingAnimationSet(const FacingAnimationSet&) = delete;
  FacingAnimationSet& operator=(const FacingAnimationSet&) = delete;

  // The art name of one facing: base_action-i/.
  static std::string facingName(const std::string& base, const std::string& action, std::size_t facing);

  std::size_t facingCount() const { return animations_.size(); }
  // Frames per facing (facing 0's count); 0 when the set has no facings.
  int32_t frameCount() const { return frameCount_; }
  // Seconds (facing 0's); 0 when the set has no facings.
  float getDuration() const { return duration_; }
  // The facing's animation, fetched on first use; null for an index out of range or missing art.
  const FrameAnimation* animationForFacing(int32_t facing);

private:
  FrameAnimationManager& frameSets_;
  int32_t frameCount_ = 0;
  float duration_ = 0.0f;
  std::string base_;
  std::string action_;
  std::vector<const FrameAnimation*> animations_;
};

} // namespace art
