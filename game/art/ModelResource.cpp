/*
 * Builds a model's animation sets lazily and keeps them for later calls. actionFrames fills one
 * array slot per action, and standingFrames remembers the shared frame set once it is found. The
 * usage and freeing passes walk the same slots, so they touch only sets that have already been
 * requested.
 */
#include "game/art/ModelResource.h"

#include "game/art/FrameAnimation.h"
#include "game/core/log/Logger.h"

namespace art
{

ModelResource::ModelResource(const staticmodel::ModelSpec& spec, const ArtInfo& artInfo,
                             FrameAnimationManager& frameSets)
    : artInfo_(artInfo), frameSets_(frameSets), spec_(spec)
{
}

ModelResource::~ModelResource() = default;

FacingAnimationSet* ModelResource::actionFrames(int32_t action)
{
  if (action < 0 || static_cast<std::size_t>(action) >= actionSets_.size())
  {
    return nullptr;
  }
  // A reference to the slot, so that the set made below is stored for the next call.
  std::unique_ptr<FacingAnimationSet>& set = actionSets_[static_cast<std::size_t>(action)];
  if (set == nullptr)
  {
    const std::string& name = spec_.getAction(action);
    if (name.empty())
    {
      return nullptr;
    }
    set = std::make_unique<FacingAnimationSet>(spec_.getBaseTextureName(), name, frameSets_, artInfo_);
  }
  return set.get();
}

void ModelResource::collectStandingSheet(std::set<std::string>& sheets) const
{
  frameSets_.collectSheet(sheets, spec_.getBaseTextureName() + "_standing/");
}

void ModelResource::collectUsage(std::map<std::string, int64_t>& usage) const
{
  for (const std::unique_ptr<FacingAnimationSet>& set : actionSets_)
  {
    if (set != nullptr)
    {
      set->collectUsage(usage);
    }
  }
}

// The set objects themselves stay in their slots, so pointers handed out by actionFrames remain
// valid after a freeing pass.
void ModelResource::dropFreed(const std::set<std::string>& names)
{
  for (const std::unique_ptr<FacingAnimationSet>& set : actionSets_)
  {
    if (set != nullptr)
    {
      set->dropFreed(names);
    }
  }
}

const FrameAnimation* ModelResource::standingFrames()
{
  if (standing_ == nullptr)
  {
    const std::string name = spec_.getBaseTextureName() + "_standing/";
    standing_ = frameSets_.frameSet(name);
    // A failed lookup is not remembered, so each later call searches again; the flag only keeps
    // the warning from repeating.
    if (standing_ == nullptr && !standingReported_)
    {
      logger_log(LOG_LEVEL_WARNING, "Missing standing frames for model spec %s (looked for '%s')",
                 spec_.getName().c_str(), name.c_str());
      standingReported_ = true;
    }
  }
  return standing_;
}

} // namespace art
