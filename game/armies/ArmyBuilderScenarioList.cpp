/*
 * Reads the "scenario-types" array into entries it owns and hands out plain pointers to them. The
 * first request triggers the load and later ones reuse the result, but while no entry has been
 * accepted each request tries the file again. An absent file or a document of another shape leaves
 * the list empty, whereas a bad element costs only itself.
 */
#include "game/armies/ArmyBuilderScenarioList.h"

#include "game/staticmodel/SafeName.h"
#include "game/utils/JsonFile.h"
#include "game/utils/JsonMembers.h"
#include "game/utils/Paths.h"

#include <rapidjson/document.h>

namespace armies
{

using z2d::utils::jsonStringMember;

ArmyBuilderScenarioList::ArmyBuilderScenarioList(const staticmodel::DataPackList& dataPacks)
    : dataPacks_(dataPacks)
{
}

void ArmyBuilderScenarioList::scenarioTypes(std::vector<const ArmyBuilderScenarioType*>& out)
{
  if (types_.empty())
  {
    load();
  }
  for (const auto& type : types_)
  {
    // Appends without clearing out. The pointers last as long as this object, since each entry has
    // its own allocation and none is removed.
    out.push_back(type.get());
  }
}

void ArmyBuilderScenarioList::load()
{
  const std::string folder = z2d::utils::bundleDirectory() + "data/data-packs/";
  const std::string file = folder + "scenario-types.json";
  if (!z2d::utils::isDirectory(folder) || !z2d::utils::fileExists(file))
  {
    return;
  }
  rapidjson::Document document;
  if (!z2d::utils::readJsonFile(document, file, "ArmyBuilderScenarioList") || !document.IsObject())
  {
    return;
  }
  auto types = document.FindMember("scenario-types");
  if (types == document.MemberEnd() || !types->value.IsArray())
  {
    return;
  }
  for (const rapidjson::Value& element : types->value.GetArray())
  {
    if (!element.IsObject())
    {
      continue;
    }
    auto type = std::make_unique<ArmyBuilderScenarioType>();
    type->dir = jsonStringMember(element, "dir");
    type->title = jsonStringMember(element, "title");
    type->description = jsonStringMember(element, "description");
    // A folder and a title are required; an empty description is accepted.
    if (type->dir.empty() || type->title.empty())
    {
      continue;
    }
    // The folder name is joined into data-pack paths.
    if (!staticmodel::acceptPlainResourceName(type->dir, "scenario type folder"))
    {
      continue;
    }
    types_.push_back(std::move(type));
  }
}

} // namespace armies
