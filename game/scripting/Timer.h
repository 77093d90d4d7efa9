// Delays work by a count of simulation steps or of displayed frames: a callback, or a command text
// that runs through the command manager when it falls due.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace scripting
{

class CommandManager;

struct TimerEntry
{
  // Ticks still to wait.
  int32_t delay = 0;
  std::function<void()> callback;
  std::string commandText;
  int32_t id = 0;
};

class Timer
{
public:
  explicit Timer(CommandManager& commands);
  Timer(const Timer&) = delete;
  Timer& operator=(const Timer&) = delete;

  // Each returns the entry's id, for cancel. A delay of n runs at the n-th tick of its queue after
  // adding; 0 or less runs at the next tick.
  int32_t addGameStepCallback(int32_t delay, std::function<void()> callback);
  int32_t addFrameCallback(int32_t delay, std::function<void()> callback);
  int32_t addFrameCommand(int32_t delay, const std::string& commandText);

  // After each simulation step.
  void tickGameStep();
  // Once per displayed frame.
  void tickFrame();

  // Removes the entry of the id from whichever queue holds it; an unknown id changes nothing.
  void cancel(int32_t id);

private:
  int32_t add(std::vector<TimerEntry>& queue, TimerEntry entry);
  void tickQueue(std::vector<TimerEntry>& queue);

  CommandManager& commands;
  std::vector<TimerEntry> stepQueue;
  std::vector<TimerEntry> frameQueue;
  // Shared by both queues; never hands out -1, which callers keep for "no timer".
  uint32_t nextId = 0;
};

} // namespace scripting
