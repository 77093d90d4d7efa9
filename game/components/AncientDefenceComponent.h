#pragma once
// The troop-type defence of an ancient-era unit: troop type, armour, phalanx, fragility and
// fanaticism, plus the runtime flags that the combat rules set when it is hit (never saved).

#include "game/components/ObjectComponentFactory.h"
#include "game/staticmodel/TroopList.h"

#include <cstdint>
#include <memory>
#include <string_view>

namespace components
{

// The troop types are the static data's own.
using staticmodel::AncientTroopType;

enum class ArmourType : uint32_t
{
  None,
  Normal,
  Heavy,
  Leather
};

enum class PhalanxType : uint32_t
{
  None,
  Spear,
  Pike
};

enum class FragileType : uint32_t
{
  None,
  Normal,
  Very
};

// Names as in the JSON, "[Unknown <enum>]" out of range; the parsers return false for other texts.
const char* ancientTroopTypeName(AncientTroopType value);
using staticmodel::parseAncientTroopType;
const char* armourTypeName(ArmourType value);
bool parseArmourType(std::string_view text, ArmourType& out);
const char* phalanxTypeName(PhalanxType value);
bool parsePhalanxType(std::string_view text, PhalanxType& out);
const char* fragileTypeName(FragileType value);
bool parseFragileType(std::string_view text, FragileType& out);

class AncientDefenceComponent : public Component
{
public:
  ComponentType type() const override { return AncientDefence; }
  std::unique_ptr<Component> clone() const override;
  bool equals(const Component& other) const override;

  AncientTroopType troopType = AncientTroopType::None;
  ArmourType armour = ArmourType::None;
  PhalanxType phalanx = PhalanxType::None;
  FragileType fragile = FragileType::None;
  // 0 to 2; 1 or more counts as the Fanatical stance for the computer player.
  int32_t fanatic = 0;
  // Set and read by the combat rules only; a loaded unit starts with both clear.
  bool tookRangedFire = false;
  bool tookCloseCombat = false;
};

// The key that AncientDefenceComponentFactory expects next.
enum class AncientDefenceFactoryKey
{
  None,
  TroopType,
  Armour,
  Phalanx,
  Fragile,
  Fanatic,
  // After a key this factory does not know: its string value is skipped.
  Skipped
};

// Reads and writes {"tt", "a", "p", "f": names, "fan": number}; other keys and their string values
// are skipped.
class AncientDefenceComponentFactory
    : public ObjectComponentFactory<AncientDefenceComponent, AncientDefenceFactoryKey>
{
public:
  ComponentType type() const override { return AncientDefence; }
  void write(const Component& component, JsonWriter& writer) override;

private:
  using Key = AncientDefenceFactoryKey;

  bool readString(const char* text, uint32_t length, bool copy) override;
  bool readUint(uint32_t value) override;
};

} // namespace components
