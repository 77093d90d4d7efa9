/*
 * Reads and writes up to three interned names and a hidden flag as a JSON object. StartObject
 * creates the component, a known key sets expect_, and the String or Bool event that follows
 * stores the value and returns expect_ to Key. EndObject calls popHandler and leaves the result in
 * built_.
 */
#include "game/components/StaticDrawComponent.h"

#include "game/utils/InternedString.h"

#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

namespace components
{

namespace
{

void writeName(JsonWriter& writer, const char* key, const z2d::utils::InternedString* name)
{
  // A missing name writes no key; the test also guards the dereferences below.
  if (name == nullptr)
  {
    return;
  }
  writer.Key(key);
  writer.String(name->cStr(), static_cast<rapidjson::SizeType>(name->str().size()));
}

} // namespace

std::unique_ptr<Component> StaticDrawComponent::clone() const
{
  return std::make_unique<StaticDrawComponent>(*this);
}

bool StaticDrawComponent::equals(const Component& other) const
{
  const auto& that = static_cast<const StaticDrawComponent&>(other);
  // Names compare by pointer, which relies on both components holding interned strings.
  return base == that.base && middle == that.middle && top == that.top && hidden == that.hidden;
}

void StaticDrawComponentFactory::write(const Component& component, JsonWriter& writer)
{
  const auto& draw = static_cast<const StaticDrawComponent&>(component);
  writer.StartObject();
  writeName(writer, "b", draw.base);
  writeName(writer, "m", draw.middle);
  writeName(writer, "t", draw.top);
  if (draw.hidden)
  {
    writer.Key("h");
    writer.Bool(true);
  }
  writer.EndObject();
}

void StaticDrawComponentFactory::resetReading()
{
  built_.reset();
  expect_ = Expect::Key;
}

bool StaticDrawComponentFactory::StartObject()
{
  // Replaces whatever an earlier read left in built_, so values never mix between two objects.
  built_ = std::make_unique<StaticDrawComponent>();
  expect_ = Expect::Key;
  return true;
}

bool StaticDrawComponentFactory::String(const char* text, uint32_t length, bool copy)
{
  if (built_ == nullptr)
  {
    // A bare string where the component's object belongs.
    return outcome(JsonHandler::String(text, length, copy));
  }
  const std::string value(text, length);
  switch (expect_)
  {
  case Expect::Key:
    if (value == "b")
    {
      expect_ = Expect::Base;
    }
    else if (value == "m")
    {
      expect_ = Expect::Middle;
    }
    else if (value == "t")
    {
      expect_ = Expect::Top;
    }
    else if (value == "h")
    {
      expect_ = Expect::Hidden;
    }
    return true;
  case Expect::Base:
    built_->base = z2d::utils::InternedString::internString(value);
    break;
  case Expect::Middle:
    built_->middle = z2d::utils::InternedString::internString(value);
    break;
  case Expect::Top:
    built_->top = z2d::utils::InternedString::internString(value);
    break;
  case Expect::Hidden:
    // The hidden flag takes only a Bool. A string here drops the half-built component and ends the
    // read without a message of its own.
    return fail();
  }
  expect_ = Expect::Key;
  return true;
}

bool StaticDrawComponentFactory::Bool(bool value)
{
  if (expect_ != Expect::Hidden || built_ == nullptr)
  {
    return fail();
  }
  built_->hidden = value;
  expect_ = Expect::Key;
  return true;
}

bool StaticDrawComponentFactory::EndObject(uint32_t)
{
  // built_ is kept, unlike in resetReading, because the finished component is still to be
  // collected.
  expect_ = Expect::Key;
  popHandler();
  return true;
}

} // namespace components
