/*
 * Builds the mod's campaigns and finds them again by window, uid or scenario path. The vector owns
 * the campaigns in file order, while the window map and the first pointer only borrow from it.
 * Everything is filled in the constructor, so the pointers handed out last as long as the list.
 */
#include "game/staticmodel/CampaignList.h"

#include "game/core/log/Logger.h"

#include <rapidjson/document.h>

namespace staticmodel
{

CampaignList::CampaignList(const rapidjson::Value& campaigns, const SideSpecList& sides)
{
  if (!campaigns.IsArray())
  {
    logger_log(LOG_LEVEL_WARNING, "CampaignList is not an array.");
    return;
  }
  int index = 0;
  for (const rapidjson::Value& element : campaigns.GetArray())
  {
    // Taken before any skip, so the warnings name the position in the file.
    const int elementIndex = index++;
    if (!element.IsObject())
    {
      continue;
    }
    auto campaign = std::make_unique<Campaign>(element, sides);
    if (!campaign->malformation().empty())
    {
      logger_log(LOG_LEVEL_WARNING, "Campaign at index %d refused: %s", elementIndex,
                 campaign->malformation().c_str());
      continue;
    }
    // These are well formed but could not be opened or played: no folder, no menu window or no
    // scenarios.
    if (campaign->getDir().empty() || campaign->getWindow().empty() || campaign->scenarioCount() == 0)
    {
      logger_log(LOG_LEVEL_WARNING, "Invalid campaign at index %d in campaigns list", elementIndex);
      continue;
    }
    // While this is null nothing has been accepted, so the window map is empty and this campaign
    // cannot be dropped as a duplicate below.
    if (first_ == nullptr)
    {
      first_ = campaign.get();
    }
    if (byWindow_.count(campaign->getWindow()) != 0)
    {
      logger_log(LOG_LEVEL_WARNING, "More than one campaign definion for window '%s'",
                 campaign->getWindow().c_str());
      continue;
    }
    // The raw pointer is taken before the move. It stays valid because moving a unique_ptr does
    // not move the campaign.
    byWindow_.emplace(campaign->getWindow(), campaign.get());
    campaigns_.push_back(std::move(campaign));
  }
}

const Campaign* CampaignList::findByWindow(const std::string& window) const
{
  auto found = byWindow_.find(window);
  return found != byWindow_.end() ? found->second : nullptr;
}

const Campaign* CampaignList::findCampaignForScenario(const std::string& path, int32_t& index) const
{
  // File order: with unique scenario paths the answer is the same in any visiting order, and this
  // one does not depend on the hash map.
  for (const auto& campaign : campaigns_)
  {
    for (int32_t i = 0; i < campaign->scenarioCount(); ++i)
    {
      if (campaign->scenarioStatePathAt(i) == path)
      {
        index = i;
        return campaign.get();
      }
    }
  }
  return nullptr;
}

const Campaign* CampaignList::findCampaignForScenarioAndSide(const std::string& path, int32_t humanSide,
                                                             int32_t& index) const
{
  for (const auto& campaign : campaigns_)
  {
    for (int32_t i = 0; i < campaign->scenarioCount(); ++i)
    {
      // Tells apart entries that share a state file: if entry 0 has side 0 and entry 1 has side 1,
      // asking for side 1 gives index 1. The side is compared first, which saves building the path
      // for other entries.
      if (campaign->scenarioAt(i)->humanSide == humanSide && campaign->scenarioStatePathAt(i) == path)
      {
        index = i;
        return campaign.get();
      }
    }
  }
  return nullptr;
}

const Campaign* CampaignList::findByUid(const std::string& uid) const
{
  for (const auto& campaign : campaigns_)
  {
    // Uids are not checked for duplicates when the list is built; the first in file order wins.
    if (campaign->getUid() == uid)
    {
      return campaign.get();
    }
  }
  return nullptr;
}

void CampaignList::appendAll(std::vector<const Campaign*>& out) const
{
  for (const auto& campaign : campaigns_)
  {
    out.push_back(campaign.get());
  }
}

const Campaign* CampaignList::next(const Campaign* campaign) const
{
  // Written as i + 1 because size() - 1 would wrap around on an empty list.
  for (size_t i = 0; i + 1 < campaigns_.size(); ++i)
  {
    if (campaigns_[i].get() == campaign)
    {
      return campaigns_[i + 1].get();
    }
  }
  return nullptr;
}

} // namespace staticmodel
