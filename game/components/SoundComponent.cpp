/*
 * Turns a sound component into a JSON object and back. On reading, StartObject creates the
 * component, a key string sets expect_, and the value that follows is stored according to it;
 * inside an array, names go to the list that currentList picks. A failed read drops the half-built
 * component, while EndObject leaves the finished one in built_ for component() to move out. The
 * writer leaves out empty lists, false flags and a delay of practically zero, which a new
 * component has anyway.
 */
#include "game/components/SoundComponent.h"

#include "game/utils/InternedString.h"

#include <cmath>
#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>
#include <string>

namespace components
{

namespace
{

// Shared by equals and write, so that a finite delay small enough to be left out still compares
// equal to the 0 it is read back as.
constexpr float kTolerance = 1.1920929e-7f;

void writeNames(JsonWriter& writer, const char* key, const SoundComponent::Names& names)
{
  if (names.empty())
  {
    return;
  }
  writer.Key(key);
  writer.StartArray();
  for (const z2d::utils::InternedString* name : names)
  {
    writer.String(name->cStr(), static_cast<rapidjson::SizeType>(name->str().size()));
  }
  writer.EndArray();
}

} // namespace

std::unique_ptr<Component> SoundComponent::clone() const
{
  // The copy shares its names with the original: the lists hold pointers to interned strings, so
  // no text is duplicated.
  return std::make_unique<SoundComponent>(*this);
}

bool SoundComponent::equals(const Component& other) const
{
  const auto& that = static_cast<const SoundComponent&>(other);
  // Lists match by pointer and in order: the same sounds in a different order count as a
  // difference.
  return moveSounds == that.moveSounds && linkedTurnSounds == that.linkedTurnSounds &&
         destructionSounds == that.destructionSounds && hitSounds == that.hitSounds &&
         followsSpeed == that.followsSpeed && moveOnTurn == that.moveOnTurn &&
         std::fabs(moveSoundEndDelay - that.moveSoundEndDelay) <= kTolerance;
}

void SoundComponentFactory::write(const Component& component, JsonWriter& writer)
{
  const auto& sound = static_cast<const SoundComponent&>(component);
  writer.StartObject();
  writeNames(writer, "move", sound.moveSounds);
  writeNames(writer, "lturn", sound.linkedTurnSounds);
  writeNames(writer, "dest", sound.destructionSounds);
  writeNames(writer, "t-hit", sound.hitSounds);
  if (sound.followsSpeed)
  {
    writer.Key("vm");
    writer.Bool(true);
  }
  if (sound.moveOnTurn)
  {
    writer.Key("mt");
    writer.Bool(true);
  }
  if (std::fabs(sound.moveSoundEndDelay) > kTolerance)
  {
    writer.Key("msed");
    // Always with a fraction: the reader takes this key only as a number with one.
    writer.Double(sound.moveSoundEndDelay);
  }
  writer.EndObject();
}

void SoundComponentFactory::resetReading()
{
  // This also discards a finished component that component() has not yet moved out.
  built_.reset();
  expect_ = Expect::Key;
  inArray_ = false;
}

// The result points into built_, so a component must be under construction when this is called;
// String checks that first.
SoundComponent::Names* SoundComponentFactory::currentList()
{
  switch (expect_)
  {
  case Expect::Move:
    return &built_->moveSounds;
  case Expect::LinkedTurn:
    return &built_->linkedTurnSounds;
  case Expect::Destruction:
    return &built_->destructionSounds;
  case Expect::Hit:
    return &built_->hitSounds;
  default:
    return nullptr;
  }
}

bool SoundComponentFactory::StartObject()
{
  resetReading();
  built_ = std::make_unique<SoundComponent>();
  return true;
}

bool SoundComponentFactory::String(const char* text, uint32_t length, bool copy)
{
  if (built_ == nullptr)
  {
    // A bare string where the component's object belongs.
    return outcome(JsonHandler::String(text, length, copy));
  }
  const std::string value(text, length);
  if (expect_ == Expect::Key)
  {
    static const std::pair<const char*, Expect> keys[] = {
        {"move", Expect::Move},    {"lturn", Expect::LinkedTurn}, {"dest", Expect::Destruction},
        {"t-hit", Expect::Hit},    {"vm", Expect::FollowsSpeed},  {"mt", Expect::MoveOnTurn},
        {"msed", Expect::EndDelay}};
    for (const auto& [key, state] : keys)
    {
      if (value == key)
      {
        expect_ = state;
        return true;
      }
    }
    // An unknown key ends the whole read instead of being skipped with its value.
    return fail("Invalid value '" + value + "'");
  }
  if (SoundComponent::Names* list = currentList())
  {
    if (!inArray_)
    {
      // Outside its array the name would swallow the keys that follow as further names.
      return fail("Did not expect a string here");
    }
    // expect_ stays on the list's key, so further names join the same list. For "move": ["a",
    // "b"], both land in moveSounds, and only EndArray sets expect_ back to Key.
    list->push_back(z2d::utils::InternedString::internString(value));
    return true;
  }
  // A string given as the value of "vm", "mt" or "msed" is skipped.
  expect_ = Expect::Key;
  return true;
}

bool SoundComponentFactory::StartArray()
{
  if (inArray_ || expect_ == Expect::Key || built_ == nullptr)
  {
    return fail("Did not expect StartArray here");
  }
  inArray_ = true;
  return true;
}

bool SoundComponentFactory::EndArray(uint32_t)
{
  if (!inArray_)
  {
    return fail("Did not expect EndArray here");
  }
  inArray_ = false;
  expect_ = Expect::Key;
  return true;
}

bool SoundComponentFactory::Bool(bool value)
{
  if (built_ != nullptr && expect_ == Expect::FollowsSpeed)
  {
    built_->followsSpeed = value;
  }
  else if (built_ != nullptr && expect_ == Expect::MoveOnTurn)
  {
    built_->moveOnTurn = value;
  }
  else
  {
    return fail("Did not expect Bool here");
  }
  expect_ = Expect::Key;
  return true;
}

bool SoundComponentFactory::Double(double value)
{
  if (built_ == nullptr || expect_ != Expect::EndDelay)
  {
    return fail();
  }
  // On failure takeFloat has already reset the reading state, so built_ is null here and must not
  // be touched. A value such as 1e39, beyond the float range, ends up on this path.
  if (!takeFloat(value, built_->moveSoundEndDelay))
  {
    return false;
  }
  expect_ = Expect::Key;
  return true;
}

bool SoundComponentFactory::EndObject(uint32_t)
{
  expect_ = Expect::Key;
  inArray_ = false;
  popHandler();
  return true;
}

} // namespace components
