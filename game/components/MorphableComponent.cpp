/*
 * Saves and loads an entity's possible change into another blueprint: the target, the type of
 * change and a few flags. readString() and readBool() copy key_ and clear it before they act, so
 * each value uses up its key, and a key name sets it anew. EndObject() fails an object that named
 * no blueprint.
 */
#include "game/components/MorphableComponent.h"

#include "game/components/EnumNames.h"
#include "game/core/log/Logger.h"
#include "game/utils/InternedString.h"

#include <rapidjson/writer.h>

#include <string>

namespace components
{
namespace
{
// A name's position stands for the numeric value of MorphType, so the list and the enumeration
// must change together.
const char* const kMorphTypes[] = {"Mount", "Dismount",  "Formation", "MergeUnmerge",
                                   "Move",  "Scripting", "COUNT"};
const auto kMorphTypeNames = enumNames(kMorphTypes, "[Unknown MorphType]");
} // namespace

const char* morphTypeName(MorphType value)
{
  return kMorphTypeNames.nameOf(static_cast<uint32_t>(value));
}

bool parseMorphType(std::string_view text, MorphType& out)
{
  return kMorphTypeNames.parse(text, out);
}

std::unique_ptr<Component> MorphableComponent::clone() const
{
  return std::make_unique<MorphableComponent>(*this);
}

bool MorphableComponent::equals(const Component& other) const
{
  const auto& that = static_cast<const MorphableComponent&>(other);
  // The target is compared by address, relying on interning, by which equal texts share one
  // object.
  return morphType == that.morphType && targetBlueprint == that.targetBlueprint && stop == that.stop &&
         morphTypesDone == that.morphTypesDone && representative == that.representative;
}

bool MorphableComponentFactory::EndObject(uint32_t memberCount)
{
  // Worked out before the base call, so it does not depend on what that call does with reading_.
  const bool missingTarget = reading_ != nullptr && reading_->targetBlueprint == nullptr;
  // Reported while this factory is still the reader's current handler, so the message names it. The
  // object still closes and pops, but the read fails.
  if (missingTarget)
  {
    reportError("Missing blueprint");
  }
  // The base call stands first because && would skip it if the missing target were tested before
  // it.
  return ObjectComponentFactory::EndObject(memberCount) && !missingTarget;
}

bool MorphableComponentFactory::readString(const char* text, uint32_t length, bool)
{
  const std::string value(text, length);
  const Key key = key_;
  // Cleared ahead of the switch so that failing paths leave None as well; only a recognised key
  // name sets it again.
  key_ = Key::None;
  MorphType morphType = MorphType::Formation;
  switch (key)
  {
  case Key::None:
    if (value == "b")
    {
      key_ = Key::Blueprint;
    }
    else if (value == "m")
    {
      key_ = Key::Mounted;
    }
    else if (value == "mt")
    {
      key_ = Key::Type;
    }
    else if (value == "ps")
    {
      key_ = Key::Stop;
    }
    else if (value == "mtd")
    {
      key_ = Key::Done;
    }
    else if (value == "dv")
    {
      key_ = Key::Representative;
    }
    else
    {
      return fail();
    }
    return true;
  case Key::Blueprint:
    reading_->targetBlueprint = z2d::utils::InternedString::internString(value);
    return true;
  case Key::Type:
    return parseMorphType(value, reading_->morphType) || fail("Unrecognised morph type '" + value + "'");
  case Key::Done:
    if (!parseMorphType(value, morphType))
    {
      return fail("Unrecognised morph type '" + value + "'");
    }
    // Each "mtd" carries one type and the key may repeat; the set drops duplicates.
    reading_->morphTypesDone.insert(morphType);
    return true;
  default:
    return fail("Did not expect string");
  }
}

bool MorphableComponentFactory::readBool(bool value)
{
  const Key key = key_;
  key_ = Key::None;
  switch (key)
  {
  case Key::Mounted:
    // "m" sets the same field as "mt", so the later of the two wins. write() uses only "mt".
    reading_->morphType = value ? MorphType::Mount : MorphType::Dismount;
    return true;
  case Key::Stop:
    reading_->stop = value;
    return true;
  case Key::Representative:
    reading_->representative = value;
    return true;
  default:
    return fail("Did not expect bool");
  }
}

void MorphableComponentFactory::write(const Component& component, JsonWriter& writer)
{
  const auto& morphable = static_cast<const MorphableComponent&>(component);
  writer.StartObject();
  // A component without a target cannot have been read; the key is left out rather than invented.
  if (morphable.targetBlueprint != nullptr)
  {
    writer.Key("b");
    writer.String(morphable.targetBlueprint->cStr());
  }
  writer.Key("mt");
  writer.String(morphTypeName(morphable.morphType));
  // Only false is written, so reading back relies on a fresh component starting with true.
  if (!morphable.stop)
  {
    writer.Key("ps");
    writer.Bool(false);
  }
  // The set is ordered, so the repeated keys come out in ascending order.
  for (MorphType done : morphable.morphTypesDone)
  {
    // A value outside the range has no name that readString() could parse back, so it is skipped
    // and the rest is still written.
    if (done >= MorphType::COUNT || done < MorphType::Mount)
    {
      logger_log(LOG_LEVEL_WARNING, "Encountered invalid mtd: %d", static_cast<int>(done));
      continue;
    }
    writer.Key("mtd");
    writer.String(morphTypeName(done));
  }
  if (morphable.representative)
  {
    writer.Key("dv");
    writer.Bool(true);
  }
  writer.EndObject();
}

} // namespace components
