#pragma once
// How the computer player treats a unit: its stance, the map area it heads for and the one it keeps
// out of.

#include "game/components/StatefulComponentFactory.h"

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

class AIComponentFactory : public StatefulComponentFactory
{
public:
  AIComponentFactory() = default;

  std::unique_ptr<Component> component() override { return std::move(built_); }
  ComponentType type() const override { return AI; }
  void write(const Component& component, JsonWriter& writer) override;
  void setWorld(const staticmodel::World* world) override { world_ = world; }
  void clearWorld() override { world_ = nullptr; }

  bool Bool(bool value) override;
  bool Uint(uint32_t value) override;
  bool String(const char* text, uint32_t length, bool copy) override;
  bool StartObject() override;
  bool EndObject(uint32_t memberCount) override;

private:
  void resetReading() override;
  bool keyNamed(const std::string& name);

  enum class Key
  {
    None,
    Stance,
    DestinationArea,
    AvoidArea,
    DestinationPriority
  };

  // Kept while a map is loaded; nothing here reads it yet.
  const staticmodel::World* world_ = nullptr;
  std::unique_ptr<AIComponent> built_;
  bool inObject_ = false;
  Key key_ = Key::None;
};

} // namespace components
