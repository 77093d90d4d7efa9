/*
 * Fills two lists of panel lines from two JSON arrays, one for weapons and one for units. The
 * constructor checks that a value is present and is an array, then passes it to the reader for its
 * kind. Both readers keep the order of the array and skip elements that lack the needed strings,
 * so a list can be shorter than its source. Names become enumerators through the parse functions
 * of StatType.
 */
#include "game/staticmodel/StatTypeLists.h"

#include "game/core/log/Logger.h"
#include "game/utils/JsonMembers.h"

#include <rapidjson/document.h>

namespace staticmodel
{

using z2d::utils::findJsonMember;
using z2d::utils::isJsonString;

namespace
{

// The list must be an array, which the constructor has checked. Unusable elements are passed over
// without a message.
void readWeaponEntries(const rapidjson::Value& list, std::vector<StatTypeEntry>& out)
{
  for (const rapidjson::Value& element : list.GetArray())
  {
    if (!element.IsObject() || findJsonMember(element, "type") == nullptr)
    {
      continue;
    }
    const rapidjson::Value* type = findJsonMember(element, "type");
    const rapidjson::Value* displayType = findJsonMember(element, "displayType");
    if (!isJsonString(type) || !isJsonString(displayType))
    {
      continue;
    }
    const rapidjson::Value* close = findJsonMember(element, "close");
    StatTypeEntry entry;
    // An unknown name does not drop the line: the parse functions warn and give None or Text, and
    // the entry is still stored.
    entry.type = parseStatType(type->GetString());
    entry.displayType = parseStatDisplayType(displayType->GetString());
    // Only the JSON value true counts; 1 or "true" leaves the flag false.
    entry.close = close != nullptr && close->IsTrue();
    out.push_back(entry);
  }
}

// Walks by index, unlike the weapon reader, so that the warning can say which element was refused.
void readUnitEntries(const rapidjson::Value& list, std::vector<StatTypeEntry>& out)
{
  for (rapidjson::SizeType i = 0; i < list.Size(); ++i)
  {
    const rapidjson::Value& element = list[i];
    // An element with no "type" at all is skipped silently; the warning further down is for a
    // "type" that is not a string or an unusable "displayType".
    if (!element.IsObject() || findJsonMember(element, "type") == nullptr)
    {
      continue;
    }
    const rapidjson::Value* type = findJsonMember(element, "type");
    const rapidjson::Value* displayType = findJsonMember(element, "displayType");
    // Both names are needed to say what to show; an element without them is refused, not guessed.
    if (!isJsonString(type) || !isJsonString(displayType))
    {
      logger_log(LOG_LEVEL_WARNING, "unitStatTypes: element %u needs 'type' and 'displayType' as strings", i);
      continue;
    }
    StatTypeEntry entry;
    entry.type = parseStatType(type->GetString());
    entry.displayType = parseStatDisplayType(displayType->GetString());
    const rapidjson::Value* second = findJsonMember(element, "secondPosition");
    if (second != nullptr && second->IsObject())
    {
      const rapidjson::Value* hidden = findJsonMember(*second, "statHidden");
      const rapidjson::Value* position = findJsonMember(*second, "statPosition");
      // The pair is taken only when both names are strings; with just one of them, both fields
      // keep None.
      if (isJsonString(hidden) && isJsonString(position))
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
