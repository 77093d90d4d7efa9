// The nodes of the computer player's long hex searches, kept in the shared LongDistanceHexPathPool.
// A node is one way of reaching a hex: its parent, its accumulated cost and its search priority.
#pragma once

#include "game/gamerules/StepResult.h"

#include <cstdint>
#include <set>

namespace gamerules
{
class MovementAbility;
}

namespace staticmodel
{
class Hex;
class InterpenetrationType;
class World;
} // namespace staticmodel

namespace ai
{

class LongDistanceHexPathPool;

// Who searches and under which rules; one record per search, outliving every node that points to it.
struct PathSearchParameters
{
  const gamerules::MovementAbility* movementAbility = nullptr;
  // What a step costs that the ability answers with EnterAndStop (the mover's whole allowance for
  // the path finder, so such a step uses up a turn); every other allowed step costs 1.
  float stepCost = 1.0f;
  const staticmodel::World* world = nullptr;
  // The mover's interpenetration type; null for none.
  const staticmodel::InterpenetrationType* obstructionSpec = nullptr;
  // Hexes no step may enter; null for none.
  const std::set<int32_t>* area = nullptr;
  // The mover also fills neighbouring hexes (the Obstruction component's neighbour mask is set).
  bool flag = false;

  // The ability's answer for a step between two hexes, judged on the terrain; from may be -1 (the
  // mover is set down without an origin).
  gamerules::StepResult stepVerdict(int32_t fromHex, int32_t toHex) const;
  bool avoids(int32_t hexIndex) const;
};

class PathNode
{
public:
  // A start node: no parent, cost 0.
  PathNode(const staticmodel::Hex* hex, const PathSearchParameters* parameters)
      : parameters_(parameters), hex_(hex)
  {
  }
  PathNode(const staticmodel::Hex* hex, const PathSearchParameters* parameters, int64_t parent, float cost,
           float priority)
      : parent_(parent), parameters_(parameters), hex_(hex), cost_(cost), priority_(priority)
  {
  }

  // Extends this node to the neighbouring hex: the index of the new node in the pool, or -1 when
  // the ability refuses the step or the hex lies in the parameters' avoided area. The pool may grow,
  // so this node must not be used through a reference into the pool afterwards.
  int64_t step(const staticmodel::Hex& neighbour, int32_t estimate, int64_t parentIndex,
               LongDistanceHexPathPool& pool) const;

  const staticmodel::Hex* hex() const { return hex_; }
  int64_t parent() const { return parent_; }
  float cost() const { return cost_; }
  float priority() const { return priority_; }
  const PathSearchParameters* parameters() const { return parameters_; }

private:
  int64_t parent_ = -1;
  const PathSearchParameters* parameters_ = nullptr;
  const staticmodel::Hex* hex_ = nullptr;
  float cost_ = 0.0f;
  float priority_ = 0.0f;
};

} // namespace ai
