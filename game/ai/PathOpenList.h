// The path finder's priority queue of search nodes still to expand: a binary min-heap of node
// indices ordered by each node's estimated total. The node table grows while a search runs, so the
// list holds the table itself and looks every node up afresh at each comparison.
#pragma once

#include "game/ai/PathNode.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace ai
{

class PathOpenList
{
public:
  explicit PathOpenList(const std::vector<PathNode>& nodeTable) : nodes_(nodeTable) {}
  PathOpenList(const PathOpenList&) = delete;
  PathOpenList& operator=(const PathOpenList&) = delete;

  // Removes every entry; the storage stays for the next search.
  void clear() { entries_.clear(); }
  // node must index the table (never -1).
  void push(int64_t node);
  // The node of the lowest score, removed from the list; -1 when the list is empty.
  int64_t pop();
  std::size_t size() const { return entries_.size(); }

private:
  float scoreAt(std::size_t position) const;

  const std::vector<PathNode>& nodes_;
  std::vector<int64_t> entries_;
};

} // namespace ai
