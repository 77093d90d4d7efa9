/*
 * Turns the "achievements" object of the mod into threshold lists, name stems and one record per
 * destroyed-units element. Two kinds of error are treated differently: a malformed threshold
 * member or campaign name is logged and counts as absent, while a bad element of the list sets
 * problem_ and discards all its records. The other members are read first, because the list's
 * checks can end the constructor early.
 */
#include "game/staticmodel/AchievementDefinitions.h"

#include "game/core/log/Logger.h"

#include <rapidjson/document.h>

namespace staticmodel
{

AchievementDefinitions::AchievementDefinitions(const rapidjson::Value& achievements)
{
  if (!achievements.IsObject())
  {
    return;
  }
  noLoss_ = readThresholds(achievements, "aiDestroyedNoLoss");
  completedHard_ = readThresholds(achievements, "completedScenariosHard");
  const auto campaign = achievements.FindMember("completedCampaignStoreName");
  if (campaign != achievements.MemberEnd())
  {
    if (campaign->value.IsString())
    {
      completedCampaign_.assign(campaign->value.GetString(), campaign->value.GetStringLength());
    }
    else
    {
      logger_log(LOG_LEVEL_WARNING, "Achievements: 'completedCampaignStoreName' is not a string; no campaign "
                                    "achievements.");
    }
  }
  const auto list = achievements.FindMember("aiUnitsDestroyed");
  if (list == achievements.MemberEnd() || !list->value.IsArray())
  {
    return;
  }
  const auto elements = list->value.GetArray();
  for (rapidjson::SizeType i = 0; i < elements.Size(); ++i)
  {
    // Checked before the record is made, because the record's constructor passes over wrong
    // members without a word.
    const std::string problem = BlueprintAchievement::elementProblem(elements[i]);
    if (!problem.empty())
    {
      // If the second element has no stem, this reads "achievements.aiUnitsDestroyed[1] lacks the
      // string 'storeName'".
      problem_ = "achievements.aiUnitsDestroyed[" + std::to_string(i) + "] " + problem;
      aiUnitsDestroyed_.clear();
      return;
    }
    aiUnitsDestroyed_.emplace_back(elements[i]);
  }
}

AchievementDefinitions::ThresholdAchievement
AchievementDefinitions::readThresholds(const rapidjson::Value& achievements, const char* key)
{
  ThresholdAchievement read;
  const auto member = achievements.FindMember(key);
  if (member == achievements.MemberEnd())
  {
    // A mod without achievements of this kind.
    return read;
  }
  const rapidjson::Value& value = member->value;
  // Each HasMember guards the lookup after it, since RapidJSON's operator[] requires the member to
  // exist.
  bool valid = value.IsObject() && value.HasMember("thresholds") && value["thresholds"].IsArray() &&
               value.HasMember("storeName") && value["storeName"].IsString();
  if (valid)
  {
    // All thresholds are checked before any is copied, so one bad entry gives an empty result and
    // not a shortened list.
    for (const rapidjson::Value& threshold : value["thresholds"].GetArray())
    {
      valid = valid && threshold.IsInt();
    }
  }
  if (!valid)
  {
    logger_log(LOG_LEVEL_WARNING,
               "Achievements: '%s' is not an object with 'thresholds' (integers) and 'storeName' "
               "(a string); no such achievements.",
               key);
    return read;
  }
  for (const rapidjson::Value& threshold : value["thresholds"].GetArray())
  {
    read.thresholds.push_back(threshold.GetInt());
  }
  read.storeName.assign(value["storeName"].GetString(), value["storeName"].GetStringLength());
  return read;
}

} // namespace staticmodel
