/*
 * Stores the link as one bare unsigned number: Uint builds the component from it and pops the
 * handler straight away, since no closing event follows a bare value, and equality compares the
 * parent id alone.
 */
#include "game/components/ParentLinkComponent.h"

#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

namespace components
{

std::unique_ptr<Component> ParentLinkComponent::clone() const
{
  return std::make_unique<ParentLinkComponent>(*this);
}

bool ParentLinkComponent::equals(const Component& other) const
{
  return parent == static_cast<const ParentLinkComponent&>(other).parent;
}

void ParentLinkComponentFactory::write(const Component& component, JsonWriter& writer)
{
  writer.Uint(static_cast<const ParentLinkComponent&>(component).parent);
}

bool ParentLinkComponentFactory::Uint(uint32_t value)
{
  built_ = std::make_unique<ParentLinkComponent>(value);
  popHandler();
  return true;
}

} // namespace components
