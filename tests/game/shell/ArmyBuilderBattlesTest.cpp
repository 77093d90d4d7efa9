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
#include "game/logic/ComponentLookup.h"
#include "game/orders/DeploymentOrder.h"
#include "game/staticmodel/DataPackList.h"
#include "game/staticmodel/ScenarioDetails.h"
#include "game/staticmodel/SideSpecList.h"
#include "game/staticmodel/World.h"
#include "game/wincontrollers/ChooseMapController.h"
#include "tests/game/shell/BundledRootTest.h"
#include "tests/game/shell/ComputerBattle.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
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
  std::vector<std::string> types;
  std::vector<std::string> specNames;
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
        types.push_back(type->dir);
        maps.push_back(lister.game().dataPacks.scenarioFolder(folder, type->dir));
      }
    }
    // One army of each template, saved as the army editor saves it.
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

} // namespace
