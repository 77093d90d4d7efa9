// The movement bookkeeping shared by the rules, the orders, the unit actions and the AI: which hexes
// hold a static obstruction and of what kind, which hold a minefield, and each side's zone of
// control, rebuilt when a world is set and after every completed action; and the movement questions
// built on them (zones of control, allowances, formations a hex forces or admits).
#pragma once

#include "game/components/NapoleonicDefenceComponent.h"
#include "game/components/ObstructionComponent.h"

#include <cstdint>
#include <memory>
#include <set>
#include <unordered_map>
#include <vector>

namespace components
{
class Blueprint;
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
class Hex;
class InterpenetrationType;
class Mod;
class World;
} // namespace staticmodel

namespace logic
{

class EntityInfo;
class PositionInfo;
class UnitOrderQueries;

// The hexes one side's living ground units stand in and the hexes under their zone of control.
class SideZoneOfControl
{
public:
  SideZoneOfControl(const staticmodel::World* world, uint32_t side,
                    const state::EntityManager& entityManager);

  // Rebuilds both sets from the side's units that exert a zone of control.
  void refresh();
  bool inZone(int32_t hex) const { return zoneHexes_.contains(hex); }
  // In the zone next to an occupied hex that the asking side can see.
  bool inVisibleZone(int32_t hex, uint32_t askingSide) const;

  uint32_t side() const { return side_; }
  const std::set<int32_t>& zoneHexes() const { return zoneHexes_; }
  const std::set<int32_t>& occupiedHexes() const { return occupiedHexes_; }

private:
  const staticmodel::World* world_;
  uint32_t side_;
  const state::EntityManager& entityManager_;
  std::set<int32_t> zoneHexes_;
  std::set<int32_t> occupiedHexes_;
};

class MoveInfo
{
public:
  // Subscribes the refresh to ActionCompleted.
  MoveInfo(state::EntityManager& entityManager, PositionInfo& positionInfo,
           scripting::EventManager& eventManager, const staticmodel::Mod& mod);
  ~MoveInfo();
  MoveInfo(const MoveInfo&) = delete;
  MoveInfo& operator=(const MoveInfo&) = delete;

  // A scenario's world and entities are loaded: one zone record per side entity, then a refresh.
  void setWorld(const staticmodel::World* world);
  // Rebuilds the static obstructions, the minefields and every side's zone; nothing without a world.
  void refresh();
  // The game closed: no world, no side records.
  void reset();
  // Set once by the composition root: which orders a unit's tree carries out and the order it holds.
  void setOrderQueries(const UnitOrderQueries* orderQueries) { orderQueries_ = orderQueries; }

  const staticmodel::InterpenetrationType* staticInterpenetrationAt(int32_t hex) const;
  bool isMinefieldHex(int32_t hex) const { return minefieldHexes_.contains(hex); }
  bool hexClaimedByOther(uint32_t side, int32_t hex) const;
  bool hexInVisibleEnemyZone(uint32_t side, int32_t hex) const;
  bool neighbourInEnemyZone(uint32_t side, int32_t hex) const;
  bool neighbourInVisibleEnemyZone(uint32_t side, int32_t hex) const;
  bool unitInEnemyZone(uint32_t entity) const;
  // 1: entering or leaving an enemy zone ends the move; 2: an enemy zone may not be entered; 0: none.
  int32_t zoneOfControlMode(uint32_t entity) const;
  float movementAllowance(uint32_t entity) const;
  // True when entering the hex forces a formation change; morphTo names the form.
  bool forcedMorphOnEntering(uint32_t entity, int32_t fromHex, int32_t toHex, components::MorphTo& morphTo,
                             const EntityInfo& entityInfo);
  // Removes the candidates whose formation the hex does not admit; the rest keep their order.
  void filterMorphCandidates(std::vector<const components::Blueprint*>& candidates, int32_t hex,
                             uint32_t entity);
  bool formationAllowedInHex(const components::Blueprint* blueprint, int32_t hex);

  const staticmodel::World* world() const { return world_; }

private:
  // The side record of a side id, or null.
  const SideZoneOfControl* zoneOf(uint32_t side) const;
  // Some neighbour of the hex satisfies the test; false without a world or off the map.
  template <typename Test> bool anyNeighbour(int32_t hex, Test test) const;
  // Whether the unit's behaviour tree carries out Charge orders; no without the order queries.
  bool handlesChargeOrders(uint32_t entity) const;
  // Whether the unit holds a move order with its force-march flag; no without the order queries.
  bool isOrderedToForceMarch(uint32_t entity) const;
  // The entities in the hex that have an Obstruction.
  void obstructionsIn(int32_t hex, std::vector<uint32_t>& out);

  state::EntityManager& entityManager_;
  PositionInfo& positionInfo_;
  scripting::EventManager& eventManager_;
  const staticmodel::World* world_ = nullptr;
  std::vector<const staticmodel::InterpenetrationType*> staticInterpenetration_;
  std::set<int32_t> minefieldHexes_;
  std::unordered_map<uint32_t, std::unique_ptr<SideZoneOfControl>> sideZones_;
  const staticmodel::Mod& mod_;
  const UnitOrderQueries* orderQueries_ = nullptr;
};

} // namespace logic
