// What the bundled battles show and promise agree with their maps. Each side's view opens over its own
// army; an area named a bank holds the ground just beyond its river, not only the map's far edge; and
// the Crossing at Ebersdorf is won by three French units that stand on that ground, with the ford
// clear, when a game turn ends after the Allies have moved.

#include "game/components/AllegianceComponent.h"
#include "game/components/BehaviourTreeComponent.h"
#include "game/components/ComponentType.h"
#include "game/components/ObjectiveComponent.h"
#include "game/components/ParentLinkComponent.h"
#include "game/components/PositionComponent.h"
#include "game/components/TurnCounterComponent.h"
#include "game/gamerules/base/HexGrid.h"
#include "game/orders/BasicOrders.h"
#include "game/staticmodel/Hex.h"
#include "game/staticmodel/TerrainTypes.h"
#include "game/staticmodel/World.h"
#include "tests/game/shell/BundledRootTest.h"
#include "tests/game/shell/ComputerBattle.h"
#include "tests/game/shell/HeldClock.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace
{

namespace fs = std::filesystem;

// The sample mod in the bundle and each era's mod beside it.
std::vector<std::string> groundModRoots()
{
  std::vector<std::string> roots{core::testing::bundleRoot()};
  std::vector<std::string> eras;
  for (const auto& era : fs::directory_iterator(std::string(TARVEL_BUNDLE_DIR) + "/../bundle-eras"))
  {
    eras.push_back(era.path().string() + "/");
  }
  std::sort(eras.begin(), eras.end());
  roots.insert(roots.end(), eras.begin(), eras.end());
  return roots;
}

// Every battle a mod ships: the state files of its scenarios and of its data packs' maps.
std::vector<fs::path> groundBattlesOf(const std::string& root)
{
  std::vector<fs::path> states;
  for (const auto& entry : fs::recursive_directory_iterator(root + "data"))
  {
    if (entry.path().filename() == "state.json" &&
        entry.path().string().find("/scenarios/") != std::string::npos)
    {
      states.push_back(entry.path());
    }
  }
  std::sort(states.begin(), states.end());
  return states;
}

// Runs the check on every bundled battle of every mod, started as a new game and run until its turn
// counter has begun play or the set-up, with the computer's clock held still; returns how many ran.
int forEveryBundledBattle(const std::function<void(const std::string&, core::GameServices&)>& check)
{
  int battles = 0;
  for (const std::string& root : groundModRoots())
  {
    core::testing::ModOnTheRoot mod(root);
    EXPECT_TRUE(mod.searched) << root;
    for (const fs::path& state : groundBattlesOf(root))
    {
      const std::string name = state.parent_path().string().substr(root.size());
      SCOPED_TRACE(root + name);
      core::GameRoot game(mod.config, core::testing::withHeldComputerClock());
      if (!game.isBuilt() || !game.game().startScenario(state.string()) || game.game().world() == nullptr)
      {
        ADD_FAILURE() << "does not start";
        continue;
      }
      core::GameServices& services = game.game();
      for (int frame = 0; frame < 600; ++frame)
      {
        const auto& counters = services.store.componentMap(components::TurnCounter);
        const auto* counter =
            counters.empty()
                ? nullptr
                : static_cast<const components::TurnCounterComponent*>(counters.begin()->second.get());
        if (counter != nullptr && (counter->state != 0 || counter->deploymentPhase != 0))
        {
          break;
        }
        services.runFrames(1);
      }
      check(name, services);
      ++battles;
    }
  }
  return battles;
}

// --- The opening view -----------------------------------------------------------------------------

// Half the map a 1024 x 768 view shows at the first zoom, in map units: the first view is at least ten
// tiles across, and its height is three quarters of that (taken as seven rows, a little less).
constexpr float kHalfViewWidth = 5.0f * gamerules::HEX_WIDTH;
constexpr float kHalfViewHeight = 3.5f;

// The centre a side's view opens on: the first camera entity of the side, in entity order, as the
// battle screen picks it.
std::optional<engine::Vector2F> openingCentreOf(core::GameServices& game, uint32_t side)
{
  for (const auto& [id, component] : game.store.componentMap(components::Camera))
  {
    (void)component;
    const auto* allegiance = static_cast<const components::AllegianceComponent*>(
        game.store.getComponent(id, components::Allegiance));
    const auto* position =
        static_cast<const components::PositionComponent*>(game.store.getComponent(id, components::Position));
    if (allegiance != nullptr && position != nullptr && allegiance->side == side)
    {
      return engine::Vector2F(position->position.x, position->position.y);
    }
  }
  return std::nullopt;
}

// Where a side's army stands at the start: its units on the map, else the hexes of its set-up areas
// (a map whose armies the army builder places).
std::vector<engine::Vector2F> armyPointsOf(core::GameServices& game, uint32_t side)
{
  std::vector<engine::Vector2F> points;
  for (const auto& [id, component] : game.store.componentMap(components::HitPoints))
  {
    (void)component;
    const auto* allegiance = static_cast<const components::AllegianceComponent*>(
        game.store.getComponent(id, components::Allegiance));
    if (allegiance != nullptr && allegiance->side == side &&
        game.store.getComponent(id, components::ParentLink) == nullptr)
    {
      if (const staticmodel::Hex* hex = game.positions.hexOfEntity(id))
      {
        points.push_back(hex->getPosition());
      }
    }
  }
  if (!points.empty())
  {
    return points;
  }
  const std::string prefix = "deploy" + std::to_string(side);
  for (const auto& [name, area] : game.world()->areas())
  {
    if (name.rfind(prefix, 0) == 0)
    {
      for (const int32_t hex : area.hexes())
      {
        points.push_back(game.world()->hexAt(hex)->getPosition());
      }
    }
  }
  return points;
}

bool inViewAround(const engine::Vector2F& centre, const engine::Vector2F& point)
{
  return std::fabs(point.x - centre.x) <= kHalfViewWidth && std::fabs(point.y - centre.y) <= kHalfViewHeight;
}

// A map no larger than the first view shows every army wherever the view opens on it; on a larger
// map each side's view opens with its army's middle and some of its units in sight.
TEST(BundledBattleViews, EachSidesViewOpensOverItsOwnArmy)
{
  int larger = 0;
  const int battles = forEveryBundledBattle(
      [&](const std::string&, core::GameServices& game)
      {
        const staticmodel::World& world = *game.world();
        if (static_cast<float>(world.columnCount()) * gamerules::HEX_WIDTH <= 2.0f * kHalfViewWidth &&
            static_cast<float>(world.rowCount()) <= 2.0f * kHalfViewHeight)
        {
          return;
        }
        ++larger;
        for (const auto& [side, component] : game.store.componentMap(components::Side))
        {
          (void)component;
          SCOPED_TRACE("side " + std::to_string(side));
          const std::vector<engine::Vector2F> army = armyPointsOf(game, side);
          ASSERT_FALSE(army.empty()) << "the side has no army and no set-up area";
          const std::optional<engine::Vector2F> centre = openingCentreOf(game, side);
          ASSERT_TRUE(centre.has_value()) << "the side has no view of its own";
          engine::Vector2F mean(0.0f, 0.0f);
          for (const engine::Vector2F& point : army)
          {
            mean.x += point.x / static_cast<float>(army.size());
            mean.y += point.y / static_cast<float>(army.size());
          }
          const auto shown =
              std::count_if(army.begin(), army.end(),
                            [&](const engine::Vector2F& point) { return inViewAround(*centre, point); });
          EXPECT_TRUE(inViewAround(*centre, mean))
              << "the view opens on (" << centre->x << ", " << centre->y << "), the army's middle is at ("
              << mean.x << ", " << mean.y << ")";
          EXPECT_GT(shown, 0) << "none of the side's " << army.size() << " units is in the first view";
        }
      });
  EXPECT_GE(battles, 13);
  // The Crossing and the Marchfeld.
  EXPECT_GE(larger, 2);
}

// --- Banks ----------------------------------------------------------------------------------------

// How far beyond the river's water the ground a player calls the bank reaches, at the least.
constexpr int32_t kBankDepth = 3;

bool isStandingGround(const staticmodel::Hex& hex)
{
  const int32_t terrain = hex.getTerrainId();
  return terrain != staticmodel::kWaterTerrain && terrain != staticmodel::kImpassableTerrain &&
         terrain != staticmodel::kBlockedTerrain;
}

// The river's columns in each row that has one: its water hexes and its fords, from the map's terrain.
std::map<int32_t, std::pair<int32_t, int32_t>> riverColumnsByRow(const staticmodel::World& world)
{
  const staticmodel::Area* fords = world.findArea("ford");
  std::map<int32_t, std::pair<int32_t, int32_t>> rows;
  for (int32_t index = 0; index < world.hexCount(); ++index)
  {
    const staticmodel::Hex& hex = *world.hexAt(index);
    const bool ford = fords != nullptr && fords->hexes().count(index) != 0;
    if (hex.getTerrainId() != staticmodel::kWaterTerrain && !ford)
    {
      continue;
    }
    auto [row, fresh] = rows.try_emplace(hex.getRow(), hex.getColumn(), hex.getColumn());
    row->second.first = std::min(row->second.first, hex.getColumn());
    row->second.second = std::max(row->second.second, hex.getColumn());
    (void)fresh;
  }
  return rows;
}

// The faults of a bank area against the river, one line each: land within a few hexes beyond the river
// that the area leaves out, and hexes of the area in or before the river.
std::vector<std::string> bankFaults(const staticmodel::World& world, const std::string& name, bool east)
{
  std::vector<std::string> faults;
  const staticmodel::Area* bank = world.findArea(name);
  if (bank == nullptr)
  {
    return faults;
  }
  const std::map<int32_t, std::pair<int32_t, int32_t>> river = riverColumnsByRow(world);
  for (int32_t index = 0; index < world.hexCount(); ++index)
  {
    const staticmodel::Hex& hex = *world.hexAt(index);
    const auto row = river.find(hex.getRow());
    if (row == river.end())
    {
      continue;
    }
    const int32_t beyond = east ? hex.getColumn() - row->second.second : row->second.first - hex.getColumn();
    const bool inArea = bank->hexes().count(index) != 0;
    if (beyond >= 1 && beyond <= kBankDepth && isStandingGround(hex) && !inArea)
    {
      faults.push_back(name + " leaves out hex " + std::to_string(index) + ", " + std::to_string(beyond) +
                       " beyond the river");
    }
    if (inArea && (beyond < 1 || hex.getTerrainId() == staticmodel::kWaterTerrain))
    {
      faults.push_back(name + " holds hex " + std::to_string(index) + ", in or before the river");
    }
  }
  return faults;
}

TEST(BundledBattleBanks, EveryBankAreaHoldsTheLandJustBeyondItsRiver)
{
  int banks = 0;
  forEveryBundledBattle(
      [&](const std::string&, core::GameServices& game)
      {
        const staticmodel::World& world = *game.world();
        for (const auto& [name, east] :
             {std::pair<std::string, bool>{"east-bank", true}, {"west-bank", false}})
        {
          if (world.findArea(name) == nullptr)
          {
            continue;
          }
          ++banks;
          ASSERT_FALSE(riverColumnsByRow(world).empty()) << name << " on a map without a river";
          EXPECT_EQ(bankFaults(world, name, east), std::vector<std::string>{});
        }
      });
  // The Crossing's two banks and the Marchfeld's far one.
  EXPECT_GE(banks, 3);
}

// --- Places named on the map ----------------------------------------------------------------------

// What a named area's hexes must be for its name to tell a player the truth: the ground the words of
// the objectives and briefings send a side to, as the map shows it.
struct NamedGround
{
  const char* area;
  const char* ground;
  bool (*holds)(const staticmodel::World&, int32_t);
};

bool isWooded(const staticmodel::World& world, int32_t index)
{
  const auto secondary =
      static_cast<staticmodel::SecondaryHexTerrainType>(world.hexAt(index)->getSecondaryTerrainId());
  return secondary == staticmodel::SecondaryHexTerrainType::LightWoods ||
         secondary == staticmodel::SecondaryHexTerrainType::DenseWoods;
}

// The hexes the map draws a static item of one of the kinds on.
std::set<int32_t> hexesDrawing(const staticmodel::World& world, std::initializer_list<const char*> kinds)
{
  std::set<int32_t> hexes;
  for (int32_t i = 0; i < world.staticItemCount(); ++i)
  {
    const staticmodel::StaticItem& item = world.staticItemAt(i);
    if (item.spec() == nullptr || std::none_of(kinds.begin(), kinds.end(),
                                               [&](const char* kind) { return item.spec()->name() == kind; }))
    {
      continue;
    }
    if (const staticmodel::Hex* hex = world.hexAtPosition(item.position()))
    {
      hexes.insert(hex->getIndex());
    }
  }
  return hexes;
}

bool touches(const staticmodel::World& world, int32_t index, const std::set<int32_t>& hexes)
{
  const staticmodel::Hex& hex = *world.hexAt(index);
  for (int32_t direction = 0; direction < staticmodel::Hex::kDirectionCount; ++direction)
  {
    const staticmodel::Hex* neighbour = hex.getNeighbour(direction);
    if (neighbour != nullptr && hexes.count(neighbour->getIndex()) != 0)
    {
      return true;
    }
  }
  return false;
}

bool isBesideTheChurch(const staticmodel::World& world, int32_t index)
{
  return isStandingGround(*world.hexAt(index)) && touches(world, index, hexesDrawing(world, {"church"}));
}

bool isCemetery(const staticmodel::World& world, int32_t index)
{
  return hexesDrawing(world, {"cemetery"}).count(index) != 0;
}

bool isDepot(const staticmodel::World& world, int32_t index)
{
  return hexesDrawing(world, {"depot"}).count(index) != 0;
}

// The post drawn on the map and the ground right beside its walls.
bool isOutpost(const staticmodel::World& world, int32_t index)
{
  const std::set<int32_t> posts = hexesDrawing(world, {"outpost"});
  return posts.count(index) != 0 || touches(world, index, posts);
}

// A village's houses and church, their orchards, and the ground right beside the buildings.
bool isVillage(const staticmodel::World& world, int32_t index)
{
  const std::set<int32_t> buildings = hexesDrawing(world, {"church", "farmhouse"});
  return buildings.count(index) != 0 || hexesDrawing(world, {"orchard"}).count(index) != 0 ||
         touches(world, index, buildings);
}

bool isFarm(const staticmodel::World& world, int32_t index)
{
  const std::set<int32_t> farmhouses = hexesDrawing(world, {"farmhouse"});
  return farmhouses.count(index) != 0 || touches(world, index, farmhouses);
}

bool isRaised(const staticmodel::World& world, int32_t index)
{
  return world.hexAt(index)->getElevation() > 0;
}

bool isWindmillHill(const staticmodel::World& world, int32_t index)
{
  const std::set<int32_t> windmills = hexesDrawing(world, {"windmill"});
  return isRaised(world, index) && (windmills.count(index) != 0 || touches(world, index, windmills));
}

bool hasRoad(const staticmodel::Hex& hex)
{
  return hex.hasSideTerrainOnAnySide(staticmodel::kRoadSide);
}

// A water hex that a road crosses.
bool isBridge(const staticmodel::World& world, int32_t index)
{
  const staticmodel::Hex& hex = *world.hexAt(index);
  return hex.getTerrainId() == staticmodel::kWaterTerrain && hasRoad(hex);
}

std::set<int32_t> bridgeHexes(const staticmodel::World& world)
{
  std::set<int32_t> bridges;
  for (int32_t index = 0; index < world.hexCount(); ++index)
  {
    if (isBridge(world, index))
    {
      bridges.insert(index);
    }
  }
  return bridges;
}

// Land at one end of a bridge: no more than two hexes from it.
bool isBridgeEnd(const staticmodel::World& world, int32_t index)
{
  const std::set<int32_t> bridges = bridgeHexes(world);
  std::set<int32_t> beside = bridges;
  for (int32_t other = 0; other < world.hexCount(); ++other)
  {
    if (touches(world, other, bridges))
    {
      beside.insert(other);
    }
  }
  return isStandingGround(*world.hexAt(index)) && touches(world, index, beside);
}

// Land where the river can be waded: beside the river's water, or with the river along a side.
bool isFord(const staticmodel::World& world, int32_t index)
{
  const staticmodel::Hex& hex = *world.hexAt(index);
  if (!isStandingGround(hex))
  {
    return false;
  }
  std::set<int32_t> water;
  for (int32_t i = 0; i < world.hexCount(); ++i)
  {
    if (world.hexAt(i)->getTerrainId() == staticmodel::kWaterTerrain)
    {
      water.insert(i);
    }
  }
  return touches(world, index, water) ||
         hex.hasSideTerrainOnAnySide(static_cast<int32_t>(staticmodel::HexSideTerrainType::Stream)) ||
         hex.hasSideTerrainOnAnySide(static_cast<int32_t>(staticmodel::HexSideTerrainType::EdgeRiver));
}

// Where roads meet: a hex whose road leaves by three sides or more.
std::set<int32_t> junctions(const staticmodel::World& world)
{
  std::set<int32_t> found;
  for (int32_t index = 0; index < world.hexCount(); ++index)
  {
    const staticmodel::Hex& hex = *world.hexAt(index);
    int32_t ways = 0;
    for (int32_t side = 0; side < staticmodel::Hex::kDirectionCount; ++side)
    {
      ways += hex.hasSideTerrainTowards(staticmodel::kRoadSide, side) ? 1 : 0;
    }
    if (ways >= 3)
    {
      found.insert(index);
    }
  }
  return found;
}

bool isCrossroads(const staticmodel::World& world, int32_t index)
{
  const std::set<int32_t> meetings = junctions(world);
  return meetings.count(index) != 0 || touches(world, index, meetings);
}

bool isWestEdge(const staticmodel::World& world, int32_t index)
{
  return world.hexAt(index)->getColumn() == 0;
}

bool isEastEdge(const staticmodel::World& world, int32_t index)
{
  return world.hexAt(index)->getColumn() == world.columnCount() - 1;
}

// Names are matched whole, then with a side's number ("-0") and then a leading word ("north-") taken off.
const NamedGround NAMED_GROUNDS[] = {
    {"orchard", "orchard trees (light or dense woods)", &isWooded},
    {"church", "ground beside the church drawn on the map", &isBesideTheChurch},
    {"cemetery", "a cemetery drawn on the map", &isCemetery},
    {"depot", "the depot's stores drawn on the map", &isDepot},
    {"outpost", "the outpost drawn on the map or the ground beside it", &isOutpost},
    {"village", "a village's buildings, their orchards or the ground beside the buildings", &isVillage},
    {"farm", "a farmhouse or the ground beside it", &isFarm},
    {"hill", "raised ground", &isRaised},
    {"windmill-hill", "raised ground at the windmill", &isWindmillHill},
    {"bridge", "a bridge: water that a road crosses", &isBridge},
    {"bridge-end", "land at an end of the bridge", &isBridgeEnd},
    {"ford", "land where the river is waded", &isFord},
    {"crossroads", "roads that cross, or the ground right beside them", &isCrossroads},
    {"west", "the map's west edge", &isWestEdge},
    {"west-edge", "the map's west edge", &isWestEdge},
    {"east", "the map's east edge", &isEastEdge},
};

const NamedGround* namedGroundOf(std::string name)
{
  const auto find = [](const std::string& key) -> const NamedGround*
  {
    for (const NamedGround& named : NAMED_GROUNDS)
    {
      if (key == named.area)
      {
        return &named;
      }
    }
    return nullptr;
  };
  if (const NamedGround* whole = find(name))
  {
    return whole;
  }
  if (name.size() > 2 && name[name.size() - 2] == '-' &&
      std::isdigit(static_cast<unsigned char>(name.back())))
  {
    name.resize(name.size() - 2);
    if (const NamedGround* sided = find(name))
    {
      return sided;
    }
  }
  const std::size_t dash = name.find('-');
  return dash == std::string::npos ? nullptr : find(name.substr(dash + 1));
}

// An area named for a place on the map covers that place: an orchard's hexes are its trees, a church's
// the ground beside the church, a crossroads' the roads where they meet.
TEST(BundledBattleAreas, EachNamedPlaceHoldsTheGroundItsNameSays)
{
  std::map<std::string, int> checked;
  forEveryBundledBattle(
      [&](const std::string&, core::GameServices& game)
      {
        const staticmodel::World& world = *game.world();
        std::vector<std::string> faults;
        for (const auto& [name, area] : world.areas())
        {
          const NamedGround* named = namedGroundOf(name);
          if (named == nullptr)
          {
            continue;
          }
          ++checked[named->area];
          for (const int32_t index : area.hexes())
          {
            if (!named->holds(world, index))
            {
              faults.push_back(name + " holds hex " + std::to_string(index) + ", not " + named->ground);
            }
          }
        }
        EXPECT_EQ(faults, std::vector<std::string>{});
      });
  // Every kind of ground the table knows is named by some bundled battle.
  for (const NamedGround& named : NAMED_GROUNDS)
  {
    EXPECT_GE(checked[named.area], 1) << named.area;
  }
}

// --- The Crossing at Ebersdorf won ------------------------------------------------------------------

class CrossingWonTest : public core::testing::BundledRootTest
{
protected:
  components::TurnCounterComponent& counter()
  {
    return *static_cast<components::TurnCounterComponent*>(
        game().store.componentMap(components::TurnCounter).begin()->second.get());
  }
  uint32_t turnEntity() { return game().store.componentMap(components::TurnCounter).begin()->first; }
  core::GameServices& game() { return root->game(); }
  uint32_t objectiveState(uint32_t id)
  {
    return static_cast<const components::ObjectiveComponent*>(
               game().store.getComponent(id, components::Objective))
        ->state;
  }

  // Starts the Crossing with both sides played by people, so that nobody moves but the test.
  void start()
  {
    ASSERT_TRUE(searched);
    state::StartSetup setup;
    setup.aiDifficulties = {{0u, static_cast<uint32_t>(components::AIDifficulty::Standard)},
                            {1u, static_cast<uint32_t>(components::AIDifficulty::Standard)}};
    ASSERT_TRUE(game().startScenario(core::testing::bundleRoot() + core::testing::CROSSING, setup));
    ASSERT_TRUE(game().die.restoreStateText("12345"));
    game().runFrames(60);
    ASSERT_EQ(counter().state, 1u);
  }
  // Puts a unit on the hex's centre, as if it had marched there.
  void place(uint32_t unit, int32_t hex) { battletest::placeOnHexCentre(game(), unit, hex); }
  void endTurn()
  {
    auto* tree = static_cast<components::BehaviourTreeComponent*>(
        game().store.getComponent(turnEntity(), components::BehaviourTree));
    ASSERT_NE(tree, nullptr);
    tree->order = std::make_shared<orders::EndTurnOrder>(turnEntity());
    game().runFrames(60);
  }
  // The land hexes right beyond the river's east edge, one a row, from the top of the map down.
  std::vector<int32_t> justBeyondTheRiver()
  {
    const staticmodel::World& world = *game().world();
    std::vector<int32_t> hexes;
    for (const auto& [row, columns] : riverColumnsByRow(world))
    {
      const staticmodel::Hex* hex = world.hexAt(row * world.columnCount() + columns.second + 1);
      if (hex != nullptr && hex->getRow() == row && isStandingGround(*hex))
      {
        hexes.push_back(hex->getIndex());
      }
    }
    return hexes;
  }

  std::optional<core::GameRoot> root;
};

// Under the seventh turn's limit the French forced the ford with three units standing just beyond it
// (the line, the hussars and the battery): the battle is not decided when the French end their turn,
// and is theirs when the Allies end theirs. With an Allied unit back in the ford it is the Allies'.
TEST_F(CrossingWonTest, ThreeUnitsJustBeyondTheFordWinWhenTheSeventhTurnEnds)
{
  for (const bool fordRetaken : {false, true})
  {
    SCOPED_TRACE(fordRetaken ? "an Allied unit in the ford" : "the ford clear");
    root.reset();
    root.emplace(config, core::testing::withHeldComputerClock());
    start();
    const staticmodel::Area* ford = game().world()->findArea("ford");
    ASSERT_NE(ford, nullptr);
    // The hexes east of the ford's three: where a player who has forced it stands.
    std::vector<int32_t> standing;
    for (const int32_t hex : justBeyondTheRiver())
    {
      const int32_t row = hex / game().world()->columnCount();
      if (std::any_of(ford->hexes().begin(), ford->hexes().end(),
                      [&](int32_t f) { return f / game().world()->columnCount() == row; }))
      {
        standing.push_back(hex);
      }
    }
    ASSERT_EQ(standing.size(), 3u);
    const uint32_t french[] = {10, 11, 12};
    for (std::size_t i = 0; i < 3; ++i)
    {
      place(french[i], standing[i]);
    }
    if (fordRetaken)
    {
      place(core::testing::BRITISH_LINE, *ford->hexes().begin());
    }
    counter().gameTurn = 7;
    ASSERT_EQ(counter().phasingSide, 0u);

    endTurn();
    ASSERT_EQ(counter().state, 1u) << "decided before the Allies moved";
    ASSERT_EQ(counter().phasingSide, 1u);
    endTurn();
    EXPECT_EQ(counter().state, 2u);
    const uint32_t winner = fordRetaken ? 1u : 0u;
    EXPECT_EQ(counter().winnerSide, winner);
    EXPECT_EQ(objectiveState(40), winner == 0 ? 1u : 2u);
    EXPECT_EQ(objectiveState(41), winner == 1 ? 1u : 2u);
  }
  EXPECT_EQ(log.errors(), std::vector<std::string>{});
}

// The supply wagon with the grenadiers riding in it is one piece on the map: with the line beside it
// that makes two units on the bank, and the seventh turn ends with the Allies holding it; the hussars
// as a third piece carry it.
TEST_F(CrossingWonTest, AWagonAndTheGrenadiersRidingInItAreOneOfTheThreeUnits)
{
  constexpr uint32_t kLine = 10, kHussars = 11, kWagon = 14, kGrenadiers = 15;
  for (const bool hussarsAcross : {false, true})
  {
    SCOPED_TRACE(hussarsAcross ? "the line, the loaded wagon and the hussars"
                               : "the line and the loaded wagon");
    root.reset();
    root.emplace(config, core::testing::withHeldComputerClock());
    start();
    const auto* riding = static_cast<const components::ParentLinkComponent*>(
        game().store.getComponent(kGrenadiers, components::ParentLink));
    ASSERT_NE(riding, nullptr);
    ASSERT_EQ(riding->parent, kWagon) << "the grenadiers start in the wagon";
    const std::vector<int32_t> bank = justBeyondTheRiver();
    ASSERT_GE(bank.size(), 3u);
    place(kLine, bank[0]);
    place(kWagon, bank[1]);
    place(kGrenadiers, bank[1]);
    if (hussarsAcross)
    {
      place(kHussars, bank[2]);
    }
    counter().gameTurn = 7;
    endTurn();
    ASSERT_EQ(counter().state, 1u) << "decided before the Allies moved";
    endTurn();
    EXPECT_EQ(counter().state, 2u);
    EXPECT_EQ(counter().winnerSide, hussarsAcross ? 0u : 1u);
  }
  EXPECT_EQ(log.errors(), std::vector<std::string>{});
}

} // namespace
