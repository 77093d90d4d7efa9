// The computer player's long path search: a best-first search over the map's hexes from a start hex
// toward a target, for one kind of mover, that returns the first path reaching the target. Its nodes
// live in the shared pool, kept between searches; one finder serves every computer player.
#pragma once

#include "game/ai/LongDistanceHexPathPool.h"
#include "game/ai/PathNode.h"

#include <cstdint>
#include <vector>

namespace staticmodel
{
class Hex;
class World;
} // namespace staticmodel

namespace ai
{

using PathRequest = PathSearchParameters;

class PathFinder
{
public:
  // A search gives up once it has created more nodes than this.
  static constexpr int32_t kNodeLimit = 50000;

  explicit PathFinder(LongDistanceHexPathPool& pool) : pool_(pool) {}
  PathFinder(const PathFinder&) = delete;
  PathFinder& operator=(const PathFinder&) = delete;

  // Bracket every search; a nested begin or an end without a begin is logged and tolerated.
  void beginSearch();
  void endSearch();

  // The index of the node that reached the target, whose parent chain leads back to the start node
  // (parent -1), or -1. With -1, exhausted tells a search that ran out of hexes (no path under the
  // request's rules) from one that gave up at the node limit. The start hex equal to the target
  // counts as no path. markOnPush closes a hex as soon as a node for it is queued, which makes the
  // search cheaper and its path less good. The request must outlive the reading of the result.
  int64_t findPath(int32_t targetHex, const staticmodel::World& world, bool& exhausted, bool markOnPush,
                   const staticmodel::Hex& startHex, const PathRequest& request);

  const std::vector<PathNode>& nodes() const { return pool_.records(); }

private:
  // An entry of the open list: the node's priority is copied in so that ordering the heap does not
  // reach into the pool; equal priorities go in the order the nodes were queued, which makes the
  // result independent of the heap's layout.
  struct OpenEntry
  {
    float priority;
    uint32_t order;
    int64_t node;
  };
  // What this search knows of one hex. A field counts in the search only when its mark equals the
  // search's, so nothing is cleared between searches.
  struct HexMarks
  {
    uint32_t closed = 0;
    uint32_t queued = 0;
    // The cheapest cost a queued node of the hex has, when queued is the search's mark.
    float queuedCost = 0.0f;
  };

  bool isClosed(int32_t hex) const { return marks_[static_cast<std::size_t>(hex)].closed == searchMark_; }
  void close(int32_t hex);
  // True when a node of the hex already waits in the open list at no more than this cost: a node at
  // this cost would come out after it, find the hex closed and add nothing.
  bool queuedNoDearer(int32_t hex, float cost) const;
  void push(int64_t node, float priority, int32_t hex, float cost);
  int64_t pop();

  std::vector<OpenEntry> open_;
  LongDistanceHexPathPool& pool_;
  std::vector<HexMarks> marks_;
  uint32_t searchMark_ = 0;
  uint32_t queuedOrder_ = 0;
  std::size_t closedCount_ = 0;
};

} // namespace ai
