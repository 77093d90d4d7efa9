#pragma once
// An entity's physical motion: velocity and acceleration and their limits. The limits are held in
// internal units; the JSON speaks ground units, which the mod's physics ground scale converts.

#include "engine/foundation/Vector3F.h"
#include "game/components/NumberList.h"
#include "game/components/StatefulComponentFactory.h"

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

class MoveComponentFactory : public StatefulComponentFactory
{
public:
  explicit MoveComponentFactory(const staticmodel::Mod& mod) : mod_(mod) {}

  std::unique_ptr<Component> component() override { return std::move(built_); }
  ComponentType type() const override { return Move; }
  void write(const Component& component, JsonWriter& writer) override;

  bool Int(int32_t value) override { return number(value); }
  bool Uint(uint32_t value) override { return number(value); }
  bool Double(double value) override { return number(value); }
  bool String(const char* text, uint32_t length, bool copy) override;
  bool StartObject() override;
  bool EndObject(uint32_t memberCount) override;
  bool StartArray() override;
  bool EndArray(uint32_t elementCount) override;

  // The limits of a component read without "ms" and "ma", in internal units.
  static float defaultMaxSpeed(float scale);
  static float defaultMaxAcceleration(float scale);

private:
  void resetReading() override;
  bool number(double value);

  enum class Key
  {
    None,
    Acceleration,
    Velocity,
    MaxSpeed,
    MaxAcceleration
  };

  const staticmodel::Mod& mod_;
  std::unique_ptr<MoveComponent> built_;
  bool inObject_ = false;
  bool inArray_ = false;
  Key key_ = Key::None;
  NumberList<3> numbers_;
};

} // namespace components
