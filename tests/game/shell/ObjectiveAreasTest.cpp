// Every area a bundled battle's victory conditions name can be entered: each side's land units can walk
// from where that side starts (its set-up areas and the units the map gives it) to a hex of the area and
// stop there, under the land movement rules the orders use. An area of water with no bridge or ford,
// or one cut off by the river, makes an objective no side can meet.

#include "game/components/AllegianceComponent.h"
#include "game/gamerules/StepResult.h"
#include "game/staticmodel/Hex.h"
#include "game/staticmodel/InterpenetrationTypes.h"
#include "game/staticmodel/TerrainTypes.h"
#include "game/staticmodel/World.h"
#include "tests/game/shell/BundledRootTest.h"
#include "tests/game/shell/ComputerBattle.h"
#include "tests/support/LogLines.h"
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <deque>
#include <filesystem>
#include <fstream>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace
{

using battletest::ComputerBattle;
using gamerules::StepResult;

std::string textOf(const std::filesystem::path& file)
{
  std::ifstream in(file);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// The areas named by the conditions of the triggers whose actions decide the battle.
std::set<std::string> victoryAreasOf(const std::string& script)
{
  const std::string code = std::regex_replace(script, std::regex("//[^\n]*"), "");
  static const std::regex trigger(R"(conditions\s*=\s*\{([^{}]*)\}\s*actions\s*=\s*\{([^{}]*)\})");
  static const std::regex area(R"(InArea\s*\(\s*"([^"]+)\")");
  std::set<std::string> areas;
  for (auto t = std::sregex_iterator(code.begin(), code.end(), trigger); t != std::sregex_iterator(); ++t)
  {
    const std::string conditions = (*t)[1];
    const std::string actions = (*t)[2];
    if (actions.find("victory(") == std::string::npos)
    {
      continue;
    }
    for (auto a = std::sregex_iterator(conditions.begin(), conditions.end(), area);
         a != std::sregex_iterator(); ++a)
    {
      areas.insert((*a)[1]);
    }
  }
  return areas;
}

// The hexes a land unit of the type may stop on, walking from the start hexes over as many turns as it
// takes: each step asked of the land movement rules (terrain, hex sides, bridges, static obstacles).
// A step off a water hex is asked both ways, as a unit leaves a bridge only along it.
std::set<int32_t> standableFrom(const std::set<int32_t>& starts, const staticmodel::World& world,
                                const gamerules::LandMovementAbility& land,
                                const staticmodel::InterpenetrationType* type)
{
  std::set<int32_t> reached(starts.begin(), starts.end());
  std::set<int32_t> standable(starts.begin(), starts.end());
  std::deque<int32_t> open(starts.begin(), starts.end());
  while (!open.empty())
  {
    const int32_t from = open.front();
    open.pop_front();
    const staticmodel::Hex* hex = world.hexAt(from);
    for (int32_t d = 0; hex != nullptr && d < staticmodel::Hex::kDirectionCount; ++d)
    {
      const staticmodel::Hex* next = hex->getNeighbour(d);
      if (next == nullptr)
      {
        continue;
      }
      const int32_t to = next->getIndex();
      const StepResult step = land.terrainStepResult(type, from, to, world, false, nullptr);
      if (step == StepResult::Blocked ||
          (hex->getTerrainId() == staticmodel::kWaterTerrain &&
           land.terrainStepResult(type, to, from, world, false, nullptr) == StepResult::Blocked))
      {
        continue;
      }
      if (step != StepResult::PassThrough)
      {
        standable.insert(to);
      }
      if (reached.insert(to).second)
      {
        open.push_back(to);
      }
    }
  }
  return standable;
}

// Where the side starts: its set-up areas and the hexes of the units the map gives it.
std::set<int32_t> startsOf(core::GameServices& game, uint32_t side)
{
  std::set<int32_t> starts;
  const std::string prefix = "deploy" + std::to_string(side) + "-";
  for (const auto& [name, area] : game.world()->areas())
  {
    if (name.rfind(prefix, 0) == 0)
    {
      starts.insert(area.hexes().begin(), area.hexes().end());
    }
  }
  for (const auto& [id, component] : game.store.componentMap(components::Allegiance))
  {
    if (static_cast<const components::AllegianceComponent&>(*component).side == side &&
        game.store.getComponent(id, components::Quality) != nullptr)
    {
      const int32_t hex = game.positions.hexIndexOfEntity(id);
      if (hex >= 0)
      {
        starts.insert(hex);
      }
    }
  }
  return starts;
}

// Every fault of the mod's scenarios, one line each: an area named by a victory condition that a
// side cannot stand in, or that the map lacks.
std::vector<std::string> unreachableAreasIn(const std::string& root, core::Config& config, int& checked)
{
  std::vector<std::string> faults;
  std::vector<std::filesystem::path> states;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(root + "data"))
  {
    if (entry.path().filename() == "state.json" &&
        entry.path().string().find("/scenarios/") != std::string::npos)
    {
      states.push_back(entry.path());
    }
  }
  std::sort(states.begin(), states.end());
  for (const std::filesystem::path& state : states)
  {
    const std::filesystem::path script = state.parent_path() / "scenario.script";
    if (!std::filesystem::exists(script))
    {
      continue;
    }
    const std::set<std::string> areas = victoryAreasOf(textOf(script));
    if (areas.empty())
    {
      continue;
    }
    const std::string name = state.parent_path().string().substr(root.size());
    ComputerBattle battle(config);
    if (!battle.isBuilt() || !battle.game().startScenario(state.string()) || battle.game().world() == nullptr)
    {
      faults.push_back(name + ": does not start");
      continue;
    }
    core::GameServices& game = battle.game();
    const staticmodel::World& world = *game.world();
    // The foot soldiers' rules where the mod has them; a mod without them is judged on the ground.
    const staticmodel::InterpenetrationType* type = game.mod.interpenetrationTypes().find("infantry");
    for (const uint32_t side : {0u, 1u})
    {
      const std::set<int32_t> starts = startsOf(game, side);
      if (starts.empty())
      {
        faults.push_back(name + ": side " + std::to_string(side) + " has no set-up area and no unit");
        continue;
      }
      const std::set<int32_t> standable = standableFrom(starts, world, game.land, type);
      for (const std::string& areaName : areas)
      {
        const auto area = world.areas().find(areaName);
        if (area == world.areas().end())
        {
          faults.push_back(name + ": the map has no area \"" + areaName + "\"");
          continue;
        }
        ++checked;
        const std::set<int32_t>& hexes = area->second.hexes();
        if (std::none_of(hexes.begin(), hexes.end(), [&](int32_t hex) { return standable.count(hex) != 0; }))
        {
          faults.push_back(name + ": side " + std::to_string(side) + " cannot stand in \"" + areaName + "\"");
        }
      }
    }
  }
  return faults;
}

class ObjectiveAreasTest : public core::testing::BundledRootTest
{
};

TEST_F(ObjectiveAreasTest, EachSideCanStandInEveryAreaTheVictoryConditionsName)
{
  ASSERT_TRUE(searched);
  int checked = 0;
  EXPECT_EQ(unreachableAreasIn(std::string(TARVEL_BUNDLE_DIR) + "/", config, checked),
            std::vector<std::string>{});
  // River Bend, Ebersdorf and the others name areas: a parser that found none would pass by itself.
  EXPECT_GT(checked, 0);
}

TEST(ObjectiveAreasEras, EachSideCanStandInEveryAreaTheVictoryConditionsName)
{
  for (const auto& era :
       std::filesystem::directory_iterator(std::string(TARVEL_BUNDLE_DIR) + "/../bundle-eras"))
  {
    const std::string root = era.path().string() + "/";
    SCOPED_TRACE(root);
    core::testing::ModOnTheRoot mod(root);
    ASSERT_TRUE(mod.searched);
    int checked = 0;
    EXPECT_EQ(unreachableAreasIn(root, mod.config, checked), std::vector<std::string>{});
  }
}

TEST(ObjectiveAreas, TheAreasAreReadFromTheConditionsOfTriggersThatEndTheBattle)
{
  const std::string script = R"(
// unitOfSideInArea("commented", 0)
trigger("Win", EndGameTurn) {
  conditions = { return unitOfSideInArea("bridge", 0) == 1 && countUnitsOfSideInArea("bank", 1) == 0; }
  actions = { setObjectiveState(40, 1); victory(0); }
}
trigger("Told", StartTurn) {
  conditions = { return unitOfSideInArea("village", 1) == 1; }
  actions = { showControl("map-overlay", "messagePanel"); }
}
)";
  EXPECT_EQ(victoryAreasOf(script), (std::set<std::string>{"bridge", "bank"}));
}

} // namespace
