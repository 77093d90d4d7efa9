#pragma once
// Counts the heap allocations of a benchmark program by replacing the global operator new and
// delete. Include it in exactly one source file of each benchmark program: the replacements are
// program-wide definitions.

#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <new>

// The replaced global allocation functions pair malloc with free themselves; the compiler cannot
// see that and warns at every inlined delete.
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"

namespace bench
{

inline std::atomic<std::uint64_t> allocationCounter{0};

// Allocations made so far by the whole program.
inline std::uint64_t allocationCount()
{
  return allocationCounter.load(std::memory_order_relaxed);
}

} // namespace bench

void* operator new(std::size_t size)
{
  bench::allocationCounter.fetch_add(1, std::memory_order_relaxed);
  if (void* block = std::malloc(size == 0 ? 1 : size))
  {
    return block;
  }
  throw std::bad_alloc();
}

void operator delete(void* block) noexcept
{
  std::free(block);
}

void operator delete(void* block, std::size_t) noexcept
{
  std::free(block);
}
