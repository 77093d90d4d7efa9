/*
 * Judges single steps of ships, either against terrain and units together or against terrain
 * alone. The full check goes from the cheap refusals to the costly ones: covered hexes, water,
 * units in the entered hex, units beside it, and last the shore rule for transports. Each unit
 * found can only be merged into the running result through combineStepResults or end the check.
 * Both checks share the same shore test, so a transport is held to one rule in each.
 */
#include "game/gamerules/SeaMovementAbility.h"

#include "game/components/ChildLinksComponent.h"
#include "game/components/HitPointsComponent.h"
#include "game/components/ObstructionComponent.h"
#include "game/components/ParentLinkComponent.h"
#include "game/gamerules/StepRules.h"
#include "game/logic/PositionInfo.h"
#include "game/state/EntityManager.h"
#include "game/staticmodel/World.h"

namespace gamerules
{

using namespace steprules;
using components::ComponentType;
using staticmodel::HexTerrainType;

namespace
{

// Blocked hexes count like water here, so they do not make a shore for offShore.
bool isWaterOrBlocked(const staticmodel::Hex& hex)
{
  return terrainIs(hex, HexTerrainType::Water) || terrainIs(hex, HexTerrainType::Blocked);
}

// Every existing neighbour is water or Blocked: a transport stays off the shore.
bool offShore(const staticmodel::Hex& hex)
{
  for (int32_t d = 0; d < staticmodel::Hex::kDirectionCount; ++d)
  {
    const staticmodel::Hex* neighbour = hex.getNeighbour(d);
    if (neighbour != nullptr && !isWaterOrBlocked(*neighbour))
    {
      return false;
    }
  }
  return true;
}

bool isTransport(const components::ChildLinksComponent* links)
{
  return links != nullptr && links->transport;
}

} // namespace

SeaMovementAbility::SeaMovementAbility(const state::EntityManager& entityManager,
                                       logic::PositionInfo& positionInfo)
    : entityManager_(entityManager), positionInfo_(positionInfo)
{
}

// Returns the member buffer, which the next call overwrites. A caller must finish with one hex
// before it asks for another, and two threads must not use the same ability object at once.
const std::vector<uint32_t>& SeaMovementAbility::obstructionsIn(int32_t hex, uint32_t mover) const
{
  entities_.clear();
  positionInfo_.entitiesInHex(hex, components::componentBit(components::Obstruction), entities_);
  std::erase_if(entities_,
                [this, mover](uint32_t id)
                {
                  const auto* parent = static_cast<const components::ParentLinkComponent*>(
                      entityManager_.getComponent(id, components::ParentLink));
                  // A parent of 0xFFFFFFFF means that the unit has none; a carried unit is left
                  // out because its carrier stands for it.
                  return id == mover || (parent != nullptr && parent->parent != 0xFFFFFFFF);
                });
  return entities_;
}

StepResult SeaMovementAbility::stepResult(const MoverContext& context, StepNote& note) const
{
  note = StepNote::None;
  const staticmodel::Hex* to = context.world->hexAt(context.toHex);
  if (to == nullptr)
  {
    return StepResult::Blocked;
  }
  const int32_t base = context.direction >= 0 ? context.direction : 0;
  // Mask bits count from the heading, not from a fixed map direction: with direction 4, bit 3 is
  // neighbour (4 + 3) % 6 = 1. A negative direction counts as 0.
  const auto covered = [&](int32_t i) { return to->getNeighbour((base + i) % 6); };
  for (int32_t i = 0; i < staticmodel::Hex::kDirectionCount; ++i)
  {
    if ((context.neighbourMask & (1u << i)) == 0)
    {
      continue;
    }
    const staticmodel::Hex* neighbour = covered(i);
    // This also guarantees that every covered neighbour exists, which the second loop over the
    // mask relies on when it calls getIndex without a check.
    if (neighbour == nullptr || isImpassableOrBlocked(*neighbour))
    {
      return StepResult::Blocked;
    }
  }
  if (!terrainIs(*to, HexTerrainType::Water) || secondaryIsImpassable(to))
  {
    return StepResult::Blocked;
  }
  StepResult result = StepResult::Enter;
  for (uint32_t id : obstructionsIn(context.toHex, context.mover))
  {
    const auto* hits = static_cast<const components::HitPointsComponent*>(
        entityManager_.getComponent(id, components::HitPoints));
    if (hits != nullptr)
    {
      // A unit at 0 hit points no longer obstructs the entered hex, so its interpenetration type
      // is not looked at.
      if (hits->current > 0)
      {
        return StepResult::Blocked;
      }
      continue;
    }
    const auto* obstruction = static_cast<const components::ObstructionComponent*>(
        entityManager_.getComponent(id, components::Obstruction));
    // Things without hit points are settled by the two interpenetration types. The obstruction is
    // not null, since obstructionsIn asks for that component.
    result =
        combineStepResults(result, codeFor(obstruction->interpenetrationType, context.interpenetrationType));
  }
  // A ship that covers one hex has nothing more to check, and a step already reduced to Blocked or
  // PassThrough skips the search beside it.
  if (context.neighbourMask != 0 && result != StepResult::Blocked && result != StepResult::PassThrough)
  {
    for (int32_t i = 0; i < staticmodel::Hex::kDirectionCount; ++i)
    {
      if ((context.neighbourMask & (1u << i)) == 0)
      {
        continue;
      }
      for (uint32_t id : obstructionsIn(covered(i)->getIndex(), context.mover))
      {
        const auto* hits = static_cast<const components::HitPointsComponent*>(
            entityManager_.getComponent(id, components::HitPoints));
        if (hits != nullptr && hits->current > 0)
        {
          // A living unit beside the ship lets it pass but not stay.
          result = combineStepResults(result, StepResult::PassThrough);
          // Ends the search of this covered hex only; the remaining ones are still merged in.
          break;
        }
        const auto* obstruction = static_cast<const components::ObstructionComponent*>(
            entityManager_.getComponent(id, components::Obstruction));
        result = combineStepResults(result,
                                    codeFor(obstruction->interpenetrationType, context.interpenetrationType));
      }
    }
  }
  // Only a plain Enter is refused near the shore; the other results are returned as they stand.
  if (result == StepResult::Enter && isTransport(context.childLinks) && !offShore(*to))
  {
    return StepResult::Blocked;
  }
  return result;
}

// Looks at no units and ignores the interpenetration type, the starting hex and the size flag.
StepResult SeaMovementAbility::terrainStepResult(const staticmodel::InterpenetrationType*, int32_t,
                                                 int32_t toHex, const staticmodel::World& world, bool,
                                                 const components::ChildLinksComponent* childLinks) const
{
  const staticmodel::Hex* to = world.hexAt(toHex);
  if (to == nullptr || !terrainIs(*to, HexTerrainType::Water))
  {
    return StepResult::Blocked;
  }
  return !isTransport(childLinks) || offShore(*to) ? StepResult::Enter : StepResult::Blocked;
}

} // namespace gamerules
