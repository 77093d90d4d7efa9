/*
 * Answers each combat query by reading components from the entity store at the time of the call,
 * so no result is kept between calls. A unit's weapons sit on its own entity and on the permanent
 * children that linkedChildren lists; the collecting methods append to the caller's vector, and
 * anyEntry runs a test over the same carriers. The variant and morph chain queries read weapons
 * from blueprint templates instead, paired with live entity ids. The map and the EntityInfo arrive
 * through setters after construction, and until then the queries that need them take their empty
 * path.
 */
#include "game/logic/CombatInfo.h"

#include "game/components/AllegianceComponent.h"
#include "game/components/AncientDefenceComponent.h"
#include "game/components/Blueprint.h"
#include "game/components/BlueprintManager.h"
#include "game/components/BuffComponent.h"
#include "game/components/ChildLinksComponent.h"
#include "game/components/CloseWeaponComponent.h"
#include "game/components/InventoryComponent.h"
#include "game/components/NapoleonicDefenceComponent.h"
#include "game/components/ParentLinkComponent.h"
#include "game/components/PositionComponent.h"
#include "game/components/QualityComponent.h"
#include "game/components/RangedWeaponComponent.h"
#include "game/components/SpaceDefenceComponent.h"
#include "game/components/TankDefenceComponent.h"
#include "game/gamerules/NapoleonicCloseCombat.h"
#include "game/logic/ComponentLookup.h"
#include "game/logic/EntityInfo.h"
#include "game/logic/PositionInfo.h"
#include "game/staticmodel/CloseWeaponSpec.h"
#include "game/staticmodel/Hex.h"
#include "game/staticmodel/Mod.h"
#include "game/staticmodel/RangedWeaponSpec.h"
#include "game/staticmodel/World.h"

#include <algorithm>
#include <map>
#include <string>

namespace logic
{

namespace
{

// Armour counts as weaker on the flank only by more than float rounding.
constexpr float FLANK_ARMOUR_EPSILON = 1.1920929e-7f;

// Front 5 and flank 4 differ by 1 and give true. Equal values give false, and so does a flank
// stronger than the front, because the difference is then negative.
bool hasWeakerFlank(float front, float flank)
{
  return front - flank > FLANK_ARMOUR_EPSILON;
}

// A missing inventory, a name without an entry and an entry of 0 all count as holding nothing.
bool inventoryHolds(const components::InventoryComponent* inventory, const std::string& name)
{
  if (inventory == nullptr)
  {
    return false;
  }
  const auto found = inventory->counts.find(name);
  return found != inventory->counts.end() && found->second != 0;
}

} // namespace

// The component must be set and the index must lie within its links, so a default-built reference
// cannot be asked. The entry is looked up on each call, which shows its present state, and the
// result is null for an entry without a spec.
const staticmodel::RangedWeaponSpec* RangedWeaponRef::spec() const
{
  return component->links[static_cast<std::size_t>(index)].spec;
}

// Reads the flag from the component at each call, so a shot recorded after the reference was
// collected shows here. The same conditions as for spec() apply.
bool RangedWeaponRef::hasFired() const
{
  return component->links[static_cast<std::size_t>(index)].fired;
}

// The arguments are held by reference and must outlive this object. The map and the EntityInfo
// stay null until their setters are called.
CombatInfo::CombatInfo(state::EntityManager& entityManager, components::BlueprintManager& blueprints,
                       const staticmodel::Mod& mod, PositionInfo& positions)
    : entityManager_(entityManager), blueprints_(blueprints), mod_(mod),
      napoleonicTroops_(mod.napoleonicTroops()), positions_(positions)
{
}

// The pointer is not owned. While it is null, collectMorphChainWeapons treats a unit as having no
// morph chain and lists its present weapons.
void CombatInfo::setEntityInfo(EntityInfo& entityInfo)
{
  if (entityInfo_ == nullptr)
  {
    entityInfo_ = &entityInfo;
  }
}

// With skipEmpty false an empty permanent link keeps its place in the result. Permanent links to
// 7, nobody and 9 give 7 and 9 when skipping, but three entries when not, with 9 still at index 2.
// The variant queries depend on that position to find the matching child blueprint.
std::vector<uint32_t> CombatInfo::linkedChildren(uint32_t entity, bool skipEmpty) const
{
  std::vector<uint32_t> children;
  const auto* links =
      componentOf<components::ChildLinksComponent>(entityManager_, entity, components::ChildLinks);
  if (links == nullptr)
  {
    return children;
  }
  for (const components::ChildLink& link : links->links)
  {
    // Links without the permanent flag are units attached for a time, so their weapons do not
    // count as this unit's own.
    if (link.permanent && !(skipEmpty && link.entity == state::NO_ENTITY))
    {
      children.push_back(link.entity);
    }
  }
  return children;
}

// The buff is read from this one entity. Callers ask it per carrier, so a destroyed weapon on one
// child leaves the parent's and the other children's weapons usable.
bool CombatInfo::hasWeaponDestroyed(uint32_t entity) const
{
  const auto* buffs = componentOf<components::BuffComponent>(entityManager_, entity, components::Buff);
  return buffs != nullptr && buffs->hasBuff(components::BuffType::WeaponDestroyed);
}

// The first component found is returned even when its carrier has the WeaponDestroyed buff or its
// list of entries is empty. Callers that need a usable weapon go through
// collectUsableRangedWeapons.
components::RangedWeaponComponent* CombatInfo::rangedWeaponOf(uint32_t entity) const
{
  if (auto* own =
          componentOf<components::RangedWeaponComponent>(entityManager_, entity, components::RangedWeapon))
  {
    return own;
  }
  for (uint32_t child : linkedChildren(entity, true))
  {
    if (auto* weapon =
            componentOf<components::RangedWeaponComponent>(entityManager_, child, components::RangedWeapon))
    {
      return weapon;
    }
  }
  return nullptr;
}

// Unlike rangedWeaponOf, this does not stop at the first component: one whose entries all lack a
// spec is passed over and the next carrier is tried.
const staticmodel::RangedWeaponSpec* CombatInfo::firstRangedWeaponSpec(uint32_t entity) const
{
  std::vector<uint32_t> carriers{entity};
  const std::vector<uint32_t> children = linkedChildren(entity, true);
  carriers.insert(carriers.end(), children.begin(), children.end());
  for (uint32_t carrier : carriers)
  {
    const auto* weapon =
        componentOf<components::RangedWeaponComponent>(entityManager_, carrier, components::RangedWeapon);
    if (weapon == nullptr)
    {
      continue;
    }
    for (const components::WeaponLink& link : weapon->links)
    {
      if (link.spec != nullptr)
      {
        return link.spec;
      }
    }
  }
  return nullptr;
}

// Appends without clearing out, so the caller can gather several units into one list. The pointers
// lead to the live components in the store, not to copies.
void CombatInfo::collectRangedWeapons(uint32_t entity, std::vector<EntityRangedWeapon>& out) const
{
  if (auto* own =
          componentOf<components::RangedWeaponComponent>(entityManager_, entity, components::RangedWeapon))
  {
    out.push_back({entity, own});
  }
  for (uint32_t child : linkedChildren(entity, true))
  {
    if (auto* weapon =
            componentOf<components::RangedWeaponComponent>(entityManager_, child, components::RangedWeapon))
    {
      out.push_back({child, weapon});
    }
  }
}

void CombatInfo::collectUsableRangedWeapons(uint32_t entity, std::vector<EntityRangedWeapon>& out) const
{
  // The filter works on a separate list, so entries the caller already had in out are neither
  // tested nor dropped.
  std::vector<EntityRangedWeapon> all;
  collectRangedWeapons(entity, all);
  for (const EntityRangedWeapon& weapon : all)
  {
    if (!hasWeaponDestroyed(weapon.entity))
    {
      out.push_back(weapon);
    }
  }
}

// Entries of a destroyed weapon are appended too, marked as such, and the caller decides what to
// do with them. The stored index is the position in the full list, not within the group: groups 0,
// 1, 0 searched for group 0 give indices 0 and 2, which RangedWeaponRef needs to find its entry
// again.
void CombatInfo::appendEntries(uint32_t entity, std::vector<RangedWeaponRef>& out, int32_t group,
                               bool anyGroup) const
{
  auto* weapon =
      componentOf<components::RangedWeaponComponent>(entityManager_, entity, components::RangedWeapon);
  if (weapon == nullptr)
  {
    return;
  }
  // The buff belongs to the carrier, so one reading holds for all of its entries.
  const bool destroyed = hasWeaponDestroyed(entity);
  for (std::size_t i = 0; i < weapon->links.size(); ++i)
  {
    if (anyGroup || weapon->links[i].group == group)
    {
      out.push_back({entity, weapon, static_cast<int32_t>(i), destroyed});
    }
  }
}

// Group numbers are compared across carriers, so one group can span the entity's own weapon and
// those of several children.
void CombatInfo::collectWeaponGroup(uint32_t entity, std::vector<RangedWeaponRef>& out, int32_t group) const
{
  appendEntries(entity, out, group, false);
  for (uint32_t child : linkedChildren(entity, true))
  {
    appendEntries(child, out, group, false);
  }
}

void CombatInfo::collectWeaponEntries(uint32_t entity, std::vector<RangedWeaponRef>& out,
                                      bool childrenOnly) const
{
  if (!childrenOnly)
  {
    // The group argument of 0 has no effect here, since the last argument accepts every group.
    appendEntries(entity, out, 0, true);
    return;
  }
  for (uint32_t child : linkedChildren(entity, true))
  {
    appendEntries(child, out, 0, true);
  }
}

// Stops at the first entry for which the test returns true. A test that returns false each time
// therefore sees every entry, which the two counting methods below use to gather a total. Carriers
// with the WeaponDestroyed buff are included.
template <class Test> bool CombatInfo::anyEntry(uint32_t entity, Test test) const
{
  std::vector<EntityRangedWeapon> weapons;
  collectRangedWeapons(entity, weapons);
  for (const EntityRangedWeapon& weapon : weapons)
  {
    for (const components::WeaponLink& link : weapon.component->links)
    {
      if (test(link))
      {
        return true;
      }
    }
  }
  return false;
}

// Groups 0, 0 and 2 give 3, although group 1 has no entry, so a loop up to this count may meet an
// empty group.
int32_t CombatInfo::weaponGroupCount(uint32_t entity) const
{
  int32_t count = 0;
  anyEntry(entity,
           [&count](const components::WeaponLink& link)
           {
             count = std::max(count, link.group + 1);
             return false;
           });
  return count;
}

int32_t CombatInfo::rangedWeaponEntryCount(uint32_t entity) const
{
  int32_t count = 0;
  anyEntry(entity,
           [&count](const components::WeaponLink&)
           {
             ++count;
             return false;
           });
  return count;
}

// A result of 0 can mean group 0 or no match, and the caller cannot tell them apart. The parent
// comes last, so a child can find the group of a weapon on its parent's own component; weapons on
// sibling children are not searched.
int32_t CombatInfo::weaponGroupOfSpec(uint32_t entity, const staticmodel::RangedWeaponSpec* spec) const
{
  std::vector<uint32_t> carriers{entity};
  const std::vector<uint32_t> children = linkedChildren(entity, true);
  carriers.insert(carriers.end(), children.begin(), children.end());
  if (const auto* parent =
          componentOf<components::ParentLinkComponent>(entityManager_, entity, components::ParentLink))
  {
    carriers.push_back(parent->parent);
  }
  for (uint32_t carrier : carriers)
  {
    const auto* weapon =
        componentOf<components::RangedWeaponComponent>(entityManager_, carrier, components::RangedWeapon);
    if (weapon == nullptr)
    {
      continue;
    }
    for (const components::WeaponLink& link : weapon->links)
    {
      if (link.spec == spec)
      {
        return link.group;
      }
    }
  }
  return 0;
}

// The blueprint field tells the two kinds of result apart. With a morph chain the components are
// blueprint templates and the entity is the unit itself, even for a child's weapon; without one
// they are live components with their real carriers and a null blueprint.
void CombatInfo::collectMorphChainWeapons(uint32_t entity, std::vector<MorphChainWeapon>& out) const
{
  const std::vector<const components::Blueprint*> chain =
      entityInfo_ != nullptr ? entityInfo_->morphChain(entity) : std::vector<const components::Blueprint*>{};
  // The chain is also empty when no EntityInfo has been set, so both cases share this path.
  if (chain.empty())
  {
    const auto* defence = componentOf<components::NapoleonicDefenceComponent>(entityManager_, entity,
                                                                              components::NapoleonicDefence);
    const int32_t formation = defence != nullptr ? static_cast<int32_t>(defence->formation) : 0;
    std::vector<EntityRangedWeapon> present;
    collectRangedWeapons(entity, present);
    for (const EntityRangedWeapon& weapon : present)
    {
      out.push_back({formation, weapon.component, weapon.entity, nullptr});
    }
    return;
  }
  for (const components::Blueprint* form : chain)
  {
    const auto* defence = static_cast<const components::NapoleonicDefenceComponent*>(
        form->component(components::NapoleonicDefence));
    // The formation is taken once from the form, so weapons of its child blueprints are listed
    // under the parent form's formation. A form without a Napoleonic defence uses 0.
    const int32_t formation = defence != nullptr ? static_cast<int32_t>(defence->formation) : 0;
    const auto add = [&](const components::Blueprint* blueprint)
    {
      if (const auto* weapon = blueprint->component(components::RangedWeapon))
      {
        out.push_back(
            {formation, static_cast<const components::RangedWeaponComponent*>(weapon), entity, form});
      }
    };
    add(form);
    // Child blueprints in link order.
    const std::map<int, std::string> children(form->children().begin(), form->children().end());
    // The copy into an ordered map sorts the children by index, which gives the weapons a fixed
    // order whatever order the blueprint's own container has.
    for (const auto& [index, name] : children)
    {
      (void)index;
      // A child name that has no blueprint is skipped, and the remaining children are still added.
      if (const components::Blueprint* child = blueprints_.getBlueprint(name, false))
      {
        add(child);
      }
    }
  }
}

// The variant's own weapon wins over those of its children, as in rangedWeaponOf. The cast removes
// const only so that both methods can share a return type; writing through the result would change
// the template for everyone using that blueprint.
components::RangedWeaponComponent*
CombatInfo::variantRangedWeapon(uint32_t entity, const components::Blueprint* blueprint) const
{
  if (blueprint == nullptr)
  {
    return nullptr;
  }
  // Blueprint components are shared templates; callers only read them.
  if (const auto* own = blueprint->component(components::RangedWeapon))
  {
    return const_cast<components::RangedWeaponComponent*>(
        static_cast<const components::RangedWeaponComponent*>(own));
  }
  // Empty links must be kept, because i is the key into the blueprint's children. If an empty link
  // 0 were dropped, link 1 would be matched with child blueprint 0.
  std::vector<uint32_t> children = linkedChildren(entity, false);
  for (std::size_t i = 0; i < children.size(); ++i)
  {
    const auto name = blueprint->children().find(static_cast<int>(i));
    // The blueprint need not name a child for each link, so a missing key moves on to the next
    // index.
    if (name == blueprint->children().end())
    {
      continue;
    }
    const components::Blueprint* child = blueprints_.getBlueprint(name->second, false);
    const auto* weapon = child != nullptr ? child->component(components::RangedWeapon) : nullptr;
    if (weapon != nullptr)
    {
      return const_cast<components::RangedWeaponComponent*>(
          static_cast<const components::RangedWeaponComponent*>(weapon));
    }
  }
  return nullptr;
}

// Each result pairs a live entity id with a template component: the id tells who would fire and
// the component tells with what. The fired flags in it are the template's, not the live weapon's.
void CombatInfo::collectUsableVariantWeapons(uint32_t entity, const components::Blueprint* blueprint,
                                             std::vector<EntityRangedWeapon>& out) const
{
  if (blueprint == nullptr)
  {
    return;
  }
  // A destroyed weapon on the entity itself removes just the variant's own component; the children
  // are still examined below.
  if (const auto* own = blueprint->component(components::RangedWeapon);
      own != nullptr && !hasWeaponDestroyed(entity))
  {
    out.push_back({entity, const_cast<components::RangedWeaponComponent*>(
                               static_cast<const components::RangedWeaponComponent*>(own))});
  }
  const std::vector<uint32_t> children = linkedChildren(entity, false);
  for (std::size_t i = 0; i < children.size(); ++i)
  {
    const auto name = blueprint->children().find(static_cast<int>(i));
    // The buff is tested on the live child at the same index as the child blueprint, which works
    // only because the list above keeps empty links.
    if (name == blueprint->children().end() || hasWeaponDestroyed(children[i]))
    {
      continue;
    }
    const components::Blueprint* child = blueprints_.getBlueprint(name->second, false);
    const auto* weapon = child != nullptr ? child->component(components::RangedWeapon) : nullptr;
    if (weapon != nullptr)
    {
      out.push_back({children[i], const_cast<components::RangedWeaponComponent*>(
                                      static_cast<const components::RangedWeaponComponent*>(weapon))});
    }
  }
}

// An entry without a spec is passed over instead of being dereferenced, and the same guard is used
// for air bombs below.
bool CombatInfo::hasEffectiveRangedWeapon(uint32_t entity) const
{
  return anyEntry(entity, [](const components::WeaponLink& link)
                  { return link.spec != nullptr && link.spec->hasEffectiveRange(); });
}

bool CombatInfo::hasAirBombWeapon(uint32_t entity) const
{
  return anyEntry(entity, [](const components::WeaponLink& link)
                  { return link.spec != nullptr && link.spec->isAirBomb(); });
}

// Carriers with the WeaponDestroyed buff are asked as well, so a weapon that fired and was then
// destroyed still counts as having attacked.
bool CombatInfo::hasRangedAttackedThisPlayerTurn(uint32_t entity) const
{
  return anyEntry(entity, [](const components::WeaponLink& link) { return link.fired; });
}

// Just the entity's own close weapon is asked; linked children play no part, unlike in the ranged
// query above.
bool CombatInfo::hasCloseAttackedThisPlayerTurn(uint32_t entity) const
{
  const auto* weapon =
      componentOf<components::CloseWeaponComponent>(entityManager_, entity, components::CloseWeapon);
  return weapon != nullptr && weapon->attackedThisTurn;
}

// The first defence found decides. Tank and space defences compare armour values, while a
// Napoleonic one carries an explicit setting; a unit with only an ancient defence gets false.
bool CombatInfo::isAffectedByRangedFlankAttacks(uint32_t entity) const
{
  if (const auto* tank =
          componentOf<components::TankDefenceComponent>(entityManager_, entity, components::TankDefence))
  {
    return hasWeakerFlank(tank->frontArmour, tank->flankArmour);
  }
  if (const auto* napoleonic = componentOf<components::NapoleonicDefenceComponent>(
          entityManager_, entity, components::NapoleonicDefence))
  {
    return napoleonic->affectedByFlankAttacks == components::AffectedByFlankAttacks::Ranged ||
           napoleonic->affectedByFlankAttacks == components::AffectedByFlankAttacks::All;
  }
  if (const auto* space =
          componentOf<components::SpaceDefenceComponent>(entityManager_, entity, components::SpaceDefence))
  {
    return hasWeakerFlank(space->frontArmour, space->sideArmour);
  }
  return false;
}

// An ancient defence is affected merely by being present, but a Napoleonic one found first decides
// by its own setting. Units with only a tank or space defence get false.
bool CombatInfo::isAffectedByCloseFlankAttacks(uint32_t entity) const
{
  if (const auto* napoleonic = componentOf<components::NapoleonicDefenceComponent>(
          entityManager_, entity, components::NapoleonicDefence))
  {
    return napoleonic->affectedByFlankAttacks == components::AffectedByFlankAttacks::Close ||
           napoleonic->affectedByFlankAttacks == components::AffectedByFlankAttacks::All;
  }
  return entityManager_.getComponent(entity, components::AncientDefence) != nullptr;
}

// The first defence found settles the answer even when its flag is false; later kinds are not
// consulted. A unit without a defence was not shot at.
bool CombatInfo::wasShotAt(uint32_t entity) const
{
  if (const auto* tank =
          componentOf<components::TankDefenceComponent>(entityManager_, entity, components::TankDefence))
  {
    return tank->tookRangedFire;
  }
  if (const auto* napoleonic = componentOf<components::NapoleonicDefenceComponent>(
          entityManager_, entity, components::NapoleonicDefence))
  {
    return napoleonic->tookRangedFire;
  }
  if (const auto* space =
          componentOf<components::SpaceDefenceComponent>(entityManager_, entity, components::SpaceDefence))
  {
    return space->tookRangedFire;
  }
  const auto* ancient =
      componentOf<components::AncientDefenceComponent>(entityManager_, entity, components::AncientDefence);
  return ancient != nullptr && ancient->tookRangedFire;
}

// A unit with only a tank or space defence gets false, as neither kind is looked at here.
bool CombatInfo::wasInCloseCombat(uint32_t entity) const
{
  if (const auto* napoleonic = componentOf<components::NapoleonicDefenceComponent>(
          entityManager_, entity, components::NapoleonicDefence))
  {
    return napoleonic->tookCloseCombat;
  }
  const auto* ancient =
      componentOf<components::AncientDefenceComponent>(entityManager_, entity, components::AncientDefence);
  return ancient != nullptr && ancient->tookCloseCombat;
}

// The choice goes by reach, not by distance alone. A leader of quality 3 one hex away has reach 2
// and loses to one of quality 5 two hexes away with reach 3. When the result is false, distance
// and quality are left as the caller set them. The entity itself is not excluded, so a leader can
// be its own candidate.
bool CombatInfo::nearestFriendlyGeneral(uint32_t entity, const staticmodel::Hex* hex, int32_t& distance,
                                        int32_t& quality) const
{
  const auto* position =
      componentOf<components::PositionComponent>(entityManager_, entity, components::Position);
  const auto* allegiance =
      componentOf<components::AllegianceComponent>(entityManager_, entity, components::Allegiance);
  // The position is required even when the caller passes a hex, and the allegiance is needed to
  // tell friend from foe.
  if (world_ == nullptr || position == nullptr || allegiance == nullptr)
  {
    return false;
  }
  if (hex == nullptr)
  {
    hex = world_->hexAtPosition(position->position);
    if (hex == nullptr)
    {
      return false;
    }
  }
  // The store walks its records in ascending id, so ties of equal reach go the same way everywhere.
  int32_t bestReach = 0;
  for (const auto& [leader, component] : entityManager_.componentMap(components::Quality))
  {
    const auto& leaderQuality = static_cast<const components::QualityComponent&>(*component);
    if (!leaderQuality.leader)
    {
      continue;
    }
    const auto* leaderPosition =
        componentOf<components::PositionComponent>(entityManager_, leader, components::Position);
    const auto* leaderSide =
        componentOf<components::AllegianceComponent>(entityManager_, leader, components::Allegiance);
    if (leaderPosition == nullptr || leaderSide == nullptr || leaderSide->side != allegiance->side)
    {
      continue;
    }
    const staticmodel::Hex* leaderHex = world_->hexAtPosition(leaderPosition->position);
    if (leaderHex == nullptr)
    {
      // A leader off the map leads no one on it.
      continue;
    }
    // Equal hex pointers mean the same hex, so the distance is 0 without a call.
    const int32_t away = leaderHex == hex ? 0 : hex->distanceTo(leaderHex);
    const auto leaderLevel = static_cast<int32_t>(leaderQuality.quality);
    const int32_t reach = leaderLevel - away;
    // A leader of quality 2 two hexes away has reach 0 and does not count. The strict comparison
    // keeps the earlier leader when reaches are equal.
    if (reach >= 1 && reach > bestReach)
    {
      bestReach = reach;
      distance = away;
      quality = leaderLevel;
    }
  }
  return bestReach >= 1;
}

// A maximum level of 0 or less marks an unlimited weapon, which gives false with outOfAmmunition
// false. A limited weapon on a unit without an inventory counts as out of ammunition. Stock is
// looked up by the weapon's name.
bool CombatInfo::usesAmmunition(uint32_t entity, const staticmodel::RangedWeaponSpec& spec,
                                bool& outOfAmmunition) const
{
  outOfAmmunition = false;
  if (spec.maxAmmoLevel() <= 0)
  {
    return false;
  }
  const auto* inventory =
      componentOf<components::InventoryComponent>(entityManager_, entity, components::Inventory);
  if (inventory == nullptr)
  {
    outOfAmmunition = true;
    return true;
  }
  const auto found = inventory->counts.find(spec.name());
  outOfAmmunition = found == inventory->counts.end() || found->second <= 0;
  return true;
}

// The inventory is the unit's own, even for weapons carried by its children, so a child's
// inventory is not consulted. Carriers with the WeaponDestroyed buff are passed over.
bool CombatInfo::ammunitionStatus(uint32_t entity, bool& outOfAmmunition) const
{
  outOfAmmunition = false;
  const auto* inventory =
      componentOf<components::InventoryComponent>(entityManager_, entity, components::Inventory);
  bool anyLimited = false;
  // Whether the carrier has a limited weapon that the unit's inventory does not supply.
  const auto scan = [&](uint32_t carrier)
  {
    const auto* weapon =
        componentOf<components::RangedWeaponComponent>(entityManager_, carrier, components::RangedWeapon);
    if (weapon == nullptr || hasWeaponDestroyed(carrier))
    {
      return false;
    }
    for (const components::WeaponLink& link : weapon->links)
    {
      if (link.spec == nullptr || link.spec->maxAmmoLevel() <= 0)
      {
        continue;
      }
      // This is set before the stock is tested, so a weapon with no ammunition left still makes
      // the method report limited ammunition.
      anyLimited = true;
      if (!inventoryHolds(inventory, link.spec->name()))
      {
        return true;
      }
    }
    return false;
  };
  // A shortage on the entity itself already settles both answers, so the children need no scan.
  if (scan(entity))
  {
    outOfAmmunition = true;
    return true;
  }
  for (uint32_t child : linkedChildren(entity, true))
  {
    if (scan(child))
    {
      outOfAmmunition = true;
    }
  }
  return anyLimited;
}

// The entity's close weapon must be a minefield, and neither the entity nor a permanent child may
// carry a ranged weapon component. Presence alone counts, so even a destroyed or already fired
// weapon rules it out.
bool CombatInfo::isMinefield(uint32_t entity) const
{
  const auto* weapon =
      componentOf<components::CloseWeaponComponent>(entityManager_, entity, components::CloseWeapon);
  if (weapon == nullptr || entityManager_.getComponent(entity, components::RangedWeapon) != nullptr ||
      weapon->spec == nullptr || !weapon->spec->isMinefield())
  {
    return false;
  }
  for (uint32_t child : linkedChildren(entity, true))
  {
    if (entityManager_.getComponent(child, components::RangedWeapon) != nullptr)
    {
      return false;
    }
  }
  return true;
}

// Napoleonic and ACW battles share one rule, which works from the two entities and their
// positions. The hex takes no part in the result.
int32_t CombatInfo::closeCombatReaction(uint32_t defender, uint32_t attacker,
                                        const staticmodel::Hex* hex) const
{
  (void)hex;
  if (world_ == nullptr)
  {
    return 0;
  }
  switch (mod_.era())
  {
  case staticmodel::Era::Napoleonic:
  case staticmodel::Era::ACW:
    return gamerules::napoleonicCloseReaction(defender, attacker, entityManager_, positions_);
  default:
    // The ancient eras' rule comes with their close-combat model; until then they stand.
    return 0;
  }
}

} // namespace logic
