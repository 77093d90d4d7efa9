// The computer player's long path search: a best-first search over the map's hexes from a start hex
// toward a target, for one kind of mover, that returns the first path reaching the target. Its nodes
// live in the shared pool, kept between searches; one finder serves every computer player.
#pragma once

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

  const std::vector<PathNode>& nodes() const { return pool_.nodes(); }

private:
  bool isClosed(int32_t hex) const { return closedMark_[static_cast<std::size_t>(hex)] == searchMark_; }
  void close(int32_t hex);

  // Node indices, kept as a min-heap on the nodes' priority.
  std::vector<int64_t> open_;
  LongDistanceHexPathPool& pool_;
  // A hex is closed in this search when its mark equals the search's; no clearing between searches.
  std::vector<uint32_t> closedMark_;
  uint32_t searchMark_ = 0;
  std::size_t closedCount_ = 0;
};

} // namespace ai
