#pragma once
// A bare points value that a scenario gives an entity.

#include "game/components/StatefulComponentFactory.h"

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
class ScenarioPointsComponentFactory : public StatefulComponentFactory
{
public:
  ScenarioPointsComponentFactory() = default;

  std::unique_ptr<Component> component() override { return std::move(built_); }
  ComponentType type() const override { return ScenarioPoints; }
  void write(const Component& component, JsonWriter& writer) override;

  bool Uint(uint32_t value) override;
  bool String(const char* text, uint32_t length, bool copy) override;
  bool StartObject() override;
  bool EndObject(uint32_t memberCount) override;

private:
  void resetReading() override;

  std::unique_ptr<ScenarioPointsComponent> built_;
  bool inObject_ = false;
};

} // namespace components
