/*
 * Builds the modifier tables of the mod from JSON and answers lookups by type index. Each
 * constructor walks its types in index order and appends exactly one entry per type, falling back
 * to a zero amount when the JSON gives nothing usable, so an entry's position equals its type
 * number. The lookups rely on this: an index out of range yields the first entry instead of
 * failing. The tank, ranged and morale tables keep amounts as floats, while the two close-combat
 * tables cut them to whole numbers. What a fallback entry carries as text and icon differs from
 * table to table.
 */
#include "game/staticmodel/ModifierTables.h"

#include "game/staticmodel/ModifierTableReading.h"

#include <rapidjson/document.h>

#include <cmath>
#include <limits>

namespace staticmodel
{

namespace modifiers
{

// Accepting null lets lookups be chained without a test at each step: a missing table gives a
// missing entry, which gives a missing amount.
const rapidjson::Value* findMember(const rapidjson::Value* object, const char* name)
{
  if (object == nullptr || !object->IsObject())
  {
    return nullptr;
  }
  auto found = object->FindMember(name);
  return found == object->MemberEnd() ? nullptr : &found->value;
}

const rapidjson::Value* findObject(const rapidjson::Value* object, const char* name)
{
  const rapidjson::Value* member = findMember(object, name);
  return member != nullptr && member->IsObject() ? member : nullptr;
}

// Both values are checked before either is written, so on false the caller's variables are
// unchanged.
bool readAmountAndDescription(const rapidjson::Value& entry, double& amount, std::string& description)
{
  const rapidjson::Value* amountValue = findMember(&entry, "amount");
  const rapidjson::Value* descriptionValue = findMember(&entry, "description");
  if (amountValue == nullptr || !amountValue->IsNumber() || descriptionValue == nullptr ||
      !descriptionValue->IsString())
  {
    return false;
  }
  amount = amountValue->GetDouble();
  description = descriptionValue->GetString();
  return true;
}

bool truncateAmount(double amount, std::int32_t& truncated)
{
  // Truncating before the range test lets 2147483647.5 pass as 2147483647, and turns -2.7 into -2.
  const double whole = std::trunc(amount);
  // Written as a negated "inside the range" so that NaN, for which every comparison is false, is
  // rejected too. Converting such a value to an integer would be undefined behaviour.
  if (!(whole >= static_cast<double>(std::numeric_limits<std::int32_t>::min()) &&
        whole <= static_cast<double>(std::numeric_limits<std::int32_t>::max())))
  {
    return false;
  }
  truncated = static_cast<std::int32_t>(whole);
  return true;
}

} // namespace modifiers

namespace
{

using modifiers::findMember;
using modifiers::findObject;
using modifiers::readAmountAndDescription;
using modifiers::truncateAmount;

// The position is the type number and the text is the JSON key, so the order must match the enum.
// A list shorter than the count would still compile and leave null pointers at its end.
constexpr const char* TANK_NAMES[TANK_MODIFIER_TYPE_COUNT] = {
    "PartialCover", "FullCover", "Levy", "Raw", "Veteran", "Elite", "CoverFromHills",
};

constexpr const char* NAPOLEONIC_RANGED_NAMES[NAPOLEONIC_RANGED_MODIFIER_TYPE_COUNT] = {
    "PartialCover",
    "FullCover",
    "Levy",
    "Raw",
    "Veteran",
    "Elite",
    "AttackingFlank",
    "DefenderColumn",
    "DefenderOpenOrder",
    "DefensiveHexEdgeTerrain",
    "FarmWallOrFence",
    "LowAmmo",
    "LowVisibility",
    "InFordOrWaterway",
    "InWoods",
    "Uphill",
    "InBuilding",
    "BehindFence",
    "BehindEntrenchment",
};

constexpr const char* NAPOLEONIC_MORALE_NAMES[NAPOLEONIC_MORALE_MODIFIER_TYPE_COUNT] = {
    "InWaterway",         "InWoods", "Uphill",      "InBuilding", "BehindFence",
    "BehindEntrenchment", "Elite",   "WithGeneral",
};

// Needs a non-empty vector. The constructors ensure that by adding an entry for every type, so
// entries[0] exists even when the mod has no such table.
template <typename Entry> const Entry& entryOrFirst(const std::vector<Entry>& entries, std::int32_t index)
{
  return index >= 0 && static_cast<std::size_t>(index) < entries.size() ? entries[index] : entries[0];
}

// The icon of a Napoleonic entry: its "icon" when that is a string, else the type's name.
std::string iconOrName(const rapidjson::Value& entry, const char* name)
{
  const rapidjson::Value* icon = findMember(&entry, "icon");
  return icon != nullptr && icon->IsString() ? std::string(icon->GetString()) : std::string(name);
}

} // namespace

// An unknown number gives a bracketed text, not null, so the result can be printed without a test.
// The strings are literals and must not be freed.
const char* tankModifierTypeName(std::int32_t type)
{
  return type >= 0 && type < TANK_MODIFIER_TYPE_COUNT ? TANK_NAMES[type] : "[Unknown TankModifierType]";
}

const char* napoleonicRangedModifierTypeName(std::int32_t type)
{
  return type >= 0 && type < NAPOLEONIC_RANGED_MODIFIER_TYPE_COUNT ? NAPOLEONIC_RANGED_NAMES[type]
                                                                   : "[Unknown NapoleonicRangedModifierType]";
}

const char* napoleonicMoraleModifierTypeName(std::int32_t type)
{
  return type >= 0 && type < NAPOLEONIC_MORALE_MODIFIER_TYPE_COUNT ? NAPOLEONIC_MORALE_NAMES[type]
                                                                   : "[Unknown NapoleonicMoraleModifierType]";
}

TankModifierTable::TankModifierTable(const rapidjson::Value* value)
{
  // Separates a table that is absent as a whole, where each entry shows its type name, from a
  // present table that lacks a single type, where the text is empty. A member that is an object
  // but lacks a valid amount or description shows the type name again.
  const bool present = value != nullptr && value->IsObject();
  for (std::int32_t type = 0; type < TANK_MODIFIER_TYPE_COUNT; ++type)
  {
    const char* name = TANK_NAMES[type];
    if (!present)
    {
      entries_.emplace_back(type, 0.0f, name);
      continue;
    }
    // Unlike the other tables, a type member that is missing or no object leaves the text empty.
    const rapidjson::Value* entry = findObject(value, name);
    double amount = 0.0;
    std::string description;
    if (entry == nullptr)
    {
      entries_.emplace_back(type, 0.0f, std::string());
    }
    else if (readAmountAndDescription(*entry, amount, description))
    {
      entries_.emplace_back(type, static_cast<float>(amount), description);
    }
    else
    {
      entries_.emplace_back(type, 0.0f, name);
    }
  }
}

const TankModifier& TankModifierTable::entry(std::int32_t index) const
{
  return entryOrFirst(entries_, index);
}

NapoleonicRangedModifierTable::NapoleonicRangedModifierTable(const rapidjson::Value* value)
{
  for (std::int32_t type = 0; type < NAPOLEONIC_RANGED_MODIFIER_TYPE_COUNT; ++type)
  {
    const char* name = NAPOLEONIC_RANGED_NAMES[type];
    const rapidjson::Value* entry = findObject(value, name);
    double amount = 0.0;
    std::string description;
    if (entry == nullptr)
    {
      entries_.emplace_back(type, 0.0f, name, name);
    }
    else if (readAmountAndDescription(*entry, amount, description))
    {
      entries_.emplace_back(type, static_cast<float>(amount), description, iconOrName(*entry, name));
    }
    else
    {
      // A valid icon survives even when the amount or description is unusable; only those two fall
      // back.
      entries_.emplace_back(type, 0.0f, name, iconOrName(*entry, name));
    }
  }
  // The list sits beside the type entries in the same object. findMember copes with a null table,
  // and the list then stays empty.
  const rapidjson::Value* attacks = findMember(value, "attacksbyhp");
  if (attacks != nullptr && attacks->IsArray())
  {
    for (const rapidjson::Value& element : attacks->GetArray())
    {
      // Elements that are not numbers are dropped and later ones close up, which shifts the hit
      // points they stand for: [1, "x", 3] gives 3 for two hit points.
      if (element.IsNumber())
      {
        attacksByHitPoints_.push_back(static_cast<float>(element.GetDouble()));
      }
    }
  }
}

const NapoleonicModifier& NapoleonicRangedModifierTable::entry(std::int32_t index) const
{
  return entryOrFirst(entries_, index);
}

// The list starts at one hit point. With {1, 1.5, 2}, 2 hit points give 1.5, 5 give the last value
// 2, and 0 or less gives 0. Without a list the hit points themselves are the number of attacks.
float NapoleonicRangedModifierTable::attacksByHitPoints(std::int32_t hitPoints) const
{
  if (attacksByHitPoints_.empty())
  {
    return static_cast<float>(hitPoints);
  }
  // The size is cast to a signed type because comparing with the unsigned size would turn a
  // negative count into a huge one and return the last value instead of 0.
  if (hitPoints > static_cast<std::int64_t>(attacksByHitPoints_.size()))
  {
    return attacksByHitPoints_.back();
  }
  if (hitPoints < 1)
  {
    return 0.0f;
  }
  return attacksByHitPoints_[hitPoints - 1];
}

NapoleonicCloseModifierTable::NapoleonicCloseModifierTable(const rapidjson::Value* value)
{
  for (std::int32_t type = 0; type < gamerules::NAPOLEONIC_CLOSE_MODIFIER_TYPE_COUNT; ++type)
  {
    const char* name = gamerules::napoleonicCloseModifierTypeName(type);
    const rapidjson::Value* entry = findObject(value, name);
    double amount = 0.0;
    std::int32_t whole = 0;
    std::string description;
    // The order of the tests matters: the entry is dereferenced only once it is known to exist,
    // and the amount is truncated only after it has been read. A fraction is cut, so 1.9 becomes
    // 1, and an amount outside 32 bits discards the whole entry.
    if (entry != nullptr && readAmountAndDescription(*entry, amount, description) &&
        truncateAmount(amount, whole))
    {
      entries_.push_back(std::make_unique<gamerules::NapoleonicCloseModifier>(type, whole, description,
                                                                              iconOrName(*entry, name)));
    }
    else
    {
      // A malformed entry drops its icon as well, unlike the ranged table.
      entries_.push_back(std::make_unique<gamerules::NapoleonicCloseModifier>(type, 0, name, name));
    }
  }
}

const gamerules::NapoleonicCloseModifier& NapoleonicCloseModifierTable::entry(std::int32_t index) const
{
  return index >= 0 && index < gamerules::NAPOLEONIC_CLOSE_MODIFIER_TYPE_COUNT ? *entries_[index]
                                                                               : *entries_[0];
}

// Picks the close-combat modifier that a general of this quality gives at this distance, or null
// for none. Quality 3 at distance 2 reads TABLE[2][2], General2AwayVeteran; quality 1 at distance
// 1 gives null. The result points into this table, which keeps ownership.
const gamerules::NapoleonicCloseModifier*
NapoleonicCloseModifierTable::generalModifier(std::int32_t quality, std::int32_t distance) const
{
  using Type = gamerules::NapoleonicCloseModifierType;
  // Rows by quality 1-4, columns by distance 0-3; Type count marks "no modifier".
  constexpr Type NONE = static_cast<Type>(gamerules::NAPOLEONIC_CLOSE_MODIFIER_TYPE_COUNT);
  constexpr Type TABLE[4][4] = {
      {Type::WithGeneralPoor, NONE, NONE, NONE},
      {Type::WithGeneral, Type::AdjacentGeneral, NONE, NONE},
      {Type::WithGeneralVeteran, Type::AdjacentGeneralVeteran, Type::General2AwayVeteran, NONE},
      {Type::WithGeneralElite, Type::AdjacentGeneralElite, Type::General2AwayElite, Type::General3AwayElite},
  };
  // Qualities above the table's rows get the plain WithGeneral entry at whatever distance; this is
  // tested before the distance range.
  if (quality > 4)
  {
    return &entry(static_cast<std::int32_t>(Type::WithGeneral));
  }
  if (quality < 1 || distance < 0 || distance > 3)
  {
    return nullptr;
  }
  const Type type = TABLE[quality - 1][distance];
  // NONE must be caught before the lookup: its value is one past the last type, and entry() would
  // answer it with the first modifier instead of nothing.
  return type == NONE ? nullptr : &entry(static_cast<std::int32_t>(type));
}

// Shares the TankModifier entry type, so there is no icon. A missing type and a malformed one are
// treated alike and show the type name, where the tank table leaves a missing one without text.
NapoleonicMoraleModifierTable::NapoleonicMoraleModifierTable(const rapidjson::Value* value)
{
  for (std::int32_t type = 0; type < NAPOLEONIC_MORALE_MODIFIER_TYPE_COUNT; ++type)
  {
    const char* name = NAPOLEONIC_MORALE_NAMES[type];
    const rapidjson::Value* entry = findObject(value, name);
    double amount = 0.0;
    std::string description;
    if (entry != nullptr && readAmountAndDescription(*entry, amount, description))
    {
      entries_.emplace_back(type, static_cast<float>(amount), description);
    }
    else
    {
      entries_.emplace_back(type, 0.0f, name);
    }
  }
}

const TankModifier& NapoleonicMoraleModifierTable::entry(std::int32_t index) const
{
  return entryOrFirst(entries_, index);
}

AncientCloseModifierTable::AncientCloseModifierTable(const rapidjson::Value* value)
{
  for (std::int32_t type = 0; type < gamerules::ANCIENT_CLOSE_MODIFIER_TYPE_COUNT; ++type)
  {
    const char* name = gamerules::ancientCloseModifierTypeName(type);
    const rapidjson::Value* entry = findObject(value, name);
    // Runs before the null test of entry, which is fine because findMember answers null for a null
    // object.
    const rapidjson::Value* icon = findMember(entry, "icon");
    double amount = 0.0;
    std::int32_t whole = 0;
    std::string description;
    // Here the icon is required: an entry with a valid amount and description but no string icon
    // is replaced as a whole by amount 0, the type name and an empty icon.
    if (entry != nullptr && icon != nullptr && icon->IsString() &&
        readAmountAndDescription(*entry, amount, description) && truncateAmount(amount, whole))
    {
      entries_.push_back(
          std::make_unique<gamerules::AncientCloseModifier>(type, whole, description, icon->GetString()));
    }
    else
    {
      entries_.push_back(std::make_unique<gamerules::AncientCloseModifier>(type, 0, name, std::string()));
    }
  }
}

const gamerules::AncientCloseModifier& AncientCloseModifierTable::entry(std::int32_t index) const
{
  return index >= 0 && index < gamerules::ANCIENT_CLOSE_MODIFIER_TYPE_COUNT ? *entries_[index] : *entries_[0];
}

} // namespace staticmodel
