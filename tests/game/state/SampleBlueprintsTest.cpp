// The blueprints of the bundled sample mod read through the real component factories and the mod's
// own static data: each resolves the weapons, models, sides and layouts it names, completes itself
// from its base, and an entity made from it saves only what differs from it.
#include "AllComponentFactories.h"
#include "EntityReadingSupport.h"

#include "game/components/BlueprintManager.h"
#include "game/logic/PositionInfo.h"
#include "game/state/EntityManager.h"
#include "game/staticmodel/InterpenetrationTypes.h"
#include "game/systems/SystemManager.h"
#include "game/utils/NestedJsonReader.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <rapidjson/document.h>
#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include <algorithm>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

namespace statetest
{
namespace
{

using namespace components;
using ::testing::IsEmpty;

const std::string BUNDLE = SampleModBundle::root();

// The blueprint names of a folder of the sample bundle: its .json files without the extension.
std::vector<std::string> blueprintFiles(const std::string& folder)
{
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(BUNDLE + "data/blueprints/" + folder))
  {
    if (entry.is_regular_file() && entry.path().extension() == ".json")
    {
      names.push_back(entry.path().stem().string());
    }
  }
  std::sort(names.begin(), names.end());
  return names;
}

template <typename T> const T* componentOf(const Blueprint* blueprint, ComponentType type)
{
  const Component* component = blueprint == nullptr ? nullptr : blueprint->component(type);
  return static_cast<const T*>(component);
}

class SampleBlueprints : public ::testing::Test
{
protected:
  // Every log line at warning level or above.
  std::vector<std::string> problems() const
  {
    std::vector<std::string> lines = log.warnings();
    for (const std::string& line : log.errors())
    {
      lines.push_back(line);
    }
    return lines;
  }

  const Blueprint* load(const std::string& name)
  {
    const Blueprint* blueprint = blueprints.getBlueprint(name, true);
    EXPECT_NE(blueprint, nullptr) << name;
    return blueprint;
  }

  LogLines log;
  SampleModBundle sample;
  staticmodel::Mod& mod = sample.mod;
  AllComponentFactories factories{sample.sides, sample.mod};
  BlueprintManager blueprints{factories.entityFactory};
};

TEST_F(SampleBlueprints, EveryComponentTypeHasAFactory)
{
  ASSERT_TRUE(mod.isBuilt());
  for (uint32_t t = 0; t < COUNT; ++t)
  {
    const auto type = static_cast<ComponentType>(t);
    const std::string code = factoryCodeOf(type);
    // Through the entity factory: a known code hands the value to that type's factory, whose own
    // name prefixes any complaint about it; an unknown code is refused by the entity factory itself.
    ComponentSlots draft;
    factories.entityFactory.setDraftEntity(&draft);
    const std::string text = "{\"" + code + "\": null}";
    z2d::utils::NestedJsonReader reader;
    reader.read(z2d::utils::DataSource(text.c_str(), "probe"), &factories.entityFactory);
    factories.entityFactory.setDraftEntity(nullptr);

    ASSERT_NE(factories.byType[type], nullptr) << componentTypeName(type);
    EXPECT_EQ(factories.byType[type]->type(), type);
    EXPECT_EQ(reader.error().rfind("EntityFactory:", 0), std::string::npos) << code << ": " << reader.error();
  }
}

TEST_F(SampleBlueprints, EveryBlueprintAndVariantLoadsWithoutAWarning)
{
  const std::vector<std::string> plain = blueprintFiles("");
  const std::vector<std::string> variants = blueprintFiles("variants");
  ASSERT_THAT(plain, ::testing::IsSupersetOf({"napoleonic-unit", "fr-line-infantry", "br-line-infantry",
                                              "fr-hussars", "br-foot-battery", "fr-general"}));
  ASSERT_THAT(variants, ::testing::Contains("fr-line-infantry_grenadiers"));

  // The figures of the formations: the blueprints that units name as the children of their links.
  std::set<std::string> figures;
  for (const auto* names : {&plain, &variants})
  {
    for (const std::string& name : *names)
    {
      if (const Blueprint* blueprint = load(name))
      {
        for (const auto& [index, child] : blueprint->children())
        {
          figures.insert(child);
        }
      }
    }
  }
  const auto drawnWithAModel = [](const Blueprint* blueprint)
  {
    const auto* drawn = componentOf<ModelDrawComponent>(blueprint, ModelDraw);
    return drawn != nullptr && drawn->modelResource != nullptr;
  };

  for (const auto* names : {&plain, &variants})
  {
    for (const std::string& name : *names)
    {
      const Blueprint* blueprint = load(name);
      ASSERT_NE(blueprint, nullptr);
      EXPECT_EQ(blueprint->name(), name);
      EXPECT_EQ(blueprint->named(), 1);
      // The base of the units, and the projectiles that the weapons fire.
      if (name == "napoleonic-unit" || blueprint->component(Projectile) != nullptr)
      {
        continue;
      }
      // A figure stands, faces and is drawn, and is no unit of its own.
      if (figures.count(name) != 0 && blueprint->component(Allegiance) == nullptr)
      {
        EXPECT_NE(blueprint->component(Position), nullptr) << name;
        EXPECT_NE(blueprint->component(Facing), nullptr) << name;
        EXPECT_TRUE(drawnWithAModel(blueprint)) << name;
        EXPECT_EQ(blueprint->component(BehaviourTree), nullptr) << name;
        EXPECT_EQ(blueprint->component(Selectable), nullptr) << name;
        continue;
      }
      // Every unit is a complete fighting unit of one side, drawn with a model of the mod: its own,
      // or that of every figure of its formation.
      for (ComponentType type :
           {Allegiance, Mobility, Move, Obstruction, HitPoints, MoralePoints, Quality, NapoleonicDefence,
            Selectable, Vision, VictoryPoints, CloseWeapon, BehaviourTree})
      {
        EXPECT_NE(blueprint->component(type), nullptr) << name << " lacks " << componentTypeName(type);
      }
      if (!drawnWithAModel(blueprint))
      {
        const auto* links = componentOf<ChildLinksComponent>(blueprint, ChildLinks);
        ASSERT_TRUE(links != nullptr && links->formationLayout != nullptr && !links->links.empty())
            << name << " is drawn neither itself nor through figures";
        for (size_t i = 0; i < links->links.size(); ++i)
        {
          const auto child = blueprint->children().find(static_cast<int>(i));
          ASSERT_NE(child, blueprint->children().end()) << name << " link " << i;
          const Blueprint* figure = load(child->second);
          EXPECT_TRUE(figure != nullptr && drawnWithAModel(figure)) << name << " link " << i;
        }
      }
      const auto* allegiance = componentOf<AllegianceComponent>(blueprint, Allegiance);
      ASSERT_TRUE(allegiance != nullptr && allegiance->sideSpec != nullptr) << name;
      // The side number is the one the sample scenarios give the side's entity.
      EXPECT_EQ(allegiance->side, allegiance->sideSpec->code() == "fr" ? 0u : 1u) << name;
      const auto* obstruction = componentOf<ObstructionComponent>(blueprint, Obstruction);
      ASSERT_TRUE(obstruction != nullptr && obstruction->interpenetrationType != nullptr) << name;
      const auto* closeWeapon = componentOf<CloseWeaponComponent>(blueprint, CloseWeapon);
      ASSERT_TRUE(closeWeapon != nullptr && closeWeapon->spec != nullptr) << name;
    }
  }
  EXPECT_THAT(problems(), IsEmpty());
}

TEST_F(SampleBlueprints, NamesResolveToTheSampleData)
{
  const Blueprint* infantry = load("fr-line-infantry");
  const Blueprint* battery = load("br-foot-battery");
  const Blueprint* general = load("fr-general");
  ASSERT_TRUE(infantry != nullptr && battery != nullptr && general != nullptr);

  EXPECT_EQ(componentOf<ModelDrawComponent>(infantry, ModelDraw)->modelResource->modelSpec().getName(),
            "fusilier");
  EXPECT_EQ(componentOf<AllegianceComponent>(infantry, Allegiance)->sideSpec->code(), "fr");
  EXPECT_EQ(mod.interpenetrationTypes().nameOf(
                *componentOf<ObstructionComponent>(infantry, Obstruction)->interpenetrationType),
            "infantry");
  const auto* muskets = componentOf<RangedWeaponComponent>(infantry, RangedWeapon);
  ASSERT_NE(muskets, nullptr);
  ASSERT_EQ(muskets->links.size(), 1u);
  ASSERT_NE(muskets->links[0].spec, nullptr);
  EXPECT_EQ(muskets->links[0].spec->name(), "musket");

  const auto* guns = componentOf<RangedWeaponComponent>(battery, RangedWeapon);
  ASSERT_TRUE(guns != nullptr && guns->links.size() == 1u && guns->links[0].spec != nullptr);
  EXPECT_EQ(guns->links[0].spec->name(), "cannon-6pdr");
  const auto* crew = componentOf<ChildLinksComponent>(battery, ChildLinks);
  ASSERT_TRUE(crew != nullptr && crew->formationLayout != nullptr);
  EXPECT_EQ(crew->formationLayout->name(), "battery");
  EXPECT_EQ(componentOf<NapoleonicDefenceComponent>(battery, NapoleonicDefence)->troopType,
            NapoleonicTroopType::Artillery);

  const auto* rank = componentOf<QualityComponent>(general, Quality);
  ASSERT_NE(rank, nullptr);
  EXPECT_TRUE(rank->leader);
  EXPECT_EQ(rank->quality, TroopQuality::Elite);
  EXPECT_EQ(general->component(RangedWeapon), nullptr);
  EXPECT_THAT(problems(), IsEmpty());
}

TEST_F(SampleBlueprints, UnitsTakeWhatTheyLackFromTheirBase)
{
  const Blueprint* base = load("napoleonic-unit");
  const Blueprint* hussars = load("fr-hussars");
  const Blueprint* infantry = load("fr-line-infantry");
  const Blueprint* grenadiers = load("fr-line-infantry_grenadiers");
  ASSERT_TRUE(base != nullptr && hussars != nullptr && infantry != nullptr && grenadiers != nullptr);

  EXPECT_EQ(base->parent(), nullptr);
  EXPECT_EQ(hussars->parent(), base);
  EXPECT_EQ(infantry->parent(), base);
  EXPECT_EQ(grenadiers->parent(), infantry);

  // Given by the base only: a copy of the base's, equal to it.
  for (const Blueprint* unit : {hussars, infantry, grenadiers})
  {
    ASSERT_NE(unit->component(Move), nullptr) << unit->name();
    EXPECT_NE(unit->component(Move), base->component(Move));
    EXPECT_TRUE(unit->component(Move)->equals(*base->component(Move))) << unit->name();
  }
  EXPECT_EQ(componentOf<QualityComponent>(hussars, Quality)->quality, TroopQuality::Average);
  EXPECT_EQ(componentOf<MobilityComponent>(infantry, Mobility)->speed, 4.0f);
  // Their own values win over the base's.
  EXPECT_EQ(componentOf<MobilityComponent>(hussars, Mobility)->speed, 8.0f);
  EXPECT_EQ(componentOf<MoralePointsComponent>(hussars, MoralePoints)->current, 4u);
  EXPECT_EQ(componentOf<MoralePointsComponent>(base, MoralePoints)->current, 3u);

  // The variant keeps the line battalion's weapons, model and side, and the base's movement, and
  // changes its quality and morale.
  for (ComponentType type : {ModelDraw, Allegiance, RangedWeapon, HitPoints, NapoleonicDefence, Obstruction})
  {
    ASSERT_NE(grenadiers->component(type), nullptr) << componentTypeName(type);
    EXPECT_TRUE(grenadiers->component(type)->equals(*infantry->component(type))) << componentTypeName(type);
  }
  EXPECT_EQ(componentOf<QualityComponent>(grenadiers, Quality)->quality, TroopQuality::Elite);
  EXPECT_EQ(componentOf<QualityComponent>(infantry, Quality)->quality, TroopQuality::Average);
  EXPECT_FALSE(grenadiers->component(MoralePoints)->equals(*infantry->component(MoralePoints)));
  EXPECT_THAT(problems(), IsEmpty());
}

TEST_F(SampleBlueprints, TheVariantIsOfferedForItsBlueprintAndItsBase)
{
  const Blueprint* base = load("napoleonic-unit");
  const Blueprint* infantry = load("fr-line-infantry");
  const Blueprint* hussars = load("fr-hussars");
  ASSERT_TRUE(base != nullptr && infantry != nullptr && hussars != nullptr);

  std::vector<std::string> variants;
  blueprints.variantsOf(*infantry, variants);
  EXPECT_EQ(variants, std::vector<std::string>{"fr-line-infantry_grenadiers"});
  variants.clear();
  blueprints.variantsOf(*base, variants);
  EXPECT_THAT(variants, ::testing::Contains("fr-line-infantry_grenadiers"));
  variants.clear();
  blueprints.variantsOf(*hussars, variants);
  EXPECT_THAT(variants, IsEmpty());
  EXPECT_THAT(problems(), IsEmpty());
}

// A store wired as the composition root wires it, writing with the real factories.
class SampleBlueprintEntities : public SampleBlueprints
{
protected:
  SampleBlueprintEntities()
  {
    systemManager.setEntityManager(store);
    store.setPositionInfo(positionInfo);
  }

  // Makes entity `id` from the blueprint, as the spawner does, after `change` has edited the draft.
  template <typename Change> void makeFrom(uint32_t id, const Blueprint& blueprint, Change change)
  {
    ASSERT_TRUE(store.createEntityWithId(id, state::ScenarioEntity));
    ComponentSlots draft;
    draft.fillFromBlueprint(blueprint);
    change(draft);
    store.addComponents(draft, id);
    store.setBlueprint(id, &blueprint);
  }

  // The "entities" array as a saved state holds it.
  rapidjson::Document written()
  {
    rapidjson::StringBuffer buffer;
    JsonWriter writer(buffer);
    writer.StartArray();
    store.writeEntities(writer);
    writer.EndArray();
    rapidjson::Document document;
    document.Parse(buffer.GetString());
    EXPECT_FALSE(document.HasParseError()) << buffer.GetString();
    return document;
  }

  systems::SystemManager systemManager;
  state::EntityManager store{systemManager, factories.entityFactory};
  logic::PositionInfo positionInfo{store};
};

TEST_F(SampleBlueprintEntities, AnUnchangedUnitIsWrittenAsItsBlueprintName)
{
  std::vector<std::string> names = blueprintFiles("");
  for (const std::string& variant : blueprintFiles("variants"))
  {
    names.push_back(variant);
  }
  // A projectile never equals its blueprint's, so a saved one always carries its own.
  names.erase(std::remove_if(names.begin(), names.end(),
                             [this](const std::string& name)
                             {
                               const Blueprint* blueprint = load(name);
                               return blueprint != nullptr && blueprint->component(Projectile) != nullptr;
                             }),
              names.end());
  uint32_t id = 10;
  for (const std::string& name : names)
  {
    const Blueprint* blueprint = load(name);
    ASSERT_NE(blueprint, nullptr);
    makeFrom(id++, *blueprint, [](ComponentSlots&) {});
  }

  const rapidjson::Document entities = written();
  ASSERT_TRUE(entities.IsArray());
  ASSERT_EQ(entities.Size(), 2 * names.size());
  for (rapidjson::SizeType i = 0; i < entities.Size(); i += 2)
  {
    const std::string& name = names[i / 2];
    EXPECT_EQ(entities[i].GetUint(), 10 + i / 2);
    const rapidjson::Value& entity = entities[i + 1];
    // Every component clone equals its blueprint's, so nothing but the name is saved, and the
    // behaviour tree, which holds the unit's running state.
    ASSERT_TRUE(entity.IsObject()) << name;
    const bool hasTree = load(name)->component(BehaviourTree) != nullptr;
    EXPECT_EQ(entity.MemberCount(), hasTree ? 2u : 1u) << name;
    EXPECT_EQ(entity.HasMember("bt"), hasTree) << name;
    ASSERT_TRUE(entity.HasMember("blueprint")) << name;
    EXPECT_EQ(std::string(entity["blueprint"].GetString()), name);
  }
  EXPECT_THAT(problems(), IsEmpty());
}

TEST_F(SampleBlueprintEntities, OnlyWhatDiffersFromTheBlueprintIsWritten)
{
  const Blueprint* infantry = load("fr-line-infantry");
  ASSERT_NE(infantry, nullptr);
  makeFrom(7, *infantry,
           [](ComponentSlots& draft)
           {
             auto position = std::make_unique<PositionComponent>();
             position->position.x = 3.0f;
             position->position.y = 4.0f;
             draft[Position] = std::move(position);
             static_cast<HitPointsComponent&>(*draft[HitPoints]).current = 5;
           });

  const rapidjson::Document entities = written();
  ASSERT_TRUE(entities.IsArray());
  ASSERT_EQ(entities.Size(), 2u);
  const rapidjson::Value& entity = entities[1];
  std::vector<std::string> keys;
  for (const auto& member : entity.GetObject())
  {
    keys.emplace_back(member.name.GetString());
  }
  // The blueprint first, then the components in type order; the behaviour tree, which holds the unit's
  // running state, is always saved.
  EXPECT_EQ(keys, (std::vector<std::string>{"blueprint", "pos", "bt", "hp"}));
  EXPECT_EQ(std::string(entity["blueprint"].GetString()), "fr-line-infantry");
  EXPECT_EQ(entity["hp"]["c"].GetUint(), 5u);
  EXPECT_EQ(entity["hp"]["f"].GetUint(), 8u);

  // Read back as a state entity is read, and completed from its blueprint, it is the same unit.
  rapidjson::StringBuffer text;
  rapidjson::Writer<rapidjson::StringBuffer> writer(text);
  entity.Accept(writer);
  ComponentSlots draft;
  factories.entityFactory.setDraftEntity(&draft);
  z2d::utils::NestedJsonReader reader;
  ASSERT_TRUE(reader.read(z2d::utils::DataSource(text.GetString(), "entity"), &factories.entityFactory))
      << reader.error();
  factories.entityFactory.setDraftEntity(nullptr);
  ASSERT_EQ(factories.entityFactory.blueprintName(), "fr-line-infantry");
  for (const auto& [type, component] : infantry->components())
  {
    if (draft[type] == nullptr)
    {
      draft[type] = component->clone();
    }
  }
  for (uint32_t t = 0; t < COUNT; ++t)
  {
    const auto type = static_cast<ComponentType>(t);
    const Component* kept = store.getComponent(7, type);
    ASSERT_EQ(draft[type] == nullptr, kept == nullptr) << componentTypeName(type);
    // A behaviour tree never equals another: it holds the unit's running state.
    if (kept != nullptr && type != BehaviourTree)
    {
      EXPECT_TRUE(draft[type]->equals(*kept)) << componentTypeName(type);
    }
  }
  EXPECT_THAT(problems(), IsEmpty());
}

} // namespace
} // namespace statetest
