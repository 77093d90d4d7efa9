/*
 * Copies, compares, reads and writes a display name with an optional help text. The reader
 * alternates between two roles for strings: expect_ is Key until "name" or "help" arrives, then
 * names the field that the next string fills, and returns to Key.
 */
#include "game/components/SelectableComponent.h"

#include "game/utils/InternedString.h"

#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

namespace components
{

std::unique_ptr<Component> SelectableComponent::clone() const
{
  return std::make_unique<SelectableComponent>(*this);
}

bool SelectableComponent::equals(const Component& other) const
{
  const auto& that = static_cast<const SelectableComponent&>(other);
  // The names are compared as text but the help by pointer, which relies on internString giving
  // the same object for equal texts.
  return name == that.name && help == that.help;
}

void SelectableComponentFactory::write(const Component& component, JsonWriter& writer)
{
  const auto& selectable = static_cast<const SelectableComponent&>(component);
  writer.StartObject();
  writer.Key("name");
  writer.String(selectable.name.c_str(), static_cast<rapidjson::SizeType>(selectable.name.size()));
  // An empty help text is left out like a missing one, so it comes back as null after a load.
  if (selectable.help != nullptr && !selectable.help->str().empty())
  {
    const std::string& help = selectable.help->str();
    writer.Key("help");
    writer.String(help.c_str(), static_cast<rapidjson::SizeType>(help.size()));
  }
  writer.EndObject();
}

void SelectableComponentFactory::resetReading()
{
  built_.reset();
  expect_ = Expect::Key;
}

bool SelectableComponentFactory::StartObject()
{
  built_ = std::make_unique<SelectableComponent>();
  expect_ = Expect::Key;
  return true;
}

bool SelectableComponentFactory::String(const char* text, uint32_t length, bool)
{
  // A string that arrives before the object has no component to go into.
  if (built_ == nullptr)
  {
    return fail();
  }
  std::string value(text, length);
  switch (expect_)
  {
  case Expect::Key:
    if (value == "name")
    {
      expect_ = Expect::Name;
      return true;
    }
    if (value == "help")
    {
      expect_ = Expect::Help;
      return true;
    }
    return fail();
  case Expect::Name:
    built_->name = std::move(value);
    break;
  case Expect::Help:
    built_->help = z2d::utils::InternedString::internString(value);
    break;
  }
  // With {"name": "A", "help": "B"}, expect_ runs Key, Name, Key, Help, Key.
  expect_ = Expect::Key;
  return true;
}

bool SelectableComponentFactory::EndObject(uint32_t)
{
  expect_ = Expect::Key;
  popHandler();
  return true;
}

} // namespace components
