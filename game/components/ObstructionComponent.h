#pragma once
// How a map object or unit blocks movement: its interpenetration type, the neighbouring hexes it
// also fills, whether entering its hex ends a move, and the morph values it carries.

#include "game/components/StatefulComponentFactory.h"

#include <cstdint>
#include <memory>
#include <string_view>
#include <utility>

namespace staticmodel
{
class InterpenetrationType;
class InterpenetrationTypeList;
} // namespace staticmodel

namespace components
{

enum class MorphTo : int32_t
{
  Standard,
  Unformed,
  Column,
  Line,
  WithLeader,
  WithoutLeader,
  PostAttack,
  Scripting,
  WithArtillery,
  WithoutArtillery,
  Square,
  OpenOrder
};

enum class TerrainEndsMovement : int32_t
{
  None,
  OnEnter,
  OnEnterAndLeave
};

// Names as in the JSON; "[Unknown MorphTo]" and "[Unknown TerrainEndsMovement]" out of range. The
// parsers return false for a text that is no name.
const char* morphToName(MorphTo value);
bool parseMorphTo(std::string_view text, MorphTo& out);
const char* terrainEndsMovementName(TerrainEndsMovement value);
bool parseTerrainEndsMovement(std::string_view text, TerrainEndsMovement& out);

class ObstructionComponent : public Component
{
public:
  ComponentType type() const override { return Obstruction; }
  std::unique_ptr<Component> clone() const override;
  bool equals(const Component& other) const override;

  // An entry of the mod's list, not owned; null when none.
  const staticmodel::InterpenetrationType* interpenetrationType = nullptr;
  MorphTo firstMorphTo = MorphTo::Standard;
  MorphTo secondMorphTo = MorphTo::Standard;
  // Bit i: the object also fills the neighbour in direction (facing + i) mod 6.
  uint8_t neighbourMask = 0;
  // Passed to the movement abilities with the interpenetration type.
  bool lt = false;
  TerrainEndsMovement endsMovement = TerrainEndsMovement::None;
  bool ro = false;
};

// Reads {"it", "fe", "fee", "l", "lt", "em", "no", "ro"} or a bare interpenetration type name, and
// writes the object form.
class ObstructionComponentFactory : public StatefulComponentFactory
{
public:
  explicit ObstructionComponentFactory(const staticmodel::InterpenetrationTypeList& types) : types_(types) {}

  std::unique_ptr<Component> component() override { return std::move(built_); }
  ComponentType type() const override { return Obstruction; }
  void write(const Component& component, JsonWriter& writer) override;

  bool StartObject() override;
  bool EndObject(uint32_t memberCount) override;
  bool String(const char* text, uint32_t length, bool copy) override;
  bool Bool(bool value) override;
  bool Int(int32_t value) override;
  bool Uint(uint32_t value) override;

private:
  enum class Key
  {
    None,
    Type,
    FirstMorph,
    Fills,
    Lt,
    EndsMovement,
    Neighbours,
    SecondMorph,
    Ro
  };

  void resetReading() override;
  // Looks the name up; false (with the message) for a non-empty name that the mod does not list.
  bool takeType(const std::string& name, ObstructionComponent& into);
  bool number(int64_t value, const char* kind);

  const staticmodel::InterpenetrationTypeList& types_;
  std::unique_ptr<ObstructionComponent> built_;
  ObstructionComponent* reading_ = nullptr;
  Key key_ = Key::None;
};

} // namespace components
