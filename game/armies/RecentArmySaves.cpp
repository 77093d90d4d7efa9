#include "game/armies/RecentArmySaves.h"

#include "game/core/Config.h"
#include "game/core/log/Logger.h"
#include "game/utils/Strings.h"

#include <algorithm>

namespace armies
{

namespace
{
constexpr size_t MAX_PAIRS = 10;
}

RecentArmySaves::RecentArmySaves(core::Config& config) : config_(config)
{
  const std::string value = config_.getString(SETTING);
  if (value.empty())
  {
    return;
  }
  std::vector<std::string> fields;
  z2d::utils::splitString(fields, value, ':');
  for (size_t i = 0; i + 1 < fields.size(); i += 2)
  {
    pairs_.emplace_back(fields[i], fields[i + 1]);
  }
}

void RecentArmySaves::remember(const std::string& fileName, const std::string& campaignKey)
{
  // A ":" inside a field would split into other pairs when the setting is read back.
  if (fileName.find(':') != std::string::npos || campaignKey.find(':') != std::string::npos)
  {
    logger_log(LOG_LEVEL_WARNING, "Recent army saves: cannot keep '%s' for '%s'", fileName.c_str(),
               campaignKey.c_str());
    return;
  }
  if (fileName != "autosave.json")
  {
    std::erase_if(pairs_, [&](const auto& pair) { return pair.second == campaignKey; });
  }
  pairs_.emplace_back(fileName, campaignKey);
  if (pairs_.size() >= MAX_PAIRS)
  {
    pairs_.erase(pairs_.begin());
  }
  std::string value;
  for (const auto& [file, campaign] : pairs_)
  {
    if (!value.empty())
    {
      value += ':';
    }
    value += file + ':' + campaign;
  }
  config_.setString(SETTING, value);
}

std::string RecentArmySaves::latestFor(const std::string& campaignKey) const
{
  const auto newest = std::find_if(pairs_.rbegin(), pairs_.rend(),
                                   [&](const auto& pair) { return pair.second == campaignKey; });
  return newest == pairs_.rend() ? std::string() : newest->first;
}

} // namespace armies
