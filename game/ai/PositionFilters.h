#pragma once
// The filters of the computer player's chain that decide where a unit should stand: in cover it
// already holds, in range of the enemy, at a better firing position, in new cover, or where it is.

#include "game/ai/FilterSupport.h"
#include "game/ai/OrderFilterNode.h"

#include <map>
#include <set>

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
class MoveInfo;
class PositionInfo;
} // namespace logic
namespace gamerules
{
class CombatFactory;
}
namespace systems
{
class ReplaySystem;
}

namespace ai
{

// A unit with TankDefence or NapoleonicDefence stands in cover (a Cover entity or a wall hex).
bool isInDefensivePosition(uint32_t unit, logic::PositionInfo& positions, const state::EntityManager& store,
                           const staticmodel::World& world);

// The largest Cover value in the hex for the unit, or 2 for a wall hex without any; 0 otherwise.
int32_t defensiveCoverOf(int32_t hexIndex, bool armoured, logic::PositionInfo& positions,
                         const state::EntityManager& store, const staticmodel::World& world);

// A unit in cover keeps to hexes with at least as much cover (staying included).
class HoldDefensivePosition final : public OrderFilterNode
{
public:
  HoldDefensivePosition(logic::PositionInfo& positions, state::EntityManager& store)
      : positions_(positions), store_(store)
  {
  }
  void scoreOrders(const orders::PossibleOrderList& candidates, std::vector<float>& scores, uint32_t unit,
                   int32_t side, const staticmodel::World& world) override;
  std::string name() const override { return "hold defensive position"; }

private:
  logic::PositionInfo& positions_;
  state::EntityManager& store_;
};

class AICache;
class PathFinder;
class ReachableRegionCache;

// Brings a unit to a hex from which it can fire well, or along a path towards such hexes.
class GetWithinRange final : public OrderFilterNode
{
public:
  GetWithinRange(const staticmodel::Mod& mod, state::EntityManager& store, AICache& cache,
                 ReachableRegionCache& regionCache, gamerules::CombatFactory& combatFactory,
                 logic::CombatInfo& combatInfo, logic::PositionInfo& positions, logic::MoveInfo& moveInfo,
                 logic::EntityInfo& entityInfo, PathFinder& finder, systems::ReplaySystem& replay)
      : mod_(mod), store_(store), cache_(cache), regionCache_(regionCache), combatFactory_(combatFactory),
        combatInfo_(combatInfo), positions_(positions), moveInfo_(moveInfo), entityInfo_(entityInfo),
        finder_(finder), replay_(replay)
  {
  }
  void scoreOrders(const orders::PossibleOrderList& candidates, std::vector<float>& scores, uint32_t unit,
                   int32_t side, const staticmodel::World& world) override;
  std::string name() const override { return "get within range"; }

  // The best shot the unit could get at the nearest enemy from a hex at its weapons' best range;
  // 0.5 when that cannot be told.
  float attackPotential(uint32_t unit, const staticmodel::World& world);

private:
  // Marks firing positions; true when some move is one.
  bool scoreFiringPositions(const orders::PossibleOrderList& candidates, std::vector<float>& scores,
                            uint32_t unit, int32_t side, float threshold, const staticmodel::World& world);
  void scoreApproach(const orders::PossibleOrderList& candidates, std::vector<float>& scores, uint32_t unit,
                     const staticmodel::World& world);
  // One hex path search towards the nearest target; false when it reaches none.
  bool findDirectApproach(uint32_t unit, const staticmodel::World& world,
                          std::map<int32_t, float>& remaining);

  const staticmodel::Mod& mod_;
  state::EntityManager& store_;
  AICache& cache_;
  ReachableRegionCache& regionCache_;
  gamerules::CombatFactory& combatFactory_;
  logic::CombatInfo& combatInfo_;
  logic::PositionInfo& positions_;
  logic::MoveInfo& moveInfo_;
  logic::EntityInfo& entityInfo_;
  PathFinder& finder_;
  systems::ReplaySystem& replay_;
};

// Prefers moves to hexes with a clearly better shot than from here (or than the worst move).
class PositionForBetterAttack final : public OrderFilterNode
{
public:
  PositionForBetterAttack(state::EntityManager& store, logic::PositionInfo& positions, AICache& cache,
                          const staticmodel::Mod& mod, DrawSource& random)
      : store_(store), positions_(positions), cache_(cache), mod_(mod), random_(random)
  {
  }
  void scoreOrders(const orders::PossibleOrderList& candidates, std::vector<float>& scores, uint32_t unit,
                   int32_t side, const staticmodel::World& world) override;
  std::string name() const override { return "position for better attack"; }

private:
  state::EntityManager& store_;
  logic::PositionInfo& positions_;
  AICache& cache_;
  const staticmodel::Mod& mod_;
  DrawSource& random_;
};

// A unit with TankDefence prefers moves into another hex with terrain or Cover cover.
class EnterDefensivePosition final : public OrderFilterNode
{
public:
  EnterDefensivePosition(state::EntityManager& store, logic::PositionInfo& positions)
      : store_(store), positions_(positions)
  {
  }
  void scoreOrders(const orders::PossibleOrderList& candidates, std::vector<float>& scores, uint32_t unit,
                   int32_t side, const staticmodel::World& world) override;
  std::string name() const override { return "enter defensive position"; }

private:
  state::EntityManager& store_;
  logic::PositionInfo& positions_;
};

// Staying is the goal; otherwise the shortest move is best.
class StayInSamePlace final : public OrderFilterNode
{
public:
  explicit StayInSamePlace(state::EntityManager& store) : store_(store) {}
  void scoreOrders(const orders::PossibleOrderList& candidates, std::vector<float>& scores, uint32_t unit,
                   int32_t side, const staticmodel::World& world) override;
  std::string name() const override { return "stay in same place"; }

private:
  state::EntityManager& store_;
};

} // namespace ai
