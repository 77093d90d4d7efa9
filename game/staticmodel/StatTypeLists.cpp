#include "game/staticmodel/StatTypeLists.h"

#include "game/core/log/Logger.h"

#include <rapidjson/document.h>

namespace staticmodel
{

namespace
{

const rapidjson::Value* member(const rapidjson::Value& object, const char* name)
{
  auto found = object.FindMember(name);
  return found == object.MemberEnd() ? nullptr : &found->value;
}

bool isString(const rapidjson::Value* value)
{
  return value != nullptr && value->IsString();
}

void readWeaponEntries(const rapidjson::Value& list, std::vector<StatTypeEntry>& out)
{
  for (const rapidjson::Value& element : list.GetArray())
  {
    if (!element.IsObject() || member(element, "type") == nullptr)
    {
      continue;
    }
    const rapidjson::Value* type = member(element, "type");
    const rapidjson::Value* displayType = member(element, "displayType");
    if (!isString(type) || !isString(displayType))
    {
      continue;
    }
    const rapidjson::Value* close = member(element, "close");
    StatTypeEntry entry;
    entry.type = parseStatType(type->GetString());
    entry.displayType = parseStatDisplayType(displayType->GetString());
    entry.close = close != nullptr && close->IsTrue();
    out.push_back(entry);
  }
}

void readUnitEntries(const rapidjson::Value& list, std::vector<StatTypeEntry>& out)
{
  for (rapidjson::SizeType i = 0; i < list.Size(); ++i)
  {
    const rapidjson::Value& element = list[i];
    if (!element.IsObject() || member(element, "type") == nullptr)
    {
      continue;
    }
    const rapidjson::Value* type = member(element, "type");
    const rapidjson::Value* displayType = member(element, "displayType");
    // Both names are needed to say what to show; an element without them is refused, not guessed.
    if (!isString(type) || !isString(displayType))
    {
      logger_log(LOG_LEVEL_WARNING, "unitStatTypes: element %u needs 'type' and 'displayType' as strings", i);
      continue;
    }
    StatTypeEntry entry;
    entry.type = parseStatType(type->GetString());
    entry.displayType = parseStatDisplayType(displayType->GetString());
    const rapidjson::Value* second = member(element, "secondPosition");
    if (second != nullptr && second->IsObject())
    {
      const rapidjson::Value* hidden = member(*second, "statHidden");
      const rapidjson::Value* position = member(*second, "statPosition");
      if (isString(hidden) && isString(position))
      {
        entry.statHidden = parseStatType(hidden->GetString());
        entry.statPosition = parseStatType(position->GetString());
      }
    }
    out.push_back(entry);
  }
}

} // namespace

StatTypeLists::StatTypeLists(const rapidjson::Value* weaponStatTypes, const rapidjson::Value* unitStatTypes)
{
  if (weaponStatTypes != nullptr && weaponStatTypes->IsArray())
  {
    readWeaponEntries(*weaponStatTypes, weapon_);
  }
  if (unitStatTypes != nullptr && unitStatTypes->IsArray())
  {
    readUnitEntries(*unitStatTypes, unit_);
  }
}

} // namespace staticmodel
