#pragma once
// How the computer player treats a unit: its stance, the map area it heads for and the one it keeps
// out of.

#include "game/components/KeyedObjectComponentFactory.h"

#include <cstdint>

namespace z2d::utils
{
class InternedString;
}

namespace components
{

enum class AIStance : uint32_t
{
  Default = 0,
  Passive = 1,
  Defensive = 2,
  Fanatical = 3
};

// "Default", "Passive", ...; "[Unknown AIStance]" for any other value.
const char* aiStanceName(AIStance stance);

class AIComponent : public Component
{
public:
  ComponentType type() const override { return AI; }
  std::unique_ptr<Component> clone() const override;
  // Names compare by identity (interned).
  bool equals(const Component& other) const override;

  AIStance stance = AIStance::Default;
  // Named map areas; null when none.
  const z2d::utils::InternedString* destinationArea = nullptr;
  const z2d::utils::InternedString* avoidArea = nullptr;
  bool destinationPriority = false;
};

// The key that AIComponentFactory expects next.
enum class AIFactoryKey
{
  None,
  Stance,
  DestinationArea,
  AvoidArea,
  DestinationPriority
};

class AIComponentFactory : public KeyedObjectComponentFactory<AIComponent, AIFactoryKey>
{
public:
  AIComponentFactory() = default;

  ComponentType type() const override { return AI; }
  void write(const Component& component, JsonWriter& writer) override;
  void setWorld(const staticmodel::World* world) override { world_ = world; }
  void clearWorld() override { world_ = nullptr; }

  bool Bool(bool value) override;
  bool Uint(uint32_t value) override;
  bool String(const char* text, uint32_t length, bool copy) override;

private:
  using Key = AIFactoryKey;

  bool keyNamed(const std::string& name);

  // Kept while a map is loaded; nothing here reads it yet.
  const staticmodel::World* world_ = nullptr;
};

} // namespace components
