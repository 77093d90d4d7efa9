// What every strength-point close-combat model does once its losses are known: the strengths drop
// (never below 0), and the two hits and the close-combat report are raised.
#pragma once

#include "game/gamerules/CloseCombat.h"

#include <cstdint>
#include <string>

namespace components
{
class HitPointsComponent;
}
namespace logic
{
class PositionInfo;
}
namespace scripting
{
class EventManager;
}
namespace state
{
class EntityManager;
}

namespace gamerules
{

int32_t modifierTotal(const CloseModifierList& list);

void subtractLoss(components::HitPointsComponent& points, int64_t loss);

// The attacker's hit on the defender (a close hit, flagged when from the flank), the defender's hit
// back, then the report of the combat in the defender's hex.
void raiseCloseCombatHits(const state::EntityManager& entityManager, const logic::PositionInfo& positions,
                          scripting::EventManager& events, uint32_t attacker, uint32_t defender,
                          const std::string& weapon, bool flank, int64_t attackerLoss, int64_t defenderLoss);

} // namespace gamerules
