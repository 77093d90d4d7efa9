// Which statistics the weapon and unit panels show and how (mod.json "weaponStatTypes" and
// "unitStatTypes"); built with the mod.
#pragma once

#include "game/staticmodel/StatType.h"

#include <rapidjson/fwd.h>

#include <vector>

namespace staticmodel
{

class StatTypeLists
{
public:
  // Empty lists.
  StatTypeLists() = default;
  // Each argument is the mod.json value of its key, or null when the key is absent; a value that
  // is not an array leaves its list empty.
  StatTypeLists(const rapidjson::Value* weaponStatTypes, const rapidjson::Value* unitStatTypes);

  std::vector<StatTypeEntry> weaponStatTypes() const { return weapon_; }
  std::vector<StatTypeEntry> unitStatTypes() const { return unit_; }

private:
  std::vector<StatTypeEntry> weapon_;
  std::vector<StatTypeEntry> unit_;
};

} // namespace staticmodel
