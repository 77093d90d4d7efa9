#pragma once
// The probable outcome of a space-era combat told in a few plain lines: who fires or attacks with
// what at whom, and how much of the target (and, in close combat, of the attacker) is likely lost. The
// combat analysis panel shows these texts before an order is given.

#include <string>

namespace gamerules
{
class SpaceCloseCombat;
class SpaceCombat;
} // namespace gamerules
namespace logic
{
class CombatInfo;
class EntityInfo;
class PositionInfo;
} // namespace logic
namespace state
{
class EntityManager;
}
namespace staticmodel
{
class Mod;
class World;
} // namespace staticmodel

namespace gameui
{

class SpaceRangedAnalysis
{
public:
  SpaceRangedAnalysis(state::EntityManager& entities, logic::EntityInfo& entityInfo,
                      logic::CombatInfo& combatInfo, logic::PositionInfo& positions,
                      const staticmodel::Mod& mod);

  // The lines of a ranged estimate, joined with "\n"; empty when either unit has no name.
  std::string describe(const gamerules::SpaceCombat& estimate, const staticmodel::World& world) const;

private:
  const staticmodel::Mod& mod_;
  logic::EntityInfo& entityInfo_;
  logic::CombatInfo& combatInfo_;
  logic::PositionInfo& positions_;
  state::EntityManager& entities_;
};

class SpaceCloseAnalysis
{
public:
  SpaceCloseAnalysis(state::EntityManager& entities, logic::EntityInfo& entityInfo);

  // The lines of a close-combat estimate, joined with "\n"; empty when either unit has no name.
  std::string describe(const gamerules::SpaceCloseCombat& estimate) const;

private:
  state::EntityManager& entities_;
  logic::EntityInfo& entityInfo_;
};

} // namespace gameui
