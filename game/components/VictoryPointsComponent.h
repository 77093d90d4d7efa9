#pragma once
// What a unit is worth in victory points, including the units merged into it.

#include "game/components/KeyedObjectComponentFactory.h"

#include <cstdint>

namespace components
{

class VictoryPointsComponent : public Component
{
public:
  ComponentType type() const override { return VictoryPoints; }
  std::unique_ptr<Component> clone() const override;
  bool equals(const Component& other) const override;

  float value = 0.0f;
  // The victory points of the units merged into this one.
  float mergedValue = 0.0f;
  // How many units were merged into this one.
  uint32_t mergedCount = 0;
  float ap = 0.0f;
};

// The key that VictoryPointsComponentFactory expects next.
enum class VictoryPointsFactoryKey
{
  None,
  Value,
  MergedValue,
  MergedCount,
  Ap
};

// Reads a bare number (the value) or an object {"v", "mv", "mc", "ap"}.
class VictoryPointsComponentFactory
    : public KeyedObjectComponentFactory<VictoryPointsComponent, VictoryPointsFactoryKey>
{
public:
  VictoryPointsComponentFactory() = default;

  ComponentType type() const override { return VictoryPoints; }
  void write(const Component& component, JsonWriter& writer) override;

  bool Uint(uint32_t value) override;
  bool Double(double value) override;
  bool String(const char* text, uint32_t length, bool copy) override;

private:
  using Key = VictoryPointsFactoryKey;

  // The short form: a number alone is the value.
  bool bareValue(double value);
  bool number(double value, bool whole);
};

} // namespace components
