#pragma once
// Firing one ranged weapon of a unit (or of an entity linked to it) at a target.

#include "game/orders/Order.h"
#include "game/orders/PossibleOrder.h"

#include <set>

namespace staticmodel
{
class Mod;
class RangedWeaponSpec;
class World;
} // namespace staticmodel
namespace gamerules
{
class CombatFactory;
}
namespace logic
{
class CombatInfo;
class EntityInfo;
class PositionInfo;
} // namespace logic
namespace systems
{
class ReplaySystem;
}

namespace orders
{

class RangedAttackOrder final : public Order
{
public:
  RangedAttackOrder(uint32_t unit, uint32_t firingEntity, uint32_t target, int32_t weaponIndex,
                    const staticmodel::RangedWeaponSpec& weapon)
      : unit_(unit), firingEntity_(firingEntity), target_(target), weaponIndex_(weaponIndex), weapon_(&weapon)
  {
  }

  int32_t type() const override { return RangedAttack; }
  uint32_t entity() const override { return unit_; }
  uint32_t firingEntity() const { return firingEntity_; }
  uint32_t targetEntity() const { return target_; }
  int32_t weaponIndex() const { return weaponIndex_; }
  const staticmodel::RangedWeaponSpec& weaponSpec() const { return *weapon_; }
  bool finishesUnit(const state::EntityManager& store) const override;
  std::string describe() const override;
  bool equals(const Order& other) const override;
  int32_t actionPointCost() const override { return 1; }
  std::shared_ptr<Order> clone() const override;
  uint32_t writeRecord(flatbuffers::FlatBufferBuilder& builder, uint8_t& unionType) const override;

  // Appends every ranged attack the unit may make now, one per usable weapon entry and target in
  // reach, each with its estimated result; nothing when the unit cannot fire now.
  static void appendPossibleRangedAttacks(uint32_t unit, state::EntityManager& store,
                                          const staticmodel::Mod& mod, const staticmodel::World& world,
                                          PossibleOrderList& out, const gamerules::CombatFactory& estimates,
                                          logic::CombatInfo& combatInfo, logic::EntityInfo& entityInfo,
                                          logic::PositionInfo& positions, systems::ReplaySystem& replay);
  // Inserts the phasing side's units that have a ranged attack with an expected result above zero.
  static void collectUnitsThatCanFire(std::set<uint32_t>& units, state::EntityManager& store,
                                      const staticmodel::World& world,
                                      const gamerules::CombatFactory& estimates,
                                      logic::EntityInfo& entityInfo, logic::CombatInfo& combatInfo,
                                      logic::PositionInfo& positions, const staticmodel::Mod& mod,
                                      systems::ReplaySystem& replay);

private:
  uint32_t unit_;
  uint32_t firingEntity_;
  uint32_t target_;
  int32_t weaponIndex_;
  const staticmodel::RangedWeaponSpec* weapon_;
};

} // namespace orders
