// Reads the weapon files data/weapons/<name>.json on first use and keeps their ranged and close
// views for the whole run; the name "none" means no weapon.
#pragma once

#include "game/staticmodel/CloseWeaponSpec.h"
#include "game/staticmodel/RangedWeaponSpec.h"

#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

namespace staticmodel
{

class WeaponSpecManager
{
public:
  WeaponSpecManager();
  WeaponSpecManager(const WeaponSpecManager&) = delete;
  WeaponSpecManager& operator=(const WeaponSpecManager&) = delete;

  // The ranged view, or null (for "none", a name that is not a plain file name, a file that
  // cannot be read, or an invalid spec). Only valid specs are kept; a failure is not remembered.
  const RangedWeaponSpec* rangedWeaponSpec(const std::string& name);
  // The same, but a first load does not log the reader's debug lines about "attacks": for names
  // that may well be close-combat weapons.
  const RangedWeaponSpec* rangedWeaponSpecQuiet(const std::string& name);
  // Reads and builds the ranged view, keeping it when valid.
  const RangedWeaponSpec* loadRangedWeaponSpec(const std::string& name, bool quiet);
  // The close-combat view, or null (also for a file without "closecombat": true, which is never
  // kept).
  const CloseWeaponSpec* closeWeaponSpec(const std::string& name);
  // The names of the weapon files of the bundle, in listing order.
  std::vector<std::string> weaponNames() const;

private:
  std::unordered_map<std::string, std::unique_ptr<RangedWeaponSpec>> ranged_;
  std::unordered_map<std::string, std::unique_ptr<CloseWeaponSpec>> close_;
};

} // namespace staticmodel
