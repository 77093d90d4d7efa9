#pragma once
// A side's action-point budget, carried by an entity whose allegiance names that side.

#include "game/components/KeyedObjectComponentFactory.h"

#include <cstdint>

namespace components
{

class ActionPointsComponent : public Component
{
public:
  ComponentType type() const override { return ActionPoints; }
  std::unique_ptr<Component> clone() const override;
  bool equals(const Component& other) const override;

  // The side whose budget this is.
  uint32_t side = 0;
  // Points left this turn.
  uint32_t available = 0;
  // The side's base points per turn.
  uint32_t perTurn = 0;
  // Subtracted from perTurn when a turn's points are rolled.
  uint32_t deduction = 0;
  // The side's scenario points.
  uint32_t scenarioPoints = 0;
  uint32_t spt = 0;
};

// Its key is the field that the next number fills; null when a key name is expected.
class ActionPointsComponentFactory : public KeyedObjectComponentFactory<ActionPointsComponent, uint32_t*>
{
public:
  ActionPointsComponentFactory() = default;

  ComponentType type() const override { return ActionPoints; }
  void write(const Component& component, JsonWriter& writer) override;

  bool Uint(uint32_t value) override;
  bool String(const char* text, uint32_t length, bool copy) override;
};

} // namespace components
