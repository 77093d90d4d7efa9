/*
 * Counts what a load uses against fixed limits and refuses further charges once one limit is
 * passed. The outermost LoadScope on a thread publishes its budget through a thread-local pointer,
 * and inner scopes pick it up there. Scopes must therefore end in reverse order of opening, on the
 * thread that opened them.
 */
#include "engine/foundation/LoadBudget.h"

#include "engine/foundation/DataRefusalLog.h"

namespace engine
{

namespace
{
thread_local LoadBudget* activeBudget = nullptr;
}

LoadBudget* LoadBudget::current()
{
  return activeBudget;
}

void LoadBudget::refuse(const char* what, std::size_t limit, const std::string& fileName)
{
  // Only the first refusal is logged; the flag then fails later charges of every kind.
  if (!exhausted_)
  {
    exhausted_ = true;
    engineutil::logDataRefusal("Load budget: '%s' takes the load past its %zu %s; refused", fileName.c_str(),
                               limit, what);
  }
}

bool LoadBudget::charge(std::size_t& used, std::size_t limit, std::size_t count, const char* what,
                        const std::string& fileName)
{
  if (exhausted_)
  {
    return false;
  }
  // used never exceeds limit, so the subtraction cannot wrap as used + count could. With 9990 of
  // 10000 used, 10 passes and 11 is refused.
  if (count > limit - used)
  {
    refuse(what, limit, fileName);
    return false;
  }
  used += count;
  return true;
}

bool LoadBudget::chargeNodes(std::size_t count, const std::string& fileName)
{
  return charge(nodes_, limits_.nodes, count, "nodes", fileName);
}

bool LoadBudget::chargeElements(std::size_t count, const std::string& fileName)
{
  return charge(elements_, limits_.elements, count, "elements", fileName);
}

bool LoadBudget::chargeBytes(std::size_t count, const std::string& fileName)
{
  return charge(bytes_, limits_.bytes, count, "bytes", fileName);
}

bool LoadBudget::admitsDepth(std::size_t depth, const std::string& fileName)
{
  if (exhausted_)
  {
    return false;
  }
  if (depth > limits_.depth)
  {
    refuse("levels of nesting", limits_.depth, fileName);
    return false;
  }
  return true;
}

LoadScope::LoadScope(const LoadLimits& limits)
{
  if (activeBudget != nullptr)
  {
    budget_ = activeBudget;
    return;
  }
  owned_ = std::make_unique<LoadBudget>(limits);
  budget_ = owned_.get();
  activeBudget = budget_;
}

LoadScope::~LoadScope()
{
  // A scope that merely joined leaves the pointer for its opener to clear.
  if (owned_ != nullptr)
  {
    activeBudget = nullptr;
  }
}

} // namespace engine
