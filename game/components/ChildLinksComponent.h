#pragma once
// A parent's slots for child entities: formation figures, weapon-carrying parts, units aboard a
// transport, a joined leader. The entity store destroys the linked children with their parent.

#include "game/components/Component.h"

#include <array>
#include <cstdint>
#include <vector>

namespace components
{

// One slot of a ChildLinks component.
struct ChildLink
{
  // The child in this slot; 0xFFFFFFFF when the slot is empty.
  uint32_t entity = 0xFFFFFFFF;
  // Attachment point in the parent's model at which the child is placed; -1 none.
  int32_t attachment = -1;
  // Two numbers kept with the slot for the systems that use the link.
  std::array<float, 2> f = {0.0f, 1.0f};
  // The slot belongs to the entity's make-up and is filled from the blueprint's children.
  bool permanent = true;
};

class ChildLinksComponent : public Component
{
public:
  ComponentType type() const override { return ChildLinks; }
  std::unique_ptr<Component> clone() const override;
  bool equals(const Component& other) const override;

  // The slots, in index order.
  std::vector<ChildLink> links;
};

} // namespace components
