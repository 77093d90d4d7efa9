/*
 * Reads a unit's sight ranges from an object or from a bare number, and writes the object form. In
 * expect_ the factory holds what the next event means: String() moves it from Key to one of the
 * ranges, and Int() stores the number and moves it back. A number that comes while a key is
 * expected is taken as the short form.
 */
#include "game/components/VisionComponent.h"

#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

namespace components
{

std::unique_ptr<Component> VisionComponent::clone() const
{
  return std::make_unique<VisionComponent>(*this);
}

bool VisionComponent::equals(const Component& other) const
{
  const auto& that = static_cast<const VisionComponent&>(other);
  return range == that.range && secondRange == that.secondRange;
}

void VisionComponentFactory::write(const Component& component, JsonWriter& writer)
{
  const auto& vision = static_cast<const VisionComponent&>(component);
  writer.StartObject();
  writer.Key("r");
  writer.Int(vision.range);
  // 0 is a real second range and is written; a negative one means none, so the key is left out and
  // reading gives the default -1.
  if (vision.secondRange >= 0)
  {
    writer.Key("er");
    writer.Int(vision.secondRange);
  }
  writer.EndObject();
}

void VisionComponentFactory::resetReading()
{
  built_.reset();
  expect_ = Expect::Key;
}

bool VisionComponentFactory::StartObject()
{
  built_ = std::make_unique<VisionComponent>();
  expect_ = Expect::Key;
  return true;
}

bool VisionComponentFactory::String(const char* text, uint32_t length, bool)
{
  const std::string value(text, length);
  // A null built_ means that no object was opened, and a text alone is not a valid form.
  if (expect_ != Expect::Key || built_ == nullptr)
  {
    return fail("Did not expect a string here");
  }
  if (value == "r")
  {
    expect_ = Expect::Range;
    return true;
  }
  if (value == "er")
  {
    expect_ = Expect::SecondRange;
    return true;
  }
  return fail("Invalid value '" + value + "'");
}

bool VisionComponentFactory::Int(int32_t value)
{
  switch (expect_)
  {
  case Expect::Range:
    built_->range = value;
    break;
  case Expect::SecondRange:
    built_->secondRange = value;
    break;
  case Expect::Key:
    // The short form: the whole value is the range.
    built_ = std::make_unique<VisionComponent>();
    built_->range = value;
    // A bare number has no closing brace, so the handler is popped here instead of in EndObject().
    popHandler();
    return true;
  }
  expect_ = Expect::Key;
  return true;
}

// RapidJSON reports a plain 4 as unsigned, so ordinary ranges enter here and are passed to Int(),
// which does the storing. 2147483648 is the first value refused.
bool VisionComponentFactory::Uint(uint32_t value)
{
  // A range beyond the field's width would wrap into a negative one.
  if (value > static_cast<uint32_t>(INT32_MAX))
  {
    return fail("Invalid value " + std::to_string(value));
  }
  return Int(static_cast<int32_t>(value));
}

// The member count is not looked at: {} gives range 1 and no second range.
bool VisionComponentFactory::EndObject(uint32_t)
{
  expect_ = Expect::Key;
  popHandler();
  return true;
}

} // namespace components
