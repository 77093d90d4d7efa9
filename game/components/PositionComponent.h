#pragma once
// Where an entity is: x and y in the map plane, z its height, in map units.

#include "engine/foundation/Vector3F.h"
#include "game/components/NumberList.h"
#include "game/components/StatefulComponentFactory.h"

namespace components
{

class PositionComponent : public Component
{
public:
  ComponentType type() const override { return Position; }
  std::unique_ptr<Component> clone() const override;
  bool equals(const Component& other) const override;

  engine::Vector3F position;
};

// Reads and writes [x, y, z].
class PositionComponentFactory : public StatefulComponentFactory
{
public:
  PositionComponentFactory() = default;

  std::unique_ptr<Component> component() override { return std::move(built_); }
  ComponentType type() const override { return Position; }
  void write(const Component& component, JsonWriter& writer) override;

  bool Int(int32_t value) override { return number(value); }
  bool Uint(uint32_t value) override { return number(value); }
  bool Double(double value) override { return number(value); }
  bool StartArray() override;
  bool EndArray(uint32_t elementCount) override;

private:
  void resetReading() override;
  bool number(double value);

  std::unique_ptr<PositionComponent> built_;
  bool inArray_ = false;
  NumberList<3> numbers_;
};

} // namespace components
