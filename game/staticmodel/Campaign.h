// One campaign of the mod: an ordered series of scenarios with its own menu window, read from one
// object of mod.json "campaigns". Owned by the campaign list and read-only once built.
#pragma once

#include <rapidjson/fwd.h>

#include <cstdint>
#include <string>
#include <vector>

namespace staticmodel
{

class SideSpecList;

// One scenario of a campaign.
struct CampaignScenario
{
  // File stem of the scenario's state file inside the campaign folder.
  std::string state;
  // Side index the player commands in this scenario.
  int32_t humanSide = 0;
  // Index of the element in the campaign's "scenarios" array; skipped elements still count.
  uint64_t position = 0;
};

class Campaign
{
public:
  // Reads one campaign object. The side list is where the campaign's side codes are looked up.
  Campaign(const rapidjson::Value& object, const SideSpecList& sides);

  // Data folder relative to data/, normally ending in "/"; empty when not given or refused.
  const std::string& getDir() const { return dir_; }
  // Name of the campaign's menu window; empty when not given.
  const std::string& getWindow() const { return window_; }
  const std::string& getUid() const { return uid_; }

  int32_t scenarioCount() const { return static_cast<int32_t>(scenarios_.size()); }
  // The entry at the index, or null when the index is out of range.
  const CampaignScenario* scenarioAt(int32_t index) const;
  // "data/" + folder + the entry's state + ".json".
  std::string scenarioStatePath(const CampaignScenario& scenario) const;
  // The state path of the entry at the index; empty when the index is out of range.
  std::string scenarioStatePathAt(int32_t index) const;

private:
  std::string dir_;
  std::string window_;
  std::string uid_;
  std::vector<CampaignScenario> scenarios_;
};

} // namespace staticmodel
