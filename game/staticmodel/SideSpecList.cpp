/*
 * Loads side definitions from JSON files and hands out pointers to the cached objects. The
 * constructor lists the bundle's side folder and sends the file names through getSideSpec(), so
 * start-up and later lookups share one path: cache, name check, file read, code check, insert.
 * findByDisplayName() searches only what that path has cached and reads no file. The specs are
 * held by unique_ptr and never erased, so a returned pointer stays valid while the map grows.
 */
#include "game/staticmodel/SideSpecList.h"

#include "game/core/log/Logger.h"
#include "game/staticmodel/SafeName.h"
#include "game/utils/JsonFile.h"
#include "game/utils/JsonValueReaders.h"
#include "game/utils/Paths.h"
#include "game/utils/Strings.h"

#include <rapidjson/document.h>

#include <utility>

namespace staticmodel
{

namespace
{
const engine::ByteRGB kUntinted(255, 255, 255);
}

SideSpec::SideSpec(std::string code, std::string displayName, std::string collective,
                   std::string fallbackCode, engine::ByteRGB colour)
    : code_(std::move(code)), displayName_(std::move(displayName)), collective_(std::move(collective)),
      fallbackCode_(std::move(fallbackCode)), colour_(colour)
{
}

SideSpecList::SideSpecList()
{
  static const std::string kSuffix = ".json";
  for (const auto& entry : z2d::utils::listDirectory(z2d::utils::bundleDirectory() + "data/sides/"))
  {
    // The name must be longer than the suffix, or a file called just ".json" would be looked up
    // with an empty code.
    if (!entry.isDirectory && entry.name.size() > kSuffix.size() && z2d::utils::endsWith(entry.name, kSuffix))
    {
      // Called for its effect on the cache; the result is not needed. "abc.json" is looked up as
      // "abc".
      getSideSpec(entry.name.substr(0, entry.name.size() - kSuffix.size()));
    }
  }
}

const SideSpec* SideSpecList::getSideSpec(const std::string& code) const
{
  const auto cached = specs_.find(code);
  if (cached != specs_.end())
  {
    return cached->second.get();
  }
  // Codes come from scenarios, armies and saved games and become a file name here.
  if (!acceptPlainResourceName(code, "side"))
  {
    return nullptr;
  }
  rapidjson::Document document;
  if (!z2d::utils::readJsonResource(document, "data/sides/" + code + ".json", "SideSpecList"))
  {
    return nullptr;
  }
  const std::string fileCode = z2d::utils::getJsonString(document, "code");
  // Requiring the file to repeat its own name as the code keeps the map key and the spec's code()
  // equal.
  if (fileCode != code)
  {
    logger_log(LOG_LEVEL_WARNING, "side spec code mismatch '%s' '%s'", code.c_str(), fileCode.c_str());
    return nullptr;
  }
  auto spec = std::make_unique<SideSpec>(code, z2d::utils::getJsonString(document, "displayName"),
                                         z2d::utils::getJsonString(document, "collective"),
                                         z2d::utils::getJsonString(document, "fallbackCode"),
                                         z2d::utils::getJsonByteRGB(document, "colour", kUntinted));
  return specs_.emplace(code, std::move(spec)).first->second.get();
}

const SideSpec* SideSpecList::findByDisplayName(const std::string& displayName) const
{
  const SideSpec* found = nullptr;
  // The loop runs to the end, so when several sides share a display name the one visited last is
  // returned; an unordered_map promises no particular order.
  for (const auto& [code, spec] : specs_)
  {
    if (spec->displayName() == displayName)
    {
      found = spec.get();
    }
  }
  return found;
}

} // namespace staticmodel
