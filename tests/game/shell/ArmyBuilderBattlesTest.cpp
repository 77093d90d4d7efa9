// Every army-builder battle the bundle offers can be set up and played: each kind of battle on each map
// of the data packs, with a player's army of each nation against the computer's army of each nation.
// Started as the map chooser starts it, every placed unit stands on a hex of its own side's deployment
// areas and faces somewhere, each stands where the set-up would let the player put it by hand (a general
// never where the movement rules let him only pass through), no hex holds two units but a general and
// the unit he stands with, each side has an objective to read, the set-up can be ended at once, and the
// side the map lets move first (the player's, on a human-first map) opens play whichever nation the
// player brought.
#include "game/armies/ArmyBuilderScenarioList.h"
#include "game/armies/ArmySpec.h"
#include "game/armies/ArmySpecChoice.h"
#include "game/components/AllegianceComponent.h"
#include "game/components/Blueprint.h"
#include "game/components/ChildLinksComponent.h"
#include "game/components/DeploymentComponent.h"
#include "game/components/FacingComponent.h"
#include "game/components/ObjectiveComponent.h"
#include "game/components/ParentLinkComponent.h"
#include "game/components/PositionComponent.h"
#include "game/components/QualityComponent.h"
#include "game/gamerules/base/HexFacing.h"
#include "game/logic/CombatInfo.h"
#include "game/logic/ComponentLookup.h"
#include "game/logic/EntityInfo.h"
#include "game/orders/DeploymentOrder.h"
#include "game/orders/MoveOrder.h"
#include "game/orders/PossibleOrder.h"
#include "game/orders/RangedAttackOrder.h"
#include "game/orders/UnitState.h"
#include "game/staticmodel/DataPackList.h"
#include "game/staticmodel/ScenarioDetails.h"
#include "game/staticmodel/SideSpecList.h"
#include "game/staticmodel/World.h"
#include "game/utils/InternedString.h"
#include "game/utils/Strings.h"
#include "game/wincontrollers/ChooseMapController.h"
#include "tests/game/shell/BundledRootTest.h"
#include "tests/game/shell/ComputerBattle.h"
#include "tests/game/shell/FirstTurnStrikes.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <iterator>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace
{

using battletest::ComputerBattle;
using battletest::DIE;
using battletest::FirstTurnStrikes;

class ArmyBuilderBattlesTest : public core::testing::BundledRootTest
{
protected:
  // Saves an army of the template under the name with every slot taken that the largest points limit
  // allows, so that the map has to hold as many units as a player can bring.
  static void saveLargestArmy(const armies::ArmySpec& spec, const std::string& name)
  {
    armies::ArmySpecChoice army(spec, name, 400);
    for (int32_t slot = 0; slot < spec.slotCount(); ++slot)
    {
      if (army.stateAt(slot) == armies::NotTaken)
      {
        army.toggle(slot);
      }
    }
    ASSERT_TRUE(army.save()) << name;
  }

  // The maps the army builder offers (their folders) and one army of each template, saved as the army
  // editor saves it under "army-" + its number from 1, named by its template in specNames.
  void listMapsAndSaveArmies(std::vector<std::string>& maps, std::vector<std::string>& specNames)
  {
    ComputerBattle lister(config);
    ASSERT_TRUE(lister.isBuilt());
    armies::ArmyBuilderScenarioList typeList(lister.game().dataPacks);
    std::vector<const armies::ArmyBuilderScenarioType*> offered;
    typeList.scenarioTypes(offered);
    for (const armies::ArmyBuilderScenarioType* type : offered)
    {
      std::vector<std::string> folders;
      lister.game().dataPacks.listScenarioFolders(folders, type->dir);
      for (const std::string& folder : folders)
      {
        maps.push_back(lister.game().dataPacks.scenarioFolder(folder, type->dir));
      }
    }
    std::vector<const staticmodel::SideSpec*> nations;
    lister.game().armySpecs.getSides(nations);
    std::vector<std::string> eras;
    lister.game().armySpecs.getEraDirs(eras);
    for (const std::string& era : eras)
    {
      for (const staticmodel::SideSpec* nation : nations)
      {
        std::vector<const armies::ArmySpec*> specs;
        lister.game().armySpecs.getSpecsFor(specs, nation, era);
        for (const armies::ArmySpec* spec : specs)
        {
          specNames.push_back(spec->name());
          saveLargestArmy(*spec, "army-" + std::to_string(specNames.size()));
        }
      }
    }
  }

  // The scenario path of a map folder, as the map chooser starts it.
  static std::string statePathOf(const std::string& folder)
  {
    return folder.substr(folder.find("data/data-packs/")) + "state.json";
  }

  // Starts the map with the player's army (by its number) against the computer's template, as the map
  // chooser starts it.
  static bool startArmyBattle(ComputerBattle& battle, const std::string& path, std::size_t player,
                              const std::string& computer, const std::string& die = DIE)
  {
    const std::string army = "army-" + std::to_string(player + 1);
    const staticmodel::ScenarioDetails details(path, battle.game().mod.campaigns());
    const std::string nation = battle.game().armySession.nationOfArmy(army);
    battle.game().armySession.setArmyChoices(army, computer);
    return battle.start(path, die, wincontrollers::armyBuilderSetup(details, nation));
  }

  // Would the set-up let each of the units stand on the hex, the others standing there, when the player
  // put it there by hand? Asked as the set-up asks it for every hex it offers.
  static bool setUpOffersEach(core::GameServices& game, const std::vector<uint32_t>& units, int32_t hex)
  {
    return std::all_of(units.begin(), units.end(),
                       [&](uint32_t unit)
                       {
                         return orders::DeploymentOrder::mayStandOnHex(unit, hex, game.store, *game.world(),
                                                                       game.positions, game.entityInfo);
                       });
  }

  // The hexes that hold units the movement rules would not let stop together, one line each.
  static std::vector<std::string> forbiddenStacks(core::GameServices& game)
  {
    std::map<int32_t, std::vector<uint32_t>> byHex;
    for (const auto& [id, component] : game.store.componentMap(components::Deployment))
    {
      (void)component;
      const auto* parent =
          logic::componentOf<const components::ParentLinkComponent>(game.store, id, components::ParentLink);
      const int32_t hex = game.positions.hexIndexOfEntity(id);
      if (hex >= 0 && (parent == nullptr || parent->parent == state::NO_ENTITY))
      {
        byHex[hex].push_back(id);
      }
    }
    std::vector<std::string> faults;
    for (const auto& [hex, units] : byHex)
    {
      // Only a general shares a hex, with the unit he joins; and the rules must let them stop together.
      int32_t generals = 0;
      for (uint32_t unit : units)
      {
        const auto* quality =
            logic::componentOf<const components::QualityComponent>(game.store, unit, components::Quality);
        generals += quality != nullptr && quality->leader ? 1 : 0;
      }
      const bool paired = units.size() == 2 && generals == 1;
      if (!(units.size() == 1 || paired) || !setUpOffersEach(game, units, hex))
      {
        std::string names;
        for (uint32_t unit : units)
        {
          const components::Blueprint* blueprint = game.store.blueprintOf(unit);
          names += " " + (blueprint != nullptr ? blueprint->name() : std::to_string(unit));
        }
        faults.push_back("hex " + std::to_string(hex) + " holds units that may not stop together:" + names);
      }
    }
    return faults;
  }

  // The hexes of the map's areas that its scenario script names: what the battle is fought over.
  static std::set<int32_t> objectiveHexes(const staticmodel::World& world, const std::string& folder)
  {
    std::ifstream in(folder + "scenario.script");
    const std::string script((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::set<int32_t> hexes;
    for (const auto& [name, area] : world.areas())
    {
      if (script.find("\"" + name + "\"") != std::string::npos)
      {
        hexes.insert(area.hexes().begin(), area.hexes().end());
      }
    }
    return hexes;
  }

  // Where the planner put each general, against the enemy units that could attack him in their first
  // turn, found by playing that turn through the rules' order listings (FirstTurnStrikes). A general stands
  // out of that reach where his side has a free hex out of it that the set-up would let him take; else
  // joined to a unit of his side where one has a form that takes him, as the join order leaves them (the
  // unit in that form, he in its slot, on its hex), foot before horse, never a battery, and the one the
  // fewest enemy units could close with; else on a hex as few enemy units reach as any free hex of his
  // side. Out of reach, he takes his side's rear area where it has such a hex; and he never holds a hex the
  // scenario's objectives name alone.
  static std::vector<std::string> generalFaultsOf(ComputerBattle& battle, const std::string& folder)
  {
    core::GameServices& game = battle.game();
    const staticmodel::World& world = *game.world();
    const std::set<int32_t> objectives = objectiveHexes(world, folder);
    std::map<uint32_t, std::set<int32_t>> troopHexes;
    std::map<uint32_t, std::vector<std::pair<uint32_t, int32_t>>> generals;
    std::set<int32_t> taken;
    for (const auto& [id, component] : game.store.componentMap(components::Deployment))
    {
      (void)component;
      const int32_t hex = game.positions.hexIndexOfEntity(id);
      const auto* quality =
          logic::componentOf<const components::QualityComponent>(game.store, id, components::Quality);
      if (hex < 0)
      {
        continue;
      }
      taken.insert(hex);
      if (quality != nullptr && quality->leader)
      {
        generals[logic::sideOf(game.store, id)].push_back({id, hex});
      }
      else
      {
        troopHexes[logic::sideOf(game.store, id)].insert(hex);
      }
    }
    std::vector<std::string> faults;
    for (const auto& [side, sideGenerals] : generals)
    {
      const std::string prefix = "deploy" + std::to_string(side) + "-";
      const staticmodel::Area* rear = world.findArea(prefix + "rear");
      for (const auto& [general, hex] : sideGenerals)
      {
        const std::string who = "the general " + std::to_string(general) + " of side " +
                                std::to_string(side) + " on hex " + std::to_string(hex);
        const auto mayTake = [&](int32_t other)
        {
          return orders::DeploymentOrder::mayStandOnHex(general, other, game.store, world, game.positions,
                                                        game.entityInfo);
        };
        // The hexes of his side the set-up would let him take: free ones, and those of units he may join.
        std::set<int32_t> open;
        std::set<int32_t> joinable;
        for (const auto& [name, area] : world.areas())
        {
          for (int32_t other : name.rfind(prefix, 0) == 0 ? area.hexes() : std::set<int32_t>{})
          {
            if (other != hex && taken.count(other) == 0 && mayTake(other))
            {
              open.insert(other);
            }
            if (other != hex && troopHexes[side].count(other) != 0 && mayTake(other))
            {
              joinable.insert(other);
            }
          }
        }
        const uint32_t host = logic::parentOf(game.store, general);
        const std::vector<uint32_t> hosts = hostsFor(game, general);
        const auto arm = [&](uint32_t unit)
        { return game.entityInfo.troopCategory(unit) == logic::TroopCategory::Infantry ? 0 : 1; };
        if (host != state::NO_ENTITY)
        {
          const std::vector<std::string> broken = joinFaultsOf(game, general, host);
          faults.insert(faults.end(), broken.begin(), broken.end());
          const int32_t closing = FirstTurnStrikes(game, host).enemiesClosing(general);
          for (uint32_t other : hosts)
          {
            if (other == host)
            {
              continue;
            }
            const int32_t otherClosing =
                arm(other) == arm(host) ? FirstTurnStrikes(game, other).enemiesClosing(general) : 0;
            if (arm(other) < arm(host) || (arm(other) == arm(host) && otherClosing < closing))
            {
              faults.push_back(
                  who + " is joined to " + std::to_string(host) + ", which " + std::to_string(closing) +
                  " enemy units could close with, while he could join " + std::to_string(other) +
                  (arm(other) < arm(host) ? ", foot"
                                          : ", which " + std::to_string(otherClosing) + " could close with"));
              break;
            }
          }
        }
        FirstTurnStrikes strikes(game, general);
        const auto unitsReaching = [&](int32_t other) { return strikes.enemiesStriking(other); };
        const auto safe =
            std::find_if(open.begin(), open.end(), [&](int32_t other) { return unitsReaching(other) == 0; });
        const bool joined = host != state::NO_ENTITY || troopHexes[side].count(hex) != 0;
        if (unitsReaching(hex) > 0 && host == state::NO_ENTITY)
        {
          const auto leastReached =
              std::min_element(open.begin(), open.end(),
                               [&](int32_t a, int32_t b) { return unitsReaching(a) < unitsReaching(b); });
          if (safe != open.end())
          {
            faults.push_back(who + " stands in the enemy's first-turn reach while hex " +
                             std::to_string(*safe) + " is out of it");
          }
          else if (!hosts.empty())
          {
            faults.push_back(who +
                             " stands unjoined in the enemy's first-turn reach while he may join the unit " +
                             std::to_string(hosts.front()));
          }
          else if (!joined && !joinable.empty())
          {
            faults.push_back(
                who + " stands alone in the enemy's first-turn reach while he may join the unit on hex " +
                std::to_string(*joinable.begin()));
          }
          else if (leastReached != open.end() && unitsReaching(*leastReached) < unitsReaching(hex))
          {
            faults.push_back(who + ", where " + std::to_string(unitsReaching(hex)) +
                             " enemy units may fire in their first turn, while " +
                             std::to_string(unitsReaching(*leastReached)) + " reach hex " +
                             std::to_string(*leastReached));
          }
        }
        if (!joined && objectives.count(hex) != 0)
        {
          faults.push_back(who + " holds an objective's hex alone");
        }
        const bool rearOffersSafety = rear != nullptr && std::any_of(open.begin(), open.end(),
                                                                     [&](int32_t other) {
                                                                       return unitsReaching(other) == 0 &&
                                                                              rear->hexes().count(other) != 0;
                                                                     });
        if (!joined && unitsReaching(hex) == 0 && rearOffersSafety && rear->hexes().count(hex) == 0)
        {
          faults.push_back(who + " is not on his side's rear area, which has a hex out of reach");
        }
      }
    }
    return faults;
  }

  // The units of the general's side he could join, or has joined: on the map, carried by nothing, not a
  // battery, with a form that takes a general (or carrying him), on a hex the set-up lets him take.
  static std::vector<uint32_t> hostsFor(core::GameServices& game, uint32_t general)
  {
    std::vector<uint32_t> hosts;
    const uint32_t side = logic::sideOf(game.store, general);
    for (const auto& [id, component] : game.store.componentMap(components::ChildLinks))
    {
      const auto& links = static_cast<const components::ChildLinksComponent&>(*component);
      const int32_t hex = game.positions.hexIndexOfEntity(id);
      if (logic::sideOf(game.store, id) != side || logic::isLeader(game.store, id) || hex < 0 ||
          logic::hasParent(game.store, id) ||
          game.entityInfo.troopCategory(id) == logic::TroopCategory::Artillery)
      {
        continue;
      }
      if (links.leader == general ||
          (links.leader == state::NO_ENTITY && game.entityInfo.leaderVariantBlueprint(id) != nullptr &&
           orders::DeploymentOrder::mayStandOnHex(general, hex, game.store, *game.world(), game.positions,
                                                  game.entityInfo)))
      {
        hosts.push_back(id);
      }
    }
    return hosts;
  }

  // What differs from what the join order leaves: the unit in its form that takes a general, its leader and
  // a slot of it the general, both on one hex, and no battery.
  static std::vector<std::string> joinFaultsOf(core::GameServices& game, uint32_t general, uint32_t host)
  {
    std::vector<std::string> faults;
    const std::string who = "the general " + std::to_string(general) + " joined to " + std::to_string(host);
    const auto* links =
        logic::componentOf<const components::ChildLinksComponent>(game.store, host, components::ChildLinks);
    if (links == nullptr || links->leader != general ||
        std::none_of(links->links.begin(), links->links.end(),
                     [&](const components::ChildLink& link)
                     { return !link.permanent && link.entity == general; }))
    {
      faults.push_back(who + " is not its leader in a slot of it");
    }
    const components::Blueprint* form = game.store.blueprintOf(host);
    if (form == nullptr || !z2d::utils::endsWith(form->name(), "-leader") ||
        game.entityInfo.leaderVariantBlueprint(host) != nullptr)
    {
      faults.push_back(who + ": the unit keeps its form without a general, " +
                       (form != nullptr ? form->name() : std::string("none")));
    }
    if (game.positions.hexIndexOfEntity(host) != game.positions.hexIndexOfEntity(general))
    {
      faults.push_back(who + " stands on another hex");
    }
    if (game.entityInfo.troopCategory(host) == logic::TroopCategory::Artillery)
    {
      faults.push_back(who + ", a battery");
    }
    return faults;
  }

  // What is wrong with the battle as it stands after its start, one line per fault.
  static std::vector<std::string> faultsOf(ComputerBattle& battle)
  {
    std::vector<std::string> faults;
    core::GameServices& game = battle.game();
    const staticmodel::World* world = game.world();
    if (world == nullptr)
    {
      return {"no map"};
    }
    int32_t placed = 0;
    for (const auto& [id, component] : game.store.componentMap(components::Deployment))
    {
      const auto& deployment = static_cast<const components::DeploymentComponent&>(*component);
      const uint32_t side = logic::sideOf(game.store, id);
      const std::string unit = "unit " + std::to_string(id) + " of side " + std::to_string(side);
      ++placed;
      const int32_t hex = game.positions.hexIndexOfEntity(id);
      if (hex < 0)
      {
        // A unit off the map would keep the player's set-up from ending.
        faults.push_back(unit + (deployment.mustDeploy ? " must deploy but" : "") + " stands on no hex");
        continue;
      }
      bool inOwnArea = false;
      const std::string prefix = "deploy" + std::to_string(side) + "-";
      for (const auto& [name, area] : world->areas())
      {
        inOwnArea = inOwnArea || (name.rfind(prefix, 0) == 0 && area.hexes().count(hex) != 0);
      }
      if (!inOwnArea)
      {
        faults.push_back(unit + " stands on hex " + std::to_string(hex) + ", outside its side's areas");
      }
      const auto* facing =
          logic::componentOf<const components::FacingComponent>(game.store, id, components::Facing);
      if (facing == nullptr || std::hypot(facing->direction.x, facing->direction.y) < 0.5f)
      {
        faults.push_back(unit + " faces nowhere");
      }
    }
    if (placed == 0)
    {
      faults.push_back("no unit was placed");
    }
    const std::vector<std::string> stacks = forbiddenStacks(game);
    faults.insert(faults.end(), stacks.begin(), stacks.end());
    for (const uint32_t side : {0u, 1u})
    {
      bool stated = false;
      for (const auto& [id, component] : game.store.componentMap(components::Objective))
      {
        stated = stated || (logic::sideOf(game.store, id) == side &&
                            !static_cast<const components::ObjectiveComponent&>(*component).text.empty());
      }
      if (!stated)
      {
        faults.push_back("side " + std::to_string(side) + " has no objective");
      }
    }
    return faults;
  }
};

TEST_F(ArmyBuilderBattlesTest, EveryMapTakesArmiesOfEveryNationOnEitherSide)
{
  ASSERT_TRUE(searched);
  std::vector<std::string> maps;
  std::vector<std::string> specNames;
  listMapsAndSaveArmies(maps, specNames);
  ASSERT_FALSE(maps.empty());
  ASSERT_GE(specNames.size(), 2u);
  for (std::size_t m = 0; m < maps.size(); ++m)
  {
    const std::string path = maps[m].substr(maps[m].find("data/data-packs/")) + "state.json";
    for (std::size_t player = 0; player < specNames.size(); ++player)
    {
      for (const std::string& computer : specNames)
      {
        SCOPED_TRACE(path + ": the player's " + specNames[player] + " against the computer's " + computer);
        ComputerBattle battle(config);
        ASSERT_TRUE(battle.isBuilt());
        const std::string army = "army-" + std::to_string(player + 1);
        const staticmodel::ScenarioDetails details(path, battle.game().mod.campaigns());
        const std::string nation = battle.game().armySession.nationOfArmy(army);
        const state::StartSetup setup = wincontrollers::armyBuilderSetup(details, nation);
        battle.game().armySession.setArmyChoices(army, computer);
        log.clear();
        ASSERT_TRUE(battle.start(path, DIE, setup));
        EXPECT_EQ(faultsOf(battle), std::vector<std::string>{});
        // The player commands their own nation where the map has it.
        const uint32_t local = battle.game().players.localSide();
        const auto code = details.sideCodes().find(local);
        ASSERT_NE(code, details.sideCodes().end());
        EXPECT_EQ(code->second, nation);
        // The map lets the human move first: play opens, and the set-up hands play back, to the
        // player's side wherever their nation put them.
        const components::TurnCounterComponent* counter = battle.counter();
        ASSERT_NE(counter, nullptr);
        if (battle.game().world()->isHumanFirst())
        {
          EXPECT_EQ(counter->phasingSide, local);
          EXPECT_EQ(counter->firstSide, local);
        }
        EXPECT_EQ(log.warnings(), std::vector<std::string>{});
        EXPECT_EQ(log.errors(), std::vector<std::string>{});
      }
    }
  }
}

// The planner's placements on every army map with armies of every nation on either side, over several
// draws of its hex shuffle and of the die: each general stands where no enemy weapon reaches in the
// enemy's first turn by the rules; where his side has no such hex, with a unit of his side where the rules
// let him join one, else where the fewest enemy units reach; and he holds no objective by himself.
TEST_F(ArmyBuilderBattlesTest, GeneralsStandOutOfTheEnemysFirstTurnReachWhateverTheShuffleDraws)
{
  ASSERT_TRUE(searched);
  std::vector<std::string> maps;
  std::vector<std::string> specNames;
  listMapsAndSaveArmies(maps, specNames);
  ASSERT_FALSE(maps.empty());
  const std::pair<uint32_t, const char*> draws[] = {
      {1u, DIE.c_str()}, {7u, "977"}, {48271u, "31337"}, {2026121u, "5"}, {0x7ffffffeu, "123456"}};
  for (const std::string& folder : maps)
  {
    const std::string path = statePathOf(folder);
    for (std::size_t player = 0; player < specNames.size(); ++player)
    {
      for (const std::string& computer : specNames)
      {
        for (const auto& [shuffle, die] : draws)
        {
          SCOPED_TRACE(path + ": the player's " + specNames[player] + " against the computer's " + computer +
                       ", shuffle " + std::to_string(shuffle) + ", die " + die);
          ComputerBattle battle(config);
          ASSERT_TRUE(battle.isBuilt());
          battle.game().deploymentPlanner.setShuffleSeed(shuffle);
          ASSERT_TRUE(startArmyBattle(battle, path, player, computer, die));
          EXPECT_EQ(generalFaultsOf(battle, folder), std::vector<std::string>{});
        }
      }
    }
  }
}

// A general the planner joined to a unit is set up with it: he is offered no hex of his own, and the
// unit, set up on another hex by the player, takes him there, still joined.
TEST_F(ArmyBuilderBattlesTest, AJoinedGeneralIsSetUpWhereHisUnitIsSetUp)
{
  ASSERT_TRUE(searched);
  std::vector<std::string> maps;
  std::vector<std::string> specNames;
  listMapsAndSaveArmies(maps, specNames);
  ASSERT_GE(specNames.size(), 2u);
  int joined = 0;
  int setUpAgain = 0;
  for (const std::string& folder : maps)
  {
    SCOPED_TRACE(folder);
    ComputerBattle battle(config);
    ASSERT_TRUE(startArmyBattle(battle, statePathOf(folder), 0, specNames[1]));
    core::GameServices& g = battle.game();
    ASSERT_EQ(battle.counter()->state, 0u) << "the set-up";
    std::vector<std::pair<uint32_t, uint32_t>> pairs;
    for (const auto& [id, component] : g.store.componentMap(components::ParentLink))
    {
      const auto& parent = static_cast<const components::ParentLinkComponent&>(*component);
      if (parent.parent != state::NO_ENTITY && logic::isLeader(g.store, id))
      {
        pairs.emplace_back(id, parent.parent);
      }
    }
    for (const auto& [general, unit] : pairs)
    {
      ++joined;
      orders::PossibleOrderList own;
      orders::DeploymentOrder::appendPossibleDeployments(general, g.store, g.mod, *g.world(), own,
                                                         g.positions, g.entityInfo);
      EXPECT_TRUE(own.empty()) << "the joined general " << general << " is offered " << own.size()
                               << " hexes";
      orders::PossibleOrderList units;
      orders::DeploymentOrder::appendPossibleDeployments(unit, g.store, g.mod, *g.world(), units, g.positions,
                                                         g.entityInfo);
      if (units.empty() || logic::sideOf(g.store, unit) != battle.counter()->phasingSide)
      {
        continue;
      }
      const int32_t to = static_cast<const orders::DeploymentOrder&>(*units.back()->order).targetHex();
      g.dispatcher.dispatch(units.back()->order, logic::sideOf(g.store, unit), false);
      g.runFrames(120);
      ++setUpAgain;
      EXPECT_EQ(g.positions.hexIndexOfEntity(unit), to);
      EXPECT_EQ(g.positions.hexIndexOfEntity(general), to) << "the general went with his unit";
      const auto* links =
          logic::componentOf<const components::ChildLinksComponent>(g.store, unit, components::ChildLinks);
      ASSERT_NE(links, nullptr);
      EXPECT_EQ(links->leader, general);
      EXPECT_EQ(logic::parentOf(g.store, general), unit);
    }
  }
  EXPECT_GT(joined, 0) << "the planner joined no general";
  EXPECT_GT(setUpAgain, 0) << "no joined general's unit was set up again";
}

// The root seeds the planner's shuffles with the placement seed it is given (the program draws it from
// the clock, or from the die given): two seeds set an army battle up differently, one seed alike.
TEST_F(ArmyBuilderBattlesTest, ThePlacementSeedDecidesHowAnArmyBattleIsSetUp)
{
  ASSERT_TRUE(searched);
  std::vector<std::string> maps;
  std::vector<std::string> specNames;
  listMapsAndSaveArmies(maps, specNames);
  ASSERT_GE(specNames.size(), 2u);
  const auto bend =
      std::find_if(maps.begin(), maps.end(),
                   [](const std::string& folder) { return folder.find("river-bend") != std::string::npos; });
  ASSERT_NE(bend, maps.end());
  // Each placed unit's blueprint and hex, in the order the planner made them.
  const auto placementUnder = [&](uint32_t seed)
  {
    ComputerBattle battle(config, nullptr, std::nullopt, nullptr, seed);
    EXPECT_TRUE(battle.isBuilt());
    EXPECT_TRUE(startArmyBattle(battle, statePathOf(*bend), 0, specNames[1]));
    std::vector<std::pair<std::string, int32_t>> placed;
    for (const auto& [id, component] : battle.game().store.componentMap(components::Deployment))
    {
      (void)component;
      const components::Blueprint* blueprint = battle.game().store.blueprintOf(id);
      placed.emplace_back(blueprint != nullptr ? blueprint->name() : "?",
                          battle.game().positions.hexIndexOfEntity(id));
    }
    return placed;
  };
  const auto first = placementUnder(7);
  ASSERT_FALSE(first.empty());
  EXPECT_EQ(placementUnder(7), first);
  EXPECT_NE(placementUnder(977), first);
  EXPECT_NE(placementUnder(48271), first);
}

// The river bend played by the computer on both sides, each nation as the player's: whatever the planner
// drew, the battle is fought over turns, not decided as the first game turn ends.
TEST_F(ArmyBuilderBattlesTest, TheRiverBendIsNotDecidedAtTheEndOfItsFirstTurn)
{
  ASSERT_TRUE(searched);
  std::vector<std::string> maps;
  std::vector<std::string> specNames;
  listMapsAndSaveArmies(maps, specNames);
  const auto bend =
      std::find_if(maps.begin(), maps.end(),
                   [](const std::string& folder) { return folder.find("river-bend") != std::string::npos; });
  ASSERT_NE(bend, maps.end());
  const std::string path = statePathOf(*bend);
  // Draws of the planner's shuffle and of the die; under the last two a French general placed alone at
  // the front was shot in the British first turn and the bridge taken with him.
  const std::pair<uint32_t, const char*> draws[] = {
      {1u, DIE.c_str()}, {7u, "977"}, {48271u, "31337"}, {190056u, "2513496"}, {15851u, "209461"}};
  for (std::size_t player = 0; player < specNames.size(); ++player)
  {
    for (const std::string& computer : specNames)
    {
      if (computer == specNames[player])
      {
        continue;
      }
      for (const auto& [shuffle, die] : draws)
      {
        SCOPED_TRACE("the player's " + specNames[player] + " against the computer's " + computer +
                     ", shuffle " + std::to_string(shuffle) + ", die " + die);
        ComputerBattle battle(config);
        ASSERT_TRUE(battle.isBuilt());
        battle.game().deploymentPlanner.setShuffleSeed(shuffle);
        ASSERT_TRUE(startArmyBattle(battle, path, player, computer, die));
        // Played frame by frame until the second game turn opens or the battle is over.
        bool over = false;
        for (int64_t frames = 1; !over && battle.counter()->gameTurn < 2 && frames < battletest::FRAME_CAP;
             ++frames)
        {
          over = battle.playToEnd(frames);
        }
        EXPECT_FALSE(over && battle.counter()->gameTurn < 2)
            << "the battle was decided in its first game turn";
        EXPECT_GE(battle.counter()->gameTurn, 2);
      }
    }
  }
}

} // namespace
