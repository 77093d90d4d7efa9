/*
 * Copies, compares, reads and writes a side's action-point budget as an object of six numbers. In
 * place of an enum, key_ is a pointer to the field awaiting its number: String sets it from the
 * key name, and Uint stores through it and clears it.
 */
#include "game/components/ActionPointsComponent.h"

#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

namespace components
{

namespace
{

// "None" in the available points; it reads and writes as 0.
constexpr uint32_t NO_POINTS = 0xFFFFFFFF;

uint32_t availableOrZero(uint32_t value)
{
  return value == NO_POINTS ? 0 : value;
}

} // namespace

std::unique_ptr<Component> ActionPointsComponent::clone() const
{
  return std::make_unique<ActionPointsComponent>(*this);
}

bool ActionPointsComponent::equals(const Component& other) const
{
  // The cast is unchecked, so other must be an ActionPointsComponent.
  const auto& that = static_cast<const ActionPointsComponent&>(other);
  return side == that.side && available == that.available && perTurn == that.perTurn &&
         deduction == that.deduction && scenarioPoints == that.scenarioPoints && spt == that.spt;
}

bool ActionPointsComponentFactory::String(const char* text, uint32_t length, bool copy)
{
  if (!inObject_)
  {
    return StatefulComponentFactory::String(text, length, copy);
  }
  if (key_ != nullptr)
  {
    return fail("Did not expect String here");
  }
  ActionPointsComponent& points = *built_;
  // The pointers lead into the component being built, so the table is made anew for each key and
  // key_ is valid only while built_ holds that same object.
  const std::pair<const char*, uint32_t*> keys[] = {
      {"p", &points.available}, {"i", &points.perTurn},         {"s", &points.side},
      {"l", &points.deduction}, {"sp", &points.scenarioPoints}, {"spt", &points.spt},
  };
  const std::string name(text, length);
  for (const auto& [key, field] : keys)
  {
    if (name == key)
    {
      key_ = field;
      return true;
    }
  }
  return fail("Unrecognised String '" + name + "'");
}

// Only the available points translate the "none" marker: 4294967295 after "p" is stored as 0, but
// after "l" it is stored unchanged.
bool ActionPointsComponentFactory::Uint(uint32_t value)
{
  if (!inObject_)
  {
    return StatefulComponentFactory::Uint(value);
  }
  if (key_ == nullptr)
  {
    return fail("Did not expect Uint here");
  }
  *key_ = key_ == &built_->available ? availableOrZero(value) : value;
  key_ = nullptr;
  return true;
}

// All six fields are written, zeros included, and the marker for no points goes out as 0.
void ActionPointsComponentFactory::write(const Component& component, JsonWriter& writer)
{
  const auto& points = static_cast<const ActionPointsComponent&>(component);
  writer.StartObject();
  writer.Key("s");
  writer.Uint(points.side);
  writer.Key("p");
  writer.Uint(availableOrZero(points.available));
  writer.Key("i");
  writer.Uint(points.perTurn);
  writer.Key("l");
  writer.Uint(points.deduction);
  writer.Key("sp");
  writer.Uint(points.scenarioPoints);
  writer.Key("spt");
  writer.Uint(points.spt);
  writer.EndObject();
}

} // namespace components
