// Questions about single units that orders, rules, systems, the computer player and the interface
// ask again and again: morph chains and blueprint variants, troop categories, merges, parts and
// carried units, names, and the losses of a side. It never changes a component; its only state is a
// cache of morph types, dropped for an entity whenever it is spawned, destroyed, removed or morphed.
#pragma once

#include "game/components/ChildLinksComponent.h"
#include "game/components/MorphableComponent.h"
#include "game/components/NapoleonicDefenceComponent.h"

#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

namespace components
{
class Blueprint;
class BlueprintManager;
class QualityComponent;
class RangedWeaponComponent;
} // namespace components

namespace gamerules
{
class CombatFactory;
}

namespace scripting
{
class EventManager;
}

namespace state
{
class EntityManager;
}

namespace staticmodel
{
class Mod;
class RangedWeaponSpec;
class SideSpec;
class World;
} // namespace staticmodel

namespace systems
{
class ReplaySystem;
}

namespace logic
{

class CombatInfo;
class PositionInfo;
class UnitOrderQueries;

// How far a unit has acted this player turn.
enum class UnitActionState : int32_t
{
  NotActed = 0,
  CanStillAct = 1,
  Finished = 2,
};

enum class TroopCategory : int32_t
{
  Infantry = 0,
  Cavalry = 1,
  Artillery = 2,
  Other = 3,
};

// The properties of a moving unit that the merge test of the movement rules compares with a unit in
// the hex it enters.
struct MergeMover
{
  TroopCategory category = TroopCategory::Other;
  int32_t strength = 0;
  const components::RangedWeaponComponent* rangedWeapon = nullptr;
  uint32_t side = 0xFFFFFFFF;
  const staticmodel::SideSpec* sideSpec = nullptr;
  const components::QualityComponent* quality = nullptr;
  const components::ChildLinksComponent* childLinks = nullptr;
  bool disrupted = false;
  const components::Blueprint* blueprint = nullptr;
};

class EntityInfo
{
public:
  static constexpr uint32_t NO_ENTITY = 0xFFFFFFFF;
  // A morph walk that has not come back to its first blueprint ends after this many.
  static constexpr std::size_t MORPH_WALK_LIMIT = 101;

  // Subscribes the cache's four handlers to the event bus.
  EntityInfo(state::EntityManager& entityManager, systems::ReplaySystem& replaySystem,
             PositionInfo& positionInfo, const staticmodel::Mod& mod,
             components::BlueprintManager& blueprintManager, scripting::EventManager& eventManager);
  ~EntityInfo();
  EntityInfo(const EntityInfo&) = delete;
  EntityInfo& operator=(const EntityInfo&) = delete;

  void setCombatFactory(gamerules::CombatFactory* combatFactory) { combatFactory_ = combatFactory; }
  gamerules::CombatFactory* combatFactory() const { return combatFactory_; }
  // Set once by the composition root, like the combat factory: the combat queries and the order
  // layer's answers that actionState needs.
  void setCombatInfo(CombatInfo* combatInfo) { combatInfo_ = combatInfo; }
  void setOrderQueries(const UnitOrderQueries* orderQueries) { orderQueries_ = orderQueries; }
  // Not acted, acted with something left (a morph, or a ranged attack the listing still offers),
  // or finished for this player turn.
  UnitActionState actionState(uint32_t entity) const;
  void setWorld(const staticmodel::World* world) { world_ = world; }
  // The game closed: no world, empty cache.
  void reset();

  bool hasMorphedThisTurn(uint32_t entity) const;
  bool hasRalliedThisTurn(uint32_t entity) const;
  // The unit is not finished for the turn and has moved, fired (itself or a child-linked entity),
  // morphed, or turned to face a target this turn.
  bool hasActedThisTurn(uint32_t entity) const;
  // Morale 0 of 1, unless the mod uses action points.
  bool isDisrupted(uint32_t entity) const;
  bool hasJoinedLeader(uint32_t entity) const;
  bool hasLeaderChild(uint32_t entity) const;
  bool hasArtilleryChild(uint32_t entity) const;

  TroopCategory troopCategory(uint32_t entity) const;
  TroopCategory troopCategoryOfBlueprint(const components::Blueprint* blueprint) const;

  components::MorphType baseMorphType(uint32_t entity);
  // The blueprints the unit passes through when it keeps morphing, starting with its morph target;
  // at most MORPH_WALK_LIMIT, with a warning when the walk had to be cut.
  std::vector<const components::Blueprint*> morphChain(uint32_t entity) const;
  const components::Blueprint* morphTargetInFormation(uint32_t entity,
                                                      components::NapoleonicFormation formation) const;
  bool canMorphToFormation(uint32_t entity, components::NapoleonicFormation formation) const;
  bool morphsFromVehicleToArtillery(uint32_t entity) const;
  const components::Blueprint* morphableBlueprintOf(const components::Blueprint* blueprint) const;

  const components::Blueprint* leaderVariantBlueprint(uint32_t entity) const;
  const components::Blueprint* withoutLeaderBlueprint(uint32_t entity) const;
  const components::Blueprint* artilleryVariantBlueprint(uint32_t entity) const;
  const components::Blueprint* withoutArtilleryBlueprint(uint32_t entity) const;
  const components::Blueprint* variantBlueprint(const components::Blueprint* blueprint, bool leader,
                                                bool artillery) const;
  bool anyUnitHasArtilleryVariant() const;

  bool canMerge(uint32_t a, uint32_t b) const;
  bool canMergeInto(const MergeMover& mover, uint32_t b) const;
  bool isBelowMergeLimit(uint32_t entity) const;

  uint32_t partOwner(uint32_t entity) const;
  // The part carrying the weapon, its link index in index; -1 (and index -1) when none.
  int32_t partWithWeapon(uint32_t entity, const staticmodel::RangedWeaponSpec* weapon, int32_t& index) const;
  bool isAboardAirborneAircraft(uint32_t entity) const;

  // The turn rate in radians per unit of simulated time: 3 x 2 pi / the standing frame count of the
  // unit's model (of its first linked figure's model when it has none); pi/6 for a model without
  // standing frames, 0 when nothing is drawn.
  float modelTurnStep(uint32_t entity) const;
  // Seconds that the model action (staticmodel::ModelSpec::Action) lasts; without a model of its own,
  // the longest among its linked entities' models. shotTime receives the moment of the shot within a
  // Shoot action (0 otherwise).
  float actionDuration(uint32_t entity, int32_t action, float& shotTime) const;

  std::string displayName(uint32_t entity) const;
  std::string fullDisplayName(uint32_t entity) const;
  std::string describeEntity(uint32_t entity) const;

  float lossesUnitCount(uint32_t side) const;
  float lossesVictoryPoints(uint32_t side) const;

private:
  template <typename T> T* component(uint32_t entity, components::ComponentType type) const;
  // The named blueprint the store records for the entity; null when none.
  const components::Blueprint* blueprintOfEntity(uint32_t entity) const;
  // A quiet lookup; null for a missing name.
  const components::Blueprint* findBlueprint(const std::string& name) const;
  // Walks the morph targets from the entity's; visit returns true to stop. Returns false when the
  // unit has no target. The walk ends when it closes, a target is missing or the limit is reached.
  template <typename Visit> bool walkMorphChain(uint32_t entity, Visit visit) const;
  // The merge limit of a troop class; 0 for others.
  int32_t mergeLimitOf(TroopCategory category) const;
  // Walks the side's disrupted living units, calling add with each one's VictoryPoints.
  template <typename Add> float sideLosses(uint32_t side, float start, Add add) const;
  void forgetMorphType(uint32_t entity) { morphTypes_.erase(entity); }

  state::EntityManager& entityManager_;
  systems::ReplaySystem& replaySystem_;
  PositionInfo& positionInfo_;
  const staticmodel::Mod& mod_;
  components::BlueprintManager& blueprintManager_;
  scripting::EventManager& eventManager_;
  const staticmodel::World* world_ = nullptr;
  gamerules::CombatFactory* combatFactory_ = nullptr;
  CombatInfo* combatInfo_ = nullptr;
  const UnitOrderQueries* orderQueries_ = nullptr;
  std::unordered_map<uint32_t, components::MorphType> morphTypes_;
};

} // namespace logic
