#include "game/art/FacingAnimationSet.h"

#include "game/art/FrameAnimation.h"
#include "game/art/info/ArtInfo.h"
#include "game/core/log/Logger.h"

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
  }
}

std::string FacingAnimationSet::facingName(const std::string& base, const std::string& action,
                                           std::size_t facing)
{
  return base + "_" + action + "-" + std::to_string(facing) + "/";
}

const FrameAnimation* FacingAnimationSet::animationForFacing(int32_t facing)
{
  if (facing < 0 || static_cast<std::size_t>(facing) >= animations_.size())
  {
    return nullptr;
  }
  const FrameAnimation*& animation = animations_[static_cast<std::size_t>(facing)];
  if (animation == nullptr)
  {
    animation = frameSets_.frameSet(facingName(base_, action_, static_cast<std::size_t>(facing)));
  }
  return animation;
}

} // namespace art
