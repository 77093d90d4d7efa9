#pragma once
// A unit's strength: present and full, and whether it exerts a zone of control.

#include "game/components/KeyedObjectComponentFactory.h"

#include <cstdint>

namespace components
{

class HitPointsComponent : public Component
{
public:
  ComponentType type() const override { return HitPoints; }
  std::unique_ptr<Component> clone() const override;
  bool equals(const Component& other) const override;

  uint32_t current = 0;
  uint32_t full = 0;
  // The unit exerts a zone of control while its strength is above 0.
  bool zoc = false;
};

// The key that HitPointsComponentFactory expects next.
enum class HitPointsFactoryKey
{
  None,
  Current,
  Full,
  Zoc
};

class HitPointsComponentFactory : public KeyedObjectComponentFactory<HitPointsComponent, HitPointsFactoryKey>
{
public:
  HitPointsComponentFactory() = default;

  ComponentType type() const override { return HitPoints; }
  void write(const Component& component, JsonWriter& writer) override;

  bool Bool(bool value) override;
  bool Uint(uint32_t value) override;
  bool String(const char* text, uint32_t length, bool copy) override;

private:
  using Key = HitPointsFactoryKey;
};

} // namespace components
