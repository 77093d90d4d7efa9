/*
 * Turns server messages into orders and keeps them in a map by step index, where the replay looks
 * up the step it needs next, whatever order they arrived in.
 */
#include "game/replay/RemoteStepQueue.h"

#include "game/core/log/Logger.h"
#include "game/orders/OrderWire.h"

namespace replay
{

void RemoteStepQueue::receive(const std::vector<net::StepMessage>& messages)
{
  for (const net::StepMessage& message : messages)
  {
    bool ok = false;
    std::shared_ptr<orders::Order> order =
        orders::readOrderRecord(message.content.data(), message.content.size(), weapons_, ok);
    if (!ok || order == nullptr)
    {
      logger_log(LOG_LEVEL_WARNING, "RemoteStepQueue got invalid step %d", message.stepIndex);
      // One bad message does not stop the batch, and an order already stored under its index
      // stays.
      continue;
    }
    if (steps_.contains(message.stepIndex))
    {
      logger_log(LOG_LEVEL_INFO, "RemoteStepQueue got duplicate step %d", message.stepIndex);
    }
    steps_[message.stepIndex] = std::move(order);
    logger_log(LOG_LEVEL_DEBUG, "RemoteStepQueue stored step %d", message.stepIndex);
  }
}

std::shared_ptr<orders::Order> RemoteStepQueue::find(int32_t stepIndex) const
{
  const auto found = steps_.find(stepIndex);
  // The caller shares the stored order, so it should dispatch a clone: the same step may be looked
  // up again for a retry.
  return found != steps_.end() ? found->second : nullptr;
}

void RemoteStepQueue::clear()
{
  if (steps_.empty())
  {
    return;
  }
  logger_log(LOG_LEVEL_DEBUG, "RemoteStepQueue clearing all %zu items", steps_.size());
  steps_.clear();
}

} // namespace replay
