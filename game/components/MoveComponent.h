#pragma once
// An entity's physical motion: velocity and acceleration and their limits. The limits are held in
// internal units; the JSON speaks ground units, which the mod's physics ground scale converts.

#include "engine/foundation/Vector3F.h"
#include "game/components/KeyedObjectComponentFactory.h"
#include "game/components/NumberList.h"

namespace staticmodel
{
class Mod;
}

namespace components
{

class MoveComponent : public Component
{
public:
  ComponentType type() const override { return Move; }
  std::unique_ptr<Component> clone() const override;
  bool equals(const Component& other) const override;

  engine::Vector3F velocity;
  engine::Vector3F acceleration;
  // Internal units: ground units divided by the physics ground scale.
  float maxSpeed = 0.0f;
  float maxAcceleration = 0.0f;
};

// The key that MoveComponentFactory expects next.
enum class MoveFactoryKey
{
  None,
  Acceleration,
  Velocity,
  MaxSpeed,
  MaxAcceleration
};

class MoveComponentFactory : public KeyedObjectComponentFactory<MoveComponent, MoveFactoryKey>
{
public:
  explicit MoveComponentFactory(const staticmodel::Mod& mod) : mod_(mod) {}

  ComponentType type() const override { return Move; }
  void write(const Component& component, JsonWriter& writer) override;

  bool Int(int32_t value) override { return number(value); }
  bool Uint(uint32_t value) override { return number(value); }
  bool Double(double value) override { return number(value); }
  bool String(const char* text, uint32_t length, bool copy) override;
  bool StartArray() override;
  bool EndArray(uint32_t elementCount) override;

  // The limits of a component read without "ms" and "ma", in internal units.
  static float defaultMaxSpeed(float scale);
  static float defaultMaxAcceleration(float scale);

private:
  using Key = MoveFactoryKey;

  void prepare(MoveComponent& move) override;
  // The object stays open while a vector is being read.
  bool keyPending() const override { return inArray_ || key_ != Key::None; }
  void resetReading() override;
  bool number(double value);

  const staticmodel::Mod& mod_;
  bool inArray_ = false;
  NumberList<3> numbers_;
};

} // namespace components
