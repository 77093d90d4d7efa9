#include "game/scripting/Timer.h"

#include "game/core/log/Logger.h"
#include "game/scripting/CommandManager.h"

#include <algorithm>
#include <utility>

namespace scripting
{

Timer::Timer(CommandManager& commands) : commands(commands)
{
}

int32_t Timer::add(std::vector<TimerEntry>& queue, TimerEntry entry)
{
  if (nextId == 0xFFFFFFFFu)
    nextId = 0;
  entry.id = static_cast<int32_t>(nextId++);
  const int32_t id = entry.id;
  queue.push_back(std::move(entry));
  return id;
}

int32_t Timer::addGameStepCallback(int32_t delay, std::function<void()> callback)
{
  return add(stepQueue, TimerEntry{delay, std::move(callback), std::string(), 0});
}

int32_t Timer::addFrameCallback(int32_t delay, std::function<void()> callback)
{
  return add(frameQueue, TimerEntry{delay, std::move(callback), std::string(), 0});
}

int32_t Timer::addFrameCommand(int32_t delay, const std::string& commandText)
{
  return add(frameQueue, TimerEntry{delay, {}, commandText, 0});
}

void Timer::tickGameStep()
{
  tickQueue(stepQueue);
}

void Timer::tickFrame()
{
  tickQueue(frameQueue);
}

void Timer::tickQueue(std::vector<TimerEntry>& queue)
{
  // Due entries leave the queue before the first of them runs: what they add or cancel meanwhile
  // touches only the queue, never the list being run.
  std::vector<TimerEntry> due;
  for (TimerEntry& entry : queue)
  {
    const int32_t delay = entry.delay;
    entry.delay = delay == INT32_MIN ? delay : delay - 1;
    if (delay <= 1)
      due.push_back(entry);
  }
  queue.erase(
      std::remove_if(queue.begin(), queue.end(), [](const TimerEntry& entry) { return entry.delay <= 0; }),
      queue.end());
  for (const TimerEntry& entry : due)
  {
    if (entry.callback)
    {
      entry.callback();
    }
    else if (!entry.commandText.empty())
    {
      std::string error;
      if (!commands.runText(entry.commandText, &error))
        logger_log(LOG_LEVEL_WARNING, "Can't parse timer callback: %s", error.c_str());
    }
  }
}

void Timer::cancel(int32_t id)
{
  for (std::vector<TimerEntry>* queue : {&frameQueue, &stepQueue})
  {
    auto found =
        std::find_if(queue->begin(), queue->end(), [id](const TimerEntry& entry) { return entry.id == id; });
    if (found != queue->end())
    {
      queue->erase(found);
      return;
    }
  }
}

} // namespace scripting
