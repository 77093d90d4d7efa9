// The process-wide map from animation names to frame animations, through which a sprite shows the
// n-th frame of a named animation.
#pragma once

#include "engine/runtime/memory/Ref.h"

#include <string>
#include <unordered_map>

namespace engine
{

class Animation;

class AnimationCache : public Ref
{
public:
  AnimationCache();
  ~AnimationCache() override;

  static AnimationCache* singleton();
  static void discardSingleton();
  // Whether the cache exists now (singleton() would make one).
  static bool exists() { return shared != nullptr; }

  // Not held for the caller; null when no animation has the name.
  Animation* lookupAnimationNamed(const std::string& name) const;

private:
  static AnimationCache* shared;

  std::unordered_map<std::string, Animation*> animations;
};

} // namespace engine
