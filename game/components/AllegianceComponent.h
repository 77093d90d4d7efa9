#pragma once
// The side that a unit or other side-owned entity belongs to.

#include "game/components/KeyedObjectComponentFactory.h"

#include <cstdint>

namespace staticmodel
{
class SideSpec;
class SideSpecList;
} // namespace staticmodel

namespace components
{

class AllegianceComponent : public Component
{
public:
  ComponentType type() const override { return Allegiance; }
  std::unique_ptr<Component> clone() const override;
  bool equals(const Component& other) const override;

  // The side's number; NO_SIDE means none.
  uint32_t side = 0;
  // The side definition, not owned; null when none.
  const staticmodel::SideSpec* sideSpec = nullptr;
  // Left out of its side's initial counts and victory points, and adds nothing to its losses.
  bool uncounted = false;

  static constexpr uint32_t NO_SIDE = 0xFFFFFFFF;
};

// The key that AllegianceComponentFactory expects next.
enum class AllegianceFactoryKey
{
  None,
  Side,
  SideSpec,
  Uncounted,
  Ignored,
  // A key this reader does not know: a text after it is taken as the next key.
  Unknown
};

// Reads a bare side number, the text "none", or an object {"s", "n", "i"}.
class AllegianceComponentFactory
    : public KeyedObjectComponentFactory<AllegianceComponent, AllegianceFactoryKey>
{
public:
  explicit AllegianceComponentFactory(staticmodel::SideSpecList& sideSpecs) : sideSpecs_(sideSpecs) {}

  ComponentType type() const override { return Allegiance; }
  void write(const Component& component, JsonWriter& writer) override;

  bool Bool(bool value) override;
  bool Uint(uint32_t value) override;
  bool String(const char* text, uint32_t length, bool copy) override;

private:
  using Key = AllegianceFactoryKey;

  // An unknown key's value may be missing, so the object may close after it.
  bool keyPending() const override;

  // The side named by a text ("none" only); false with a message for any other text.
  bool sideFromText(const std::string& text, uint32_t& side);
  bool keyNamed(const std::string& name);
  bool stringValue(const std::string& value);

  staticmodel::SideSpecList& sideSpecs_;
};

} // namespace components
