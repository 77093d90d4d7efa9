#pragma once
// The order layer's answers to the query objects below it: which orders a unit's behaviour tree
// carries out, whether it holds a force-marching move, and whether the ranged listing offers it an
// attack.

#include "game/logic/UnitOrderQueries.h"

namespace state
{
class EntityManager;
}
namespace staticmodel
{
class Mod;
}
namespace logic
{
class CombatInfo;
class EntityInfo;
class PositionInfo;
} // namespace logic
namespace systems
{
class ReplaySystem;
}

namespace orders
{

class TreeOrderQueries final : public logic::UnitOrderQueries
{
public:
  TreeOrderQueries(state::EntityManager& store, const staticmodel::Mod& mod, logic::CombatInfo& combatInfo,
                   logic::EntityInfo& entityInfo, logic::PositionInfo& positions,
                   systems::ReplaySystem& replay)
      : store_(store), mod_(mod), combatInfo_(combatInfo), entityInfo_(entityInfo), positions_(positions),
        replay_(replay)
  {
  }

  bool treeHandlesOrderType(uint32_t entity, int32_t orderType) const override;
  bool holdsForceMarchMove(uint32_t entity) const override;
  bool hasPossibleRangedAttack(uint32_t entity, const staticmodel::World& world,
                               const gamerules::CombatFactory& estimates) const override;

private:
  state::EntityManager& store_;
  const staticmodel::Mod& mod_;
  logic::CombatInfo& combatInfo_;
  logic::EntityInfo& entityInfo_;
  logic::PositionInfo& positions_;
  systems::ReplaySystem& replay_;
};

} // namespace orders
