#pragma once
// How far a unit sees for the fog of war, with an optional second range that gets its own
// visibility set.

#include "game/components/Component.h"
#include "game/components/StatefulComponentFactory.h"

#include <cstdint>
#include <memory>

namespace components
{

class VisionComponent : public Component
{
public:
  ComponentType type() const override { return Vision; }
  std::unique_ptr<Component> clone() const override;
  bool equals(const Component& other) const override;

  // Sight range in hexes.
  int32_t range = 1;
  // Second sight range in hexes; below 0 when the unit has none.
  int32_t secondRange = -1;
};

// Reads {"r": n, "er": n} or the bare range n; writes the object form.
class VisionComponentFactory final : public StatefulComponentFactory
{
public:
  std::unique_ptr<Component> component() override { return std::move(built_); }
  ComponentType type() const override { return Vision; }
  void write(const Component& component, JsonWriter& writer) override;

  bool StartObject() override;
  bool String(const char* text, uint32_t length, bool copy) override;
  bool Int(int32_t value) override;
  bool Uint(uint32_t value) override;
  bool EndObject(uint32_t memberCount) override;

private:
  enum class Expect
  {
    Key,
    Range,
    SecondRange
  };

  void resetReading() override;

  std::unique_ptr<VisionComponent> built_;
  Expect expect_ = Expect::Key;
};

} // namespace components
