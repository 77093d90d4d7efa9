#pragma once
// Delays work by a count of simulation steps or of displayed frames. The game clock ticks the step
// queue after each simulation step and the frame queue once per frame; work is a callable or, on the
// frame queue, a command text run through the command registry when it falls due.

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
  uint32_t id = 0;
};

class Timer
{
public:
  // Ids are never 0xFFFFFFFF, which callers keep for "no timer armed".
  static constexpr uint32_t NO_TIMER = 0xFFFFFFFF;

  explicit Timer(CommandManager& commands) : commands_(commands) {}
  Timer(const Timer&) = delete;
  Timer& operator=(const Timer&) = delete;

  // An entry with delay n runs at the n-th tick of its queue after it was added (a delay of 0 or
  // less at the next tick). Each returns the entry's id.
  uint32_t addGameStepCallback(int32_t delay, std::function<void()> callback);
  uint32_t addFrameCallback(int32_t delay, std::function<void()> callback);
  uint32_t addFrameCommand(int32_t delay, const std::string& commandText);

  void tickGameStep() { tickQueue(stepQueue_); }
  void tickFrame() { tickQueue(frameQueue_); }

  // Removes the entry with that id; an unknown id changes nothing.
  void cancel(uint32_t id);

private:
  uint32_t nextId();
  // Counts every entry down, then runs the ones that fell due in the order they were added. Work
  // added while they run waits for the queue's next tick.
  void tickQueue(std::vector<TimerEntry>& queue);

  CommandManager& commands_;
  std::vector<TimerEntry> stepQueue_;
  std::vector<TimerEntry> frameQueue_;
  uint32_t nextId_ = 0;
};

} // namespace scripting
