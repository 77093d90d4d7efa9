// The river bend's army battles for the benchmarks that play them: one army of each template saved with
// every slot the largest limit allows, and a battle started with the player's army against the other,
// the planner placing both, as the army builder starts it.
#pragma once

#include "game/armies/ArmyBuilderScenarioList.h"
#include "game/armies/ArmySpec.h"
#include "game/armies/ArmySpecChoice.h"
#include "game/core/Config.h"
#include "game/staticmodel/DataPackList.h"
#include "game/staticmodel/ScenarioDetails.h"
#include "game/staticmodel/SideSpecList.h"
#include "game/wincontrollers/ChooseMapController.h"
#include "tests/game/shell/ComputerBattle.h"

#include <functional>
#include <string>
#include <vector>

namespace benchbattles
{

// Saves one army of each template with every slot the largest limit allows, as "army-" + its number from
// 1, and returns the templates' names; the river bend's state path goes to bendPath.
inline std::vector<std::string> saveArmies(core::Config& config, std::string& bendPath)
{
  battletest::ComputerBattle lister(config);
  armies::ArmyBuilderScenarioList typeList(lister.game().dataPacks);
  std::vector<const armies::ArmyBuilderScenarioType*> offered;
  typeList.scenarioTypes(offered);
  for (const armies::ArmyBuilderScenarioType* type : offered)
  {
    std::vector<std::string> folders;
    lister.game().dataPacks.listScenarioFolders(folders, type->dir);
    for (const std::string& folder : folders)
    {
      const std::string full = lister.game().dataPacks.scenarioFolder(folder, type->dir);
      if (full.find("river-bend") != std::string::npos)
      {
        bendPath = full.substr(full.find("data/data-packs/")) + "state.json";
      }
    }
  }
  std::vector<std::string> names;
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
        names.push_back(spec->name());
        armies::ArmySpecChoice army(*spec, "army-" + std::to_string(names.size()), 400);
        for (int32_t slot = 0; slot < spec->slotCount(); ++slot)
        {
          if (army.stateAt(slot) == armies::NotTaken)
          {
            army.toggle(slot);
          }
        }
        army.save();
      }
    }
  }
  return names;
}

// Starts the river bend with the player's army (its place among the saved ones) against the other, as
// the army builder's set-up starts it; adjust may change that set-up first (the computer's difficulties).
inline bool startArmyBattle(battletest::ComputerBattle& battle, const std::string& bendPath,
                            const std::vector<std::string>& armyNames, int player, const std::string& dieText,
                            const std::function<void(state::StartSetup&)>& adjust = {})
{
  const std::string name = "army-" + std::to_string(player + 1);
  const staticmodel::ScenarioDetails details(bendPath, battle.game().mod.campaigns());
  const std::string nation = battle.game().armySession.nationOfArmy(name);
  battle.game().armySession.setArmyChoices(name, armyNames[player == 0 ? 1 : 0]);
  state::StartSetup setup = wincontrollers::armyBuilderSetup(details, nation);
  if (adjust)
  {
    adjust(setup);
  }
  return battle.start(bendPath, dieText, setup);
}

} // namespace benchbattles
