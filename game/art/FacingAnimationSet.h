#pragma once
// All facings of one action of one model: facing i is the animation base_action-i/. Every facing is
// timed as facing 0, whose frame count and duration the set records when it is built. Each facing
// remembers when it was last used, so that the freeing of art keeps what was drawn most recently.

#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace engine
{
class SpriteFrame;
}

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
  // The facing of n that a map direction (y up) selects: facing 0 is centred on 60 degrees and the
  // facings run clockwise; -1 when n is 0.
  static int32_t facingOfDirection(float x, float y, int32_t facings);

  std::size_t facingCount() const { return animations_.size(); }
  // Frames per facing (facing 0's count); 0 when the set has no facings.
  int32_t frameCount() const { return frameCount_; }
  // Seconds (facing 0's); 0 when the set has no facings.
  float getDuration() const { return duration_; }
  // The facing's animation, fetched on first use; null for an index out of range or missing art.
  const FrameAnimation* animationForFacing(int32_t facing);
  // The frame of the facing the direction selects; missing art is logged.
  engine::SpriteFrame* frameAtIndex(float x, float y, uint32_t index);
  // The frame at that time of the facing the direction selects; null, silently, for missing art.
  engine::SpriteFrame* frameAtTime(float x, float y, float seconds);
  // The animation name of the facing the direction selects; empty when none fits.
  std::string animationName(float x, float y) const;
  // Records the last use of every loaded facing under its name unless a later one is there.
  void collectUsage(std::map<std::string, int64_t>& usage) const;
  // Forgets the loaded facings whose names are in the set (their animations are being freed).
  void dropFreed(const std::set<std::string>& names);

private:
  // The facing's animation, fetched when still missing, with its use recorded; null without art.
  const FrameAnimation* useFacing(int32_t facing);

  FrameAnimationManager& frameSets_;
  int32_t frameCount_ = 0;
  float duration_ = 0.0f;
  std::string base_;
  std::string action_;
  std::vector<const FrameAnimation*> animations_;
  std::vector<int64_t> lastUse_;
};

} // namespace art
