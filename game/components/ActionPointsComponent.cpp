#include "game/components/ActionPointsComponent.h"

namespace components
{

std::unique_ptr<Component> ActionPointsComponent::clone() const
{
  return std::make_unique<ActionPointsComponent>(*this);
}

bool ActionPointsComponent::equals(const Component& other) const
{
  const auto& that = static_cast<const ActionPointsComponent&>(other);
  return side == that.side && available == that.available && perTurn == that.perTurn &&
         deduction == that.deduction && scenarioPoints == that.scenarioPoints && spt == that.spt;
}

} // namespace components
