/*
 * Answers questions about one unit from the current store: two answers are read off its behaviour
 * tree, the third comes from running the ranged attack listing into a temporary list. No answer is
 * kept between calls.
 */
#include "game/orders/TreeOrderQueries.h"

#include "game/components/BehaviourTreeComponent.h"
#include "game/orders/MoveOrder.h"
#include "game/orders/RangedAttackOrder.h"
#include "game/orders/UnitState.h"

namespace orders
{

bool TreeOrderQueries::treeHandlesOrderType(uint32_t entity, int32_t orderType) const
{
  return treeHandlesOrder(store_, entity, orderType);
}

bool TreeOrderQueries::holdsForceMarchMove(uint32_t entity) const
{
  const auto* tree =
      componentOf<components::BehaviourTreeComponent>(store_, entity, components::BehaviourTree);
  // The cast of a null order gives null, so a missing tree, a tree without an order and an order
  // of another kind all end in false.
  const auto* move = tree != nullptr ? dynamic_cast<const MoveOrder*>(tree->order.get()) : nullptr;
  return move != nullptr && move->isForceMarch();
}

bool TreeOrderQueries::hasPossibleRangedAttack(uint32_t entity, const staticmodel::World& world,
                                               const gamerules::CombatFactory& estimates) const
{
  PossibleOrderList attacks;
  RangedAttackOrder::appendPossibleRangedAttacks(entity, store_, mod_, world, attacks, estimates, combatInfo_,
                                                 entityInfo_, positions_, replay_);
  return !attacks.empty();
}

} // namespace orders
