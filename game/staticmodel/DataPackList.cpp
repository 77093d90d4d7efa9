/*
 * Scans the bundle's data-pack folder once, in the constructor, and answers later lookups from the
 * resulting vector. Scenario folders travel as "pack/folder" texts: listScenarioFolders produces
 * them, and packOf and scenarioFolder take them apart again. Names that become part of a path in
 * those calls are checked before use.
 */
#include "game/staticmodel/DataPackList.h"

#include "game/core/log/Logger.h"
#include "game/staticmodel/RelativePath.h"
#include "game/staticmodel/SafeName.h"
#include "game/utils/JsonFile.h"
#include "game/utils/Paths.h"

#include <rapidjson/document.h>

namespace staticmodel
{

namespace
{

// Gives an empty string for a missing or non-string member, so the caller can treat absent and
// empty alike. The value must be an object.
std::string nonEmptyString(const rapidjson::Value& object, const char* key)
{
  auto member = object.FindMember(key);
  if (member == object.MemberEnd() || !member->value.IsString())
  {
    return std::string();
  }
  return std::string(member->value.GetString(), member->value.GetStringLength());
}

// Parts of the wrong shape are skipped one by one, so a bad element does not cost its group.
// Scenario "s1" in group "g" is stored under "g/s1"; a repeated key keeps the last preview.
void readPreviews(const rapidjson::Value& document, std::map<std::string, std::string>& previews)
{
  if (!document.IsObject())
  {
    return;
  }
  auto scenarios = document.FindMember("scenarios");
  if (scenarios == document.MemberEnd() || !scenarios->value.IsObject())
  {
    return;
  }
  for (const auto& group : scenarios->value.GetObject())
  {
    if (!group.value.IsArray())
    {
      continue;
    }
    const std::string groupName(group.name.GetString(), group.name.GetStringLength());
    for (const rapidjson::Value& element : group.value.GetArray())
    {
      if (!element.IsObject())
      {
        continue;
      }
      const std::string scenario = nonEmptyString(element, "scenario");
      const std::string preview = nonEmptyString(element, "preview");
      if (!scenario.empty() && !preview.empty())
      {
        previews[groupName + "/" + scenario] = preview;
      }
    }
  }
}

} // namespace

DataPackList::DataPackList()
{
  const std::string folder = z2d::utils::bundleDirectory() + "data/data-packs/";
  for (const z2d::utils::DirectoryEntry& entry : z2d::utils::listDirectory(folder))
  {
    if (!entry.isDirectory || entry.name.empty() || entry.name.front() == '.')
    {
      continue;
    }
    DataPack pack;
    pack.name = entry.name;
    pack.path = folder + entry.name + "/";
    const std::string file = pack.path + "data-pack.json";
    // The presence of data-pack.json is what makes a folder a pack.
    if (!z2d::utils::fileExists(file))
    {
      continue;
    }
    rapidjson::Document document;
    // A file that cannot be read costs only the previews: the pack is still listed and its
    // scenarios can be found.
    if (z2d::utils::readJsonFile(document, file, "DataPackList"))
    {
      readPreviews(document, pack.previews);
    }
    packs_.push_back(std::move(pack));
  }
}

// The pointer leads into packs_, which only the constructor fills, so it holds while the list
// itself lives and is not assigned to.
const DataPack* DataPackList::packAt(uint32_t index) const
{
  return index < packs_.size() ? &packs_[index] : nullptr;
}

const DataPack* DataPackList::packNamed(const std::string& name) const
{
  for (const DataPack& pack : packs_)
  {
    if (pack.name == name)
    {
      return &pack;
    }
  }
  return nullptr;
}

// Appends to whatever the vector already holds. A refused sub-folder name leaves it untouched.
void DataPackList::listScenarioFolders(std::vector<std::string>& out, const std::string& subFolder) const
{
  if (!acceptPlainResourceName(subFolder, "scenario type folder"))
  {
    return;
  }
  for (const DataPack& pack : packs_)
  {
    const std::string folder = pack.path + "scenarios/" + subFolder + "/";
    if (!z2d::utils::isDirectory(folder))
    {
      continue;
    }
    for (const z2d::utils::DirectoryEntry& entry : z2d::utils::listDirectory(folder))
    {
      if (entry.isDirectory && !entry.name.empty() && entry.name.front() != '.')
      {
        out.push_back(pack.name + "/" + entry.name);
      }
    }
  }
}

// Only the first "/" splits the text, so "a/b/c" looks up "a". A text starting with "/" looks up
// the empty name, which the constructor never stores.
const DataPack* DataPackList::packOf(const std::string& packAndRest) const
{
  const size_t slash = packAndRest.find('/');
  return slash != std::string::npos ? packNamed(packAndRest.substr(0, slash)) : nullptr;
}

std::string DataPackList::scenarioFolder(const std::string& packAndRest, const std::string& subFolder) const
{
  // A pack found here also proves that the text has a "/", so the find below cannot fail. With
  // sub-folder "t", "a/m1" becomes the path of pack "a" plus "scenarios/t/m1/"; whether that
  // folder exists is not checked.
  const DataPack* pack = packOf(packAndRest);
  if (pack == nullptr)
  {
    return std::string();
  }
  // The rest and the scenario type come from saved choices and data: neither may leave the pack.
  const std::string rest = packAndRest.substr(packAndRest.find('/') + 1);
  if (!acceptSafeRelativePath(rest, "data-pack map folder") ||
      !acceptPlainResourceName(subFolder, "scenario type folder"))
  {
    return std::string();
  }
  return pack->path + "scenarios/" + subFolder + "/" + rest + "/";
}

} // namespace staticmodel
