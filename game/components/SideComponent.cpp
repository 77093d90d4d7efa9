/*
 * Keeps one side's counters, specification, difficulty and per-hex visibility in a JSON object.
 * While reading, key_ decides what an event means: with None a string names a key, otherwise the
 * event must be a value that suits the key, and storing it sets key_ back to None. Whole numbers
 * find their field through counterOf, texts go through stringValue. Visibility travels as base64
 * of packed bits, and complete() requires a specification and fits the flags to the world's hex
 * count.
 */
#include "game/components/SideComponent.h"

#include "engine/foundation/Base64Utils.h"
#include "game/core/log/Logger.h"
#include "game/staticmodel/SideSpecList.h"
#include "game/staticmodel/World.h"

#include <cstdlib>
#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>
#include <string_view>

namespace components
{

namespace
{

// The position is the stored difficulty number and the text is what the JSON holds, for reading
// and writing alike. A renamed entry makes data with the old name load as Casual.
constexpr const char* DIFFICULTY_NAMES[] = {"Casual", "Standard", "Hard"};
constexpr uint32_t DIFFICULTY_COUNT = sizeof(DIFFICULTY_NAMES) / sizeof(DIFFICULTY_NAMES[0]);

// Frees the calloc block and the buffers handed out by Base64Utils, which are treated as C heap
// memory that delete must not release.
struct FreeDeleter
{
  void operator()(void* memory) const { std::free(memory); }
};

// The flags packed least significant bit first, with one more zero byte than they need, as base64;
// false (with a warning) when it cannot be made.
bool encodeVisibleHexes(const std::vector<bool>& flags, std::string& text)
{
  // 10 flags give (10 + 7) / 8 + 1 = 3 bytes. Without flags the result is 1, so calloc is not
  // asked for zero bytes, for which it may return null.
  const std::size_t byteCount = (flags.size() + 7) / 8 + 1;
  std::unique_ptr<unsigned char, FreeDeleter> bytes(static_cast<unsigned char*>(std::calloc(byteCount, 1)));
  if (bytes == nullptr)
  {
    logger_log(LOG_LEVEL_WARNING, "Cannot malloc when saving side.");
    return false;
  }
  for (std::size_t k = 0; k < flags.size(); ++k)
  {
    if (flags[k])
    {
      // Flag 10 lands in byte 1 as bit 2, the value 4. readVisibleHexes undoes exactly this order,
      // so both must change together.
      bytes.get()[k / 8] |= static_cast<unsigned char>(1u << (k % 8));
    }
  }
  char* encoded = nullptr;
  const int length =
      engine::Base64Utils::encodeToNewBuffer(bytes.get(), static_cast<unsigned int>(byteCount), &encoded);
  // Takes ownership before the check, so the buffer is freed on each way out.
  std::unique_ptr<char, FreeDeleter> owned(encoded);
  if (owned == nullptr)
  {
    logger_log(LOG_LEVEL_WARNING, "Failed to base64 encode.");
    return false;
  }
  text.assign(owned.get(), static_cast<std::size_t>(length));
  return true;
}

} // namespace

std::unique_ptr<Component> SideComponent::clone() const
{
  return std::make_unique<SideComponent>(*this);
}

bool SideComponent::equals(const Component&) const
{
  // Two sides count as different even when one is a fresh clone of the other.
  return false;
}

const char* aiDifficultyName(uint32_t difficulty)
{
  // The number is checked before it is used as an index; write() relies on this for values outside
  // the table.
  return difficulty < DIFFICULTY_COUNT ? DIFFICULTY_NAMES[difficulty] : "[Unknown AIDifficulty]";
}

bool SideComponentFactory::complete(SideComponent& side)
{
  if (side.sideSpec == nullptr)
  {
    return fail("No side code");
  }
  if (world_ != nullptr)
  {
    const std::size_t hexCount = static_cast<std::size_t>(world_->hexCount());
    // Flags that do not match the map are discarded as a whole, not padded: 64 flags read for a
    // map of 100 hexes become 100 cleared ones. Without a world they stay as they are.
    if (side.visibleHexes.size() != hexCount)
    {
      side.visibleHexes.assign(hexCount, false);
    }
  }
  return true;
}

int32_t* SideComponentFactory::counterOf(Key key)
{
  // Dereferences built_, so callers check inObject_ first. A null result means that the key is not
  // one of the counters.
  SideComponent& side = *built_;
  switch (key)
  {
  case Key::InitialUnitCount:
    return &side.initialUnitCount;
  case Key::InitialUnitVictoryPoints:
    return &side.initialUnitVictoryPoints;
  case Key::LossesCount:
    return &side.lossesCount;
  case Key::LossesVictoryPoints:
    return &side.lossesVictoryPoints;
  case Key::SpawnedUnitCount:
    return &side.spawnedUnitCount;
  case Key::SpawnedUnitVictoryPoints:
    return &side.spawnedUnitVictoryPoints;
  case Key::ExitedUnitVictoryPoints:
    return &side.exitedUnitVictoryPoints;
  case Key::AdHocVictoryPoints:
    return &side.adHocVictoryPoints;
  default:
    return nullptr;
  }
}

bool SideComponentFactory::Uint(uint32_t value)
{
  if (!inObject_)
  {
    return StatefulComponentFactory::Uint(value);
  }
  // The JSON reader delivers whole numbers from 0 up here and negative ones to Int, so both
  // methods have to handle the same keys.
  if (int32_t* counter = counterOf(key_))
  {
    if (!takeInt32(value, *counter))
    {
      return false;
    }
  }
  else if (key_ == Key::LossesLimitLine)
  {
    // The limit is a float, but 50 arrives as a whole number and 50.5 through Double, so all three
    // number events accept it.
    built_->lossesLimitLine = static_cast<float>(value);
  }
  else
  {
    return StatefulComponentFactory::Uint(value);
  }
  // Were the key left set, the next key name would be taken for its value.
  key_ = Key::None;
  return true;
}

bool SideComponentFactory::Int(int32_t value)
{
  if (!inObject_)
  {
    return StatefulComponentFactory::Int(value);
  }
  if (int32_t* counter = counterOf(key_))
  {
    *counter = value;
  }
  else if (key_ == Key::LossesLimitLine)
  {
    built_->lossesLimitLine = static_cast<float>(value);
  }
  else
  {
    return StatefulComponentFactory::Int(value);
  }
  key_ = Key::None;
  return true;
}

bool SideComponentFactory::Double(double value)
{
  // The counters take no fractions, so "lc": 3.0 goes to the base class although its value is
  // whole.
  if (!inObject_ || key_ != Key::LossesLimitLine)
  {
    return StatefulComponentFactory::Double(value);
  }
  if (!takeFloat(value, built_->lossesLimitLine))
  {
    return false;
  }
  key_ = Key::None;
  return true;
}

bool SideComponentFactory::Bool(bool value)
{
  if (!inObject_)
  {
    return StatefulComponentFactory::Bool(value);
  }
  if (key_ != Key::Resigned)
  {
    return fail("Unrecognised itemKey on receiving Bool");
  }
  built_->resigned = value;
  key_ = Key::None;
  return true;
}

bool SideComponentFactory::String(const char* text, uint32_t length, bool copy)
{
  if (!inObject_)
  {
    return StatefulComponentFactory::String(text, length, copy);
  }
  const std::string value(text, length);
  // Names and text values both arrive as strings, and a pending key is what tells them apart.
  return key_ == Key::None ? keyNamed(value) : stringValue(value);
}

bool SideComponentFactory::keyNamed(const std::string& name)
{
  static constexpr std::pair<std::string_view, Key> keys[] = {
      {"iuc", Key::InitialUnitCount},
      {"iuvp", Key::InitialUnitVictoryPoints},
      {"lc", Key::LossesCount},
      {"lvp", Key::LossesVictoryPoints},
      {"suc", Key::SpawnedUnitCount},
      {"suvp", Key::SpawnedUnitVictoryPoints},
      {"euvp", Key::ExitedUnitVictoryPoints},
      {"ahvp", Key::AdHocVictoryPoints},
      {"code", Key::Code},
      {"vis", Key::Visible},
      {"aid", Key::Difficulty},
      {"dn", Key::DisplayName},
      {"lll", Key::LossesLimitLine},
      {"s", Key::Resigned},
  };
  for (const auto& [keyName, key] : keys)
  {
    if (keyName == name)
    {
      key_ = key;
      return true;
    }
  }
  return fail("Unrecognised key '" + name + "'");
}

bool SideComponentFactory::stringValue(const std::string& value)
{
  switch (key_)
  {
  case Key::Code:
    built_->sideSpec = sideSpecs_.getSideSpec(value);
    // An unknown code stops the read at once, with the code in the message.
    if (built_->sideSpec == nullptr)
    {
      return fail("Can't load side '" + value + "'");
    }
    break;
  case Key::Visible:
    // Without a world there is no hex count to read against, so the text is accepted and ignored.
    if (world_ != nullptr)
    {
      readVisibleHexes(value);
    }
    break;
  case Key::Difficulty:
    // Set first, so a name that matches no entry ends as Casual, including the placeholder that
    // aiDifficultyName gives for a number outside the table.
    built_->aiDifficulty = static_cast<uint32_t>(AIDifficulty::Casual);
    for (uint32_t i = 0; i < DIFFICULTY_COUNT; ++i)
    {
      if (value == DIFFICULTY_NAMES[i])
      {
        built_->aiDifficulty = i;
      }
    }
    break;
  case Key::DisplayName:
    // The text is accepted and dropped; write() does not produce this key.
    break;
  default:
    // The counters, tallies and flags are not texts.
    return StatefulComponentFactory::String(value.c_str(), static_cast<uint32_t>(value.size()), true);
  }
  key_ = Key::None;
  return true;
}

void SideComponentFactory::readVisibleHexes(const std::string& text)
{
  std::vector<bool>& flags = built_->visibleHexes;
  flags.clear();
  unsigned char* decoded = nullptr;
  const int length = engine::Base64Utils::decodeToNewBuffer(
      reinterpret_cast<const unsigned char*>(text.data()), static_cast<unsigned int>(text.size()), &decoded);
  std::unique_ptr<unsigned char, FreeDeleter> bytes(decoded);
  if (bytes == nullptr)
  {
    // Undecodable flags count as none; the object's end then clears them all.
    return;
  }
  const std::size_t hexCount = static_cast<std::size_t>(world_->hexCount());
  const std::size_t bitCount = static_cast<std::size_t>(length) * 8;
  // Stops at the hex count, which cuts off the fill bits and the extra byte: for 10 hexes, 3 bytes
  // hold 24 bits and the first 10 are used. Shorter data leaves fewer flags than hexes, which
  // complete() then replaces.
  for (std::size_t k = 0; k < bitCount && flags.size() < hexCount; ++k)
  {
    flags.push_back(((bytes.get()[k / 8] >> (k % 8)) & 1u) != 0);
  }
}

void SideComponentFactory::write(const Component& component, JsonWriter& writer)
{
  const auto& side = static_cast<const SideComponent&>(component);
  writer.StartObject();
  // These six are written even when they are 0, unlike the two tallies after them.
  const std::pair<const char*, int32_t> counts[] = {
      {"iuc", side.initialUnitCount}, {"iuvp", side.initialUnitVictoryPoints},
      {"lc", side.lossesCount},       {"lvp", side.lossesVictoryPoints},
      {"suc", side.spawnedUnitCount}, {"suvp", side.spawnedUnitVictoryPoints},
  };
  for (const auto& [key, value] : counts)
  {
    writer.Key(key);
    writer.Int(value);
  }
  // Every value but the default 0 is kept, negative ones included.
  if (side.exitedUnitVictoryPoints != 0)
  {
    writer.Key("euvp");
    writer.Int(side.exitedUnitVictoryPoints);
  }
  if (side.adHocVictoryPoints != 0)
  {
    writer.Key("ahvp");
    writer.Int(side.adHocVictoryPoints);
  }
  if (side.sideSpec != nullptr)
  {
    writer.Key("code");
    writer.String(side.sideSpec->code().c_str());
  }
  writer.Key("aid");
  writer.String(aiDifficultyName(side.aiDifficulty));
  writer.Key("lll");
  writer.Double(side.lossesLimitLine);
  if (side.resigned)
  {
    writer.Key("s");
    writer.Bool(true);
  }
  // Without the flags the side is still written whole: the object is always closed.
  std::string visible;
  // A side without flags still gets a "vis" text, since the encoder adds one zero byte.
  if (encodeVisibleHexes(side.visibleHexes, visible))
  {
    writer.Key("vis");
    writer.String(visible.c_str(), static_cast<rapidjson::SizeType>(visible.size()));
  }
  writer.EndObject();
}

} // namespace components
