/*
 * Works out one unit's ranged fire at another and, on request, rolls it out. The constructor hands
 * all the work to compute, which turns the hexes, movement, formations and weapon table into a
 * number of dice, a hit number and an expected loss. It sets valid_ only once an attack table has
 * been found, so a combat that stops earlier stays marked as not computed. fire builds such a
 * combat from the units' present hexes, rolls the dice against those stored figures, takes the
 * loss off the defender's hit points and then starts the leadership test. Units carrying ancient
 * defence data are first mapped onto a formation, so both kinds go through the same tables.
 */
#include "game/gamerules/NapoleonicCombat.h"

#include "game/components/AncientDefenceComponent.h"
#include "game/components/BehaviourTreeComponent.h"
#include "game/components/Blueprint.h"
#include "game/components/CoverComponent.h"
#include "game/components/HitPointsComponent.h"
#include "game/components/InventoryComponent.h"
#include "game/components/MobilityComponent.h"
#include "game/components/NapoleonicDefenceComponent.h"
#include "game/components/QualityComponent.h"
#include "game/components/RangedWeaponComponent.h"
#include "game/core/log/Logger.h"
#include "game/gamerules/Leadership.h"
#include "game/gamerules/LossSmoothing.h"
#include "game/gamerules/base/Die.h"
#include "game/gamerules/base/HexFacing.h"
#include "game/logic/CombatInfo.h"
#include "game/logic/ComponentLookup.h"
#include "game/logic/PositionInfo.h"
#include "game/orders/Order.h"
#include "game/staticmodel/Hex.h"
#include "game/staticmodel/Mod.h"
#include "game/staticmodel/ModifierTables.h"
#include "game/staticmodel/RangedWeaponSpec.h"

#include <algorithm>
#include <cmath>

namespace gamerules
{

namespace
{

using Formation = components::NapoleonicFormation;
using RangedType = staticmodel::NapoleonicRangedModifierType;

// Gives a unit of the ancient rules the formation its troop type fights as here. Light infantry
// becomes open order, for instance, and so picks up the open-order target modifier in compute.
// Mounted troops, chariots and beasts share Cavalry, and a troop type without a case of its own
// counts as Line.
int32_t formationForAncientTroop(components::AncientTroopType troop)
{
  using Troop = components::AncientTroopType;
  switch (troop)
  {
  case Troop::LightInfantry:
    return static_cast<int32_t>(Formation::OpenOrder);
  case Troop::LightCavalry:
  case Troop::MediumCavalry:
  case Troop::HeavyCavalry:
  case Troop::LightChariots:
  case Troop::HeavyChariots:
  case Troop::Beast:
  case Troop::Monster:
    return static_cast<int32_t>(Formation::Cavalry);
  case Troop::Artillery:
    return static_cast<int32_t>(Formation::Artillery);
  case Troop::Baggage:
    return static_cast<int32_t>(Formation::Vehicle);
  default:
    return static_cast<int32_t>(Formation::Line);
  }
}

// The Napoleonic component wins when a unit has both, since it holds the actual formation, while
// the ancient one only allows a derived one. With neither, the result is 0. Both pointers may be
// null.
int32_t formationFrom(const components::NapoleonicDefenceComponent* napoleonic,
                      const components::AncientDefenceComponent* ancient)
{
  if (napoleonic != nullptr)
  {
    return static_cast<int32_t>(napoleonic->formation);
  }
  return ancient != nullptr ? formationForAncientTroop(ancient->troopType) : 0;
}

const char* formationName(int32_t formation)
{
  return components::napoleonicFormationName(static_cast<Formation>(formation));
}

} // namespace

int32_t napoleonicFormationOf(const state::EntityManager& entityManager, uint32_t entity)
{
  return formationFrom(logic::componentOf<components::NapoleonicDefenceComponent>(
                           entityManager, entity, components::NapoleonicDefence),
                       logic::componentOf<components::AncientDefenceComponent>(entityManager, entity,
                                                                               components::AncientDefence));
}

// Applies the same rule as napoleonicFormationOf to a blueprint, so a unit can be judged before it
// exists as an entity. The two must stay in step, which is why both go through formationFrom.
int32_t napoleonicFormationOfBlueprint(const components::Blueprint& blueprint)
{
  return formationFrom(static_cast<const components::NapoleonicDefenceComponent*>(
                           blueprint.component(components::NapoleonicDefence)),
                       static_cast<const components::AncientDefenceComponent*>(
                           blueprint.component(components::AncientDefence)));
}

NapoleonicCombat::NapoleonicCombat(uint32_t attacker, uint32_t defender,
                                   const staticmodel::RangedWeaponSpec* weapon,
                                   state::EntityManager& entityManager, const staticmodel::Hex* firingHex,
                                   const staticmodel::Hex* targetHex, const staticmodel::Mod& mod,
                                   logic::CombatInfo& combatInfo, logic::PositionInfo& positions,
                                   FormationChoice formationChoice)
    : weapon_(weapon), attacker_(attacker), defender_(defender)
{
  compute(entityManager, firingHex, targetHex, mod, combatInfo, positions, formationChoice);
}

// Takes both hexes from where the units stand now and the formation the attacker is really in.
// Passing false for hypothetical keeps the move-and-shoot reduction in force.
NapoleonicCombat NapoleonicCombat::fromPositions(uint32_t attacker, uint32_t defender,
                                                 const staticmodel::RangedWeaponSpec* weapon,
                                                 state::EntityManager& entityManager,
                                                 const staticmodel::Mod& mod, logic::CombatInfo& combatInfo,
                                                 logic::PositionInfo& positions)
{
  return NapoleonicCombat(attacker, defender, weapon, entityManager, positions.hexOfEntity(attacker),
                          positions.hexOfEntity(defender), mod, combatInfo, positions,
                          FormationChoice{napoleonicFormationOf(entityManager, attacker), false});
}

// Fills in the combat in a fixed order: checks, movement, range and formations, attack table,
// dice, modifiers, then the hit number. Each failed check logs a warning and returns with valid_
// unset, and fire then does nothing.
void NapoleonicCombat::compute(state::EntityManager& entityManager, const staticmodel::Hex* firingHex,
                               const staticmodel::Hex* targetHex, const staticmodel::Mod& mod,
                               logic::CombatInfo& combatInfo, logic::PositionInfo& positions,
                               FormationChoice formationChoice)
{
  if (!entityManager.hasAllComponents(attacker_, components::componentBit(components::Position) |
                                                     components::componentBit(components::HitPoints)))
  {
    logger_log(LOG_LEVEL_WARNING, "Entity %u lacks necessary components for attack", attacker_);
    return;
  }
  if (!entityManager.hasAllComponents(defender_, components::componentBit(components::Position) |
                                                     components::componentBit(components::HitPoints)) ||
      !entityManager.hasAnyComponent(defender_, components::componentBit(components::NapoleonicDefence) |
                                                    components::componentBit(components::AncientDefence)))
  {
    logger_log(LOG_LEVEL_WARNING, "Entity %u lacks necessary components for defence", defender_);
    return;
  }
  if (weapon_ == nullptr)
  {
    logger_log(LOG_LEVEL_WARNING, "No weapon given for entity %u attacking %u", attacker_, defender_);
    return;
  }
  // A missing target hex is replaced by the defender's current one, which may itself be null, so
  // the check for units off the map has to come after this. A missing firing hex has no such
  // fallback.
  if (targetHex == nullptr)
  {
    logger_log(LOG_LEVEL_WARNING, "Given null defender hex! %u attacking %u", attacker_, defender_);
    targetHex = positions.hexOfEntity(defender_);
  }
  // Reserves and aircraft stand off the map: there is no hex to measure range or cover from.
  if (firingHex == nullptr || targetHex == nullptr)
  {
    logger_log(LOG_LEVEL_WARNING, "No ranged combat: %u attacking %u, %s is off the map", attacker_,
               defender_, firingHex == nullptr ? "the attacker" : "the defender");
    return;
  }

  const staticmodel::Hex* attackerHex = positions.hexOfEntity(attacker_);
  std::vector<logic::EntityRangedWeapon> carried;
  combatInfo.collectRangedWeapons(attacker_, carried);
  const components::WeaponLink* firingLink = nullptr;
  // Finds the attacker's own link to this weapon, because the move-and-shoot multiplier belongs to
  // the link and not to the weapon spec. Specs are matched by name, only the first link of each
  // carried weapon is looked at, and a later match replaces an earlier one.
  for (const logic::EntityRangedWeapon& entry : carried)
  {
    const std::vector<components::WeaponLink>& links = entry.component->links;
    if (!links.empty() && links.front().spec != nullptr && links.front().spec->name() == weapon_->name())
    {
      firingLink = &links.front();
    }
  }
  const auto* mobility =
      logic::componentOf<components::MobilityComponent>(entityManager, attacker_, components::Mobility);
  // Firing from a hex other than the one the unit stands on counts as having moved, so a planned
  // move-and-fire is reduced just like one already made. A hypothetical formation skips the
  // reduction.
  if (firingLink != nullptr && mobility != nullptr && !formationChoice.hypothetical &&
      (mobility->movedThisTurn != components::MovedThisTurn::No || firingHex != attackerHex))
  {
    moveFactor_ = firingLink->moveAndShootMultiplier;
  }

  range_ = firingHex->distanceTo(targetHex);
  const auto* tree = logic::componentOf<components::BehaviourTreeComponent>(entityManager, defender_,
                                                                            components::BehaviourTree);
  targetCharging_ = tree != nullptr && tree->order != nullptr && tree->order->type() == orders::Charge;
  formation_ = formationChoice.formation;
  targetFormation_ = napoleonicFormationOf(entityManager, defender_);

  // A weapon may have a table for the firer's formation; otherwise its default table is used. With
  // neither there is nothing to compute.
  const staticmodel::RangeEffectTable* entry = weapon_->findAttackForFormation(formation_);
  if (entry == nullptr)
  {
    entry = weapon_->defaultAttack();
  }
  if (entry == nullptr)
  {
    logger_log(LOG_LEVEL_WARNING, "Missing weapon stats for entity %u, weapon %s, formation %s", attacker_,
               weapon_->name().c_str(), formationName(formation_));
    return;
  }
  valid_ = true;
  // Against a charging target the table's charge figure replaces the one for the measured range,
  // since the target closes in during the fire.
  effect_ = targetCharging_ ? entry->vsCharging() : entry->effectAtRange(range_, false);

  const staticmodel::NapoleonicRangedModifierTable& table = mod.napoleonicRangedModifiers();
  // The component is dereferenced without a null test because the check at the top has already
  // required HitPoints on the attacker.
  strength_ = static_cast<float>(
      logic::componentOf<components::HitPointsComponent>(entityManager, attacker_, components::HitPoints)
          ->current);
  attacks_ = table.attacksByHitPoints(static_cast<int32_t>(strength_));
  // Rounding up means that any positive product gives at least one die: 4 attacks x 0.5 for moving
  // x 0.75 effect is 1.5, so 2 dice. An effect of zero gives none.
  attackCount_ = static_cast<int32_t>(std::ceil(attacks_ * moveFactor_ * effect_));

  // The lists hold pointers into the mod's modifier table, not copies, so that table must outlive
  // this combat.
  const auto addTarget = [&](RangedType type)
  { targetModifiers_.push_back(&table.entry(static_cast<int32_t>(type))); };
  const auto addAttacker = [&](RangedType type)
  { attackerModifiers_.push_back(&table.entry(static_cast<int32_t>(type))); };
  if (targetFormation_ == static_cast<int32_t>(Formation::OpenOrder))
  {
    addTarget(RangedType::DefenderOpenOrder);
  }
  else if (targetFormation_ == static_cast<int32_t>(Formation::Column))
  {
    addTarget(RangedType::DefenderColumn);
  }
  addTerrainModifier(entityManager, *targetHex, mod, positions);

  // Only the four qualities listed change the fire; any other, or a unit with no quality
  // component, adds no modifier.
  if (const auto* quality =
          logic::componentOf<components::QualityComponent>(entityManager, attacker_, components::Quality))
  {
    switch (quality->quality)
    {
    case components::TroopQuality::Levy:
      addAttacker(RangedType::Levy);
      break;
    case components::TroopQuality::Raw:
      addAttacker(RangedType::Raw);
      break;
    case components::TroopQuality::Veteran:
      addAttacker(RangedType::Veteran);
      break;
    case components::TroopQuality::Elite:
      addAttacker(RangedType::Elite);
      break;
    default:
      break;
    }
  }
  if (const auto* inventory =
          logic::componentOf<components::InventoryComponent>(entityManager, attacker_, components::Inventory))
  {
    // A weapon with no entry in the inventory counts as out of ammunition, the same as a count of
    // zero. A unit with no inventory at all gets no such modifier.
    const auto found = inventory->counts.find(weapon_->name());
    if (found == inventory->counts.end() || found->second == 0)
    {
      addAttacker(RangedType::LowAmmo);
    }
  }

  // Needs more than 5 hit points, so a unit at exactly 5 does not qualify. It acts as a floor on
  // the expected hits below and on the smoothed losses in fire.
  guaranteedHit_ = strength_ > 5.0f && !targetCharging_ && range_ <= entry->guaranteedHitRange();

  const auto* defenderQuality =
      logic::componentOf<components::QualityComponent>(entityManager, defender_, components::Quality);
  // The modifier lists are already filled by now, but returning here leaves them out of the hit
  // number.
  if (defenderQuality != nullptr && defenderQuality->leader)
  {
    // A general is hit once, whatever the fire. The volley still rolls its dice against the unmodified
    // hit number, so that is the chance each attack is shown with.
    hitChance_ = static_cast<float>(13 - hitNumber_) / 12.0f;
    expectedHits_ = 1.0f;
    return;
  }
  // The modifiers are whole steps on the die: the running total drops any fraction at every step.
  for (const staticmodel::NapoleonicModifier* modifier : attackerModifiers_)
  {
    // Attacker modifiers are subtracted and target modifiers added, so a positive amount helps the
    // firer in the first list and protects the target in the second. The cast truncates towards
    // zero, which makes the order matter: 2 less 0.5 becomes 1, but 0 less 0.5 stays 0.
    netModifier_ = static_cast<int32_t>(static_cast<float>(netModifier_) - modifier->amount());
  }
  for (const staticmodel::NapoleonicModifier* modifier : targetModifiers_)
  {
    netModifier_ = static_cast<int32_t>(static_cast<float>(netModifier_) + modifier->amount());
  }
  // A net of 0 needs a 7 or more, and the result is held between 1 and 12, so a 12 always hits. A
  // net of 2 needs a 9, which four of the twelve faces reach, a chance of 4/12. A net of -8 would
  // give -1 and is raised to 1, a certain hit.
  hitNumber_ = std::max(netModifier_ > 5 ? 12 : netModifier_ + 7, 1);
  hitChance_ = static_cast<float>(13 - hitNumber_) / 12.0f;
  expectedHits_ = hitChance_ * static_cast<float>(attackCount_);
  if (guaranteedHit_)
  {
    expectedHits_ = std::max(expectedHits_, 1.0f);
  }
}

// Adds at most one terrain modifier, testing in order: a defensive wall or palisade on the facing
// edge, then soft cover in the hex, then a farm wall, fence or hedge on that edge. They do not add
// up, so a hedge counts for nothing when the hex already gives cover.
void NapoleonicCombat::addTerrainModifier(state::EntityManager& entityManager,
                                          const staticmodel::Hex& targetHex, const staticmodel::Mod& mod,
                                          logic::PositionInfo& positions)
{
  const staticmodel::NapoleonicRangedModifierTable& table = mod.napoleonicRangedModifiers();
  const auto add = [&](RangedType type)
  { targetModifiers_.push_back(&table.entry(static_cast<int32_t>(type))); };
  using Side = staticmodel::HexSideTerrainType;

  const staticmodel::Hex* attackerHex = positions.hexOfEntity(attacker_);
  // Stays -1 when the attacker has no hex, and sideHas then answers false for each edge type,
  // leaving only the cover within the hex to count.
  int32_t side = -1;
  if (attackerHex != nullptr)
  {
    engine::Vector2F towardsAttacker;
    engine::Vector2F::difference(attackerHex->getPosition(), targetHex.getPosition(), towardsAttacker);
    side = facingFromVector(towardsAttacker);
  }
  const auto sideHas = [&](Side type)
  { return side >= 0 && targetHex.hasSideTerrain(side, static_cast<int32_t>(type)); };

  if (sideHas(Side::DefensiveWall) || sideHas(Side::Palisade))
  {
    add(RangedType::DefensiveHexEdgeTerrain);
    return;
  }
  int32_t cover = 0;
  if (const staticmodel::SecondaryHexTerrainSpec* secondary = targetHex.getSecondaryTerrain())
  {
    cover = static_cast<int32_t>(secondary->softCover());
  }
  std::vector<uint32_t> coverEntities;
  positions.entitiesInHex(targetHex.getIndex(), components::componentBit(components::Cover), coverEntities);
  for (uint32_t id : coverEntities)
  {
    const auto* component =
        logic::componentOf<components::CoverComponent>(entityManager, id, components::Cover);
    // The strongest source counts, not the sum: a hex with cover 1 holding an entity with cover 1
    // still gives partial cover. The component is used without a null test, relying on the Cover
    // mask passed to the query.
    cover = std::max(cover, static_cast<int32_t>(component->softCover));
  }
  if (cover == 1)
  {
    add(RangedType::PartialCover);
  }
  else if (cover >= 2)
  {
    add(RangedType::FullCover);
  }
  else if (sideHas(Side::FarmWall) || sideHas(Side::Fence) || sideHas(Side::Hedge))
  {
    add(RangedType::FarmWallOrFence);
  }
}

// Returns true when the defender has no hit points left, and false when the combat could not be
// computed or the defender still has some. flank is always cleared. The die is used in a set
// order, hit rolls, then smoothing, then the leadership test, and changing that order would change
// the outcome of the same sequence of rolls.
bool NapoleonicCombat::fire(uint32_t attacker, uint32_t defender, const staticmodel::RangedWeaponSpec* weapon,
                            state::EntityManager& entityManager, logic::CombatInfo& combatInfo,
                            logic::PositionInfo& positions, const staticmodel::Mod& mod,
                            scripting::EventManager& events, Die& die, bool& flank)
{
  flank = false;
  const NapoleonicCombat combat =
      fromPositions(attacker, defender, weapon, entityManager, mod, combatInfo, positions);
  auto* hitPoints =
      logic::componentOf<components::HitPointsComponent>(entityManager, defender, components::HitPoints);
  if (!combat.valid_ || hitPoints == nullptr)
  {
    return false;
  }
  int32_t hits = 0;
  for (int32_t i = 0; i < combat.attackCount_; ++i)
  {
    if (die.rollD12() >= combat.hitNumber_)
    {
      ++hits;
    }
  }
  const bool smoothing = !lossSmoothingDisabled(entityManager);
  float losses = static_cast<float>(hits);
  if (smoothing)
  {
    // Smoothing weighs the rolled hits against the expected number, so losses may be fractional
    // from here until they are rounded below.
    losses = smoothedLosses(combat.expectedHits_, hits, die);
    if (combat.guaranteedHit_)
    {
      losses = std::max(losses, 1.0f);
    }
  }
  // Fire at a charging unit costs it at most 2, or 1 when the firer has 5 hit points or fewer.
  // Smoothed losses of 3.4 become 2 from a firer of strength 8 and 1 from one of strength 4. The
  // limits are whole numbers, so the rounding that follows cannot exceed them.
  if (combat.targetCharging_)
  {
    losses = std::min(losses, combat.strength_ <= 5.0f ? 1.0f : 2.0f);
  }
  const int32_t lost = std::max(static_cast<int32_t>(std::lround(losses)), 0);
  // Hit points are unsigned, so the subtraction is done in signed 64-bit: 3 less a loss of 5 gives
  // -2 and is held at 0, where unsigned arithmetic would wrap to a huge value.
  const auto current = static_cast<int64_t>(hitPoints->current);
  hitPoints->current = static_cast<uint32_t>(std::max<int64_t>(current - lost, 0));
  // The test runs after the new hit points are stored, so the entity manager already holds the
  // reduced strength. Fire without loss causes no test.
  if (lost > 0)
  {
    takeShootingLeadershipTest(mod.leadershipModifiers(),
                               LeadershipLosses{attacker, defender, lost, lost, combat.targetCharging_},
                               entityManager, combatInfo, positions, events, die);
  }
  return hitPoints->current == 0;
}

} // namespace gamerules
