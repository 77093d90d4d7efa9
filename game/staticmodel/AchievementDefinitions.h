// The mod's achievement definitions (mod.json "achievements"), built with the mod and handed to
// the achievement bookkeeping of the scores.
#pragma once

#include <rapidjson/fwd.h>

namespace staticmodel
{

class AchievementDefinitions
{
public:
  // No achievements.
  AchievementDefinitions() = default;
  // The mod.json value of "achievements" (an object).
  explicit AchievementDefinitions(const rapidjson::Value& achievements);
  AchievementDefinitions(const AchievementDefinitions&) = delete;
  AchievementDefinitions& operator=(const AchievementDefinitions&) = delete;
};

} // namespace staticmodel
