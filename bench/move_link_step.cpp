// One simulation step of the move and entity-link systems with 200 units, each a parent of four
// formation figures (800 figures), all moving on a 60 x 40 map: every unit is steered round a slow
// circle, half of them along a path that their figures string out on. Fast mode at game speed 2
// runs 8 steps a frame, so a step must stay well under 2 ms: reported as the step time against that
// budget and as a multiple of the steps real time asks for (480 a second).
#include "AllocationCounter.h"
#include "SampleMod.h"

#include "game/behaviours/BehaviourTreeLibrary.h"
#include "game/behaviours/Path.h"
#include "game/behaviours/PathMoveAction.h"
#include "game/components/BehaviourTreeComponent.h"
#include "game/components/ChildLinksComponent.h"
#include "game/components/FacingComponent.h"
#include "game/components/MobilityComponent.h"
#include "game/components/ModelDrawComponent.h"
#include "game/components/MoveComponent.h"
#include "game/components/ParentLinkComponent.h"
#include "game/components/PositionComponent.h"
#include "game/components/TurnCounterComponent.h"
#include "game/core/Config.h"
#include "game/gamerules/base/Die.h"
#include "game/logic/EntityInfo.h"
#include "game/logic/PositionInfo.h"
#include "game/replay/ReplaySystem.h"
#include "game/scripting/CommandManager.h"
#include "game/scripting/EventManager.h"
#include "game/scripting/ParserContext.h"
#include "game/scripting/Timer.h"
#include "game/state/EntityManager.h"
#include "game/staticmodel/WeaponSpecManager.h"
#include "game/systems/BehaviourTreeSystem.h"
#include "game/systems/EntityLinkSystem.h"
#include "game/systems/MoveSystem.h"
#include "game/systems/NonRuleRandom.h"
#include "game/systems/SpeedController.h"
#include "game/systems/SystemManager.h"
#include "tests/game/core/CoreTestSupport.h"
#include "tests/game/staticmodel/WorldTestSupport.h"
#include "tests/support/RecordingReplaySystem.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <vector>

namespace
{

constexpr int kUnits = 200;
constexpr int kFiguresPerUnit = 4;
constexpr uint32_t kFirstUnit = 100;
constexpr double kRealTimeStepsPerSecond = 480.0;
constexpr double kStepBudgetSeconds = 0.002;

class MarchingArmy
{
public:
  MarchingArmy()
  {
    systemManager.setEntityManager(store);
    store.setPositionInfo(positions);
    move.setEntityLinkSystem(&links);
    systemManager.addSystem(&move);
    systemManager.addSystem(&links);
    systemManager.addSystem(&trees);
    world = staticmodel::testing::makeWorld(sample.bundle.mod, 60, 40);
    store.setWorld(world.get());
    store.addComponent(std::make_unique<components::TurnCounterComponent>(), 1);

    art::ModelResource* fusilier =
        sample.factories.modelResources.getResource(sample.factories.modelSpecs.modelSpec("fusilier"));
    const staticmodel::FormationLayout* line = sample.factories.layouts.layoutByName("line");
    bench::Scatter scatter(11);
    uint32_t nextFigure = kFirstUnit + kUnits;
    for (uint32_t id = kFirstUnit; id < kFirstUnit + kUnits; ++id)
    {
      // Keep clear of the edges: a unit circles within a few hexes of its start.
      const int32_t column = 5 + static_cast<int32_t>(scatter.below(50));
      const int32_t row = 5 + static_cast<int32_t>(scatter.below(30));
      const engine::Vector2F centre = world->gridGeometry().hexCentre(column + row * 60);
      add<components::PositionComponent>(id).position = {centre.x, centre.y, 0.0f};
      add<components::FacingComponent>(id).direction = {0.0f, 1.0f};
      auto& motion = add<components::MoveComponent>(id);
      motion.maxSpeed = 1.0f;
      motion.maxAcceleration = 2.0f;
      add<components::MobilityComponent>(id).movementAbility = &sample.factories.land;
      auto& group = add<components::ChildLinksComponent>(id);
      group.formationLayout = line;
      for (int f = 0; f < kFiguresPerUnit; ++f)
      {
        const uint32_t figure = nextFigure++;
        add<components::PositionComponent>(figure).position = {centre.x, centre.y, 0.0f};
        add<components::FacingComponent>(figure).direction = {0.0f, 1.0f};
        add<components::ModelDrawComponent>(figure).modelResource = fusilier;
        add<components::ParentLinkComponent>(figure).parent = id;
        store.setBlueprint(figure, sample.units.empty() ? nullptr : sample.units.front());
        components::ChildLink link;
        link.entity = figure;
        link.attachment = f;
        group.links.push_back(link);
      }
      // Every second unit follows a path eastwards through its start.
      if (id % 2 == 0)
      {
        auto& tree = add<components::BehaviourTreeComponent>(id);
        behaviours::PathMoveActionData& record = behaviours::pathMoveRecordOf(tree);
        record.path = std::make_unique<std::vector<int32_t>>(std::vector<int32_t>{0, 1});
        record.curve = std::make_unique<behaviours::Path>(engine::Vector2F(centre.x - 3.0f, centre.y),
                                                          engine::Vector2F(centre.x + 3.0f, centre.y));
      }
    }
    systemManager.scenarioLoaded(*world);
  }

  // The orders of one step: every unit turns a little and keeps its speed, as a path move would ask.
  void steer(int64_t step)
  {
    for (uint32_t id = kFirstUnit; id < kFirstUnit + kUnits; ++id)
    {
      const float angle = 0.05f * static_cast<float>(step) + static_cast<float>(id);
      trees.turnRequests().push({id, std::cos(angle), std::sin(angle), 1.0f});
      trees.speedRequests().push({id, 0.8f});
    }
  }

  template <typename T> T& add(uint32_t id)
  {
    auto component = std::make_unique<T>();
    T& held = *component;
    store.addComponent(std::move(component), id);
    return held;
  }

  bench::SampleMod& sample = bench::SampleMod::shared();
  core::testing::WritableFolder folder;
  systems::SystemManager systemManager;
  state::EntityFactory entityFactory;
  state::EntityManager store{systemManager, entityFactory};
  logic::PositionInfo positions{store};
  staticmodel::WeaponSpecManager weapons;
  gamerules::Die die;
  scripting::EventManager events;
  scripting::ParserContext parser;
  scripting::CommandManager commands{parser};
  testsupport::RecordingReplaySystem replay{store, entityFactory, sample.blueprints, sample.bundle.mod,
                                            positions};
  logic::EntityInfo entityInfo{store, replay, positions, sample.bundle.mod, sample.blueprints, events};
  behaviours::BehaviourTreeLibrary library{
      sample.blueprints, nullptr, sample.bundle.mod, events, weapons, store, nullptr, nullptr, nullptr, die};
  systems::BehaviourTreeSystem trees{
      store,   events,  positions, &entityInfo,       nullptr, nullptr,          library,
      nullptr, nullptr, commands,  sample.blueprints, nullptr, sample.bundle.mod};
  core::Config config;
  scripting::Timer timer{commands};
  core::SpeedController speed{systemManager, timer, config};
  systems::NonRuleRandom random{3};
  systems::MoveSystem move{store, sample.bundle.mod, trees, entityInfo, positions, events, speed, random};
  systems::EntityLinkSystem links{store, sample.bundle.mod, move, events, speed};
  std::unique_ptr<staticmodel::World> world;
};

void moveAndLinkStep(benchmark::State& state)
{
  MarchingArmy army;
  if (!army.sample.ready())
  {
    state.SkipWithError("the sample mod could not be loaded");
    return;
  }
  army.speed.setFastMode(state.range(0) != 0);
  // Two steps first, so that the scratch arrays have grown to their size.
  army.steer(0);
  army.systemManager.update(false, systems::STEP_LENGTH);
  army.steer(1);
  army.systemManager.update(false, systems::STEP_LENGTH);
  int64_t steps = 2;
  const std::uint64_t before = bench::allocationCount();
  for (auto _ : state)
  {
    army.steer(steps);
    army.systemManager.update(false, systems::STEP_LENGTH);
    ++steps;
  }
  const double timed = static_cast<double>(state.iterations());
  state.counters["steps_per_second"] = benchmark::Counter(timed, benchmark::Counter::kIsRate);
  state.counters["x_real_time"] =
      benchmark::Counter(timed / kRealTimeStepsPerSecond, benchmark::Counter::kIsRate);
  state.counters["allocations_per_step"] = benchmark::Counter(
      static_cast<double>(bench::allocationCount() - before) / static_cast<double>(state.iterations()));
  // How many times the step fits into its 2 ms budget.
  state.counters["x_step_budget"] =
      benchmark::Counter(timed * kStepBudgetSeconds, benchmark::Counter::kIsRate);
}
BENCHMARK(moveAndLinkStep)->Arg(0)->Arg(1)->ArgName("fast")->Unit(benchmark::kMicrosecond);

} // namespace
