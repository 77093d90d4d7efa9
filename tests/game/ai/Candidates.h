// Candidate orders for the computer player's tests: moves, morphs, attacks and unloads built the way
// the possible-order list builds them, with the values the filters read.
#pragma once

#include "game/orders/BasicOrders.h"
#include "game/orders/ChargeOrder.h"
#include "game/orders/MeleeOrder.h"
#include "game/orders/MorphOrder.h"
#include "game/orders/MoveOrder.h"
#include "game/orders/PossibleOrder.h"
#include "game/orders/RangedAttackOrder.h"
#include "game/orders/TransportOrders.h"
#include "game/staticmodel/RangedWeaponSpec.h"

#include <rapidjson/document.h>

#include <memory>

namespace aitest
{

// Builds the move as a PossibleMove, since a plain PossibleOrder has no place for the allowance
// flag and step value. The flag between them is fixed at false. move(5, 12) gives an order for
// entity 5 to hex 12 with false, false, 0; move(5, 12, true, 3) gives true, false, 3.
inline std::shared_ptr<orders::PossibleOrder> move(uint32_t unit, int32_t hex, bool beyondAllowance = false,
                                                   int32_t stepValue = 0)
{
  return std::make_shared<orders::PossibleMove>(std::make_shared<orders::MoveOrder>(unit, hex),
                                                beyondAllowance, false, stepValue);
}

// The order names only the unit, not the form it would change to, and the plain PossibleOrder
// carries no estimate.
inline std::shared_ptr<orders::PossibleOrder> morph(uint32_t unit)
{
  return std::make_shared<orders::PossibleOrder>(std::make_shared<orders::MorphOrder>(unit));
}

inline std::shared_ptr<orders::PossibleOrder> unload(uint32_t unit)
{
  return std::make_shared<orders::PossibleOrder>(std::make_shared<orders::UnloadOrder>(unit));
}

// Takes the turn entity rather than a unit, so the order's entity is not one of the side's pieces.
inline std::shared_ptr<orders::PossibleOrder> endTurn(uint32_t turnEntity)
{
  return std::make_shared<orders::PossibleOrder>(std::make_shared<orders::EndTurnOrder>(turnEntity));
}

// A plain musket the attack candidates name; its values do not matter to the filters.
inline const staticmodel::RangedWeaponSpec& musket()
{
  // Built once, on the first call, and kept until the program ends. RangedAttackOrder hands back
  // the address of the spec it was given, so the spec has to outlive every order made from it.
  static const staticmodel::RangedWeaponSpec spec = []
  {
    rapidjson::Document document;
    document.Parse(R"({"projectile": "ball"})");
    return staticmodel::RangedWeaponSpec(document, "musket", true);
  }();
  return spec;
}

inline std::shared_ptr<orders::PossibleOrder> fire(uint32_t unit, uint32_t target, float estimate)
{
  // The unit is passed twice, as the entity under orders and as the one that fires, with weapon
  // index 0.
  return std::make_shared<orders::PossibleRangedAttack>(
      std::make_shared<orders::RangedAttackOrder>(unit, unit, target, 0, musket()), estimate, 0.0f, false);
}

// The defender's losses come before the attacker's. Both are floats, so swapped arguments would
// still compile.
inline std::shared_ptr<orders::PossibleOrder> melee(uint32_t unit, uint32_t target, float defenderLosses,
                                                    float attackerLosses)
{
  return std::make_shared<orders::PossibleMelee>(std::make_shared<orders::MeleeOrder>(unit, target),
                                                 defenderLosses, attackerLosses);
}

inline std::shared_ptr<orders::PossibleOrder> charge(uint32_t unit, uint32_t target, float defenderLosses,
                                                     float attackerLosses)
{
  // The target is the last argument of ChargeOrder, after two zeros, unlike MeleeOrder, where it
  // directly follows the unit.
  return std::make_shared<orders::PossibleCharge>(std::make_shared<orders::ChargeOrder>(unit, 0, 0, target),
                                                  defenderLosses, attackerLosses, false);
}

// The goal weight, short for the tables.
inline constexpr float G = ai::GOAL;

} // namespace aitest
