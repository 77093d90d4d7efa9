/*
 * Copies, compares, reads and writes a unit's strength as a small JSON object. While reading, a
 * key and its value arrive as separate events: String() records in key_ which field comes next,
 * and Uint() or Bool() fills that field of built_ and sets key_ back to None, without which the
 * object may not close. Events that break this alternation go to the base class.
 */
#include "game/components/HitPointsComponent.h"

#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

namespace components
{

std::unique_ptr<Component> HitPointsComponent::clone() const
{
  return std::make_unique<HitPointsComponent>(*this);
}

bool HitPointsComponent::equals(const Component& other) const
{
  // The cast is unchecked, so the caller must pass a component of this same type.
  const auto& that = static_cast<const HitPointsComponent&>(other);
  return current == that.current && full == that.full && zoc == that.zoc;
}

bool HitPointsComponentFactory::String(const char* text, uint32_t length, bool copy)
{
  if (!inObject_ || key_ != Key::None)
  {
    return StatefulComponentFactory::String(text, length, copy);
  }
  const std::string name(text, length);
  if (name == "c")
  {
    key_ = Key::Current;
  }
  else if (name == "f")
  {
    key_ = Key::Full;
  }
  else if (name == "zoc")
  {
    key_ = Key::Zoc;
  }
  else
  {
    return fail("HitPointsComponent unrecognised key " + name);
  }
  return true;
}

bool HitPointsComponentFactory::Uint(uint32_t value)
{
  if (!inObject_ || key_ == Key::None)
  {
    return StatefulComponentFactory::Uint(value);
  }
  HitPointsComponent& points = *built_;
  switch (key_)
  {
  case Key::Current:
    points.current = value;
    break;
  case Key::Full:
    points.full = value;
    break;
  default:
    // Zoc is the one key left here. Any number but 1 clears the flag, so 2 gives false.
    points.zoc = value == 1;
    break;
  }
  key_ = Key::None;
  return true;
}

bool HitPointsComponentFactory::Bool(bool value)
{
  if (!inObject_ || key_ != Key::Zoc)
  {
    return StatefulComponentFactory::Bool(value);
  }
  built_->zoc = value;
  key_ = Key::None;
  return true;
}

void HitPointsComponentFactory::write(const Component& component, JsonWriter& writer)
{
  const auto& points = static_cast<const HitPointsComponent&>(component);
  writer.StartObject();
  writer.Key("c");
  writer.Uint(points.current);
  writer.Key("f");
  writer.Uint(points.full);
  // Left out when false, since a fresh component starts that way.
  if (points.zoc)
  {
    writer.Key("zoc");
    writer.Uint(1);
  }
  writer.EndObject();
}

} // namespace components
