// The one query object through which the rules, orders, systems and views ask about a unit's combat
// state: the ranged weapons it and its linked children carry and which of them may fire, weapon
// groups, ammunition, flank exposure, the fired and fought flags, the nearest friendly general, and
// whether a defender stands or evades a close attack.
#pragma once

#include <cstdint>
#include <vector>

namespace components
{
class Blueprint;
class BlueprintManager;
class RangedWeaponComponent;
} // namespace components

namespace state
{
class EntityManager;
}

namespace staticmodel
{
class Hex;
class Mod;
class NapoleonicTroopList;
class RangedWeaponSpec;
class World;
} // namespace staticmodel

namespace logic
{

class EntityInfo;
class PositionInfo;

// One entry of a RangedWeapon component, with the owner it belongs to.
struct RangedWeaponRef
{
  uint32_t owner = 0xFFFFFFFF;
  components::RangedWeaponComponent* component = nullptr;
  int32_t index = 0;
  // The owner carries the WeaponDestroyed buff.
  bool weaponDestroyed = false;

  const staticmodel::RangedWeaponSpec* spec() const;
  bool hasFired() const;
};

// A RangedWeapon component and the entity that carries it.
struct EntityRangedWeapon
{
  uint32_t entity = 0xFFFFFFFF;
  components::RangedWeaponComponent* component = nullptr;
};

// A ranged weapon one of the unit's morph forms would carry.
struct MorphChainWeapon
{
  // The NapoleonicDefence formation of that form.
  int32_t formation = 0;
  const components::RangedWeaponComponent* component = nullptr;
  uint32_t entity = 0xFFFFFFFF;
  // The form's blueprint; null for the unit's present weapons.
  const components::Blueprint* blueprint = nullptr;
};

class CombatInfo
{
public:
  CombatInfo(state::EntityManager& entityManager, components::BlueprintManager& blueprints,
             const staticmodel::Mod& mod, PositionInfo& positions);
  CombatInfo(const CombatInfo&) = delete;
  CombatInfo& operator=(const CombatInfo&) = delete;

  // The loaded map; null when none is loaded.
  void setWorld(const staticmodel::World* world) { world_ = world; }
  const staticmodel::World* world() const { return world_; }
  // Only the first call takes effect.
  void setEntityInfo(EntityInfo& entityInfo);

  // The entity's own RangedWeapon component, else its first linked child's; null when none.
  components::RangedWeaponComponent* rangedWeaponOf(uint32_t entity) const;
  // The spec of the first entry that has one, in the entity's own component, else in the first
  // linked child with such an entry; null when none.
  const staticmodel::RangedWeaponSpec* firstRangedWeaponSpec(uint32_t entity) const;
  // The entity's component (when it has one), then each linked child's, in link order.
  void collectRangedWeapons(uint32_t entity, std::vector<EntityRangedWeapon>& out) const;
  // The same, leaving out every carrier of the WeaponDestroyed buff.
  void collectUsableRangedWeapons(uint32_t entity, std::vector<EntityRangedWeapon>& out) const;
  // Every entry of that group: the entity's own first, then each linked child's.
  void collectWeaponGroup(uint32_t entity, std::vector<RangedWeaponRef>& out, int32_t group) const;
  // Every entry of the entity's own component, or with childrenOnly those of its linked children.
  void collectWeaponEntries(uint32_t entity, std::vector<RangedWeaponRef>& out, bool childrenOnly) const;
  // One more than the highest group over the entity's and its children's entries; 0 when none.
  int32_t weaponGroupCount(uint32_t entity) const;
  int32_t rangedWeaponEntryCount(uint32_t entity) const;
  // The group of the first entry with that spec in the entity, its children, then its parent; 0 when
  // no entry has it.
  int32_t weaponGroupOfSpec(uint32_t entity, const staticmodel::RangedWeaponSpec* spec) const;

  // The weapons of every blueprint of the unit's morph chain and of the child blueprints each names;
  // for a unit without a morph chain its own and its linked children's present weapons.
  void collectMorphChainWeapons(uint32_t entity, std::vector<MorphChainWeapon>& out) const;

  // The questions of rangedWeaponOf and collectUsableRangedWeapons asked of a blueprint variant of
  // the entity: the variant's own component, then for the i-th permanent child link the component of
  // the variant's i-th child blueprint. The buff is read from the live entity and its children.
  components::RangedWeaponComponent* variantRangedWeapon(uint32_t entity,
                                                         const components::Blueprint* blueprint) const;
  void collectUsableVariantWeapons(uint32_t entity, const components::Blueprint* blueprint,
                                   std::vector<EntityRangedWeapon>& out) const;

  bool hasEffectiveRangedWeapon(uint32_t entity) const;
  bool hasAirBombWeapon(uint32_t entity) const;
  bool hasRangedAttackedThisPlayerTurn(uint32_t entity) const;
  bool hasCloseAttackedThisPlayerTurn(uint32_t entity) const;

  bool isAffectedByRangedFlankAttacks(uint32_t entity) const;
  bool isAffectedByCloseFlankAttacks(uint32_t entity) const;
  // The "tr" flag of the first defence component in the order tank, Napoleonic, space, ancient.
  bool wasShotAt(uint32_t entity) const;
  // The "tc" flag of the Napoleonic, else the ancient defence.
  bool wasInCloseCombat(uint32_t entity) const;

  // The friendly leader with the greatest reach (quality minus hex distance, at least 1) measured
  // from hex, or from the entity's own hex when hex is null; of equal reaches the lowest entity id's.
  bool nearestFriendlyGeneral(uint32_t entity, const staticmodel::Hex* hex, int32_t& distance,
                              int32_t& quality) const;

  // True for a weapon with limited ammunition; outOfAmmunition tells whether none is left.
  bool usesAmmunition(uint32_t entity, const staticmodel::RangedWeaponSpec& spec,
                      bool& outOfAmmunition) const;
  // True when any usable weapon of the unit or its children has limited ammunition; outOfAmmunition
  // when one of them has none left.
  bool ammunitionStatus(uint32_t entity, bool& outOfAmmunition) const;

  bool isMinefield(uint32_t entity) const;

  // 0 stands, 2 evades; by the era's rule, 0 before a map is loaded.
  int32_t closeCombatReaction(uint32_t defender, uint32_t attacker, const staticmodel::Hex* hex) const;

private:
  // The entities of the ChildLinks entries with the permanent flag, in link order.
  std::vector<uint32_t> linkedChildren(uint32_t entity, bool skipEmpty) const;
  bool hasWeaponDestroyed(uint32_t entity) const;
  void appendEntries(uint32_t entity, std::vector<RangedWeaponRef>& out, int32_t group, bool anyGroup) const;
  template <class Test> bool anyEntry(uint32_t entity, Test test) const;

  state::EntityManager& entityManager_;
  components::BlueprintManager& blueprints_;
  const staticmodel::Mod& mod_;
  const staticmodel::NapoleonicTroopList& napoleonicTroops_;
  PositionInfo& positions_;
  const staticmodel::World* world_ = nullptr;
  EntityInfo* entityInfo_ = nullptr;
};

} // namespace logic
