#include "game/armies/FixedArmy.h"

#include "game/components/Blueprint.h"
#include "game/components/BlueprintManager.h"
#include "game/core/log/Logger.h"
#include "game/staticmodel/SafeName.h"
#include "game/utils/InternedString.h"
#include "game/utils/JsonFile.h"

#include <rapidjson/document.h>

#include <algorithm>
#include <utility>

namespace armies
{

FixedArmy::FixedArmy(std::vector<FixedArmyEntry> entries, std::vector<UnitType> unitTypes)
    : entries_(std::move(entries)), unitTypes_(std::move(unitTypes))
{
}

const FixedArmyEntry* FixedArmy::entryAt(int32_t index) const
{
  if (index < 0 || index >= entryCount())
  {
    return nullptr;
  }
  return &entries_[static_cast<std::size_t>(index)];
}

const components::Blueprint* FixedArmy::unitTypeAt(int32_t index, int32_t& count) const
{
  if (index < 0 || index >= unitTypeCount())
  {
    return nullptr;
  }
  const UnitType& type = unitTypes_[static_cast<std::size_t>(index)];
  count = type.count;
  return entries_[type.firstEntry].blueprint;
}

FixedArmies::FixedArmies(components::BlueprintManager& blueprints) : blueprints_(blueprints)
{
}

const FixedArmy* FixedArmies::getFixedArmy(const std::string& name)
{
  if (auto cached = cache_.find(name); cached != cache_.end())
  {
    return cached->second.get();
  }
  if (!staticmodel::acceptPlainResourceName(name, "fixed army"))
  {
    return nullptr;
  }
  rapidjson::Document document;
  if (!z2d::utils::readJsonResource(document, "data/fixedarmies/" + name + ".json", "FixedArmies"))
  {
    return nullptr;
  }
  if (!document.IsObject() || !document.HasMember("entities") || !document["entities"].IsArray())
  {
    logger_log(LOG_LEVEL_WARNING, "FixedArmies: '%s' has no \"entities\" array", name.c_str());
    return nullptr;
  }

  std::vector<FixedArmyEntry> entries;
  std::vector<FixedArmy::UnitType> unitTypes;
  for (const rapidjson::Value& element : document["entities"].GetArray())
  {
    if (!element.IsObject() || !element.HasMember("blueprint") || !element.HasMember("place") ||
        !element["blueprint"].IsString() || !element["place"].IsString())
    {
      continue;
    }
    const components::Blueprint* blueprint = blueprints_.getBlueprint(element["blueprint"].GetString(), true);
    if (blueprint == nullptr)
    {
      continue;
    }
    const auto known = std::find_if(unitTypes.begin(), unitTypes.end(),
                                    [&](const FixedArmy::UnitType& type) {
                                      return entries[type.firstEntry].blueprint->name() == blueprint->name();
                                    });
    if (known != unitTypes.end())
    {
      ++known->count;
    }
    else
    {
      unitTypes.push_back(FixedArmy::UnitType{entries.size(), 1});
    }
    entries.push_back(
        FixedArmyEntry{z2d::utils::InternedString::internString(element["place"].GetString()), blueprint});
  }
  std::stable_sort(unitTypes.begin(), unitTypes.end(),
                   [](const FixedArmy::UnitType& a, const FixedArmy::UnitType& b)
                   { return a.firstEntry < b.firstEntry; });

  auto army = std::make_unique<FixedArmy>(std::move(entries), std::move(unitTypes));
  const FixedArmy* result = army.get();
  cache_.emplace(name, std::move(army));
  return result;
}

} // namespace armies
