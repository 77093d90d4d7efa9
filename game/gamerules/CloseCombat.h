// One close combat (a melee or the impact of a charge) between an attacker and an adjacent defender,
// in the model of an era, as the combat analysis reads it. Every answer was computed by the model's
// constructor.
#pragma once

#include "game/gamerules/base/CloseModifier.h"

#include <cstdint>
#include <vector>

namespace gamerules
{

using CloseModifierList = std::vector<const CloseModifier*>;

class CloseCombat
{
public:
  virtual int32_t attackerTroopType() const = 0;
  virtual int32_t defenderTroopType() const = 0;
  // The attacker's troop-against-troop advantage before modifiers.
  virtual int32_t baseAdvantage() const = 0;
  virtual CloseModifierList attackerModifiers() const = 0;
  virtual CloseModifierList defenderModifiers() const = 0;
  virtual int32_t attackerModifierTotal() const = 0;
  virtual int32_t defenderModifierTotal() const = 0;
  // Chances of success per attack.
  virtual float defenderHitChance() const = 0;
  virtual float attackerHitChance() const = 0;
  // Dice rolled by each side.
  virtual int32_t attackerAttacks() const = 0;
  virtual int32_t defenderAttacks() const = 0;
  // The roll the attacker needs; 0 in models without one.
  virtual int32_t attackerHitNumber() const = 0;

protected:
  CloseCombat() = default;
  CloseCombat(const CloseCombat&) = default;
  CloseCombat& operator=(const CloseCombat&) = default;
  // Combats are held by their concrete type, never deleted through this interface.
  ~CloseCombat() = default;
};

} // namespace gamerules
