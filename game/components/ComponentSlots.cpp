#include "game/components/ComponentSlots.h"

#include "game/components/Blueprint.h"

namespace components
{

void ComponentSlots::fillFromBlueprint(const Blueprint& blueprint)
{
  clear();
  for (const auto& [type, component] : blueprint.components())
  {
    // A blueprint keys each component by its own type, so the key is always a valid slot; the
    // check guards against a map filled by hand.
    if (component != nullptr && type < COUNT)
    {
      slots_[type] = component->clone();
    }
  }
}

} // namespace components
