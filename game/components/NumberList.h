#pragma once
// The numbers of a fixed-length JSON array (a position, a direction, a velocity) as a component
// reader collects them: it keeps room for N and counts every number, so that a list of another
// length can be refused instead of overrunning the room.

#include <array>
#include <cstddef>
#include <string>

namespace components
{

template <std::size_t N> class NumberList
{
public:
  void clear() { count_ = 0; }
  // The caller narrows the number (and refuses one beyond the float range) before adding it.
  void add(float value)
  {
    if (count_ < N)
    {
      values_[count_] = value;
    }
    ++count_;
  }
  bool complete() const { return count_ == N; }
  float operator[](std::size_t i) const { return values_[i]; }
  // The message for a list of the wrong length.
  std::string lengthError() const
  {
    return "Expected " + std::to_string(N) + " numbers, got " + std::to_string(count_);
  }

private:
  std::array<float, N> values_{};
  std::size_t count_ = 0;
};

} // namespace components
