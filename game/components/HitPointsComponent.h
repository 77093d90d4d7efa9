#pragma once
// A unit's strength: present and full, and whether it exerts a zone of control.

#include "game/components/StatefulComponentFactory.h"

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

class HitPointsComponentFactory : public StatefulComponentFactory
{
public:
  HitPointsComponentFactory() = default;

  std::unique_ptr<Component> component() override { return std::move(built_); }
  ComponentType type() const override { return HitPoints; }
  void write(const Component& component, JsonWriter& writer) override;

  bool Bool(bool value) override;
  bool Uint(uint32_t value) override;
  bool String(const char* text, uint32_t length, bool copy) override;
  bool StartObject() override;
  bool EndObject(uint32_t memberCount) override;

private:
  void resetReading() override;

  enum class Key
  {
    None,
    Current,
    Full,
    Zoc
  };

  std::unique_ptr<HitPointsComponent> built_;
  bool inObject_ = false;
  Key key_ = Key::None;
};

} // namespace components
