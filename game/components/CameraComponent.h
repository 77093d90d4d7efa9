#pragma once
// One number kept with an entity; the game's rules do not read it, but it is carried, copied,
// compared and saved.

#include "game/components/Component.h"
#include "game/components/StatefulComponentFactory.h"

#include <memory>

namespace components
{

class CameraComponent : public Component
{
public:
  explicit CameraComponent(float value) : value(value) {}

  ComponentType type() const override { return Camera; }
  std::unique_ptr<Component> clone() const override;
  bool equals(const Component& other) const override;

  float value;
};

// Reads and writes the value as a bare JSON number.
class CameraComponentFactory final : public StatefulComponentFactory
{
public:
  std::unique_ptr<Component> component() override { return std::move(built_); }
  ComponentType type() const override { return Camera; }
  void write(const Component& component, JsonWriter& writer) override;

  bool Double(double value) override;
  bool Int(int32_t value) override { return Double(value); }
  bool Uint(uint32_t value) override { return Double(value); }

private:
  // The value is one event: nothing is left between events.
  void resetReading() override {}

  std::unique_ptr<CameraComponent> built_;
};

} // namespace components
