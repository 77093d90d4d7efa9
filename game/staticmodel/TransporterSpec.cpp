/*
 * Loads every transporter spec in one folder into a table when the manager is constructed, one
 * JSON file per spec, and afterwards answers lookups by name from that table without touching the
 * disk.
 */
#include "game/staticmodel/TransporterSpec.h"

#include "game/utils/JsonFile.h"
#include "game/utils/JsonValueReaders.h"
#include "game/utils/Paths.h"
#include "game/utils/Strings.h"

#include <rapidjson/document.h>

namespace staticmodel
{

TransporterSpecManager::TransporterSpecManager()
{
  specs_.max_load_factor(1.0f);
  static const std::string kSuffix = ".json";
  const std::string folder = z2d::utils::bundleDirectory() + "data/transporter-specs/";
  for (const auto& entry : z2d::utils::listDirectory(folder))
  {
    // The size test also drops a file called just ".json", which would otherwise be stored under
    // an empty name.
    if (entry.isDirectory || entry.name.size() <= kSuffix.size() ||
        !z2d::utils::endsWith(entry.name, kSuffix))
    {
      continue;
    }
    rapidjson::Document document;
    // A file that fails to read is left out and the loop goes on, so its name later finds nothing.
    if (!z2d::utils::readJsonResource(document, folder + entry.name, "TransporterSpecManager"))
    {
      continue;
    }
    using namespace z2d::utils;
    TransporterSpec spec;
    spec.capacity = getJsonInt(document, "capacity", 0);
    spec.contentsVisible = getJsonBool(document, "contents-visible", false);
    spec.forwardLoadingPoint = getJsonVector3F(document, "forward-loading-point");
    spec.aftLoadingPoint = getJsonVector3F(document, "aft-loading-point");
    spec.containedUnitsCanShoot = getJsonBool(document, "contained-units-can-shoot", false);
    spec.destroysContainedUnits = getJsonBool(document, "destroys-contained-units", false);
    spec.containedUnitsCannotLeave = getJsonBool(document, "contained-units-cannot-leave", false);
    spec.leaveMapOnUnload = getJsonBool(document, "leave-map-on-unload", false);
    // The key comes from the file name, not the JSON: "wagon.json" is stored as "wagon".
    spec.name = entry.name.substr(0, entry.name.size() - kSuffix.size());
    specs_[spec.name] = spec;
  }
}

const TransporterSpec* TransporterSpecManager::findSpec(const std::string& name) const
{
  const auto found = specs_.find(name);
  // The pointer refers to the entry inside specs_, so it must not outlive the manager; an unknown
  // name gives null.
  return found != specs_.end() ? &found->second : nullptr;
}

} // namespace staticmodel
