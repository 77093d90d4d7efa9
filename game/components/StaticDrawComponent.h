#pragma once
// An object drawn as up to three layered sprites that do not follow the entity's actions, such as
// buildings and wrecks.

#include "game/components/Component.h"
#include "game/components/StatefulComponentFactory.h"

#include <memory>

namespace z2d::utils
{
class InternedString;
}

namespace components
{

class StaticDrawComponent : public Component
{
public:
  ComponentType type() const override { return StaticDraw; }
  std::unique_ptr<Component> clone() const override;
  // Compares the three names and the hidden flag; the refresh flag is the drawing's own.
  bool equals(const Component& other) const override;

  // While set, the static drawing drops the entity's sprites and builds them again.
  bool refresh = true;
  // The sprites are hidden ("h").
  bool hidden = false;
  // Sprite or animation names of the bottom, middle and top layers ("b", "m", "t"); null when the
  // layer is empty.
  const z2d::utils::InternedString* base = nullptr;
  const z2d::utils::InternedString* middle = nullptr;
  const z2d::utils::InternedString* top = nullptr;
};

// Reads and writes {"b": name, "m": name, "t": name, "h": bool}; other keys are skipped.
class StaticDrawComponentFactory final : public StatefulComponentFactory
{
public:
  std::unique_ptr<Component> component() override { return std::move(built_); }
  ComponentType type() const override { return StaticDraw; }
  void write(const Component& component, JsonWriter& writer) override;

  bool StartObject() override;
  bool String(const char* text, uint32_t length, bool copy) override;
  bool Bool(bool value) override;
  bool EndObject(uint32_t memberCount) override;

private:
  enum class Expect
  {
    Key,
    Base,
    Middle,
    Top,
    Hidden
  };

  void resetReading() override;

  std::unique_ptr<StaticDrawComponent> built_;
  Expect expect_ = Expect::Key;
};

} // namespace components
