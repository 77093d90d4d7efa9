// The hex path search: for one mover, the cheapest way to every hex it can reach this turn, or the
// first way to one of a set of target hexes. The parameter block of one search, the path records it
// builds step by step (each step asked of the mover's movement ability and priced from the map), and
// the distances to the nearest visible enemy that decide strategic movement.
#pragma once

#include "game/gamerules/MovementAbility.h"

#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <vector>

namespace components
{
class MobilityComponent;
}

namespace state
{
class EntityManager;
}

namespace gamerules
{

class RoutEvadeHexPath;
class StandardHexPath;

// Per hex, the hex distance to the nearest unit of another side that stands where the mover's side
// can see it; computed on first request and kept for the life of the map (one question).
class EnemyDistanceMap
{
public:
  static constexpr int32_t NO_ENEMY = 2147483647;

  EnemyDistanceMap(const state::EntityManager& entityManager, const staticmodel::World& world, int32_t side);

  // 0 for an index off the map; NO_ENEMY when no enemy is seen.
  int32_t distanceAt(int32_t hex);

private:
  void collectEnemies();

  const components::SideComponent* sideRecord_;
  const state::EntityManager& entityManager_;
  const staticmodel::World& world_;
  int32_t side_;
  bool collected_ = false;
  std::vector<const staticmodel::Hex*> enemyHexes_;
  // -1: not computed yet.
  std::vector<int32_t> cache_;
};

// The parameter block of one search: who moves, with what allowance, under which rules. Made with
// std::make_shared and shared by all the paths of the search.
class HexPathSearch
{
public:
  static constexpr int32_t HEX_SIDE_TYPES = 12;
  using HexSideTypes = std::array<const staticmodel::InterpenetrationType*, HEX_SIDE_TYPES>;
  // The best path per hex, ordered by hex index.
  using PathTable = std::map<int32_t, std::shared_ptr<StandardHexPath>>;

  HexPathSearch(const MovementAbility* movementAbility, const staticmodel::World& world,
                const components::SideComponent* sideRecord, const components::MobilityComponent* mobility,
                const staticmodel::InterpenetrationType* interpenetrationType,
                EnemyDistanceMap* enemyDistances, uint32_t side, float uphillCost, float downhillCost,
                int32_t purpose, const components::QualityComponent* quality, int32_t troopCategory,
                int32_t hitPoints, const components::RangedWeaponComponent* rangedWeapon,
                const staticmodel::SideSpec* sideSpec, bool disrupted, const HexSideTypes& hexSideTypes,
                const components::Blueprint* blueprint);

  // Every hex the mover can reach from the start path's hex, the start hex left out.
  PathTable reachablePaths(const std::shared_ptr<StandardHexPath>& start,
                           const staticmodel::World& world) const;
  // The first accepted path into a target hex; null when none is reached.
  std::shared_ptr<StandardHexPath> pathToTarget(const std::shared_ptr<StandardHexPath>& start,
                                                const staticmodel::World& world) const;
  // The same targeted search over rout paths.
  static std::shared_ptr<RoutEvadeHexPath> routPathToTarget(const std::shared_ptr<RoutEvadeHexPath>& start,
                                                            const staticmodel::World& world);

  // The step from one hex into a neighbour as the mover's ability judges it.
  StepResult stepResult(int32_t fromHex, int32_t toHex, int32_t direction, StepNote& note) const;
  // The mover and its rules as the ability reads them, without a step; a search fills it once and
  // sets only the step's hexes and direction per step.
  MoverContext moverContext(StepFacts* facts) const;
  // The distance to the nearest visible enemy; NO_ENEMY without a distance map.
  int32_t enemyDistanceAt(int32_t hex) const;

  // Set by the caller after construction.
  float allowance = 0.0f;
  uint32_t mover = 0xFFFFFFFF;
  bool fog = false;
  float strategicBonus = 0.0f;
  std::set<int32_t> targetHexes;
  uint8_t neighbourMask = 0;
  bool loadable = false;
  int32_t enemyDistanceThreshold = 4;
  int32_t zoneOfControlRule = 2;
  const components::ChildLinksComponent* childLinks = nullptr;

  const MovementAbility* movementAbility;
  const staticmodel::World& world;
  const components::SideComponent* sideRecord;
  const components::MobilityComponent* mobility;
  const staticmodel::InterpenetrationType* interpenetrationType;
  const components::QualityComponent* quality;
  int32_t troopCategory;
  EnemyDistanceMap* enemyDistances;
  uint32_t side;
  int32_t purpose;
  int32_t hitPoints;
  const components::RangedWeaponComponent* rangedWeapon;
  const staticmodel::SideSpec* sideSpec;
  bool disrupted;
  const components::Blueprint* blueprint;
  HexSideTypes hexSideTypes;
  float uphillCost;
  float downhillCost;
};

// One found path: its last hex, its predecessor, its accumulated cost and what the mover may do at
// its end. Always held by shared pointer; a path keeps its whole chain alive.
class StandardHexPath : public std::enable_shared_from_this<StandardHexPath>
{
public:
  // The start path of a search on the hex, or the base of a new step. The path keeps the search
  // alive.
  StandardHexPath(int32_t hex, std::shared_ptr<const HexPathSearch> search);

private:
  // Only a path's own step names it: the step sets what the start constructor would work out.
  struct Extension
  {
  };

public:
  StandardHexPath(Extension, int32_t hex, const std::shared_ptr<const HexPathSearch>& search);

  // What a step into a neighbour would make of the path, before the path is made.
  struct Step
  {
    float cost = 0.0f;
    bool ends = false;
    bool canStop = true;
    bool nearEnemy = false;
    StepNote note = StepNote::None;
  };

  // The path one step longer into the neighbour; null when the step is not allowed.
  std::shared_ptr<StandardHexPath> extend(int32_t neighbour);
  // Prices the step into the neighbour without making its path; false when the step is not allowed.
  bool tryStep(int32_t neighbour, Step& step) const;
  // tryStep from this path's hex record to the neighbour on its side (-1: not adjacent).
  bool tryStepTo(const staticmodel::Hex& from, const staticmodel::Hex& to, int32_t side, Step& step) const;
  // tryStepTo with the search's mover context (from moverContext), whose step fields it sets.
  bool tryStepIn(MoverContext& context, const staticmodel::Hex& from, const staticmodel::Hex& to,
                 int32_t side, Step& step) const;
  // What a step reads of the path it extends.
  struct From
  {
    int32_t hex;
    float cost;
    bool nearEnemy;
    // No step came before: the first step is allowed however dear.
    bool first;
  };
  // tryStepIn for a path that does not end, given by what the step reads of it, within the search.
  static bool stepFrom(const HexPathSearch& search, MoverContext& context, const From& path,
                       const staticmodel::Hex& from, const staticmodel::Hex& to, int32_t side, Step& step);
  // The path of a step that tryStep allowed.
  std::shared_ptr<StandardHexPath> extendWith(int32_t neighbour, const Step& step);

  int32_t hex() const { return hex_; }
  float cost() const { return cost_; }
  // No step may follow: the allowance is used up or the last step must end the move.
  bool ends() const { return ends_; }
  bool isTarget() const { return isTarget_; }
  // False when the last step may only pass through: not offered as a destination.
  bool canStop() const { return canStop_; }
  StepNote note() const { return note_; }
  bool nearEnemy() const { return nearEnemy_; }
  const std::shared_ptr<StandardHexPath>& previous() const { return previous_; }
  // The parameter block of the search that made the path.
  const HexPathSearch& search() const { return *search_; }
  // Hexes on the path, the start included.
  int32_t length() const;
  // The hexes from the start hex to this path's hex.
  std::vector<int32_t> hexSequence() const;

private:
  // The price of the step from one hex to its neighbour: terrain, roads, hex sides and slope.
  static float stepCost(const HexPathSearch& search, const staticmodel::Hex& from, const staticmodel::Hex& to,
                        int32_t k);

  int32_t hex_;
  std::shared_ptr<StandardHexPath> previous_;
  float cost_ = 0.0f;
  bool ends_ = false;
  std::shared_ptr<const HexPathSearch> search_;
  bool nearEnemy_ = false;
  bool isTarget_ = false;
  bool canStop_ = true;
  StepNote note_ = StepNote::None;
};

} // namespace gamerules
