#pragma once
// A bare points value that a scenario gives an entity.

#include "game/components/KeyedObjectComponentFactory.h"

#include <cstdint>

namespace components
{

class ScenarioPointsComponent : public Component
{
public:
  ComponentType type() const override { return ScenarioPoints; }
  std::unique_ptr<Component> clone() const override;
  bool equals(const Component& other) const override;

  uint32_t value = 0;
};

// Reads an object in which every unsigned number sets the value, whatever its key.
class ScenarioPointsComponentFactory : public KeyedObjectComponentFactory<ScenarioPointsComponent>
{
public:
  ScenarioPointsComponentFactory() = default;

  ComponentType type() const override { return ScenarioPoints; }
  void write(const Component& component, JsonWriter& writer) override;

  bool Uint(uint32_t value) override;
  bool String(const char* text, uint32_t length, bool copy) override;
};

} // namespace components
