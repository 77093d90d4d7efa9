// One ranged attack of an attacker on a defender with one weapon, in the model of an era. The
// constructor of each model does the whole computation; afterwards the caller only reads it.
#pragma once

namespace state
{
class EntityManager;
}
namespace staticmodel
{
class Mod;
class World;
} // namespace staticmodel
namespace logic
{
class CombatInfo;
class PositionInfo;
} // namespace logic
namespace systems
{
class ReplaySystem;
}

namespace gamerules
{

class RangedCombat
{
public:
  virtual ~RangedCombat() = default;

  // The model's result for the attack (the Napoleonic model: expected hits).
  virtual float result() const = 0;
  // 1.0 except in the fire-team model, whose survival chance it is; the others ignore the arguments.
  virtual float secondaryFactor(state::EntityManager& entityManager, const staticmodel::World& world,
                                logic::CombatInfo& combatInfo, logic::PositionInfo& positions,
                                const staticmodel::Mod& mod, systems::ReplaySystem& replay) const
  {
    (void)entityManager;
    (void)world;
    (void)combatInfo;
    (void)positions;
    (void)mod;
    (void)replay;
    return 1.0f;
  }

protected:
  RangedCombat() = default;
  RangedCombat(const RangedCombat&) = default;
  RangedCombat& operator=(const RangedCombat&) = default;
};

} // namespace gamerules
