#pragma once
// The filters that bring a leader to a unit it can join, lead a unit towards the enemy's control
// points, and prefer unloading a transport.

#include "game/ai/OrderFilterNode.h"

namespace ai
{

// Unload orders are goals; at the end of a chain this picks an unload whenever one is left.
class Unload final : public OrderFilterNode
{
public:
  Unload() = default;
  void scoreOrders(const orders::PossibleOrderList& candidates, std::vector<float>& scores, uint32_t unit,
                   int32_t side, const staticmodel::World& world) override;
  std::string name() const override { return "unload"; }
};

} // namespace ai
