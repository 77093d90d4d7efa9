// What the order layer above the query objects answers about a unit: whether its behaviour tree
// carries out orders of a type, whether the order it holds is a force-marching move, and whether it
// has a ranged attack to make now. The query objects sit below the behaviour trees and the order
// listings, so the composition root hands them the implementation (orders::TreeOrderQueries);
// without one every answer is no.
#pragma once

#include <cstdint>

namespace gamerules
{
class CombatFactory;
}
namespace staticmodel
{
class World;
}

namespace logic
{

class UnitOrderQueries
{
public:
  virtual bool treeHandlesOrderType(uint32_t entity, int32_t orderType) const = 0;
  virtual bool holdsForceMarchMove(uint32_t entity) const = 0;
  // The ranged-attack listing offers the unit at least one attack.
  virtual bool hasPossibleRangedAttack(uint32_t entity, const staticmodel::World& world,
                                       const gamerules::CombatFactory& estimates) const = 0;

protected:
  UnitOrderQueries() = default;
  UnitOrderQueries(const UnitOrderQueries&) = default;
  UnitOrderQueries& operator=(const UnitOrderQueries&) = default;
  // Never deleted through this base.
  ~UnitOrderQueries() = default;
};

} // namespace logic
