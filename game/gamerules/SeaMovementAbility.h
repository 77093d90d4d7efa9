// The movement rules of sea units: water only, never into a hex held by a living unit, with the
// covered neighbours of a large ship checked side by side, and transports kept off the shore.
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

class SeaMovementAbility : public MovementAbility
{
public:
  SeaMovementAbility(const state::EntityManager& entityManager, logic::PositionInfo& positionInfo);

  StepResult stepResult(const MoverContext& context, StepNote& note) const override;
  StepResult terrainStepResult(const staticmodel::InterpenetrationType* type, int32_t fromHex, int32_t toHex,
                               const staticmodel::World& world, bool large,
                               const components::ChildLinksComponent* childLinks) const override;
  MovementAbilityType abilityType() const override { return MovementAbilityType::Sea; }

private:
  // The Obstruction entities in the hex that can count: not the mover, not carried.
  const std::vector<uint32_t>& obstructionsIn(int32_t hex, uint32_t mover) const;

  const state::EntityManager& entityManager_;
  logic::PositionInfo& positionInfo_;
  mutable std::vector<uint32_t> entities_;
};

} // namespace gamerules
