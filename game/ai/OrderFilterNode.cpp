/*
 * Narrows a unit's candidate orders one filter at a time until a single order, or none, is left. A
 * call to chooseOrder has the filter score the list it was given, splits that list into goals and
 * the tied best of the rest, and then either returns an order or hands the shorter list to a
 * linked filter, which repeats the process. When there is at least one goal, the other orders are
 * dropped for good. The small helpers give the filters an order's type and destination.
 */
#include "game/ai/OrderFilterNode.h"

#include "game/core/log/Logger.h"
#include "game/orders/MoveOrder.h"

#include <cmath>

namespace ai
{

namespace
{

// The walk explains itself for one unit only, so that a traced game stays readable.
constexpr uint32_t TRACED_UNIT = 22;

} // namespace

int32_t orderTypeOf(const orders::PossibleOrder& candidate)
{
  // A candidate may carry no order; -1 stands in for its type so that callers need no null check
  // of their own.
  return candidate.order != nullptr ? candidate.order->type() : -1;
}

bool isMove(const orders::PossibleOrder& candidate)
{
  return orderTypeOf(candidate) == orders::Move;
}

int32_t destinationOf(const orders::PossibleOrder& candidate)
{
  // This test guards the cast below: it rejects other order types and also a candidate whose order
  // is null.
  if (!isMove(candidate))
  {
    return -1;
  }
  return static_cast<const orders::MoveOrder&>(*candidate.order).destinationHex();
}

std::shared_ptr<orders::PossibleOrder>
OrderFilterNode::chooseOrder(const orders::PossibleOrderList& candidates, uint32_t unit, int32_t side,
                             const staticmodel::World& world)
{
  // A filter that returns without scoring leaves all zeros, so every candidate ties and the whole
  // list goes on unchanged.
  std::vector<float> scores(candidates.size(), 0.0f);
  scoreOrders(candidates, scores, unit, side, world);

  orders::PossibleOrderList goals;
  orders::PossibleOrderList best;
  float bestScore = 0.0f;
  // Scores 0, 2, 2, 1 leave the second and third in best: 2 clears the earlier tie at 0, the next
  // 2 joins it, and 1 is dropped.
  for (std::size_t i = 0; i < candidates.size(); ++i)
  {
    const float score = scores[i];
    if (score < 0.0f)
    {
      goals.push_back(candidates[i]);
    }
    else if (score > bestScore)
    {
      best.clear();
      best.push_back(candidates[i]);
      bestScore = score;
    }
    else if (std::fabs(score - bestScore) < SCORE_TIE)
    {
      best.push_back(candidates[i]);
    }
  }

  const bool traced = unit == TRACED_UNIT;
  const std::string filter = traced ? name() : std::string();
  if (!goals.empty())
  {
    if (goalNext_ == nullptr)
    {
      if (traced)
      {
        logger_log(LOG_LEVEL_INFO, "[NULL-A] Choosing one of the %lu goal orders for '%s' (order \"%s\").",
                   static_cast<unsigned long>(goals.size()), filter.c_str(),
                   goals.front()->order->describe().c_str());
      }
      return goals.front();
    }
    // A lone goal is final: goalNext_ is not asked, so a later filter cannot reject it.
    if (goals.size() == 1)
    {
      if (traced)
      {
        logger_log(LOG_LEVEL_INFO, "Choosing the one goal order for '%s' (order \"%s\").", filter.c_str(),
                   goals.front()->order->describe().c_str());
      }
      return goals.front();
    }
    if (traced)
    {
      logger_log(LOG_LEVEL_INFO, "Passing %lu goal orders for '%s' to next filter.",
                 static_cast<unsigned long>(goals.size()), filter.c_str());
    }
    return goalNext_->chooseOrder(goals, unit, side, world);
  }

  if (nonGoalNext_ == nullptr)
  {
    // Without goals this means the candidate list was empty, since even a score of 0 ties with the
    // starting bestScore.
    if (best.empty())
    {
      return nullptr;
    }
    // A morph is the choice of last resort: it changes the unit without bringing it anywhere.
    std::shared_ptr<orders::PossibleOrder> chosen = best.front();
    // The search runs from the back, so Morph, Move, Morph yields the Move, and of two tied moves
    // the later one wins. The front order stands only if all are morphs.
    for (auto it = best.rbegin(); it != best.rend(); ++it)
    {
      if (orderTypeOf(**it) != orders::Morph)
      {
        chosen = *it;
        break;
      }
    }
    if (traced)
    {
      logger_log(
          LOG_LEVEL_INFO,
          "[NULL-NA] Choosing one of the %lu non-goal orders for '%s'. (Order \"%s\", should have score %f.)",
          static_cast<unsigned long>(best.size()), filter.c_str(), chosen->order->describe().c_str(),
          static_cast<double>(bestScore));
    }
    return chosen;
  }
  if (best.size() == 1)
  {
    if (traced)
    {
      logger_log(LOG_LEVEL_INFO, "Choosing the one non-goal order for '%s' (order \"%s\").", filter.c_str(),
                 best.front()->order->describe().c_str());
    }
    return best.front();
  }
  if (traced)
  {
    logger_log(LOG_LEVEL_INFO, "Passing %lu non-goal orders for '%s' to next filter.",
               static_cast<unsigned long>(best.size()), filter.c_str());
  }
  return nonGoalNext_->chooseOrder(best, unit, side, world);
}

} // namespace ai
