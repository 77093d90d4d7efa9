#pragma once
// The troop-type defence of a horse-and-musket unit: its troop type and current formation, the flags
// that the combat rules set when it is hit, and which attacks can strike its flank.

#include "game/components/AffectedByFlankAttacks.h"
#include "game/components/ObjectComponentFactory.h"
#include "game/staticmodel/TroopList.h"

#include <cstdint>
#include <memory>
#include <string_view>

namespace components
{

// The troop types are the static data's own.
using staticmodel::NapoleonicTroopType;

enum class NapoleonicFormation : uint32_t
{
  Line,
  Column,
  Square,
  OpenOrder,
  Unformed,
  Cavalry,
  Deployed,
  Limbered,
  Artillery,
  Ship,
  Vehicle
};

// Names as in the JSON; "[Unknown NapoleonicTroopType]" and "[Unknown NapoleonicFormation]" out of
// range. The parsers return false for a text that is no name.
const char* napoleonicTroopTypeName(NapoleonicTroopType value);
using staticmodel::parseNapoleonicTroopType;
const char* napoleonicFormationName(NapoleonicFormation value);
bool parseNapoleonicFormation(std::string_view text, NapoleonicFormation& out);

class NapoleonicDefenceComponent : public Component
{
public:
  ComponentType type() const override { return NapoleonicDefence; }
  std::unique_ptr<Component> clone() const override;
  bool equals(const Component& other) const override;

  NapoleonicTroopType troopType = NapoleonicTroopType::Infantry;
  // Changed by formation changes during play.
  NapoleonicFormation formation = NapoleonicFormation::Line;
  bool tookRangedFire = false;
  // Set by the close combat on the unit it has struck.
  bool tookCloseCombat = false;
  AffectedByFlankAttacks affectedByFlankAttacks = AffectedByFlankAttacks::All;
};

// The key that NapoleonicDefenceComponentFactory expects next.
enum class NapoleonicDefenceFactoryKey
{
  None,
  TroopType,
  Formation,
  TookRangedFire,
  TookCloseCombat,
  Flanks
};

// Reads and writes {"tt": name, "f": name, "tr": bool, "tc": bool, "afa": name}.
class NapoleonicDefenceComponentFactory
    : public ObjectComponentFactory<NapoleonicDefenceComponent, NapoleonicDefenceFactoryKey>
{
public:
  ComponentType type() const override { return NapoleonicDefence; }
  void write(const Component& component, JsonWriter& writer) override;

private:
  using Key = NapoleonicDefenceFactoryKey;

  bool readString(const char* text, uint32_t length, bool copy) override;
  bool readBool(bool value) override;
  bool readUint(uint32_t value) override;
};

} // namespace components
