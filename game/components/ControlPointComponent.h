#pragma once
// A map location that changes hands, with the stems of the art that shows its owner. The owner is
// the entity's Allegiance.

#include "game/components/KeyedObjectComponentFactory.h"

namespace z2d::utils
{
class InternedString;
}

namespace components
{

class ControlPointComponent : public Component
{
public:
  ComponentType type() const override { return ControlPoint; }
  std::unique_ptr<Component> clone() const override;
  // Never equal, so that a saved state always carries every control point.
  bool equals(const Component& other) const override;

  // Stem of the model shown: followed by "-" and the owner's side code.
  const z2d::utils::InternedString* baseModelName = nullptr;
  // Stem of the sprite frame drawn, and of the one drawn on the top layer.
  const z2d::utils::InternedString* baseStaticDrawName = nullptr;
  const z2d::utils::InternedString* baseTopLevelStaticDrawName = nullptr;
  // The point turns neutral when no unit of its owner stays in its hex.
  bool neutralWhenVacated = false;
  // The point keeps its allegiance when a scenario loads.
  bool cbt = false;
};

// The key that ControlPointComponentFactory expects next.
enum class ControlPointFactoryKey
{
  None,
  BaseModelName,
  BaseStaticDrawName,
  BaseTopLevelStaticDrawName,
  NeutralWhenVacated,
  Cbt
};

class ControlPointComponentFactory
    : public KeyedObjectComponentFactory<ControlPointComponent, ControlPointFactoryKey>
{
public:
  ControlPointComponentFactory() = default;

  ComponentType type() const override { return ControlPoint; }
  void write(const Component& component, JsonWriter& writer) override;

  bool Bool(bool value) override;
  bool String(const char* text, uint32_t length, bool copy) override;

private:
  using Key = ControlPointFactoryKey;
};

} // namespace components
