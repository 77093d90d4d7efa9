/*
 * Turns JSON parser events into the battle-wide turn state and writes that state back as one
 * object. String() puts the field's key in key_, and the number or boolean that follows is stored
 * in built_ and sets key_ back to None. Numbers outside the object, or without a waiting key, go
 * to the base class. Until "fs" is read, the first side follows the phasing side, so the two keys
 * may come in either order. Once the entities are loaded, postLoadValidate() looks up both sides
 * among them.
 */
#include "game/components/TurnCounterComponent.h"

#include "game/core/log/Logger.h"
#include "game/state/EntityManager.h"

#include <algorithm>
#include <cfloat>
#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>
#include <string_view>

namespace components
{

std::unique_ptr<Component> TurnCounterComponent::clone() const
{
  return std::make_unique<TurnCounterComponent>(*this);
}

bool TurnCounterComponent::equals(const Component&) const
{
  return false;
}

bool TurnCounterComponentFactory::String(const char* text, uint32_t length, bool copy)
{
  if (!inObject_ || key_ != Key::None)
  {
    // No field of the turn counter is a text.
    return StatefulComponentFactory::String(text, length, copy);
  }
  static constexpr std::pair<std::string_view, Key> keys[] = {
      {"gt", Key::GameTurn},  {"ps", Key::PhasingSide}, {"st", Key::State},
      {"wi", Key::Winner},    {"sr", Key::SightRange},  {"dls", Key::DisableLossSmoothing},
      {"c", Key::Ceasefire},  {"dnc", Key::DayNight},   {"rp", Key::ReservesPercentage},
      {"si", Key::StepIndex}, {"fs", Key::FirstSide},
  };
  const std::string_view name(text, length);
  // The comparison covers the length too, so "s" does not match "st". A name outside the table
  // stops the read.
  for (const auto& [keyName, key] : keys)
  {
    if (keyName == name)
    {
      key_ = key;
      return true;
    }
  }
  return fail("unrecognised key '" + std::string(name) + "'");
}

bool TurnCounterComponentFactory::Uint(uint32_t value)
{
  if (!inObject_ || key_ == Key::None)
  {
    return StatefulComponentFactory::Uint(value);
  }
  TurnCounterComponent& counter = *built_;
  switch (key_)
  {
  case Key::GameTurn:
    // The event is unsigned and the field signed, so the value may not fit. On a refusal the
    // function returns before key_ is cleared.
    if (!takeInt32(value, counter.gameTurn))
    {
      return false;
    }
    break;
  case Key::PhasingSide:
    counter.phasingSide = value;
    // {"ps": 7, "fs": 3} and {"fs": 3, "ps": 7} both end with first side 3, because the flag
    // blocks this copy once "fs" was seen. With "ps": 7 alone, both sides are 7.
    if (!firstSideRead_)
    {
      counter.firstSide = value;
    }
    break;
  case Key::FirstSide:
    counter.firstSide = value;
    firstSideRead_ = true;
    break;
  case Key::State:
    counter.state = value;
    break;
  case Key::Winner:
    counter.winnerSide = value;
    break;
  case Key::SightRange:
    // The limit is applied while the value is still unsigned. 3000000000 becomes 16; cast first,
    // it would turn negative and slip under the limit.
    counter.sightRange =
        static_cast<int32_t>(std::min<uint32_t>(value, TurnCounterComponent::MAX_SIGHT_RANGE));
    break;
  case Key::DisableLossSmoothing:
    // Only 1 switches this on, and 2 reads as off. Bool() accepts the same key, and that is the
    // form write() uses.
    counter.disableLossSmoothing = value == 1;
    break;
  case Key::Ceasefire:
    counter.ceasefire = value == 1;
    break;
  case Key::DayNight:
    if (!takeInt32(value, counter.dayNightCycle))
    {
      return false;
    }
    break;
  case Key::ReservesPercentage:
    counter.reservesPercentage = static_cast<float>(value);
    break;
  case Key::StepIndex:
    if (!takeInt32(value, counter.stepIndex))
    {
      return false;
    }
    break;
  case Key::None:
    break;
  }
  key_ = Key::None;
  return true;
}

// RapidJSON reports whole numbers from 0 up as Uint, so the negative ones are what arrives here.
// That is why the fields that take any sign are stored without a check.
bool TurnCounterComponentFactory::Int(int32_t value)
{
  if (!inObject_ || key_ == Key::None)
  {
    return StatefulComponentFactory::Int(value);
  }
  TurnCounterComponent& counter = *built_;
  switch (key_)
  {
  case Key::GameTurn:
    counter.gameTurn = value;
    break;
  case Key::SightRange:
    // Only the upper limit is applied: -1 stays -1.
    counter.sightRange = std::min(value, TurnCounterComponent::MAX_SIGHT_RANGE);
    break;
  case Key::DayNight:
    counter.dayNightCycle = value;
    break;
  case Key::StepIndex:
    counter.stepIndex = value;
    break;
  default:
    // The other fields have no negative values; such a value is passed over.
    break;
  }
  key_ = Key::None;
  return true;
}

bool TurnCounterComponentFactory::Double(double value)
{
  if (!inObject_ || key_ == Key::None)
  {
    return StatefulComponentFactory::Double(value);
  }
  // A fraction after any other key is passed over: "gt": 2.5 leaves the game turn as it was and
  // frees key_ for the next key.
  if (key_ == Key::ReservesPercentage && !takeFloat(value, built_->reservesPercentage))
  {
    return false;
  }
  key_ = Key::None;
  return true;
}

bool TurnCounterComponentFactory::Bool(bool value)
{
  if (!inObject_ || key_ != Key::DisableLossSmoothing)
  {
    return StatefulComponentFactory::Bool(value);
  }
  built_->disableLossSmoothing = value;
  key_ = Key::None;
  return true;
}

bool TurnCounterComponentFactory::postLoadValidate(state::EntityManager& entities)
{
  for (const auto& [entity, component] : entities.componentMap(TurnCounter))
  {
    (void)entity;
    const auto& counter = static_cast<const TurnCounterComponent&>(*component);
    // Needs the side entities to be loaded already, since the ids are looked up among them. 0 gets
    // no special treatment, so a counter read without "ps" passes only if entity 0 is a side.
    if (entities.getComponent(counter.phasingSide, Side) == nullptr)
    {
      logger_log(LOG_LEVEL_WARNING, "Phasing side %u does not exist", counter.phasingSide);
      return false;
    }
    if (entities.getComponent(counter.firstSide, Side) == nullptr)
    {
      logger_log(LOG_LEVEL_WARNING, "First side %u does not exist", counter.firstSide);
      return false;
    }
  }
  return true;
}

void TurnCounterComponentFactory::write(const Component& component, JsonWriter& writer)
{
  const auto& counter = static_cast<const TurnCounterComponent&>(component);
  writer.StartObject();
  writer.Key("gt");
  writer.Int(counter.gameTurn);
  writer.Key("ps");
  writer.Uint(counter.phasingSide);
  // Both machines of a network game must count game turns from the same side, also when a state
  // saved in another side's turn is loaded; while it is the first side's turn nothing is added.
  if (counter.firstSide != counter.phasingSide)
  {
    writer.Key("fs");
    writer.Uint(counter.firstSide);
  }
  // Unsigned like the field, so that every stored stage reads back as itself.
  writer.Key("st");
  writer.Uint(counter.state);
  writer.Key("wi");
  writer.Uint(counter.winnerSide);
  writer.Key("sr");
  writer.Int(counter.sightRange);
  if (counter.disableLossSmoothing)
  {
    writer.Key("dls");
    writer.Bool(true);
  }
  if (counter.ceasefire)
  {
    writer.Key("c");
    // Written as a number because Bool() takes no key but "dls"; Uint() reads the 1 back as true.
    writer.Uint(1);
  }
  writer.Key("dnc");
  writer.Int(counter.dayNightCycle);
  // Every value but the default 0 is kept, negative ones included.
  if (counter.reservesPercentage != 0.0f)
  {
    writer.Key("rp");
    // Written as a double, -5 goes out as -5.0 and returns through Double(), which keeps it. As a
    // whole number it would reach Int(), which passes over negative values for this key.
    writer.Double(counter.reservesPercentage);
  }
  writer.Key("si");
  writer.Int(counter.stepIndex);
  writer.EndObject();
}

} // namespace components
