// The one store of node records that the computer player's long hex searches share: the path
// finder's searches and the region labelling. Records are handed out by index and kept between
// searches, so once the pool has grown to the largest search, searches allocate no records.
#pragma once

#include "game/ai/PathNode.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace staticmodel
{
class Hex;
}

namespace ai
{

class LongDistanceHexPathPool
{
public:
  LongDistanceHexPathPool() = default;
  LongDistanceHexPathPool(const LongDistanceHexPathPool&) = delete;
  LongDistanceHexPathPool& operator=(const LongDistanceHexPathPool&) = delete;

  // Every record handed out so far, by index. An acquire may append and so move the records: read
  // through this again after each acquire; indices stay valid.
  const std::vector<PathNode>& records() const { return records_; }
  // i must be an index handed out by an acquire.
  const PathNode& record(int64_t i) const { return records_[static_cast<std::size_t>(i)]; }

  // A search's first record: no predecessor, cost and estimate 0.
  int64_t acquireStart(const staticmodel::Hex* hex, const PathSearchParameters* context);
  int64_t acquireStep(const staticmodel::Hex* hex, const PathSearchParameters* context, int64_t predecessor,
                      float cost, float estimate);

  // Marks the pool as held by one search (or a run of searches) and returns true. When it is held
  // already, logs an error, changes nothing and returns false: the caller may go on, adding records
  // below the holder's, but must leave the ending to the holder, whose records an end would free.
  bool beginUse();
  // Frees the mark and makes every record available again. When the pool was not held, logs an error
  // and changes nothing: records taken outside a use wait for the next proper end.
  void endUse();
  bool inUse() const { return inUse_; }

private:
  int64_t take(const PathNode& record);

  std::vector<PathNode> records_;
  // Records below this index are free; they are handed out from the top down.
  std::size_t available_ = 0;
  bool inUse_ = false;
};

} // namespace ai
