// One Scheduler tick with 1,000 per-frame callbacks and 500 timers on 200 targets: time per tick,
// as a share of a 60 Hz frame, and heap allocations per tick in the steady state (should be 0).
#include "engine/runtime/Scheduler.h"

#include "AllocationCounter.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

namespace
{

struct Target : engine::Ref
{
  float total = 0.0f;
  void first(float dt) { total += dt; }
  void second(float dt) { total += 2.0f * dt; }
  void third(float dt) { total += 3.0f * dt; }
};

struct Stepper
{
  float total = 0.0f;
  void stepFrame(float dt) { total += dt; }
};

void BM_SchedulerTick(benchmark::State& state)
{
  engine::Scheduler scheduler;
  std::vector<Stepper> steppers(1000);
  for (std::size_t i = 0; i < steppers.size(); ++i)
  {
    scheduler.scheduleUpdate(&steppers[i], static_cast<std::int32_t>(i % 3) - 1, false);
  }
  // 100 targets with three timers and 100 with two: 500 timers on 200 targets, a mix of every-tick
  // timers and interval timers that fall due now and then.
  std::vector<std::unique_ptr<Target>> targets;
  const engine::TimerMethod methods[] = {engine::makeTimerMethod(&Target::first),
                                         engine::makeTimerMethod(&Target::second),
                                         engine::makeTimerMethod(&Target::third)};
  for (int i = 0; i < 200; ++i)
  {
    targets.push_back(std::make_unique<Target>());
    const int timers = i < 100 ? 3 : 2;
    for (int t = 0; t < timers; ++t)
    {
      const float interval = (t == 0) ? 0.0f : 0.05f * static_cast<float>(t + i % 4);
      scheduler.scheduleMethodForever(methods[t], targets.back().get(), interval, false);
    }
  }
  for (int warm = 0; warm < 10; ++warm)
  {
    scheduler.tick(1.0f / 60.0f);
  }

  const std::uint64_t before = bench::allocationCount();
  for (auto _ : state)
  {
    scheduler.tick(1.0f / 60.0f);
  }
  const std::uint64_t made = bench::allocationCount() - before;
  state.counters["allocations_per_tick"] =
      benchmark::Counter(static_cast<double>(made) / static_cast<double>(state.iterations()));
  // Seconds per tick over the 1/60 s of a frame.
  state.counters["share_of_60Hz_frame"] =
      benchmark::Counter(static_cast<double>(state.iterations()) / 60.0,
                         benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
  benchmark::DoNotOptimize(targets.front()->total);
}
BENCHMARK(BM_SchedulerTick);

} // namespace
