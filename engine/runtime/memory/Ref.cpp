#include "engine/runtime/memory/Ref.h"

#include <iterator>
#include <new>
#include <utility>

namespace engine
{

namespace
{
DeferredReleasePoolStack* stackInstance = nullptr;
constexpr std::size_t poolInitialCapacity = 150;
constexpr std::size_t stackInitialCapacity = 10;
} // namespace

void Ref::dropReference()
{
  --referenceCount;
  if (referenceCount == 0)
  {
    delete this;
  }
}

Ref* Ref::deferRelease()
{
  DeferredReleasePoolStack* stack = DeferredReleasePoolStack::singleton();
  DeferredReleasePool* pool = stack == nullptr ? nullptr : stack->readTopPool();
  // Only an exhausted heap leaves no pool; the object then keeps the reference it was made with.
  if (pool != nullptr)
  {
    pool->enlist(this);
  }
  return this;
}

DeferredReleasePool::DeferredReleasePool(std::string poolName) : name(std::move(poolName))
{
  objects.reserve(poolInitialCapacity);
  if (DeferredReleasePoolStack* stack = DeferredReleasePoolStack::singleton())
  {
    stack->pushPool(this);
  }
}

DeferredReleasePool::~DeferredReleasePool()
{
  // A destructor run by the drain may defer further objects into this pool; nothing would pay them
  // once the pool is gone, so drain until nothing is owed.
  while (!objects.empty())
  {
    drain();
  }
  if (stackInstance != nullptr)
  {
    stackInstance->removePool(this);
  }
}

void DeferredReleasePool::enlist(Ref* object)
{
  objects.push_back(object);
}

void DeferredReleasePool::drain()
{
  // Objects enlisted by destructors that run below land in the pool's fresh array and wait for the
  // next drain.
  std::vector<Ref*> owed = std::move(objects);
  objects = std::vector<Ref*>();
  for (Ref* object : owed)
  {
    object->dropReference();
  }
}

DeferredReleasePoolStack::DeferredReleasePoolStack()
{
  pools.reserve(stackInitialCapacity);
}

DeferredReleasePoolStack* DeferredReleasePoolStack::singleton()
{
  if (stackInstance == nullptr)
  {
    stackInstance = new (std::nothrow) DeferredReleasePoolStack();
    if (stackInstance == nullptr)
    {
      return nullptr;
    }
    // Recorded before the default pool is built: the pool's constructor pushes itself on this stack.
    new (std::nothrow) DeferredReleasePool("engine autorelease pool");
  }
  return stackInstance;
}

void DeferredReleasePoolStack::discardShared()
{
  if (stackInstance == nullptr)
  {
    return;
  }
  while (!stackInstance->pools.empty())
  {
    // The pool's destructor drains it and pops it off the stack.
    delete stackInstance->pools.back();
  }
  delete stackInstance;
  stackInstance = nullptr;
}

void DeferredReleasePoolStack::pushPool(DeferredReleasePool* pool)
{
  pools.push_back(pool);
}

DeferredReleasePool* DeferredReleasePoolStack::readTopPool() const
{
  return pools.empty() ? nullptr : pools.back();
}

void DeferredReleasePoolStack::removePool(DeferredReleasePool* pool)
{
  // Pools go in the reverse of their creation order, so this is the top; searching from the top keeps
  // the stack free of a dangling entry even if an owner breaks that order.
  for (auto it = pools.rbegin(); it != pools.rend(); ++it)
  {
    if (*it == pool)
    {
      pools.erase(std::next(it).base());
      return;
    }
  }
}

} // namespace engine
