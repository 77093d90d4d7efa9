/*
 * Copies, compares, reads and writes the side an entity belongs to. Reading accepts a short form,
 * where a lone number or "none" builds the component and ends the reading at once, and an object
 * form, where key_ links each key to the value after it. Writing uses the object form only.
 */
#include "game/components/AllegianceComponent.h"

#include "game/staticmodel/SideSpecList.h"

#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

namespace components
{

std::unique_ptr<Component> AllegianceComponent::clone() const
{
  return std::make_unique<AllegianceComponent>(*this);
}

bool AllegianceComponent::equals(const Component& other) const
{
  const auto& that = static_cast<const AllegianceComponent&>(other);
  // Side definitions compare by pointer, not by content.
  return side == that.side && sideSpec == that.sideSpec && uncounted == that.uncounted;
}

// On failure side is left untouched.
bool AllegianceComponentFactory::sideFromText(const std::string& text, uint32_t& side)
{
  if (text != "none")
  {
    return fail("Invalid value in AllegianceComponent: " + text);
  }
  side = AllegianceComponent::NO_SIDE;
  return true;
}

bool AllegianceComponentFactory::keyPending() const
{
  return key_ != Key::None && key_ != Key::Unknown;
}

bool AllegianceComponentFactory::Uint(uint32_t value)
{
  if (!inObject_)
  {
    // The short form: the side's number alone.
    built_ = std::make_unique<AllegianceComponent>();
    built_->side = value;
    // No closing brace will follow a lone value, so the handler must be popped here.
    popHandler();
    return true;
  }
  switch (key_)
  {
  case Key::Side:
    built_->side = value;
    break;
  case Key::Uncounted:
    built_->uncounted = value == 1;
    break;
  // The value of "c" is accepted and dropped, be it a number or a bool.
  case Key::Ignored:
    break;
  default:
    return fail("Did not expect Uint here");
  }
  key_ = Key::None;
  return true;
}

bool AllegianceComponentFactory::Bool(bool value)
{
  if (!inObject_ || (key_ != Key::Uncounted && key_ != Key::Ignored))
  {
    return fail("Did not expect Bool here");
  }
  if (key_ == Key::Uncounted)
  {
    built_->uncounted = value;
  }
  key_ = Key::None;
  return true;
}

bool AllegianceComponentFactory::String(const char* text, uint32_t length, bool copy)
{
  (void)copy;
  const std::string value(text, length);
  if (!inObject_)
  {
    // The short form: "none" alone.
    uint32_t side = 0;
    if (!sideFromText(value, side))
    {
      return false;
    }
    built_ = std::make_unique<AllegianceComponent>();
    built_->side = side;
    popHandler();
    return true;
  }
  // A text after an unknown key counts as a key: "x" followed by "n" selects the side definition.
  // A number or bool after an unknown key is refused.
  return key_ == Key::None || key_ == Key::Unknown ? keyNamed(value) : stringValue(value);
}

bool AllegianceComponentFactory::keyNamed(const std::string& name)
{
  if (name == "s")
  {
    key_ = Key::Side;
  }
  else if (name == "n")
  {
    key_ = Key::SideSpec;
  }
  else if (name == "i")
  {
    key_ = Key::Uncounted;
  }
  else if (name == "c")
  {
    key_ = Key::Ignored;
  }
  else
  {
    // An unfamiliar name is not an error in itself; what comes next decides.
    key_ = Key::Unknown;
  }
  return true;
}

bool AllegianceComponentFactory::stringValue(const std::string& value)
{
  // Only the side and its definition take text; for other pending keys the text goes to the base
  // factory and key_ stays set.
  switch (key_)
  {
  case Key::Side:
    if (!sideFromText(value, built_->side))
    {
      return false;
    }
    break;
  case Key::SideSpec:
    // The side list has read every side file at start-up, so this finds only loaded definitions;
    // an unknown code leaves none.
    built_->sideSpec = sideSpecs_.getSideSpec(value);
    break;
  default:
    return StatefulComponentFactory::String(value.c_str(), static_cast<uint32_t>(value.size()), true);
  }
  key_ = Key::None;
  return true;
}

void AllegianceComponentFactory::write(const Component& component, JsonWriter& writer)
{
  const auto& allegiance = static_cast<const AllegianceComponent&>(component);
  writer.StartObject();
  writer.Key("s");
  // NO_SIDE is written as the number 4294967295, not as "none"; Uint stores it unchanged, so it
  // reads back as no side.
  writer.Uint(allegiance.side);
  if (allegiance.sideSpec != nullptr)
  {
    writer.Key("n");
    writer.String(allegiance.sideSpec->code().c_str());
  }
  if (allegiance.uncounted)
  {
    writer.Key("i");
    writer.Bool(true);
  }
  writer.EndObject();
}

} // namespace components
