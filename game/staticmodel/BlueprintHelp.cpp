/*
 * Looks up the extra display texts of a blueprint, filling a map from a JSON file on the first
 * lookup. The map is keyed by the address of the interned name, so callers must pass the interned
 * string itself. Entries are written only during that one load, so a pointer from find stays good
 * as long as this object lives.
 */
#include "game/staticmodel/BlueprintHelp.h"

#include "engine/foundation/FileUtils.h"
#include "game/core/log/Logger.h"
#include "game/utils/InternedString.h"
#include "game/utils/JsonFile.h"
#include "game/utils/Paths.h"

#include <rapidjson/document.h>

namespace staticmodel
{

namespace
{

const char* const helpFile = "data/documentation/blueprinthelp.json";

const z2d::utils::InternedString* internedMember(const rapidjson::Value& object, const char* key,
                                                 const std::string& blueprint)
{
  auto member = object.FindMember(key);
  if (member == object.MemberEnd())
  {
    // A key left out is normal and stays silent; only a value of another type is worth a warning.
    return nullptr;
  }
  if (!member->value.IsString())
  {
    logger_log(LOG_LEVEL_WARNING, "BlueprintHelp: '%s' of '%s' is not a string", key, blueprint.c_str());
    return nullptr;
  }
  return z2d::utils::InternedString::internString(
      std::string(member->value.GetString(), member->value.GetStringLength()));
}

} // namespace

const BlueprintHelp::BlueprintHelpEntry* BlueprintHelp::find(const z2d::utils::InternedString* blueprintName)
{
  load();
  auto found = entries_.find(blueprintName);
  return found != entries_.end() ? found->second.get() : nullptr;
}

void BlueprintHelp::load()
{
  if (loaded_)
  {
    return;
  }
  // Set before the reading starts, so a missing or unreadable file is not tried again on each
  // lookup.
  loaded_ = true;
  engine::FileUtils* files = engine::FileUtils::shared();
  if (files == nullptr)
  {
    return;
  }
  // The file is optional: looking for it must not raise a missing-file notice.
  const bool notices = files->readMissingFileNotice();
  files->assignMissingFileNotice(false);

  rapidjson::Document document;
  if (z2d::utils::fileExists(helpFile) && z2d::utils::readJsonResource(document, helpFile, "BlueprintHelp"))
  {
    if (!document.IsObject())
    {
      logger_log(LOG_LEVEL_WARNING, "BlueprintHelp: '%s' is not an object", helpFile);
    }
    else
    {
      for (const auto& member : document.GetObject())
      {
        const std::string blueprint(member.name.GetString(), member.name.GetStringLength());
        if (!member.value.IsObject())
        {
          logger_log(LOG_LEVEL_WARNING, "BlueprintHelp: entry '%s' is not an object", blueprint.c_str());
          continue;
        }
        auto entry = std::make_unique<BlueprintHelpEntry>();
        entry->nonSelectableName = internedMember(member.value, "nonSelectableName", blueprint);
        entry->helpText = internedMember(member.value, "helpText", blueprint);
        // A blueprint named twice keeps its last entry. An entry with both texts null is stored
        // too.
        entries_[z2d::utils::InternedString::internString(blueprint)] = std::move(entry);
      }
    }
  }
  // The setting belongs to the shared file utilities, so a return added between the switch and
  // this line would leave the notices off for other readers.
  files->assignMissingFileNotice(notices);
}

} // namespace staticmodel
