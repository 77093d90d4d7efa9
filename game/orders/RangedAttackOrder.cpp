#include "game/orders/RangedAttackOrder.h"

#include "game/components/MobilityComponent.h"
#include "game/orders/OrderRecordTable.h"
#include "game/orders/UnitState.h"
#include "game/staticmodel/RangedWeaponSpec.h"

#include <fmt/format.h>

#include <limits>

namespace orders
{

bool RangedAttackOrder::finishesUnit(const state::EntityManager& store) const
{
  const auto* mobility = componentOf<components::MobilityComponent>(store, unit_, components::Mobility);
  const bool moved = mobility != nullptr && mobility->movedThisTurn != components::MovedThisTurn::No;
  // The group of the last entry that fired, -1 when none has.
  int32_t firedGroup = -1;
  forEachRangedEntry(store, unit_,
                     [&](const components::RangedWeaponComponent&, const components::WeaponLink& entry)
                     {
                       if (entry.fired)
                       {
                         firedGroup = entry.group;
                       }
                     });
  bool anotherRemains = false;
  forEachRangedEntry(
      store, unit_,
      [&](const components::RangedWeaponComponent& weapons, const components::WeaponLink& entry)
      {
        const bool mayFire = !moved || entry.moveAndShootMultiplier > std::numeric_limits<float>::epsilon();
        const bool groupAllows = firedGroup == -1 ||
                                 (entry.group != firedGroup && weapons.otherGroupsMayFire) ||
                                 (entry.group == firedGroup && weapons.sameGroupMayFire);
        anotherRemains = anotherRemains || (entry.spec != weapon_ && !entry.fired && mayFire && groupAllows);
      });
  if (mobility == nullptr || anotherRemains)
  {
    return !anotherRemains;
  }
  return !mobility->aac;
}

std::string RangedAttackOrder::describe() const
{
  const std::string inner =
      firingEntity_ != unit_ ? fmt::format(" (inner {})", firingEntity_) : std::string();
  return fmt::format("Attack {} with {}{}, using ranged weapon {} '{}'", target_, unit_, inner, weaponIndex_,
                     weapon_->displayName());
}

bool RangedAttackOrder::equals(const Order& other) const
{
  const auto* attack = dynamic_cast<const RangedAttackOrder*>(&other);
  return attack != nullptr && attack->unit_ == unit_ && attack->target_ == target_ &&
         attack->weapon_ == weapon_;
}

std::shared_ptr<Order> RangedAttackOrder::clone() const
{
  return std::make_shared<RangedAttackOrder>(unit_, firingEntity_, target_, weaponIndex_, *weapon_);
}

uint32_t RangedAttackOrder::writeRecord(flatbuffers::FlatBufferBuilder& builder, uint8_t& unionType) const
{
  unionType = RangedAttack + 1;
  const uint32_t name = RecordTable::addString(builder, weapon_->name());
  RecordTable table(builder);
  table.addOffset(4, name);
  table.addUnsigned(2, target_);
  table.addUnsigned(1, firingEntity_);
  table.addUnsigned(0, unit_);
  table.addSignedByte(3, static_cast<int8_t>(static_cast<uint8_t>(weaponIndex_ & 0xFF)));
  return table.finish();
}

} // namespace orders
