/*
 * Maps names to animations for the whole process; the shared instance is made on first use, and
 * the cache drops one reference per stored animation when it is destroyed.
 */
#include "engine/scene/AnimationCache.h"

#include "engine/scene/Animation.h"

#include <new>

namespace engine
{

AnimationCache* AnimationCache::shared = nullptr;

AnimationCache::AnimationCache()
{
  animations.max_load_factor(1.0f);
}

AnimationCache::~AnimationCache()
{
  for (auto& entry : animations)
  {
    entry.second->dropReference();
  }
  animations.clear();
}

AnimationCache* AnimationCache::singleton()
{
  if (shared == nullptr)
  {
    shared = new (std::nothrow) AnimationCache();
  }
  return shared;
}

void AnimationCache::discardSingleton()
{
  if (shared != nullptr)
  {
    AnimationCache* cache = shared;
    // Cleared before the drop, so that code running during the teardown finds no cache in shared.
    shared = nullptr;
    cache->dropReference();
  }
}

Animation* AnimationCache::lookupAnimationNamed(const std::string& name) const
{
  const auto found = animations.find(name);
  return found != animations.end() ? found->second : nullptr;
}

} // namespace engine
