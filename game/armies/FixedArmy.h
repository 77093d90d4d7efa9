// Ready-made forces read from data/fixedarmies/<name>.json: a list of blueprints, each with the place
// tag that travels with the unit; a campaign's core force and the support forces of its battles.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

namespace components
{
class Blueprint;
class BlueprintManager;
} // namespace components

namespace z2d::utils
{
class InternedString;
}

namespace armies
{

struct FixedArmyEntry
{
  const z2d::utils::InternedString* place = nullptr;
  // Not owned; lives in the blueprint manager.
  const components::Blueprint* blueprint = nullptr;
};

class FixedArmy
{
public:
  struct UnitType
  {
    // Index of the type's first entry.
    uint64_t firstEntry = 0;
    int32_t count = 0;
  };

  FixedArmy(std::vector<FixedArmyEntry> entries, std::vector<UnitType> unitTypes);

  int32_t entryCount() const { return static_cast<int32_t>(entries_.size()); }
  // Null when the index is negative or not below entryCount().
  const FixedArmyEntry* entryAt(int32_t index) const;
  int32_t unitTypeCount() const { return static_cast<int32_t>(unitTypes_.size()); }
  // The blueprint of the type's first entry, writing its count; null (count untouched) when the index
  // is negative or not below unitTypeCount().
  const components::Blueprint* unitTypeAt(int32_t index, int32_t& count) const;

private:
  std::vector<FixedArmyEntry> entries_;
  // In order of first appearance.
  std::vector<UnitType> unitTypes_;
};

// Fixed armies by name, read on first use; a file that could not be read is tried again next time.
class FixedArmies
{
public:
  explicit FixedArmies(components::BlueprintManager& blueprints);
  FixedArmies(const FixedArmies&) = delete;
  FixedArmies& operator=(const FixedArmies&) = delete;

  // The fixed army, or null when its file is missing, unparsable, has no "entities" array or the name
  // is not a plain file name.
  const FixedArmy* getFixedArmy(const std::string& name);

private:
  components::BlueprintManager& blueprints_;
  std::unordered_map<std::string, std::unique_ptr<FixedArmy>> cache_;
};

} // namespace armies
