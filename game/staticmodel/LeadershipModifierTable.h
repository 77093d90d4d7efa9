// The mod's leadership modifiers of the Napoleonic rules (generals, losses, buildings, charges ...):
// the whole-number amount each adds to a leadership test and the text shown for it.
#pragma once

#include <rapidjson/fwd.h>

#include <cstdint>
#include <string>
#include <vector>

namespace staticmodel
{

enum class LeadershipModifierType : std::int32_t
{
  WithFriendlyGeneral = 0,
  AdjacentToFriendlyGeneral = 1,
  CurrentStrengthPointLoss = 2,
  InBuildings = 3,
  HitFromShooting = 4,
  NetHitFromMelee = 5,
  FootAttackedByMounted = 6,
  AttemptToFormSquare = 7,
  ChargedByLancers = 8,
  ChargedFrom2Hexes = 9,
  ChargedFrom4Hexes = 10,
  ChargedFrom5Hexes = 11,
  WithGeneralPoor = 12,
  WithGeneralVeteran = 13,
  WithGeneralElite = 14,
  AdjacentGeneralVeteran = 15,
  AdjacentGeneralElite = 16,
  General2AwayVeteran = 17,
  General2AwayElite = 18,
  General3AwayElite = 19,
};
inline constexpr std::int32_t LEADERSHIP_MODIFIER_TYPE_COUNT = 20;

// The type's name as the mod writes it; "[Unknown LeadershipModifierType]" out of range.
const char* leadershipModifierTypeName(std::int32_t type);

class LeadershipModifier
{
public:
  LeadershipModifier(std::int32_t type, std::int32_t amount, std::string description)
      : type_(type), amount_(amount), description_(std::move(description))
  {
  }

  std::int32_t type() const { return type_; }
  std::int32_t amount() const { return amount_; }
  const std::string& description() const { return description_; }

private:
  std::int32_t type_;
  std::int32_t amount_;
  std::string description_;
};

class LeadershipModifierTable
{
public:
  // The mod.json value of "leadershipmodifiers", or null when the key is absent.
  explicit LeadershipModifierTable(const rapidjson::Value* value);

  // Entry i for i below 20, else entry 0.
  const LeadershipModifier& entry(std::int32_t index) const;

private:
  std::vector<LeadershipModifier> entries_;
};

} // namespace staticmodel
