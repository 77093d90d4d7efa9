/*
 * Works out and fights one ranged attack by one weapon on a unit with a SpaceDefence. Building a
 * SpaceCombat runs compute, which gathers skill, range, strength, shots and saves, then hands over
 * to the vehicle or the troop branch for the chance that one shot costs strength.
 * resolveSpaceAttack builds the same object, rolls real dice against its numbers, lowers the
 * target's HitPoints, applies vehicle damage as buffs and lets a blast spread to nearby enemies.
 * The forecast and the dice share the rules for hits, armour and saves, so a change to one side
 * has to be repeated in the other. A SpaceCombat whose weapon is null was not calculated, and its
 * other numbers mean nothing.
 */
#include "game/gamerules/SpaceCombat.h"

#include "game/components/BuffComponent.h"
#include "game/components/ChildLinksComponent.h"
#include "game/components/CoverComponent.h"
#include "game/components/FacingComponent.h"
#include "game/components/HitPointsComponent.h"
#include "game/components/MobilityComponent.h"
#include "game/components/PositionComponent.h"
#include "game/components/QualityComponent.h"
#include "game/components/RangedWeaponComponent.h"
#include "game/components/SpaceDefenceComponent.h"
#include "game/core/log/Logger.h"
#include "game/gamerules/base/Die.h"
#include "game/gamerules/base/HexFacing.h"
#include "game/logic/CombatInfo.h"
#include "game/logic/ComponentLookup.h"
#include "game/logic/PositionInfo.h"
#include "game/scripting/EventManager.h"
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

using Blast = staticmodel::RangedWeaponSpec::Blast;

// The chance of one face of a six-sided die, and below it the chance of a 6 followed by one given
// face of a d3: 1/6 x 1/3 = 1/18.
constexpr float ONE_SIXTH = 0.16666667f;
constexpr float ONE_EIGHTEENTH = 0.055555556f;

// Hands out a mutable component even from a const manager, so a const EntityManager here does not
// mean that the components stay unchanged.
template <class T>
T* componentOf(const state::EntityManager& entityManager, uint32_t id, components::ComponentType type)
{
  return logic::componentOf<T>(entityManager, id, type);
}

// A unit without a Buff component counts as carrying no buff, since the component is only added
// when it is first needed.
bool carries(const state::EntityManager& entityManager, uint32_t id, components::BuffType buff)
{
  const auto* buffs = componentOf<components::BuffComponent>(entityManager, id, components::Buff);
  return buffs != nullptr && buffs->hasBuff(buff);
}

// The save that a cover level gives: 4+ in full cover, 5+ in partial cover, none (7) otherwise.
int32_t coverSaveOf(int32_t level)
{
  return level == 2 ? 4 : (level == 1 ? 5 : 7);
}

// The larger of the hex's terrain cover and that of the Cover entities in it, hard or soft.
int32_t coverLevel(const staticmodel::Hex* hex, bool hard, const state::EntityManager& entityManager,
                   logic::PositionInfo& positions)
{
  if (hex == nullptr)
  {
    return 0;
  }
  // Levels run upwards with better cover, so the largest one wins and covers do not add up:
  // partial terrain (1) with a full Cover entity (2) gives 2, a 4+ save.
  int32_t level = 0;
  if (const staticmodel::SecondaryHexTerrainSpec* secondary = hex->getSecondaryTerrain())
  {
    level = static_cast<int32_t>(hard ? secondary->hardCover() : secondary->softCover());
  }
  std::vector<uint32_t> coverEntities;
  positions.entitiesInHex(hex->getIndex(), components::componentBit(components::Cover), coverEntities);
  for (uint32_t id : coverEntities)
  {
    // Not checked for null, because the search above asked only for entities that have a Cover
    // component.
    const auto* cover = componentOf<components::CoverComponent>(entityManager, id, components::Cover);
    level = std::max(level, static_cast<int32_t>(hard ? cover->hardCover : cover->softCover));
  }
  return level;
}

// The chance that a hit of strength s glances or penetrates armour a.
float penetrationChanceOf(const staticmodel::RangedWeaponSpec& weapon, int32_t s, int32_t a)
{
  // Rending is handled first and shuts out the ordnance reroll, in the same order as
  // rollVehicleDamage. Faces 1 to 5 count one sixth each when they reach the armour. With strength
  // 4 against armour 12 a plain 6 gives only 10, so the added d3 must show 2 or 3: 2/18, about
  // 0.11.
  if (weapon.isRending())
  {
    float chance = 0.0f;
    for (int32_t i = 1; i <= 5; ++i)
    {
      if (s + i >= a)
      {
        chance += ONE_SIXTH;
      }
    }
    if (s + 6 >= a)
    {
      return chance + ONE_SIXTH;
    }
    // A 6 rends: a further d3 is added.
    for (int32_t i = 0; i <= 2; ++i)
    {
      if (s + 6 + 1 + i >= a)
      {
        chance += ONE_EIGHTEENTH;
      }
    }
    return chance;
  }
  if (s + 6 < a)
  {
    return 0.0f;
  }
  // Even a 1 reaches the armour, so the hit cannot fail. Together with the check above this keeps
  // the formulas below between 0 and 1.
  if (s + 1 >= a)
  {
    return 1.0f;
  }
  if (weapon.isOrdnance() || weapon.isPrimary())
  {
    // Ordnance rolls a second die when the first falls short.
    const float miss = static_cast<float>(a - s - 1) / 6.0f;
    // Both dice must fall short for the hit to fail. Strength 4 against armour 8 misses on 1 to 3,
    // so miss is 0.5 and the chance is 1 - 0.25 = 0.75; an ordinary weapon gets (4 - 8 + 7) / 6 =
    // 0.5.
    return 1.0f - miss * miss;
  }
  return static_cast<float>(s - a + 7) / 6.0f;
}

// The chance of spreading to each nearby enemy unit and the reach in hexes of a blast.
std::pair<float, int32_t> blastSpread(Blast blast)
{
  // A reach of 0 tells spreadSpaceBlast that there is nothing to spread. Blast values not listed
  // here still multiply the shots in compute but stay on the target.
  switch (blast)
  {
  case Blast::Large:
    return {0.33f, 1};
  case Blast::Massive:
    return {0.5f, 1};
  case Blast::Apocalyptic:
    return {0.66f, 2};
  default:
    return {0.0f, 0};
  }
}

const components::RangedWeaponComponent* usableWeapons(const state::EntityManager& entityManager,
                                                       uint32_t entity)
{
  return componentOf<components::RangedWeaponComponent>(entityManager, entity, components::RangedWeapon);
}

// Adds the buff (making the Buff component when there is none) and tells the bus.
void applyBuff(state::EntityManager& entityManager, uint32_t entity, uint32_t attacker,
               components::BuffType buff, scripting::EventManager& events)
{
  auto* buffs = componentOf<components::BuffComponent>(entityManager, entity, components::Buff);
  if (buffs == nullptr)
  {
    entityManager.addComponent(std::make_unique<components::BuffComponent>(), entity);
    // Looked up again because the new component was moved into the manager and the old pointer is
    // still null.
    buffs = componentOf<components::BuffComponent>(entityManager, entity, components::Buff);
  }
  buffs->addBuff(buff, 0);
  events.raise(
      scripting::EventDataUUI(scripting::events::BuffAdded, entity, attacker, static_cast<int32_t>(buff)));
}

} // namespace

// Adds up the chance of each final face over all first and second rolls, so that forecasts need no
// dice. A face that is not rerolled brings its full 1/6; a rerolled one splits its 1/6 into six
// parts of 1/36. With only face 1 rerolled, a final 6 has 1/6 + 1/36 = 7/36 and a final 1 just
// 1/36.
RerollTable::RerollTable(uint32_t mask) : mask_(mask)
{
  for (int32_t first = 1; first <= 6; ++first)
  {
    if (!rerolls(first))
    {
      chances_[static_cast<std::size_t>(first - 1)] += 1.0f / 6.0f;
      continue;
    }
    for (int32_t second = 1; second <= 6; ++second)
    {
      // A first roll of 1 to 3 is kept when the second is lower, while a rerolled 4 or more is
      // always replaced, even by something worse. rollD6WithRerolls must use the same rule, or
      // forecasts and real rolls drift apart.
      const int32_t kept = second < first && first <= 3 ? first : second;
      chances_[static_cast<std::size_t>(kept - 1)] += 1.0f / 36.0f;
    }
  }
}

// Turns the set of rerolled faces into a bit mask, bit 0 standing for face 1, so faces 1 and 2
// give mask 3. Six faces make 64 masks, which is the size of the cache. The returned reference
// stays valid for the whole run, which lets a SpaceCombat keep a plain pointer to it.
const RerollTable& RerollTable::forFaces(const std::array<bool, 6>& rerolled)
{
  uint32_t mask = 0;
  for (std::size_t i = 0; i < rerolled.size(); ++i)
  {
    if (rerolled[i])
    {
      mask |= 1u << i;
    }
  }
  // Built on first use and kept until the process ends; only the main thread rolls.
  static std::array<std::unique_ptr<RerollTable>, 64> tables;
  std::unique_ptr<RerollTable>& table = tables[mask];
  if (table == nullptr)
  {
    table.reset(new RerollTable(mask));
  }
  return *table;
}

// Rerolls the faces 1 to n. Zero or a negative n rerolls nothing, and anything above 6 rerolls
// every face.
const RerollTable& RerollTable::forLowestFaces(int32_t n)
{
  std::array<bool, 6> rerolled{};
  for (int32_t face = 1; face <= std::min(n, 6); ++face)
  {
    rerolled[static_cast<std::size_t>(face - 1)] = true;
  }
  return forFaces(rerolled);
}

// Gives the chance to meet a needed roll, where 7 and 8 stand for two rolls in a row as in
// rollToHit. Without rerolls a need of 4 gives 0.5, 7 gives 1/6 x 2/6 = 1/18, 8 gives 1/36 and
// anything higher gives 0. A need of 1 or less counts all six faces.
float RerollTable::chanceAtLeast(int32_t n) const
{
  if (n <= 6)
  {
    float chance = 0.0f;
    for (int32_t face = std::max(n, 1); face <= 6; ++face)
    {
      chance += chanceOfFace(face);
    }
    return chance;
  }
  if (n == 7)
  {
    return chanceOfFace(6) * (chanceOfFace(5) + chanceOfFace(6));
  }
  if (n == 8)
  {
    return chanceOfFace(6) * chanceOfFace(6);
  }
  return 0.0f;
}

// Returns the kept roll and, when there was a reroll, the first roll; a 0 in second place means
// that no reroll took place.
std::pair<int32_t, int32_t> rollD6WithRerolls(const RerollTable& table, Die& die)
{
  const int32_t first = die.rollD6();
  if (!table.rerolls(first))
  {
    return {first, 0};
  }
  const int32_t second = die.rollD6();
  return {second < first && first <= 3 ? first : second, first};
}

// Sorts the attacker's bearing into sectors: within 60 degrees of the facing is Front, up to 120
// degrees is Flank, the rest is Rear. The angles are taken from points slightly ahead of and
// behind the hex centre instead of the centre itself, so bearings right on a sector border fall to
// the flank. A missing hex counts as Front.
AttackSector spaceAttackSector(const staticmodel::Hex* defenderHex, const engine::Vector2F& facing,
                               const staticmodel::Hex* attackerHex)
{
  if (defenderHex == nullptr || attackerHex == nullptr)
  {
    return AttackSector::Front;
  }
  const engine::Vector2F direction = facing.unitCopy();
  const engine::Vector2F centre = defenderHex->getPosition();
  const engine::Vector2F target = attackerHex->getPosition();
  const engine::Vector2F ahead(centre.x + direction.x * 0.05f, centre.y + direction.y * 0.05f);
  const engine::Vector2F behind(centre.x - direction.x * 0.05f, centre.y - direction.y * 0.05f);
  engine::Vector2F fromAhead;
  engine::Vector2F fromBehind;
  engine::Vector2F::difference(target, ahead, fromAhead);
  engine::Vector2F::difference(target, behind, fromBehind);
  if (angleBetween(direction, fromAhead.unitCopy()) <= 1.0471975511965976f)
  {
    return AttackSector::Front;
  }
  if (angleBetween(direction, fromBehind.unitCopy()) <= 2.0943951023931953f)
  {
    return AttackSector::Flank;
  }
  return AttackSector::Rear;
}

// The reroll table starts as the one without rerolls, so the pointer is valid even when compute
// returns early.
SpaceCombat::SpaceCombat(uint32_t attacker, uint32_t firingEntity, uint32_t defender, int32_t weaponIndex,
                         const staticmodel::World& world, state::EntityManager& entityManager,
                         const staticmodel::Hex* firingHex, logic::CombatInfo& combatInfo,
                         logic::PositionInfo& positions, const staticmodel::Mod& mod,
                         const components::RangedWeaponComponent* weaponComponent)
    : attacker_(attacker), firingEntity_(firingEntity), defender_(defender), weaponIndex_(weaponIndex),
      rerollTable_(&RerollTable::forLowestFaces(0))
{
  compute(world, entityManager, firingHex, combatInfo, positions, mod, weaponComponent);
}

// Fires from the hex the attacker stands in, with the firing entity's own weapons. The other
// constructor can test another hex or another weapon component.
SpaceCombat::SpaceCombat(uint32_t attacker, uint32_t firingEntity, uint32_t defender, int32_t weaponIndex,
                         const staticmodel::World& world, state::EntityManager& entityManager,
                         logic::CombatInfo& combatInfo, logic::PositionInfo& positions,
                         const staticmodel::Mod& mod)
    : SpaceCombat(attacker, firingEntity, defender, weaponIndex, world, entityManager,
                  positions.hexOfEntity(attacker), combatInfo, positions, mod, nullptr)
{
}

// Checks everything it needs before it sets weapon_, so each early return leaves weapon_ unset;
// resolveSpaceAttack relies on this to recognise an attack that cannot be made. After that the
// order matters: range sets the skill and strength, the shots are counted, and the vehicle or
// troop branch must run before the expected loss is taken from chancePerShot_.
void SpaceCombat::compute(const staticmodel::World& world, state::EntityManager& entityManager,
                          const staticmodel::Hex* firingHex, logic::CombatInfo& combatInfo,
                          logic::PositionInfo& positions, const staticmodel::Mod& mod,
                          const components::RangedWeaponComponent* weaponComponent)
{
  (void)world;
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
  // A component passed in takes the place of the firing entity's own weapons; the index below then
  // refers to its links.
  const components::RangedWeaponComponent* weapons =
      weaponComponent != nullptr ? weaponComponent : usableWeapons(entityManager, firingEntity_);
  if (weapons == nullptr)
  {
    logger_log(LOG_LEVEL_WARNING, "Entity %u (inner %u) lacks ranged weapon component in combat", attacker_,
               firingEntity_);
    return;
  }
  if (weaponIndex_ < 0 || static_cast<std::size_t>(weaponIndex_) >= weapons->links.size() ||
      weapons->links[static_cast<std::size_t>(weaponIndex_)].spec == nullptr)
  {
    logger_log(LOG_LEVEL_WARNING, "Entity %u/%u lacks ranged weapon spec at index %d", attacker_,
               firingEntity_, weaponIndex_);
    return;
  }
  const components::WeaponLink& link = weapons->links[static_cast<std::size_t>(weaponIndex_)];
  weapon_ = link.spec;
  const auto* attackerDefence =
      componentOf<components::SpaceDefenceComponent>(entityManager, attacker_, components::SpaceDefence);
  const auto* defence =
      componentOf<components::SpaceDefenceComponent>(entityManager, defender_, components::SpaceDefence);
  armouredTarget_ = defence->armoured;
  superHeavyTarget_ = defence->superHeavy;
  // A unit that uses hit points fires as one model however many points it has; any other unit
  // fires once per point of strength. With strength 5 and a rate of fire of 2 that makes 2 shots
  // or 10.
  singleFirer_ = attackerDefence->usesHitPoints;
  attackerStrength_ = static_cast<int32_t>(
      componentOf<components::HitPointsComponent>(entityManager, attacker_, components::HitPoints)->current);
  const auto defenderStrength = static_cast<int32_t>(
      componentOf<components::HitPointsComponent>(entityManager, defender_, components::HitPoints)->current);

  ballisticSkill_ = weapons->ballisticSkill;
  if (carries(entityManager, defender_, components::BuffType::GoneToGround))
  {
    buffModifier_ = -1;
  }
  if (const auto* quality =
          componentOf<components::QualityComponent>(entityManager, attacker_, components::Quality))
  {
    switch (quality->quality)
    {
    case components::TroopQuality::Veteran:
    case components::TroopQuality::Elite:
      qualityModifier_ = 1;
      break;
    case components::TroopQuality::Levy:
    case components::TroopQuality::Raw:
      qualityModifier_ = -1;
      break;
    default:
      break;
    }
  }

  const staticmodel::Hex* attackerHex = positions.hexOfEntity(attacker_);
  const staticmodel::Hex* defenderHex = positions.hexOfEntity(defender_);
  bool moved = false;
  if (const auto* mobility =
          componentOf<components::MobilityComponent>(entityManager, attacker_, components::Mobility))
  {
    // Firing from a hex other than the attacker's present one counts as moving, so a forecast for
    // a planned move already includes the loss of shots. A unit without a Mobility component never
    // counts as moved.
    moved = mobility->movedThisTurn != components::MovedThisTurn::No || attackerHex != firingHex;
  }
  rerollTable_ = &RerollTable::forLowestFaces(link.rangefinder);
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
    // With no distance to measure, the weapon's maximum range is assumed, but at most 3 hexes.
    range_ = std::min(weapon_->maximumRange(), 3);
  }
  if (range_ > mod.longRangeCutoff())
  {
    rangeModifier_ = -1;
  }
  // The cap of 5 keeps the needed roll at 2 or more, so a 1 misses. There is no lower limit: skill
  // 4 at long range becomes 3 and needs a 4, while a total of 0 needs a 7, which means two rolls,
  // and below -1 nothing hits.
  modifiedBallisticSkill_ = std::min(ballisticSkill_ + buffModifier_ + qualityModifier_ + rangeModifier_, 5);

  const staticmodel::RangeEffectTable* table = weapon_->defaultAttack();
  strength_ = table != nullptr
                  ? static_cast<int32_t>(std::nearbyint(table->effectAtRange(range_, armouredTarget_)))
                  : 0;
  shots_ = (singleFirer_ ? 1 : attackerStrength_) * weapon_->rateOfFire();
  // Targets that use hit points are left out, as their strength is not a number of models. Two
  // shots at a unit of 10 become 20.
  if (!defence->usesHitPoints && weapon_->blast() != Blast::None)
  {
    // One roll per model under the template.
    shots_ *= defenderStrength;
  }
  if (moved)
  {
    const int32_t before = shots_;
    // Rounded up, so a multiplier above 0 leaves at least one shot: 5 shots at 0.5 become 3, and 2
    // are noted as lost. The blast multiplication has to come first, because the multiplier
    // applies to all rolls together.
    shots_ = static_cast<int32_t>(std::ceil(link.moveAndShootMultiplier * static_cast<float>(shots_)));
    shotsLostToMoving_ = before - shots_;
  }
  const int32_t guaranteedRange = table == nullptr ? 0
                                                   : (armouredTarget_ ? table->guaranteedHitRangeVsArmoured()
                                                                      : table->guaranteedHitRange());
  // Moving takes the guaranteed hit away at any range. resolveSpaceAttack turns the flag into a
  // loss of at least 1, and the forecast below does the same.
  guaranteed_ = !moved && range_ <= guaranteedRange;
  toHitChance_ = rerollTable_->chanceAtLeast(7 - modifiedBallisticSkill_);
  // 7 stands for no save, as in coverSaveOf. Lower is better for all saves, so they can be
  // compared directly.
  invulnerableSave_ =
      defence->invulnerableSave >= 1 && defence->invulnerableSave <= 6 ? defence->invulnerableSave : 7;

  if (armouredTarget_)
  {
    computeVehicle(entityManager, firingHex, defenderHex, combatInfo, positions);
  }
  else
  {
    computeTroops(entityManager, defenderHex, positions);
  }
  // Shots count as independent. With a chance of 0.25 and 2 shots the expected loss is 0.5 and the
  // chance of no effect is 0.75 x 0.75 = 0.5625.
  expectedLoss_ = chancePerShot_ * static_cast<float>(shots_);
  if (guaranteed_)
  {
    expectedLoss_ = std::max(expectedLoss_, 1.0f);
  }
  chanceOfNoEffect_ = shots_ > 0 ? std::pow(1.0f - chancePerShot_, static_cast<float>(shots_)) : 1.0f;
}

// Works out the chance that one shot glances or penetrates, which is not yet the full loss, since
// a penetrating hit can cost more or less by the damage roll. Armour is picked by the sector, so
// the sector must be settled first. Air bombs, units not affected by flank attacks and units
// without a facing keep the default sector.
void SpaceCombat::computeVehicle(state::EntityManager& entityManager, const staticmodel::Hex* firingHex,
                                 const staticmodel::Hex* defenderHex, logic::CombatInfo& combatInfo,
                                 logic::PositionInfo& positions)
{
  const auto* defence =
      componentOf<components::SpaceDefenceComponent>(entityManager, defender_, components::SpaceDefence);
  const auto* facing = componentOf<components::FacingComponent>(entityManager, defender_, components::Facing);
  if (combatInfo.isAffectedByRangedFlankAttacks(defender_) && firingHex != nullptr && !weapon_->isAirBomb() &&
      facing != nullptr)
  {
    attackSector_ = spaceAttackSector(defenderHex, facing->direction, positions.hexOfEntity(attacker_));
  }
  const float armour =
      attackSector_ == AttackSector::Front
          ? defence->frontArmour
          : (attackSector_ == AttackSector::Flank ? defence->sideArmour : defence->rearArmour);
  armour_ = static_cast<int32_t>(armour);
  coverSave_ = coverSaveOf(coverLevel(defenderHex, true, entityManager, positions));
  // Armour is no save for a vehicle: only cover and the invulnerable save compete, and cover wins
  // a tie. The weapon's armour piercing takes no part here.
  if (invulnerableSave_ < coverSave_)
  {
    saveType_ = SaveType::Invulnerable;
    saveRoll_ = invulnerableSave_;
  }
  else
  {
    saveType_ = SaveType::Cover;
    saveRoll_ = coverSave_;
  }
  penetrationChance_ = penetrationChanceOf(*weapon_, strength_, armour_);
  // A save of n fails on n - 1 faces: a 4+ lets 3/6 through, and 7, no save, lets everything
  // through.
  chancePerShot_ = toHitChance_ * static_cast<float>(saveRoll_ - 1) / 6.0f * penetrationChance_;
}

// Works out the chance that one shot hits, wounds and is not saved. It sets the wound roll and the
// single best save that resolveSpaceAttack later rolls against.
void SpaceCombat::computeTroops(state::EntityManager& entityManager, const staticmodel::Hex* defenderHex,
                                logic::PositionInfo& positions)
{
  const auto* defence =
      componentOf<components::SpaceDefenceComponent>(entityManager, defender_, components::SpaceDefence);
  toughness_ = defence->toughness;
  // The needed roll rises with toughness minus strength: below 2 it is 2, from 2 to 6 the
  // difference itself, and 7 still wounds on a 6. From 8 on it is 7, which cannot be rolled,
  // unless the weapon is rending, which keeps the 6.
  const int32_t difference = toughness_ - strength_;
  if (difference < 2)
  {
    rollToWound_ = 2;
  }
  else if (difference >= 7 && weapon_->isRending())
  {
    rollToWound_ = 6;
  }
  else if (difference == 7)
  {
    rollToWound_ = 6;
  }
  else if (difference >= 8)
  {
    rollToWound_ = 7;
  }
  else
  {
    rollToWound_ = difference;
  }
  armourSave_ = static_cast<int32_t>(std::lround(defence->frontArmour));
  const int32_t piercing = weapon_->armourPiercing();
  // Piercing at or below the save cancels it, and 0 means no piercing. A 3+ save is lost against
  // piercing 3 but stands against 4.
  armourSavesApply_ = armourSave_ >= 1 && armourSave_ <= 6 && (piercing < 1 || piercing > armourSave_);
  coverSave_ = coverSaveOf(coverLevel(defenderHex, false, entityManager, positions));
  // Only one save is used, the lowest number. Armour wins ties with both others, and cover wins a
  // tie with the invulnerable save.
  if (armourSavesApply_ && invulnerableSave_ >= armourSave_ && coverSave_ >= armourSave_)
  {
    saveType_ = SaveType::Armour;
    saveRoll_ = armourSave_;
  }
  else if (invulnerableSave_ < coverSave_)
  {
    saveType_ = SaveType::Invulnerable;
    saveRoll_ = invulnerableSave_;
  }
  else
  {
    saveType_ = SaveType::Cover;
    saveRoll_ = coverSave_;
  }
  if (saveRoll_ >= 7)
  {
    saveType_ = SaveType::Armour;
    saveRoll_ = 7;
  }
  // A save of 1 is raised to 2, in line with rollSaves, so a roll of 1 always fails.
  saveRoll_ = std::max(saveRoll_, 2);
  // Wounding on 4 with a hit chance of 2/3 and a 5+ save gives 3/6 x 2/3 x 4/6, about 0.22.
  chancePerShot_ =
      static_cast<float>(7 - rollToWound_) / 6.0f * toHitChance_ * static_cast<float>(saveRoll_ - 1) / 6.0f;
}

// Appends a combat against the same defender for each other weapon in this weapon's fire group.
// The group falls back to 0 when the weapon cannot be looked up. The list is added to, not
// cleared.
void SpaceCombat::collectFireGroupCombats(std::vector<std::unique_ptr<SpaceCombat>>& out,
                                          state::EntityManager& entityManager,
                                          const staticmodel::World& world, logic::CombatInfo& combatInfo,
                                          logic::PositionInfo& positions, const staticmodel::Mod& mod) const
{
  if (!entityManager.hasAllComponents(attacker_, components::componentBit(components::SpaceDefence)))
  {
    return;
  }
  int32_t group = 0;
  if (const components::RangedWeaponComponent* weapons = usableWeapons(entityManager, firingEntity_))
  {
    if (weaponIndex_ >= 0 && static_cast<std::size_t>(weaponIndex_) < weapons->links.size())
    {
      group = weapons->links[static_cast<std::size_t>(weaponIndex_)].group;
    }
  }
  std::vector<logic::RangedWeaponRef> members;
  combatInfo.collectWeaponGroup(attacker_, members, group);
  for (const logic::RangedWeaponRef& member : members)
  {
    // The comparison is by spec, so this weapon and any others in the group that share its spec
    // are passed over.
    if (member.spec() == weapon_ || member.weaponDestroyed || member.hasFired())
    {
      continue;
    }
    out.push_back(std::make_unique<SpaceCombat>(attacker_, member.owner, defender_, member.index, world,
                                                entityManager, positions.hexOfEntity(attacker_), combatInfo,
                                                positions, mod, nullptr));
  }
}

namespace
{

// Whether one shot hits: need 7 asks for a 6 and then a 5 or better, need 8 for a 6 and then a 6.
bool rollToHit(const RerollTable& table, int32_t need, int32_t bonus, Die& die)
{
  // Returns before any die is drawn, so a hopeless shot does not advance the die.
  if (need > 8)
  {
    return false;
  }
  const int32_t face = rollD6WithRerolls(table, die).first;
  if (need <= 6)
  {
    return bonus + face >= need;
  }
  if (bonus + face <= 5)
  {
    return false;
  }
  // The bonus counts on both rolls. For a need of 7 with a bonus of 1, the first roll passes on 5
  // or more and the second on 4 or more: 1/3 x 1/2 = 1/6 instead of 1/18.
  const int32_t again = rollD6WithRerolls(table, die).first;
  return bonus + again >= (need == 7 ? 5 : 6);
}

// Saves on a six-sided roll of at least save (a save of 1 counts as 2); how many of count are saved.
int32_t rollSaves(int32_t count, int32_t save, Die& die)
{
  int32_t saved = 0;
  for (int32_t i = 0; i < count; ++i)
  {
    if (die.rollD6() >= std::max(save, 2))
    {
      ++saved;
    }
  }
  return saved;
}

// Collects the outcome of a whole volley before anything is written. The flags do not count up:
// two stunning hits stun once. The losses are signed and wide because they are subtracted from a
// strength and may exceed it.
struct VehicleDamage
{
  int64_t losses = 0;
  bool stunned = false;
  bool weaponDestroyed = false;
  bool immobilised = false;
  bool suppressed = false;
};

// Sorts the hits into glancing and penetrating, removes the saved ones, then rolls damage for the
// rest. It changes no entity; resolveSpaceAttack applies the losses first and the other effects
// afterwards.
VehicleDamage rollVehicleDamage(const SpaceCombat& combat, int32_t hits, state::EntityManager& entityManager,
                                const staticmodel::Mod& mod, int64_t currentStrength, Die& die)
{
  const staticmodel::RangedWeaponSpec& weapon = *combat.weapon();
  const int32_t a = combat.armour();
  const int32_t s = combat.strength();
  int32_t glancing = 0;
  int32_t penetrating = 0;
  for (int32_t i = 0; i < hits; ++i)
  {
    const int32_t r = die.rollD6();
    int32_t total = r + s;
    if (weapon.isRending() && r == 6)
    {
      total = 6 + die.rollD3() + s;
    }
    else if ((weapon.isOrdnance() || weapon.isPrimary()) && total < a)
    {
      // The second die replaces the first and is final. Nothing is lost by it, since the first
      // total had no effect anyway.
      total = die.rollD6() + s;
    }
    if (total == a)
    {
      ++glancing;
    }
    else if (total > a)
    {
      ++penetrating;
    }
  }
  // Glancing and penetrating hits are saved separately, so a save stops exactly the kind of hit it
  // was rolled for. With no save (7) no dice are drawn.
  if (combat.saveRoll() <= 6)
  {
    glancing -= rollSaves(glancing, combat.saveRoll(), die);
    penetrating -= rollSaves(penetrating, combat.saveRoll(), die);
  }
  // Lower piercing values are stronger: 1 adds 2 to each damage roll, 2 adds 1, and 3 or more adds
  // nothing.
  const int32_t bonus = std::max(0, 3 - weapon.armourPiercing());
  VehicleDamage damage;
  // In mods that use suppression, glancing hits cost no strength and suppress on a total of 3 or
  // more. Penetrating hits cost 1 on a total above 3 and suppress otherwise. The stun, weapon and
  // immobilise results below are not used then.
  if (mod.usesSuppressed())
  {
    for (int32_t i = 0; i < glancing; ++i)
    {
      if (die.rollD6() + bonus >= 3)
      {
        damage.suppressed = true;
      }
    }
    for (int32_t i = 0; i < penetrating; ++i)
    {
      const int32_t roll = die.rollD6() + bonus;
      if (roll > 3)
      {
        ++damage.losses;
      }
      else if (roll >= 1)
      {
        damage.suppressed = true;
      }
    }
    return damage;
  }
  // Here each unsaved hit costs 1 strength, glancing or not; only penetrating ones roll for more.
  damage.losses = glancing + penetrating;
  const bool superHeavy = combat.isSuperHeavyTarget();
  for (int32_t i = 0; i < penetrating; ++i)
  {
    const int32_t roll = die.rollD6() + bonus;
    if (roll >= 7)
    {
      // A total of 7 needs a bonus, so weapons with piercing 3 or more cannot get here. The whole
      // strength is taken at once, whatever was counted before; a super-heavy target loses a
      // further d6 instead, and ignores all lower results.
      damage.losses = superHeavy ? damage.losses + die.rollD6() : currentStrength;
    }
    else if (superHeavy || roll < 4)
    {
      continue;
    }
    else if (roll == 4)
    {
      damage.stunned = true;
    }
    else if (roll == 5)
    {
      damage.weaponDestroyed = true;
    }
    else
    {
      damage.immobilised = true;
      // Only an immobilisation from an earlier attack costs the extra point. The buff is applied
      // after all rolls, so two such results in one volley do not add to each other.
      if (carries(entityManager, combat.defender(), components::BuffType::Immobilised))
      {
        ++damage.losses;
      }
    }
  }
  return damage;
}

// Turns the flags into buffs on the surviving target; a destroyed one does not reach this.
// Immobilised and Suppressed are added only when not yet carried, while CrewStunned is added each
// time.
void applyVehicleDamage(const VehicleDamage& damage, uint32_t attacker, uint32_t defender,
                        state::EntityManager& entityManager, scripting::EventManager& events, Die& die)
{
  using components::BuffType;
  if (damage.weaponDestroyed)
  {
    // The weapon lost may be the vehicle's own or that of a permanently linked child, each entity
    // being one equal candidate. The buff goes to the entity that carries the weapon, not always
    // to the defender.
    std::vector<uint32_t> candidates;
    if (entityManager.hasAllComponents(defender, components::componentBit(components::RangedWeapon)))
    {
      candidates.push_back(defender);
    }
    if (const auto* links =
            componentOf<components::ChildLinksComponent>(entityManager, defender, components::ChildLinks))
    {
      for (const components::ChildLink& link : links->links)
      {
        if (link.permanent && link.entity != 0xFFFFFFFFu &&
            entityManager.hasAllComponents(link.entity, components::componentBit(components::RangedWeapon)))
        {
          candidates.push_back(link.entity);
        }
      }
    }
    // Guards the modulo below against an empty list; a target without ranged weapons simply loses
    // none.
    if (!candidates.empty())
    {
      const uint32_t lost = candidates[die.next() % candidates.size()];
      applyBuff(entityManager, lost, attacker, BuffType::WeaponDestroyed, events);
    }
  }
  if (damage.immobilised &&
      entityManager.hasAllComponents(defender, components::componentBit(components::Mobility)) &&
      !carries(entityManager, defender, BuffType::Immobilised))
  {
    applyBuff(entityManager, defender, attacker, BuffType::Immobilised, events);
  }
  if (damage.stunned)
  {
    applyBuff(entityManager, defender, attacker, BuffType::CrewStunned, events);
  }
  if (damage.suppressed && !carries(entityManager, defender, BuffType::Suppressed))
  {
    applyBuff(entityManager, defender, attacker, BuffType::Suppressed, events);
  }
}

// Gives each enemy unit in reach of the target its own chance to be attacked with the same weapon.
// Each victim gets a full attack with its own range, cover and saves, not a share of the first
// one's losses. The weapon must not be null, which resolveSpaceAttack has checked before.
void spreadSpaceBlast(const SpaceCombat& combat, const staticmodel::World& world,
                      state::EntityManager& entityManager, const engine::Vector3F& hitPosition,
                      logic::CombatInfo& combatInfo, logic::PositionInfo& positions,
                      scripting::EventManager& events, std::vector<uint32_t>& blastVictims,
                      const ComputerSideTest& isAISide, const staticmodel::Mod& mod, Die& die)
{
  const auto [chance, radius] = blastSpread(combat.weapon()->blast());
  const auto* allegiance =
      componentOf<components::AllegianceComponent>(entityManager, combat.attacker(), components::Allegiance);
  const staticmodel::Hex* centre = positions.hexOfEntity(combat.defender());
  if (radius == 0 || allegiance == nullptr || centre == nullptr)
  {
    return;
  }
  const uint64_t needed = components::componentBit(components::Position) |
                          components::componentBit(components::Allegiance) |
                          components::componentBit(components::HitPoints);
  // Victims are gathered before any attack is made, so that the attacks, which change units and
  // can add components, do not run inside the loop over the component map.
  std::vector<uint32_t> nearby;
  for (const auto& [id, component] : entityManager.componentMap(components::SpaceDefence))
  {
    (void)component;
    if (id == combat.defender() || !entityManager.hasAllComponents(id, needed))
    {
      continue;
    }
    const staticmodel::Hex* hex = positions.hexOfEntity(id);
    const auto* side =
        componentOf<components::AllegianceComponent>(entityManager, id, components::Allegiance);
    if (hex != nullptr && side->side != allegiance->side && hex->distanceTo(centre) <= radius)
    {
      nearby.push_back(id);
    }
  }
  for (uint32_t victim : nearby)
  {
    if (!(chance > static_cast<float>(die.nextFraction())))
    {
      continue;
    }
    auto* points = componentOf<components::HitPointsComponent>(entityManager, victim, components::HitPoints);
    const auto before = static_cast<int32_t>(points->current);
    AttackSector sector = AttackSector::Front;
    bool indirect = false;
    bool missed = false;
    // The nested call is told not to spread, so it leaves this list empty and a blast cannot run
    // on from victim to victim.
    std::vector<uint32_t> none;
    resolveSpaceAttack(combat.attacker(), combat.firingEntity(), victim, combat.weaponIndex(), world,
                       entityManager, hitPosition, combatInfo, positions, sector, indirect, missed, events,
                       true, none, isAISide, mod, die);
    // Noted even when the victim lost nothing. The units at 0 strength are still in place, and the
    // caller can find them through this list.
    blastVictims.push_back(victim);
    const engine::Vector3F at = positions.positionOf(victim);
    // The last value is the change in strength, zero or negative: from 10 down to 7 gives -3.
    events.raise(scripting::EventDataHit(combat.attacker(), victim, combat.weapon()->name(), 0,
                                         static_cast<uint32_t>(combat.attackSector()), 0, at.x, at.y,
                                         hitPosition.z, 1, static_cast<int32_t>(points->current) - before));
  }
}

} // namespace

// Rolls to hit, then to wound or penetrate, then saves, and writes the new strength. Returns true
// when the target has none left, but does not remove it. No Hit event is raised for the main
// target here, only for the victims of a blast. False can also mean that no attack was possible;
// allMissed is then true.
bool resolveSpaceAttack(uint32_t attacker, uint32_t firingEntity, uint32_t defender, int32_t weaponIndex,
                        const staticmodel::World& world, state::EntityManager& entityManager,
                        const engine::Vector3F& hitPosition, logic::CombatInfo& combatInfo,
                        logic::PositionInfo& positions, AttackSector& attackSector, bool& indirect,
                        bool& allMissed, scripting::EventManager& events, bool noSpread,
                        std::vector<uint32_t>& blastVictims, const ComputerSideTest& isAISide,
                        const staticmodel::Mod& mod, Die& die)
{
  const SpaceCombat combat(attacker, firingEntity, defender, weaponIndex, world, entityManager, combatInfo,
                           positions, mod);
  indirect = false;
  attackSector = combat.attackSector();
  allMissed = true;
  auto* points = componentOf<components::HitPointsComponent>(entityManager, defender, components::HitPoints);
  if (points == nullptr)
  {
    return false;
  }
  if (combat.weapon() == nullptr)
  {
    if (!entityManager.hasAllComponents(firingEntity, components::componentBit(components::RangedWeapon)) &&
        !combat.isArmouredTarget())
    {
      logger_log(LOG_LEVEL_WARNING,
                 "Entity %u (inner %u) was asked to do a ranged attack, but lacks ranged weapon com",
                 attacker, firingEntity);
    }
    return false;
  }

  // Units of a side the computer plays at Casual difficulty are easier to hit: the attacker adds 1
  // to each hit roll. The forecast numbers in SpaceCombat do not include this.
  const std::optional<components::AIDifficulty> difficulty =
      computerDifficultyOf(entityManager, defender, isAISide);
  const int32_t bonus = difficulty.has_value() && *difficulty == components::AIDifficulty::Casual ? 1 : 0;
  const int32_t need = 7 - combat.modifiedBallisticSkill();
  int32_t hits = 0;
  for (int32_t shot = 0; shot < combat.shots(); ++shot)
  {
    if (rollToHit(combat.rerollTable(), need, bonus, die))
    {
      ++hits;
    }
  }
  allMissed = hits == 0;

  // Widened to a signed type, so that losses above the strength give a negative remainder instead
  // of wrapping round.
  const auto current = static_cast<int64_t>(points->current);
  VehicleDamage damage;
  if (combat.isArmouredTarget())
  {
    damage = rollVehicleDamage(combat, hits, entityManager, mod, current, die);
  }
  else
  {
    int32_t wounds = 0;
    for (int32_t i = 0; i < hits; ++i)
    {
      // A needed roll of 7 is still rolled for but never reached.
      if (die.rollD6() >= combat.rollToWound())
      {
        ++wounds;
      }
    }
    const int32_t saves = combat.saveRoll() <= 6 ? rollSaves(wounds, combat.saveRoll(), die) : 0;
    damage.losses = wounds - saves;
  }
  // Comes after all rolls, so a guaranteed attack costs at least 1 even when every shot missed or
  // was saved, and it is not reported as a miss.
  if (combat.isGuaranteed())
  {
    allMissed = false;
    damage.losses = std::max<int64_t>(damage.losses, 1);
  }
  const int64_t remaining = current - damage.losses;
  points->current = static_cast<uint32_t>(std::max<int64_t>(remaining, 0));
  const bool destroyed = remaining < 1;
  if (!destroyed && combat.isArmouredTarget())
  {
    applyVehicleDamage(damage, attacker, defender, entityManager, events, die);
  }
  // Does not depend on hits or on the target's survival. It reads the target's hex, so a destroyed
  // target must not be taken off the map before this.
  if (!noSpread)
  {
    spreadSpaceBlast(combat, world, entityManager, hitPosition, combatInfo, positions, events, blastVictims,
                     isAISide, mod, die);
  }
  return destroyed;
}

} // namespace gamerules
