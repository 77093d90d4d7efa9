#include "game/ai/PositionFilters.h"

#include "game/ai/FilterSupport.h"
#include "game/components/PositionComponent.h"
#include "game/logic/ComponentLookup.h"
#include "game/logic/PositionInfo.h"
#include "game/staticmodel/Hex.h"
#include "game/staticmodel/TerrainTypes.h"
#include "game/staticmodel/World.h"

#include <algorithm>

namespace ai
{

namespace
{

constexpr int32_t DEFENSIVE_WALL = 1;
constexpr int32_t PALISADE = 2;
constexpr int32_t WALL_COVER = 2;

bool isWallHex(const staticmodel::Hex& hex)
{
  for (int32_t side = 0; side < 6; ++side)
  {
    if (hex.hasSideTerrain(side, DEFENSIVE_WALL) || hex.hasSideTerrain(side, PALISADE))
    {
      return true;
    }
  }
  return false;
}

bool hasDefence(const state::EntityManager& store, uint32_t unit)
{
  return store.hasAnyComponent(unit, bit(components::TankDefence) | bit(components::NapoleonicDefence));
}

} // namespace

int32_t defensiveCoverOf(int32_t hexIndex, bool armoured, logic::PositionInfo& positions,
                         const state::EntityManager& store, const staticmodel::World& world)
{
  const int32_t cover = coverValueOf(store, positions, hexIndex, armoured);
  if (cover != 0)
  {
    return cover;
  }
  const staticmodel::Hex* hex = world.hexAt(hexIndex);
  return hex != nullptr && isWallHex(*hex) ? WALL_COVER : 0;
}

bool isInDefensivePosition(uint32_t unit, logic::PositionInfo& positions, const state::EntityManager& store,
                           const staticmodel::World& world)
{
  if (!hasDefence(store, unit))
  {
    return false;
  }
  return defensiveCoverOf(positions.hexIndexOfEntity(unit), isArmoured(store, unit), positions, store,
                          world) != 0;
}

void HoldDefensivePosition::scoreOrders(const orders::PossibleOrderList& candidates,
                                        std::vector<float>& scores, uint32_t unit, int32_t,
                                        const staticmodel::World& world)
{
  const int32_t here = positions_.hexIndexOfEntity(unit);
  if (here < 0 || !hasDefence(store_, unit))
  {
    return;
  }
  const bool armoured = isArmoured(store_, unit);
  const int32_t current = defensiveCoverOf(here, armoured, positions_, store_, world);
  if (current == 0)
  {
    return;
  }
  for (std::size_t i = 0; i < candidates.size(); ++i)
  {
    if (isMove(*candidates[i]) &&
        defensiveCoverOf(destinationOf(*candidates[i]), armoured, positions_, store_, world) >= current)
    {
      scores[i] = GOAL;
    }
  }
}

void EnterDefensivePosition::scoreOrders(const orders::PossibleOrderList& candidates,
                                         std::vector<float>& scores, uint32_t unit, int32_t,
                                         const staticmodel::World& world)
{
  if (!store_.hasAllComponents(unit, bit(components::TankDefence)))
  {
    return;
  }
  const int32_t here = positions_.hexIndexOfEntity(unit);
  const bool armoured = isArmoured(store_, unit);
  for (std::size_t i = 0; i < candidates.size(); ++i)
  {
    const int32_t destination = destinationOf(*candidates[i]);
    const staticmodel::Hex* hex = isMove(*candidates[i]) ? world.hexAt(destination) : nullptr;
    if (hex == nullptr || destination == here)
    {
      continue;
    }
    const staticmodel::SecondaryHexTerrainSpec* terrain = hex->getSecondaryTerrain();
    const int32_t terrainCover =
        terrain == nullptr ? 0 : static_cast<int32_t>(armoured ? terrain->hardCover() : terrain->softCover());
    if (std::max(terrainCover, coverValueOf(store_, positions_, destination, armoured)) != 0)
    {
      scores[i] = GOAL;
    }
  }
}

void StayInSamePlace::scoreOrders(const orders::PossibleOrderList& candidates, std::vector<float>& scores,
                                  uint32_t unit, int32_t, const staticmodel::World& world)
{
  const auto* position =
      logic::componentOf<components::PositionComponent>(store_, unit, components::Position);
  const staticmodel::Hex* here = position != nullptr ? world.hexAtPosition(position->position) : nullptr;
  if (here == nullptr)
  {
    return;
  }
  for (std::size_t i = 0; i < candidates.size(); ++i)
  {
    if (!isMove(*candidates[i]))
    {
      continue;
    }
    const int32_t destination = destinationOf(*candidates[i]);
    const staticmodel::Hex* hex = world.hexAt(destination);
    if (destination == here->getIndex())
    {
      scores[i] = GOAL;
    }
    else if (hex != nullptr)
    {
      scores[i] = 100000.0f - static_cast<float>(here->distanceTo(hex));
    }
  }
}

} // namespace ai
