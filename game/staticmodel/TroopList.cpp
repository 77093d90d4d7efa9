/*
 * Builds the troop tables of both eras from parsed JSON and turns a combat-factor difference into
 * a pair of hit numbers. Each list constructor walks its era's name table, looks for the entry
 * under that name and stores exactly one troop object per type, so a type number is also the index
 * into the list. Later lookups check their index and fall back to null or 0 when it is out of
 * range. The eras share the helpers for modifiers and hit numbers; the ancient side also reads
 * retreat values and two flags, and reports absurd differences to its caller.
 */
#include "game/staticmodel/TroopList.h"

#include "game/core/log/Logger.h"
#include "game/utils/JsonMembers.h"
#include "game/utils/JsonValueReaders.h"

#include <rapidjson/document.h>

#include <cstdlib>

namespace staticmodel
{

using z2d::utils::findJsonMember;
using z2d::utils::isJsonArray;
using z2d::utils::isJsonString;

namespace
{

// The position in this table is the enum value, and the same text is both the JSON key and the
// word the parser accepts. Reordering it without the enum would give a troop another type's
// number: Lancers must stay at index 7.
constexpr const char* NAPOLEONIC_NAMES[NAPOLEONIC_TROOP_TYPE_COUNT] = {
    "Infantry",        "Artillery",    "Wagons",  "Ships",        "Camps",
    "ArmouredCavalry", "HeavyCavalry", "Lancers", "LightCavalry",
};

// Here too the position equals the enum value. LightCavalry occurs in both eras with different
// numbers (8 there, 4 here), so a number means nothing without its era.
constexpr const char* ANCIENT_NAMES[ANCIENT_TROOP_TYPE_COUNT] = {
    "None",          "LightInfantry", "MediumInfantry", "HeavyInfantry", "LightCavalry",
    "MediumCavalry", "HeavyCavalry",  "LightChariots",  "HeavyChariots", "Artillery",
    "Baggage",       "Beast",         "Monster",
};

constexpr int ADVANTAGE_TABLE_SIZE = 31;
// Index 15 is the middle of 31 entries and leaves 15 steps on either side, so size and centre must
// change together.
constexpr int ADVANTAGE_CENTRE = 15;
constexpr std::int32_t ADVANTAGE_TABLE[ADVANTAGE_TABLE_SIZE] = {1,  1,  1,  1,  1,  1,  2,  2,  3,  4,  5,
                                                                6,  7,  8,  8,  8,  9,  10, 10, 10, 10, 10,
                                                                10, 10, 11, 11, 11, 12, 12, 12, 13};

// A difference so large is no real combat: the rules computed it from broken data.
constexpr long long LARGEST_VALID_DIFFERENCE = 100;

// Both eras share the table; the caller says what an absurd difference means for it.
CombatAdvantage lookUpAdvantage(std::int32_t difference, const char* invalidText, bool* valid)
{
  // 64-bit so that the magnitude of the most negative difference is representable.
  const long long magnitude = std::llabs(static_cast<long long>(difference));
  // This only logs and clears the flag; the lookup goes on and returns the clamped outermost pair.
  // 100 still counts as valid, 101 does not.
  if (magnitude > LARGEST_VALID_DIFFERENCE)
  {
    logger_log(LOG_LEVEL_DEBUG, "%s", invalidText);
    if (valid != nullptr)
    {
      *valid = false;
    }
  }
  long long low = ADVANTAGE_CENTRE - magnitude;
  // Beyond 15 the low index would be negative: a difference of 20 gives -5, which is logged and
  // held at 0.
  if (magnitude > ADVANTAGE_CENTRE)
  {
    logger_log(LOG_LEVEL_INFO, "Advantage index out of range: %lld", low);
    low = 0;
  }
  long long high = ADVANTAGE_CENTRE + magnitude;
  // The same difference of 20 gives 35 at the upper end, held at 30, so the values found are 1 and
  // 13.
  if (high > ADVANTAGE_TABLE_SIZE - 1)
  {
    logger_log(LOG_LEVEL_INFO, "Disadvantage index out of range: %lld", high);
    high = ADVANTAGE_TABLE_SIZE - 1;
  }
  const std::int32_t lowValue = ADVANTAGE_TABLE[low];
  const std::int32_t highValue = ADVANTAGE_TABLE[high];
  // The sign decides only the order of the pair. A difference of 3 reads indices 12 and 18 and
  // gives (7, 10), -3 gives (10, 7), and 0 reads the centre twice and gives (8, 8).
  return difference >= 0 ? CombatAdvantage(lowValue, highValue) : CombatAdvantage(highValue, lowValue);
}

// Fills the modifiers from the first elements of the array: a number as it is, "n" as impossible,
// any other text is logged and counts 0. Missing elements stay 0.
template <std::size_t N>
void readModifiers(const rapidjson::Value& array, std::array<float, N>& modifiers, const char* era)
{
  // The shorter length wins: surplus elements are ignored, and a short array leaves the tail as
  // the caller initialised it.
  const rapidjson::SizeType count = array.Size() < N ? array.Size() : static_cast<rapidjson::SizeType>(N);
  for (rapidjson::SizeType i = 0; i < count; ++i)
  {
    const rapidjson::Value& element = array[i];
    if (element.IsNumber())
    {
      modifiers[i] = static_cast<float>(element.GetDouble());
    }
    else if (element.IsString() && std::string(element.GetString()) == "n")
    {
      modifiers[i] = TROOP_MODIFIER_IMPOSSIBLE;
    }
    else if (element.IsString())
    {
      // The slot is not written, so its 0 comes from the caller's zeroed array. An element that is
      // neither number nor text, such as true or null, is skipped the same way but without a log
      // line.
      logger_log(LOG_LEVEL_WARNING, "Unrecognised value for %s troop modifier: '%s'", era,
                 element.GetString());
    }
  }
}

// The member of a troop table named after the type when it is an object, else null.
const rapidjson::Value* troopEntry(const rapidjson::Value* table, const char* name)
{
  // An absent table and one of the wrong JSON kind are treated alike, as a table without entries.
  if (table == nullptr || !table->IsObject())
  {
    return nullptr;
  }
  const rapidjson::Value* entry = findJsonMember(*table, name);
  return entry != nullptr && entry->IsObject() ? entry : nullptr;
}

} // namespace

const char* napoleonicTroopTypeName(std::int32_t type)
{
  return type >= 0 && type < NAPOLEONIC_TROOP_TYPE_COUNT ? NAPOLEONIC_NAMES[type]
                                                         : "[Unknown NapoleonicTroopType]";
}

const char* ancientTroopTypeName(std::int32_t type)
{
  return type >= 0 && type < ANCIENT_TROOP_TYPE_COUNT ? ANCIENT_NAMES[type] : "[Unknown AncientTroopType]";
}

// Compares contents exactly, including case. The index found is cast straight to the enum, which
// relies on the name tables following enum order.
template <typename Type, std::size_t N>
static bool parseTroopType(std::string_view text, const char* const (&names)[N], Type& out)
{
  for (std::size_t i = 0; i < N; ++i)
  {
    if (text == names[i])
    {
      out = static_cast<Type>(i);
      return true;
    }
  }
  return false;
}

bool parseNapoleonicTroopType(std::string_view text, NapoleonicTroopType& out)
{
  return parseTroopType(text, NAPOLEONIC_NAMES, out);
}

bool parseAncientTroopType(std::string_view text, AncientTroopType& out)
{
  return parseTroopType(text, ANCIENT_NAMES, out);
}

TroopType::TroopType(std::int32_t type, std::string description, std::string abbreviation,
                     std::vector<float> modifiers)
    : type_(type), description_(std::move(description)), abbreviation_(std::move(abbreviation)),
      modifiers_(std::move(modifiers))
{
}

TroopType::~TroopType() = default;

// The bound is the stored vector's length, 9 or 13 through the two derived classes. Index 9
// therefore gives 0 for a Napoleonic troop but a real entry for an ancient one.
float TroopType::modifier(std::int32_t index) const
{
  return index >= 0 && static_cast<std::size_t>(index) < modifiers_.size() ? modifiers_[index] : 0.0f;
}

std::string TroopType::abbreviation() const
{
  return abbreviation_;
}

std::string TroopType::description() const
{
  return description_;
}

std::int32_t TroopType::type() const
{
  return type_;
}

// The array type fixes the row length for this era; the base stores it as a vector so that it can
// hold either era's row.
NapoleonicTroop::NapoleonicTroop(std::int32_t type, std::string description, std::string abbreviation,
                                 const std::array<float, NAPOLEONIC_TROOP_TYPE_COUNT>& modifiers)
    : TroopType(type, std::move(description), std::move(abbreviation),
                std::vector<float>(modifiers.begin(), modifiers.end()))
{
}

// Tests the enum range 5 to 8, so the four cavalry types must stay adjacent; a type put between
// them would count as cavalry.
bool NapoleonicTroop::isCavalry() const
{
  const std::int32_t kind = type();
  return kind >= static_cast<std::int32_t>(NapoleonicTroopType::ArmouredCavalry) &&
         kind <= static_cast<std::int32_t>(NapoleonicTroopType::LightCavalry);
}

AncientTroop::AncientTroop(std::int32_t type, std::string description, std::string abbreviation,
                           const std::array<float, ANCIENT_TROOP_TYPE_COUNT>& modifiers,
                           const std::array<std::int32_t, ANCIENT_TROOP_TYPE_COUNT>& retreats, bool foot,
                           bool terrainCapable)
    : TroopType(type, std::move(description), std::move(abbreviation),
                std::vector<float>(modifiers.begin(), modifiers.end())),
      retreats_(retreats), foot_(foot), terrainCapable_(terrainCapable)
{
}

std::int32_t AncientTroop::retreat(std::int32_t index) const
{
  return index >= 0 && index < ANCIENT_TROOP_TYPE_COUNT ? retreats_[index] : 0;
}

TroopList::~TroopList() = default;

// An entry that is present but malformed gets zero numbers rather than those of an earlier entry,
// so that one broken line cannot silently copy another troop type's values.
NapoleonicTroopList::NapoleonicTroopList(const rapidjson::Value* value)
{
  // Runs over the types, not over the JSON members, so unknown members are ignored and a null
  // value still yields a full list.
  for (std::int32_t type = 0; type < NAPOLEONIC_TROOP_TYPE_COUNT; ++type)
  {
    const char* name = NAPOLEONIC_NAMES[type];
    std::string description = name;
    std::string abbreviation = name;
    std::array<float, NAPOLEONIC_TROOP_TYPE_COUNT> modifiers{};
    if (const rapidjson::Value* entry = troopEntry(value, name))
    {
      const rapidjson::Value* text = findJsonMember(*entry, "description");
      const rapidjson::Value* abbr = findJsonMember(*entry, "abbr");
      const rapidjson::Value* row = findJsonMember(*entry, "modifiers");
      // All or nothing: one missing or wrongly typed member leaves the type's name as both texts
      // and every modifier at 0, even if the other two are fine.
      if (isJsonArray(row) && isJsonString(text) && isJsonString(abbr))
      {
        readModifiers(*row, modifiers, "Napoleonic");
        description = text->GetString();
        abbreviation = abbr->GetString();
      }
    }
    // Pushed once per turn, also for the fallback values, because troop() indexes the vector by
    // type.
    troops_.push_back(std::make_unique<NapoleonicTroop>(type, description, abbreviation, modifiers));
  }
}

// The list keeps ownership, so the pointer is good only as long as the list lives.
const NapoleonicTroop* NapoleonicTroopList::troop(std::int32_t type) const
{
  return type >= 0 && type < NAPOLEONIC_TROOP_TYPE_COUNT ? troops_[type].get() : nullptr;
}

CombatAdvantage NapoleonicTroopList::combatAdvantage(std::int32_t difference) const
{
  // With no flag to clear, a difference beyond 100 shows only in the log.
  return lookUpAdvantage(difference, "Invalid Napoleonic combat.", nullptr);
}

AncientTroopList::AncientTroopList(const rapidjson::Value* value)
{
  for (std::int32_t type = 0; type < ANCIENT_TROOP_TYPE_COUNT; ++type)
  {
    const char* name = ANCIENT_NAMES[type];
    std::string description = name;
    std::string abbreviation = name;
    std::array<float, ANCIENT_TROOP_TYPE_COUNT> modifiers{};
    std::array<std::int32_t, ANCIENT_TROOP_TYPE_COUNT> retreats{};
    bool foot = false;
    bool terrainCapable = false;
    if (const rapidjson::Value* entry = troopEntry(value, name))
    {
      // Both flags are read before the check below, so an entry with a missing text or array still
      // keeps them.
      foot = z2d::utils::isJsonTrue(*entry, "foot");
      terrainCapable = z2d::utils::isJsonTrue(*entry, "terraincapable");
      const rapidjson::Value* text = findJsonMember(*entry, "description");
      const rapidjson::Value* abbr = findJsonMember(*entry, "abbr");
      const rapidjson::Value* row = findJsonMember(*entry, "modifiers");
      const rapidjson::Value* retreatRow = findJsonMember(*entry, "retreats");
      // Four members are needed here; a missing retreats array also discards the entry's modifiers
      // and texts.
      if (isJsonArray(row) && isJsonString(text) && isJsonString(abbr) && isJsonArray(retreatRow))
      {
        readModifiers(*row, modifiers, "Ancient");
        const rapidjson::SizeType count = retreatRow->Size() < retreats.size()
                                              ? retreatRow->Size()
                                              : static_cast<rapidjson::SizeType>(retreats.size());
        for (rapidjson::SizeType i = 0; i < count; ++i)
        {
          const rapidjson::Value& element = (*retreatRow)[i];
          // Only integers count: 2.5 or the text "n" becomes 0, and nothing is logged.
          retreats[i] = element.IsInt() ? element.GetInt() : 0;
        }
        description = text->GetString();
        abbreviation = abbr->GetString();
      }
    }
    troops_.push_back(std::make_unique<AncientTroop>(type, description, abbreviation, modifiers, retreats,
                                                     foot, terrainCapable));
  }
}

const AncientTroop* AncientTroopList::troop(std::int32_t type) const
{
  return type >= 0 && type < ANCIENT_TROOP_TYPE_COUNT ? troops_[type].get() : nullptr;
}

CombatAdvantage AncientTroopList::combatAdvantage(std::int32_t difference, bool& valid) const
{
  // The flag is only cleared, never set, so the caller must start it at true.
  return lookUpAdvantage(difference, "Invalid Ancient combat.", &valid);
}

} // namespace staticmodel
