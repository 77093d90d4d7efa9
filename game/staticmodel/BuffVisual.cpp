/*
 * Turns the mod's buff settings into a map from buff id to visual type. Both name tables are
 * indexed by number, so their order must match the ids and the enum values. Unusable entries are
 * skipped, which leaves the buff out of the map.
 */
#include "game/staticmodel/BuffVisual.h"

#include "game/core/log/Logger.h"

#include <rapidjson/document.h>

#include <cstring>
#include <iterator>

namespace staticmodel
{

namespace
{

constexpr const char* kBuffNames[kBuffIdCount] = {
    "Immobilised", "WeaponDestroyed", "CrewStunned", "GoneToGround", "Suppressed", "Alert", "Encamped"};
// The index is cast to BuffVisualType: "Animated" is at 2 and so becomes Animated.
constexpr const char* kVisualNames[] = {"None", "Still", "Animated"};

} // namespace

const char* buffIdName(int32_t buffId)
{
  return buffId >= 0 && buffId < kBuffIdCount ? kBuffNames[buffId] : "";
}

BuffVisualMap readBuffVisuals(const rapidjson::Value* buffs)
{
  BuffVisualMap visuals;
  if (buffs == nullptr || !buffs->IsObject())
  {
    return visuals;
  }
  for (int32_t buffId = 0; buffId < kBuffIdCount; ++buffId)
  {
    const auto member = buffs->FindMember(kBuffNames[buffId]);
    if (member == buffs->MemberEnd() || !member->value.IsObject())
    {
      continue;
    }
    const auto visual = member->value.FindMember("visual");
    if (visual == member->value.MemberEnd() || !visual->value.IsString())
    {
      continue;
    }
    bool matched = false;
    for (std::size_t type = 0; type < std::size(kVisualNames); ++type)
    {
      if (std::strcmp(visual->value.GetString(), kVisualNames[type]) == 0)
      {
        // The match is exact, case included. An explicit "None" does get an entry, unlike a buff
        // left out.
        visuals[buffId] = std::make_unique<BuffVisual>(buffId, static_cast<BuffVisualType>(type));
        matched = true;
        break;
      }
    }
    if (!matched)
    {
      logger_log(LOG_LEVEL_WARNING, "Unrecognised buff visual type: %s", visual->value.GetString());
    }
  }
  return visuals;
}

} // namespace staticmodel
