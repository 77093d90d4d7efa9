// The space rules help a computer player below the hardest difficulty: the units it attacks get an
// easier defence. The rules ask the player manager, which sits above them, through this test.
#pragma once

#include "game/components/AllegianceComponent.h"
#include "game/components/SideComponent.h"
#include "game/logic/ComponentLookup.h"

#include <cstdint>
#include <functional>
#include <optional>

namespace gamerules
{

// True when the computer plays the side.
using ComputerSideTest = std::function<bool(uint32_t side)>;

// The AI difficulty of the side the unit belongs to, when the computer plays it; none for a unit
// without an Allegiance, a human side, or a side without a Side component.
inline std::optional<components::AIDifficulty> computerDifficultyOf(const state::EntityManager& entityManager,
                                                                    uint32_t unit,
                                                                    const ComputerSideTest& isAISide)
{
  const auto* allegiance =
      logic::componentOf<components::AllegianceComponent>(entityManager, unit, components::Allegiance);
  if (allegiance == nullptr || !isAISide || !isAISide(allegiance->side))
  {
    return std::nullopt;
  }
  const auto* side =
      logic::componentOf<components::SideComponent>(entityManager, allegiance->side, components::Side);
  if (side == nullptr)
  {
    return std::nullopt;
  }
  return static_cast<components::AIDifficulty>(side->aiDifficulty);
}

} // namespace gamerules
