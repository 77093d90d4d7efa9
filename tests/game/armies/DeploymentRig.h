// A small battle set up for deployment: a map with deployment areas for sides 0 and 1, the side and
// turn entities, the player manager (side 0 local, side 1 the computer), the spawner and the planner,
// with blueprints, entity groups and army templates written into the test's own bundle.
#pragma once

#include "game/armies/ArmySpec.h"
#include "game/armies/ArmySpecChoice.h"
#include "game/armies/DeploymentPlanner.h"
#include "game/armies/EnemyReach.h"
#include "game/armies/EntityGroup.h"
#include "game/components/ChildLinksComponent.h"
#include "game/components/CoreForceComponent.h"
#include "game/components/DeploymentComponent.h"
#include "game/components/FacingComponent.h"
#include "game/components/HitPointsComponent.h"
#include "game/components/MobilityComponent.h"
#include "game/components/ParentLinkComponent.h"
#include "game/components/PositionComponent.h"
#include "game/components/QualityComponent.h"
#include "game/components/TurnCounterComponent.h"
#include "game/components/VictoryPointsComponent.h"
#include "game/gamerules/base/Die.h"
#include "game/logic/CombatInfo.h"
#include "game/state/Spawner.h"
#include "game/staticmodel/FormationLayout.h"
#include "game/staticmodel/SideSpecList.h"
#include "game/staticmodel/TransporterSpec.h"
#include "game/utils/InternedString.h"
#include "tests/game/orders/OrdersRig.h"

#include <algorithm>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace armiestest
{

// Lets a unit into any hex free of other units, and a general and a unit onto one hex together (as the
// sample mod's rules do); a unit without child links boards where a transport stands (the note Load).
class PlacementAbility : public gamerules::MovementAbility
{
public:
  gamerules::StepResult stepResult(const gamerules::MoverContext& context,
                                   gamerules::StepNote& note) const override
  {
    note = gamerules::StepNote::None;
    const bool isTransport =
        context.blueprint != nullptr && context.blueprint->component(components::ChildLinks);
    if (!isTransport && positions->anyEntityInHexWith(context.toHex, uint64_t{1} << components::ChildLinks))
    {
      note = gamerules::StepNote::Load;
      return gamerules::StepResult::Enter;
    }
    if (blocked.count(context.toHex) != 0 || !sharesWith(context))
    {
      return gamerules::StepResult::Blocked;
    }
    return gamerules::StepResult::Enter;
  }
  // No other unit stands on the hex, or (where generals join units) the mover and each one there are a
  // general and a unit.
  bool sharesWith(const gamerules::MoverContext& context) const
  {
    const bool leader = generalsJoin && context.quality != nullptr && context.quality->leader;
    std::vector<uint32_t> there;
    positions->entitiesInHex(context.toHex, uint64_t{1} << components::Allegiance, there);
    return std::all_of(there.begin(), there.end(),
                       [&](uint32_t other)
                       {
                         const auto* quality = static_cast<const components::QualityComponent*>(
                             store->getComponent(other, components::Quality));
                         return other == context.mover ||
                                (generalsJoin && leader != (quality != nullptr && quality->leader));
                       });
  }
  gamerules::StepResult terrainStepResult(const staticmodel::InterpenetrationType*, int32_t, int32_t,
                                          const staticmodel::World&, bool,
                                          const components::ChildLinksComponent*) const override
  {
    return gamerules::StepResult::Enter;
  }
  gamerules::MovementAbilityType abilityType() const override { return gamerules::MovementAbilityType::Land; }

  logic::PositionInfo* positions = nullptr;
  const state::EntityManager* store = nullptr;
  std::set<int32_t> blocked;
  bool generalsJoin = true;
};

// Answers the planner's question of the enemy's reach with the hexes a case gives, and records the sides
// asked about.
class FixedReach : public armies::EnemyReach
{
public:
  std::map<int32_t, int32_t> unitsReaching(const staticmodel::World&, uint32_t side, uint32_t) override
  {
    asked.insert(side);
    std::map<int32_t, int32_t> reaching = counts;
    for (int32_t hex : hexes)
    {
      reaching.emplace(hex, 1);
    }
    return reaching;
  }
  std::map<int32_t, int32_t> unitsSeeing(const staticmodel::World&, uint32_t) override { return seeing; }
  int32_t unitsClosing(const staticmodel::World&, uint32_t, uint32_t unit) override
  {
    const components::Blueprint* form = store != nullptr ? store->blueprintOf(unit) : nullptr;
    const auto found = form != nullptr ? closing.find(form->name()) : closing.end();
    return found != closing.end() ? found->second : -1;
  }
  // How many enemy units could close with a unit, by its blueprint's name; a unit of none, or with no
  // store to look it up in, is one the rules cannot answer for.
  const state::EntityManager* store = nullptr;
  std::map<std::string, int32_t> closing;
  // Hexes one enemy unit reaches, and hexes a number of them reach.
  std::set<int32_t> hexes;
  std::map<int32_t, int32_t> counts;
  // Hexes a number of enemy units see from where they stand.
  std::map<int32_t, int32_t> seeing;
  std::set<uint32_t> asked;
};

// The component readers the test blueprints use; they outlive the entity factory they serve.
struct PlacementFactories
{
  // The transporter specs are read, and may log, before the battle's own set-up starts the logger.
  bool loggerStarted = (logger_initConsoleLogger(stderr), true);
  PlacementAbility ability;
  staticmodel::FormationLayoutManager layouts;
  components::PositionComponentFactory position;
  components::FacingComponentFactory facing;
  components::MobilityComponentFactory mobility{ability, ability, ability};
  components::HitPointsComponentFactory hitPoints;
  components::QualityComponentFactory quality;
  components::VictoryPointsComponentFactory victoryPoints;
  components::ParentLinkComponentFactory parentLink;
  components::DeploymentComponentFactory deployment;
  components::CoreForceComponentFactory coreForce;
  staticmodel::TransporterSpecManager transporters;
  components::ChildLinksComponentFactory childLinks{layouts, transporters};
};

class DeploymentRig : public PlacementFactories
{
public:
  static constexpr int32_t COLUMNS = 8;
  static constexpr int32_t ROWS = 6;

  DeploymentRig()
  {
    for (components::ComponentFactory* factory : std::initializer_list<components::ComponentFactory*>{
             &position, &facing, &mobility, &hitPoints, &quality, &victoryPoints, &parentLink, &deployment,
             &coreForce, &childLinks})
    {
      orders.rules.entityFactory.addFactory(*factory);
    }
    ability.positions = &orders.rules.positions;
    ability.store = &orders.rules.store;
    write("data/sides/fr.json", R"({"code": "fr", "displayName": "France"})");
  }

  // The map, with the given areas and deployment points; sides 0 and 1, a turn counter and the
  // players (side 1 played by the computer).
  void makeBattle(staticmodel::World::AreaMap areas, staticmodel::World::DeploymentMap points = {},
                  float reservePercentage = 0.0f)
  {
    staticmodel::testing::WorldParts parts;
    parts.areas = std::move(areas);
    parts.deployments = std::move(points);
    orders.rules.makeWorld(COLUMNS, ROWS, {}, std::move(parts));
    orders.side(0);
    orders.side(1);
    orders.turnEntity(0, 0);
    orders.counter().reservesPercentage = reservePercentage;
    orders.setUpGame({1});
    spawner.setWorld(orders.rules.world.get());
    planner.setWorld(orders.rules.world.get());
  }
  // Area "deploy0-front" = rows 0 and 1, "deploy1-main" = row 5, plus the extra areas.
  static staticmodel::World::AreaMap standardAreas(staticmodel::World::AreaMap extra = {})
  {
    std::set<int32_t> front;
    std::set<int32_t> enemy;
    for (int32_t c = 0; c < COLUMNS; ++c)
    {
      front.insert(c);
      front.insert(c + COLUMNS);
      enemy.insert(c + 5 * COLUMNS);
    }
    extra.emplace("deploy0-front", staticmodel::Area("deploy0-front", front, 0));
    extra.emplace("deploy1-main", staticmodel::Area("deploy1-main", enemy, 1));
    return extra;
  }

  void write(const std::string& name, const std::string& text) const
  {
    orders.rules.bundle.write(name, text);
  }
  // A unit blueprint costing ap points with hp hit points.
  void unit(const std::string& name, int ap, int hp = 10, const std::string& extra = "") const
  {
    write("data/blueprints/" + name + ".json",
          "{\"components\": {\"pos\": [0, 0, 0], \"face\": [0, 1], \"mobi\": {}, "
          "\"qual\": \"Average\", \"vp\": {\"ap\": " +
              std::to_string(ap) + "}, \"hp\": {\"c\": " + std::to_string(hp) +
              ", \"f\": " + std::to_string(hp) + "}" + extra + "}}");
  }
  void entityGroup(const std::string& name, const std::string& entities) const
  {
    write("data/entitygroups/" + name + ".json", "{\"entities\": [" + entities + "]}");
  }
  void spec(const std::string& name, const std::string& groups) const
  {
    write("data/armyspecs/" + name + ".json",
          "{\"army\": {\"title\": \"T\", \"side\": \"fr\", \"groups\": [" + groups + "]}}");
  }
  // A new army of the template with every free slot taken as far as the limit allows.
  armies::ArmySpecChoice army(const std::string& specName, const std::vector<int32_t>& toggles = {})
  {
    const armies::ArmySpec* armySpec = specs.getSpec(specName);
    EXPECT_NE(armySpec, nullptr) << specName;
    armies::ArmySpecChoice choice(*armySpec, "Test", 1000);
    for (int32_t slot : toggles)
    {
      EXPECT_TRUE(choice.toggle(slot)) << slot;
    }
    return choice;
  }

  // Units of the side made by the planner, ascending id.
  std::vector<uint32_t> unitsOf(uint32_t side) const
  {
    std::vector<uint32_t> ids;
    for (const auto& [id, component] : orders.rules.store.componentMap(components::Allegiance))
    {
      if (static_cast<const components::AllegianceComponent*>(component.get())->side == side &&
          orders.rules.store.getComponent(id, components::HitPoints) != nullptr)
      {
        ids.push_back(id);
      }
    }
    return ids;
  }
  template <typename T> T* get(uint32_t id, components::ComponentType type) const
  {
    return orders.rules.get<T>(id, type);
  }
  int32_t hexOf(uint32_t id) const { return orders.rules.positions.hexIndexOfEntity(id); }

  orderstest::OrdersRig orders;
  armies::EntityGroupBuilder groupBuilder{orders.rules.entityFactory};
  armies::EntityGroupList groups{groupBuilder, orders.blueprints};
  staticmodel::SideSpecList sides;
  armies::ArmySpecList specs{groups, sides};
  logic::CombatInfo combatInfo{orders.rules.store, orders.blueprints, *orders.rules.mod,
                               orders.rules.positions};
  state::Spawner spawner{orders.rules.store, orders.blueprints, orders.events,    orders.rules.positions,
                         orders.moveInfo,    combatInfo,        *orders.rules.mod};
  gamerules::Die die;
  armies::DeploymentPlanner planner{orders.rules.store,
                                    spawner,
                                    orders.players,
                                    orders.blueprints,
                                    orders.rules.positions,
                                    orders.entityInfo,
                                    die,
                                    *orders.rules.mod,
                                    7};
};

} // namespace armiestest
