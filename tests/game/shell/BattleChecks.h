// What a battle played to its end between computer sides must show in the battle tests: it ended
// within its turn limit, each side moved and fought, and nothing was logged as a warning or an error.
#pragma once

#include "tests/game/shell/ComputerBattle.h"
#include "tests/support/LogLines.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace battletest
{

// `over` is what playToEnd returned; each side must have moved at least `moved` units.
inline void expectFoughtToItsEnd(ComputerBattle& battle, bool over, int32_t turnLimit,
                                 const testsupport::LogLines& log, std::size_t moved = 1)
{
  EXPECT_TRUE(over) << "not over after " << battle.frames() << " steps";
  const components::TurnCounterComponent* counter = battle.counter();
  if (counter == nullptr)
  {
    ADD_FAILURE() << "the battle has no turn counter";
    return;
  }
  EXPECT_LE(counter->gameTurn, turnLimit);
  for (const uint32_t side : {0u, 1u})
  {
    const SideTally& tally = battle.tally[side];
    EXPECT_GE(tally.moved.size(), moved) << "side " << side << " moved too few units";
    EXPECT_FALSE(tally.fired.empty() && tally.charged.empty()) << "side " << side << " never fought";
  }
  EXPECT_EQ(log.errors(), std::vector<std::string>{});
  EXPECT_EQ(log.warnings(), std::vector<std::string>{});
}

} // namespace battletest
