#include "game/components/AllegianceComponent.h"

namespace components
{

std::unique_ptr<Component> AllegianceComponent::clone() const
{
  return std::make_unique<AllegianceComponent>(*this);
}

bool AllegianceComponent::equals(const Component& other) const
{
  const auto& that = static_cast<const AllegianceComponent&>(other);
  return side == that.side && sideSpec == that.sideSpec && uncounted == that.uncounted;
}

} // namespace components
