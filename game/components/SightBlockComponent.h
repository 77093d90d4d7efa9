#pragma once
// Marks an entity whose hexes the line-of-sight rule collects: blocking ones when the flag is set.

#include "game/components/StatefulComponentFactory.h"

#include <memory>
#include <utility>

namespace components
{

class SightBlockComponent : public Component
{
public:
  ComponentType type() const override { return SightBlock; }
  std::unique_ptr<Component> clone() const override;
  bool equals(const Component& other) const override;

  bool blocksSight = false;
};

// The value is an unsigned number: 1 blocks sight, any other number does not; written as 1 or 0.
class SightBlockComponentFactory : public StatefulComponentFactory
{
public:
  std::unique_ptr<Component> component() override { return std::move(built_); }
  ComponentType type() const override { return SightBlock; }
  void write(const Component& component, JsonWriter& writer) override;

  bool Uint(uint32_t value) override;

private:
  void resetReading() override {}

  std::unique_ptr<SightBlockComponent> built_;
};

} // namespace components
