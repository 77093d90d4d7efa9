// The recorder of orders and of what the last action did, which replays and the rules read back. So
// far it holds what the unit queries and the order listings ask of it: the unit of the last
// pre-morph snapshot, the unit that last turned to face a target, the advance-after-combat offer,
// the unit whose move to an attack was last set out, whether a replay is running, the orders
// recorded so far, the units the last suppressing attacker has suppressed and a unit's facing from
// before its last order.
#pragma once

#include "engine/foundation/Vector2F.h"
#include "game/components/Component.h"

#include <cstdint>
#include <memory>
#include <set>
#include <utility>
#include <vector>

namespace orders
{
class Order;
}

namespace components
{
class Blueprint;
}

namespace systems
{

class ReplaySystem
{
public:
  static constexpr uint32_t NO_ENTITY = 0xFFFFFFFF;

  // One dispatched order as recorded.
  struct RecordedOrder
  {
    std::shared_ptr<orders::Order> order;
    uint32_t side;
    bool fromReplay;
  };

  ReplaySystem() = default;
  ReplaySystem(const ReplaySystem&) = delete;
  ReplaySystem& operator=(const ReplaySystem&) = delete;

  // Notes the unit that is about to morph.
  void snapshotBeforeMorph(uint32_t unit) { morphSnapshotEntity_ = unit; }
  // Keeps the unit's state from before a morph, so that a morph back within the turn restores it
  // exactly; replaces any earlier snapshot.
  void snapshotBeforeMorph(uint32_t unit, const components::Blueprint* blueprint,
                           std::vector<std::unique_ptr<components::Component>> copies)
  {
    morphSnapshotEntity_ = unit;
    morphSnapshotBlueprint_ = blueprint;
    morphSnapshotComponents_ = std::move(copies);
  }
  // The unit of the pre-morph snapshot; NO_ENTITY when there is none.
  uint32_t morphSnapshotEntity() const { return morphSnapshotEntity_; }
  uint32_t snapshotEntity() const { return morphSnapshotEntity_; }
  const components::Blueprint* snapshotBlueprint() const { return morphSnapshotBlueprint_; }
  // The kept component copies; a restore takes them over.
  std::vector<std::unique_ptr<components::Component>>& snapshotComponents()
  {
    return morphSnapshotComponents_;
  }
  void clearSnapshot()
  {
    morphSnapshotEntity_ = NO_ENTITY;
    morphSnapshotBlueprint_ = nullptr;
    morphSnapshotComponents_.clear();
  }

  // The last unit that set out on a charge and the hexes of its charge path, first to last.
  void setAttackPath(uint32_t unit, std::vector<int32_t> hexes)
  {
    lastChargingUnit_ = unit;
    lastChargePath_ = std::move(hexes);
  }
  uint32_t readLastChargingUnit() const { return lastChargingUnit_; }
  const std::vector<int32_t>& readLastChargePath() const { return lastChargePath_; }

  void setLastFacedEntity(uint32_t entity) { lastFacedEntity_ = entity; }
  // The unit that last turned to face its target; NO_ENTITY when none.
  uint32_t lastFacedEntity() const { return lastFacedEntity_; }

  // The unit offered an advance after combat (NO_ENTITY: none) and the hexes it may advance into.
  void setAdvanceOfferEntity(uint32_t entity)
  {
    advanceOfferEntity_ = entity;
    advanceOfferHexes_.clear();
  }
  void addAdvanceOfferHex(int32_t hex) { advanceOfferHexes_.insert(hex); }
  uint32_t advanceOfferEntity() const { return advanceOfferEntity_; }
  const std::set<int32_t>& advanceOfferHexes() const { return advanceOfferHexes_; }

  // The unit whose move to an attack was last set out; NO_ENTITY when none.
  void setAttackMoveUnit(uint32_t entity) { attackMoveUnit_ = entity; }
  uint32_t attackMoveUnit() const { return attackMoveUnit_; }

  // The last shot of this player turn: the attacking unit (the owner of the firing part), the
  // firing entity, the defender and the weapon group; the ranged listing keeps a unit that fires in
  // groups on its target.
  void recordFire(uint32_t attacker, uint32_t firingEntity, uint32_t defender, int32_t weaponGroup)
  {
    lastFireAttacker_ = attacker;
    lastFireFiringEntity_ = firingEntity;
    lastFireDefender_ = defender;
    lastFireWeaponGroup_ = weaponGroup;
  }
  uint32_t lastFireAttacker() const { return lastFireAttacker_; }
  uint32_t lastFireFiringEntity() const { return lastFireFiringEntity_; }
  uint32_t lastFireDefender() const { return lastFireDefender_; }
  int32_t lastFireWeaponGroup() const { return lastFireWeaponGroup_; }

  // True while recorded or remote steps are being replayed; no local order is given meanwhile.
  void setReplayInProgress(bool running) { replayInProgress_ = running; }
  bool replayInProgress() const { return replayInProgress_; }

  void recordOrder(std::shared_ptr<orders::Order> order, uint32_t side, bool fromReplay)
  {
    recordedOrders_.push_back({std::move(order), side, fromReplay});
  }
  const std::vector<RecordedOrder>& recordedOrders() const { return recordedOrders_; }

  // Follows the BuffAdded events: a Suppressed buff (4) put on entity by attacker. Another attacker
  // starts a new record.
  void recordSuppression(uint32_t entity, uint32_t attacker, uint32_t buff)
  {
    if (buff != SUPPRESSED_BUFF)
    {
      return;
    }
    if (attacker != suppressingAttacker_)
    {
      suppressingAttacker_ = attacker;
      suppressedEntities_.clear();
    }
    suppressedEntities_.insert(entity);
  }
  // True when attacker caused the latest suppression and has suppressed entity since it began.
  bool wasSuppressedBy(uint32_t attacker, uint32_t entity) const
  {
    return attacker == suppressingAttacker_ && suppressedEntities_.count(entity) != 0;
  }

  // The unit whose facing was noted before its Face or RangedAttack order, and that facing.
  void recordFacing(uint32_t unit, const engine::Vector2F& facing)
  {
    facingUnit_ = unit;
    facingRecord_ = facing;
  }
  uint32_t lastFacingUnit() const { return facingUnit_; }
  const engine::Vector2F& lastFacingRecord() const { return facingRecord_; }

private:
  static constexpr uint32_t SUPPRESSED_BUFF = 4;

  uint32_t morphSnapshotEntity_ = NO_ENTITY;
  const components::Blueprint* morphSnapshotBlueprint_ = nullptr;
  std::vector<std::unique_ptr<components::Component>> morphSnapshotComponents_;
  uint32_t lastChargingUnit_ = NO_ENTITY;
  std::vector<int32_t> lastChargePath_;
  uint32_t lastFacedEntity_ = NO_ENTITY;
  uint32_t advanceOfferEntity_ = NO_ENTITY;
  std::set<int32_t> advanceOfferHexes_;
  uint32_t attackMoveUnit_ = NO_ENTITY;
  uint32_t lastFireAttacker_ = NO_ENTITY;
  uint32_t lastFireFiringEntity_ = NO_ENTITY;
  uint32_t lastFireDefender_ = NO_ENTITY;
  int32_t lastFireWeaponGroup_ = 0;
  bool replayInProgress_ = false;
  std::vector<RecordedOrder> recordedOrders_;
  uint32_t suppressingAttacker_ = NO_ENTITY;
  std::set<uint32_t> suppressedEntities_;
  uint32_t facingUnit_ = NO_ENTITY;
  engine::Vector2F facingRecord_{1.0f, 0.0f};
};

} // namespace systems
