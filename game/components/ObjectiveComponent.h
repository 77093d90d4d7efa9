#pragma once
// One objective line of the scenario, with its state, shown in the objectives window.

#include "game/components/KeyedObjectComponentFactory.h"

#include <cstdint>
#include <string>

namespace components
{

enum class ObjectiveState : uint32_t
{
  Blank = 0,
  Attained = 1,
  Failed = 2,
  Info = 3
};

class ObjectiveComponent : public Component
{
public:
  ComponentType type() const override { return Objective; }
  std::unique_ptr<Component> clone() const override;
  // Never equal, so that a saved state always carries every objective.
  bool equals(const Component& other) const override;

  // An ObjectiveState value, kept as read.
  uint32_t state = static_cast<uint32_t>(ObjectiveState::Blank);
  // The objective's key in the message catalogue.
  std::string text;
};

// The key that ObjectiveComponentFactory expects next.
enum class ObjectiveFactoryKey
{
  None,
  State,
  Text
};

// Reads an object: "s" then an unsigned number, "t" then a text; everything else is passed over.
class ObjectiveComponentFactory : public KeyedObjectComponentFactory<ObjectiveComponent, ObjectiveFactoryKey>
{
public:
  ObjectiveComponentFactory() = default;

  ComponentType type() const override { return Objective; }
  void write(const Component& component, JsonWriter& writer) override;

  bool Uint(uint32_t value) override;
  bool String(const char* text, uint32_t length, bool copy) override;

private:
  using Key = ObjectiveFactoryKey;

  // Any key may end the object, even one still waiting for its value.
  bool keyPending() const override { return false; }
};

} // namespace components
