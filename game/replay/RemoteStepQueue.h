#pragma once
// The steps of a network game that came back from the multiplayer server, decoded into orders and
// filed by step index until the replay system dispatches them. Dispatching does not remove a step;
// a later message for an index replaces the earlier one.

#include "game/net/StepMessage.h"

#include <cstdint>
#include <memory>
#include <unordered_map>
#include <vector>

namespace staticmodel
{
class WeaponSpecManager;
}
namespace orders
{
class Order;
}

namespace replay
{

class RemoteStepQueue
{
public:
  explicit RemoteStepQueue(staticmodel::WeaponSpecManager& weapons) : weapons_(weapons) {}
  RemoteStepQueue(const RemoteStepQueue&) = delete;
  RemoteStepQueue& operator=(const RemoteStepQueue&) = delete;

  // Decodes and stores each message in list order; a message that does not decode is dropped.
  void receive(const std::vector<net::StepMessage>& messages);
  // The stored order of that step, or null.
  std::shared_ptr<orders::Order> find(int32_t stepIndex) const;
  void clear();

private:
  staticmodel::WeaponSpecManager& weapons_;
  std::unordered_map<int32_t, std::shared_ptr<orders::Order>> steps_;
};

} // namespace replay
