#pragma once
// The order in which the computer player looks at its units: units off the map first, then the unit
// nearest to the enemy. Rebuilt once per game turn; units spawned meanwhile join at the end.

#include <cstdint>
#include <vector>

namespace state
{
class EntityManager;
}
namespace staticmodel
{
class World;
}

namespace ai
{

class UnitOrderList
{
public:
  UnitOrderList(state::EntityManager& store, const staticmodel::World& world, int32_t side)
      : store_(store), world_(world), side_(side)
  {
  }

  // Rebuilds the list when a game turn has begun since the last build.
  void refresh();
  int32_t count() const { return static_cast<int32_t>(units_.size()); }
  uint32_t unitAt(int32_t index) const { return units_[static_cast<std::size_t>(index)]; }
  // Appends a unit of the list's side with a position and a behaviour tree that is not listed yet.
  void addUnit(uint32_t entity);

private:
  state::EntityManager& store_;
  const staticmodel::World& world_;
  std::vector<uint32_t> units_;
  int32_t side_;
  int32_t lastGameTurn_ = -1;
};

} // namespace ai
