/*
 * Decides whether a single hex step is allowed and turns an allowed one into a new pool node.
 * PathFinder calls stepVerdict and avoids directly and prices the step itself, while
 * floodPathCosts goes through step, so a change to the price rule concerns both.
 */
#include "game/ai/PathNode.h"

#include "game/ai/LongDistanceHexPathPool.h"
#include "game/gamerules/MovementAbility.h"
#include "game/staticmodel/Hex.h"
#include "game/staticmodel/World.h"

namespace ai
{

gamerules::StepResult PathSearchParameters::stepVerdict(int32_t fromHex, int32_t toHex) const
{
  if (movementAbility == nullptr || world == nullptr)
  {
    // Without an ability or a world every step is refused, so a search finds nothing.
    return gamerules::StepResult::Blocked;
  }
  return movementAbility->terrainStepResult(obstructionSpec, fromHex, toHex, *world, flag, nullptr);
}

bool PathSearchParameters::avoids(int32_t hexIndex) const
{
  return area != nullptr && area->count(hexIndex) != 0;
}

int64_t PathNode::step(const staticmodel::Hex& neighbour, int32_t estimate, int64_t parentIndex,
                       LongDistanceHexPathPool& pool) const
{
  const PathSearchParameters* parameters = parameters_;
  const int32_t to = neighbour.getIndex();
  const gamerules::StepResult verdict = parameters->stepVerdict(hex_->getIndex(), to);
  if (verdict == gamerules::StepResult::Blocked || parameters->avoids(to))
  {
    return -1;
  }
  const float stepCost = verdict == gamerules::StepResult::EnterAndStop ? parameters->stepCost : 1.0f;
  // Read before the pool grows: this node may live in it.
  const float cost = cost_ + stepCost;
  // The estimate enters the priority alone: cost 2, a step of 1 and estimate 3 give cost 3,
  // priority 6.
  return pool.acquireStep(&neighbour, parameters, parentIndex, cost, cost + static_cast<float>(estimate));
}

} // namespace ai
