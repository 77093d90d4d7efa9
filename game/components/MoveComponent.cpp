/*
 * Converts an entity's motion between JSON and a component, scaling its speed and acceleration
 * limits between ground units and internal units. A key name sets key_, and the number or
 * three-element array that follows fills the matching field and clears key_ again. While an array
 * is open, inArray_ sends numbers to numbers_ instead, and the vector is stored once the array
 * closes. Writing multiplies the limits by the same ground scale that reading divides by.
 */
#include "game/components/MoveComponent.h"

#include "game/staticmodel/Mod.h"

#include <cmath>
#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

namespace components
{

namespace
{

bool sameVector(const engine::Vector3F& a, const engine::Vector3F& b)
{
  return a.x == b.x && a.y == b.y && a.z == b.z;
}

void writeVector(const engine::Vector3F& vector, JsonWriter& writer)
{
  writer.StartArray();
  writer.Double(vector.x);
  writer.Double(vector.y);
  writer.Double(vector.z);
  writer.EndArray();
}

} // namespace

std::unique_ptr<Component> MoveComponent::clone() const
{
  return std::make_unique<MoveComponent>(*this);
}

// The cast is unchecked, so the caller must already know that the other component is a
// MoveComponent. Floats are compared exactly, with no tolerance.
bool MoveComponent::equals(const Component& other) const
{
  const auto& that = static_cast<const MoveComponent&>(other);
  return sameVector(velocity, that.velocity) && sameVector(acceleration, that.acceleration) &&
         maxSpeed == that.maxSpeed && maxAcceleration == that.maxAcceleration;
}

float MoveComponentFactory::defaultMaxSpeed(float scale)
{
  // Divided in double precision, then stored as a float.
  return static_cast<float>(1.66666666666667 / static_cast<double>(scale));
}

float MoveComponentFactory::defaultMaxAcceleration(float scale)
{
  return 4.0f / scale;
}

void MoveComponentFactory::resetReading()
{
  KeyedObjectComponentFactory::resetReading();
  // Left set after a broken read, this flag would stop String from recognising any key.
  inArray_ = false;
  numbers_.clear();
}

// With a scale of 2 the limits start at about 0.83 and 2; "ms" and "ma" replace them when read.
void MoveComponentFactory::prepare(MoveComponent& move)
{
  const float scale = mod_.physicsGroundScale();
  move.maxSpeed = defaultMaxSpeed(scale);
  move.maxAcceleration = defaultMaxAcceleration(scale);
}

bool MoveComponentFactory::String(const char* text, uint32_t length, bool copy)
{
  if (!inObject_ || inArray_ || key_ != Key::None)
  {
    return StatefulComponentFactory::String(text, length, copy);
  }
  const std::string name(text, length);
  if (name == "a")
  {
    key_ = Key::Acceleration;
  }
  else if (name == "v")
  {
    key_ = Key::Velocity;
  }
  else if (name == "ms")
  {
    key_ = Key::MaxSpeed;
  }
  else if (name == "ma")
  {
    key_ = Key::MaxAcceleration;
  }
  else
  {
    return fail("MoveComponent unrecognised key " + name);
  }
  return true;
}

bool MoveComponentFactory::StartArray()
{
  if (!inObject_ || inArray_ || (key_ != Key::Acceleration && key_ != Key::Velocity))
  {
    return StatefulComponentFactory::StartArray();
  }
  inArray_ = true;
  // The list goes on counting past three, so without this a second vector would end with a count
  // of six and be refused.
  numbers_.clear();
  return true;
}

bool MoveComponentFactory::EndArray(uint32_t elementCount)
{
  if (!inArray_)
  {
    return StatefulComponentFactory::EndArray(elementCount);
  }
  // Checked before the component is touched: [1, 2] fails with a count of two and leaves the
  // earlier vector in place.
  if (!numbers_.complete())
  {
    return fail(numbers_.lengthError());
  }
  const engine::Vector3F vector(numbers_[0], numbers_[1], numbers_[2]);
  (key_ == Key::Acceleration ? built_->acceleration : built_->velocity) = vector;
  inArray_ = false;
  key_ = Key::None;
  return true;
}

bool MoveComponentFactory::number(double value)
{
  float narrowed = 0.0f;
  if (inArray_)
  {
    if (!takeFloat(value, narrowed))
    {
      return false;
    }
    numbers_.add(narrowed);
    return true;
  }
  if (!inObject_ || (key_ != Key::MaxSpeed && key_ != Key::MaxAcceleration))
  {
    return fail("Did not expect a number here");
  }
  // The stored value is scaled back on writing, so it must stay finite after the division too.
  if (!takeFloat(value, narrowed))
  {
    return false;
  }
  // With a scale of 4, an "ms" of 10 is held as 2.5 and written as 10. A scale below 1 enlarges
  // the value, so one near the float limit can become infinite here.
  const float internal = narrowed / mod_.physicsGroundScale();
  if (!std::isfinite(internal))
  {
    return failOutOfRange(value);
  }
  (key_ == Key::MaxSpeed ? built_->maxSpeed : built_->maxAcceleration) = internal;
  key_ = Key::None;
  return true;
}

void MoveComponentFactory::write(const Component& component, JsonWriter& writer)
{
  const auto& move = static_cast<const MoveComponent&>(component);
  const float scale = mod_.physicsGroundScale();
  writer.StartObject();
  writer.Key("a");
  writeVector(move.acceleration, writer);
  writer.Key("v");
  writeVector(move.velocity, writer);
  writer.Key("ms");
  writer.Double(move.maxSpeed * scale);
  writer.Key("ma");
  writer.Double(move.maxAcceleration * scale);
  writer.EndObject();
}

} // namespace components
