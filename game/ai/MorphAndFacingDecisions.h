// Two further questions the computer player asks of a unit once its order filters are done: should
// it change its form along its morph chain (to shoot better, to move faster, or into square against
// cavalry that can reach it), and, failing that, should it turn to bring more enemies into its arc.
#pragma once

#include "game/orders/PossibleOrder.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace components
{
class Blueprint;
class BlueprintManager;
} // namespace components
namespace gamerules
{
class CombatFactory;
}
namespace logic
{
class CombatInfo;
class EntityInfo;
class MoveInfo;
class PositionInfo;
} // namespace logic
namespace orders
{
class FaceOrder;
class PossibleOrders;
} // namespace orders
namespace state
{
class EntityManager;
}
namespace staticmodel
{
class Mod;
class World;
} // namespace staticmodel
namespace systems
{
class ReplaySystem;
}

namespace ai
{

class PathFinder;
class ReachableRegionCache;

// What one form of the unit's morph chain offers.
struct MorphCandidate
{
  const components::Blueprint* blueprint = nullptr;
  // The form's Mobility allowance; 0 without Mobility.
  float move = 0.0f;
  // The longest range of its first weapon's attack entry and the better effect there; 0 without.
  int32_t range = 0;
  float effect = 0.0f;
  // 0 none, 1 over units, 2 over everything (needs no line of sight).
  int32_t indirectFire = 0;
};

class MorphAndFacingDecisions
{
public:
  // The computer player's references; side is the side entity it plays.
  MorphAndFacingDecisions(state::EntityManager& store, const staticmodel::Mod& mod,
                          const staticmodel::World& world, gamerules::CombatFactory& combatFactory,
                          logic::CombatInfo& combatInfo, logic::EntityInfo& entityInfo,
                          logic::PositionInfo& positions, logic::MoveInfo& moveInfo,
                          components::BlueprintManager& blueprints, uint32_t side, PathFinder& pathFinder,
                          ReachableRegionCache& regionCache, systems::ReplaySystem& replay,
                          orders::PossibleOrders& possibleOrders);

  // The unit's Morph order from the candidates when the unit should step on along its chain; none
  // otherwise, or when the same unit has been told to morph six times in a row already.
  std::shared_ptr<orders::PossibleOrder>
  decideMorph(uint32_t unit, const orders::PossibleOrderList& candidates, bool holding, bool chosenToShoot);
  // The form to aim for among the candidates (bestShooting: the index of the best shooting one, or
  // -1); null for none.
  const components::Blueprint* morphRangedOnly(uint32_t unit, const std::vector<MorphCandidate>& candidates,
                                               int32_t bestShooting, bool holding, bool chosenToShoot);
  // The best estimate of the attacks the unit could make from where it stands in that form.
  float shootingEffectiveness(uint32_t unit, const components::Blueprint* blueprint);
  // The ranged attacks the unit could make from where it stands with the form's weapons.
  void listRangedAttacksAs(uint32_t unit, const components::Blueprint* blueprint,
                           orders::PossibleOrderList& out);
  // The strength of the strongest enemy cavalry that could charge the unit this turn; 0 for none.
  int32_t cavalryThreat(uint32_t unit);
  // Hexes to the nearest enemy tank; the largest int when there is none or the unit is off the map.
  int32_t nearestEnemyTankDistance(uint32_t unit);
  // A turn toward the direction that brings most enemies into the unit's arc; null when none helps.
  std::shared_ptr<orders::FaceOrder> decideFacing(uint32_t unit);

  // A new turn: the count of morph decisions in a row starts again.
  void resetMorphRecord();

private:
  // Whether the enemy hex is hit by a line from the unit's hex (or needs none).
  bool mayTarget(int32_t fromHex, int32_t targetHex, int32_t indirectFire, bool unitsBlock) const;
  bool sideSees(uint32_t side, int32_t hex) const;
  bool inReach(uint32_t unit, const MorphCandidate& candidate) const;
  MorphCandidate candidateFor(const components::Blueprint* blueprint) const;

  state::EntityManager& store_;
  const staticmodel::Mod& mod_;
  const staticmodel::World& world_;
  gamerules::CombatFactory& combatFactory_;
  logic::CombatInfo& combatInfo_;
  logic::EntityInfo& entityInfo_;
  logic::PositionInfo& positions_;
  logic::MoveInfo& moveInfo_;
  components::BlueprintManager& blueprints_;
  uint32_t side_;
  PathFinder& pathFinder_;
  ReachableRegionCache& regionCache_;
  systems::ReplaySystem& replay_;
  orders::PossibleOrders& possibleOrders_;
  int64_t lastMorphingUnit_ = -1;
  int32_t morphRepeatCount_ = 0;
};

} // namespace ai
