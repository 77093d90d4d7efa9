// One budget for everything a load of outside files builds: the nodes it makes, how deep its trees
// and nested files go, the elements (frames, keys, vertices, child entries) it reads and the bytes it
// allocates. The outermost load on a thread opens it and every file that load opens in turn (a
// layout inside a layout, an armature inside a bone's display, an image inside a layout) charges the
// same one, so a small file that names others many times, or reuses its own records, cannot
// multiply its cost without bound.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "engine/foundation/NestingLimit.h"

namespace engine
{

struct LoadLimits
{
  std::size_t nodes = 10000;
  std::size_t depth = MAX_NESTING_DEPTH;
  std::size_t elements = 500000;
  std::size_t bytes = std::size_t{512} << 20;
};

class LoadBudget
{
public:
  explicit LoadBudget(const LoadLimits& limits) : limits_(limits) {}

  // The budget of the load under way on this thread; null outside every load.
  static LoadBudget* current();

  // Each charge is false once the load is over budget, by this charge or an earlier one; the first
  // charge that goes over logs one line naming the file and what ran out.
  bool chargeNodes(std::size_t count, const std::string& fileName);
  bool chargeElements(std::size_t count, const std::string& fileName);
  bool chargeBytes(std::size_t count, const std::string& fileName);
  // A tree level or nested file at this depth (the outermost is 1).
  bool admitsDepth(std::size_t depth, const std::string& fileName);

  bool isExhausted() const { return exhausted_; }
  // Bytes the load may still allocate.
  std::size_t remainingBytes() const { return exhausted_ ? 0 : limits_.bytes - bytes_; }
  const LoadLimits& limits() const { return limits_; }
  std::size_t nodes() const { return nodes_; }
  std::size_t elements() const { return elements_; }
  std::size_t bytes() const { return bytes_; }

private:
  bool charge(std::size_t& used, std::size_t limit, std::size_t count, const char* what,
              const std::string& fileName);
  void refuse(const char* what, std::size_t limit, const std::string& fileName);

  LoadLimits limits_;
  std::size_t nodes_ = 0;
  std::size_t elements_ = 0;
  std::size_t bytes_ = 0;
  bool exhausted_ = false;
};

// Opens this thread's load budget for the time of a load, or joins the one that a load further out
// opened (the limits given then are those of the outer load's).
class LoadScope
{
public:
  explicit LoadScope(const LoadLimits& limits = LoadLimits());
  ~LoadScope();
  LoadScope(const LoadScope&) = delete;
  LoadScope& operator=(const LoadScope&) = delete;

  LoadBudget& budget() { return *budget_; }
  // True for the scope that opened the budget: only it may refuse the load as a whole.
  bool isOutermost() const { return owned_ != nullptr; }

private:
  LoadBudget* budget_ = nullptr;
  std::unique_ptr<LoadBudget> owned_;
};

} // namespace engine
