#pragma once
// Particle or frame-animation effects placed relative to an entity, each started always, while the
// entity moves, when it is destroyed or when it is hit.

#include "engine/foundation/Vector3F.h"
#include "game/components/Component.h"
#include "game/components/StatefulComponentFactory.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace z2d::utils
{
class InternedString;
}

namespace components
{

// When an emitter runs.
enum class EmitterActivation : int32_t
{
  Constant = 0,
  Moving = 1,
  Destruction = 2,
  Hit = 3,
  HitSoft = 4,
  HitArmoured = 5,
  COUNT = 6
};

// The activation's name for 0-6 ("COUNT" for 6), "[Unknown EmitterActivation]" otherwise.
const char* emitterActivationName(EmitterActivation activation);

struct EmitterEntry
{
  // Name of a particle system, or of a frame animation when no particle system has that name.
  const z2d::utils::InternedString* effect = nullptr;
  // Relative to the entity; x and y turn with the entity's facing.
  engine::Vector3F offset;
  float scale = 1.0f;
  EmitterActivation activation = EmitterActivation::Constant;
};

class EmittersComponent : public Component
{
public:
  ComponentType type() const override { return Emitters; }
  std::unique_ptr<Component> clone() const override;
  // Entry by entry: the same effect and activation, offsets and scales within 1.1920929e-7.
  bool equals(const Component& other) const override;

  // In file order.
  std::vector<EmitterEntry> entries;
};

// Reads and writes an array of {"f": effect, "pos": [x, y, z], "s": scale, "act": activation}; the
// list is read whole or not at all.
class EmittersComponentFactory final : public StatefulComponentFactory
{
public:
  std::unique_ptr<Component> component() override { return std::move(built_); }
  ComponentType type() const override { return Emitters; }
  void write(const Component& component, JsonWriter& writer) override;

  bool StartArray() override;
  bool StartObject() override;
  bool String(const char* text, uint32_t length, bool copy) override;
  bool Int(int32_t value) override { return number(value); }
  bool Uint(uint32_t value) override { return number(value); }
  bool Double(double value) override { return number(value); }
  bool EndObject(uint32_t memberCount) override;
  bool EndArray(uint32_t elementCount) override;

private:
  enum class Expect
  {
    Key,
    Position,
    Activation,
    Scale,
    Effect
  };

  void resetReading() override;
  bool number(double value);

  std::unique_ptr<EmittersComponent> built_;
  bool inList_ = false;
  // Inside one emitter's object.
  bool inEntry_ = false;
  // Inside the "pos" array.
  bool inPosition_ = false;
  Expect expect_ = Expect::Key;
  int offsetNumbers_ = 0;
  EmitterEntry entry_;
};

} // namespace components
