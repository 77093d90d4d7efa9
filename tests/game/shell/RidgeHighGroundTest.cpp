// The Ridge and the Outpost on the Ridge: the ridge their words send both sides to is the raised block
// of the map the windmill stands on, and the battle is decided by who holds that ground, not by who
// stands on a row across the valley.

#include "game/components/BehaviourTreeComponent.h"
#include "game/components/ObjectiveComponent.h"
#include "game/components/PositionComponent.h"
#include "game/components/TurnCounterComponent.h"
#include "game/orders/BasicOrders.h"
#include "game/staticmodel/Hex.h"
#include "game/staticmodel/StaticItemSpec.h"
#include "game/staticmodel/TerrainTypes.h"
#include "game/staticmodel/World.h"
#include "tests/game/shell/BundledRootTest.h"
#include "tests/game/shell/HeldClock.h"

#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

// A namespace of its own: the unity build puts this file beside the other root checks and their names.
namespace ridgehighground
{

using core::testing::bundleRoot;

// The ridge's units: the French line, hussars and battery; the British line, dragoons, battery and
// general. The French objective is entity 40, the Allied 41.
constexpr uint32_t FRENCH_LINE = 10;
constexpr uint32_t HUSSARS = 11;
constexpr uint32_t FRENCH_BATTERY = 12;
constexpr uint32_t BRITISH_LINE = 20;
constexpr uint32_t DRAGOONS = 21;
constexpr uint32_t BRITISH_BATTERY = 22;
constexpr uint32_t BRITISH_GENERAL = 23;
constexpr uint32_t FRENCH_OBJECTIVE = 40;
constexpr uint32_t ALLIED_OBJECTIVE = 41;
constexpr uint32_t ATTAINED = 1;
constexpr uint32_t FAILED = 2;

// Hexes of the map the cases use: the woods beside the hussars' start, in the valley's middle row;
// the British battery's first hex, on the flat at the map's east edge; flat hexes east of the high
// ground off that row.
constexpr int32_t WOODS_BESIDE_THE_FRENCH = 12;
constexpr int32_t EAST_EDGE = 17;
constexpr int32_t EAST_FLAT = 11;
constexpr int32_t EAST_FLAT_SOUTH = 23;

struct RidgeMap
{
  const char* name;
  const std::string& path;
};

const RidgeMap RIDGE_MAPS[] = {{"the Ridge", core::testing::RIDGE}, {"the Outpost", core::testing::OUTPOST}};

bool isRaised(const staticmodel::Hex& hex)
{
  return hex.getElevation() > 0;
}

// Every hex of the map that rises above the valley floor.
std::set<int32_t> raisedHexes(const staticmodel::World& world)
{
  std::set<int32_t> raised;
  for (int32_t index = 0; index < world.hexCount(); ++index)
  {
    if (isRaised(*world.hexAt(index)))
    {
      raised.insert(index);
    }
  }
  return raised;
}

class RidgeHighGround : public core::testing::BundledRootTest
{
protected:
  core::GameServices& game() { return root->game(); }
  components::TurnCounterComponent& counter()
  {
    return *static_cast<components::TurnCounterComponent*>(
        game().store.componentMap(components::TurnCounter).begin()->second.get());
  }
  uint32_t objectiveState(uint32_t id)
  {
    return static_cast<const components::ObjectiveComponent*>(
               game().store.getComponent(id, components::Objective))
        ->state;
  }
  int32_t hexOf(uint32_t unit) { return game().positions.hexIndexOfEntity(unit); }

  // Starts the battle with both sides played by people, so that nobody moves but the test, and runs
  // it until play (or the French set-up) has begun.
  void start(const std::string& path)
  {
    ASSERT_TRUE(searched);
    root.reset();
    root.emplace(config, core::testing::withHeldComputerClock());
    state::StartSetup setup;
    setup.aiDifficulties = {{0u, static_cast<uint32_t>(components::AIDifficulty::Standard)},
                            {1u, static_cast<uint32_t>(components::AIDifficulty::Standard)}};
    ASSERT_TRUE(game().startScenario(bundleRoot() + path, setup));
    ASSERT_TRUE(game().die.restoreStateText("12345"));
    game().runFrames(60);
    ASSERT_TRUE(counter().state == 1 || counter().deploymentPhase != 0);
  }
  // Puts a unit on the hex's centre, as if it had marched there.
  void place(uint32_t unit, int32_t hex)
  {
    auto* position =
        static_cast<components::PositionComponent*>(game().store.getComponent(unit, components::Position));
    ASSERT_NE(position, nullptr) << "unit " << unit;
    const engine::Vector2F centre = game().world()->hexAt(hex)->getPosition();
    position->position.x = centre.x;
    position->position.y = centre.y;
    game().positions.invalidateOccupancy();
    ASSERT_EQ(hexOf(unit), hex);
  }
  void endTurn()
  {
    const uint32_t turn = game().store.componentMap(components::TurnCounter).begin()->first;
    auto* tree = static_cast<components::BehaviourTreeComponent*>(
        game().store.getComponent(turn, components::BehaviourTree));
    ASSERT_NE(tree, nullptr);
    tree->order = std::make_shared<orders::EndTurnOrder>(turn);
    game().runFrames(60);
  }

  std::optional<core::GameRoot> root;
};

// On both maps the area named "ridge" is exactly the raised ground, the windmill stands on it, and an
// Allied unit holds it when play opens, so that the first French turn cannot take it unopposed.
TEST_F(RidgeHighGround, TheRidgeAreaIsTheRaisedGroundTheWindmillStandsOn)
{
  for (const RidgeMap& map : RIDGE_MAPS)
  {
    SCOPED_TRACE(map.name);
    start(map.path);
    const staticmodel::World& world = *game().world();
    const std::set<int32_t> raised = raisedHexes(world);
    ASSERT_FALSE(raised.empty());
    const staticmodel::Area* ridge = world.findArea("ridge");
    ASSERT_NE(ridge, nullptr);
    EXPECT_EQ(ridge->hexes(), raised);

    int windmills = 0;
    for (int32_t i = 0; i < world.staticItemCount(); ++i)
    {
      const staticmodel::StaticItem& item = world.staticItemAt(i);
      if (item.spec() != nullptr && item.spec()->name() == "windmill")
      {
        ++windmills;
        const staticmodel::Hex* hex = world.hexAtPosition(item.position());
        ASSERT_NE(hex, nullptr);
        EXPECT_EQ(ridge->hexes().count(hex->getIndex()), 1u) << "the windmill on hex " << hex->getIndex();
      }
    }
    EXPECT_EQ(windmills, 1);

    std::vector<int32_t> alliedOnTheRidge;
    for (const uint32_t unit : {BRITISH_LINE, DRAGOONS, BRITISH_BATTERY, BRITISH_GENERAL})
    {
      if (ridge->hexes().count(hexOf(unit)) != 0)
      {
        alliedOnTheRidge.push_back(hexOf(unit));
      }
    }
    EXPECT_FALSE(alliedOnTheRidge.empty()) << "no Allied unit starts on the ridge";
  }
}

// Who holds the high ground when a turn ends, with the battle's own script: the French units and the
// Allied units placed on the hexes given (the others stay on their start hexes), then the French turn
// and the Allied turn ended. France wins at the French turn's end, or nobody has won by the Allies'.
struct Holding
{
  const char* what;
  std::map<uint32_t, int32_t> french;
  std::map<uint32_t, int32_t> allied;
  bool frenchWin;
};

TEST_F(RidgeHighGround, TheBattleGoesToWhoeverHoldsTheHighGround)
{
  start(core::testing::RIDGE);
  const std::set<int32_t> raised = raisedHexes(*game().world());
  const auto* woods = game().world()->hexAt(WOODS_BESIDE_THE_FRENCH);
  const auto secondary = static_cast<staticmodel::SecondaryHexTerrainType>(woods->getSecondaryTerrainId());
  ASSERT_TRUE(secondary == staticmodel::SecondaryHexTerrainType::LightWoods ||
              secondary == staticmodel::SecondaryHexTerrainType::DenseWoods);
  for (const int32_t flat : {WOODS_BESIDE_THE_FRENCH, EAST_EDGE, EAST_FLAT, EAST_FLAT_SOUTH})
  {
    ASSERT_EQ(raised.count(flat), 0u) << "hex " << flat;
  }
  // The high ground's hexes in order, for the cases that spread units over it.
  const std::vector<int32_t> high(raised.begin(), raised.end());
  ASSERT_GE(high.size(), 4u);
  const std::map<uint32_t, int32_t> alliesOnTheFlat = {{BRITISH_LINE, EAST_FLAT},
                                                       {BRITISH_GENERAL, EAST_FLAT},
                                                       {DRAGOONS, EAST_FLAT_SOUTH},
                                                       {BRITISH_BATTERY, EAST_EDGE}};
  std::vector<Holding> cases = {
      {"a French unit in the woods beside its start, every Allied unit on the high ground",
       {{HUSSARS, WOODS_BESIDE_THE_FRENCH}},
       {{BRITISH_LINE, high[0]}, {BRITISH_GENERAL, high[0]}, {DRAGOONS, high[1]}, {BRITISH_BATTERY, high[2]}},
       false},
      {"France holds the high ground, the Allied battery on the flat at the east edge",
       {{FRENCH_LINE, high[0]}, {HUSSARS, high[1]}, {FRENCH_BATTERY, high[2]}},
       alliesOnTheFlat,
       true},
  };
  for (std::size_t i = 0; i < high.size(); ++i)
  {
    // A French unit alone on any hex of the high ground, the Allies all off it, has taken the ridge.
    cases.push_back({"the hussars alone on the high ground", {{HUSSARS, high[i]}}, alliesOnTheFlat, true});
    // An Allied unit left on any hex of it keeps the French from winning, wherever else they stand on it.
    std::map<uint32_t, int32_t> alliedBatteryKept = alliesOnTheFlat;
    alliedBatteryKept[BRITISH_BATTERY] = high[i];
    cases.push_back({"the Allied battery alone on the high ground beside the hussars",
                     {{HUSSARS, high[(i + high.size() / 2) % high.size()]}},
                     alliedBatteryKept,
                     false});
  }

  for (const Holding& holding : cases)
  {
    std::string where;
    for (const auto& [unit, hex] : holding.french)
    {
      where += " French " + std::to_string(unit) + " on " + std::to_string(hex);
    }
    for (const auto& [unit, hex] : holding.allied)
    {
      where += " Allied " + std::to_string(unit) + " on " + std::to_string(hex);
    }
    SCOPED_TRACE(std::string(holding.what) + ":" + where);
    start(core::testing::RIDGE);
    for (const auto& [unit, hex] : holding.french)
    {
      place(unit, hex);
    }
    for (const auto& [unit, hex] : holding.allied)
    {
      place(unit, hex);
    }
    ASSERT_EQ(counter().gameTurn, 1);
    ASSERT_EQ(counter().phasingSide, 0u);

    endTurn();
    if (holding.frenchWin)
    {
      EXPECT_EQ(counter().state, 2u);
      EXPECT_EQ(counter().winnerSide, 0u);
      EXPECT_EQ(objectiveState(FRENCH_OBJECTIVE), ATTAINED);
      EXPECT_EQ(objectiveState(ALLIED_OBJECTIVE), FAILED);
      continue;
    }
    if (counter().state != 1u || counter().phasingSide != 1u)
    {
      ADD_FAILURE() << "decided when the French turn ended, won by side " << counter().winnerSide;
      continue;
    }
    endTurn();
    EXPECT_EQ(counter().state, 1u) << "decided when the Allied turn ended";
    EXPECT_EQ(counter().gameTurn, 2);
  }
  EXPECT_EQ(log.errors(), std::vector<std::string>{});
}

} // namespace ridgehighground
