/*
 * Keeps a unit's buffs as an ordered list and reads and writes them as an array of {"t": type,
 * "v": value} objects. While reading, inArray_ and inEntry_ track the nesting and key_ tells which
 * member the next number belongs to; each finished object is appended to the component under
 * construction. Callbacks that do not fit the current state are refused or passed to the base
 * class.
 */
#include "game/components/BuffComponent.h"

#include <algorithm>
#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

namespace components
{

std::unique_ptr<Component> BuffComponent::clone() const
{
  return std::make_unique<BuffComponent>(*this);
}

bool BuffComponent::equals(const Component& other) const
{
  // Order counts: the same buffs added in another sequence compare as different.
  return buffs_ == static_cast<const BuffComponent&>(other).buffs_;
}

bool BuffComponent::hasBuff(BuffType buffType) const
{
  return std::any_of(buffs_.begin(), buffs_.end(),
                     [buffType](const BuffEntry& b) { return b.buffType == buffType; });
}

// An existing buff of the type keeps its old value; the new one is dropped and false is returned.
bool BuffComponent::addBuff(BuffType buffType, int32_t value)
{
  if (hasBuff(buffType))
  {
    return false;
  }
  buffs_.push_back(BuffEntry{buffType, value});
  return true;
}

bool BuffComponent::removeBuff(BuffType buffType)
{
  // Searches from the back, so with several entries of one type the newest goes and the others
  // remain.
  const auto last = std::find_if(buffs_.rbegin(), buffs_.rend(),
                                 [buffType](const BuffEntry& b) { return b.buffType == buffType; });
  if (last == buffs_.rend())
  {
    return false;
  }
  // erase needs a forward iterator, and base() of a reverse iterator points one element past it.
  // With three entries and a match at index 2, last.base() is index 3, while next(last).base() is
  // index 2, the match itself.
  buffs_.erase(std::next(last).base());
  return true;
}

void BuffComponentFactory::resetReading()
{
  built_.reset();
  inArray_ = false;
  inEntry_ = false;
  key_ = Key::None;
  entry_ = BuffEntry{};
}

bool BuffComponentFactory::StartArray()
{
  if (inArray_)
  {
    return fail("Did not expect StartArray here");
  }
  built_ = std::make_unique<BuffComponent>();
  inArray_ = true;
  inEntry_ = false;
  key_ = Key::None;
  return true;
}

bool BuffComponentFactory::EndArray(uint32_t)
{
  // Also refuses to close the array while an entry is still open.
  if (!inArray_ || inEntry_)
  {
    return fail("Did not expect EndArray here");
  }
  inArray_ = false;
  popHandler();
  return true;
}

bool BuffComponentFactory::StartObject()
{
  if (!inArray_ || inEntry_)
  {
    return fail("Did not expect StartObject here");
  }
  inEntry_ = true;
  key_ = Key::None;
  entry_ = BuffEntry{};
  return true;
}

bool BuffComponentFactory::EndObject(uint32_t)
{
  // A key still waiting for its value makes the object incomplete. An entry that simply lacks "t"
  // or "v" is accepted and keeps the default for it.
  if (!inEntry_ || key_ != Key::None)
  {
    return fail("Did not expect EndObject here");
  }
  inEntry_ = false;
  // Goes past addBuff, so a type that appears twice in the array is kept twice, in file order.
  built_->buffs_.push_back(entry_);
  return true;
}

bool BuffComponentFactory::String(const char* text, uint32_t length, bool copy)
{
  if (!inEntry_)
  {
    return StatefulComponentFactory::String(text, length, copy);
  }
  if (key_ != Key::None)
  {
    // Recorded, but the entry keeps its default and the read goes on, as stored files expect.
    reportError("Did not expect String here");
    // Makes the next string a key again: in {"t":"x","v":3} the text is dropped, and 3 still
    // becomes the value.
    key_ = Key::None;
    return true;
  }
  const std::string name(text, length);
  if (name == "t")
  {
    key_ = Key::Type;
  }
  else if (name == "v")
  {
    key_ = Key::Value;
  }
  else
  {
    return fail("Unrecognised key '" + name + "'");
  }
  return true;
}

bool BuffComponentFactory::Uint(uint32_t value)
{
  if (!inEntry_ || key_ == Key::None)
  {
    return StatefulComponentFactory::Uint(value);
  }
  if (key_ == Key::Type)
  {
    // Buff types index the mod's buff visuals, so one beyond them is refused here.
    if (value > static_cast<uint32_t>(BuffType::Encamped))
    {
      return fail("Invalid buff type " + std::to_string(value));
    }
    entry_.buffType = static_cast<BuffType>(value);
  }
  else
  {
    entry_.value = static_cast<int32_t>(value);
  }
  // Clearing the key after each number means a second number in a row falls to the base class.
  key_ = Key::None;
  return true;
}

bool BuffComponentFactory::Int(int32_t value)
{
  // Values are signed and written so; a negative type stays refused.
  if (!inEntry_ || key_ != Key::Value)
  {
    return StatefulComponentFactory::Int(value);
  }
  entry_.value = value;
  key_ = Key::None;
  return true;
}

void BuffComponentFactory::write(const Component& component, JsonWriter& writer)
{
  const auto& buffs = static_cast<const BuffComponent&>(component);
  writer.StartArray();
  // Written in list order, which reading restores.
  for (const BuffEntry& buff : buffs.buffs())
  {
    writer.StartObject();
    writer.Key("t");
    writer.Uint(static_cast<uint32_t>(buff.buffType));
    writer.Key("v");
    writer.Int(buff.value);
    writer.EndObject();
  }
  writer.EndArray();
}

} // namespace components
