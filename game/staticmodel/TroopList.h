// The mod's troop types of the Napoleonic and ancient close-combat rules: per type a description, an
// abbreviation and its modifiers against every other type, plus the fixed table that turns a
// combat-factor difference into the pair of hit numbers close combat uses.
#pragma once

#include <rapidjson/fwd.h>

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace staticmodel
{

enum class NapoleonicTroopType : std::int32_t
{
  Infantry = 0,
  Artillery = 1,
  Wagons = 2,
  Ships = 3,
  Camps = 4,
  ArmouredCavalry = 5,
  HeavyCavalry = 6,
  Lancers = 7,
  LightCavalry = 8,
};
inline constexpr std::int32_t NAPOLEONIC_TROOP_TYPE_COUNT = 9;

enum class AncientTroopType : std::int32_t
{
  None = 0,
  LightInfantry = 1,
  MediumInfantry = 2,
  HeavyInfantry = 3,
  LightCavalry = 4,
  MediumCavalry = 5,
  HeavyCavalry = 6,
  LightChariots = 7,
  HeavyChariots = 8,
  Artillery = 9,
  Baggage = 10,
  Beast = 11,
  Monster = 12,
};
inline constexpr std::int32_t ANCIENT_TROOP_TYPE_COUNT = 13;

// The type's name as the mod writes it; "[Unknown NapoleonicTroopType]" (or the ancient form) out of range.
const char* napoleonicTroopTypeName(std::int32_t type);
const char* ancientTroopTypeName(std::int32_t type);
// The type named by the text; false (and no change) when no type has that name.
bool parseNapoleonicTroopType(std::string_view text, NapoleonicTroopType& out);
bool parseAncientTroopType(std::string_view text, AncientTroopType& out);

// The modifier a troop "n" stands for in the mod: the attack cannot happen.
inline constexpr float TROOP_MODIFIER_IMPOSSIBLE = 10000.0f;

// One troop type entry of either era.
class TroopType
{
public:
  TroopType(std::int32_t type, std::string description, std::string abbreviation,
            std::vector<float> modifiers);
  virtual ~TroopType();

  // The modifier against the troop type of that index; 0 for an index the list does not have.
  virtual float modifier(std::int32_t index) const;
  virtual std::string abbreviation() const;
  virtual std::string description() const;
  virtual std::int32_t type() const;

private:
  std::int32_t type_;
  std::string description_;
  std::string abbreviation_;
  std::vector<float> modifiers_;
};

class NapoleonicTroop : public TroopType
{
public:
  NapoleonicTroop(std::int32_t type, std::string description, std::string abbreviation,
                  const std::array<float, NAPOLEONIC_TROOP_TYPE_COUNT>& modifiers);

  // ArmouredCavalry, HeavyCavalry, Lancers and LightCavalry.
  bool isCavalry() const;
};

class AncientTroop : public TroopType
{
public:
  AncientTroop(std::int32_t type, std::string description, std::string abbreviation,
               const std::array<float, ANCIENT_TROOP_TYPE_COUNT>& modifiers,
               const std::array<std::int32_t, ANCIENT_TROOP_TYPE_COUNT>& retreats, bool foot,
               bool terrainCapable);

  // The retreat value against the troop type of that index; 0 for an index out of range.
  std::int32_t retreat(std::int32_t index) const;
  bool isFoot() const { return foot_; }
  bool isTerrainCapable() const { return terrainCapable_; }

private:
  std::array<std::int32_t, ANCIENT_TROOP_TYPE_COUNT> retreats_;
  bool foot_;
  bool terrainCapable_;
};

// A pair of close-combat hit numbers (first for the side whose advantage was given).
using CombatAdvantage = std::pair<std::int32_t, std::int32_t>;

class TroopList
{
public:
  virtual ~TroopList();
  // The entry of that type; null past the last type (types are never negative).
  virtual const TroopType* troop(std::int32_t type) const = 0;
};

class NapoleonicTroopList : public TroopList
{
public:
  // The mod.json value of "napoleonictroops", or null when the key is absent.
  explicit NapoleonicTroopList(const rapidjson::Value* value);

  const NapoleonicTroop* troop(std::int32_t type) const override;
  // The hit numbers for a combat-factor difference d (see the advantage table).
  CombatAdvantage combatAdvantage(std::int32_t difference) const;

private:
  std::vector<std::unique_ptr<NapoleonicTroop>> troops_;
};

class AncientTroopList : public TroopList
{
public:
  // The mod.json value of "ancienttroops", or null when the key is absent.
  explicit AncientTroopList(const rapidjson::Value* value);

  const AncientTroop* troop(std::int32_t type) const override;
  // As the Napoleonic form; a difference beyond 100 also clears the caller's validity flag.
  CombatAdvantage combatAdvantage(std::int32_t difference, bool& valid) const;

private:
  std::vector<std::unique_ptr<AncientTroop>> troops_;
};

} // namespace staticmodel
