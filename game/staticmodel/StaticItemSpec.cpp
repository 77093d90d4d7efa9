/*
 * Builds the description of a fixed map object from its JSON file the first time its name is asked
 * for, and answers later requests from a cache. A request passes the cache, the name check, the
 * file read and the object check in that order, and a failure in one of these returns null without
 * storing anything. Single bad members are milder: a flag that cannot be read counts as false, and
 * an unknown terrain is logged and replaced by None. The manager owns the specs and hands out
 * plain pointers.
 */
#include "game/staticmodel/StaticItemSpec.h"

#include "game/core/log/Logger.h"
#include "game/staticmodel/SafeName.h"
#include "game/utils/JsonFile.h"
#include "game/utils/JsonValueReaders.h"

#include <rapidjson/document.h>

#include <cstdlib>
#include <utility>

namespace staticmodel
{

StaticItemSpec::StaticItemSpec(bool topAnimated, bool midAnimated, bool baseAnimated,
                               int32_t topAnimationDelay, int32_t midAnimationDelay,
                               int32_t baseAnimationDelay, std::string name, std::string topTileQualifiedName,
                               std::string midTileQualifiedName, std::string baseTileQualifiedName,
                               SecondaryHexTerrainType secondaryHexTerrainType)
    : topAnimated_(topAnimated), midAnimated_(midAnimated), baseAnimated_(baseAnimated),
      topAnimationDelay_(topAnimationDelay), midAnimationDelay_(midAnimationDelay),
      baseAnimationDelay_(baseAnimationDelay), name_(std::move(name)),
      topTileQualifiedName_(std::move(topTileQualifiedName)),
      midTileQualifiedName_(std::move(midTileQualifiedName)),
      baseTileQualifiedName_(std::move(baseTileQualifiedName)),
      secondaryHexTerrainType_(secondaryHexTerrainType)
{
}

namespace
{

// A boolean as it is, or a string that reads as the decimal integer 1 ("1", "01", " +1x").
bool readAnimatedFlag(const rapidjson::Value& document, const char* key)
{
  const auto member = document.FindMember(key);
  if (member == document.MemberEnd())
  {
    return false;
  }
  if (member->value.IsBool())
  {
    return member->value.GetBool();
  }
  if (member->value.IsString())
  {
    // strtol skips leading spaces and stops at the first character that is not a digit, so "1x"
    // counts as set, while "10" and "true" (which reads as 0) do not.
    return std::strtol(member->value.GetString(), nullptr, 10) == 1;
  }
  return false;
}

} // namespace

const StaticItemSpec* StaticItemSpecManager::spec(const std::string& name)
{
  // The cache can be asked before the name is checked, because only names that passed the check
  // are ever stored.
  const auto cached = specs_.find(name);
  if (cached != specs_.end())
  {
    return cached->second.get();
  }
  // Item names come from scenario maps and become a file name here.
  if (!acceptPlainResourceName(name, "static item"))
  {
    return nullptr;
  }
  rapidjson::Document document;
  if (!z2d::utils::readJsonResource(document, "data/static-item-specs/" + name + ".json",
                                    "StaticItemSpecManager"))
  {
    return nullptr;
  }
  // The member lookups below need an object; a file may be valid JSON and still hold an array or a
  // number.
  if (!document.IsObject())
  {
    logger_log(LOG_LEVEL_WARNING, "StaticItemSpecManager: '%s' does not hold a JSON object", name.c_str());
    return nullptr;
  }
  using namespace z2d::utils;
  // This value stays when the member is absent, which is normal and not logged, and when its text
  // names no terrain.
  auto terrain = SecondaryHexTerrainType::None;
  const auto terrainMember = document.FindMember("secondary-hex-terrain-type");
  if (terrainMember != document.MemberEnd())
  {
    // The placeholder text matches no terrain name, so a value of the wrong type takes the same
    // warning path as a misspelt name.
    const std::string text =
        terrainMember->value.IsString() ? terrainMember->value.GetString() : "(not a string)";
    const auto parsed = parseSecondaryHexTerrainType(text);
    if (parsed)
    {
      terrain = *parsed;
    }
    else
    {
      logger_log(LOG_LEVEL_WARNING, "Invalid secondary-hex-terrain-type value in %s: %s", name.c_str(),
                 text.c_str());
    }
  }
  auto spec = std::make_unique<StaticItemSpec>(
      readAnimatedFlag(document, "top-animated"), readAnimatedFlag(document, "mid-animated"),
      readAnimatedFlag(document, "base-animated"), getJsonInt(document, "top-animation-delay", 0),
      getJsonInt(document, "mid-animation-delay", 0), getJsonInt(document, "base-animation-delay", 0), name,
      getJsonString(document, "top-tile-qualified-name"), getJsonString(document, "mid-tile-qualified-name"),
      getJsonString(document, "base-tile-qualified-name"), terrain);
  // Reached only when the cache had no such name, so the insertion takes place. The object lives
  // on the heap and entries are never erased, so the pointer stays valid as the map grows.
  return specs_.emplace(name, std::move(spec)).first->second.get();
}

} // namespace staticmodel
