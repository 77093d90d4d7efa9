// What the deployment planner asks before it places a general: which hexes the units of the other sides
// could fire on or charge into in their first turn, and what could close with a unit he might join. The rules
// that answer stand above the armies, so the composition root hands the planner an answer made from them.
#pragma once

#include <cstdint>
#include <map>

namespace staticmodel
{
class World;
}

namespace armies
{

class EnemyReach
{
public:
  virtual ~EnemyReach() = default;

  // For each hex of the map that units of the sides other than the given one, standing where they stand
  // now, could fire on or charge into in their first turn, how many of those units could; hexes none
  // reaches are absent. A charge may end only next to an enemy, so the general about to be placed stands
  // in for its target on each hex asked (he is back where he was afterwards).
  virtual std::map<int32_t, int32_t> unitsReaching(const staticmodel::World& world, uint32_t side,
                                                   uint32_t general) = 0;

  // For each hex of the map, how many units of the other sides see it from where they stand now, the
  // ground and the units between blocking as they block fire; hexes none sees are absent. Fire needs
  // its side to see the target: a general no enemy sees at the start is found only by one that moves.
  // Without the rules to ask, every hex counts as unseen.
  virtual std::map<int32_t, int32_t> unitsSeeing(const staticmodel::World& world, uint32_t side)
  {
    (void)world;
    (void)side;
    return {};
  }

  // How many units of the sides other than the given one could charge the unit where it stands, or attack
  // it hand to hand from where they stand or from a hex they could move to, in their first turn: a general
  // joined to it is no target of fire by himself and falls with it only in melee. -1 when the rules to ask
  // are not there.
  virtual int32_t unitsClosing(const staticmodel::World& world, uint32_t side, uint32_t unit)
  {
    (void)world;
    (void)side;
    (void)unit;
    return -1;
  }

protected:
  EnemyReach() = default;
  EnemyReach(const EnemyReach&) = default;
  EnemyReach& operator=(const EnemyReach&) = default;
};

} // namespace armies
