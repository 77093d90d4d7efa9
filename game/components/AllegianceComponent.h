#pragma once
// The side that a unit or other side-owned entity belongs to.

#include "game/components/Component.h"

#include <cstdint>

namespace staticmodel
{
class SideSpec;
}

namespace components
{

class AllegianceComponent : public Component
{
public:
  ComponentType type() const override { return Allegiance; }
  std::unique_ptr<Component> clone() const override;
  bool equals(const Component& other) const override;

  // The side's number; 0xFFFFFFFF means none.
  uint32_t side = 0;
  // The side definition, not owned; null when none.
  const staticmodel::SideSpec* sideSpec = nullptr;
  // Left out of its side's initial counts and victory points, and adds nothing to its losses.
  bool uncounted = false;
};

} // namespace components
