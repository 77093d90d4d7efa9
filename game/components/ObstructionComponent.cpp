/*
 * Reads an obstruction from either a bare type name or an object of keys, and writes it back as an
 * object. While an object is open, reading_ points to the component in built_ and key_ remembers
 * which value is due; a value clears key_ before it is stored. With reading_ null, a text is a
 * whole component by itself. Both forms finish with popHandler, once the result is in built_.
 */
#include "game/components/ObstructionComponent.h"

#include "game/components/EnumNames.h"
#include "game/staticmodel/InterpenetrationTypes.h"

#include <rapidjson/writer.h>

#include <string>

namespace components
{
namespace
{
// Looked up by enum number, so the order must follow the enum: Column, the third entry, is value
// 2.
const char* const kMorphTo[] = {"Standard",      "Unformed",         "Column",     "Line",
                                "WithLeader",    "WithoutLeader",    "PostAttack", "Scripting",
                                "WithArtillery", "WithoutArtillery", "Square",     "OpenOrder"};
const char* const kEndsMovement[] = {"None", "OnEnter", "OnEnterAndLeave"};
const auto kMorphToNames = enumNames(kMorphTo, "[Unknown MorphTo]");
const auto kEndsMovementNames = enumNames(kEndsMovement, "[Unknown TerrainEndsMovement]");

// Every neighbouring hex.
constexpr uint8_t kAllNeighbours = 63;
} // namespace

const char* morphToName(MorphTo value)
{
  return kMorphToNames.nameOf(static_cast<uint32_t>(value));
}

bool parseMorphTo(std::string_view text, MorphTo& out)
{
  return kMorphToNames.parse(text, out);
}

const char* terrainEndsMovementName(TerrainEndsMovement value)
{
  return kEndsMovementNames.nameOf(static_cast<uint32_t>(value));
}

bool parseTerrainEndsMovement(std::string_view text, TerrainEndsMovement& out)
{
  return kEndsMovementNames.parse(text, out);
}

std::unique_ptr<Component> ObstructionComponent::clone() const
{
  return std::make_unique<ObstructionComponent>(*this);
}

// The interpenetration type is compared by address, so two components match only when they point
// at the same entry, whatever its name.
bool ObstructionComponent::equals(const Component& other) const
{
  const auto& that = static_cast<const ObstructionComponent&>(other);
  return interpenetrationType == that.interpenetrationType && firstMorphTo == that.firstMorphTo &&
         secondMorphTo == that.secondMorphTo && neighbourMask == that.neighbourMask && lt == that.lt &&
         endsMovement == that.endsMovement && ro == that.ro;
}

void ObstructionComponentFactory::resetReading()
{
  // built_ is left alone, because EndObject calls this while the finished component still waits
  // there.
  reading_ = nullptr;
  key_ = Key::None;
}

// Serves both the short form and the "it" key. An unknown name fails, but an empty one passes even
// when the lookup finds nothing, which leaves the component without a type.
bool ObstructionComponentFactory::takeType(const std::string& name, ObstructionComponent& into)
{
  into.interpenetrationType = types_.find(name);
  if (into.interpenetrationType == nullptr && !name.empty())
  {
    return fail("Unrecognised InterpenetrationType '" + name + "'");
  }
  return true;
}

bool ObstructionComponentFactory::StartObject()
{
  if (reading_ != nullptr)
  {
    return fail("Did not expect StartObject; already in object");
  }
  built_ = std::make_unique<ObstructionComponent>();
  // Valid only while built_ owns the component, so it is set after built_ and cleared when the
  // object ends.
  reading_ = built_.get();
  key_ = Key::None;
  return true;
}

bool ObstructionComponentFactory::EndObject(uint32_t)
{
  if (reading_ == nullptr)
  {
    return fail("Did not expect EndObject; not in object");
  }
  resetReading();
  popHandler();
  return true;
}

bool ObstructionComponentFactory::String(const char* text, uint32_t length, bool)
{
  const std::string value(text, length);
  if (reading_ == nullptr)
  {
    // The short form: the whole value is the interpenetration type's name.
    built_ = std::make_unique<ObstructionComponent>();
    // On failure the half-made component is dropped and the handler is not popped. On success the
    // pop has to happen here, as no EndObject follows a bare text.
    if (!takeType(value, *built_))
    {
      built_.reset();
      return false;
    }
    popHandler();
    return true;
  }
  // Taken and cleared first, so that after a value the next text is read as a key name. For "fe"
  // then "Column", the first text sets FirstMorph; the second stores the morph and leaves None.
  const Key key = key_;
  key_ = Key::None;
  switch (key)
  {
  case Key::None:
    if (value == "it")
    {
      key_ = Key::Type;
    }
    else if (value == "fe")
    {
      key_ = Key::FirstMorph;
    }
    else if (value == "l")
    {
      key_ = Key::Fills;
    }
    else if (value == "lt")
    {
      key_ = Key::Lt;
    }
    else if (value == "em")
    {
      key_ = Key::EndsMovement;
    }
    else if (value == "no")
    {
      key_ = Key::Neighbours;
    }
    else if (value == "fee")
    {
      key_ = Key::SecondMorph;
    }
    else if (value == "ro")
    {
      key_ = Key::Ro;
    }
    else
    {
      return fail("Unrecognised string '" + value + "'");
    }
    return true;
  case Key::Type:
    return takeType(value, *reading_);
  case Key::FirstMorph:
    return parseMorphTo(value, reading_->firstMorphTo) || fail("Unrecognised MorphTo '" + value + "'");
  case Key::SecondMorph:
    return parseMorphTo(value, reading_->secondMorphTo) || fail("Unrecognised MorphTo '" + value + "'");
  case Key::EndsMovement:
    return parseTerrainEndsMovement(value, reading_->endsMovement) ||
           fail("Unrecognised EndsMovement '" + value + "'");
  default:
    // "l", "lt", "no" and "ro" take a bool or a number; taking the text silently would leave the
    // key waiting and read the next key as its value.
    return fail("Did not expect String here");
  }
}

bool ObstructionComponentFactory::Bool(bool value)
{
  if (reading_ == nullptr)
  {
    return StatefulComponentFactory::Bool(value);
  }
  const Key key = key_;
  key_ = Key::None;
  switch (key)
  {
  case Key::Ro:
    reading_->ro = value;
    return true;
  case Key::Lt:
    reading_->lt = value;
    return true;
  case Key::Fills:
    // Shares the mask with "no", so the later key wins: "l" true then "no" 5 leaves 5, and the
    // other order leaves 63.
    reading_->neighbourMask = value ? kAllNeighbours : 0;
    return true;
  default:
    return fail("Did not expect Bool here");
  }
}

// Takes 64 bits so that the full ranges of Int and Uint both arrive unchanged. The kind only names
// the event in the failure message.
bool ObstructionComponentFactory::number(int64_t value, const char* kind)
{
  const Key key = key_;
  key_ = Key::None;
  if (key == Key::Neighbours)
  {
    // Keeps the low eight bits: 5 stays 5, 300 becomes 44 and -1 becomes 255.
    reading_->neighbourMask = static_cast<uint8_t>(value & 0xFF);
    return true;
  }
  if (key == Key::Fills)
  {
    // Only 1 fills all six neighbours; another number, such as 2, clears the mask.
    reading_->neighbourMask = value == 1 ? kAllNeighbours : 0;
    return true;
  }
  return fail(std::string("Did not expect ") + kind + " here");
}

bool ObstructionComponentFactory::Int(int32_t value)
{
  return reading_ == nullptr ? StatefulComponentFactory::Int(value) : number(value, "Int");
}

bool ObstructionComponentFactory::Uint(uint32_t value)
{
  return reading_ == nullptr ? StatefulComponentFactory::Uint(value) : number(value, "Uint");
}

// Apart from "it", a key is written only when its value differs from Standard, zero, None or
// false, so a fresh component must keep starting with those values. The short form is never
// written.
void ObstructionComponentFactory::write(const Component& component, JsonWriter& writer)
{
  const auto& obstruction = static_cast<const ObstructionComponent&>(component);
  writer.StartObject();
  writer.Key("it");
  if (obstruction.interpenetrationType != nullptr)
  {
    writer.String(types_.nameOf(*obstruction.interpenetrationType).c_str());
  }
  else
  {
    writer.String("");
  }
  if (obstruction.firstMorphTo != MorphTo::Standard)
  {
    writer.Key("fe");
    writer.String(morphToName(obstruction.firstMorphTo));
  }
  // Written whenever it is not the reader's default, even when it equals "fe": leaving it out then
  // would read back as Standard and change the component across a save.
  if (obstruction.secondMorphTo != MorphTo::Standard)
  {
    writer.Key("fee");
    writer.String(morphToName(obstruction.secondMorphTo));
  }
  // Covers "l" as well, which has no key of its own on writing: a component read with "l" true is
  // saved as "no" 63 and gets the same mask back.
  if (obstruction.neighbourMask != 0)
  {
    writer.Key("no");
    writer.Uint(obstruction.neighbourMask);
  }
  if (obstruction.endsMovement != TerrainEndsMovement::None)
  {
    writer.Key("em");
    writer.String(terrainEndsMovementName(obstruction.endsMovement));
  }
  if (obstruction.lt)
  {
    writer.Key("lt");
    writer.Bool(true);
  }
  if (obstruction.ro)
  {
    writer.Key("ro");
    writer.Bool(true);
  }
  writer.EndObject();
}

} // namespace components
