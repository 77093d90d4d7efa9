/*
 * Compares counts handed in by the caller, or read from the current player's records, with the
 * thresholds of the definitions and turns those reached into names. The checks end in award(),
 * where the set of names lets a repeated check pass without awarding twice.
 */
#include "game/scores/AchievementManager.h"

#include "game/core/log/Logger.h"
#include "game/scores/LocalPlayer.h"
#include "game/scores/LocalPlayerCollection.h"
#include "game/staticmodel/AchievementDefinitions.h"
#include "game/staticmodel/Campaign.h"

namespace scores
{

AchievementManager::AchievementManager(const staticmodel::AchievementDefinitions& definitions,
                                       LocalPlayerCollection& players)
    : definitions_(definitions), players_(players)
{
}

void AchievementManager::award(const std::string& name)
{
  if (awarded_.contains(name))
  {
    logger_log(LOG_LEVEL_INFO, "Achievement '%s' had already been achieved.", name.c_str());
    return;
  }
  logger_log(LOG_LEVEL_INFO, "Awarded achievement '%s'", name.c_str());
  awarded_.insert(name);
}

// With thresholds 5, 10 and 20 and a count of 12 this awards the names for 5 and 10 and stops at
// 20; a count equal to a threshold reaches it. Names awarded by an earlier call come up again, and
// award() then only logs them.
template <typename NameOf>
void AchievementManager::awardReached(const std::vector<int32_t>& thresholds, int32_t count,
                                      const NameOf& nameOf)
{
  for (const int32_t threshold : thresholds)
  {
    if (threshold > count)
    {
      return;
    }
    award(nameOf(threshold));
  }
}

void AchievementManager::checkUnitsDestroyed(const std::string& blueprintName, int32_t count)
{
  // The loop goes on after a match, so several entries for one blueprint can each award their own
  // names.
  for (const staticmodel::UnitsDestroyedAchievement& entry : definitions_.unitsDestroyedAchievements())
  {
    if (entry.blueprintName() == blueprintName)
    {
      awardReached(entry.thresholds(), count,
                   [&entry](int32_t threshold) { return entry.achievementName(threshold); });
    }
  }
}

void AchievementManager::checkDestroyedNoLoss(int32_t streak)
{
  awardReached(definitions_.noLossThresholds(), streak,
               [this](int32_t threshold) { return definitions_.noLossAchievementName(threshold); });
}

void AchievementManager::checkCompletedScenariosHard()
{
  const LocalPlayer* player = players_.getCurrentLocalPlayer();
  if (player == nullptr)
  {
    return;
  }
  awardReached(definitions_.completedScenariosHardThresholds(), player->countAIScoresAtDifficulty(2),
               [this](int32_t threshold)
               { return definitions_.completedScenariosHardAchievementName(threshold); });
}

void AchievementManager::campaignCompleted(const staticmodel::Campaign& campaign)
{
  // An empty base name switches campaign awards off; otherwise the uid gives each campaign a name
  // of its own.
  if (!definitions_.completedCampaignName().empty())
  {
    award(definitions_.completedCampaignName() + campaign.getUid());
  }
}

} // namespace scores
