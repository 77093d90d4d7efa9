#pragma once
// Scoring moves by how far along a path to some target they bring a unit: each hex on a found path
// keeps the cost still to go from it, and a move scores higher the less is left from its destination.

#include "game/ai/OrderFilterNode.h"
#include "game/ai/PathNode.h"

#include <map>
#include <set>

namespace state
{
class EntityManager;
}
namespace staticmodel
{
class Hex;
class Mod;
} // namespace staticmodel
namespace logic
{
class EntityInfo;
class MoveInfo;
} // namespace logic

namespace ai
{

class PathFinder;

// Hex index -> the least cost still to go from it to a target.
using RemainingCosts = std::map<int32_t, float>;

// The path finder's request for the unit: its movement ability, the given cost of a step that ends
// the move, its interpenetration type and neighbour flag, and the avoided hexes (null for none).
// False when the unit has no Mobility or no movement ability.
bool pathRequestFor(const state::EntityManager& store, uint32_t unit, const staticmodel::World& world,
                    float stopCost, const std::set<int32_t>* avoided, PathSearchParameters& request);

// Searches a path from the start hex to the target and records the cost still to go from each of
// its hexes, keeping the smaller value. False when no path was found.
bool addRemainingCosts(PathFinder& finder, const staticmodel::Hex& start, int32_t target,
                       const PathSearchParameters& request, const staticmodel::World& world,
                       RemainingCosts& remaining);

// One hex path search of the unit's moves, with a reach of four allowances (6 to 16), from its hex to
// the nearest of the targets; records the cost still to go along the path found. False when the unit
// cannot search (no side record, Mobility or hex) or reaches no target.
bool addNearestTargetCosts(uint32_t unit, const std::set<int32_t>& targets, state::EntityManager& store,
                           const staticmodel::World& world, logic::EntityInfo& entityInfo,
                           logic::MoveInfo& moveInfo, const staticmodel::Mod& mod, RemainingCosts& remaining);

// Moves with a recorded destination score 100000 minus its remaining cost; everything else 0.
void scoreByRemainingCost(const orders::PossibleOrderList& candidates, std::vector<float>& scores,
                          const RemainingCosts& remaining);

} // namespace ai
