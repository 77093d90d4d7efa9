/*
 * Works out one ancient-era close combat and can fight it. The constructor runs compute once: it
 * checks the components, gathers each side's modifiers, turns troop factor plus net modifier into
 * hit numbers, then settles evading, dice and chances for the getters to return. resolve builds
 * such a combat from the units' present hexes, rolls for both sides and only afterwards changes
 * strengths, marks the defender with tookCloseCombat and raises the events. That mark feeds later
 * combats, where it is one condition of the flank modifier. ancientEvadeResponse answers the evade
 * question alone, without building a combat.
 */
#include "game/gamerules/AncientCloseCombat.h"

#include "game/components/AncientDefenceComponent.h"
#include "game/components/CloseWeaponComponent.h"
#include "game/components/CoverComponent.h"
#include "game/components/FacingComponent.h"
#include "game/components/HitPointsComponent.h"
#include "game/components/MobilityComponent.h"
#include "game/components/PositionComponent.h"
#include "game/components/QualityComponent.h"
#include "game/core/log/Logger.h"
#include "game/gamerules/CloseCombatGround.h"
#include "game/gamerules/CloseCombatLosses.h"
#include "game/gamerules/LossSmoothing.h"
#include "game/gamerules/base/Die.h"
#include "game/gamerules/base/HexFacing.h"
#include "game/logic/CombatInfo.h"
#include "game/logic/ComponentLookup.h"
#include "game/logic/PositionInfo.h"
#include "game/scripting/EventData.h"
#include "game/scripting/EventManager.h"
#include "game/staticmodel/CloseWeaponSpec.h"
#include "game/staticmodel/Hex.h"
#include "game/staticmodel/Mod.h"
#include "game/staticmodel/ModifierTables.h"
#include "game/staticmodel/TroopList.h"

#include <algorithm>
#include <cmath>

namespace gamerules
{

namespace
{

using AncientModifier = AncientCloseModifierType;
using SideTerrain = staticmodel::HexSideTerrainType;
using Troop = staticmodel::AncientTroopType;
using components::ArmourType;
using components::PhalanxType;
using Shock = staticmodel::CloseWeaponSpec::ShockType;

using closecombat::inDitchOrStream;
using closecombat::RIGHT_ANGLE;
// Keeps an attack from exactly a right angle on the flank side of the test in spite of rounding.
// The float step just under a quarter turn is about 1.57079625; adding this value gives about
// 1.57079637, which is again not below RIGHT_ANGLE.
constexpr double ANGLE_TOLERANCE = 1.1920929e-07;
// The stronger side rolls at most this many dice more than the weaker.
constexpr int32_t DICE_LEAD = 2;

const components::AncientDefenceComponent* ancientDefenceOf(const state::EntityManager& store, uint32_t id)
{
  return logic::componentOf<components::AncientDefenceComponent>(store, id, components::AncientDefence);
}

// Types not listed, Baggage and None among them, count as foot when a wall is judged. The
// soft-cover and evade rules in compute ask the troop's isFoot() instead, so a new mounted type
// must be added here too.
bool isMounted(Troop type)
{
  switch (type)
  {
  case Troop::LightCavalry:
  case Troop::MediumCavalry:
  case Troop::HeavyCavalry:
  case Troop::LightChariots:
  case Troop::HeavyChariots:
  case Troop::Beast:
  case Troop::Monster:
    return true;
  default:
    return false;
  }
}

bool hasSecondaryTerrain(const staticmodel::Hex& hex)
{
  return hex.getSecondaryTerrainId() != 0;
}

// A wall or palisade on the hex's side towards the other hex; false when they are not adjacent.
bool behindWall(const staticmodel::Hex& hex, const staticmodel::Hex& other)
{
  // The direction is negative when other is no neighbour, and testing that first keeps a negative
  // side from reaching hasSideTerrain. Only hex's own side is read, so the order of the arguments
  // decides whose wall is meant.
  const int32_t side = hex.directionOfNeighbour(&other);
  return side >= 0 && (hex.hasSideTerrain(side, static_cast<int32_t>(SideTerrain::DefensiveWall)) ||
                       hex.hasSideTerrain(side, static_cast<int32_t>(SideTerrain::Palisade)));
}

bool isLeader(const state::EntityManager& store, uint32_t id)
{
  const auto* quality = logic::componentOf<components::QualityComponent>(store, id, components::Quality);
  return quality != nullptr && quality->leader;
}

// Retreat rule 1 makes a unit evade only when it can shoot; any rule but 0 and 1 always does.
bool retreatAllowsEvade(int32_t rule, uint32_t unit, const logic::CombatInfo& combatInfo)
{
  return rule != 0 && (rule != 1 || combatInfo.hasEffectiveRangedWeapon(unit));
}

// Against a Monster each armour counts one step lower.
ArmourType lowered(ArmourType armour)
{
  switch (armour)
  {
  case ArmourType::Heavy:
    return ArmourType::Normal;
  case ArmourType::Normal:
    return ArmourType::Leather;
  default:
    return ArmourType::None;
  }
}

} // namespace

EvadeOutcome ancientEvadeResponse(uint32_t unit, uint32_t opponent, const staticmodel::Hex* hex,
                                  const staticmodel::Mod& mod, const state::EntityManager& entityManager,
                                  logic::PositionInfo& positions, const logic::CombatInfo& combatInfo)
{
  const bool leader = isLeader(entityManager, unit);
  const auto* defence = ancientDefenceOf(entityManager, unit);
  if (defence == nullptr || defence->troopType == Troop::None)
  {
    return leader ? EvadeOutcome::LeaderEvades : EvadeOutcome::Stands;
  }
  const auto* opponentDefence = ancientDefenceOf(entityManager, opponent);
  if (opponentDefence == nullptr)
  {
    return EvadeOutcome::Stands;
  }
  const staticmodel::AncientTroop* opponentTroop =
      mod.ancientTroops().troop(static_cast<int32_t>(opponentDefence->troopType));
  // The rule is read from the opponent's troop and indexed by the unit's type. An opponent missing
  // from the troop list counts as rule 0, which means standing.
  const int32_t rule =
      opponentTroop != nullptr ? opponentTroop->retreat(static_cast<int32_t>(defence->troopType)) : 0;
  if (!retreatAllowsEvade(rule, unit, combatInfo))
  {
    return EvadeOutcome::Stands;
  }
  // This comes before the wall test, so a leader whose rule allows evading goes even from behind a
  // wall.
  if (leader)
  {
    return EvadeOutcome::LeaderEvades;
  }
  // A given hex replaces the opponent's position in the wall test. If either hex is null the wall
  // cannot be judged and the unit evades.
  const staticmodel::Hex* own = positions.hexOfEntity(unit);
  const staticmodel::Hex* from = hex != nullptr ? hex : positions.hexOfEntity(opponent);
  // Foot behind a wall facing the opponent holds it.
  const bool holdsWall = own != nullptr && from != nullptr && own->distanceTo(from) == 1 &&
                         !isMounted(defence->troopType) && behindWall(*own, *from);
  return holdsWall ? EvadeOutcome::Stands : EvadeOutcome::Evades;
}

// The modifier lists keep pointers into modifiers, so that table must outlive the combat and every
// list copied from it. The other references serve only while the constructor runs.
AncientCloseCombat::AncientCloseCombat(uint32_t attacker, uint32_t defender,
                                       const staticmodel::CloseWeaponSpec* weapon,
                                       state::EntityManager& entityManager, const staticmodel::Hex* attackHex,
                                       const staticmodel::AncientCloseModifierTable& modifiers,
                                       logic::CombatInfo& combatInfo, logic::PositionInfo& positions,
                                       const staticmodel::AncientTroopList& troops, bool impact)
    : weapon_(weapon), attacker_(attacker), defender_(defender), impact_(impact)
{
  compute(entityManager, attackHex, modifiers, combatInfo, positions, troops);
}

bool AncientCloseCombat::hasAttackerModifier(int32_t type) const
{
  return std::any_of(attackerModifiers_.begin(), attackerModifiers_.end(),
                     [type](const CloseModifier* modifier) { return modifier->type() == type; });
}

void AncientCloseCombat::computeTotals()
{
  attackerModifierTotal_ = modifierTotal(attackerModifiers_);
  defenderModifierTotal_ = modifierTotal(defenderModifiers_);
  netModifier_ = attackerModifierTotal_ - defenderModifierTotal_;
}

// The order of the steps carries the result. Every input is checked before the first modifier is
// added, so a combat given up early has empty lists. The hit numbers need the totals of both
// complete lists, the evade test searches the defender's finished list, and an impossible pairing
// replaces the hit numbers before the chances are taken from them.
void AncientCloseCombat::compute(state::EntityManager& entityManager, const staticmodel::Hex* attackHex,
                                 const staticmodel::AncientCloseModifierTable& table,
                                 logic::CombatInfo& combatInfo, logic::PositionInfo& positions,
                                 const staticmodel::AncientTroopList& troops)
{
  const auto* attackerDefence = ancientDefenceOf(entityManager, attacker_);
  const auto* defenderDefence = ancientDefenceOf(entityManager, defender_);
  if (attackerDefence == nullptr)
  {
    logger_log(LOG_LEVEL_WARNING, "Close combat attacker %u lacks AncientDefence", attacker_);
    return;
  }
  if (defenderDefence == nullptr)
  {
    logger_log(LOG_LEVEL_WARNING, "Close combat defender %u lacks AncientDefence", defender_);
    return;
  }
  const staticmodel::Hex* defenderHex = positions.hexOfEntity(defender_);
  if (defenderHex == nullptr)
  {
    logger_log(LOG_LEVEL_WARNING, "Close combat defender %u is off-map", defender_);
    return;
  }
  if (attackHex == nullptr)
  {
    logger_log(LOG_LEVEL_WARNING, "Close combat attacker %u is off-map", attacker_);
    return;
  }
  const auto* defenderFacing =
      logic::componentOf<components::FacingComponent>(entityManager, defender_, components::Facing);
  const auto* attackerPoints =
      logic::componentOf<components::HitPointsComponent>(entityManager, attacker_, components::HitPoints);
  const auto* defenderPoints =
      logic::componentOf<components::HitPointsComponent>(entityManager, defender_, components::HitPoints);
  const struct
  {
    bool missing;
    const char* text;
    uint32_t id;
  } required[] = {
      {entityManager.getComponent(attacker_, components::Facing) == nullptr,
       "Close combat attacker %u lacks Facing", attacker_},
      {defenderFacing == nullptr, "Close combat defender %u lacks Facing", defender_},
      {attackerPoints == nullptr, "Close combat attacker %u lacks HitPoints", attacker_},
      {defenderPoints == nullptr, "Close combat defender %u lacks HitPoints", defender_},
  };
  for (const auto& check : required)
  {
    if (check.missing)
    {
      logger_log(LOG_LEVEL_WARNING, check.text, check.id);
      return;
    }
  }

  attackerTroopType_ = static_cast<int32_t>(attackerDefence->troopType);
  defenderTroopType_ = static_cast<int32_t>(defenderDefence->troopType);
  const staticmodel::AncientTroop* attackerTroop = troops.troop(attackerTroopType_);
  const staticmodel::AncientTroop* defenderTroop = troops.troop(defenderTroopType_);
  if (attackerTroop == nullptr || defenderTroop == nullptr)
  {
    logger_log(LOG_LEVEL_WARNING, "Close combat %u against %u: unknown troop type", attacker_, defender_);
    return;
  }
  // The float is kept for the comparison with TROOP_MODIFIER_IMPOSSIBLE near the end. The
  // advantage uses the whole part only: 1.5 counts as 1 and -1.5 as -1.
  const float factor = attackerTroop->modifier(defenderTroopType_);
  troopFactor_ = static_cast<int32_t>(factor);

  const auto forAttacker = [&](AncientModifier type)
  { attackerModifiers_.push_back(&table.entry(static_cast<int32_t>(type))); };
  const auto forDefender = [&](AncientModifier type)
  { defenderModifiers_.push_back(&table.entry(static_cast<int32_t>(type))); };
  const auto forSide = [&](bool attacker, AncientModifier type)
  { attacker ? forAttacker(type) : forDefender(type); };

  std::vector<uint32_t> covered;
  // Any entity in the defender's hex can supply the soft cover, not just the defender. The lookup
  // below is dereferenced untested, relying on the Cover bit to limit the query to entities with
  // that component.
  positions.entitiesInHex(defenderHex->getIndex(), components::componentBit(components::Cover), covered);
  const bool softCover = std::any_of(covered.begin(), covered.end(),
                                     [&](uint32_t id)
                                     {
                                       return logic::componentOf<components::CoverComponent>(
                                                  entityManager, id, components::Cover)
                                                  ->softCover != components::TerrainCover::None;
                                     });

  for (const bool attacker : {true, false})
  {
    const auto* quality = logic::componentOf<components::QualityComponent>(
        entityManager, attacker ? attacker_ : defender_, components::Quality);
    if (quality == nullptr)
    {
      continue;
    }
    switch (quality->quality)
    {
    case components::TroopQuality::Levy:
      forSide(attacker, AncientModifier::Levy);
      break;
    case components::TroopQuality::Raw:
      forSide(attacker, AncientModifier::Raw);
      break;
    case components::TroopQuality::Veteran:
      forSide(attacker, AncientModifier::Veteran);
      break;
    case components::TroopQuality::Elite:
      forSide(attacker, AncientModifier::Elite);
      break;
    default:
      break;
    }
  }

  const Troop attackerType = attackerDefence->troopType;
  const Troop defenderType = defenderDefence->troopType;
  for (const bool attacker : {true, false})
  {
    const Troop opponent = attacker ? defenderType : attackerType;
    ArmourType armour = attacker ? attackerDefence->armour : defenderDefence->armour;
    // Heavy armour normally earns Armour4, but against a Monster it is lowered to Normal and earns
    // Armour2. Normal likewise drops from Armour2 to Armour1, and Leather from Armour1 to nothing.
    if (opponent == Troop::Monster)
    {
      armour = lowered(armour);
    }
    if (armour == ArmourType::Normal)
    {
      forSide(attacker, AncientModifier::Armour2);
    }
    else if (armour == ArmourType::Heavy)
    {
      forSide(attacker, AncientModifier::Armour4);
    }
    else if (armour == ArmourType::Leather)
    {
      forSide(attacker, AncientModifier::Armour1);
    }
  }

  const bool attackerInDitch = inDitchOrStream(*attackHex);
  const bool defenderInDitch = inDitchOrStream(*defenderHex);
  // A phalanx fights as one only on open ground.
  const bool attackerOpen = !attackerInDitch && !hasSecondaryTerrain(*attackHex);
  const bool defenderOpen = !defenderInDitch && !hasSecondaryTerrain(*defenderHex);
  const auto addShock = [&](bool attacker, const staticmodel::CloseWeaponSpec* weapon)
  {
    if (weapon == nullptr)
    {
      return;
    }
    if (weapon->shockType() == Shock::Normal)
    {
      forSide(attacker, AncientModifier::Shock1);
    }
    else if (weapon->shockType() == Shock::Heavy)
    {
      forSide(attacker, AncientModifier::Shock2);
    }
  };
  const auto addPhalanx = [&](bool attacker, PhalanxType phalanx, AncientModifier pike, AncientModifier spear)
  {
    if (phalanx == PhalanxType::Pike)
    {
      forSide(attacker, pike);
    }
    else if (phalanx == PhalanxType::Spear)
    {
      forSide(attacker, spear);
    }
  };
  // Fragility counts only in a melee and shock only in an impact; a phalanx counts in both, but
  // through different entries.
  if (!impact_)
  {
    for (const bool attacker : {false, true})
    {
      const components::FragileType fragile = attacker ? attackerDefence->fragile : defenderDefence->fragile;
      if (fragile == components::FragileType::Very)
      {
        forSide(attacker, AncientModifier::Fragile2);
      }
      else if (fragile == components::FragileType::Normal)
      {
        forSide(attacker, AncientModifier::Fragile1);
      }
    }
    if (defenderOpen)
    {
      addPhalanx(false, defenderDefence->phalanx, AncientModifier::PhalanxPikeMelee,
                 AncientModifier::PhalanxSpearMelee);
    }
    if (attackerOpen)
    {
      addPhalanx(true, attackerDefence->phalanx, AncientModifier::PhalanxPikeMelee,
                 AncientModifier::PhalanxSpearMelee);
    }
  }
  else
  {
    // Any phalanx on the defender cancels the attacker's shock, even where broken ground keeps
    // that phalanx from earning its own modifier. A Spear defender in a ditch therefore leaves
    // both out: no shock entry for the attacker, no phalanx entry for the defender. The attacker's
    // phalanx does the same to the defender's shock below.
    if (defenderDefence->phalanx == PhalanxType::None)
    {
      addShock(true, weapon_);
    }
    else if (defenderOpen)
    {
      addPhalanx(false, defenderDefence->phalanx, AncientModifier::PhalanxPikeImpact,
                 AncientModifier::PhalanxSpearImpact);
    }
    if (attackerDefence->phalanx == PhalanxType::None)
    {
      const auto* close = logic::componentOf<components::CloseWeaponComponent>(entityManager, defender_,
                                                                               components::CloseWeapon);
      addShock(false, close != nullptr ? close->spec : nullptr);
    }
    else if (attackerOpen)
    {
      addPhalanx(true, attackerDefence->phalanx, AncientModifier::PhalanxPikeImpact,
                 AncientModifier::PhalanxSpearImpact);
    }
  }

  // Higher ground outweighs a ditch or stream.
  if (attackHex->getElevation() > defenderHex->getElevation())
  {
    forAttacker(AncientModifier::Uphill);
  }
  else if (defenderHex->getElevation() > attackHex->getElevation())
  {
    forDefender(AncientModifier::Uphill);
  }
  else if (attackerInDitch && !defenderInDitch)
  {
    // Reached only when both hexes are equally high. The entry goes to the side standing in the
    // ditch; with both sides in one there is none.
    forAttacker(AncientModifier::InDitchOrStream);
  }
  else if (defenderInDitch && !attackerInDitch)
  {
    forDefender(AncientModifier::InDitchOrStream);
  }
  if (!isMounted(defenderType) && behindWall(*defenderHex, *attackHex))
  {
    forDefender(AncientModifier::BehindHexEdgeTerrain);
  }
  if (!impact_ && !isMounted(attackerType) && behindWall(*attackHex, *defenderHex))
  {
    forAttacker(AncientModifier::BehindHexEdgeTerrain);
  }
  // Secondary terrain in either hex brings this in for both sides. The entry goes to the one
  // capable side; two capable or two incapable troops cancel out.
  if ((hasSecondaryTerrain(*attackHex) || hasSecondaryTerrain(*defenderHex)) &&
      attackerTroop->isTerrainCapable() != defenderTroop->isTerrainCapable())
  {
    forSide(attackerTroop->isTerrainCapable(), AncientModifier::TerrainCapable);
  }
  // The flank counts once the defender is tied up in a fight and cannot turn to face the attacker.
  if (defenderDefence->tookCloseCombat && combatInfo.isAffectedByCloseFlankAttacks(defender_))
  {
    // The angle is taken at the defender, between its facing and the line to the attacker.
    // Straight ahead is 0, and an attacker a quarter turn round already counts as on the flank, as
    // does one further behind.
    engine::Vector2F towardsAttacker;
    engine::Vector2F::difference(positions.planarPositionOf(attacker_), positions.planarPositionOf(defender_),
                                 towardsAttacker);
    towardsAttacker.makeUnit();
    if (static_cast<double>(angleBetween(towardsAttacker, defenderFacing->direction.unitCopy())) +
            ANGLE_TOLERANCE >=
        RIGHT_ANGLE)
    {
      forAttacker(AncientModifier::AttackingFlank);
    }
  }
  if (isMounted(attackerType) && defenderTroop->isFoot() && softCover)
  {
    forAttacker(AncientModifier::CavalryVsInfantryInBuilding);
  }
  // Both generals are measured from the hex the attack comes from.
  for (const bool attacker : {true, false})
  {
    int32_t distance = 0;
    int32_t quality = 0;
    if (combatInfo.nearestFriendlyGeneral(attacker ? attacker_ : defender_, attackHex, distance, quality))
    {
      if (distance == 1)
      {
        forSide(attacker, AncientModifier::AdjacentGeneral);
      }
      else if (distance == 0)
      {
        forSide(attacker, AncientModifier::WithGeneral);
      }
    }
  }

  // Must follow the last added modifier, since the totals are not kept up as entries arrive. With
  // attacker entries of 2 and 1, a defender entry of 1 and a troop factor of 1, the net modifier
  // is 2 and the advantage 3.
  computeTotals();
  const int32_t advantage = netModifier_ + troopFactor_;
  const staticmodel::CombatAdvantage numbers = troops.combatAdvantage(advantage, valid_);
  attackerHitNumber_ = numbers.first;
  // A 13 cannot be rolled on a twelve-sided die, so Baggage strikes nobody, unless the pairing is
  // impossible, which sets the number again further down.
  defenderHitNumber_ = defenderType == Troop::Baggage ? 13 : numbers.second;

  const int32_t rule = attackerTroop->retreat(defenderTroopType_);
  evadeOutcome_ =
      retreatAllowsEvade(rule, defender_, combatInfo) ? EvadeOutcome::Evades : EvadeOutcome::Stands;
  if (evadeOutcome_ == EvadeOutcome::Evades && defenderTroop->isFoot() &&
      std::any_of(defenderModifiers_.begin(), defenderModifiers_.end(),
                  [](const CloseModifier* modifier) {
                    return modifier->type() == static_cast<int32_t>(AncientModifier::BehindHexEdgeTerrain);
                  }))
  {
    evadeOutcome_ = EvadeOutcome::Stands;
  }
  const auto* mobility =
      logic::componentOf<components::MobilityComponent>(entityManager, defender_, components::Mobility);
  // The wall test has already run, so a leader on foot whom it holds stands. The branches exclude
  // each other: an evading leader stays LeaderEvades even if already routed, while another unit
  // that has routed or evaded stands.
  if (evadeOutcome_ == EvadeOutcome::Evades && isLeader(entityManager, defender_))
  {
    evadeOutcome_ = EvadeOutcome::LeaderEvades;
  }
  else if (mobility != nullptr && mobility->routedOrEvaded != components::RoutedOrEvaded::No)
  {
    evadeOutcome_ = EvadeOutcome::Stands;
  }

  attackerDice_ = static_cast<int32_t>(std::min<uint32_t>(attackerPoints->current, 1000000u));
  defenderDice_ = static_cast<int32_t>(std::min<uint32_t>(defenderPoints->current, 1000000u));
  // Strengths 10 and 4 give 6 dice against 4; strengths 3 and 9 give 3 against 5. The second line
  // can use the reduced attacker count: if the first line cut it, it already exceeds the
  // defender's dice, so the defender loses none.
  attackerDice_ = std::min(attackerDice_, defenderDice_ + DICE_LEAD);
  defenderDice_ = std::min(defenderDice_, attackerDice_ + DICE_LEAD);
  // Overrides both the table's numbers and the Baggage case: no attacker die can hit and each
  // defender die does. The dice counts stay as they are.
  if (factor == staticmodel::TROOP_MODIFIER_IMPOSSIBLE)
  {
    attackerHitNumber_ = 13;
    defenderHitNumber_ = 1;
  }
  // Of the twelve faces, 13 minus the hit number succeed: needing 8, the faces 8 to 12 hit, five
  // in twelve. A side's expected losses come from the other side's dice and chance.
  defenderHitChance_ = static_cast<float>(13 - defenderHitNumber_) / 12.0f;
  attackerHitChance_ = static_cast<float>(13 - attackerHitNumber_) / 12.0f;
  expectedAttackerLosses_ = static_cast<float>(defenderDice_) * defenderHitChance_;
  expectedDefenderLosses_ = static_cast<float>(attackerDice_) * attackerHitChance_;
}

void AncientCloseCombat::resolve(uint32_t attacker, uint32_t defender,
                                 const staticmodel::CloseWeaponSpec* weapon,
                                 state::EntityManager& entityManager,
                                 const staticmodel::AncientCloseModifierTable& modifiers,
                                 logic::CombatInfo& combatInfo, logic::PositionInfo& positions, bool& flank,
                                 const staticmodel::AncientTroopList& troops, scripting::EventManager& events,
                                 bool impact, Die& die)
{
  auto* attackerPoints =
      logic::componentOf<components::HitPointsComponent>(entityManager, attacker, components::HitPoints);
  auto* defenderPoints =
      logic::componentOf<components::HitPointsComponent>(entityManager, defender, components::HitPoints);
  // flank is left as the caller had it when this returns.
  if (attackerPoints == nullptr || defenderPoints == nullptr)
  {
    return;
  }
  // Built before anything is changed, so it sees the strengths from before the fight and only a
  // tookCloseCombat left by an earlier one. The attacker's present hex is the attack hex, for an
  // impact as well.
  const AncientCloseCombat combat(attacker, defender, weapon, entityManager, positions.hexOfEntity(attacker),
                                  modifiers, combatInfo, positions, troops, impact);
  const bool smoothing = !lossSmoothingDisabled(entityManager);
  // Counts the dice that reach hitNumber and, with smoothing on, draws the count halfway to the
  // expected loss.
  const auto lossOf = [&](int32_t dice, int32_t hitNumber, float expected)
  {
    int32_t count = 0;
    for (int32_t i = 0; i < dice; ++i)
    {
      if (1 + static_cast<int32_t>(die.next() % 12u) >= hitNumber)
      {
        ++count;
      }
    }
    if (!smoothing)
    {
      return static_cast<int64_t>(count);
    }
    // With 4 hits where 2.5 were expected the mean is 3.25: the loss is 3, or 4 when the fraction
    // drawn is under 0.25. The fraction is drawn even for a whole mean, so the number of draws
    // does not depend on the rolls.
    const float mean = (expected + static_cast<float>(count)) * 0.5f;
    const float whole = std::floor(mean);
    return static_cast<int64_t>(whole) + (mean - whole > static_cast<float>(die.nextFraction()) ? 1 : 0);
  };
  // The two calls share the die, so swapping them would hand each side other rolls. Both losses
  // are known before either strength falls, so a unit wiped out here still strikes back with all
  // its dice.
  const int64_t defenderLoss =
      lossOf(combat.attackerDice_, combat.attackerHitNumber_, combat.expectedDefenderLosses_);
  const int64_t attackerLoss =
      lossOf(combat.defenderDice_, combat.defenderHitNumber_, combat.expectedAttackerLosses_);
  subtractLoss(*defenderPoints, defenderLoss);
  subtractLoss(*attackerPoints, attackerLoss);
  if (auto* defence = logic::componentOf<components::AncientDefenceComponent>(entityManager, defender,
                                                                              components::AncientDefence))
  {
    // Opens the flank test to later combats; the combat above was computed before the mark, so
    // this engagement does not count against the defender in its own fight.
    defence->tookCloseCombat = true;
  }
  flank = combat.hasAttackerModifier(static_cast<int32_t>(AncientModifier::AttackingFlank));

  const std::string weaponName = weapon != nullptr ? weapon->name() : "none";
  // The losses passed on are those rolled, which can exceed the strength the unit had left.
  raiseCloseCombatHits(entityManager, positions, events, attacker, defender, weaponName, flank, attackerLoss,
                       defenderLoss);
}

} // namespace gamerules
