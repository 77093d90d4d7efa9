#pragma once
// What a unit is worth in victory points, including the units merged into it.

#include "game/components/StatefulComponentFactory.h"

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

// Reads a bare number (the value) or an object {"v", "mv", "mc", "ap"}.
class VictoryPointsComponentFactory : public StatefulComponentFactory
{
public:
  VictoryPointsComponentFactory() = default;

  std::unique_ptr<Component> component() override { return std::move(built_); }
  ComponentType type() const override { return VictoryPoints; }
  void write(const Component& component, JsonWriter& writer) override;

  bool Uint(uint32_t value) override;
  bool Double(double value) override;
  bool String(const char* text, uint32_t length, bool copy) override;
  bool StartObject() override;
  bool EndObject(uint32_t memberCount) override;

private:
  void resetReading() override;
  // The short form: a number alone is the value.
  bool bareValue(double value);
  bool number(double value, bool whole);

  enum class Key
  {
    None,
    Value,
    MergedValue,
    MergedCount,
    Ap
  };

  std::unique_ptr<VictoryPointsComponent> built_;
  bool inObject_ = false;
  Key key_ = Key::None;
};

} // namespace components
