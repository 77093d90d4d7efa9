// A unit's progress through its behaviour tree; among it the order the unit is carrying out.
#pragma once

#include "game/components/Component.h"
#include "game/orders/Order.h"

#include <memory>

namespace components
{

class BehaviourTreeComponent : public Component
{
public:
  ComponentType type() const override { return BehaviourTree; }
  std::unique_ptr<Component> clone() const override
  {
    return std::make_unique<BehaviourTreeComponent>(*this);
  }
  bool equals(const Component& other) const override
  {
    return static_cast<const BehaviourTreeComponent&>(other).currentOrder == currentOrder;
  }

  // True when the current order is of that type.
  bool hasOrderOfType(orders::OrderType orderType) const
  {
    return currentOrder != nullptr && currentOrder->type() == static_cast<int32_t>(orderType);
  }

  // Orders are immutable and shared; empty for none.
  std::shared_ptr<const orders::Order> currentOrder;
};

} // namespace components
