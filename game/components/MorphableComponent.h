#pragma once
// A unit that can change into another blueprint (mount, dismount, change formation, ...): the target,
// the kind of change, the chain flags, and the kinds of morph already made this turn.

#include "game/components/ObjectComponentFactory.h"

#include <cstdint>
#include <memory>
#include <set>
#include <string_view>

namespace z2d::utils
{
class InternedString;
}

namespace components
{

enum class MorphType : int32_t
{
  Mount,
  Dismount,
  Formation,
  MergeUnmerge,
  Move,
  Scripting,
  COUNT
};

// Names as in the JSON ("COUNT" included); "[Unknown MorphType]" above COUNT. The parser returns
// false for a text that is no name.
const char* morphTypeName(MorphType value);
bool parseMorphType(std::string_view text, MorphType& out);

class MorphableComponent : public Component
{
public:
  ComponentType type() const override { return Morphable; }
  std::unique_ptr<Component> clone() const override;
  // Every field but the reserved flag.
  bool equals(const Component& other) const override;

  // The blueprint the unit turns into; null when none.
  const z2d::utils::InternedString* targetBlueprint = nullptr;
  MorphType morphType = MorphType::Formation;
  // When clear, the morph rules pass over the target and go on to the target's own target.
  bool stop = true;
  // This blueprint stands for its whole morph chain in entity queries.
  bool representative = false;
  // The kinds of morph made this turn; emptied at each turn change.
  std::set<MorphType> morphTypesDone;
  // Set by the morph action; copied, not compared, not saved.
  bool reserved = false;
};

// The key that MorphableComponentFactory expects next.
enum class MorphableFactoryKey
{
  None,
  Blueprint,
  Mounted,
  Type,
  Stop,
  Done,
  Representative
};

// Reads and writes {"b": blueprint, "mt": type name (or "m": bool), "ps": bool, "mtd": type name
// (repeated, one key per member), "dv": bool}; "b" is required.
class MorphableComponentFactory : public ObjectComponentFactory<MorphableComponent, MorphableFactoryKey>
{
public:
  ComponentType type() const override { return Morphable; }
  void write(const Component& component, JsonWriter& writer) override;

  bool EndObject(uint32_t memberCount) override;

private:
  using Key = MorphableFactoryKey;

  bool readString(const char* text, uint32_t length, bool copy) override;
  bool readBool(bool value) override;
};

} // namespace components
