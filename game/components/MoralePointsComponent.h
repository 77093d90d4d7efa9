#pragma once
// A unit's morale: present and full. A unit at 0 of 1 is disrupted.

#include "game/components/KeyedObjectComponentFactory.h"

#include <cstdint>

namespace components
{

class MoralePointsComponent : public Component
{
public:
  ComponentType type() const override { return MoralePoints; }
  std::unique_ptr<Component> clone() const override;
  // Compares the saved fields only.
  bool equals(const Component& other) const override;

  uint32_t current = 0;
  uint32_t full = 0;
  // Set by a rally on the rallied unit and its leader; neither saved nor compared.
  bool rallyUsed = false;
};

// Its key is the field that the next number fills; null when a key name is expected.
class MoralePointsComponentFactory : public KeyedObjectComponentFactory<MoralePointsComponent, uint32_t*>
{
public:
  MoralePointsComponentFactory() = default;

  ComponentType type() const override { return MoralePoints; }
  void write(const Component& component, JsonWriter& writer) override;

  bool Uint(uint32_t value) override;
  bool String(const char* text, uint32_t length, bool copy) override;
};

} // namespace components
