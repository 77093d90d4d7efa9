/*
 * Starts from the template's new army and goes on offering its free slots to toggle, which checks
 * limit and or-chains, until a full pass takes none.
 */
#include "game/armies/ComputerArmyChoice.h"

#include "game/armies/ArmySpec.h"
#include "game/armies/ArmySpecChoice.h"

#include <vector>

namespace armies
{

std::unique_ptr<ArmySpecChoice> makeComputerArmyChoice(const ArmySpec& spec, int32_t maxPointsSize,
                                                       const ArmyChoiceDraw& draw)
{
  auto army = std::make_unique<ArmySpecChoice>(spec, "Temporary AI choice", maxPointsSize);
  std::vector<int32_t> candidates;
  for (int32_t i = 0; i < spec.slotCount(); ++i)
  {
    if (army->stateAt(i) == NotTaken)
    {
      candidates.push_back(i);
    }
  }
  bool changed = true;
  while (changed && !candidates.empty())
  {
    changed = false;
    const std::size_t count = candidates.size();
    const std::size_t start = draw() % count;
    // The scan wraps: five candidates and a start of 3 are tried as 3, 4, 0, 1, 2.
    for (std::size_t k = 0; k < count; ++k)
    {
      const std::size_t index = (start + k) % count;
      if (army->toggle(candidates[index]))
      {
        // A taken slot leaves the list, as toggling it again would free it.
        candidates.erase(candidates.begin() + static_cast<std::ptrdiff_t>(index));
        changed = true;
        break;
      }
    }
  }
  return army;
}

} // namespace armies
