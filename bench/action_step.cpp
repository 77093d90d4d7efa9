// The ActionManager stepping 5,000 nodes with two actions each (a move and a turn), once with
// actions that outlast the run and once with 10% of all actions finishing every frame and being
// started again: time per frame as a share of a 60 Hz frame, and heap allocations per frame in the
// steady state (should be 0).
#include "engine/scene/ActionManager.h"
#include "engine/scene/Node.h"
#include "engine/scene/PropertyActions.h"

#include "AllocationCounter.h"

#include <benchmark/benchmark.h>

#include <vector>

namespace
{

constexpr int kNodes = 5000;
constexpr float kFrame = 1.0f / 60.0f;
constexpr double kFrameBudgetSeconds = 1.0 / 60.0;
// A short move of nine frames needs ten steps (its first step counts no time), so with the nodes
// spread over ten phases one node in ten finishes its move in every frame: 10% of all actions.
constexpr int kPhases = 10;

struct Stage
{
  engine::DeferredReleasePool pool{"bench"};
  engine::ActionManager* manager = new engine::ActionManager();
  std::vector<engine::Node*> nodes;
  std::vector<engine::ActionInterval*> moves;

  explicit Stage(bool finishing)
  {
    const float moveSeconds = finishing ? (kPhases - 1) * kFrame : 1.0e6f;
    for (int i = 0; i < kNodes; ++i)
    {
      auto* node = new engine::Node();
      engine::ActionInterval* move = engine::MoveBy::make3D(moveSeconds, engine::Vector3F(10.0f, 5.0f, 0.0f));
      engine::ActionInterval* turn = engine::RotateBy::make(1.0e6f, 90.0f);
      move->addReference();
      manager->enlistAction(turn, node, false);
      nodes.push_back(node);
      moves.push_back(move);
    }
    pool.drain();
    if (finishing)
    {
      // Node i starts its move in frame i % 10, so the finishing moves are spread evenly.
      for (int phase = 0; phase < kPhases; ++phase)
      {
        restartPhase(phase);
        manager->stepFrame(kFrame);
      }
      // The moves of phase 0 finished in the last of those frames.
      restartPhase(0);
    }
    else
    {
      for (int i = 0; i < kNodes; ++i)
      {
        manager->enlistAction(moves[i], nodes[i], false);
      }
    }
  }

  ~Stage()
  {
    manager->dropReference();
    for (engine::ActionInterval* move : moves)
    {
      move->dropReference();
    }
    for (engine::Node* node : nodes)
    {
      node->dropReference();
    }
  }

  // Starts again the moves of one phase; they finished in the frame just stepped (or never ran).
  void restartPhase(int phase)
  {
    for (int i = phase; i < kNodes; i += kPhases)
    {
      manager->enlistAction(moves[i], nodes[i], false);
    }
  }
};

void report(benchmark::State& state, std::uint64_t frames, std::uint64_t allocated)
{
  state.counters["frame_share_of_60Hz"] =
      benchmark::Counter(static_cast<double>(frames) * kFrameBudgetSeconds,
                         benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
  state.counters["allocations_per_frame"] =
      benchmark::Counter(static_cast<double>(allocated) / static_cast<double>(frames));
}

void BM_ActionStepLasting(benchmark::State& state)
{
  Stage stage(false);
  std::uint64_t frames = 0;
  const std::uint64_t before = bench::allocationCount();
  for (auto _ : state)
  {
    stage.manager->stepFrame(kFrame);
    ++frames;
  }
  report(state, frames, bench::allocationCount() - before);
  if (stage.manager->countAll() != 2 * kNodes)
  {
    state.SkipWithError("actions were lost");
  }
}

void BM_ActionStepTenPercentFinishing(benchmark::State& state)
{
  Stage stage(true);
  std::uint64_t frames = 0;
  // The moves that finish in the next frame started in phase 1.
  int phase = 1;
  const std::uint64_t before = bench::allocationCount();
  for (auto _ : state)
  {
    stage.manager->stepFrame(kFrame);
    // The moves that finished in this frame start again at once.
    stage.restartPhase(phase);
    phase = (phase + 1) % kPhases;
    ++frames;
  }
  report(state, frames, bench::allocationCount() - before);
  if (stage.manager->countAll() != 2 * kNodes)
  {
    state.SkipWithError("finished moves were not all started again");
  }
}

} // namespace

BENCHMARK(BM_ActionStepLasting)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ActionStepTenPercentFinishing)->Unit(benchmark::kMicrosecond);
