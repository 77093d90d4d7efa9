#pragma once
// Firing one ranged weapon of a unit (or of an entity linked to it) at a target.

#include "game/orders/Order.h"
#include "game/orders/PossibleOrder.h"

#include <memory>
#include <optional>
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
class RangedCombat;
} // namespace gamerules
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
  bool isValid(const state::EntityManager& store, logic::CombatInfo& combatInfo) const override
  {
    return Order::isValid(store, combatInfo) && targetStillStands(store, target_);
  }
  std::string describe() const override;
  bool equals(const Order& other) const override;
  int32_t actionPointCost() const override { return 1; }
  std::shared_ptr<Order> clone() const override;
  uint32_t writeRecord(flatbuffers::FlatBufferBuilder& builder, uint8_t& unionType) const override;

  // Appends every ranged attack the unit may make now, one per usable weapon entry and target in
  // reach, each with its estimated result; nothing when the unit cannot fire now. Given stopAbove, it
  // stops after the first attack whose estimate exceeds it (for callers that ask whether one exists).
  static void appendPossibleRangedAttacks(uint32_t unit, state::EntityManager& store,
                                          const staticmodel::Mod& mod, const staticmodel::World& world,
                                          PossibleOrderList& out, const gamerules::CombatFactory& estimates,
                                          logic::CombatInfo& combatInfo, logic::EntityInfo& entityInfo,
                                          logic::PositionInfo& positions, systems::ReplaySystem& replay,
                                          std::optional<double> stopAbove = std::nullopt);
  // Inserts the phasing side's units that have a ranged attack with an expected result above zero.
  static void collectUnitsThatCanFire(std::set<uint32_t>& units, state::EntityManager& store,
                                      const staticmodel::World& world,
                                      const gamerules::CombatFactory& estimates,
                                      logic::EntityInfo& entityInfo, logic::CombatInfo& combatInfo,
                                      logic::PositionInfo& positions, const staticmodel::Mod& mod,
                                      systems::ReplaySystem& replay);

  // The combat of this attack by the model of the target's era, fired from the unit's present hex, for
  // the interface to read; null when the target has no defence that a model fights.
  std::unique_ptr<gamerules::RangedCombat>
  makeCombat(const staticmodel::World& world, state::EntityManager& store, const staticmodel::Mod& mod,
             logic::CombatInfo& combatInfo, logic::PositionInfo& positions, logic::EntityInfo& entityInfo,
             systems::ReplaySystem& replay) const;

  // Inserts the hexes that the unit's entry using the weapon (on the unit or a linked entity) can reach
  // from where it stands: within range, in sight and within its arc.
  static void weaponReachHexes(uint32_t unit, const state::EntityManager& store,
                               const staticmodel::World& world, const staticmodel::RangedWeaponSpec& weapon,
                               logic::CombatInfo& combatInfo, const logic::PositionInfo& positions,
                               std::set<int32_t>& hexes, const staticmodel::Mod& mod);
  // The same for every usable entry of the unit and its linked entities.
  static void reachHexesOfAllWeapons(uint32_t unit, const state::EntityManager& store,
                                     const staticmodel::World& world, logic::CombatInfo& combatInfo,
                                     const logic::PositionInfo& positions, std::set<int32_t>& hexes,
                                     const staticmodel::Mod& mod);

private:
  uint32_t unit_;
  uint32_t firingEntity_;
  uint32_t target_;
  int32_t weaponIndex_;
  const staticmodel::RangedWeaponSpec* weapon_;
};

} // namespace orders
