#pragma once
// Which way an entity faces: a direction vector in the map plane.

#include "engine/foundation/Vector2F.h"
#include "game/components/NumberList.h"
#include "game/components/StatefulComponentFactory.h"

namespace components
{

class FacingComponent : public Component
{
public:
  ComponentType type() const override { return Facing; }
  std::unique_ptr<Component> clone() const override;
  bool equals(const Component& other) const override;

  engine::Vector2F direction;
};

// Reads and writes [x, y].
class FacingComponentFactory : public StatefulComponentFactory
{
public:
  FacingComponentFactory() = default;

  std::unique_ptr<Component> component() override { return std::move(built_); }
  ComponentType type() const override { return Facing; }
  void write(const Component& component, JsonWriter& writer) override;

  bool Int(int32_t value) override { return number(value); }
  bool Uint(uint32_t value) override { return number(value); }
  bool Double(double value) override { return number(value); }
  bool StartArray() override;
  bool EndArray(uint32_t elementCount) override;

private:
  void resetReading() override;
  bool number(double value);

  std::unique_ptr<FacingComponent> built_;
  bool inArray_ = false;
  NumberList<2> numbers_;
};

} // namespace components
