/*
 * Reads one destroyed-units achievement from JSON in two separate steps. elementProblem describes
 * the first fault it finds in an element, or returns an empty string; the constructor reports
 * nothing and leaves out what it cannot read. A caller that wants errors noticed must therefore
 * call elementProblem before constructing.
 */
#include "game/staticmodel/BlueprintAchievement.h"

#include <rapidjson/document.h>

namespace staticmodel
{

BlueprintAchievement::BlueprintAchievement(const rapidjson::Value& element)
{
  if (!element.IsObject())
  {
    return;
  }
  const auto blueprint = element.FindMember("blueprint");
  if (blueprint != element.MemberEnd() && blueprint->value.IsString())
  {
    blueprint_ = blueprint->value.GetString();
  }
  const auto stem = element.FindMember("storeName");
  if (stem != element.MemberEnd() && stem->value.IsString())
  {
    idStem_ = stem->value.GetString();
  }
  const auto thresholds = element.FindMember("thresholds");
  if (thresholds == element.MemberEnd() || !thresholds->value.IsArray())
  {
    return;
  }
  for (const rapidjson::Value& value : thresholds->value.GetArray())
  {
    // Other values are skipped one by one: [10, 2.5, 20] gives 10 and 20 here, whereas
    // elementProblem objects to the 2.5.
    if (value.IsInt())
    {
      thresholds_.push_back(value.GetInt());
    }
  }
}

std::string BlueprintAchievement::elementProblem(const rapidjson::Value& element)
{
  if (!element.IsObject())
  {
    return "is not an object";
  }
  // A missing member and one of the wrong type give the same message, and blueprint is named first
  // if both are bad.
  for (const char* key : {"blueprint", "storeName"})
  {
    const auto member = element.FindMember(key);
    if (member == element.MemberEnd() || !member->value.IsString())
    {
      return std::string("lacks the string '") + key + "'";
    }
  }
  const auto thresholds = element.FindMember("thresholds");
  if (thresholds == element.MemberEnd())
  {
    return "lacks 'thresholds'";
  }
  if (thresholds->value.IsArray())
  {
    for (const rapidjson::Value& value : thresholds->value.GetArray())
    {
      // IsInt holds only for numbers written without fraction or exponent within 32 bits.
      if (!value.IsInt())
      {
        return "has a threshold that is not a 32-bit integer";
      }
    }
  }
  return std::string();
}

} // namespace staticmodel
