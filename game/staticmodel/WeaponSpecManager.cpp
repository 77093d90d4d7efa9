/*
 * Finds weapon specs by name and builds those not yet in memory. A lookup turns away "none",
 * searches its map, and only then checks the name, reads the file, builds the spec and tests it.
 * Ranged and close views have separate maps, so a file wanted in both ways is read for each. The
 * maps hold the specs through unique_ptr, so returned pointers stay good while the maps grow.
 */
#include "game/staticmodel/WeaponSpecManager.h"

#include "game/staticmodel/SafeName.h"
#include "game/utils/JsonFile.h"
#include "game/utils/JsonValueReaders.h"
#include "game/utils/Paths.h"
#include "game/utils/Strings.h"

#include <rapidjson/document.h>

namespace staticmodel
{

namespace
{

constexpr const char* kReaderName = "WeaponSpecManager";

bool isNoWeapon(const std::string& name)
{
  return name == "none";
}

// Reads data/weapons/<name>.json; weapon names come from blueprints, orders and saved games, so a
// name that would lead out of the folder is refused.
bool readWeaponFile(const std::string& name, rapidjson::Document& document)
{
  // On a refused name && stops here, before a path is built from it.
  return acceptPlainResourceName(name, "weapon") &&
         z2d::utils::readJsonResource(document, "data/weapons/" + name + ".json", kReaderName);
}

} // namespace

WeaponSpecManager::WeaponSpecManager()
{
  ranged_.max_load_factor(1.0f);
  close_.max_load_factor(1.0f);
}

const RangedWeaponSpec* WeaponSpecManager::rangedWeaponSpec(const std::string& name)
{
  if (isNoWeapon(name))
  {
    return nullptr;
  }
  const auto cached = ranged_.find(name);
  return cached != ranged_.end() ? cached->second.get() : loadRangedWeaponSpec(name, false);
}

// Quiet matters only while loading; a spec stored by either ranged lookup is returned as it is.
const RangedWeaponSpec* WeaponSpecManager::rangedWeaponSpecQuiet(const std::string& name)
{
  if (isNoWeapon(name))
  {
    return nullptr;
  }
  const auto cached = ranged_.find(name);
  return cached != ranged_.end() ? cached->second.get() : loadRangedWeaponSpec(name, true);
}

// Does not search the map or test for "none" itself, so a direct call reads the file again even
// for a name already held.
const RangedWeaponSpec* WeaponSpecManager::loadRangedWeaponSpec(const std::string& name, bool quiet)
{
  rapidjson::Document document;
  if (!readWeaponFile(name, document))
  {
    return nullptr;
  }
  auto spec = std::make_unique<RangedWeaponSpec>(document, name, quiet);
  if (!spec->isValid())
  {
    return nullptr;
  }
  // A spec already handed out stays: callers keep its pointer for the whole run.
  return ranged_.emplace(name, std::move(spec)).first->second.get();
}

const CloseWeaponSpec* WeaponSpecManager::closeWeaponSpec(const std::string& name)
{
  if (isNoWeapon(name))
  {
    return nullptr;
  }
  const auto cached = close_.find(name);
  if (cached != close_.end())
  {
    return cached->second.get();
  }
  rapidjson::Document document;
  if (!readWeaponFile(name, document))
  {
    return nullptr;
  }
  auto spec =
      std::make_unique<CloseWeaponSpec>(document, name, z2d::utils::getJsonString(document, "buttonimage"),
                                        z2d::utils::getJsonString(document, "displayname"));
  // This can be asked only once the spec is built; a rejected one is destroyed on return.
  if (!spec->isCloseCombat())
  {
    return nullptr;
  }
  return close_.emplace(name, std::move(spec)).first->second.get();
}

std::vector<std::string> WeaponSpecManager::weaponNames() const
{
  std::vector<std::string> names;
  for (const auto& entry : z2d::utils::listDirectory(z2d::utils::bundleDirectory() + "data/weapons/"))
  {
    // Six characters are the least that leave a name before the five of ".json".
    if (!entry.isDirectory && entry.name.size() >= 6 && entry.name[0] != '.' &&
        z2d::utils::endsWith(entry.name, ".json"))
    {
      // For "bow.json", 8 - 5 keeps the 3 characters "bow", the form the lookups expect.
      names.push_back(entry.name.substr(0, entry.name.size() - 5));
    }
  }
  return names;
}

} // namespace staticmodel
