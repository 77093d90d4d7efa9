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
  // The fixed armies the player may pick as an optional force before this scenario.
  std::vector<std::string> optionalForces;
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
  // The fixed army that forms the campaign's core force; empty when none.
  const std::string& coreForceName() const { return coreForceName_; }
  bool isTutorial() const { return tutorial_; }
  // Some scenario lists a non-empty "optionalForces".
  bool offersOptionalForces() const { return hasOptionalForces_; }

  int32_t scenarioCount() const { return static_cast<int32_t>(scenarios_.size()); }
  // The entry at the index, or null when the index is out of range.
  const CampaignScenario* scenarioAt(int32_t index) const;
  // "data/" + folder + the entry's state + ".json".
  std::string scenarioStatePath(const CampaignScenario& scenario) const;
  // The state path of the entry at the index; empty when the index is out of range.
  std::string scenarioStatePathAt(int32_t index) const;
  // The entry whose folder + state + ".json" equals the path (given without "data/"); null when none.
  const CampaignScenario* scenarioEntryFor(const std::string& path) const;

private:
  std::string dir_;
  std::string window_;
  std::string uid_;
  std::string coreForceName_;
  bool tutorial_ = false;
  bool hasOptionalForces_ = false;
  std::vector<CampaignScenario> scenarios_;
};

} // namespace staticmodel
