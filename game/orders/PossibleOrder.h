#pragma once
// One entry of a possible-order list: the order, and for some kinds the values that the interface
// and the computer player read beside it. The reader tells the records apart by the order's type.

#include "game/orders/Order.h"

#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

namespace orders
{

struct PossibleOrder
{
  explicit PossibleOrder(std::shared_ptr<Order> order) : order(std::move(order)) {}
  virtual ~PossibleOrder() = default;

  std::shared_ptr<Order> order;
};

using PossibleOrderList = std::vector<std::shared_ptr<PossibleOrder>>;

struct PossibleMove : PossibleOrder
{
  PossibleMove(std::shared_ptr<Order> order, bool firstFlag, bool secondFlag, int32_t stepValue)
      : PossibleOrder(std::move(order)), firstFlag(firstFlag), secondFlag(secondFlag), stepValue(stepValue)
  {
  }
  // The move costs more than the unit's allowance.
  bool firstFlag;
  // Within the allowance, no usable weapon of the unit may fire after moving (and, in the ancient
  // and renaissance eras, it has one); true for moves beyond the allowance outside those eras.
  bool secondFlag;
  int32_t stepValue;
};

struct PossibleRangedAttack : PossibleOrder
{
  PossibleRangedAttack(std::shared_ptr<Order> order, float expectedResult, float chanceOfNoEffect,
                       bool outOfArc)
      : PossibleOrder(std::move(order)), expectedResult(expectedResult), chanceOfNoEffect(chanceOfNoEffect),
        outOfArc(outOfArc)
  {
  }
  float expectedResult;
  float chanceOfNoEffect;
  bool outOfArc;
};

struct PossibleMelee : PossibleOrder
{
  PossibleMelee(std::shared_ptr<Order> order, float expectedDefenderLosses, float expectedAttackerLosses)
      : PossibleOrder(std::move(order)), expectedDefenderLosses(expectedDefenderLosses),
        expectedAttackerLosses(expectedAttackerLosses)
  {
  }
  float expectedDefenderLosses;
  float expectedAttackerLosses;
};

struct PossibleCharge : PossibleOrder
{
  PossibleCharge(std::shared_ptr<Order> order, float expectedDefenderLosses, float expectedAttackerLosses,
                 bool targetEvades)
      : PossibleOrder(std::move(order)), expectedDefenderLosses(expectedDefenderLosses),
        expectedAttackerLosses(expectedAttackerLosses), targetEvades(targetEvades)
  {
  }
  float expectedDefenderLosses;
  float expectedAttackerLosses;
  bool targetEvades;
};

struct PossibleJoin : PossibleOrder
{
  PossibleJoin(std::shared_ptr<Order> order, uint32_t leader, uint32_t unit)
      : PossibleOrder(std::move(order)), leader(leader), unit(unit)
  {
  }
  uint32_t leader;
  uint32_t unit;
};

struct PossibleRally : PossibleOrder
{
  PossibleRally(std::shared_ptr<Order> order, uint32_t leader, uint32_t unit)
      : PossibleOrder(std::move(order)), leader(leader), unit(unit)
  {
  }
  uint32_t leader;
  uint32_t unit;
};

} // namespace orders
