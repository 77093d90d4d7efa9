// The recorder of orders and of what the last action did, which replays and the rules read back. So
// far it holds what the unit queries ask of it: the unit of the last pre-morph snapshot and the unit
// that last turned to face a target.
#pragma once

#include <cstdint>

namespace systems
{

class ReplaySystem
{
public:
  static constexpr uint32_t NO_ENTITY = 0xFFFFFFFF;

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

private:
  uint32_t morphSnapshotEntity_ = NO_ENTITY;
  uint32_t lastFacedEntity_ = NO_ENTITY;
};

} // namespace systems
