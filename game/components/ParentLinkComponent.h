#pragma once
// A child entity's link back to the parent whose ChildLinks slot holds it.

#include "game/components/Component.h"
#include "game/components/ComponentFactory.h"

#include <cstdint>
#include <memory>

namespace components
{

class ParentLinkComponent : public Component
{
public:
  explicit ParentLinkComponent(uint32_t parent = 0xFFFFFFFF) : parent(parent) {}

  ComponentType type() const override { return ParentLink; }
  std::unique_ptr<Component> clone() const override;
  bool equals(const Component& other) const override;

  // The parent entity; 0xFFFFFFFF none.
  uint32_t parent;
};

// Reads and writes the parent's id as a bare unsigned number; anything else fails the read.
class ParentLinkComponentFactory final : public ComponentFactory
{
public:
  std::unique_ptr<Component> component() override { return std::move(built_); }
  ComponentType type() const override { return ParentLink; }
  void write(const Component& component, JsonWriter& writer) override;

  bool Uint(uint32_t value) override;

private:
  std::unique_ptr<ParentLinkComponent> built_;
};

} // namespace components
