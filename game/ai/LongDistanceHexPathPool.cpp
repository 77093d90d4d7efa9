/*
 * Hands out path node records by index, reusing freed slots before the vector grows. Ending a use
 * frees all slots at once, so indices from that use must not be read afterwards.
 */
#include "game/ai/LongDistanceHexPathPool.h"

#include "game/core/log/Logger.h"

namespace ai
{

int64_t LongDistanceHexPathPool::acquireStart(const staticmodel::Hex* hex,
                                              const PathSearchParameters* context)
{
  return take(PathNode(hex, context));
}

int64_t LongDistanceHexPathPool::acquireStep(const staticmodel::Hex* hex, const PathSearchParameters* context,
                                             int64_t predecessor, float cost, float estimate)
{
  return take(PathNode(hex, context, predecessor, cost, estimate));
}

bool LongDistanceHexPathPool::beginUse()
{
  if (inUse_)
  {
    logger_log(LOG_LEVEL_ERROR, "LongDistanceHexPathPool already in use.");
    return false;
  }
  inUse_ = true;
  return true;
}

void LongDistanceHexPathPool::endUse()
{
  if (!inUse_)
  {
    logger_log(LOG_LEVEL_ERROR, "LongDistanceHexPathPool was not in use.");
    return;
  }
  inUse_ = false;
  available_ = records_.size();
}

int64_t LongDistanceHexPathPool::take(const PathNode& record)
{
  // With three records free, takes return 2, 1 and 0, then append at 3. The slot is overwritten
  // whole, so nothing of the earlier search remains.
  if (available_ > 0)
  {
    --available_;
    records_[available_] = record;
    return static_cast<int64_t>(available_);
  }
  records_.push_back(record);
  return static_cast<int64_t>(records_.size() - 1);
}

} // namespace ai
