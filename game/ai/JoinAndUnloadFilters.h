#pragma once
// The filters that bring a leader to a unit it can join, lead a unit towards the enemy's control
// points, and prefer unloading a transport.

#include "game/ai/OrderFilterNode.h"

namespace state
{
class EntityManager;
}
namespace logic
{
class EntityInfo;
class PositionInfo;
} // namespace logic

namespace ai
{

class PathFinder;
class RegionMap;

// A leader steps onto a unit it can join, or heads for the nearest of the three closest units of its
// side; an attached leader stays.
class JoinFriendlyUnit final : public OrderFilterNode
{
public:
  JoinFriendlyUnit(state::EntityManager& store, logic::EntityInfo& entityInfo, PathFinder& finder)
      : store_(store), entityInfo_(entityInfo), finder_(finder)
  {
  }
  void scoreOrders(const orders::PossibleOrderList& candidates, std::vector<float>& scores, uint32_t unit,
                   int32_t side, const staticmodel::World& world) override;
  std::string name() const override { return "join friendly unit"; }

private:
  state::EntityManager& store_;
  logic::EntityInfo& entityInfo_;
  PathFinder& finder_;
};

// Moves furthest along a path to a control point of another side in the unit's region score best.
class ApproachControlPoint final : public OrderFilterNode
{
public:
  ApproachControlPoint(state::EntityManager& store, logic::PositionInfo& positions, const RegionMap& regions,
                       PathFinder& finder)
      : store_(store), positions_(positions), regions_(regions), finder_(finder)
  {
  }
  void scoreOrders(const orders::PossibleOrderList& candidates, std::vector<float>& scores, uint32_t unit,
                   int32_t side, const staticmodel::World& world) override;
  std::string name() const override { return "approach control point"; }

private:
  state::EntityManager& store_;
  logic::PositionInfo& positions_;
  const RegionMap& regions_;
  PathFinder& finder_;
};

// Unload orders are goals; at the end of a chain this picks an unload whenever one is left.
class Unload final : public OrderFilterNode
{
public:
  Unload() = default;
  void scoreOrders(const orders::PossibleOrderList& candidates, std::vector<float>& scores, uint32_t unit,
                   int32_t side, const staticmodel::World& world) override;
  std::string name() const override { return "unload"; }
};

} // namespace ai
