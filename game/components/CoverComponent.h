#pragma once
// The cover that a terrain object gives units in its hex, and whether units there are concealed
// from the drawing.

#include "game/components/StatefulComponentFactory.h"

#include <cstdint>
#include <memory>
#include <string_view>
#include <utility>

namespace components
{

enum class TerrainCover : uint32_t
{
  None,
  Partial,
  Full
};

// "None", "Partial", "Full"; false for any other text.
bool parseTerrainCover(std::string_view text, TerrainCover& out);

class CoverComponent : public Component
{
public:
  ComponentType type() const override { return Cover; }
  std::unique_ptr<Component> clone() const override;
  bool equals(const Component& other) const override;

  TerrainCover softCover = TerrainCover::None;
  TerrainCover hardCover = TerrainCover::None;
  // Entities standing in the hex are not drawn.
  bool conceals = false;
};

// Reads {"s": level, "h": level, "ch": flag} with levels as names or numbers; writes numbers.
class CoverComponentFactory : public StatefulComponentFactory
{
public:
  std::unique_ptr<Component> component() override { return std::move(built_); }
  ComponentType type() const override { return Cover; }
  void write(const Component& component, JsonWriter& writer) override;

  bool StartObject() override;
  bool EndObject(uint32_t memberCount) override;
  bool String(const char* text, uint32_t length, bool copy) override;
  bool Bool(bool value) override;
  bool Uint(uint32_t value) override;

private:
  enum class Key
  {
    None,
    Soft,
    Hard,
    Conceals
  };

  void resetReading() override;
  TerrainCover* levelOf(Key key);

  std::unique_ptr<CoverComponent> built_;
  CoverComponent* reading_ = nullptr;
  Key key_ = Key::None;
};

} // namespace components
