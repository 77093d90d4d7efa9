#pragma once
// A draft entity: one slot per component type for components that a reader built and that nobody has
// taken yet. The slots own what they hold until it is moved on (to the entity store or a blueprint).

#include "game/components/Component.h"

#include <array>
#include <memory>

namespace components
{

class Blueprint;

class ComponentSlots
{
public:
  ComponentSlots() = default;
  // Slots own their components, so a draft is moved, never copied.
  ComponentSlots(ComponentSlots&&) = default;
  ComponentSlots& operator=(ComponentSlots&&) = default;

  std::unique_ptr<Component>& operator[](ComponentType type) { return slots_[type]; }
  const std::unique_ptr<Component>& operator[](ComponentType type) const { return slots_[type]; }

  // Empties every slot, then puts a copy of each of the blueprint's components into the slot of
  // its type.
  void fillFromBlueprint(const Blueprint& blueprint);

  // Empties every slot; a component still held (not handed on) is deleted.
  void clear()
  {
    for (auto& slot : slots_)
    {
      slot.reset();
    }
  }

private:
  std::array<std::unique_ptr<Component>, COUNT> slots_;
};

} // namespace components
