#pragma once
// One step of the computer player's order choice: a filter scores a unit's candidate orders and the
// walk hands the goal orders, or the best others, to the next filter of its chain.

#include "game/orders/PossibleOrder.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace staticmodel
{
class World;
}

namespace ai
{

// Scores below 0 mark an order that meets the filter's goal; among the others a higher score is better.
inline constexpr float GOAL = -1.0f;
// Two non-goal scores closer than this (2^-23) count as equal.
inline constexpr float SCORE_TIE = 1.1920929e-7f;

// Whether the candidate is a move order, and its destination hex (-1 for other orders).
bool isMove(const orders::PossibleOrder& candidate);
int32_t destinationOf(const orders::PossibleOrder& candidate);
int32_t orderTypeOf(const orders::PossibleOrder& candidate);

class OrderFilterNode
{
public:
  OrderFilterNode(const OrderFilterNode&) = delete;
  OrderFilterNode& operator=(const OrderFilterNode&) = delete;

  // Fills one score per candidate (every score is 0 when called); must not change the candidates.
  virtual void scoreOrders(const orders::PossibleOrderList& candidates, std::vector<float>& scores,
                           uint32_t unit, int32_t side, const staticmodel::World& world) = 0;
  virtual std::string name() const = 0;

  // The filters that receive this one's goal orders and its best other orders; null ends the chain.
  void setNext(OrderFilterNode* goalNext, OrderFilterNode* nonGoalNext)
  {
    goalNext_ = goalNext;
    nonGoalNext_ = nonGoalNext;
  }

  // Walks the chain from this filter and returns one candidate, or null when none is left.
  std::shared_ptr<orders::PossibleOrder> chooseOrder(const orders::PossibleOrderList& candidates,
                                                     uint32_t unit, int32_t side,
                                                     const staticmodel::World& world);

protected:
  OrderFilterNode() = default;
  // Filters live as locals of one decision and are never deleted through this base.
  ~OrderFilterNode() = default;

private:
  OrderFilterNode* goalNext_ = nullptr;
  OrderFilterNode* nonGoalNext_ = nullptr;
};

} // namespace ai
