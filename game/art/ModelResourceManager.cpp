/*
 * Shares model resources by base texture and keeps the memory of their animations within a budget.
 * Completed actions are counted through an event subscription, and a full count triggers freeArt.
 * That pass gathers last-use values from the resources, ranks the animations by age, and removes
 * the oldest from both the resources and the frame-set cache.
 */
#include "game/art/ModelResourceManager.h"

#include "game/art/FrameAnimation.h"
#include "game/core/log/Logger.h"
#include "game/scripting/EventManager.h"

#include <algorithm>
#include <map>
#include <set>
#include <vector>

namespace art
{

ModelResourceManager::ModelResourceManager(FrameAnimationManager& frameSets, const ArtInfo& artInfo,
                                           scripting::EventManager* events, Budgets budgets)
    : artInfo_(artInfo), frameSets_(frameSets), events_(events), budgets_(budgets)
{
  if (events_ != nullptr)
  {
    events_->subscribe(scripting::events::ActionCompleted, this, [this] { actionCompleted(); });
  }
}

ModelResourceManager::~ModelResourceManager()
{
  if (events_ != nullptr)
  {
    // The subscribed callback captures this, so it must not outlive the manager.
    events_->unsubscribe(scripting::events::ActionCompleted, this);
  }
}

ModelResource* ModelResourceManager::getResource(const staticmodel::ModelSpec* spec)
{
  if (spec == nullptr)
  {
    return nullptr;
  }
  // Models with the same base texture get the same resource, which keeps a reference to the first
  // model's description; that description must outlive the manager.
  std::unique_ptr<ModelResource>& cached = resources_[spec->getBaseTextureName()];
  if (cached == nullptr)
  {
    cached = std::make_unique<ModelResource>(*spec, artInfo_, frameSets_);
  }
  return cached.get();
}

void ModelResourceManager::actionCompleted()
{
  const int32_t before = actionCounter_;
  ++actionCounter_;
  // The counter runs from 0 to 7, so the eighth call sees 7, frees and starts again.
  if (before > 6)
  {
    freeArt(false);
    actionCounter_ = 0;
  }
}

void ModelResourceManager::freeArt(bool lowMemory)
{
  std::map<std::string, int64_t> usage;
  for (const auto& [base, resource] : resources_)
  {
    resource->collectUsage(usage);
  }
  struct Record
  {
    int64_t lastUse;
    uint32_t estimate;
    const FrameAnimation* animation;
  };
  std::vector<Record> records;
  for (const auto& [name, lastUse] : usage)
  {
    // An animation that another drawer also took (an effect naming a model's facing) stays.
    const FrameAnimation* animation = frameSets_.find(name);
    if (animation != nullptr && !frameSets_.isHeldOutsideModels(name))
    {
      records.push_back({lastUse, animation->memoryEstimate(), animation});
    }
  }
  // Oldest first; equal last uses stay in name order, because the usage map is sorted by name.
  std::stable_sort(records.begin(), records.end(),
                   [](const Record& a, const Record& b) { return a.lastUse < b.lastUse; });
  const int64_t budget = lowMemory ? budgets_.lowMemory : budgets_.normal;
  // Summed in 64 bits: a signed 32-bit sum of estimates could wrap negative and keep everything.
  int64_t sum = 0;
  std::size_t keepFrom = 0;
  for (std::size_t i = records.size(); i-- > 0;)
  {
    sum += records[i].estimate;
    if (sum > budget)
    {
      // The animation that crosses the budget is itself kept. With a budget of 100 and estimates
      // 50, 60, 70 from oldest to newest, the sum reaches 130 at index 1, so only index 0 is
      // freed. If the budget is never crossed, keepFrom stays 0 and nothing goes.
      keepFrom = i;
      break;
    }
  }
  std::set<std::string> freed;
  for (std::size_t i = 0; i < keepFrom; ++i)
  {
    freed.insert(records[i].animation->name());
  }
  if (freed.empty())
  {
    return;
  }
  // The resources let go of the names before the cache unloads them.
  for (const auto& [base, resource] : resources_)
  {
    resource->dropFreed(freed);
  }
  for (const std::string& name : freed)
  {
    logger_log(LOG_LEVEL_INFO, "Freeing '%s'", name.c_str());
    frameSets_.unload(name);
  }
}

} // namespace art
