// The mod's achievement definitions (mod.json "achievements"), built with the mod and handed to
// the achievement bookkeeping of the scores: one record per element of "aiUnitsDestroyed", in file
// order; the thresholds and name stems of the no-loss streak and of the scenarios won at Hard; the
// name stem of a completed campaign.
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
  const std::vector<UnitsDestroyedAchievement>& unitsDestroyedAchievements() const
  {
    return aiUnitsDestroyed_;
  }
  // Why the table cannot be used, with the element's place; empty when it can.
  const std::string& problem() const { return problem_; }

  // In file order. A streak or count reaching a threshold earns the stem followed by the threshold
  // in decimal. A missing member has no thresholds; one of the wrong shape is logged and has none either.
  const std::vector<int32_t>& noLossThresholds() const { return noLoss_.thresholds; }
  std::string noLossAchievementName(int32_t threshold) const
  {
    return noLoss_.storeName + std::to_string(threshold);
  }
  const std::vector<int32_t>& completedScenariosHardThresholds() const { return completedHard_.thresholds; }
  std::string completedScenariosHardAchievementName(int32_t threshold) const
  {
    return completedHard_.storeName + std::to_string(threshold);
  }
  // The stem that a campaign's uid follows; empty when the mod names none.
  const std::string& completedCampaignName() const { return completedCampaign_; }

private:
  struct ThresholdAchievement
  {
    std::vector<int32_t> thresholds;
    std::string storeName;
  };
  static ThresholdAchievement readThresholds(const rapidjson::Value& achievements, const char* key);

  std::vector<BlueprintAchievement> aiUnitsDestroyed_;
  std::string problem_;
  ThresholdAchievement noLoss_;
  ThresholdAchievement completedHard_;
  std::string completedCampaign_;
};

} // namespace staticmodel
