// One achievement line of the mod for destroying computer-controlled units of one blueprint: the
// blueprint, the stem of the achievement ids and the kill counts at which an achievement is awarded.
#pragma once

#include <rapidjson/fwd.h>

#include <cstdint>
#include <string>
#include <vector>

namespace staticmodel
{

class BlueprintAchievement
{
public:
  // One element of "aiUnitsDestroyed"; validElement tells whether it may be read.
  explicit BlueprintAchievement(const rapidjson::Value& element);

  // Why the element is no record ("" when it is one): an object with "blueprint" and "storeName"
  // strings and "thresholds" whose array elements are 32-bit integers.
  static std::string elementProblem(const rapidjson::Value& element);

  const std::string& blueprint() const { return blueprint_; }
  const std::string& blueprintName() const { return blueprint_; }
  // The id stem followed by the number in decimal.
  std::string achievementId(int32_t number) const { return idStem_ + std::to_string(number); }
  std::string achievementName(int32_t threshold) const { return achievementId(threshold); }
  // In file order, as written (neither sorted nor freed of duplicates).
  const std::vector<int32_t>& thresholds() const { return thresholds_; }

private:
  std::string blueprint_;
  std::string idStem_;
  std::vector<int32_t> thresholds_;
};

// The name the scores give the same record.
using UnitsDestroyedAchievement = BlueprintAchievement;

} // namespace staticmodel
