/*
 * Keeps node indices in an array heap with the lowest priority in front: push lifts a new entry
 * above dearer parents, and pop moves the last entry to the front and sinks it.
 */
#include "game/ai/PathOpenList.h"

#include <utility>

namespace ai
{

float PathOpenList::scoreAt(std::size_t position) const
{
  return nodes_[static_cast<std::size_t>(entries_[position])].priority();
}

void PathOpenList::push(int64_t node)
{
  entries_.push_back(node);
  std::size_t i = entries_.size() - 1;
  while (i > 0)
  {
    const std::size_t parent = (i - 1) / 2;
    // Strict, so a newcomer equal to its parent stays below it.
    if (!(scoreAt(i) < scoreAt(parent)))
    {
      break;
    }
    std::swap(entries_[i], entries_[parent]);
    i = parent;
  }
}

int64_t PathOpenList::pop()
{
  if (entries_.empty())
  {
    return -1;
  }
  const int64_t result = entries_.front();
  // With a single entry this copies it onto itself, and the loop below ends at once.
  entries_.front() = entries_.back();
  entries_.pop_back();
  const std::size_t count = entries_.size();
  std::size_t b = 0;
  for (;;)
  {
    const std::size_t left = 2 * b + 1;
    const std::size_t right = left + 1;
    if (left >= count)
    {
      break;
    }
    // A tie between the children goes down the left one.
    const std::size_t child = right < count && scoreAt(right) < scoreAt(left) ? right : left;
    if (!(scoreAt(child) < scoreAt(b)))
    {
      break;
    }
    std::swap(entries_[b], entries_[child]);
    b = child;
  }
  return result;
}

} // namespace ai
