// The mod's achievement definitions (mod.json "achievements"), built with the mod and handed to
// the achievement bookkeeping of the scores: one record per element of "aiUnitsDestroyed", in file
// order.
#pragma once

#include "game/staticmodel/BlueprintAchievement.h"

#include <rapidjson/fwd.h>

#include <string>
#include <vector>

namespace staticmodel
{

class AchievementDefinitions
{
public:
  // No achievements.
  AchievementDefinitions() = default;
  // The mod.json value of "achievements" (an object). An element that is no valid record makes the
  // whole table invalid (see problem), and no record is kept.
  explicit AchievementDefinitions(const rapidjson::Value& achievements);
  AchievementDefinitions(const AchievementDefinitions&) = delete;
  AchievementDefinitions& operator=(const AchievementDefinitions&) = delete;

  const std::vector<BlueprintAchievement>& aiUnitsDestroyed() const { return aiUnitsDestroyed_; }
  // Why the table cannot be used, with the element's place; empty when it can.
  const std::string& problem() const { return problem_; }

private:
  std::vector<BlueprintAchievement> aiUnitsDestroyed_;
  std::string problem_;
};

} // namespace staticmodel
