#include "game/staticmodel/Campaign.h"

#include "game/core/log/Logger.h"
#include "game/staticmodel/RelativePath.h"
#include "game/utils/JsonMembers.h"

#include <rapidjson/document.h>

namespace staticmodel
{

using z2d::utils::jsonStringMember;

Campaign::Campaign(const rapidjson::Value& object, const SideSpecList& /*sides*/)
{
  if (!object.IsObject())
  {
    return;
  }
  dir_ = jsonStringMember(object, "dir");
  window_ = jsonStringMember(object, "window");
  uid_ = jsonStringMember(object, "uid");
  coreForceName_ = jsonStringMember(object, "coreForceName");
  const auto tutorial = object.FindMember("tutorial");
  if (tutorial != object.MemberEnd() && tutorial->value.IsBool())
  {
    tutorial_ = tutorial->value.GetBool();
  }
  // The folder becomes part of every scenario's file path.
  if (!acceptSafeRelativePath(dir_, "campaign folder"))
  {
    dir_.clear();
  }

  auto scenarios = object.FindMember("scenarios");
  if (scenarios == object.MemberEnd() || !scenarios->value.IsArray())
  {
    return;
  }
  uint64_t position = 0;
  for (const rapidjson::Value& element : scenarios->value.GetArray())
  {
    const uint64_t index = position++;
    if (!element.IsObject() || !element.HasMember("state") || !element.HasMember("humanside"))
    {
      continue;
    }
    const rapidjson::Value& state = element["state"];
    const rapidjson::Value& humanSide = element["humanside"];
    if (!state.IsString() || !humanSide.IsUint() || humanSide.GetUint() > INT32_MAX)
    {
      logger_log(LOG_LEVEL_WARNING,
                 "Campaign '%s': scenario %d needs a string \"state\" and an unsigned \"humanside\"",
                 window_.c_str(), static_cast<int>(index));
      continue;
    }
    CampaignScenario scenario;
    scenario.state.assign(state.GetString(), state.GetStringLength());
    if (!acceptSafeRelativePath(scenario.state, "campaign scenario state"))
    {
      continue;
    }
    scenario.humanSide = static_cast<int32_t>(humanSide.GetUint());
    scenario.position = index;
    const auto optional = element.FindMember("optionalForces");
    if (optional != element.MemberEnd() && optional->value.IsArray())
    {
      for (const rapidjson::Value& force : optional->value.GetArray())
      {
        if (force.IsString())
        {
          scenario.optionalForces.emplace_back(force.GetString(), force.GetStringLength());
        }
      }
      hasOptionalForces_ = hasOptionalForces_ || !scenario.optionalForces.empty();
    }
    scenarios_.push_back(std::move(scenario));
  }
}

const CampaignScenario* Campaign::scenarioAt(int32_t index) const
{
  if (index < 0 || static_cast<size_t>(index) >= scenarios_.size())
  {
    return nullptr;
  }
  return &scenarios_[static_cast<size_t>(index)];
}

std::string Campaign::scenarioStatePath(const CampaignScenario& scenario) const
{
  return "data/" + dir_ + scenario.state + ".json";
}

const CampaignScenario* Campaign::scenarioEntryFor(const std::string& path) const
{
  for (const CampaignScenario& scenario : scenarios_)
  {
    if (dir_ + scenario.state + ".json" == path)
    {
      return &scenario;
    }
  }
  return nullptr;
}

std::string Campaign::scenarioStatePathAt(int32_t index) const
{
  const CampaignScenario* scenario = scenarioAt(index);
  return scenario != nullptr ? scenarioStatePath(*scenario) : std::string();
}

} // namespace staticmodel
