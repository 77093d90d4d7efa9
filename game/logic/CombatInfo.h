#pragma once
// Combat questions about units that rules, orders and the spawner ask of the entity store: what a
// unit and the children linked to it carry.

#include <cstdint>

namespace state
{
class EntityManager;
}

namespace components
{
class BlueprintManager;
}

namespace staticmodel
{
class Mod;
}

namespace logic
{

class PositionInfo;

class CombatInfo
{
public:
  CombatInfo(state::EntityManager& entityManager, components::BlueprintManager& blueprints,
             const staticmodel::Mod& mod, PositionInfo& positions);
  CombatInfo(const CombatInfo&) = delete;
  CombatInfo& operator=(const CombatInfo&) = delete;

  // The entity or a child linked to it carries a ranged weapon whose spec is an air bomb.
  bool hasAirBombWeapon(uint32_t entity) const;

private:
  // True when the entity's own ranged weapon has an air-bomb link.
  bool carriesAirBomb(uint32_t entity) const;

  state::EntityManager& entityManager_;
};

} // namespace logic
