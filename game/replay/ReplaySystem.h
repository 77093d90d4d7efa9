// The recorder of orders and of what the last action did, which replays and the rules read back. So
// far it holds what the unit queries and the order listings ask of it: the unit of the last
// pre-morph snapshot, the unit that last turned to face a target, the advance-after-combat offer,
// the unit whose move to an attack was last set out, whether a replay is running, and the orders
// recorded so far.
#pragma once

#include <cstdint>
#include <memory>
#include <set>
#include <utility>
#include <vector>

namespace orders
{
class Order;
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
  // The unit of the pre-morph snapshot; NO_ENTITY when there is none.
  uint32_t morphSnapshotEntity() const { return morphSnapshotEntity_; }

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

private:
  uint32_t morphSnapshotEntity_ = NO_ENTITY;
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
};

} // namespace systems
