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
#include "game/components/DeploymentComponent.h"
#include "game/components/FacingComponent.h"
#include "game/components/ObjectiveComponent.h"
#include "game/components/ParentLinkComponent.h"
#include "game/components/PositionComponent.h"
#include "game/components/QualityComponent.h"
#include "game/gamerules/base/HexGrid.h"
#include "game/logic/ComponentLookup.h"
#include "game/orders/DeploymentOrder.h"
#include "game/staticmodel/DataPackList.h"
#include "game/staticmodel/ScenarioDetails.h"
#include "game/staticmodel/SideSpecList.h"
#include "game/staticmodel/World.h"
#include "game/utils/InternedString.h"
#include "game/wincontrollers/ChooseMapController.h"
#include "tests/game/shell/BundledRootTest.h"
#include "tests/game/shell/ComputerBattle.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <deque>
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

  // Steps between two hexes of the map, counted over neighbours.
  static std::map<int32_t, int32_t> stepsFrom(const staticmodel::World& world, int32_t from)
  {
    const gamerules::HexGrid& grid = world.gridGeometry();
    std::map<int32_t, int32_t> steps{{from, 0}};
    std::deque<int32_t> open{from};
    while (!open.empty())
    {
      const int32_t hex = open.front();
      open.pop_front();
      for (int32_t d = 0; d < 6; ++d)
      {
        const int32_t next = grid.neighbourIndex(hex, d);
        if (next >= 0 && steps.emplace(next, steps[hex] + 1).second)
        {
          open.push_back(next);
        }
      }
    }
    return steps;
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

  // Where the planner put each general, against where the enemy stands as play opens. An enemy unit is
  // taken to reach every hex of the map in its first turn (an army map is narrower than a gun's range
  // and a cavalry charge), so a general must stand with a unit of his side, or have one between him and
  // each enemy unit: nearer to the enemy than he is and nearer to him than the enemy is. He stands on
  // his side's rear area where the map has one, else as far from the enemy's areas as his own area
  // allows; and never alone on a hex the scenario's objectives name.
  static std::vector<std::string> generalFaultsOf(ComputerBattle& battle, const std::string& folder)
  {
    core::GameServices& game = battle.game();
    const staticmodel::World& world = *game.world();
    const std::set<int32_t> objectives = objectiveHexes(world, folder);
    std::map<uint32_t, std::vector<std::pair<uint32_t, int32_t>>> troops;
    std::map<uint32_t, std::vector<std::pair<uint32_t, int32_t>>> generals;
    for (const auto& [id, component] : game.store.componentMap(components::Deployment))
    {
      (void)component;
      const int32_t hex = game.positions.hexIndexOfEntity(id);
      const auto* quality =
          logic::componentOf<const components::QualityComponent>(game.store, id, components::Quality);
      if (hex >= 0)
      {
        (quality != nullptr && quality->leader ? generals : troops)[logic::sideOf(game.store, id)].push_back(
            {id, hex});
      }
    }
    std::vector<std::string> faults;
    for (const auto& [side, sideGenerals] : generals)
    {
      const std::string prefix = "deploy" + std::to_string(side) + "-";
      std::set<int32_t> enemyAreaHexes;
      for (const auto& [name, area] : world.areas())
      {
        if (name.rfind("deploy", 0) == 0 && name.rfind(prefix, 0) != 0)
        {
          enemyAreaHexes.insert(area.hexes().begin(), area.hexes().end());
        }
      }
      const auto fromEnemyAreas = [&](int32_t hex)
      {
        float nearest = 1e30f;
        for (int32_t enemy : enemyAreaHexes)
        {
          const engine::Vector2F a = world.gridGeometry().hexCentre(hex);
          const engine::Vector2F b = world.gridGeometry().hexCentre(enemy);
          nearest = std::min(nearest, std::hypot(a.x - b.x, a.y - b.y));
        }
        return nearest;
      };
      for (const auto& [general, hex] : sideGenerals)
      {
        const std::string who = "the general " + std::to_string(general) + " of side " +
                                std::to_string(side) + " on hex " + std::to_string(hex);
        const std::map<int32_t, int32_t> fromHim = stepsFrom(world, hex);
        bool joined = false;
        for (const auto& [troop, troopHex] : troops[side])
        {
          joined = joined || troopHex == hex;
        }
        if (!joined && objectives.count(hex) != 0)
        {
          faults.push_back(who + " holds an objective's hex alone");
        }
        for (const auto& [enemySide, enemies] : troops)
        {
          for (const auto& [enemy, enemyHex] :
               enemySide == side || joined ? std::vector<std::pair<uint32_t, int32_t>>{} : enemies)
          {
            const std::map<int32_t, int32_t> fromEnemy = stepsFrom(world, enemyHex);
            const int32_t apart = fromEnemy.at(hex);
            const bool screened =
                std::any_of(troops[side].begin(), troops[side].end(),
                            [&](const auto& troop) {
                              return fromEnemy.at(troop.second) < apart && fromHim.at(troop.second) < apart;
                            });
            if (!screened)
            {
              faults.push_back(who + " stands alone in the open to the enemy unit " + std::to_string(enemy) +
                               " on hex " + std::to_string(enemyHex));
            }
          }
        }
        const staticmodel::Area* rear = world.findArea(prefix + "rear");
        const auto* deployment = logic::componentOf<const components::DeploymentComponent>(
            game.store, general, components::Deployment);
        const staticmodel::Area* own = deployment != nullptr && deployment->secondArea != nullptr
                                           ? world.findArea(deployment->secondArea->str())
                                           : nullptr;
        if (rear != nullptr && !rear->hexes().empty())
        {
          if (rear->hexes().count(hex) == 0)
          {
            faults.push_back(who + " is not on his side's rear area");
          }
        }
        else if (own != nullptr)
        {
          for (int32_t other : own->hexes())
          {
            if (fromEnemyAreas(other) > fromEnemyAreas(hex) + 0.1f)
            {
              faults.push_back(who + " stands nearer the enemy than hex " + std::to_string(other) +
                               " of his area");
              break;
            }
          }
        }
      }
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
// draws of its hex shuffle and of the die: the generals stand behind their line, where the enemy's first
// turn cannot pick them off alone, and hold no objective by themselves.
TEST_F(ArmyBuilderBattlesTest, GeneralsStandBehindTheirLineWhateverTheShuffleDraws)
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
