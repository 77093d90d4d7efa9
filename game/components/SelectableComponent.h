#pragma once
// A unit's display name and optional help text, used by texts, logs and the in-game interface.

#include "game/components/Component.h"
#include "game/components/StatefulComponentFactory.h"

#include <memory>
#include <string>

namespace z2d::utils
{
class InternedString;
}

namespace components
{

class SelectableComponent : public Component
{
public:
  ComponentType type() const override { return Selectable; }
  std::unique_ptr<Component> clone() const override;
  bool equals(const Component& other) const override;

  std::string name;
  // Null when the unit has no help text.
  const z2d::utils::InternedString* help = nullptr;
};

// Reads and writes {"name": text, "help": text}. Unexpected values fail the read without a message
// of its own.
class SelectableComponentFactory final : public StatefulComponentFactory
{
public:
  SelectableComponentFactory() : StatefulComponentFactory(true) {}

  std::unique_ptr<Component> component() override { return std::move(built_); }
  ComponentType type() const override { return Selectable; }
  void write(const Component& component, JsonWriter& writer) override;

  bool StartObject() override;
  bool String(const char* text, uint32_t length, bool copy) override;
  bool EndObject(uint32_t memberCount) override;

private:
  enum class Expect
  {
    Key,
    Name,
    Help
  };

  void resetReading() override;

  std::unique_ptr<SelectableComponent> built_;
  Expect expect_ = Expect::Key;
};

} // namespace components
