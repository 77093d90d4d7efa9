/*
 * Runs a best-first search from a start hex toward a target and returns the pool index of the
 * first node that touches the target. findPath pops the open entry with the lowest cost plus
 * remaining distance, closes its hex and queues the neighbours it may step to. The per-hex marks
 * hold the number of the search that set them, so raising that number makes older marks stale.
 * beginSearch and endSearch bracket the use of the pool that holds the nodes.
 */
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

namespace
{

// The heap's order: a comes out after b.
struct Later
{
  // The standard heap keeps its greatest entry in front, so greater has to mean later. Of two
  // entries at priority 7, order 3 comes out before order 5.
  template <typename Entry> bool operator()(const Entry& a, const Entry& b) const
  {
    return a.priority > b.priority || (a.priority == b.priority && a.order > b.order);
  }
};

} // namespace

void PathFinder::close(int32_t hex)
{
  uint32_t& mark = marks_[static_cast<std::size_t>(hex)].closed;
  // With markOnPush a hex is closed on queueing and again on popping; the test counts it once.
  closedCount_ += mark != searchMark_ ? 1 : 0;
  mark = searchMark_;
}

bool PathFinder::queuedNoDearer(int32_t hex, float cost) const
{
  const HexMarks& marks = marks_[static_cast<std::size_t>(hex)];
  return marks.queued == searchMark_ && marks.queuedCost <= cost;
}

void PathFinder::push(int64_t node, float priority, int32_t hex, float cost)
{
  HexMarks& marks = marks_[static_cast<std::size_t>(hex)];
  marks.queued = searchMark_;
  // Overwriting is right because findPath queues a neighbour only after queuedNoDearer has ruled
  // out a waiting node that costs no more.
  marks.queuedCost = cost;
  open_.push_back(OpenEntry{priority, queuedOrder_++, node});
  std::push_heap(open_.begin(), open_.end(), Later{});
}

int64_t PathFinder::pop()
{
  std::pop_heap(open_.begin(), open_.end(), Later{});
  const int64_t node = open_.back().node;
  open_.pop_back();
  return node;
}

int64_t PathFinder::findPath(int32_t targetHex, const staticmodel::World& world, bool& exhausted,
                             bool markOnPush, const staticmodel::Hex& startHex, const PathRequest& request)
{
  exhausted = false;
  marks_.resize(static_cast<std::size_t>(world.hexCount()));
  // Once the counter wraps to 0, old marks could match a new search, so they are wiped; 0 stays
  // reserved for untouched hexes.
  if (++searchMark_ == 0)
  {
    std::fill(marks_.begin(), marks_.end(), HexMarks{});
    searchMark_ = 1;
  }
  closedCount_ = 0;
  queuedOrder_ = 0;
  int32_t created = 0;
  const int64_t startNode = pool_.acquireStart(&startHex, &request);
  const staticmodel::Hex* target = world.hexAt(targetHex);
  open_.clear();
  if (startHex.getIndex() != targetHex)
  {
    push(startNode, 0.0f, startHex.getIndex(), 0.0f);
  }
  while (!open_.empty())
  {
    const int64_t n = pop();
    const staticmodel::Hex* hex = pool_.record(n).hex();
    const float cost = pool_.record(n).cost();
    // A hex comes out again only through a dearer node queued before the cheaper one closed it. Its
    // neighbours were all offered from the cheaper node already, at lower cost, so it adds nothing.
    // (Closing on queueing never queues a hex twice.)
    if (!markOnPush && isClosed(hex->getIndex()))
    {
      continue;
    }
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
      // From cost 2, an EnterAndStop step at stepCost 4 gives g 6, and with 3 hexes left f is 9;
      // an ordinary step gives 3 and 6.
      const float g = cost + (verdict == gamerules::StepResult::EnterAndStop ? request.stepCost : 1.0f);
      // The search ends at the first touch, so a cheaper way through a node still waiting is not
      // looked for.
      if (m == target)
      {
        const float f = g + static_cast<float>(m->distanceTo(target));
        return pool_.acquireStep(m, &request, n, g, f);
      }
      if (queuedNoDearer(m->getIndex(), g))
      {
        continue;
      }
      const float f = g + static_cast<float>(m->distanceTo(target));
      push(pool_.acquireStep(m, &request, n, g, f), f, m->getIndex(), g);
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
