#include "game/components/EmittersComponent.h"

#include "game/utils/InternedString.h"

#include <array>
#include <cmath>
#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>
#include <string>

namespace components
{

namespace
{

constexpr float kTolerance = 1.1920929e-7f;

constexpr std::array<const char*, 7> kActivationNames = {"Constant", "Moving",      "Destruction", "Hit",
                                                         "HitSoft",  "HitArmoured", "COUNT"};

float length(const engine::Vector3F& v)
{
  return std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
}

} // namespace

const char* emitterActivationName(EmitterActivation activation)
{
  const auto index = static_cast<int32_t>(activation);
  return index >= 0 && index < static_cast<int32_t>(kActivationNames.size()) ? kActivationNames[index]
                                                                             : "[Unknown EmitterActivation]";
}

std::unique_ptr<Component> EmittersComponent::clone() const
{
  return std::make_unique<EmittersComponent>(*this);
}

bool EmittersComponent::equals(const Component& other) const
{
  const auto& that = static_cast<const EmittersComponent&>(other);
  if (entries.size() != that.entries.size())
  {
    return false;
  }
  for (std::size_t i = 0; i < entries.size(); ++i)
  {
    const EmitterEntry& a = entries[i];
    const EmitterEntry& b = that.entries[i];
    if (a.effect != b.effect || a.activation != b.activation ||
        a.offset.distanceBetween(b.offset) > kTolerance || std::fabs(a.scale - b.scale) > kTolerance)
    {
      return false;
    }
  }
  return true;
}

void EmittersComponentFactory::write(const Component& component, JsonWriter& writer)
{
  const auto& emitters = static_cast<const EmittersComponent&>(component);
  writer.StartArray();
  for (const EmitterEntry& entry : emitters.entries)
  {
    writer.StartObject();
    if (length(entry.offset) > kTolerance)
    {
      writer.Key("pos");
      writer.StartArray();
      writer.Double(entry.offset.x);
      writer.Double(entry.offset.y);
      writer.Double(entry.offset.z);
      writer.EndArray();
    }
    if (entry.activation != EmitterActivation::Constant)
    {
      writer.Key("act");
      writer.String(emitterActivationName(entry.activation));
    }
    if (std::fabs(entry.scale - 1.0f) > kTolerance)
    {
      writer.Key("s");
      writer.Double(entry.scale);
    }
    if (entry.effect != nullptr)
    {
      writer.Key("f");
      writer.String(entry.effect->cStr(), static_cast<rapidjson::SizeType>(entry.effect->str().size()));
    }
    writer.EndObject();
  }
  writer.EndArray();
}

void EmittersComponentFactory::resetReading()
{
  built_.reset();
  inList_ = false;
  inEntry_ = false;
  inPosition_ = false;
  expect_ = Expect::Key;
  offsetNumbers_ = 0;
  entry_ = EmitterEntry();
}

bool EmittersComponentFactory::StartArray()
{
  if (!inList_)
  {
    resetReading();
    built_ = std::make_unique<EmittersComponent>();
    inList_ = true;
    return true;
  }
  // Inside the list only the "pos" value may be an array.
  if (expect_ != Expect::Position || inPosition_)
  {
    return fail("Did not expect StartArray");
  }
  inPosition_ = true;
  offsetNumbers_ = 0;
  return true;
}

bool EmittersComponentFactory::StartObject()
{
  if (!inList_)
  {
    return fail("Did not expect StartObject outside array");
  }
  if (inEntry_)
  {
    return fail("Did not expect StartObject");
  }
  inEntry_ = true;
  entry_ = EmitterEntry();
  offsetNumbers_ = 0;
  expect_ = Expect::Key;
  return true;
}

bool EmittersComponentFactory::String(const char* text, uint32_t length, bool)
{
  if (!inList_ || !inEntry_)
  {
    return fail();
  }
  const std::string value(text, length);
  switch (expect_)
  {
  case Expect::Key:
    if (value == "pos")
    {
      expect_ = Expect::Position;
    }
    else if (value == "act")
    {
      expect_ = Expect::Activation;
    }
    else if (value == "s")
    {
      expect_ = Expect::Scale;
    }
    else if (value == "f")
    {
      expect_ = Expect::Effect;
    }
    else
    {
      return fail("Unrecognised key '" + value + "'");
    }
    return true;
  case Expect::Effect:
    entry_.effect = z2d::utils::InternedString::internString(value);
    expect_ = Expect::Key;
    return true;
  case Expect::Activation:
    for (std::size_t i = 0; i < kActivationNames.size(); ++i)
    {
      if (value == kActivationNames[i])
      {
        entry_.activation = static_cast<EmitterActivation>(i);
        expect_ = Expect::Key;
        return true;
      }
    }
    return fail("Unrecognised activation '" + value + "'");
  case Expect::Position:
  case Expect::Scale:
    break;
  }
  return fail();
}

bool EmittersComponentFactory::number(double value)
{
  if (!inList_)
  {
    // A bare number in place of the list would leave this factory current after the value ended,
    // and the read would fail later on the next key with a message about something else.
    return fail("Did not expect a number outside array");
  }
  if (!inEntry_)
  {
    // Only the "pos" array and "s" take numbers; a number elsewhere in the list is skipped.
    return true;
  }
  switch (expect_)
  {
  case Expect::Scale:
    if (!takeFloat(value, entry_.scale))
    {
      return false;
    }
    expect_ = Expect::Key;
    return true;
  case Expect::Position:
    if (offsetNumbers_ >= 3)
    {
      return fail();
    }
    {
      float* const coordinates[] = {&entry_.offset.x, &entry_.offset.y, &entry_.offset.z};
      return takeFloat(value, *coordinates[offsetNumbers_++]);
    }
  case Expect::Key:
  case Expect::Activation:
  case Expect::Effect:
    break;
  }
  return true;
}

bool EmittersComponentFactory::EndObject(uint32_t)
{
  if (!inList_ || !inEntry_)
  {
    return fail("Did not expect EndObject outside array");
  }
  if (entry_.effect == nullptr || entry_.effect->str().empty())
  {
    return fail("Missing emitter files ('f') property.");
  }
  built_->entries.push_back(entry_);
  inEntry_ = false;
  expect_ = Expect::Key;
  return true;
}

bool EmittersComponentFactory::EndArray(uint32_t)
{
  if (!inList_)
  {
    return true;
  }
  if (inPosition_)
  {
    inPosition_ = false;
    expect_ = Expect::Key;
    return true;
  }
  if (inEntry_)
  {
    // An entry's object is still open: the array closing here is not the list.
    return fail("Did not expect EndArray");
  }
  inList_ = false;
  expect_ = Expect::Key;
  popHandler();
  return true;
}

} // namespace components
