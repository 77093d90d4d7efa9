// A fire-team battlefield: the fire-team test mod (tests/fixtures/fireteam) built the way start-up
// builds a mod, its weapons read by name, its map or a map made for the test, and the queries and
// services the fire-team rules ask. Shared by the rules' tests and the estimate benchmark.
#pragma once

#include "game/components/AllegianceComponent.h"
#include "game/components/BlueprintManager.h"
#include "game/components/HitPointsComponent.h"
#include "game/components/PositionComponent.h"
#include "game/components/RangedWeaponComponent.h"
#include "game/components/SpaceDefenceComponent.h"
#include "game/core/log/Logger.h"
#include "game/gamerules/EventReport.h"
#include "game/gamerules/ModernCombat.h"
#include "game/gamerules/base/Die.h"
#include "game/logic/CombatInfo.h"
#include "game/logic/EntityInfo.h"
#include "game/logic/PositionInfo.h"
#include "game/replay/ReplaySystem.h"
#include "game/scripting/EventData.h"
#include "game/scripting/EventManager.h"
#include "game/state/EntityFactory.h"
#include "game/state/EntityManager.h"
#include "game/state/WorldBuilder.h"
#include "game/staticmodel/Mod.h"
#include "game/staticmodel/SideSpecList.h"
#include "game/staticmodel/StaticItemSpec.h"
#include "game/staticmodel/WeaponSpecManager.h"
#include "game/staticmodel/World.h"
#include "game/systems/SystemManager.h"
#include "tests/game/staticmodel/ModTestSupport.h"
#include "tests/game/staticmodel/WorldTestSupport.h"
#include "tests/support/RecordingReplaySystem.h"

#include <rapidjson/document.h>

#include <memory>
#include <string>
#include <vector>

namespace fireteamtest
{

inline std::string fixtureRoot()
{
  return std::string(TARVEL_FIXTURES_DIR) + "/fireteam/";
}

// The sides, the mod and the weapons of the fire-team test mod, read from its folder as the program
// reads its bundle.
class FireTeamBundle
{
public:
  FireTeamBundle() = default;
  FireTeamBundle(const FireTeamBundle&) = delete;
  FireTeamBundle& operator=(const FireTeamBundle&) = delete;

  bool loggerReady = (logger_initConsoleLogger(stderr), true);
  // The bundle variable is set before the file service is made, so that its default folder is the
  // test mod's.
  z2d::utils::testing::ScopedEnv bundle{"BUNDLE_DIR", fixtureRoot()};
  z2d::utils::testing::SharedFiles files;
  bool searchListSet = (files->assignSearchDirectories({fixtureRoot() + "art/sd/", fixtureRoot()}), true);
  staticmodel::SideSpecList sides;
  staticmodel::Mod mod{sides, false, 1.0f, 1.0f};
  staticmodel::WeaponSpecManager weapons;
  staticmodel::StaticItemSpecManager staticItems;
};

// Everything a fire-team attack reads, around one map.
class FireTeamField
{
public:
  FireTeamField()
  {
    systemManager.setEntityManager(store);
    store.setPositionInfo(positions);
    combatInfo.setEntityInfo(entityInfo);
    // The replay system follows the suppressions as the running game wires it.
    events.subscribeUUI(scripting::events::BuffAdded, &replay,
                        [this](uint32_t entity, uint32_t attacker, int32_t buff)
                        { replay.recordSuppression(entity, attacker, static_cast<uint32_t>(buff)); });
    events.subscribeReports([this](const gamerules::EventReport& report) { reports.push_back(report); });
  }
  ~FireTeamField()
  {
    store.clear();
    store.clearWorld();
  }
  FireTeamField(const FireTeamField&) = delete;
  FireTeamField& operator=(const FireTeamField&) = delete;

  // The test mod's own map.
  void loadCrossroads()
  {
    const std::string text =
        staticmodel::testing::readText(fixtureRoot() + "data/scenarios/crossroads/world.json");
    state::WorldBuilder builder(bundle.mod, bundle.staticItems);
    useWorld(builder.build(text.c_str(), "crossroads"));
  }

  // A map of columns x rows hexes; hexes past the given values are open and flat.
  void makeMap(int32_t columns, int32_t rows, const std::vector<staticmodel::testing::HexValues>& values = {})
  {
    useWorld(staticmodel::testing::makeWorld(bundle.mod, columns, rows, values));
  }

  int32_t at(int32_t column, int32_t row) const { return column + row * world->columnCount(); }

  // A unit of the side at the centre of the hex (off the map for -1) with the components every
  // fire-team attack needs.
  uint32_t unit(int32_t hex, uint32_t side, uint32_t strength)
  {
    const uint32_t id = store.createEntity();
    auto position = std::make_unique<components::PositionComponent>();
    if (hex >= 0)
    {
      const engine::Vector2F centre = world->gridGeometry().hexCentre(hex);
      position->position = {centre.x, centre.y, 0.0f};
    }
    else
    {
      position->position = {-50.0f, -50.0f, 0.0f};
    }
    store.addComponent(std::move(position), id);
    add<components::AllegianceComponent>(id).side = side;
    auto& hitPoints = add<components::HitPointsComponent>(id);
    hitPoints.current = strength;
    hitPoints.full = strength;
    hitPoints.zoc = true;
    add<components::SpaceDefenceComponent>(id);
    return id;
  }

  template <typename T> T& add(uint32_t id)
  {
    auto component = std::make_unique<T>();
    T& reference = *component;
    store.addComponent(std::move(component), id);
    positions.invalidateOccupancy();
    return reference;
  }

  template <typename T> T* get(uint32_t id, components::ComponentType type) const
  {
    return static_cast<T*>(store.getComponent(id, type));
  }

  // Moves the entity to the centre of the hex.
  void moveTo(uint32_t id, int32_t hex)
  {
    const engine::Vector2F centre = world->gridGeometry().hexCentre(hex);
    get<components::PositionComponent>(id, components::Position)->position = {centre.x, centre.y, 0.0f};
    positions.invalidateOccupancy();
  }

  // A weapon of the test mod, by file name.
  const staticmodel::RangedWeaponSpec* weapon(const std::string& name)
  {
    return bundle.weapons.rangedWeaponSpec(name);
  }

  // A weapon made for the test from its file's members.
  const staticmodel::RangedWeaponSpec* madeWeapon(const std::string& name, const std::string& members)
  {
    rapidjson::Document document;
    const std::string text = R"({"projectile": "bullet", )" + members + "}";
    document.Parse(text.c_str());
    made.push_back(std::make_unique<staticmodel::RangedWeaponSpec>(document, name, true));
    return made.back().get();
  }

  // Gives the entity one more weapon entry; its component gets the base skill.
  components::WeaponLink& arm(uint32_t id, const staticmodel::RangedWeaponSpec* spec, int32_t baseSkill = 4)
  {
    auto* component = get<components::RangedWeaponComponent>(id, components::RangedWeapon);
    if (component == nullptr)
    {
      component = &add<components::RangedWeaponComponent>(id);
    }
    component->ballisticSkill = baseSkill;
    components::WeaponLink link;
    link.spec = spec;
    component->links.push_back(link);
    return component->links.back();
  }

  gamerules::ModernCombat estimate(uint32_t attacker, uint32_t defender, int32_t weaponIndex = 0)
  {
    return estimateFor(attacker, attacker, defender, weaponIndex);
  }
  gamerules::ModernCombat estimateFor(uint32_t attacker, uint32_t inner, uint32_t defender,
                                      int32_t weaponIndex)
  {
    return gamerules::ModernCombat::fromPosition(attacker, inner, defender, weaponIndex, *world, store,
                                                 combatInfo, positions, bundle.mod, nullptr, replay);
  }

  bool fire(uint32_t attacker, uint32_t defender, gamerules::ModernCombat::FireOutcome& outcome,
            int32_t weaponIndex = 0)
  {
    const auto* position = get<components::PositionComponent>(defender, components::Position);
    return gamerules::ModernCombat::fire(attacker, attacker, defender, weaponIndex, *world, store,
                                         position != nullptr ? position->position : engine::Vector3F(),
                                         combatInfo, positions, outcome, events, false, blastVictims,
                                         bundle.mod, die, replay, entityInfo);
  }

  uint32_t strengthOf(uint32_t id) const
  {
    return get<components::HitPointsComponent>(id, components::HitPoints)->current;
  }

  FireTeamBundle bundle;
  systems::SystemManager systemManager;
  state::EntityFactory entityFactory;
  state::EntityManager store{systemManager, entityFactory};
  logic::PositionInfo positions{store};
  components::BlueprintManager blueprints{entityFactory};
  testsupport::RecordingReplaySystem replay{store, entityFactory, blueprints, bundle.mod, positions};
  scripting::EventManager events;
  logic::CombatInfo combatInfo{store, blueprints, bundle.mod, positions};
  logic::EntityInfo entityInfo{store, replay, positions, bundle.mod, blueprints, events};
  std::unique_ptr<staticmodel::World> world;
  gamerules::Die die;
  std::vector<gamerules::EventReport> reports;
  std::vector<uint32_t> blastVictims;
  std::vector<std::unique_ptr<staticmodel::RangedWeaponSpec>> made;

private:
  void useWorld(std::unique_ptr<staticmodel::World> built)
  {
    store.clearWorld();
    world = std::move(built);
    store.setWorld(world.get());
    combatInfo.setWorld(world.get());
    entityInfo.setWorld(world.get());
  }
};

// The two sides of the fire-team battles.
inline constexpr uint32_t BLUE = 100;
inline constexpr uint32_t RED = 200;

} // namespace fireteamtest
