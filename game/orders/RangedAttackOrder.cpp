#include "game/orders/RangedAttackOrder.h"

#include "game/components/AllegianceComponent.h"
#include "game/components/BehaviourTreeComponent.h"
#include "game/components/DeploymentComponent.h"
#include "game/components/FacingComponent.h"
#include "game/components/HitPointsComponent.h"
#include "game/components/MobilityComponent.h"
#include "game/components/NapoleonicDefenceComponent.h"
#include "game/components/ParentLinkComponent.h"
#include "game/components/SightBlockComponent.h"
#include "game/gamerules/CombatFactory.h"
#include "game/gamerules/LineOfSight.h"
#include "game/gamerules/ModernCombat.h"
#include "game/gamerules/NapoleonicCombat.h"
#include "game/gamerules/SpaceCombat.h"
#include "game/gamerules/TankCombat.h"
#include "game/gamerules/base/HexGrid.h"
#include "game/logic/CombatInfo.h"
#include "game/logic/EntityInfo.h"
#include "game/logic/PositionInfo.h"
#include "game/orders/OrderRecordTable.h"
#include "game/orders/UnitState.h"
#include "game/replay/ReplaySystem.h"
#include "game/staticmodel/Hex.h"
#include "game/staticmodel/Mod.h"
#include "game/staticmodel/RangedWeaponSpec.h"
#include "game/staticmodel/World.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>

namespace orders
{

namespace
{

// Arcs below this leave part of the circle out of reach.
constexpr double kFullArc = 6.283185187970297;
// Expected results above this count as an attack worth making.
constexpr double kWorthFiring = std::numeric_limits<float>::epsilon();

// What the unit's last shot holds its next ones to: a unit that fires in groups keeps on its target
// with the group it began until that group has fired.
struct FireRestriction
{
  std::optional<uint32_t> target;
  std::optional<int32_t> group;
};

FireRestriction fireGroupContinuation(uint32_t unit, const state::EntityManager& store,
                                      const logic::CombatInfo& combatInfo,
                                      const systems::ReplaySystem& replay)
{
  FireRestriction restriction;
  if (replay.lastFireAttacker() != unit || store.getComponent(unit, components::SpaceDefence) == nullptr)
  {
    return restriction;
  }
  restriction.target = replay.lastFireDefender();
  if (combatInfo.weaponGroupCount(unit) < 2)
  {
    restriction.group = 0;
    return restriction;
  }
  const int32_t group = replay.lastFireWeaponGroup();
  std::vector<logic::RangedWeaponRef> entries;
  combatInfo.collectWeaponGroup(unit, entries, group);
  if (std::any_of(entries.begin(), entries.end(),
                  [](const logic::RangedWeaponRef& ref) { return !ref.hasFired(); }))
  {
    restriction.group = group;
    return restriction;
  }
  restriction.target.reset();
  const components::RangedWeaponComponent* weapons = combatInfo.rangedWeaponOf(unit);
  if (weapons != nullptr && weapons->oneGroupPerTurn)
  {
    restriction.group = group;
  }
  return restriction;
}

// Some entity of another side with all the components of the mask stands next to the hex; visit
// sees each of them.
template <typename Visit>
void forEachEnemyAround(logic::PositionInfo& positions, const state::EntityManager& store,
                        const staticmodel::Hex* hex, uint32_t side, uint64_t mask, Visit visit)
{
  if (hex == nullptr)
  {
    return;
  }
  std::vector<uint32_t> around;
  positions.entitiesAroundHex(hex, mask | components::componentBit(components::Allegiance), around);
  for (const uint32_t other : around)
  {
    const auto* allegiance =
        componentOf<components::AllegianceComponent>(store, other, components::Allegiance);
    if (allegiance->side != side)
    {
      visit(other);
    }
  }
}

// The angle in radians between the facing and the line from one point to another; 0 for a zero line.
double angleOffFacing(const engine::Vector2F& facing, const engine::Vector2F& from,
                      const engine::Vector2F& to)
{
  const double dx = static_cast<double>(to.x) - from.x;
  const double dy = static_cast<double>(to.y) - from.y;
  const double cross = static_cast<double>(facing.x) * dy - static_cast<double>(facing.y) * dx;
  const double dot = static_cast<double>(facing.x) * dx + static_cast<double>(facing.y) * dy;
  return std::fabs(std::atan2(cross, dot));
}

// A unit of the side with a SpaceDefence stands within the radius of the hex.
bool friendNear(const state::EntityManager& store, logic::PositionInfo& positions, uint32_t side,
                const staticmodel::Hex& hex, int32_t radius)
{
  for (const auto& [id, component] : store.componentMap(components::SpaceDefence))
  {
    const auto* allegiance = componentOf<components::AllegianceComponent>(store, id, components::Allegiance);
    const staticmodel::Hex* there = positions.hexOfEntity(id);
    if (allegiance != nullptr && allegiance->side == side && there != nullptr &&
        there->distanceTo(&hex) <= radius)
    {
      return true;
    }
  }
  return false;
}

// The sight rules of one listing, built when first needed: building one collects every sight
// blocker of the map.
class SightRules
{
public:
  SightRules(const staticmodel::World& world, const state::EntityManager& store,
             const logic::PositionInfo& positions)
      : world_(world), store_(store), positions_(positions)
  {
  }
  bool sees(const staticmodel::Hex& from, const staticmodel::Hex& to, bool unitsBlock)
  {
    std::optional<gamerules::StandardLineOfSightRule>& rule = unitsBlock ? withUnits_ : withoutUnits_;
    if (!rule)
    {
      rule.emplace(world_, store_, positions_, unitsBlock);
    }
    return world_.gridGeometry().traceLineOfSight(from.getIndex(), to.getIndex(), from.getElevation(),
                                                  to.getElevation(), *rule);
  }

private:
  const staticmodel::World& world_;
  const state::EntityManager& store_;
  const logic::PositionInfo& positions_;
  std::optional<gamerules::StandardLineOfSightRule> withUnits_;
  std::optional<gamerules::StandardLineOfSightRule> withoutUnits_;
};

// The unit-wide tests of the listing; false when the unit cannot fire at all now.
bool unitMayFire(uint32_t unit, const state::EntityManager& store, const staticmodel::Mod& mod,
                 logic::CombatInfo& combatInfo, logic::EntityInfo& entityInfo)
{
  using namespace components;
  if (!store.hasAllComponents(unit, components::componentBit(Position) |
                                        components::componentBit(Allegiance) |
                                        components::componentBit(BehaviourTree)) ||
      entityInfo.hasMorphedThisTurn(unit) || entityInfo.hasRalliedThisTurn(unit))
  {
    return false;
  }
  if ((mod.usesSuppressed() && carriesBuff(store, unit, BuffType::Suppressed)) ||
      entityInfo.isDisrupted(unit) || entityInfo.isAboardAirborneAircraft(unit))
  {
    return false;
  }
  const auto* deployment = componentOf<DeploymentComponent>(store, unit, components::Deployment);
  const auto* counter = findTurnCounter(store);
  if ((deployment != nullptr && !deployment->deployed) || (counter != nullptr && counter->ceasefire))
  {
    return false;
  }
  const auto* allegiance = componentOf<AllegianceComponent>(store, unit, components::Allegiance);
  if (mod.usesActionPoints() && availableActionPoints(store, allegiance->side) == 0)
  {
    return false;
  }
  return combatInfo.rangedWeaponOf(unit) != nullptr;
}

} // namespace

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

namespace orders
{

void RangedAttackOrder::appendPossibleRangedAttacks(
    uint32_t unit, state::EntityManager& store, const staticmodel::Mod& mod, const staticmodel::World& world,
    PossibleOrderList& out, const gamerules::CombatFactory& estimates, logic::CombatInfo& combatInfo,
    logic::EntityInfo& entityInfo, logic::PositionInfo& positions, systems::ReplaySystem& replay,
    std::optional<double> stopAbove)
{
  using namespace components;
  if (!unitMayFire(unit, store, mod, combatInfo, entityInfo))
  {
    return;
  }
  const uint32_t side = componentOf<AllegianceComponent>(store, unit, components::Allegiance)->side;
  const FireRestriction restriction = fireGroupContinuation(unit, store, combatInfo, replay);
  std::vector<logic::EntityRangedWeapon> weapons;
  combatInfo.collectUsableRangedWeapons(unit, weapons);
  const staticmodel::Hex* firingHex = positions.hexOfEntity(unit);

  // Tanks and space units fire once per turn unless their weapons allow more.
  if (store.hasAnyComponent(unit,
                            components::componentBit(TankDefence) | components::componentBit(SpaceDefence)) &&
      std::any_of(weapons.begin(), weapons.end(),
                  [](const logic::EntityRangedWeapon& weapon)
                  {
                    const auto& links = weapon.component->links;
                    return !weapon.component->otherGroupsMayFire && !weapon.component->sameGroupMayFire &&
                           std::any_of(links.begin(), links.end(),
                                       [](const WeaponLink& link) { return link.fired; });
                  }))
  {
    return;
  }
  // An ancient unit in contact with an enemy fights, it does not shoot.
  if (store.hasAllComponents(unit, components::componentBit(CloseWeapon) |
                                       components::componentBit(AncientDefence)))
  {
    bool inContact = false;
    forEachEnemyAround(positions, store, firingHex, side,
                       components::componentBit(CloseWeapon) | components::componentBit(AncientDefence),
                       [&](uint32_t) { inContact = true; });
    if (inContact)
    {
      return;
    }
  }
  // A modern unit next to an enemy that can assault, or able to assault itself, fires only at range 1.
  int32_t longestRange = std::numeric_limits<int32_t>::max();
  if (mod.era() == staticmodel::Era::Modern && store.getComponent(unit, SpaceDefence) != nullptr)
  {
    const RangedWeaponComponent* own = combatInfo.rangedWeaponOf(unit);
    forEachEnemyAround(positions, store, firingHex, side, components::componentBit(SpaceDefence),
                       [&](uint32_t enemy)
                       {
                         const RangedWeaponComponent* theirs = combatInfo.rangedWeaponOf(enemy);
                         if ((own != nullptr && own->assaultValue >= 0) ||
                             (theirs != nullptr && theirs->assaultValue >= 0))
                         {
                           longestRange = 1;
                         }
                       });
  }

  // Tests that hold for every entry alike.
  const auto* tree = componentOf<BehaviourTreeComponent>(store, unit, components::BehaviourTree);
  const auto* mobility = componentOf<MobilityComponent>(store, unit, components::Mobility);
  const auto* napoleonic =
      componentOf<NapoleonicDefenceComponent>(store, unit, components::NapoleonicDefence);
  const MovedThisTurn moved = mobility != nullptr ? mobility->movedThisTurn : MovedThisTurn::No;
  if (!treeHandlesOrder(store, unit, RangedAttack) || tree->doneForTurn ||
      moved == MovedThisTurn::Strategic || moved == MovedThisTurn::Charge ||
      combatInfo.hasCloseAttackedThisPlayerTurn(unit) ||
      (napoleonic != nullptr && moved == MovedThisTurn::Leader) ||
      store.getComponent(side, components::Side) == nullptr)
  {
    return;
  }

  const staticmodel::Era era = mod.era();
  const auto* facing = componentOf<FacingComponent>(store, unit, components::Facing);
  const auto* sightBlock = componentOf<SightBlockComponent>(store, unit, components::SightBlock);
  const auto* hitPoints = componentOf<HitPointsComponent>(store, unit, components::HitPoints);
  const bool linkedWeapons =
      std::any_of(weapons.begin(), weapons.end(),
                  [unit](const logic::EntityRangedWeapon& weapon) { return weapon.entity != unit; });
  SightRules sight(world, store, positions);
  for (const logic::EntityRangedWeapon& weapon : weapons)
  {
    const bool ownComponent = weapon.entity == unit;
    for (std::size_t index = 0; index < weapon.component->links.size(); ++index)
    {
      const WeaponLink& entry = weapon.component->links[index];
      const staticmodel::RangedWeaponSpec* spec = entry.spec;
      if (spec == nullptr || (restriction.group && entry.group != *restriction.group) ||
          (moved != MovedThisTurn::No && !entryFiresAfterMoving(entry)) || spec->isSpawning() || entry.fired)
      {
        continue;
      }
      bool outOfAmmunition = false;
      if (era == staticmodel::Era::Modern && combatInfo.usesAmmunition(unit, *spec, outOfAmmunition) &&
          outOfAmmunition)
      {
        continue;
      }
      if (napoleonic != nullptr && napoleonic->troopType == NapoleonicTroopType::Infantry &&
          spec->findAttackForFormation(static_cast<int32_t>(napoleonic->formation)) == nullptr)
      {
        continue;
      }

      const int32_t minimum = spec->minimumRange();
      const int32_t maximum = std::min(longestRange, spec->maximumRange());
      const bool overEverything =
          spec->indirectFire() == staticmodel::RangedWeaponSpec::IndirectFire::OverEverything;
      bool unitsBlock = spec->indirectFire() == staticmodel::RangedWeaponSpec::IndirectFire::None;
      if ((era == staticmodel::Era::Space || era == staticmodel::Era::Modern) && sightBlock != nullptr &&
          sightBlock->blocksSight)
      {
        unitsBlock = false;
      }
      const int32_t blastRadius =
          era == staticmodel::Era::Modern ? staticmodel::blastRadiusInHexes(spec->blast()) : 0;
      const float arc = ownComponent ? weapon.component->hullArc : entry.arc;
      const bool arcLimited = static_cast<double>(arc) < kFullArc && facing != nullptr;
      const bool turnable = ownComponent && mod.fireTeamCombat() && !linkedWeapons;

      for (const auto& [target, hitPointsComponent] : store.componentMap(HitPoints))
      {
        const staticmodel::Hex* targetHex = positions.hexOfEntity(target);
        if (targetHex == nullptr || !sideSeesHex(store, side, targetHex->getIndex()) ||
            (restriction.target && target != *restriction.target))
        {
          continue;
        }
        const auto* parent = componentOf<ParentLinkComponent>(store, target, components::ParentLink);
        const auto* allegiance = componentOf<AllegianceComponent>(store, target, components::Allegiance);
        if ((parent != nullptr && parent->parent != state::NO_ENTITY) ||
            (allegiance != nullptr && allegiance->side == side))
        {
          continue;
        }
        bool outOfArc = false;
        if (firingHex != nullptr)
        {
          const int32_t distance = firingHex->distanceTo(targetHex);
          if (distance < minimum || distance > maximum)
          {
            continue;
          }
          if (arcLimited && angleOffFacing(facing->direction, firingHex->getPosition(),
                                           targetHex->getPosition()) > arc / 2.0)
          {
            if (!turnable)
            {
              continue;
            }
            outOfArc = true;
          }
          if (!overEverything && !sight.sees(*firingHex, *targetHex, unitsBlock))
          {
            continue;
          }
        }
        else if (!spec->isAirBomb())
        {
          const engine::Vector3F a = positions.positionOf(unit);
          const engine::Vector3F b = positions.positionOf(target);
          const double straight = std::round(std::sqrt(static_cast<double>(a.x - b.x) * (a.x - b.x) +
                                                       static_cast<double>(a.y - b.y) * (a.y - b.y) +
                                                       static_cast<double>(a.z - b.z) * (a.z - b.z)));
          const bool inRange = straight >= minimum && straight <= maximum;
          if (!inRange && !(era == staticmodel::Era::WW2 && hitPoints != nullptr && hitPoints->current > 0))
          {
            continue;
          }
        }
        if (blastRadius > 0 && friendNear(store, positions, side, *targetHex, blastRadius))
        {
          continue;
        }
        float chanceOfNoEffect = 1.0f;
        const double expected = estimates.estimateRangedAttack(
            unit, weapon.entity, target, world, spec, static_cast<int32_t>(index), chanceOfNoEffect, replay);
        out.push_back(std::make_shared<PossibleRangedAttack>(
            std::make_shared<RangedAttackOrder>(unit, weapon.entity, target, static_cast<int32_t>(index),
                                                *spec),
            static_cast<float>(expected), chanceOfNoEffect, outOfArc));
        if (stopAbove && static_cast<const PossibleRangedAttack&>(*out.back()).expectedResult > *stopAbove)
        {
          return;
        }
      }
    }
  }
}

void RangedAttackOrder::collectUnitsThatCanFire(std::set<uint32_t>& units, state::EntityManager& store,
                                                const staticmodel::World& world,
                                                const gamerules::CombatFactory& estimates,
                                                logic::EntityInfo& entityInfo, logic::CombatInfo& combatInfo,
                                                logic::PositionInfo& positions, const staticmodel::Mod& mod,
                                                systems::ReplaySystem& replay)
{
  using namespace components;
  const TurnCounterComponent* counter = findTurnCounter(store);
  if (counter == nullptr || counter->ceasefire)
  {
    return;
  }
  PossibleOrderList attacks;
  for (const auto& [unit, component] : store.componentMap(BehaviourTree))
  {
    const RangedWeaponComponent* weapons = combatInfo.rangedWeaponOf(unit);
    if (weapons == nullptr || weapons->links.empty())
    {
      continue;
    }
    const WeaponLink& first = weapons->links.front();
    const auto* mobility = componentOf<MobilityComponent>(store, unit, components::Mobility);
    const auto* deployment = componentOf<DeploymentComponent>(store, unit, components::Deployment);
    const auto* allegiance = componentOf<AllegianceComponent>(store, unit, components::Allegiance);
    const MovedThisTurn moved = mobility != nullptr ? mobility->movedThisTurn : MovedThisTurn::No;
    if ((mod.usesSuppressed() && carriesBuff(store, unit, BuffType::Suppressed)) ||
        (first.spec != nullptr && first.spec->isSpawning()) ||
        static_cast<const BehaviourTreeComponent&>(*component).doneForTurn ||
        entityInfo.hasMorphedThisTurn(unit) || entityInfo.hasRalliedThisTurn(unit) ||
        (deployment != nullptr && !deployment->deployed) || first.fired ||
        (moved != MovedThisTurn::No && !entryFiresAfterMoving(first)) || moved == MovedThisTurn::Strategic ||
        combatInfo.hasCloseAttackedThisPlayerTurn(unit) ||
        (allegiance != nullptr && allegiance->side != counter->phasingSide))
    {
      continue;
    }
    attacks.clear();
    // One attack worth firing is enough: the listing stops there rather than estimating every target.
    appendPossibleRangedAttacks(unit, store, mod, world, attacks, estimates, combatInfo, entityInfo,
                                positions, replay, kWorthFiring);
    if (std::any_of(attacks.begin(), attacks.end(),
                    [](const std::shared_ptr<PossibleOrder>& attack) {
                      return static_cast<const PossibleRangedAttack&>(*attack).expectedResult > kWorthFiring;
                    }))
    {
      units.insert(unit);
    }
  }
}

std::unique_ptr<gamerules::RangedCombat>
RangedAttackOrder::makeCombat(const staticmodel::World& world, state::EntityManager& store,
                              const staticmodel::Mod& mod, logic::CombatInfo& combatInfo,
                              logic::PositionInfo& positions, logic::EntityInfo& entityInfo,
                              systems::ReplaySystem& replay) const
{
  (void)entityInfo;
  using namespace components;
  if (store.getComponent(target_, TankDefence) != nullptr)
  {
    return std::make_unique<gamerules::TankCombat>(unit_, target_, *weapon_, world, store,
                                                   mod.tankModifiers(), combatInfo, positions);
  }
  if (store.hasAnyComponent(target_, components::componentBit(NapoleonicDefence) |
                                         components::componentBit(AncientDefence)))
  {
    return std::make_unique<gamerules::NapoleonicCombat>(gamerules::NapoleonicCombat::fromPositions(
        unit_, target_, weapon_, store, mod, combatInfo, positions));
  }
  if (store.getComponent(target_, SpaceDefence) == nullptr)
  {
    return nullptr;
  }
  if (mod.fireTeamCombat())
  {
    return std::make_unique<gamerules::ModernCombat>(
        gamerules::ModernCombat::fromPosition(unit_, firingEntity_, target_, weaponIndex_, world, store,
                                              combatInfo, positions, mod, nullptr, replay));
  }
  return std::make_unique<gamerules::SpaceCombat>(unit_, firingEntity_, target_, weaponIndex_, world, store,
                                                  combatInfo, positions, mod);
}

namespace
{

// The hexes one entry reaches from the unit's hex.
void entryReachHexes(uint32_t unit, const state::EntityManager& store, const staticmodel::World& world,
                     const logic::EntityRangedWeapon& carrier, std::size_t index, bool linkedWeapons,
                     const logic::PositionInfo& positions, std::set<int32_t>& hexes,
                     const staticmodel::Mod& mod)
{
  using namespace components;
  const WeaponLink& entry = carrier.component->links[index];
  const auto* allegiance = componentOf<AllegianceComponent>(store, unit, components::Allegiance);
  const staticmodel::Hex* firingHex = positions.hexOfEntity(unit);
  if (entry.spec == nullptr || allegiance == nullptr || firingHex == nullptr ||
      store.getComponent(allegiance->side, components::Side) == nullptr)
  {
    return;
  }
  const staticmodel::RangedWeaponSpec& weapon = *entry.spec;
  const bool overEverything =
      weapon.indirectFire() == staticmodel::RangedWeaponSpec::IndirectFire::OverEverything;
  const bool unitsBlock = weapon.indirectFire() == staticmodel::RangedWeaponSpec::IndirectFire::None;
  const bool ownComponent = carrier.entity == unit;
  const float arc = ownComponent ? carrier.component->hullArc : entry.arc;
  const bool turnable = ownComponent && mod.fireTeamCombat() && !linkedWeapons;
  const auto* facing = componentOf<FacingComponent>(store, unit, components::Facing);
  const bool arcLimited = static_cast<double>(arc) < kFullArc && !turnable && facing != nullptr;
  SightRules sight(world, store, positions);
  for (int32_t i = 0; i < world.hexCount(); ++i)
  {
    const staticmodel::Hex* hex = world.hexAt(i);
    if (hex == nullptr || hex->getTerrainId() == 4)
    {
      continue;
    }
    const int32_t distance = firingHex->distanceTo(hex);
    if (distance < weapon.minimumRange() || distance > weapon.maximumRange())
    {
      continue;
    }
    if (!(overEverything && sideSeesHex(store, allegiance->side, i)) &&
        !sight.sees(*firingHex, *hex, unitsBlock))
    {
      continue;
    }
    if (arcLimited &&
        angleOffFacing(facing->direction, firingHex->getPosition(), hex->getPosition()) > arc / 2.0)
    {
      continue;
    }
    hexes.insert(i);
  }
}

bool hasLinkedWeapons(uint32_t unit, const std::vector<logic::EntityRangedWeapon>& weapons)
{
  return std::any_of(weapons.begin(), weapons.end(),
                     [unit](const logic::EntityRangedWeapon& weapon) { return weapon.entity != unit; });
}

} // namespace

void RangedAttackOrder::weaponReachHexes(uint32_t unit, const state::EntityManager& store,
                                         const staticmodel::World& world,
                                         const staticmodel::RangedWeaponSpec& weapon,
                                         logic::CombatInfo& combatInfo, const logic::PositionInfo& positions,
                                         std::set<int32_t>& hexes, const staticmodel::Mod& mod)
{
  std::vector<logic::EntityRangedWeapon> weapons;
  combatInfo.collectRangedWeapons(unit, weapons);
  // The last component that carries the weapon, with the entry's place in it.
  const logic::EntityRangedWeapon* carrier = nullptr;
  std::size_t index = 0;
  for (const logic::EntityRangedWeapon& candidate : weapons)
  {
    const auto& links = candidate.component->links;
    for (std::size_t i = 0; i < links.size(); ++i)
    {
      if (links[i].spec == &weapon)
      {
        carrier = &candidate;
        index = i;
        break;
      }
    }
  }
  if (carrier != nullptr)
  {
    entryReachHexes(unit, store, world, *carrier, index, hasLinkedWeapons(unit, weapons), positions, hexes,
                    mod);
  }
}

void RangedAttackOrder::reachHexesOfAllWeapons(uint32_t unit, const state::EntityManager& store,
                                               const staticmodel::World& world, logic::CombatInfo& combatInfo,
                                               const logic::PositionInfo& positions, std::set<int32_t>& hexes,
                                               const staticmodel::Mod& mod)
{
  std::vector<logic::EntityRangedWeapon> weapons;
  combatInfo.collectUsableRangedWeapons(unit, weapons);
  const bool linked = hasLinkedWeapons(unit, weapons);
  for (const logic::EntityRangedWeapon& carrier : weapons)
  {
    for (std::size_t i = 0; i < carrier.component->links.size(); ++i)
    {
      entryReachHexes(unit, store, world, carrier, i, linked, positions, hexes, mod);
    }
  }
}

} // namespace orders
