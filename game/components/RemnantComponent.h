#pragma once
// A wreck or other leftover that disappears on its own: its remaining lifetime, counted down by the
// remnant system.

#include "game/components/StatefulComponentFactory.h"

#include <memory>
#include <utility>

namespace components
{

class RemnantComponent : public Component
{
public:
  ComponentType type() const override { return Remnant; }
  std::unique_ptr<Component> clone() const override;
  // Lifetimes that differ by at most the float epsilon are equal.
  bool equals(const Component& other) const override;

  float lifetime = 0.0f;
};

// The value is a number written with a fraction or an exponent; written back the same way (3.0).
class RemnantComponentFactory : public StatefulComponentFactory
{
public:
  std::unique_ptr<Component> component() override { return std::move(built_); }
  ComponentType type() const override { return Remnant; }
  void write(const Component& component, JsonWriter& writer) override;

  bool Double(double value) override;

private:
  void resetReading() override {}

  std::unique_ptr<RemnantComponent> built_;
};

} // namespace components
