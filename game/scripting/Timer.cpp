/*
 * Keeps two countdown queues that share one id counter and one tick routine. A tick first moves
 * the due entries out of the queue and then runs them, so their work may add or cancel entries
 * freely.
 */
#include "game/scripting/Timer.h"

#include "game/core/log/Logger.h"
#include "game/scripting/CommandManager.h"

#include <algorithm>
#include <cstdint>
#include <utility>

namespace scripting
{

uint32_t Timer::nextId()
{
  // After 0xFFFFFFFE the counter reaches NO_TIMER, and the next id is 0 instead.
  if (nextId_ == NO_TIMER)
  {
    nextId_ = 0;
  }
  return nextId_++;
}

uint32_t Timer::addGameStepCallback(int32_t delay, std::function<void()> callback)
{
  const uint32_t id = nextId();
  stepQueue_.push_back(TimerEntry{delay, std::move(callback), std::string(), id});
  return id;
}

uint32_t Timer::addFrameCallback(int32_t delay, std::function<void()> callback)
{
  const uint32_t id = nextId();
  frameQueue_.push_back(TimerEntry{delay, std::move(callback), std::string(), id});
  return id;
}

uint32_t Timer::addFrameCommand(int32_t delay, const std::string& commandText)
{
  const uint32_t id = nextId();
  frameQueue_.push_back(TimerEntry{delay, nullptr, commandText, id});
  return id;
}

void Timer::cancel(uint32_t id)
{
  // Ids come from one counter, so the id alone does not tell which queue holds the entry.
  for (std::vector<TimerEntry>* queue : {&frameQueue_, &stepQueue_})
  {
    const auto found =
        std::find_if(queue->begin(), queue->end(), [id](const TimerEntry& entry) { return entry.id == id; });
    if (found != queue->end())
    {
      queue->erase(found);
    }
  }
}

void Timer::tickQueue(std::vector<TimerEntry>& queue)
{
  // Entries in this list have left the queue, so cancel no longer finds them.
  std::vector<TimerEntry> due;
  for (auto entry = queue.begin(); entry != queue.end();)
  {
    const int32_t delay = entry->delay;
    // The smallest delay stays as it is rather than wrapping round to the largest.
    entry->delay = delay == INT32_MIN ? delay : delay - 1;
    // A delay of 3 becomes 2, then 1, and runs on the third tick.
    if (delay <= 1)
    {
      due.push_back(std::move(*entry));
      entry = queue.erase(entry);
    }
    else
    {
      ++entry;
    }
  }
  for (const TimerEntry& entry : due)
  {
    // A callable takes precedence over a command text.
    if (entry.callback)
    {
      entry.callback();
    }
    else if (!entry.commandText.empty())
    {
      std::string error;
      if (!commands_.runText(entry.commandText, &error))
      {
        logger_log(LOG_LEVEL_WARNING, "Can't parse timer callback: %s", error.c_str());
      }
    }
  }
}

} // namespace scripting
