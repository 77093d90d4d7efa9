/*
 * Reads one campaign from JSON and answers questions about its scenarios and their file paths. The
 * constructor does all the reading; instead of throwing, it records the first problem through
 * refuse and carries on, so a malformed campaign still exists and its owner has to check
 * malformation before using it. Some faults do not refuse the campaign but only leave a field
 * empty or drop a scenario. Pointers to scenarios lead into a vector that is filled only during
 * construction, so they last as long as the campaign stays in place.
 */
#include "game/staticmodel/Campaign.h"

#include "game/core/log/Logger.h"
#include "game/staticmodel/RelativePath.h"
#include "game/staticmodel/SideSpecList.h"
#include "game/utils/InternedString.h"
#include "game/utils/JsonMembers.h"

#include <rapidjson/document.h>

#include <string_view>

namespace staticmodel
{

namespace
{

// The object must be a JSON object, and the result points into the document, so it must not
// outlive it.
const rapidjson::Value* memberOf(const rapidjson::Value& object, const char* name)
{
  const auto found = object.FindMember(name);
  return found != object.MemberEnd() ? &found->value : nullptr;
}

// The value must be a string. Passing the length keeps text after an embedded zero character.
std::string textOf(const rapidjson::Value& value)
{
  return std::string(value.GetString(), value.GetStringLength());
}

// The string value of a key that may be left out: false when it is present with another type.
bool readOptionalString(const rapidjson::Value& object, const char* name, std::string& into)
{
  const rapidjson::Value* value = memberOf(object, name);
  if (value == nullptr)
  {
    return true;
  }
  if (!value->IsString())
  {
    return false;
  }
  into = textOf(*value);
  return true;
}

} // namespace

Campaign::Campaign(const rapidjson::Value& object, const SideSpecList& sides)
{
  if (!object.IsObject())
  {
    refuse("not an object");
    return;
  }
  // The window and folder keys tolerate another type: the field stays empty, and the campaign list
  // refuses a campaign without a folder or a menu window.
  dir_ = z2d::utils::jsonStringMember(object, "dir");
  window_ = z2d::utils::jsonStringMember(object, "window");
  nextWindow_ = z2d::utils::jsonStringMember(object, "nextWindow");
  victoryWindow_ = z2d::utils::jsonStringMember(object, "victoryWindow");
  // The folder becomes part of every scenario's file path.
  if (!acceptSafeRelativePath(dir_, "campaign folder"))
  {
    dir_.clear();
  }
  const rapidjson::Value* uid = memberOf(object, "uid");
  if (uid == nullptr || !uid->IsString())
  {
    refuse("\"uid\" must be a string");
  }
  else
  {
    uid_ = textOf(*uid);
  }
  // Another type is ignored here and leaves the flag false, while a wrong type for "unordered"
  // below refuses the campaign.
  const rapidjson::Value* tutorial = memberOf(object, "tutorial");
  if (tutorial != nullptr && tutorial->IsBool())
  {
    tutorial_ = tutorial->GetBool();
  }
  if (const rapidjson::Value* scenarios = memberOf(object, "scenarios"); scenarios != nullptr)
  {
    readScenarios(*scenarios);
  }
  if (const rapidjson::Value* unordered = memberOf(object, "unordered"); unordered != nullptr)
  {
    if (unordered->IsBool())
    {
      unordered_ = unordered->GetBool();
    }
    else
    {
      refuse("\"unordered\" must be a boolean");
    }
  }
  if (!readOptionalString(object, "title", title_))
  {
    refuse("\"title\" must be a string");
  }
  // Needs uid_, so it has to come after the uid has been read.
  if (title_.empty())
  {
    title_ = "Campaign " + uid_;
  }
  if (!readOptionalString(object, "desc", description_))
  {
    refuse("\"desc\" must be a string");
  }
  if (!readOptionalString(object, "coreForceName", coreForceName_))
  {
    refuse("\"coreForceName\" must be a string");
  }
  std::string humanCode;
  std::string aiCode;
  if (!readOptionalString(object, "primaryHumanSide", humanCode) ||
      !readOptionalString(object, "primaryAISide", aiCode))
  {
    refuse("the primary sides must be side codes");
  }
  // An empty code means no side was named, so no lookup is made.
  primaryHumanSide_ = humanCode.empty() ? nullptr : sides.getSideSpec(humanCode);
  primaryAISide_ = aiCode.empty() ? nullptr : sides.getSideSpec(aiCode);
}

void Campaign::refuse(const std::string& why)
{
  // The first reason wins; later problems do not overwrite it.
  if (malformation_.empty())
  {
    malformation_ = why;
  }
}

void Campaign::readScenarios(const rapidjson::Value& scenarios)
{
  if (!scenarios.IsArray())
  {
    // Leaves the campaign without scenarios, which the campaign list turns down.
    return;
  }
  uint64_t position = 0;
  for (const rapidjson::Value& element : scenarios.GetArray())
  {
    // Counted before any skip: if element 1 of three is dropped, scenarioAt(1) returns the entry
    // whose position is 2.
    const uint64_t index = position++;
    // An element lacking either key is passed over silently, whereas a key with a wrong value
    // refuses the whole campaign.
    if (!element.IsObject() || !element.HasMember("state") || !element.HasMember("humanside"))
    {
      continue;
    }
    const rapidjson::Value& state = element["state"];
    const rapidjson::Value& humanSide = element["humanside"];
    // The upper bound keeps the cast below in range: 3000000000 is a valid unsigned value but does
    // not fit int32_t.
    if (!state.IsString() || !humanSide.IsUint() || humanSide.GetUint() > INT32_MAX)
    {
      refuse("scenario " + std::to_string(index) + " needs a string \"state\" and an unsigned \"humanside\"");
      continue;
    }
    CampaignScenario scenario;
    scenario.state = textOf(state);
    if (!acceptSafeRelativePath(scenario.state, "campaign scenario state"))
    {
      // Drops this scenario only; the campaign is not refused for it.
      continue;
    }
    scenario.humanSide = static_cast<int32_t>(humanSide.GetUint());
    scenario.position = index;
    if (const rapidjson::Value* preview = memberOf(element, "preview"); preview != nullptr)
    {
      if (preview->IsString())
      {
        scenario.preview = z2d::utils::InternedString::internString(textOf(*preview));
      }
      else
      {
        refuse("the preview of scenario " + std::to_string(index) + " must be a string");
      }
    }
    const rapidjson::Value* optional = memberOf(element, "optionalForces");
    if (optional != nullptr && optional->IsArray())
    {
      for (const rapidjson::Value& force : optional->GetArray())
      {
        if (!force.IsString())
        {
          refuse("the optional forces of scenario " + std::to_string(index) + " must be names");
          continue;
        }
        scenario.optionalForces.push_back(textOf(force));
      }
      // An empty array does not set the flag, and one scenario with a named force is enough.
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
  // No separator is added between folder and state, so the folder has to bring its own "/":
  // "scenarios/campaign-east/" and "m1" give "data/scenarios/campaign-east/m1.json".
  return "data/" + dir_ + scenario.state + ".json";
}

const CampaignScenario* Campaign::findScenario(const std::string& path) const
{
  for (const CampaignScenario& scenario : scenarios_)
  {
    // The path is compared without "data/", so a result of scenarioStatePath finds nothing here.
    // With equal entries the first one wins.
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

std::string Campaign::shortName() const
{
  std::string name = dir_;
  if (name.ends_with('/'))
  {
    name.pop_back();
  }
  // Each prefix is tried once and in this order, so "/scenarios/campaign-east" shrinks to "east",
  // but "campaign-scenarios/x" keeps "scenarios/x".
  for (const std::string_view prefix :
       {std::string_view("/"), std::string_view("scenarios/"), std::string_view("campaign-")})
  {
    if (name.starts_with(prefix))
    {
      name.erase(0, prefix.size());
    }
  }
  return name;
}

} // namespace staticmodel
