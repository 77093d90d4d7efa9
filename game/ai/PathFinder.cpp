#include "game/ai/PathFinder.h"

#include "game/core/log/Logger.h"
#include "game/staticmodel/Hex.h"
#include "game/staticmodel/World.h"

#include <algorithm>

namespace ai
{

void PathFinder::beginSearch()
{
  pool_.beginUse();
}

void PathFinder::endSearch()
{
  pool_.endUse();
}

void PathFinder::close(int32_t hex)
{
  uint32_t& mark = closedMark_[static_cast<std::size_t>(hex)];
  closedCount_ += mark != searchMark_ ? 1 : 0;
  mark = searchMark_;
}

int64_t PathFinder::findPath(int32_t targetHex, const staticmodel::World& world, bool& exhausted,
                             bool markOnPush, const staticmodel::Hex& startHex, const PathRequest& request)
{
  exhausted = false;
  closedMark_.resize(static_cast<std::size_t>(world.hexCount()), 0);
  if (++searchMark_ == 0)
  {
    std::fill(closedMark_.begin(), closedMark_.end(), 0);
    searchMark_ = 1;
  }
  closedCount_ = 0;
  int32_t created = 0;
  const int64_t startNode = pool_.addStartNode(&startHex, &request);
  const staticmodel::Hex* target = world.hexAt(targetHex);
  const auto later = [this](int64_t a, int64_t b)
  { return pool_.node(a).priority() > pool_.node(b).priority(); };
  open_.clear();
  if (startHex.getIndex() != targetHex)
  {
    open_.push_back(startNode);
  }
  while (!open_.empty())
  {
    std::pop_heap(open_.begin(), open_.end(), later);
    const int64_t n = open_.back();
    open_.pop_back();
    const staticmodel::Hex* hex = pool_.node(n).hex();
    const float cost = pool_.node(n).cost();
    close(hex->getIndex());
    for (int32_t direction = 0; direction < staticmodel::Hex::kDirectionCount; ++direction)
    {
      const staticmodel::Hex* m = hex->getNeighbour(direction);
      if (m == nullptr || isClosed(m->getIndex()))
      {
        continue;
      }
      if (created > kNodeLimit)
      {
        logger_log(LOG_LEVEL_INFO, "PathFinder: Gave up due to trying more than %d paths.", kNodeLimit);
        return -1;
      }
      const gamerules::StepResult verdict = request.stepVerdict(hex->getIndex(), m->getIndex());
      if (verdict == gamerules::StepResult::Blocked || request.avoids(m->getIndex()))
      {
        continue;
      }
      const float g = cost + (verdict == gamerules::StepResult::EnterAndStop ? request.stepCost : 1.0f);
      const float f = g + static_cast<float>(m->distanceTo(target));
      const int64_t node = pool_.addNode(m, &request, n, g, f);
      if (m == target)
      {
        return node;
      }
      open_.push_back(node);
      std::push_heap(open_.begin(), open_.end(), later);
      ++created;
      if (markOnPush)
      {
        close(m->getIndex());
      }
    }
  }
  logger_log(LOG_LEVEL_INFO, " No path found, visited %lu hexes, found %d paths.",
             static_cast<unsigned long>(closedCount_), created);
  exhausted = true;
  return -1;
}

} // namespace ai
