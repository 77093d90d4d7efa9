// Loss smoothing of the Napoleonic rules: the losses of a volley or a melee lie between the hits
// rolled and the hits expected, so that luck swings less. A world's turn counter may switch it off.
#pragma once

#include "game/components/TurnCounterComponent.h"
#include "game/gamerules/base/Die.h"
#include "game/state/EntityManager.h"

#include <cmath>
#include <cstdint>

namespace gamerules
{

inline bool lossSmoothingDisabled(const state::EntityManager& entityManager)
{
  const state::EntityManager::ComponentMap& counters = entityManager.componentMap(components::TurnCounter);
  return !counters.empty() &&
         static_cast<const components::TurnCounterComponent&>(*counters.begin()->second).disableLossSmoothing;
}

// The mean of the expected and the rolled hits, its fraction rounded up with that chance; draws one
// fraction from the die.
inline float smoothedLosses(float expectedHits, int32_t hits, Die& die)
{
  const float mean = (expectedHits + static_cast<float>(hits)) / 2.0f;
  const float whole = std::floor(mean);
  return whole + (static_cast<double>(mean - whole) > die.nextFraction() ? 1.0f : 0.0f);
}

} // namespace gamerules
