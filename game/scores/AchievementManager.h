// Turns counts into the mod's achievement names and awards them. What has been awarded is kept in
// memory only, so after a restart every achievement can be awarded once again.
#pragma once

#include <cstdint>
#include <set>
#include <string>
#include <vector>

namespace staticmodel
{
class AchievementDefinitions;
class Campaign;
} // namespace staticmodel

namespace scores
{

class LocalPlayerCollection;

class AchievementManager
{
public:
  AchievementManager(const staticmodel::AchievementDefinitions& definitions, LocalPlayerCollection& players);
  AchievementManager(const AchievementManager&) = delete;
  AchievementManager& operator=(const AchievementManager&) = delete;

  // Logs the award, or that it had already been made.
  void award(const std::string& name);
  // Every unit entry of the blueprint: its thresholds up to the count.
  void checkUnitsDestroyed(const std::string& blueprintName, int32_t count);
  void checkDestroyedNoLoss(int32_t streak);
  // Against the current local player's records at Hard or above.
  void checkCompletedScenariosHard();
  void campaignCompleted(const staticmodel::Campaign& campaign);

  bool isAwarded(const std::string& name) const { return awarded_.contains(name); }
  const std::set<std::string>& awarded() const { return awarded_; }

private:
  // Walks the thresholds from the start and stops at the first one above the count, so that only
  // an ascending list awards every threshold the count has reached.
  template <typename NameOf>
  void awardReached(const std::vector<int32_t>& thresholds, int32_t count, const NameOf& nameOf);

  const staticmodel::AchievementDefinitions& definitions_;
  LocalPlayerCollection& players_;
  std::set<std::string> awarded_;
};

} // namespace scores
