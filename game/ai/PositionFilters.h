#pragma once
// The filters of the computer player's chain that decide where a unit should stand: in cover it
// already holds, in range of the enemy, at a better firing position, in new cover, or where it is.

#include "game/ai/OrderFilterNode.h"
#include "game/systems/NonRuleRandom.h"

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
class PositionInfo;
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
