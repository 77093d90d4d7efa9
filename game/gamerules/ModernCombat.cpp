/*
 * Estimates what one ranged weapon does to one defender, without rolling dice. The constructor
 * runs compute(), which counts the attacks, gathers hit modifiers, derives the chances to destroy
 * or suppress per attack, and combines them into expected losses and a survival chance. The steps
 * share member fields and depend on their order: range and visibility feed the attack sector, the
 * sector feeds the height modifier and the armour, and the chances feed computeExpectation(). An
 * armoured target in an adjacent hex can take a separate close assault path instead.
 * secondaryFactor() builds further estimates for the attacker's other weapons and multiplies the
 * survival chances.
 */
#include "game/gamerules/ModernCombat.h"

#include "game/components/BuffComponent.h"
#include "game/components/CoverComponent.h"
#include "game/components/FacingComponent.h"
#include "game/components/HitPointsComponent.h"
#include "game/components/MobilityComponent.h"
#include "game/components/PositionComponent.h"
#include "game/components/QualityComponent.h"
#include "game/components/RangedWeaponComponent.h"
#include "game/components/SpaceDefenceComponent.h"
#include "game/core/log/Logger.h"
#include "game/gamerules/LineOfSight.h"
#include "game/gamerules/base/HexFacing.h"
#include "game/gamerules/base/HexGrid.h"
#include "game/logic/CombatInfo.h"
#include "game/logic/ComponentLookup.h"
#include "game/logic/PositionInfo.h"
#include "game/replay/ReplaySystem.h"
#include "game/staticmodel/Hex.h"
#include "game/staticmodel/Mod.h"
#include "game/staticmodel/RangedWeaponSpec.h"
#include "game/staticmodel/TerrainTypes.h"
#include "game/staticmodel/World.h"

#include <algorithm>
#include <cmath>

namespace gamerules
{

namespace
{

using components::BuffType;
using components::TroopQuality;
using M = ModernRangedModifier;

// Indexed by the numeric modifier type, so the order must follow the values of
// ModernRangedModifier.
constexpr const char* MODIFIER_NAMES[] = {"Rangefinder",
                                          "GoneToGround",
                                          "Range",
                                          "MovedNoStabiliser",
                                          "MovedStabiliser1",
                                          "MovedStabiliser2",
                                          "MovedOverworked",
                                          "AttackerElite",
                                          "AttackerVeteran",
                                          "AttackerGreen",
                                          "DefenderElite",
                                          "DefenderVeteran",
                                          "DefenderGreen",
                                          "DefenderUphillOrCover",
                                          "IndirectTargetVisible",
                                          "IndirectTargetNotVisible"};
// Indexed by attackSector_, so the order must follow AttackSector.
constexpr const char* SECTOR_NAMES[] = {"Front", "Flank", "Rear"};

// Beyond this angle between a vehicle's facing and the shot's origin it is hit in the flank, beyond
// 5/6 of a half turn in the rear.
constexpr float FRONT_ARC = 1.5707964f;
// Both limits are in radians, 90 and 150 degrees: a shot from 120 degrees off the facing hits the
// flank, one from 160 degrees the rear.
constexpr float FLANK_ARC = 2.6179938779914944f;
// The binomial expectation is not worth computing below this destroy chance.
constexpr float NO_DESTROY_CHANCE = 1.1920929e-7f;
// isUphillOrInCover() tries the types 0 to 11; a side terrain numbered higher would give no cover
// there.
constexpr int32_t HEX_SIDE_TERRAIN_TYPES = 12;

// Can give null, so callers check the result unless compute() or an entity query has already
// required the component.
template <class T>
const T* find(const state::EntityManager& store, uint32_t id, components::ComponentType type)
{
  return logic::componentOf<const T>(store, id, type);
}

bool carriesBuff(const state::EntityManager& store, uint32_t id, BuffType buff)
{
  const auto* buffs = find<components::BuffComponent>(store, id, components::Buff);
  return buffs != nullptr && buffs->hasBuff(buff);
}

// The two overloads bring the terrain and component cover enumerations to plain numbers, which
// computeSoftChances() compares with each other. Their levels must therefore be numbered alike.
int32_t levelOf(staticmodel::TerrainCover cover)
{
  return static_cast<int32_t>(cover);
}

int32_t levelOf(components::TerrainCover cover)
{
  return static_cast<int32_t>(cover);
}

} // namespace

// An unknown type gives a placeholder text, so the result can be printed without a null check.
const char* modernRangedModifierName(int32_t type)
{
  if (type < 0 || type >= static_cast<int32_t>(std::size(MODIFIER_NAMES)))
  {
    return "[Unknown ModernRangedModifier]";
  }
  return MODIFIER_NAMES[type];
}

const char* attackSectorName(int32_t sector)
{
  if (sector < 0 || sector >= static_cast<int32_t>(std::size(SECTOR_NAMES)))
  {
    return "[Unknown AttackSector]";
  }
  return SECTOR_NAMES[sector];
}

// firingHex may differ from the hex the attacker stands in, which estimates a shot after a move
// there; compute() then treats the attacker as having moved.
ModernCombat::ModernCombat(uint32_t attacker, uint32_t inner, uint32_t defender, int32_t weaponIndex,
                           const staticmodel::World& world, state::EntityManager& entityManager,
                           const staticmodel::Hex* firingHex, logic::CombatInfo& combatInfo,
                           logic::PositionInfo& positions, const staticmodel::Mod& mod,
                           const components::RangedWeaponComponent* weaponComponent,
                           const systems::ReplaySystem& replay)
    : attacker_(attacker), inner_(inner), defender_(defender), weaponIndex_(weaponIndex)
{
  compute(world, entityManager, firingHex, combatInfo, positions, mod, weaponComponent, replay);
}

// Fires from the attacker's current hex, so that the mobility record alone decides whether it
// counts as moved.
ModernCombat ModernCombat::fromPosition(uint32_t attacker, uint32_t inner, uint32_t defender,
                                        int32_t weaponIndex, const staticmodel::World& world,
                                        state::EntityManager& entityManager, logic::CombatInfo& combatInfo,
                                        logic::PositionInfo& positions, const staticmodel::Mod& mod,
                                        const components::RangedWeaponComponent* weaponComponent,
                                        const systems::ReplaySystem& replay)
{
  return ModernCombat(attacker, inner, defender, weaponIndex, world, entityManager,
                      positions.hexOfEntity(attacker), combatInfo, positions, mod, weaponComponent, replay);
}

void ModernCombat::compute(const staticmodel::World& world, state::EntityManager& entityManager,
                           const staticmodel::Hex* firingHex, logic::CombatInfo& combatInfo,
                           logic::PositionInfo& positions, const staticmodel::Mod& mod,
                           const components::RangedWeaponComponent* weaponComponent,
                           const systems::ReplaySystem& replay)
{
  // These checks let the later steps dereference SpaceDefence and HitPoints of both units without
  // testing for null.
  const uint64_t needed = components::componentBit(components::Position) |
                          components::componentBit(components::HitPoints) |
                          components::componentBit(components::SpaceDefence);
  if (!entityManager.hasAllComponents(attacker_, needed))
  {
    logger_log(LOG_LEVEL_WARNING, "Entity %u lacks necessary components for attack", attacker_);
    return;
  }
  if (!entityManager.hasAllComponents(defender_, needed))
  {
    logger_log(LOG_LEVEL_WARNING, "Entity %u lacks necessary components for defence", defender_);
    return;
  }
  // Set before the weapon is looked up, so it vouches for the two units and not for the weapon.
  // The early returns below leave the remaining figures at their initial values.
  valid_ = true;
  const auto& attackerDefence =
      *find<components::SpaceDefenceComponent>(entityManager, attacker_, components::SpaceDefence);
  const auto& defence =
      *find<components::SpaceDefenceComponent>(entityManager, defender_, components::SpaceDefence);
  attackerSingleModel_ = attackerDefence.usesHitPoints;
  const staticmodel::Hex* defenderHex = positions.hexOfEntity(defender_);
  targetArmoured_ = defence.armoured;

  // A component passed in takes precedence over the one on the inner entity.
  const components::RangedWeaponComponent* component =
      weaponComponent != nullptr
          ? weaponComponent
          : find<components::RangedWeaponComponent>(entityManager, inner_, components::RangedWeapon);
  if (component == nullptr)
  {
    logger_log(LOG_LEVEL_WARNING, "Entity %u (inner %u) lacks ranged weapon component in combat", attacker_,
               inner_);
    return;
  }
  // An index out of range gives no link and hence no weapon. That is no error yet, because a close
  // assault needs just the component's assault value.
  const components::WeaponLink* link =
      weaponIndex_ >= 0 && static_cast<std::size_t>(weaponIndex_) < component->links.size()
          ? &component->links[static_cast<std::size_t>(weaponIndex_)]
          : nullptr;
  weapon_ = link != nullptr ? link->spec : nullptr;

  // A negative assault value means that the unit cannot assault, and the shot is then worked out
  // as ordinary fire even at distance 1.
  if (firingHex != nullptr && defenderHex != nullptr && firingHex->distanceTo(defenderHex) == 1 &&
      targetArmoured_ && component->assaultValue >= 0)
  {
    estimateCloseAssault(entityManager, component->assaultValue);
    return;
  }
  if (weapon_ == nullptr)
  {
    logger_log(LOG_LEVEL_WARNING, "Entity %u/%u lacks ranged weapon spec at index %d", attacker_, inner_,
               weaponIndex_);
    return;
  }
  baseSkill_ = component->ballisticSkill;

  // Firing from a hex other than the current one counts as movement, even if the unit has not
  // moved this turn.
  const auto* mobility = find<components::MobilityComponent>(entityManager, attacker_, components::Mobility);
  moved_ = mobility != nullptr && (mobility->movedThisTurn != components::MovedThisTurn::No ||
                                   firingHex != positions.hexOfEntity(attacker_));
  // The arc is tested just for a weapon carried by the attacker itself; with a separate inner
  // entity the shot is not treated as out of arc.
  const bool outOfArc = attacker_ == inner_ && firingHex != nullptr && defenderHex != nullptr &&
                        isOutOfArc(entityManager, *firingHex, *defenderHex, *component, replay);
  // link is not null from here on, since weapon_ was taken from it and has been checked.
  countAttacks(entityManager, link->moveAndShootMultiplier, outOfArc);

  if (link->rangefinder > 0)
  {
    add(M::Rangefinder, link->rangefinder);
  }
  if (carriesBuff(entityManager, defender_, BuffType::GoneToGround))
  {
    add(M::GoneToGround, -1);
  }
  // An air bomb counts as fired from distance 1 and so earns the short range bonus below.
  if (weapon_->isAirBomb())
  {
    range_ = 1;
  }
  else if (firingHex != nullptr && defenderHex != nullptr)
  {
    range_ = firingHex->distanceTo(defenderHex);
  }
  else
  {
    // With a hex unknown, 3 is assumed because it falls in the band without a modifier; a weapon
    // that reaches just 2 hexes gets the short range bonus.
    range_ = std::min(weapon_->maximumRange(), 3);
  }
  // The bands are 1 to 2 hexes for +1, 3 to 4 for nothing, 5 to 7 for -1, 8 to 10 for -2 and 11 or
  // more for -3.
  if (range_ >= 11)
  {
    add(M::Range, -3);
  }
  else if (range_ >= 8)
  {
    add(M::Range, -2);
  }
  else if (range_ >= 5)
  {
    add(M::Range, -1);
  }
  else if (range_ >= 1 && range_ <= 2)
  {
    add(M::Range, 1);
  }
  // Turning to a target out of arc costs the same accuracy as moving. The overworked penalty comes
  // on top, so without a stabiliser the total is -3.
  if (moved_ || outOfArc)
  {
    if (link->stabiliser == 1)
    {
      add(M::MovedStabiliser1, -1);
    }
    else if (link->stabiliser == 2)
    {
      // The zero changes no sum but keeps the stabiliser in the list of modifiers.
      add(M::MovedStabiliser2, 0);
    }
    else
    {
      add(M::MovedNoStabiliser, -2);
    }
    if (link->overworked)
    {
      add(M::MovedOverworked, -1);
    }
  }
  // Must come before settleSector(), which reads notVisible_.
  addVisibility(world, entityManager, firingHex, defenderHex, positions);
  if (const auto* quality = find<components::QualityComponent>(entityManager, attacker_, components::Quality))
  {
    switch (quality->quality)
    {
    case TroopQuality::Levy:
    case TroopQuality::Raw:
      add(M::AttackerGreen, -1);
      break;
    case TroopQuality::Veteran:
      add(M::AttackerVeteran, 1);
      break;
    case TroopQuality::Elite:
      add(M::AttackerElite, 2);
      break;
    default:
      break;
    }
  }
  // Mirrors the attacker's modifiers with the opposite sign, so two elite units cancel out.
  if (const auto* quality = find<components::QualityComponent>(entityManager, defender_, components::Quality))
  {
    switch (quality->quality)
    {
    case TroopQuality::Levy:
    case TroopQuality::Raw:
      add(M::DefenderGreen, 1);
      break;
    case TroopQuality::Veteran:
      add(M::DefenderVeteran, -1);
      break;
    case TroopQuality::Elite:
      add(M::DefenderElite, -2);
      break;
    default:
      break;
    }
  }
  // Must come after range_ is set and before the height test, which counts for an armoured target
  // if it is hit in the front.
  settleSector(entityManager, firingHex, defenderHex, combatInfo);
  if (isUphillOrInCover(entityManager, firingHex, defenderHex, positions, mod))
  {
    add(M::DefenderUphillOrCover, -1);
  }

  for (const Modifier& modifier : modifiers_)
  {
    modifierTotal_ += modifier.amount;
  }
  hitAbility_ = baseSkill_ + modifierTotal_;
  // The ability is in tenths, and the clamp keeps the chance between 10 and 90 percent. Skill 5 at
  // range 6 (-1), moved without a stabiliser (-2), by a veteran (+1) gives 3 and thus 0.3.
  // hitAbility_ itself keeps the unclamped sum.
  hitChance_ = static_cast<float>(std::clamp(hitAbility_, 1, 9)) / 10.0f;

  if (targetArmoured_)
  {
    computeArmouredChances(entityManager);
  }
  else
  {
    computeSoftChances(entityManager, defenderHex, positions);
  }
  const staticmodel::RangeEffectTable* entry = weapon_->defaultAttack();
  // Needs a stationary shot within the table's distance. Without a table that distance is 0, which
  // rules out a shot from any other hex.
  guaranteedHit_ = !moved_ && range_ <= (entry != nullptr ? entry->guaranteedHitRangeVsArmoured() : 0);
  computeExpectation(entityManager);
}

// Combines the chance to go in with the chance to succeed, using neither the weapon nor the hit
// modifiers. Quality 2 against a closed vehicle gives a = 1 and b = 5, so pass is 2/6; an assault
// value of 3 gives success 0.5; the product with 0.666667 is about 0.11.
void ModernCombat::estimateCloseAssault(const state::EntityManager& entityManager, int32_t assaultValue)
{
  closeAssault_ = true;
  const auto& defence =
      *find<components::SpaceDefenceComponent>(entityManager, defender_, components::SpaceDefence);
  const int32_t a = defence.openTopped ? 2 : 1;
  const auto* quality = find<components::QualityComponent>(entityManager, attacker_, components::Quality);
  // An attacker without a Quality component is treated as quality 2. Higher quality lowers b and
  // so raises the chance to pass.
  const int32_t b = 7 - (quality != nullptr ? static_cast<int32_t>(quality->quality) : 2);
  float pass = 1.0f;
  if (a < b)
  {
    pass = a + 6 < b ? 0.0f : static_cast<float>(a - b + 6) / 6.0f;
  }
  float success = static_cast<float>(assaultValue) / 6.0f;
  if (assaultValue > 5)
  {
    success = 1.0f;
  }
  else if (assaultValue <= 0)
  {
    success = 0.0f;
  }
  destroyChance_ = pass * success * 0.666667f;
  // There is a single attack that destroys at most one target, so the expected loss equals the
  // chance.
  expectedDestroyed_ = destroyChance_;
  attacks_ = 1;
  survival_ = 1.0f - destroyChance_;
  reportedSurvival_ = survival_;
}

bool ModernCombat::isOutOfArc(const state::EntityManager& entityManager, const staticmodel::Hex& firingHex,
                              const staticmodel::Hex& defenderHex,
                              const components::RangedWeaponComponent& component,
                              const systems::ReplaySystem& replay) const
{
  engine::Vector2F facing;
  // The last facing recorded by the replay system takes precedence over the component when it
  // belongs to this attacker.
  if (replay.lastFacingUnit() == attacker_)
  {
    facing = replay.lastFacingRecord();
  }
  else if (const auto* own = find<components::FacingComponent>(entityManager, attacker_, components::Facing))
  {
    facing = own->direction;
  }
  else
  {
    // Without a facing there is no arc to leave.
    return false;
  }
  engine::Vector2F direction;
  engine::Vector2F::difference(defenderHex.getPosition(), firingHex.getPosition(), direction);
  facing.makeUnit();
  direction.makeUnit();
  // hullArc is the full width of the arc in radians, so half of it lies on either side of the
  // facing: an arc of 1.0 allows up to 0.5 each way.
  return angleBetween(facing, direction) > component.hullArc / 2.0f;
}

// Multiplies the rate of fire up to the number of attacks of the whole unit. Rate 2 with strength
// 5 gives 10; after a move with multiplier 0.75 that becomes 7.5, rounded up to 8, and
// fewerAttacks_ is 2.
void ModernCombat::countAttacks(const state::EntityManager& entityManager, float moveMultiplier,
                                bool outOfArc)
{
  attackerStrength_ = static_cast<int32_t>(
      find<components::HitPointsComponent>(entityManager, attacker_, components::HitPoints)->current);
  attacks_ = moved_ || outOfArc ? weapon_->movingRateOfFire() : weapon_->rateOfFire();
  // A unit that counts hit points is one model and fires once at its rate, however many points it
  // has left.
  if (!attackerSingleModel_)
  {
    attacks_ *= attackerStrength_;
  }
  const auto& defence =
      *find<components::SpaceDefenceComponent>(entityManager, defender_, components::SpaceDefence);
  // A blast weapon attacks each model of the target, so attacks grow with the defender's strength.
  // A defender that counts hit points is a single model and adds nothing.
  if (weapon_->blast() != staticmodel::RangedWeaponSpec::Blast::None && !defence.usesHitPoints)
  {
    attacks_ *= static_cast<int32_t>(
        find<components::HitPointsComponent>(entityManager, defender_, components::HitPoints)->current);
  }
  // Being out of arc selects the moving rate of fire above but does not bring in this multiplier.
  // Rounding up leaves at least one attack for any positive product.
  if (moved_)
  {
    const auto reduced = static_cast<int32_t>(std::ceil(moveMultiplier * static_cast<float>(attacks_)));
    fewerAttacks_ = attacks_ - reduced;
    attacks_ = reduced;
  }
}

// The line is traced just for weapons that fire over everything; for the others a known pair of
// hexes counts as visible here. A hex that is unknown makes the target not visible whatever the
// weapon. The two modifiers exclude each other, so an unseen target costs -3 and not -5.
void ModernCombat::addVisibility(const staticmodel::World& world, const state::EntityManager& entityManager,
                                 const staticmodel::Hex* firingHex, const staticmodel::Hex* defenderHex,
                                 const logic::PositionInfo& positions)
{
  using Indirect = staticmodel::RangedWeaponSpec::IndirectFire;
  if (firingHex == nullptr || defenderHex == nullptr)
  {
    notVisible_ = true;
  }
  else if (weapon_->indirectFire() == Indirect::OverEverything)
  {
    // Soft blockers are left out of this rule, so they do not hide the target.
    StandardLineOfSightRule rule(world, entityManager, positions, false);
    notVisible_ =
        !world.gridGeometry().traceLineOfSight(firingHex->getIndex(), defenderHex->getIndex(),
                                               firingHex->getElevation(), defenderHex->getElevation(), rule);
  }
  if (notVisible_)
  {
    add(M::IndirectTargetNotVisible, -3);
  }
  else if (weapon_->indirectFire() != Indirect::None)
  {
    add(M::IndirectTargetVisible, -2);
  }
}

void ModernCombat::settleSector(const state::EntityManager& entityManager, const staticmodel::Hex* firingHex,
                                const staticmodel::Hex* defenderHex, logic::CombatInfo& combatInfo)
{
  auto sector = AttackSector::Front;
  // Without armour there is no weaker side, so the front stands for all directions.
  if (!targetArmoured_)
  {
    attackSector_ = static_cast<int32_t>(sector);
    return;
  }
  const auto* facing = find<components::FacingComponent>(entityManager, defender_, components::Facing);
  const auto* mobility = find<components::MobilityComponent>(entityManager, attacker_, components::Mobility);
  if (!combatInfo.isAffectedByRangedFlankAttacks(defender_) || weapon_->isAirBomb() || firingHex == nullptr ||
      notVisible_)
  {
    // An unseen target is hit in the rear, and this takes precedence over an immunity to flank
    // attacks and over air bombs. Those two give the front if the target is visible.
    sector = notVisible_ ? AttackSector::Rear : AttackSector::Front;
  }
  else if (facing == nullptr || defenderHex == nullptr)
  {
    sector = AttackSector::Front;
  }
  else if (mobility != nullptr && mobility->aac && range_ == 1)
  {
    // At distance 1 an attacker with aac reaches the rear from any direction.
    sector = AttackSector::Rear;
  }
  else
  {
    const engine::Vector2F centre = defenderHex->getPosition();
    // The angle is measured from a point slightly ahead of the centre, which makes it a little
    // wider. Facing (1,0) with the firer at (0,10), exactly abeam, gives about 90.3 degrees and so
    // the flank instead of the front.
    const engine::Vector2F front(centre.x + 0.05f * facing->direction.x,
                                 centre.y + 0.05f * facing->direction.y);
    engine::Vector2F towardsFirer;
    engine::Vector2F::difference(firingHex->getPosition(), front, towardsFirer);
    towardsFirer.makeUnit();
    const float angle = angleBetween(facing->direction.unitCopy(), towardsFirer);
    sector = angle <= FRONT_ARC   ? AttackSector::Front
             : angle <= FLANK_ARC ? AttackSector::Flank
                                  : AttackSector::Rear;
  }
  attackSector_ = static_cast<int32_t>(sector);
}

// Tests height, cover entities, secondary terrain and side terrain in turn and stops at the first
// that applies, so a defender both uphill and in cover still costs the attacker a single -1.
// Armoured targets are judged by hard cover, the others by soft cover.
bool ModernCombat::isUphillOrInCover(const state::EntityManager& entityManager,
                                     const staticmodel::Hex* firingHex, const staticmodel::Hex* defenderHex,
                                     logic::PositionInfo& positions, const staticmodel::Mod& mod) const
{
  // Higher ground helps an armoured target just against hits to its front.
  if (firingHex != nullptr && defenderHex != nullptr &&
      (!targetArmoured_ || attackSector_ == static_cast<int32_t>(AttackSector::Front)) &&
      defenderHex->getElevation() > firingHex->getElevation())
  {
    return true;
  }
  if (defenderHex == nullptr)
  {
    return false;
  }
  std::vector<uint32_t> coverEntities;
  positions.entitiesInHex(defenderHex->getIndex(), components::componentBit(components::Cover),
                          coverEntities);
  for (uint32_t id : coverEntities)
  {
    // No null check is needed, since the query asked for entities with a Cover component.
    const auto* cover = find<components::CoverComponent>(entityManager, id, components::Cover);
    if ((targetArmoured_ ? cover->hardCover : cover->softCover) != components::TerrainCover::None)
    {
      return true;
    }
  }
  if (const staticmodel::SecondaryHexTerrainSpec* secondary = defenderHex->getSecondaryTerrain())
  {
    if ((targetArmoured_ ? secondary->hardCover() : secondary->softCover()) !=
        staticmodel::TerrainCover::None)
    {
      return true;
    }
  }
  // Stays -1 when no position is found, which rules out the test for a particular side below.
  int32_t sideTowardsAttacker = -1;
  if (const auto* position =
          find<components::PositionComponent>(entityManager, attacker_, components::Position))
  {
    engine::Vector2F towardsAttacker;
    engine::Vector2F::difference(engine::Vector2F(position->position.x, position->position.y),
                                 defenderHex->getPosition(), towardsAttacker);
    sideTowardsAttacker = facingFromVector(towardsAttacker);
  }
  for (int32_t type = 0; type < HEX_SIDE_TERRAIN_TYPES; ++type)
  {
    if (!defenderHex->hasSideTerrainOnAnySide(type))
    {
      continue;
    }
    const staticmodel::HexSideTerrainSpec* spec = mod.hexSideTerrains().spec(type);
    if (spec == nullptr)
    {
      continue;
    }
    // This cover holds for the whole hex, so it protects against fire from any direction.
    if ((targetArmoured_ ? spec->hexTerrainHardCover() : spec->hexTerrainSoftCover()) !=
        staticmodel::TerrainCover::None)
    {
      return true;
    }
    // This cover belongs to the hex side and counts if that side faces the attacker.
    if (sideTowardsAttacker >= 0 && defenderHex->hasSideTerrain(sideTowardsAttacker, type) &&
        (targetArmoured_ ? spec->hardCover() : spec->softCover()) != staticmodel::TerrainCover::None)
    {
      return true;
    }
  }
  return false;
}

// A hit must get past the save and then the strength roll. Save 3 and hit chance 0.4 give h = 0.2;
// with strength 3 the destroy chance is 0.1 and the suppress chance about 0.033.
void ModernCombat::computeSoftChances(const state::EntityManager& entityManager,
                                      const staticmodel::Hex* defenderHex, logic::PositionInfo& positions)
{
  const staticmodel::RangeEffectTable* entry = weapon_->defaultAttack();
  weaponStrength_ =
      entry != nullptr ? static_cast<int32_t>(std::lround(entry->effectAtRange(range_, false))) : 0;
  int32_t cover = 0;
  if (defenderHex != nullptr)
  {
    if (const staticmodel::SecondaryHexTerrainSpec* secondary = defenderHex->getSecondaryTerrain())
    {
      cover = levelOf(secondary->softCover());
    }
    std::vector<uint32_t> coverEntities;
    positions.entitiesInHex(defenderHex->getIndex(), components::componentBit(components::Cover),
                            coverEntities);
    for (uint32_t id : coverEntities)
    {
      // The best cover in the hex counts; several sources do not add up.
      cover = std::max(
          cover, levelOf(find<components::CoverComponent>(entityManager, id, components::Cover)->softCover));
    }
  }
  const auto& defence =
      *find<components::SpaceDefenceComponent>(entityManager, defender_, components::SpaceDefence);
  // Cover levels 1 and 2 improve the save by that much; other levels add nothing to it.
  save_ = defence.invulnerableSave + (cover == 1 || cover == 2 ? cover : 0);
  if (cover != 0 && save_ > 5)
  {
    logger_log(LOG_LEVEL_WARNING,
               "Defender effectively doesn't get its full cover benefit because rolling a 6 "
               "always prevents a cover save.");
  }
  // Keeps both outcomes possible: even a unit without a save stops one hit in six, and the best
  // save still lets one in six through.
  save_ = std::clamp(save_, 1, 5);
  const float h = (1.0f - static_cast<float>(save_) / 6.0f) * hitChance_;
  suppressChance_ = weaponStrength_ > 0 ? h * 0.166667f : 0.0f;
  // Strength above 6 gains nothing more, as every hit that passes the save then destroys.
  destroyChance_ = h * static_cast<float>(std::clamp(weaponStrength_, 0, 6)) / 6.0f;
}

// Needs attackSector_, which picks the armour to beat. Strength 10 against armour 7 penetrates
// with 3/6; with hit chance 0.6 and armour piercing 4 that gives a destroy chance of about 0.2 and
// a suppress chance of about 0.17.
void ModernCombat::computeArmouredChances(const state::EntityManager& entityManager)
{
  const staticmodel::RangeEffectTable* entry = weapon_->defaultAttack();
  weaponStrength_ =
      entry != nullptr ? static_cast<int32_t>(std::lround(entry->effectAtRange(range_, true))) : 0;
  const auto& defence =
      *find<components::SpaceDefenceComponent>(entityManager, defender_, components::SpaceDefence);
  switch (static_cast<AttackSector>(attackSector_))
  {
  case AttackSector::Flank:
    armour_ = static_cast<int32_t>(defence.sideArmour);
    break;
  case AttackSector::Rear:
    armour_ = static_cast<int32_t>(defence.rearArmour);
    break;
  default:
    armour_ = static_cast<int32_t>(defence.frontArmour);
    break;
  }
  // Armour equal to the strength cannot be penetrated, though the glancing chance below still
  // applies.
  if (armour_ >= weaponStrength_)
  {
    penetrateChance_ = 0.0f;
  }
  else if (armour_ < weaponStrength_ - 5)
  {
    penetrateChance_ = 1.0f;
  }
  else
  {
    penetrateChance_ = static_cast<float>(weaponStrength_ - armour_) / 6.0f;
  }
  const int32_t ap = weapon_->armourPiercing();
  const float f = ap > 5 ? 1.0f : ap <= 0 ? 0.0f : static_cast<float>(ap) / 6.0f;
  // A glancing hit is possible while armour lies between strength - 5 and strength, that is 5 to
  // 10 for strength 10. Thinner armour is penetrated by every hit instead.
  const float glance = weaponStrength_ - 5 <= armour_ && armour_ <= weaponStrength_ ? 0.166667f : 0.0f;
  destroyChance_ = f * hitChance_ * penetrateChance_;
  // Suppression comes from glancing hits and from penetrating hits that fail the armour piercing
  // roll, so no penetration is without effect.
  suppressChance_ = f * glance * hitChance_ + (1.0f - f) * hitChance_ * penetrateChance_;
}

void ModernCombat::computeExpectation(const state::EntityManager& entityManager)
{
  const bool alreadySuppressed = carriesBuff(entityManager, defender_, BuffType::Suppressed);
  const auto strength = static_cast<int32_t>(
      find<components::HitPointsComponent>(entityManager, defender_, components::HitPoints)->current);
  // Suppressing a defender that is already suppressed counts as a loss, so both chances are added.
  const float p = destroyChance_ + (alreadySuppressed ? suppressChance_ : 0.0f);
  // Losses can exceed the defender's strength just when there are more attacks than that;
  // otherwise the plain mean is exact and cheaper. With strength 1, two attacks and p = 0.5 the
  // row is 0.25, 0.5, 0.25 and the expectation 0.75 instead of 1.
  if (strength < attacks_)
  {
    // The binomial distribution of the attacks, row by row: no attack lost beyond the defender's
    // strength counts.
    std::vector<float> row{1.0f};
    row.reserve(static_cast<std::size_t>(attacks_) + 1);
    for (int32_t n = 1; n <= attacks_; ++n)
    {
      row.push_back(0.0f);
      // Runs downwards so that row[k - 1] still holds the value from before this attack.
      for (std::size_t k = row.size() - 1; k > 0; --k)
      {
        row[k] = row[k] * (1.0f - p) + row[k - 1] * p;
      }
      row[0] *= 1.0f - p;
    }
    expectedDestroyed_ = 0.0f;
    for (std::size_t k = 0; k < row.size(); ++k)
    {
      expectedDestroyed_ += row[k] * static_cast<float>(std::min(static_cast<int32_t>(k), strength));
    }
  }
  else
  {
    expectedDestroyed_ = p * static_cast<float>(attacks_);
  }
  if (guaranteedHit_)
  {
    expectedDestroyed_ = std::max(expectedDestroyed_, 1.0f);
  }

  const float pD = destroyChance_;
  const float pS = suppressChance_;
  // The chance that an attack does nothing. It stays positive, because the hit chance is capped at
  // 0.9 and the two effects together do not use up all the rest.
  const float a = 1.0f - pD - pS;
  float destroyed = pD;
  float suppressed = pS;
  if (attacks_ > 1)
  {
    float none = a;
    for (int32_t i = 1; i < attacks_; ++i)
    {
      // Kept aside because the next line still needs the old suppressed value, and none must
      // change last for the same reason.
      const float nextSuppressed = pS * none + a * suppressed;
      destroyed = destroyed + pD * none + pD * suppressed;
      none = a * none;
      suppressed = nextSuppressed;
    }
  }
  survival_ = 1.0f - destroyed;
  suppressedChance_ = suppressed;
  // For a defender already suppressed, a further suppression is a loss, so that share moves out of
  // survival.
  if (alreadySuppressed)
  {
    survival_ -= suppressedChance_;
    suppressedChance_ = 0.0f;
  }
  // Stored before the adjustment below, so it keeps the computed chance while survival_ may be
  // lowered for weapons that merely suppress.
  reportedSurvival_ = survival_;
  if (destroyed <= NO_DESTROY_CHANCE && suppressed > 0.005f)
  {
    // A weapon that can only suppress is still worth something to the estimate.
    expectedDestroyed_ = std::max(expectedDestroyed_, 0.0051f);
    survival_ = std::min(survival_, 0.9949f);
  }
}

// Starts from this weapon's survival chance and multiplies in that of each other usable weapon in
// the same group, treating them as independent: 0.8 and 0.5 would give 0.4. An attacker without
// SpaceDefence gets this weapon's chance alone.
float ModernCombat::secondaryFactor(state::EntityManager& entityManager, const staticmodel::World& world,
                                    logic::CombatInfo& combatInfo, logic::PositionInfo& positions,
                                    const staticmodel::Mod& mod, systems::ReplaySystem& replay) const
{
  if (!entityManager.hasAllComponents(attacker_, components::componentBit(components::SpaceDefence)))
  {
    return survival_;
  }
  // Group 0 is used when the weapon component is missing or the index does not fit.
  int32_t group = 0;
  if (const auto* component =
          find<components::RangedWeaponComponent>(entityManager, inner_, components::RangedWeapon))
  {
    if (weaponIndex_ >= 0 && static_cast<std::size_t>(weaponIndex_) < component->links.size())
    {
      group = component->links[static_cast<std::size_t>(weaponIndex_)].group;
    }
  }
  std::vector<logic::RangedWeaponRef> team;
  combatInfo.collectWeaponGroup(attacker_, team, group);
  float survival = survival_;
  for (const logic::RangedWeaponRef& entry : team)
  {
    // Leaves out weapons that are destroyed or have fired, and those sharing this weapon's spec,
    // which also keeps this weapon from being counted twice.
    if (entry.spec() == weapon_ || entry.weaponDestroyed || entry.hasFired())
    {
      continue;
    }
    // The other weapons are estimated from the attacker's current hex, each with the component of
    // its own owner because no component is passed.
    survival *= fromPosition(attacker_, entry.owner, defender_, entry.index, world, entityManager, combatInfo,
                             positions, mod, nullptr, replay)
                    .survivalChance();
  }
  return survival;
}

} // namespace gamerules
