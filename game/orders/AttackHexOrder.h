#pragma once
// Firing a weapon at a hex rather than at a unit (bombardment, bridging, minelaying).

#include "game/orders/Order.h"
#include "game/orders/PossibleOrder.h"

namespace staticmodel
{
class Mod;
class RangedWeaponSpec;
class World;
} // namespace staticmodel
namespace logic
{
class CombatInfo;
class EntityInfo;
class PositionInfo;
} // namespace logic
namespace state
{
class SpawnableManager;
}

namespace orders
{

class AttackHexOrder final : public Order
{
public:
  AttackHexOrder(uint32_t unit, int32_t hex, const staticmodel::RangedWeaponSpec& weapon)
      : unit_(unit), hex_(hex), weapon_(&weapon)
  {
  }

  int32_t type() const override { return AttackHex; }
  uint32_t entity() const override { return unit_; }
  int32_t targetHex() const { return hex_; }
  const staticmodel::RangedWeaponSpec& weapon() const { return *weapon_; }
  bool finishesUnit(const state::EntityManager&) const override { return true; }
  std::string describe() const override;
  bool equals(const Order& other) const override;
  int32_t actionPointCost() const override { return 2; }
  std::shared_ptr<Order> clone() const override
  {
    return std::make_shared<AttackHexOrder>(unit_, hex_, *weapon_);
  }
  uint32_t writeRecord(flatbuffers::FlatBufferBuilder& builder, uint8_t& unionType) const override;

  // Appends one order per hex that a spawning weapon of the unit may target now: open ground next to
  // it, water with dry banks for a bridge layer, any visible hex for an air bomb.
  static void appendPossibleHexAttacks(uint32_t unit, state::EntityManager& store,
                                       const staticmodel::Mod& mod, const staticmodel::World& world,
                                       PossibleOrderList& out, logic::CombatInfo& combatInfo,
                                       logic::EntityInfo& entityInfo, logic::PositionInfo& positions,
                                       const state::SpawnableManager& spawnables);

private:
  uint32_t unit_;
  int32_t hex_;
  const staticmodel::RangedWeaponSpec* weapon_;
};

} // namespace orders
