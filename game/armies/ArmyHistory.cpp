/*
 * Loads and saves a map from scenario key to force list, as a JSON object whose member "h" holds
 * one list per key. The constructor fills the map, set and slot change it in memory only, and
 * write puts the whole map on disk in the shape the constructor reads.
 */
#include "game/armies/ArmyHistory.h"

#include "engine/foundation/JsonNesting.h"
#include "game/core/log/Logger.h"
#include "game/utils/Paths.h"

#include <rapidjson/document.h>

#include <filesystem>
#include <system_error>
#include <utility>

namespace armies
{

ArmyHistory::ArmyHistory(const std::string& path, components::BlueprintManager& blueprints)
{
  // A history begun in the game (a campaign's first victory) reads no file.
  if (path.empty())
  {
    return;
  }
  // A campaign's first battle finds no history yet: a missing file is an empty history, not a damaged
  // one. A file that is there but does not read is still reported.
  std::error_code error;
  // This overload reports failure through the error code instead of throwing, so a path that
  // cannot be examined also counts as missing.
  if (!std::filesystem::exists(path, error))
  {
    return;
  }
  const std::string text = z2d::utils::readTextFile(path);
  rapidjson::Document document;
  const engine::JsonNestingResult parsed = engine::parseJsonDocument(document, text);
  if (parsed.tooDeep)
  {
    logger_log(LOG_LEVEL_WARNING, "ArmyHistory: Error parsing %s", engine::jsonNestingRefusal(path).c_str());
    return;
  }
  if (!parsed.ok())
  {
    logger_log(LOG_LEVEL_WARNING, "ArmyHistory: Error parsing '%s': %u", path.c_str(),
               static_cast<unsigned>(parsed.parse.Code()));
    return;
  }
  if (!document.IsObject())
  {
    return;
  }
  const auto history = document.FindMember("h");
  if (history == document.MemberEnd() || !history->value.IsObject())
  {
    return;
  }
  for (const auto& member : history->value.GetObject())
  {
    // A key read twice keeps its first list.
    entries_.try_emplace(member.name.GetString(), readForceList(member.value, blueprints));
  }
}

ArmyHistory::~ArmyHistory() = default;

bool ArmyHistory::write(const std::string& path) const
{
  rapidjson::StringBuffer buffer;
  components::JsonWriter writer(buffer);
  writer.StartObject();
  writer.Key("h");
  writer.StartObject();
  for (const auto& [key, list] : entries_)
  {
    writer.Key(key.c_str(), static_cast<rapidjson::SizeType>(key.size()));
    writeForceList(*list, writer);
  }
  writer.EndObject();
  writer.EndObject();

  const std::filesystem::path folder = std::filesystem::path(path).parent_path();
  std::error_code error;
  // A bare file name such as "a.json" has an empty parent path, so there is no folder to make and
  // the error stays clear.
  if (!folder.empty())
  {
    std::filesystem::create_directories(folder, error);
  }
  if (error)
  {
    logger_log(LOG_LEVEL_WARNING, "ArmyHistory: cannot create the folder of '%s': %s", path.c_str(),
               error.message().c_str());
    return false;
  }
  return z2d::utils::writeFileAtomically(path, buffer.GetString());
}

void ArmyHistory::set(const std::string& scenarioKey, std::unique_ptr<ForceList> list)
{
  // Null is stored as an empty list, because write dereferences each entry.
  entries_[scenarioKey] = list != nullptr ? std::move(list) : std::make_unique<ForceList>();
}

ForceList& ArmyHistory::slot(const std::string& scenarioKey)
{
  // Indexing inserts a null pointer for a new key, which is filled at once. The returned reference
  // survives later insertions, but not a set on the same key.
  std::unique_ptr<ForceList>& list = entries_[scenarioKey];
  if (list == nullptr)
  {
    list = std::make_unique<ForceList>();
  }
  return *list;
}

const ForceList* ArmyHistory::entryFor(const std::string& scenarioKey) const
{
  const auto found = entries_.find(scenarioKey);
  return found != entries_.end() ? found->second.get() : nullptr;
}

std::string ArmyHistory::firstScenarioName() const
{
  // First means smallest key, not first played: after storing "b" and then "a" the result is "a".
  return entries_.empty() ? std::string() : entries_.begin()->first;
}

} // namespace armies
