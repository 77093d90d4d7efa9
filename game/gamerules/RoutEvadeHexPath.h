// The paths of a routing or evading unit: the nearest hex, counted in steps, that its movement
// ability lets it reach within its allowance, that is not forbidden, and where it is safe to stop
// (no visible enemy next to it; for a leader, friends at hand).
#pragma once

#include "game/gamerules/MovementAbility.h"

#include <cstdint>
#include <memory>
#include <set>
#include <vector>

namespace components
{
class ObstructionComponent;
}

namespace logic
{
class PositionInfo;
}

namespace state
{
class EntityManager;
}

namespace gamerules
{

class EnemyDistanceMap;

// The parameter block of one rout or evade search, built by the rout action for one decision.
class RoutEvadeSearch
{
public:
  RoutEvadeSearch(const MovementAbility* movementAbility, const staticmodel::World& world,
                  const components::SideComponent* sideRecord,
                  const components::ObstructionComponent* obstruction, EnemyDistanceMap* enemyDistances,
                  int32_t side, int32_t abilityFlag, const components::QualityComponent* quality,
                  int32_t troopCategory, int32_t hitPoints,
                  const components::RangedWeaponComponent* rangedWeapon,
                  const staticmodel::SideSpec* sideSpec, const components::Blueprint* blueprint,
                  logic::PositionInfo& positionInfo, const state::EntityManager& entityManager);

  // The step as the router's ability judges it: the rout mode stands for the zone-of-control rule
  // and the ability flag for the search's purpose.
  StepResult stepResult(int32_t fromHex, int32_t toHex, int32_t direction, StepNote& note) const;
  // Some neighbour of the hex holds a visible enemy.
  bool nextToVisibleEnemy(int32_t hex) const;
  // The hex or one of its neighbours holds a living friend of the router.
  bool friendsAt(int32_t hex) const;
  bool isLeader() const;

  float costLimit = 0.0f;
  const MovementAbility* movementAbility;
  uint32_t router = 0xFFFFFFFF;
  const staticmodel::World& world;
  const components::SideComponent* sideRecord;
  const components::ObstructionComponent* obstruction;
  const components::QualityComponent* quality;
  int32_t troopCategory;
  int32_t hitPoints;
  EnemyDistanceMap* enemyDistances;
  float strategicAllowance = 0.0f;
  int32_t side;
  int32_t abilityFlag;
  std::set<int32_t> forbiddenHexes;
  std::set<int32_t> excludedEnds;
  int32_t avoidHex = -1;
  // 2 for a leader and in the eras after the Renaissance, else 1.
  int32_t routMode = 2;
  const components::RangedWeaponComponent* rangedWeapon;
  const staticmodel::SideSpec* sideSpec;
  const components::Blueprint* blueprint;
  logic::PositionInfo& positionInfo;
  const state::EntityManager& entityManager;
};

class RoutEvadeHexPath : public std::enable_shared_from_this<RoutEvadeHexPath>
{
public:
  // A node on the hex (the start path too); the search must outlive the paths.
  RoutEvadeHexPath(int32_t hex, const RoutEvadeSearch& search);

  // The path one step longer; null when the step is not allowed.
  std::shared_ptr<RoutEvadeHexPath> extendTo(int32_t neighbour);

  int32_t hex() const { return hex_; }
  // Steps from the start.
  float cost() const { return cost_; }
  bool isExhausted() const { return exhausted_; }
  bool isTarget() const { return isTarget_; }
  bool mayEndHere() const { return mayEndHere_; }
  StepNote stepValue() const { return stepValue_; }
  const std::shared_ptr<RoutEvadeHexPath>& predecessor() const { return predecessor_; }
  std::vector<int32_t> hexSequence() const;

private:
  int32_t hex_;
  std::shared_ptr<RoutEvadeHexPath> predecessor_;
  float cost_ = 0.0f;
  bool exhausted_ = false;
  const RoutEvadeSearch* search_;
  bool isTarget_ = true;
  bool mayEndHere_ = true;
  StepNote stepValue_ = StepNote::None;
};

} // namespace gamerules
