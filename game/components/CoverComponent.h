#pragma once
// The cover that a terrain object gives units in its hex, and whether units there are concealed
// from the drawing.

#include "game/components/ObjectComponentFactory.h"

#include <cstdint>
#include <memory>
#include <string_view>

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

// The key that CoverComponentFactory expects next.
enum class CoverFactoryKey
{
  None,
  Soft,
  Hard,
  Conceals
};

// Reads {"s": level, "h": level, "ch": flag} with levels as names or numbers; writes numbers.
class CoverComponentFactory : public ObjectComponentFactory<CoverComponent, CoverFactoryKey>
{
public:
  ComponentType type() const override { return Cover; }
  void write(const Component& component, JsonWriter& writer) override;

private:
  using Key = CoverFactoryKey;

  bool readString(const char* text, uint32_t length, bool copy) override;
  bool readBool(bool value) override;
  bool readUint(uint32_t value) override;

  TerrainCover* levelOf(Key key);
};

} // namespace components
