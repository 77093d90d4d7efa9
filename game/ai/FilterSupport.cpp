/*
 * Small queries on the entity store for the computer player: how hard a side plays, and what cover
 * and armour mean for a unit. Nothing is cached, so each call reads the components as they stand,
 * and a missing component gives a neutral answer (null, false or 0).
 */
#include "game/ai/FilterSupport.h"

#include "game/components/CoverComponent.h"
#include "game/components/TankDefenceComponent.h"
#include "game/logic/ComponentLookup.h"
#include "game/logic/PositionInfo.h"

#include <algorithm>
#include <vector>

namespace ai
{

const components::SideComponent* sideRecordOf(const state::EntityManager& store, int32_t side)
{
  // A negative side must be caught before the cast, which would turn -1 into entity id 4294967295.
  return side < 0 ? nullptr
                  : logic::componentOf<components::SideComponent>(store, static_cast<uint32_t>(side),
                                                                  components::Side);
}

bool playsWeakly(const state::EntityManager& store, int32_t side, DrawSource& random)
{
  const components::SideComponent* record = sideRecordOf(store, side);
  if (record == nullptr)
  {
    return false;
  }
  switch (static_cast<components::AIDifficulty>(record->aiDifficulty))
  {
  case components::AIDifficulty::Casual:
    return true;
  case components::AIDifficulty::Standard:
    // Draws of 10, 20, 30 and so on count as weak.
    return random.next() % 10 == 0;
  default:
    return false;
  }
}

int32_t coverValueOf(const state::EntityManager& store, logic::PositionInfo& positions, int32_t hexIndex,
                     bool armoured)
{
  std::vector<uint32_t> covers;
  positions.entitiesInHex(hexIndex, components::componentBit(components::Cover), covers);
  // Starting at 0 also keeps a negative cover value from being returned.
  int32_t best = 0;
  for (const uint32_t id : covers)
  {
    const auto* cover = logic::componentOf<components::CoverComponent>(store, id, components::Cover);
    if (cover != nullptr)
    {
      best = std::max(best, static_cast<int32_t>(armoured ? cover->hardCover : cover->softCover));
    }
  }
  return best;
}

bool isArmoured(const state::EntityManager& store, uint32_t unit)
{
  const auto* tank =
      logic::componentOf<components::TankDefenceComponent>(store, unit, components::TankDefence);
  return tank != nullptr && tank->armoured;
}

} // namespace ai
