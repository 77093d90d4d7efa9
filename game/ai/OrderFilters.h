#pragma once
// The filters of the computer player's chain that keep units off minefields and out of areas, carry
// passengers to where they can land, take control points and pick close and ranged attacks.

#include "game/ai/FilterSupport.h"
#include "game/ai/OrderFilterNode.h"

namespace state
{
class EntityManager;
}
namespace staticmodel
{
class Area;
class Mod;
} // namespace staticmodel
namespace logic
{
class EntityInfo;
class MoveInfo;
class PositionInfo;
} // namespace logic

namespace ai
{

// Every order is a goal except a move onto a minefield: such moves are taken only when nothing else is.
class AvoidEnteringMinefields final : public OrderFilterNode
{
public:
  AvoidEnteringMinefields(state::EntityManager& store, logic::PositionInfo& positions)
      : store_(store), positions_(positions)
  {
  }
  void scoreOrders(const orders::PossibleOrderList& candidates, std::vector<float>& scores, uint32_t unit,
                   int32_t side, const staticmodel::World& world) override;
  std::string name() const override { return "avoid entering minefields"; }

private:
  state::EntityManager& store_;
  logic::PositionInfo& positions_;
};

// Keeps a unit outside the area its AI component tells it to avoid, once it is outside.
class AvoidArea final : public OrderFilterNode
{
public:
  AvoidArea(state::EntityManager& store, logic::PositionInfo& positions)
      : store_(store), positions_(positions)
  {
  }
  void scoreOrders(const orders::PossibleOrderList& candidates, std::vector<float>& scores, uint32_t unit,
                   int32_t side, const staticmodel::World& world) override;
  std::string name() const override { return "avoid area"; }

private:
  state::EntityManager& store_;
  logic::PositionInfo& positions_;
};

class PathFinder;
class ReachableRegionCache;

// Leads a unit into the area its AI component names as destination, and keeps it there.
class MoveToArea final : public OrderFilterNode
{
public:
  MoveToArea(state::EntityManager& store, logic::PositionInfo& positions, ReachableRegionCache& regionCache,
             PathFinder& finder, logic::EntityInfo& entityInfo, logic::MoveInfo& moveInfo,
             const staticmodel::Mod& mod)
      : store_(store), positions_(positions), regionCache_(regionCache), finder_(finder),
        entityInfo_(entityInfo), moveInfo_(moveInfo), mod_(mod)
  {
  }
  void scoreOrders(const orders::PossibleOrderList& candidates, std::vector<float>& scores, uint32_t unit,
                   int32_t side, const staticmodel::World& world) override;
  std::string name() const override { return "move to area"; }

private:
  state::EntityManager& store_;
  logic::PositionInfo& positions_;
  ReachableRegionCache& regionCache_;
  PathFinder& finder_;
  logic::EntityInfo& entityInfo_;
  logic::MoveInfo& moveInfo_;
  const staticmodel::Mod& mod_;
};

// An air transport carrying a ground unit flies where that unit could be set down.
class ApproachDropZone final : public OrderFilterNode
{
public:
  ApproachDropZone(state::EntityManager& store, logic::EntityInfo& entityInfo)
      : store_(store), entityInfo_(entityInfo)
  {
  }
  void scoreOrders(const orders::PossibleOrderList& candidates, std::vector<float>& scores, uint32_t unit,
                   int32_t side, const staticmodel::World& world) override;
  std::string name() const override { return "approach drop zone"; }

private:
  state::EntityManager& store_;
  logic::EntityInfo& entityInfo_;
};

// Moves onto a control point that scores victory points are goals (not for air units).
class OccupyControlPoint final : public OrderFilterNode
{
public:
  OccupyControlPoint(state::EntityManager& store, logic::PositionInfo& positions)
      : store_(store), positions_(positions)
  {
  }
  void scoreOrders(const orders::PossibleOrderList& candidates, std::vector<float>& scores, uint32_t unit,
                   int32_t side, const staticmodel::World& world) override;
  std::string name() const override { return "occupy control point"; }

private:
  state::EntityManager& store_;
  logic::PositionInfo& positions_;
};

// Picks the melee or charge that hurts the enemy most for an acceptable price; weak play picks a
// feeble one. Under action points a good cheap shot may win instead, one time in two.
class CloseAttack final : public OrderFilterNode
{
public:
  CloseAttack(state::EntityManager& store, const staticmodel::Mod& mod, DrawSource& random)
      : store_(store), mod_(mod), random_(random)
  {
  }
  void scoreOrders(const orders::PossibleOrderList& candidates, std::vector<float>& scores, uint32_t unit,
                   int32_t side, const staticmodel::World& world) override;
  std::string name() const override { return "close attack"; }

private:
  state::EntityManager& store_;
  const staticmodel::Mod& mod_;
  DrawSource& random_;
};

// Picks the ranged attack with the highest estimate; weak play picks the lowest.
class RangedAttack final : public OrderFilterNode
{
public:
  RangedAttack(state::EntityManager& store, DrawSource& random) : store_(store), random_(random) {}
  void scoreOrders(const orders::PossibleOrderList& candidates, std::vector<float>& scores, uint32_t unit,
                   int32_t side, const staticmodel::World& world) override;
  std::string name() const override { return "ranged attack"; }

private:
  state::EntityManager& store_;
  DrawSource& random_;
};

} // namespace ai
