// Engine log lines per second from 4 threads, against plain formatted writes of the same line to the
// same stream (the baseline). Standard output goes to /dev/null while they run.
#include "engine/runtime/Director.h"
#include "engine/runtime/PrintLog.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <fcntl.h>
#include <unistd.h>

namespace
{

// Standard output goes to /dev/null while the timed loop runs (the loop starts and ends together on
// all threads), and comes back for the report.
int savedStdout = -1;

void silenceStdout(const benchmark::State& state)
{
  if (state.thread_index() == 0)
  {
    engine::Director::singleton();
    std::fflush(stdout);
    savedStdout = ::dup(STDOUT_FILENO);
    const int sink = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
    ::dup2(sink, STDOUT_FILENO);
    ::close(sink);
  }
}

void restoreStdout(const benchmark::State& state)
{
  if (state.thread_index() == 0)
  {
    std::fflush(stdout);
    ::dup2(savedStdout, STDOUT_FILENO);
    ::close(savedStdout);
  }
}

void BM_PrintLog(benchmark::State& state)
{
  silenceStdout(state);
  int line = 0;
  for (auto _ : state)
  {
    ++line;
    engine::printLog("Renderer: frame %d drew %d batches of %s", line, line % 97, "sprites");
  }
  restoreStdout(state);
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_PrintLog)->Threads(4)->UseRealTime();

void BM_FormattedWriteBaseline(benchmark::State& state)
{
  silenceStdout(state);
  int line = 0;
  for (auto _ : state)
  {
    ++line;
    std::printf("Renderer: frame %d drew %d batches of %s\n", line, line % 97, "sprites");
    std::fflush(stdout);
  }
  restoreStdout(state);
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_FormattedWriteBaseline)->Threads(4)->UseRealTime();

} // namespace
