// Damaged copies of outside data for corruption tests, from a seeded generator: a seed always gives
// the same damage, so a failing input can be made again.
#pragma once

#include <cstddef>
#include <cstdint>

namespace testsupport
{

// The numbers the damage is chosen by: the same seed, the same sequence.
class SeededNumbers
{
public:
  explicit SeededNumbers(std::uint32_t seed) : state(seed) {}

  std::uint32_t next()
  {
    state = state * 1664525u + 1013904223u;
    return state >> 8;
  }

private:
  std::uint32_t state;
};

class SeededDamage : public SeededNumbers
{
public:
  using SeededNumbers::SeededNumbers;

  // One damaged copy of a byte container (a string or a vector of bytes): one to three edits, each a
  // bit flip or a 32- or 16-bit field set to 0, -1 or its maximum.
  template <typename Bytes> Bytes mutate(const Bytes& input)
  {
    Bytes out = input;
    const int edits = 1 + static_cast<int>(next() % 3);
    for (int e = 0; e < edits && !out.empty(); ++e)
    {
      const std::size_t at = next() % out.size();
      switch (next() % 5)
      {
      case 0:
        out[at] = static_cast<typename Bytes::value_type>(static_cast<unsigned char>(out[at]) ^
                                                          (1u << (next() % 8)));
        break;
      case 1:
        put(out, at, 0u, 4);
        break;
      case 2:
        put(out, at, 0xFFFFFFFFu, 4);
        break;
      case 3:
        put(out, at, 0x7FFFFFFFu, 4);
        break;
      default:
        put(out, at, 0xFFFFu, 2);
        break;
      }
    }
    return out;
  }

private:
  // The value's low bytes, least significant first, as far as the container reaches.
  template <typename Bytes>
  static void put(Bytes& bytes, std::size_t at, std::uint32_t value, std::size_t width)
  {
    for (std::size_t i = 0; i < width && at + i < bytes.size(); ++i)
    {
      bytes[at + i] = static_cast<typename Bytes::value_type>(static_cast<std::uint8_t>(value >> (8 * i)));
    }
  }
};

} // namespace testsupport
