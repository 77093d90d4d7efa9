/*
 * Turns the outcome of a close combat into sums, strengths and events. The ancient model adds up
 * its lists with modifierTotal, lowers the two strengths with subtractLoss, then hands the same
 * losses to raiseCloseCombatHits, which reads the units' places but changes no strength itself.
 */
#include "game/gamerules/CloseCombatLosses.h"

#include "game/components/HitPointsComponent.h"
#include "game/components/PositionComponent.h"
#include "game/logic/ComponentLookup.h"
#include "game/logic/PositionInfo.h"
#include "game/scripting/EventData.h"
#include "game/scripting/EventManager.h"

#include <algorithm>

namespace gamerules
{

namespace
{

// A unit without Position still gets its event, placed at the default vector.
engine::Vector3F positionOrZero(const state::EntityManager& store, uint32_t id)
{
  const auto* position = logic::componentOf<components::PositionComponent>(store, id, components::Position);
  return position != nullptr ? position->position : engine::Vector3F();
}

} // namespace

int32_t modifierTotal(const CloseModifierList& list)
{
  int32_t total = 0;
  for (const CloseModifier* modifier : list)
  {
    total += modifier->amount();
  }
  return total;
}

void subtractLoss(components::HitPointsComponent& points, int64_t loss)
{
  // Signed 64-bit arithmetic keeps the unsigned strength from wrapping: 3 less a loss of 5 is -2,
  // raised to 0.
  points.current = static_cast<uint32_t>(std::max<int64_t>(static_cast<int64_t>(points.current) - loss, 0));
}

void raiseCloseCombatHits(const state::EntityManager& entityManager, const logic::PositionInfo& positions,
                          scripting::EventManager& events, uint32_t attacker, uint32_t defender,
                          const std::string& weapon, bool flank, int64_t attackerLoss, int64_t defenderLoss)
{
  const engine::Vector3F defenderAt = positionOrZero(entityManager, defender);
  const engine::Vector3F attackerAt = positionOrZero(entityManager, attacker);
  // Each Hit is placed at the unit struck and carries its loss negated, 3 as -3, while CloseCombat
  // gets both losses unnegated. The flank flag goes only with the hit on the defender.
  events.raise(scripting::EventDataHit(attacker, defender, weapon, 2, flank ? 1 : 0, 0, defenderAt.x,
                                       defenderAt.y, defenderAt.z, 1, static_cast<int32_t>(-defenderLoss)));
  events.raise(scripting::EventDataHit(defender, attacker, weapon, 1, 0, 0, attackerAt.x, attackerAt.y,
                                       attackerAt.z, 1, static_cast<int32_t>(-attackerLoss)));
  events.raise(scripting::EventDataCloseCombat(positions.hexIndexOfEntity(defender), attacker, defender,
                                               static_cast<int32_t>(attackerLoss),
                                               static_cast<int32_t>(defenderLoss)));
}

} // namespace gamerules
