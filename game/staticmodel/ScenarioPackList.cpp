/*
 * Turns the mod's JSON array of scenario packs into a list of owned pack objects and answers
 * lookups by index or by state path. A pack reads itself from its JSON object and notes in a flag
 * whether its required keys were good; the list's constructor then tests that flag and stores only
 * packs with a folder and at least one scenario. A lookup by path goes from the list through its
 * packs to their entries and rebuilds the full path of an entry for the comparison. Both lists are
 * filled only during construction, so the pointers handed out hold as long as the pack list does.
 */
#include "game/staticmodel/ScenarioPackList.h"

#include "game/core/log/Logger.h"
#include "game/staticmodel/RelativePath.h"
#include "game/utils/InternedString.h"

#include <rapidjson/document.h>

namespace staticmodel
{

namespace
{

// The string member, or nothing when it is missing or not a string.
bool readString(const rapidjson::Value& object, const char* key, std::string& out)
{
  auto member = object.FindMember(key);
  if (member == object.MemberEnd() || !member->value.IsString())
  {
    return false;
  }
  out.assign(member->value.GetString(), member->value.GetStringLength());
  return true;
}

} // namespace

ScenarioPack::ScenarioPack(const rapidjson::Value& pack)
{
  // FindMember() may only be called on a JSON object, so any other value ends here with the flag
  // cleared.
  if (!pack.IsObject())
  {
    wellFormed_ = false;
    return;
  }
  // "dir" and "uid" are required strings; the folder becomes part of every scenario's file path.
  if (!readString(pack, "dir", directory_) || !acceptSafeRelativePath(directory_, "scenario pack folder"))
  {
    // A folder that was read but refused must not stay behind, because statePath() builds file
    // paths from it.
    directory_.clear();
    wellFormed_ = false;
  }
  if (!readString(pack, "uid", uid_))
  {
    logger_log(LOG_LEVEL_WARNING, "Scenario pack '%s' has no string \"uid\"", directory_.c_str());
    wellFormed_ = false;
  }
  if (!readString(pack, "title", title_) || title_.empty())
  {
    // uid_ has to be read before this: a pack with the uid "x7" and no title is called "Pack x7".
    title_ = "Pack " + uid_;
  }
  auto so = pack.FindMember("so");
  // Only the unsigned integer 1 sets the flag; true, "1" and 1.0 leave it false.
  skipWhenStepping_ = so != pack.MemberEnd() && so->value.IsUint() && so->value.GetUint() == 1;

  auto scenarios = pack.FindMember("scenarios");
  if (scenarios == pack.MemberEnd() || !scenarios->value.IsArray())
  {
    // Such a pack still counts as well formed; the list drops it for having no scenarios.
    return;
  }
  uint32_t position = 0;
  for (const rapidjson::Value& element : scenarios->value.GetArray())
  {
    // Counted before the checks: if the second of three elements is skipped, the stored entries 0
    // and 1 have the positions 0 and 2.
    const uint32_t index = position++;
    ScenarioPackEntry entry;
    if (!element.IsObject() || !readString(element, "state", entry.state))
    {
      continue;
    }
    auto humanSide = element.FindMember("humanside");
    if (humanSide == element.MemberEnd() || !humanSide->value.IsUint())
    {
      continue;
    }
    if (!acceptSafeRelativePath(entry.state, "scenario state"))
    {
      continue;
    }
    entry.humanSide = humanSide->value.GetUint();
    entry.position = index;
    std::string preview;
    if (readString(element, "preview", preview))
    {
      entry.preview = z2d::utils::InternedString::internString(preview);
    }
    scenarios_.push_back(std::move(entry));
  }
}

const ScenarioPackEntry* ScenarioPack::scenarioAt(uint32_t index) const
{
  return index < scenarios_.size() ? &scenarios_[index] : nullptr;
}

std::string ScenarioPack::statePath(const std::string& state) const
{
  // No separator is put between the two parts: "packs/a/" and "one" give "data/packs/a/one.json".
  return "data/" + directory_ + state + ".json";
}

const ScenarioPackEntry* ScenarioPack::findScenario(const std::string& path) const
{
  for (const ScenarioPackEntry& entry : scenarios_)
  {
    if (statePath(entry.state) == path)
    {
      return &entry;
    }
  }
  return nullptr;
}

ScenarioPackList::ScenarioPackList(const rapidjson::Value& packs)
{
  if (!packs.IsArray())
  {
    logger_log(LOG_LEVEL_WARNING, "ScenarioPackList is not an array.");
    return;
  }
  int index = 0;
  for (const rapidjson::Value& element : packs.GetArray())
  {
    // The warning below names the place in the JSON array, which runs ahead of the index in packs_
    // once an element has been dropped.
    const int elementIndex = index++;
    if (!element.IsObject())
    {
      continue;
    }
    auto pack = std::make_unique<ScenarioPack>(element);
    if (!pack->isWellFormed() || pack->directory().empty() || pack->scenarioCount() == 0)
    {
      logger_log(LOG_LEVEL_WARNING, "Invalid pack at index %d in packs list", elementIndex);
      continue;
    }
    packs_.push_back(std::move(pack));
  }
}

const ScenarioPack* ScenarioPackList::packAt(uint32_t index) const
{
  return index < packs_.size() ? packs_[index].get() : nullptr;
}

const ScenarioPack* ScenarioPackList::packOfScenario(const std::string& path) const
{
  for (const auto& pack : packs_)
  {
    if (pack->hasScenario(path))
    {
      return pack.get();
    }
  }
  return nullptr;
}

uint32_t ScenarioPackList::indexOf(const ScenarioPack* pack) const
{
  for (size_t i = 0; i < packs_.size(); ++i)
  {
    // Compares addresses, not contents. Stored pointers are never null, so a null argument ends in
    // the not-found value.
    if (packs_[i].get() == pack)
    {
      return static_cast<uint32_t>(i);
    }
  }
  return 0xFFFFFFFFu;
}

} // namespace staticmodel
