#pragma once
// A bridge: the hex direction along whose axis it carries land moves across its hex.

#include "game/components/StatefulComponentFactory.h"

#include <cstdint>
#include <memory>
#include <utility>

namespace components
{

class BridgeComponent : public Component
{
public:
  ComponentType type() const override { return Bridge; }
  std::unique_ptr<Component> clone() const override;
  bool equals(const Component& other) const override;

  // A move in direction d uses the bridge when d is this value or this value plus 3.
  uint32_t direction = 0;
};

// The value is the direction as an unsigned number.
class BridgeComponentFactory : public StatefulComponentFactory
{
public:
  std::unique_ptr<Component> component() override { return std::move(built_); }
  ComponentType type() const override { return Bridge; }
  void write(const Component& component, JsonWriter& writer) override;

  bool Uint(uint32_t value) override;

private:
  void resetReading() override {}

  std::unique_ptr<BridgeComponent> built_;
};

} // namespace components
