#include "game/ai/JoinAndUnloadFilters.h"

namespace ai
{

void Unload::scoreOrders(const orders::PossibleOrderList& candidates, std::vector<float>& scores, uint32_t,
                         int32_t, const staticmodel::World&)
{
  for (std::size_t i = 0; i < candidates.size(); ++i)
  {
    if (orderTypeOf(*candidates[i]) == orders::Unload)
    {
      scores[i] = GOAL;
    }
  }
}

} // namespace ai
