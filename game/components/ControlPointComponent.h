#pragma once
// A map location that changes hands, with the stems of the art that shows its owner. The owner is
// the entity's Allegiance.

#include "game/components/StatefulComponentFactory.h"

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

class ControlPointComponentFactory : public StatefulComponentFactory
{
public:
  ControlPointComponentFactory() = default;

  std::unique_ptr<Component> component() override { return std::move(built_); }
  ComponentType type() const override { return ControlPoint; }
  void write(const Component& component, JsonWriter& writer) override;

  bool Bool(bool value) override;
  bool String(const char* text, uint32_t length, bool copy) override;
  bool StartObject() override;
  bool EndObject(uint32_t memberCount) override;

private:
  void resetReading() override;

  enum class Key
  {
    None,
    BaseModelName,
    BaseStaticDrawName,
    BaseTopLevelStaticDrawName,
    NeutralWhenVacated,
    Cbt
  };

  std::unique_ptr<ControlPointComponent> built_;
  bool inObject_ = false;
  Key key_ = Key::None;
};

} // namespace components
