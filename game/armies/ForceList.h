// The units a campaign carries from one battle to the next: each with its blueprint, the hit points
// it has left and its place tag; made from a side's surviving core force or from a fixed army.
#pragma once

#include "game/components/ComponentFactory.h"

#include <rapidjson/fwd.h>

#include <cstdint>
#include <memory>
#include <vector>

namespace components
{
class Blueprint;
class BlueprintManager;
} // namespace components

namespace state
{
class EntityManager;
}

namespace z2d::utils
{
class InternedString;
}

namespace armies
{

class FixedArmy;

struct ForceEntry
{
  // Not owned; lives in the blueprint manager.
  const components::Blueprint* blueprint = nullptr;
  int32_t hp = 0;
  // Null when the unit has none.
  const z2d::utils::InternedString* place = nullptr;
};

using ForceList = std::vector<ForceEntry>;

// A force list object {"e": [{"b", "hp", "p"}, ...]}: entries without "b" or "hp", with hp not above
// 0 or naming an unknown blueprint are skipped; anything but such an object gives an empty list.
std::unique_ptr<ForceList> readForceList(const rapidjson::Value& value,
                                         components::BlueprintManager& blueprints);
// Writes the list as that object; "p" only when the entry has a place.
void writeForceList(const ForceList& list, components::JsonWriter& writer);
// Appends one entry per entry of the fixed army, with the hit points of its blueprint (1 when the
// blueprint has no HitPoints, so that the unit still takes part).
void forceListFromFixedArmy(ForceList& out, const FixedArmy& army);
int32_t forceListSize(const ForceList& list);
// A copy of the entry; an empty entry (no blueprint, hp 0, no place) past the end.
ForceEntry forceEntryAt(const ForceList& list, int32_t index);

// The living core-force units of the side, in the entity store's order: every entity with a CoreForce
// component whose Allegiance names the side, with its hit points (1 without HitPoints); units at 0
// or without a recorded blueprint are left out.
ForceList collectSurvivingCoreForce(const state::EntityManager& entities, uint32_t side);
// The same list, owned by the caller.
std::unique_ptr<ForceList> captureSideForce(const state::EntityManager& entities, uint32_t side);

} // namespace armies
