// The movement rules of air units: they fly over everything but Blocked hexes, and may stop only
// where nothing they know of holds the hex against them and the ground below is not water or cliff.
#pragma once

#include "game/gamerules/MovementAbility.h"

#include <vector>

namespace logic
{
class PositionInfo;
}

namespace state
{
class EntityManager;
}

namespace gamerules
{

class AirMovementAbility : public MovementAbility
{
public:
  AirMovementAbility(logic::PositionInfo& positionInfo, const state::EntityManager& entityManager);

  StepResult stepResult(const MoverContext& context, StepNote& note) const override;
  // Aircraft are never held by terrain.
  StepResult terrainStepResult(const staticmodel::InterpenetrationType*, int32_t, int32_t,
                               const staticmodel::World&, bool,
                               const components::ChildLinksComponent*) const override
  {
    return StepResult::Enter;
  }
  MovementAbilityType abilityType() const override { return MovementAbilityType::Air; }

private:
  logic::PositionInfo& positionInfo_;
  const state::EntityManager& entityManager_;
  mutable std::vector<uint32_t> entities_;
};

} // namespace gamerules
