/*
 * Builds a table with exactly one entry per leadership modifier type, in type order, whatever the
 * JSON holds. The constructor looks up a type's member by its name and falls back to amount 0 when
 * it cannot be used, so entry() can index by type number without searching.
 */
#include "game/staticmodel/LeadershipModifierTable.h"

#include "game/staticmodel/ModifierTableReading.h"

#include <rapidjson/document.h>

namespace staticmodel
{

namespace
{

// The position is the type number and the text is also the JSON key, so the order must follow
// LeadershipModifierType: NAMES[9] is "ChargedFrom2Hexes", value 9 there.
constexpr const char* NAMES[LEADERSHIP_MODIFIER_TYPE_COUNT] = {
    "WithFriendlyGeneral",  "AdjacentToFriendlyGeneral", "CurrentStrengthPointLoss", "InBuildings",
    "HitFromShooting",      "NetHitFromMelee",           "FootAttackedByMounted",    "AttemptToFormSquare",
    "ChargedByLancers",     "ChargedFrom2Hexes",         "ChargedFrom4Hexes",        "ChargedFrom5Hexes",
    "WithGeneralPoor",      "WithGeneralVeteran",        "WithGeneralElite",         "AdjacentGeneralVeteran",
    "AdjacentGeneralElite", "General2AwayVeteran",       "General2AwayElite",        "General3AwayElite",
};

} // namespace

const char* leadershipModifierTypeName(std::int32_t type)
{
  return type >= 0 && type < LEADERSHIP_MODIFIER_TYPE_COUNT ? NAMES[type]
                                                            : "[Unknown LeadershipModifierType]";
}

LeadershipModifierTable::LeadershipModifierTable(const rapidjson::Value* value)
{
  const bool present = value != nullptr && value->IsObject();
  for (std::int32_t type = 0; type < LEADERSHIP_MODIFIER_TYPE_COUNT; ++type)
  {
    const char* name = NAMES[type];
    if (!present)
    {
      // Without a table the type's name stands in as the text.
      entries_.emplace_back(type, 0, name);
      continue;
    }
    // A type member that is missing or no object gets an empty text, as in the tank table.
    const rapidjson::Value* entry = modifiers::findObject(value, name);
    double amount = 0.0;
    std::int32_t whole = 0;
    std::string description;
    if (entry == nullptr)
    {
      entries_.emplace_back(type, 0, std::string());
    }
    else if (modifiers::readAmountAndDescription(*entry, amount, description) &&
             modifiers::truncateAmount(amount, whole))
    {
      // A fractional amount is cut towards zero, as in the close-combat tables.
      entries_.emplace_back(type, whole, description);
    }
    else
    {
      // The member exists but its amount or text could not be used, so the name is shown with
      // amount 0.
      entries_.emplace_back(type, 0, name);
    }
  }
}

const LeadershipModifier& LeadershipModifierTable::entry(std::int32_t index) const
{
  // Entry 0 exists in any table, because the constructor adds an entry on each path through its
  // loop.
  return index >= 0 && index < LEADERSHIP_MODIFIER_TYPE_COUNT ? entries_[index] : entries_[0];
}

} // namespace staticmodel
