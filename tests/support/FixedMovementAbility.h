// A movement ability of a fixed kind that lets every step through, for tests that only need the
// three shared ability objects to tell apart (reading a Mobility component, for one).
#pragma once

#include "game/gamerules/MovementAbility.h"

namespace testsupport
{

class FixedMovementAbility : public gamerules::MovementAbility
{
public:
  explicit FixedMovementAbility(gamerules::MovementAbilityType type) : type_(type) {}

  gamerules::StepResult stepResult(const gamerules::MoverContext&, gamerules::StepNote& note) const override
  {
    note = gamerules::StepNote::None;
    return gamerules::StepResult::Enter;
  }
  gamerules::StepResult terrainStepResult(const staticmodel::InterpenetrationType*, int32_t, int32_t,
                                          const staticmodel::World&, bool,
                                          const components::ChildLinksComponent*) const override
  {
    return gamerules::StepResult::Enter;
  }
  gamerules::MovementAbilityType abilityType() const override { return type_; }

private:
  gamerules::MovementAbilityType type_;
};

} // namespace testsupport
