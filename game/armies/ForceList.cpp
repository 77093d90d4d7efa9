#include "game/armies/ForceList.h"

#include "game/armies/FixedArmy.h"
#include "game/components/AllegianceComponent.h"
#include "game/components/Blueprint.h"
#include "game/components/BlueprintManager.h"
#include "game/components/CoreForceComponent.h"
#include "game/components/HitPointsComponent.h"
#include "game/state/EntityManager.h"
#include "game/utils/InternedString.h"

#include <rapidjson/document.h>

namespace armies
{

namespace
{

// The hit points a carried unit starts with: its HitPoints "c", or 1 for a unit that has none.
int32_t carriedHitPoints(const components::Component* hitPoints)
{
  return hitPoints != nullptr
             ? static_cast<int32_t>(static_cast<const components::HitPointsComponent*>(hitPoints)->current)
             : 1;
}

} // namespace

std::unique_ptr<ForceList> readForceList(const rapidjson::Value& value,
                                         components::BlueprintManager& blueprints)
{
  auto list = std::make_unique<ForceList>();
  if (!value.IsObject())
  {
    return list;
  }
  const auto entries = value.FindMember("e");
  if (entries == value.MemberEnd() || !entries->value.IsArray())
  {
    return list;
  }
  for (const rapidjson::Value& element : entries->value.GetArray())
  {
    if (!element.IsObject() || !element.HasMember("b") || !element.HasMember("hp") ||
        !element["b"].IsString() || !element["hp"].IsInt())
    {
      continue;
    }
    ForceEntry entry;
    entry.blueprint = blueprints.getBlueprint(element["b"].GetString(), false);
    entry.hp = element["hp"].GetInt();
    const auto place = element.FindMember("p");
    if (place != element.MemberEnd() && place->value.IsString())
    {
      entry.place = z2d::utils::InternedString::internString(place->value.GetString());
    }
    if (entry.hp > 0 && entry.blueprint != nullptr)
    {
      list->push_back(entry);
    }
  }
  return list;
}

void writeForceList(const ForceList& list, components::JsonWriter& writer)
{
  writer.StartObject();
  writer.Key("e");
  writer.StartArray();
  for (const ForceEntry& entry : list)
  {
    writer.StartObject();
    writer.Key("b");
    const std::string& name = entry.blueprint != nullptr ? entry.blueprint->name() : std::string();
    writer.String(name.c_str(), static_cast<rapidjson::SizeType>(name.size()));
    writer.Key("hp");
    writer.Int(entry.hp);
    if (entry.place != nullptr)
    {
      writer.Key("p");
      writer.String(entry.place->cStr(), static_cast<rapidjson::SizeType>(entry.place->str().size()));
    }
    writer.EndObject();
  }
  writer.EndArray();
  writer.EndObject();
}

void forceListFromFixedArmy(ForceList& out, const FixedArmy& army)
{
  for (int32_t i = 0; i < army.entryCount(); ++i)
  {
    const FixedArmyEntry* entry = army.entryAt(i);
    out.push_back(ForceEntry{entry->blueprint,
                             carriedHitPoints(entry->blueprint->component(components::HitPoints)),
                             entry->place});
  }
}

int32_t forceListSize(const ForceList& list)
{
  return static_cast<int32_t>(list.size());
}

ForceEntry forceEntryAt(const ForceList& list, int32_t index)
{
  return index < 0 || index >= forceListSize(list) ? ForceEntry{} : list[static_cast<std::size_t>(index)];
}

ForceList collectSurvivingCoreForce(const state::EntityManager& entities, uint32_t side)
{
  ForceList force;
  for (const auto& [id, component] : entities.componentMap(components::CoreForce))
  {
    const auto* allegiance = static_cast<const components::AllegianceComponent*>(
        entities.getComponent(id, components::Allegiance));
    if (allegiance == nullptr || allegiance->side != side)
    {
      continue;
    }
    const int32_t hp = carriedHitPoints(entities.getComponent(id, components::HitPoints));
    const components::Blueprint* blueprint = entities.blueprintOf(id);
    if (hp > 0 && blueprint != nullptr)
    {
      force.push_back(
          ForceEntry{blueprint, hp,
                     static_cast<const components::CoreForceComponent*>(component.get())->deploymentName});
    }
  }
  return force;
}

std::unique_ptr<ForceList> captureSideForce(const state::EntityManager& entities, uint32_t side)
{
  return std::make_unique<ForceList>(collectSurvivingCoreForce(entities, side));
}

} // namespace armies
