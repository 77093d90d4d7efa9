#include "game/components/CoverComponent.h"

#include "game/components/EnumNames.h"

#include <rapidjson/writer.h>

#include <string>

namespace components
{
namespace
{
const char* const kCovers[] = {"None", "Partial", "Full"};
const auto kCoverNames = enumNames(kCovers, "[Unknown TerrainCover]");
constexpr uint32_t kHighestCover = static_cast<uint32_t>(TerrainCover::Full);
} // namespace

bool parseTerrainCover(std::string_view text, TerrainCover& out)
{
  return kCoverNames.parse(text, out);
}

std::unique_ptr<Component> CoverComponent::clone() const
{
  return std::make_unique<CoverComponent>(*this);
}

bool CoverComponent::equals(const Component& other) const
{
  const auto& that = static_cast<const CoverComponent&>(other);
  return softCover == that.softCover && hardCover == that.hardCover && conceals == that.conceals;
}

TerrainCover* CoverComponentFactory::levelOf(Key key)
{
  switch (key)
  {
  case Key::Soft:
    return &reading_->softCover;
  case Key::Hard:
    return &reading_->hardCover;
  default:
    return nullptr;
  }
}

bool CoverComponentFactory::readString(const char* text, uint32_t length, bool)
{
  const std::string value(text, length);
  const Key key = key_;
  key_ = Key::None;
  if (TerrainCover* level = levelOf(key))
  {
    return parseTerrainCover(value, *level) || fail("Invalid value in CoverComponent: '" + value + "'");
  }
  // Any other string is taken as a key; keys other than these three are passed over.
  if (value == "s")
  {
    key_ = Key::Soft;
  }
  else if (value == "h")
  {
    key_ = Key::Hard;
  }
  else if (value == "ch")
  {
    key_ = Key::Conceals;
  }
  return true;
}

bool CoverComponentFactory::readBool(bool value)
{
  if (key_ == Key::Conceals)
  {
    reading_->conceals = value;
  }
  key_ = Key::None;
  return true;
}

bool CoverComponentFactory::readUint(uint32_t value)
{
  const Key key = key_;
  key_ = Key::None;
  if (TerrainCover* level = levelOf(key))
  {
    // The rules index their cover tables with this level, so a number past Full is refused here.
    if (value > kHighestCover)
    {
      return fail("Invalid value in CoverComponent: '" + std::to_string(value) + "'");
    }
    *level = static_cast<TerrainCover>(value);
    return true;
  }
  if (key == Key::Conceals)
  {
    reading_->conceals = value == 1;
  }
  return true;
}

void CoverComponentFactory::write(const Component& component, JsonWriter& writer)
{
  const auto& cover = static_cast<const CoverComponent&>(component);
  writer.StartObject();
  writer.Key("s");
  writer.Uint(static_cast<uint32_t>(cover.softCover));
  writer.Key("h");
  writer.Uint(static_cast<uint32_t>(cover.hardCover));
  if (cover.conceals)
  {
    writer.Key("ch");
    writer.Bool(true);
  }
  writer.EndObject();
}

} // namespace components
