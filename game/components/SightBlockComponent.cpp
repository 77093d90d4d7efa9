/*
 * Reads and writes the flag as a bare number: a single Uint event builds the component and calls
 * popHandler, and the result waits in built_ until component() moves it out, so no reading state
 * spans several events.
 */
#include "game/components/SightBlockComponent.h"

#include <rapidjson/writer.h>

namespace components
{

std::unique_ptr<Component> SightBlockComponent::clone() const
{
  return std::make_unique<SightBlockComponent>(*this);
}

bool SightBlockComponent::equals(const Component& other) const
{
  return blocksSight == static_cast<const SightBlockComponent&>(other).blocksSight;
}

bool SightBlockComponentFactory::Uint(uint32_t value)
{
  built_ = std::make_unique<SightBlockComponent>();
  built_->blocksSight = value == 1;
  popHandler();
  return true;
}

void SightBlockComponentFactory::write(const Component& component, JsonWriter& writer)
{
  writer.Uint(static_cast<const SightBlockComponent&>(component).blocksSight ? 1 : 0);
}

} // namespace components
