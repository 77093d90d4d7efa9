// The mod's campaigns (mod.json "campaigns") in file order, looked up by window, scenario path and
// uid. Built once with the mod; owns its campaigns.
#pragma once

#include "game/staticmodel/Campaign.h"

#include <rapidjson/fwd.h>

#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

namespace staticmodel
{

class SideSpecList;

class CampaignList
{
public:
  // Reads the "campaigns" value; anything but an array gives an empty list with a warning.
  CampaignList(const rapidjson::Value& campaigns, const SideSpecList& sides);
  // An empty list.
  CampaignList() = default;

  CampaignList(const CampaignList&) = delete;
  CampaignList& operator=(const CampaignList&) = delete;

  const Campaign* findByWindow(const std::string& window) const;
  // The first campaign that lists a scenario with this state path ("data/" + dir + state +
  // ".json", exact comparison); index receives the scenario's index in it. Null, with index
  // untouched, when no campaign lists it.
  const Campaign* findCampaignForScenario(const std::string& path, int32_t& index) const;
  // Likewise, but the scenario entry must also have this human side.
  const Campaign* findCampaignForScenarioAndSide(const std::string& path, int32_t humanSide,
                                                 int32_t& index) const;
  const Campaign* findByUid(const std::string& uid) const;
  // Appends every campaign in file order.
  void appendAll(std::vector<const Campaign*>& out) const;
  const Campaign* first() const { return first_; }
  // The campaign after the given one in file order; null for the last one or one not listed.
  const Campaign* next(const Campaign* campaign) const;

private:
  const Campaign* first_ = nullptr;
  std::unordered_map<std::string, const Campaign*> byWindow_;
  std::vector<std::unique_ptr<Campaign>> campaigns_;
};

} // namespace staticmodel
