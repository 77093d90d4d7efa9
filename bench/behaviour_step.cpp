// One fixed simulation step of the behaviour-tree system with 200 units on a 40 x 30 map, each running
// a tree with a branch per order kind, a quarter of them carrying out an order at any time. Reported
// as steps per second and as a multiple of the most steps real time asks for (8 steps a frame at
// the fastest game speed in fast mode, 60 frames a second: 480 steps a second).
#include "SampleMod.h"

#include "game/behaviours/BehaviourTreeLibrary.h"
#include "game/components/BehaviourTreeComponent.h"
#include "game/components/PositionComponent.h"
#include "game/components/TurnCounterComponent.h"
#include "game/gamerules/base/Die.h"
#include "game/logic/PositionInfo.h"
#include "game/orders/BasicOrders.h"
#include "game/scripting/CommandManager.h"
#include "game/scripting/EventManager.h"
#include "game/scripting/ParserContext.h"
#include "game/state/EntityManager.h"
#include "game/staticmodel/WeaponSpecManager.h"
#include "game/systems/BehaviourTreeSystem.h"
#include "game/systems/SystemManager.h"
#include "tests/game/staticmodel/WorldTestSupport.h"
#include "tests/support/TempFolder.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

namespace
{

// Units take the ids 100 to 299, one after another; the constructor and giveOrders both derive
// their ranges from this count.
constexpr int kUnits = 200;
constexpr double kRealTimeStepsPerSecond = 480.0;

// The benchmark hands out FaceOrder alone, and the branch for "Face" stands last, behind the four
// other order kinds. That branch holds just its condition, with no action node after it.
const char* const kTree = R"({"root": {"type": "Priority", "children": [
  {"type": "Sequence", "children": [{"type": "HaveOrder", "order": "Move"}, {"type": "PathMove"}]},
  {"type": "Sequence", "children": [{"type": "HaveOrder", "order": "RangedAttack"}, {"type": "FaceTarget"},
                                    {"type": "RangedAttack"}]},
  {"type": "Sequence", "children": [{"type": "HaveOrder", "order": "Melee"}, {"type": "CloseAttack"}]},
  {"type": "Sequence", "children": [{"type": "HaveOrder", "order": "Morph"}, {"type": "Morph"}]},
  {"type": "Sequence", "children": [{"type": "HaveOrder", "order": "Face"}]}
]}})";

// Wires a small battle around one behaviour-tree system. The members are built in declaration
// order, and the later ones take references to the earlier ones, so moving a declaration can hand
// out a reference to an object not yet constructed.
class TreeBattle
{
public:
  TreeBattle()
  {
    // Written before the tree is asked for by the name "unit" further down; the temporary folder
    // is then put among the search directories.
    folder.writeFile("data/behaviours/unit.json", kTree);
    const std::string root = statetest::SampleModBundle::root();
    sample.bundle.files->assignSearchDirectories({folder.path(), root + "art/sd/", root + "art/", root});
    systemManager.setEntityManager(store);
    store.setPositionInfo(positions);
    systemManager.addSystem(&system);
    world = staticmodel::testing::makeWorld(sample.bundle.mod, 40, 30);
    store.setWorld(world.get());
    // Comes after the system is added and the store has its world, so both are in place when the
    // scenario is announced.
    systemManager.scenarioLoaded(*world);

    // Entity 1 carries the turn counter, clear of the unit ids, which start at 100.
    store.addComponent(std::make_unique<components::TurnCounterComponent>(), 1);
    tree = library.tree("unit");
    bench::Scatter scatter(5);
    for (uint32_t id = 100; id < 100 + kUnits; ++id)
    {
      auto position = std::make_unique<components::PositionComponent>();
      // Draws one of the map's 40 x 30 = 1200 hexes; nothing keeps two units from drawing the same
      // one.
      const engine::Vector2F centre = world->gridGeometry().hexCentre(
          static_cast<int32_t>(scatter.below(static_cast<uint32_t>(world->hexCount()))));
      position->position = {centre.x, centre.y, 0.0f};
      store.addComponent(std::move(position), id);
      auto behaviour = std::make_unique<components::BehaviourTreeComponent>();
      // All units share the one tree the library returned. A null result is stored as well, and
      // the benchmark checks for it before stepping.
      behaviour->tree = tree;
      store.addComponent(std::move(behaviour), id);
    }
  }

  // A quarter of the units get an order again once the duration limit has dropped theirs.
  void giveOrders()
  {
    // The stride of 4 picks ids 100, 104, up to 296: 50 of the 200 units, the same ones at each
    // call.
    for (uint32_t id = 100; id < 100 + kUnits; id += 4)
    {
      auto* behaviour =
          static_cast<components::BehaviourTreeComponent*>(store.getComponent(id, components::BehaviourTree));
      // A unit still holding an order keeps it, so calling this again never restarts an order in
      // progress.
      if (behaviour->order == nullptr)
      {
        behaviour->order = std::make_shared<orders::FaceOrder>(id, 0.0f);
      }
    }
  }

  bench::SampleMod& sample = bench::SampleMod::shared();
  testsupport::TempFolder folder{"bench"};
  systems::SystemManager systemManager;
  state::EntityFactory entityFactory;
  state::EntityManager store{systemManager, entityFactory};
  logic::PositionInfo positions{store};
  staticmodel::WeaponSpecManager weapons;
  gamerules::Die die;
  scripting::EventManager events;
  scripting::ParserContext parser;
  scripting::CommandManager commands{parser};
  behaviours::BehaviourTreeLibrary library{
      sample.blueprints, nullptr, sample.bundle.mod, events, weapons, store, nullptr, nullptr, nullptr, die};
  systems::BehaviourTreeSystem system{
      store,   events,  positions, nullptr,           nullptr, nullptr,          library,
      nullptr, nullptr, commands,  sample.blueprints, nullptr, sample.bundle.mod};
  std::unique_ptr<staticmodel::World> world;
  // Borrowed from the library, and null until the constructor has looked it up.
  const behaviours::BehaviourTree* tree = nullptr;
};

void behaviourTreeStep(benchmark::State& state)
{
  TreeBattle battle;
  if (battle.tree == nullptr || !battle.sample.ready())
  {
    state.SkipWithError("the tree or the sample mod could not be loaded");
    return;
  }
  int64_t steps = 0;
  for (auto _ : state)
  {
    // True at step 0 as well, so the first measured step already has units with orders; the next
    // rounds come at steps 500, 1000 and so on, inside the timed loop.
    if (steps % 500 == 0)
    {
      battle.giveOrders();
    }
    battle.systemManager.update(false, systems::STEP_LENGTH);
    ++steps;
  }
  state.counters["steps_per_second"] =
      benchmark::Counter(static_cast<double>(steps), benchmark::Counter::kIsRate);
  // Dividing by 480 before the rate is taken gives the multiple: 48,000 steps in one measured
  // second count as 100, which reads as 100 times real time.
  state.counters["x_real_time"] =
      benchmark::Counter(static_cast<double>(steps) / kRealTimeStepsPerSecond, benchmark::Counter::kIsRate);
}
BENCHMARK(behaviourTreeStep)->Unit(benchmark::kMicrosecond);

} // namespace
