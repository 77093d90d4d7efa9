/*
 * Decides whether an aircraft may enter a hex, may only fly over it, or is kept out. A missing hex
 * or Blocked terrain keeps it out; otherwise the obstructing entities decide, limited to those its
 * side may know of, or, for a large aircraft entering an unobstructed hex, the other aircraft
 * around it. Both queries fill the shared entities_ buffer, so calls on one object must not
 * overlap.
 */
#include "game/gamerules/AirMovementAbility.h"

#include "game/components/MobilityComponent.h"
#include "game/components/ModelDrawComponent.h"
#include "game/components/ObstructionComponent.h"
#include "game/components/SideComponent.h"
#include "game/gamerules/StepRules.h"
#include "game/logic/PositionInfo.h"
#include "game/state/EntityManager.h"
#include "game/staticmodel/World.h"

namespace gamerules
{

using namespace steprules;
using components::ComponentType;
using staticmodel::HexTerrainType;

AirMovementAbility::AirMovementAbility(logic::PositionInfo& positionInfo,
                                       const state::EntityManager& entityManager)
    : positionInfo_(positionInfo), entityManager_(entityManager)
{
}

StepResult AirMovementAbility::stepResult(const MoverContext& context, StepNote& note) const
{
  note = StepNote::None;
  const staticmodel::Hex* to = context.world->hexAt(context.toHex);
  if (to == nullptr || terrainIs(*to, HexTerrainType::Blocked))
  {
    return StepResult::Blocked;
  }
  // Without an interpenetration type terrain alone decides and no entity is looked at: Water and
  // Impassable can be crossed but not stayed on.
  if (context.interpenetrationType == nullptr)
  {
    return terrainIs(*to, HexTerrainType::Water) || terrainIs(*to, HexTerrainType::Impassable)
               ? StepResult::PassThrough
               : StepResult::Enter;
  }
  entities_.clear();
  positionInfo_.entitiesInHex(context.toHex, components::componentBit(components::Obstruction), entities_);
  StepResult c = StepResult::Enter;
  if (entities_.empty())
  {
    if (context.isLarge())
    {
      // A large aircraft keeps its covered neighbours clear of other aircraft.
      entities_.clear();
      positionInfo_.entitiesAroundHex(to,
                                      components::componentBit(components::Mobility) |
                                          components::componentBit(components::Obstruction),
                                      entities_);
      for (uint32_t id : entities_)
      {
        const auto* mobility = static_cast<const components::MobilityComponent*>(
            entityManager_.getComponent(id, components::Mobility));
        // The mover is skipped because it can itself stand next to the hex it is about to enter.
        if (id != context.mover && mobility->movementAbility != nullptr &&
            mobility->movementAbility->abilityType() == MovementAbilityType::Air)
        {
          // Leaves the method as PassThrough, through the conversion at the final return.
          c = StepResult::Blocked;
        }
      }
    }
  }
  else
  {
    // A mover without a side record, or a hex past the end of visibleHexes, counts as not visible.
    const auto index = static_cast<std::size_t>(context.toHex);
    const bool hexVisible = context.sideRecord != nullptr &&
                            index < context.sideRecord->visibleHexes.size() &&
                            context.sideRecord->visibleHexes[index];
    for (uint32_t id : entities_)
    {
      const auto* obstruction = static_cast<const components::ObstructionComponent*>(
          entityManager_.getComponent(id, components::Obstruction));
      const StepResult code = codeFor(obstruction->interpenetrationType, context.interpenetrationType);
      // Entities that would not change the result are skipped before their visibility is worked
      // out.
      if (obstruction->interpenetrationType == nullptr || code == StepResult::Enter)
      {
        continue;
      }
      const auto* draw = static_cast<const components::ModelDrawComponent*>(
          entityManager_.getComponent(id, components::ModelDraw));
      // An obstruction the side cannot see must not give itself away through the step result.
      // Under fog, in a hex that is not visible, an entity with neither StaticDraw nor
      // visibleUnderFog is ignored, so the hex can still come back as Enter.
      const bool counts =
          entityManager_.hasAllComponents(id, components::componentBit(components::StaticDraw)) ||
          !context.fog || (draw != nullptr && draw->visibleUnderFog) || hexVisible;
      if (counts)
      {
        c = combineStepResults(c, code);
      }
    }
  }
  // An aircraft is never stopped in flight: where it may not stay, it may still pass over.
  return c == StepResult::Blocked || c == StepResult::PassThrough ? StepResult::PassThrough : c;
}

} // namespace gamerules
