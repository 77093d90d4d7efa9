#include "game/art/FacingAnimationSet.h"

#include "game/art/FrameAnimation.h"
#include "game/art/info/ArtInfo.h"
#include "game/core/log/Logger.h"

#include <cmath>

namespace art
{

FacingAnimationSet::FacingAnimationSet(const std::string& base, const std::string& action,
                                       FrameAnimationManager& frameSets, const ArtInfo& artInfo)
    : frameSets_(frameSets), base_(base), action_(action)
{
  for (std::size_t facing = 0;; ++facing)
  {
    const std::string name = facingName(base, action, facing);
    const uint32_t count = artInfo.frameCount(name);
    if (count < 1)
    {
      break;
    }
    if (facing == 0)
    {
      frameCount_ = static_cast<int32_t>(count);
      duration_ = artInfo.animationDuration(name);
    }
    else if (static_cast<int32_t>(count) != frameCount_)
    {
      logger_log(LOG_LEVEL_WARNING,
                 "Model %s, action %s: facing 0 had %d frames, but facing %lu has %d frames", base.c_str(),
                 action.c_str(), frameCount_, static_cast<unsigned long>(facing),
                 static_cast<int32_t>(count));
    }
    animations_.push_back(nullptr);
    lastUse_.push_back(0);
  }
}

std::string FacingAnimationSet::facingName(const std::string& base, const std::string& action,
                                           std::size_t facing)
{
  return base + "_" + action + "-" + std::to_string(facing) + "/";
}

int32_t FacingAnimationSet::facingOfDirection(float x, float y, int32_t facings)
{
  constexpr double HALF_PI = 1.5707963267948966;
  constexpr double TWO_PI = 6.283185307179586;
  // The float nearest pi/6, widened.
  constexpr double SIXTH_PI = 0.5235987901687622;
  const float angle = std::atan2(y, x);
  const auto v = static_cast<float>(static_cast<double>(angle) - HALF_PI + SIXTH_PI);
  const auto scaled = static_cast<float>(static_cast<double>(v) / -TWO_PI * facings);
  auto index = static_cast<int32_t>(std::rint(scaled));
  if (index < 0)
  {
    index += facings;
  }
  else if (index >= facings && facings > 0)
  {
    index %= facings;
  }
  return index >= 0 && index < facings ? index : -1;
}

const FrameAnimation* FacingAnimationSet::animationForFacing(int32_t facing)
{
  if (facing < 0 || static_cast<std::size_t>(facing) >= animations_.size())
  {
    return nullptr;
  }
  return useFacing(facing);
}

const FrameAnimation* FacingAnimationSet::useFacing(int32_t facing)
{
  const auto slot = static_cast<std::size_t>(facing);
  const FrameAnimation*& animation = animations_[slot];
  if (animation == nullptr)
  {
    animation = frameSets_.facingFrameSet(facingName(base_, action_, slot));
  }
  lastUse_[slot] = frameSets_.usageMilliseconds();
  return animation;
}

engine::SpriteFrame* FacingAnimationSet::frameAtIndex(float x, float y, uint32_t index)
{
  const int32_t facing = facingOfDirection(x, y, static_cast<int32_t>(animations_.size()));
  if (facing < 0)
  {
    return nullptr;
  }
  const FrameAnimation* animation = useFacing(facing);
  if (animation == nullptr)
  {
    logger_log(LOG_LEVEL_WARNING, "Missing frame animation art files: '%s'",
               facingName(base_, action_, static_cast<std::size_t>(facing)).c_str());
    return nullptr;
  }
  return animation->frameAt(index);
}

engine::SpriteFrame* FacingAnimationSet::frameAtTime(float x, float y, float seconds)
{
  const int32_t facing = facingOfDirection(x, y, static_cast<int32_t>(animations_.size()));
  if (facing < 0)
  {
    return nullptr;
  }
  const FrameAnimation* animation = useFacing(facing);
  return animation != nullptr ? animation->frameAtTime(seconds) : nullptr;
}

std::string FacingAnimationSet::animationName(float x, float y) const
{
  const int32_t facing = facingOfDirection(x, y, static_cast<int32_t>(animations_.size()));
  return facing < 0 ? std::string() : facingName(base_, action_, static_cast<std::size_t>(facing));
}

void FacingAnimationSet::collectUsage(std::map<std::string, int64_t>& usage) const
{
  for (std::size_t facing = 0; facing < animations_.size(); ++facing)
  {
    if (animations_[facing] == nullptr)
    {
      continue;
    }
    auto [entry, added] = usage.emplace(animations_[facing]->name(), lastUse_[facing]);
    if (!added && entry->second < lastUse_[facing])
    {
      entry->second = lastUse_[facing];
    }
  }
}

void FacingAnimationSet::dropFreed(const std::set<std::string>& names)
{
  for (const FrameAnimation*& animation : animations_)
  {
    if (animation != nullptr && names.count(animation->name()) != 0)
    {
      animation = nullptr;
    }
  }
}

} // namespace art
