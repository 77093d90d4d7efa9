// One campaign of the mod: an ordered series of scenarios with its own menu window, victory window and
// the window after the victory, read from one object of mod.json "campaigns". Owned by the campaign list
// and read-only once built.
#pragma once

#include <rapidjson/fwd.h>

#include <cstdint>
#include <string>
#include <vector>

namespace z2d::utils
{
class InternedString;
}

namespace staticmodel
{

class SideSpec;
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
  // Sprite-frame name (without ".png") of the map preview; null for none.
  const z2d::utils::InternedString* preview = nullptr;
  // The fixed armies the player may pick as an optional force before this scenario.
  std::vector<std::string> optionalForces;
};

class Campaign
{
public:
  // Reads one campaign object. The side list is where the campaign's side codes are looked up.
  Campaign(const rapidjson::Value& object, const SideSpecList& sides);

  // Why the object cannot make a usable campaign (a required key missing or a value of the wrong
  // type); empty for a sound one. The campaign list refuses a malformed campaign with this text.
  const std::string& malformation() const { return malformation_; }

  // Data folder relative to data/, normally ending in "/"; empty when not given or refused.
  const std::string& getDir() const { return dir_; }
  // Name of the campaign's menu window; empty when not given.
  const std::string& getWindow() const { return window_; }
  // The window the victory window leads to; empty when not given.
  const std::string& getNextWindow() const { return nextWindow_; }
  // The window the score screen opens when the last scenario is won; empty when not given.
  const std::string& getVictoryWindow() const { return victoryWindow_; }
  const std::string& getUid() const { return uid_; }
  // "Campaign " + uid when the object gives no title or an empty one.
  const std::string& getTitle() const { return title_; }
  const std::string& getDescription() const { return description_; }
  // The fixed army that forms the campaign's core force; empty when none.
  const std::string& getCoreForceName() const { return coreForceName_; }
  const std::string& coreForceName() const { return coreForceName_; }
  bool isUnordered() const { return unordered_; }
  // The sides the player and the computer command throughout; null when not named or unknown.
  const SideSpec* getPrimaryHumanSide() const { return primaryHumanSide_; }
  const SideSpec* getPrimaryAISide() const { return primaryAISide_; }
  bool isTutorial() const { return tutorial_; }
  // Some scenario lists a non-empty "optionalForces".
  bool hasOptionalForces() const { return hasOptionalForces_; }
  bool offersOptionalForces() const { return hasOptionalForces_; }

  int32_t scenarioCount() const { return static_cast<int32_t>(scenarios_.size()); }
  // The entry at the index, or null when the index is out of range.
  const CampaignScenario* scenarioAt(int32_t index) const;
  // "data/" + folder + the entry's state + ".json".
  std::string scenarioStatePath(const CampaignScenario& scenario) const;
  // The state path of the entry at the index; empty when the index is out of range.
  std::string scenarioStatePathAt(int32_t index) const;
  // The entry whose folder + state + ".json" equals the path (given without "data/"); null when none.
  const CampaignScenario* findScenario(const std::string& path) const;
  const CampaignScenario* scenarioEntryFor(const std::string& path) const { return findScenario(path); }
  // The folder without its trailing and leading "/", "scenarios/" and "campaign-", in that order:
  // "scenarios/campaign-east/" gives "east".
  std::string shortName() const;

private:
  void readScenarios(const rapidjson::Value& scenarios);
  void refuse(const std::string& why);

  std::string dir_;
  std::string window_;
  std::string nextWindow_;
  std::string victoryWindow_;
  std::string uid_;
  std::string title_;
  std::string description_;
  std::string coreForceName_;
  std::string malformation_;
  const SideSpec* primaryHumanSide_ = nullptr;
  const SideSpec* primaryAISide_ = nullptr;
  bool unordered_ = false;
  bool tutorial_ = false;
  bool hasOptionalForces_ = false;
  std::vector<CampaignScenario> scenarios_;
};

} // namespace staticmodel
