#pragma once
// A unit's morale: present and full. A unit at 0 of 1 is disrupted.

#include "game/components/StatefulComponentFactory.h"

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

class MoralePointsComponentFactory : public StatefulComponentFactory
{
public:
  MoralePointsComponentFactory() = default;

  std::unique_ptr<Component> component() override { return std::move(built_); }
  ComponentType type() const override { return MoralePoints; }
  void write(const Component& component, JsonWriter& writer) override;

  bool Uint(uint32_t value) override;
  bool String(const char* text, uint32_t length, bool copy) override;
  bool StartObject() override;
  bool EndObject(uint32_t memberCount) override;

private:
  void resetReading() override;

  std::unique_ptr<MoralePointsComponent> built_;
  bool inObject_ = false;
  // The field that the next number fills; null when a key is expected.
  uint32_t* field_ = nullptr;
};

} // namespace components
