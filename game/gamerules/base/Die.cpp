#include "game/gamerules/base/Die.h"

#include "game/core/log/Logger.h"

#include <array>
#include <cctype>
#include <chrono>

namespace gamerules
{

namespace
{

constexpr uint64_t MULTIPLIER = 16807u;
constexpr uint64_t MODULUS = 2147483647u;

} // namespace

uint32_t Die::advance()
{
  // The product needs up to 46 bits.
  state_ = static_cast<uint32_t>((MULTIPLIER * state_) % MODULUS);
  return state_;
}

uint32_t Die::next()
{
  return advance();
}

double Die::nextFraction()
{
  return static_cast<double>(advance()) / static_cast<double>(MAXIMUM_STATE);
}

int Die::rollD3()
{
  return 1 + static_cast<int>(advance() % 3u);
}

int Die::rollD6()
{
  return 1 + static_cast<int>(advance() % 6u);
}

int Die::rollD10()
{
  return 1 + static_cast<int>(advance() % 10u);
}

int Die::rollD12()
{
  return 1 + static_cast<int>(advance() % 12u);
}

void Die::reseedFromClock()
{
  const auto sinceEpoch = std::chrono::steady_clock::now().time_since_epoch();
  const auto milliseconds = std::chrono::duration_cast<std::chrono::milliseconds>(sinceEpoch).count();
  const uint64_t seed = static_cast<uint64_t>(milliseconds) % MAXIMUM_STATE;
  state_ = seed == 0 ? 1u : static_cast<uint32_t>(seed);
}

std::string Die::stateText() const
{
  return std::to_string(state_);
}

bool Die::restoreStateText(std::string_view text)
{
  size_t position = 0;
  while (position < text.size() && std::isspace(static_cast<unsigned char>(text[position])))
  {
    ++position;
  }
  if (position == text.size() || !std::isdigit(static_cast<unsigned char>(text[position])))
  {
    return false;
  }
  uint64_t value = 0;
  for (; position < text.size() && std::isdigit(static_cast<unsigned char>(text[position])); ++position)
  {
    value = value * 10u + static_cast<uint64_t>(text[position] - '0');
    if (value > UINT32_MAX)
    {
      return false;
    }
  }
  // A state of 0 or of the modulus (or above) never leaves itself or breaks the rolls' range: a
  // damaged or hand-edited saved game must not freeze every later roll.
  if (value == 0 || value > MAXIMUM_STATE)
  {
    logger_log(LOG_LEVEL_WARNING, "Die: Refused the saved die state %llu, keeping %u.",
               static_cast<unsigned long long>(value), state_);
    return false;
  }
  state_ = static_cast<uint32_t>(value);
  return true;
}

float chanceOf2d6AtLeast(int n)
{
  if (n <= 2)
  {
    return 1.0f;
  }
  if (n > 12)
  {
    return 0.0f;
  }
  // Entry n - 2 counts the outcomes of two dice whose sum is at least n, summed up in steps of the
  // float 1/36 as the estimates shown to the player always were.
  static const std::array<float, 11> table = []
  {
    std::array<float, 11> chances{};
    for (int atLeast = 2; atLeast <= 12; ++atLeast)
    {
      float chance = 0.0f;
      for (int first = 1; first <= 6; ++first)
      {
        for (int second = 1; second <= 6; ++second)
        {
          if (first + second >= atLeast)
          {
            chance += 1.0f / 36.0f;
          }
        }
      }
      chances[static_cast<size_t>(atLeast - 2)] = chance;
    }
    return chances;
  }();
  return table[static_cast<size_t>(n - 2)];
}

} // namespace gamerules
