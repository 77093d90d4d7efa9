/*
 * Works out one close combat between two units and, on request, rolls it and takes off the losses.
 * Constructing the object does the whole calculation: troop types, quality, formations, ground,
 * flank and generals become two lists of modifiers, and their net value gives hit numbers, dice
 * and expected hits. The closing fire of a charged defender is blended in last, because it builds
 * on the defender's expected hits. The static resolve builds such an object from the units'
 * present hexes, rolls the dice, writes the losses into the components and raises the event. A
 * combat that lacks a hex, a defence component or a known troop type stops before it is marked
 * valid, and resolve then changes nothing.
 */
#include "game/gamerules/NapoleonicCloseCombat.h"

#include "game/components/CoverComponent.h"
#include "game/components/FacingComponent.h"
#include "game/components/HitPointsComponent.h"
#include "game/components/NapoleonicDefenceComponent.h"
#include "game/components/PositionComponent.h"
#include "game/components/QualityComponent.h"
#include "game/components/RangedWeaponComponent.h"
#include "game/core/log/Logger.h"
#include "game/gamerules/CloseCombatGround.h"
#include "game/gamerules/CloseCombatLosses.h"
#include "game/gamerules/Leadership.h"
#include "game/gamerules/LossSmoothing.h"
#include "game/gamerules/NapoleonicCombat.h"
#include "game/gamerules/base/Die.h"
#include "game/gamerules/base/HexFacing.h"
#include "game/logic/CombatInfo.h"
#include "game/logic/ComponentLookup.h"
#include "game/logic/PositionInfo.h"
#include "game/scripting/EventData.h"
#include "game/scripting/EventManager.h"
#include "game/staticmodel/Hex.h"
#include "game/staticmodel/Mod.h"
#include "game/staticmodel/ModifierTables.h"
#include "game/staticmodel/RangedWeaponSpec.h"
#include "game/staticmodel/TroopList.h"

#include <algorithm>
#include <cmath>

namespace gamerules
{

namespace
{

using Formation = components::NapoleonicFormation;
using NapoleonicModifier = NapoleonicCloseModifierType;
using SideTerrain = staticmodel::HexSideTerrainType;

using closecombat::inDitchOrStream;
using closecombat::RIGHT_ANGLE;
// The closing fire counts only when the charger may reach the line at all.
constexpr float LEAST_PASS_CHANCE = 1.1920929e-7f;
// A weapon whose effect against chargers is not above this fires no closing volley.
constexpr float LEAST_CHARGING_EFFECT = 0.0001f;
// The attacks of a side lie between 1 and 10, and the stronger side rolls at most two dice more.
constexpr int32_t MOST_ATTACKS = 10;
constexpr int32_t ATTACK_LEAD = 2;

// The result may be null, which napoleonicCloseReaction and compute test for. The helpers that
// compute calls later use it unchecked, since compute has by then returned for a unit without the
// component.
const components::NapoleonicDefenceComponent* napoleonicDefenceOf(const state::EntityManager& store,
                                                                  uint32_t id)
{
  return logic::componentOf<components::NapoleonicDefenceComponent>(store, id, components::NapoleonicDefence);
}

// Some entity in the hex gives cover (buildings, earthworks).
bool inCover(const state::EntityManager& store, logic::PositionInfo& positions, const staticmodel::Hex& hex)
{
  std::vector<uint32_t> ids;
  // The component mask keeps the list to entities that have a Cover component, which is why the
  // lookup below is used without a null test. An empty list means no cover.
  positions.entitiesInHex(hex.getIndex(), components::componentBit(components::Cover), ids);
  return std::any_of(
      ids.begin(), ids.end(),
      [&](uint32_t id)
      {
        return logic::componentOf<components::CoverComponent>(store, id, components::Cover)->softCover !=
               components::TerrainCover::None;
      });
}

// Adds at most one modifier; a grade not named in the switch adds nothing. The list holds pointers
// into the table, so the table must outlive it.
void addQuality(CloseModifierList& list, const staticmodel::NapoleonicCloseModifierTable& table,
                const components::QualityComponent* quality)
{
  if (quality == nullptr)
  {
    return;
  }
  switch (quality->quality)
  {
  case components::TroopQuality::Levy:
    list.push_back(&table.entry(static_cast<int32_t>(NapoleonicModifier::Levy)));
    break;
  case components::TroopQuality::Raw:
    list.push_back(&table.entry(static_cast<int32_t>(NapoleonicModifier::Raw)));
    break;
  case components::TroopQuality::Veteran:
    list.push_back(&table.entry(static_cast<int32_t>(NapoleonicModifier::Veteran)));
    break;
  case components::TroopQuality::Elite:
    list.push_back(&table.entry(static_cast<int32_t>(NapoleonicModifier::Elite)));
    break;
  default:
    break;
  }
}

} // namespace

// Returns 2 or 0. A leader gets 2 whatever its formation or ground. Another defender gets 2 only
// when it is loose, the attacker is formed, and its own hex has neither woods nor cover. For
// example, open order charged by a column on bare ground gives 2, but the same pair with the
// defender in light woods gives 0.
int32_t napoleonicCloseReaction(uint32_t defender, uint32_t attacker,
                                const state::EntityManager& entityManager, logic::PositionInfo& positions)
{
  const auto* quality =
      logic::componentOf<components::QualityComponent>(entityManager, defender, components::Quality);
  // Tested before the formation and hex lookups, so a leader that lacks a defence component or
  // stands off the map still gets 2.
  if (quality != nullptr && quality->leader)
  {
    return 2;
  }
  const auto* defence = napoleonicDefenceOf(entityManager, defender);
  const auto* attackerDefence = napoleonicDefenceOf(entityManager, attacker);
  const staticmodel::Hex* hex = positions.hexOfEntity(defender);
  if (defence == nullptr || attackerDefence == nullptr || hex == nullptr)
  {
    return 0;
  }
  const bool looseDefender =
      defence->formation == Formation::OpenOrder || defence->formation == Formation::Unformed;
  const bool formedAttacker = attackerDefence->formation == Formation::Line ||
                              attackerDefence->formation == Formation::Column ||
                              attackerDefence->formation == Formation::Cavalry;
  const int32_t secondary = hex->getSecondaryTerrainId();
  const bool inWoods = secondary == static_cast<int32_t>(staticmodel::SecondaryHexTerrainType::LightWoods) ||
                       secondary == static_cast<int32_t>(staticmodel::SecondaryHexTerrainType::DenseWoods);
  // The cover test comes last because it has to search the hex; the cheaper tests usually settle
  // the answer first. The conditional applies to the whole chain of conditions.
  return looseDefender && formedAttacker && !inWoods && !inCover(entityManager, positions, *hex) ? 2 : 0;
}

// Does all the work at once, so the getters' values are final after construction. Only the pointer
// to the weapon name is kept, so the string must live as long as anything reads it here; null
// means no close weapon.
NapoleonicCloseCombat::NapoleonicCloseCombat(uint32_t attacker, uint32_t defender,
                                             const std::string* weaponName,
                                             state::EntityManager& entityManager,
                                             const staticmodel::Hex* attackHex, logic::CombatInfo& combatInfo,
                                             logic::PositionInfo& positions, logic::EntityInfo& entityInfo,
                                             const staticmodel::Mod& mod)
    : weaponName_(weaponName), defender_(defender), attacker_(attacker)
{
  (void)entityInfo;
  compute(entityManager, attackHex, combatInfo, positions, mod);
}

// Takes the attacker's present hex as the hex of the attack. The constructor accepts any other
// hex, which lets a charge be judged from a hex the attacker has not reached yet. An attacker off
// the map gives null here, and compute turns that down.
NapoleonicCloseCombat
NapoleonicCloseCombat::fromPositions(uint32_t attacker, uint32_t defender, const std::string* weaponName,
                                     state::EntityManager& entityManager, logic::CombatInfo& combatInfo,
                                     logic::PositionInfo& positions, logic::EntityInfo& entityInfo,
                                     const staticmodel::Mod& mod)
{
  return NapoleonicCloseCombat(attacker, defender, weaponName, entityManager, positions.hexOfEntity(attacker),
                               combatInfo, positions, entityInfo, mod);
}

bool NapoleonicCloseCombat::hasAttackerModifier(NapoleonicModifier type) const
{
  return std::any_of(attackerModifiers_.begin(), attackerModifiers_.end(),
                     [type](const CloseModifier* modifier)
                     { return modifier->type() == static_cast<int32_t>(type); });
}

// Every return above the point where valid_ is set leaves a combat that resolve refuses. The order
// matters: all modifiers must be in the lists before the totals, and the totals come before hit
// numbers, chances and closing fire.
void NapoleonicCloseCombat::compute(state::EntityManager& entityManager, const staticmodel::Hex* attackHex,
                                    logic::CombatInfo& combatInfo, logic::PositionInfo& positions,
                                    const staticmodel::Mod& mod)
{
  const staticmodel::Hex* defenderHex = positions.hexOfEntity(defender_);
  const auto* attackerFacing =
      logic::componentOf<components::FacingComponent>(entityManager, attacker_, components::Facing);
  const auto* defenderFacing =
      logic::componentOf<components::FacingComponent>(entityManager, defender_, components::Facing);
  if (attackerFacing == nullptr || defenderFacing == nullptr)
  {
    logger_log(LOG_LEVEL_WARNING,
               "%u Napoleonic close combat attacking %u: missing attacker or defender facing component.",
               attacker_, defender_);
    return;
  }
  // Reserves and aircraft stand off the map: they have no hex to fight from or in.
  if (attackHex == nullptr || defenderHex == nullptr)
  {
    logger_log(LOG_LEVEL_WARNING, "No close combat: %u attacking %u, %s is off the map", attacker_, defender_,
               attackHex == nullptr ? "the attacker" : "the defender");
    return;
  }
  // Only a warning; the calculation goes on. The test for hex side terrain checks its direction
  // for itself, so two hexes that do not touch simply get no wall or hedge modifier.
  if (attackHex->distanceTo(defenderHex) != 1)
  {
    logger_log(LOG_LEVEL_WARNING, "Attacker and defender are not adjacent.");
  }
  const auto* attackerDefence = napoleonicDefenceOf(entityManager, attacker_);
  const auto* defenderDefence = napoleonicDefenceOf(entityManager, defender_);
  if (attackerDefence == nullptr)
  {
    logger_log(LOG_LEVEL_WARNING, "Missing attacker def. com.");
    return;
  }
  if (defenderDefence == nullptr)
  {
    logger_log(LOG_LEVEL_WARNING, "Missing defender def. com.");
    return;
  }
  const staticmodel::NapoleonicTroopList& troops = mod.napoleonicTroops();
  attackerTroopType_ = static_cast<int32_t>(attackerDefence->troopType);
  defenderTroopType_ = static_cast<int32_t>(defenderDefence->troopType);
  attackerTroop_ = troops.troop(attackerTroopType_);
  defenderTroop_ = troops.troop(defenderTroopType_);
  if (attackerTroop_ == nullptr || defenderTroop_ == nullptr)
  {
    logger_log(LOG_LEVEL_WARNING, "%u Napoleonic close combat attacking %u: unknown troop type.", attacker_,
               defender_);
    return;
  }
  valid_ = true;
  // The match of the two troop types is kept apart from the modifier lists and joins them only in
  // the lookup of the hit numbers.
  baseAdvantage_ = static_cast<int32_t>(attackerTroop_->modifier(defenderTroopType_));

  const staticmodel::NapoleonicCloseModifierTable& table = mod.napoleonicCloseModifiers();
  const auto forAttacker = [&](NapoleonicModifier type)
  { attackerModifiers_.push_back(&table.entry(static_cast<int32_t>(type))); };
  const auto forDefender = [&](NapoleonicModifier type)
  { defenderModifiers_.push_back(&table.entry(static_cast<int32_t>(type))); };

  addQuality(attackerModifiers_, table,
             logic::componentOf<components::QualityComponent>(entityManager, attacker_, components::Quality));
  const auto* defenderQuality =
      logic::componentOf<components::QualityComponent>(entityManager, defender_, components::Quality);
  addQuality(defenderModifiers_, table, defenderQuality);
  // The flag does not end the calculation: the modifiers and hit numbers of a leader are worked
  // out like those of other units.
  if (defenderQuality != nullptr && defenderQuality->leader)
  {
    defenderCanBeEngaged_ = false;
  }

  // Whether the defender counts as cavalry is taken from its troop type here, while the pairs
  // below go by its present formation; the two can differ.
  addTerrainModifiers(entityManager, *attackHex, *defenderHex, positions, mod, defenderTroop_->isCavalry());

  const Formation attackerFormation = attackerDefence->formation;
  const Formation defenderFormation = defenderDefence->formation;
  // At most one pair applies. Entries are named from one side's view, so when the roles are
  // reversed the entry goes on the defender's list and counts against the attacker: a line
  // attacking cavalry puts CavalryVsLine on the defender. Pairs not listed, such as column against
  // column, add nothing.
  if (attackerFormation == Formation::Cavalry)
  {
    if (defenderFormation == Formation::Line)
    {
      forAttacker(NapoleonicModifier::CavalryVsLine);
    }
    else if (defenderFormation == Formation::Square)
    {
      forAttacker(NapoleonicModifier::CavalryVsSquare);
    }
    else if (inCover(entityManager, positions, *defenderHex))
    {
      forAttacker(NapoleonicModifier::CavalryVsInfantryInBuilding);
    }
  }
  else if (attackerFormation == Formation::Line && defenderFormation == Formation::Cavalry)
  {
    forDefender(NapoleonicModifier::CavalryVsLine);
  }
  else if (attackerFormation == Formation::Column && defenderFormation == Formation::Square)
  {
    forAttacker(NapoleonicModifier::ColumnVsSquare);
  }
  else if (attackerFormation == Formation::Column && defenderFormation == Formation::Line)
  {
    forAttacker(NapoleonicModifier::ColumnVsLine);
  }
  else if (attackerFormation == Formation::Line && defenderFormation == Formation::Column)
  {
    forDefender(NapoleonicModifier::ColumnVsLine);
  }
  else if (attackerFormation == Formation::Line && defenderFormation == Formation::Square)
  {
    forAttacker(NapoleonicModifier::LineVsSquare);
  }

  // A flank attack needs a defender that has already fought or fired, as combatInfo reports it,
  // and that can be affected at all. A fresh defender gives no flank bonus even when attacked from
  // behind.
  if ((combatInfo.wasInCloseCombat(defender_) || combatInfo.hasRangedAttackedThisPlayerTurn(defender_)) &&
      combatInfo.isAffectedByCloseFlankAttacks(defender_))
  {
    const engine::Vector2F defenderPoint = positions.planarPositionOf(defender_);
    engine::Vector2F towardsAttacker;
    engine::Vector2F::difference(attackHex->getPosition(), defenderPoint, towardsAttacker);
    towardsAttacker.makeUnit();
    // Compares the defender's facing with the direction to the attack hex. An attacker straight
    // ahead makes an angle of zero and one straight behind makes a half turn; exactly a right
    // angle does not yet count as flank.
    if (static_cast<double>(angleBetween(towardsAttacker, defenderFacing->direction.unitCopy())) >
        RIGHT_ANGLE)
    {
      forAttacker(NapoleonicModifier::AttackingFlank);
    }
  }

  // Both generals are measured from the hex the attack comes from.
  int32_t distance = 0;
  // Both calls below write into the same two variables, so each result must be used before the
  // next call. The table may have no entry for a quality and distance, and then nothing is added.
  int32_t quality = 0;
  if (combatInfo.nearestFriendlyGeneral(attacker_, attackHex, distance, quality))
  {
    if (const NapoleonicCloseModifier* general = table.generalModifier(quality, distance))
    {
      attackerModifiers_.push_back(general);
    }
  }
  if (combatInfo.nearestFriendlyGeneral(defender_, attackHex, distance, quality))
  {
    if (const NapoleonicCloseModifier* general = table.generalModifier(quality, distance))
    {
      defenderModifiers_.push_back(general);
    }
  }

  // A modifier pushed after this point would show in the list but not in the totals. With totals
  // of 3 and 1 the net is 2, and a base advantage of -1 makes the lookup below use 1.
  attackerModifierTotal_ = modifierTotal(attackerModifiers_);
  defenderModifierTotal_ = modifierTotal(defenderModifiers_);
  netModifier_ = attackerModifierTotal_ - defenderModifierTotal_;
  if (weaponName_ == nullptr)
  {
    // Without a close weapon the attacker cannot hit, and the defender always does.
    attackerHitNumber_ = 13;
    defenderHitNumber_ = 1;
  }
  else
  {
    const staticmodel::CombatAdvantage numbers = troops.combatAdvantage(netModifier_ + baseAdvantage_);
    attackerHitNumber_ = numbers.first;
    defenderHitNumber_ = numbers.second;
  }
  reaction_ = napoleonicCloseReaction(defender_, attacker_, entityManager, positions);

  // A unit without hit points, or with none left, still gets one die; one with 25 gets 10.
  const auto diceFor = [&](uint32_t id)
  {
    const auto* hitPoints =
        logic::componentOf<components::HitPointsComponent>(entityManager, id, components::HitPoints);
    const int64_t strength = hitPoints != nullptr ? static_cast<int64_t>(hitPoints->current) : 0;
    return static_cast<int32_t>(std::clamp<int64_t>(strength, 1, MOST_ATTACKS));
  };
  attackerAttacks_ = diceFor(attacker_);
  defenderAttacks_ = diceFor(defender_);
  // The attacker is capped against the defender's uncapped dice, then the defender against the
  // attacker's final number. 10 against 3 becomes 5 against 3, and 2 against 9 becomes 2 against
  // 4. The two caps never both bite.
  attackerAttacks_ = std::min(attackerAttacks_, defenderAttacks_ + ATTACK_LEAD);
  defenderAttacks_ = std::min(defenderAttacks_, attackerAttacks_ + ATTACK_LEAD);

  // A hit is a roll of the hit number or more on twelve faces. Hit number 7 leaves six faces, a
  // chance of 0.5, so 5 dice expect 2.5 hits; 13 gives a chance of 0 and 1 gives certainty.
  attackerHitChance_ = static_cast<float>(13 - attackerHitNumber_) / 12.0f;
  defenderHitChance_ = static_cast<float>(13 - defenderHitNumber_) / 12.0f;
  attackerExpectedHits_ = static_cast<float>(attackerAttacks_) * attackerHitChance_;
  defenderExpectedHits_ = static_cast<float>(defenderAttacks_) * defenderHitChance_;

  addClosingFire(entityManager, *attackHex, *defenderHex, combatInfo, positions, mod);
}

// Fills the same two lists as compute and must run before the totals are taken. Both units must
// have a defence component, which compute has checked.
void NapoleonicCloseCombat::addTerrainModifiers(state::EntityManager& entityManager,
                                                const staticmodel::Hex& attackHex,
                                                const staticmodel::Hex& defenderHex,
                                                logic::PositionInfo& positions, const staticmodel::Mod& mod,
                                                bool defenderIsCavalry)
{
  const staticmodel::NapoleonicCloseModifierTable& table = mod.napoleonicCloseModifiers();
  const auto forAttacker = [&](NapoleonicModifier type)
  { attackerModifiers_.push_back(&table.entry(static_cast<int32_t>(type))); };
  const auto forDefender = [&](NapoleonicModifier type)
  { defenderModifiers_.push_back(&table.entry(static_cast<int32_t>(type))); };

  const bool attackerInDitch = inDitchOrStream(attackHex);
  const bool defenderInDitch = inDitchOrStream(defenderHex);
  // Height comes first, and the unit on the higher hex gets the entry. Ditches and streams count
  // only between hexes of equal height, and only when just one of the two units is in one.
  if (attackHex.getElevation() > defenderHex.getElevation())
  {
    forAttacker(NapoleonicModifier::Uphill);
  }
  else if (defenderHex.getElevation() > attackHex.getElevation())
  {
    forDefender(NapoleonicModifier::Uphill);
  }
  else if (defenderInDitch && !attackerInDitch)
  {
    forDefender(NapoleonicModifier::InDitchOrStream);
  }
  else if (attackerInDitch && !defenderInDitch)
  {
    forAttacker(NapoleonicModifier::InDitchOrStream);
  }

  bool behindHexSide = false;
  // The direction is seen from the defender, so only the edge facing the attack counts. Cavalry
  // gains nothing from it, and for a cavalry defender behindHexSide stays false even at a wall.
  const int32_t side = defenderHex.directionOfNeighbour(&attackHex);
  if (side >= 0 && side < staticmodel::Hex::kDirectionCount && !defenderIsCavalry)
  {
    const auto has = [&](SideTerrain type)
    { return defenderHex.hasSideTerrain(side, static_cast<int32_t>(type)); };
    // Assumed true and taken back in the last branch when no listed terrain is found. The first
    // match wins, so an edge with both a fence and a hedge gives only the fence modifier.
    behindHexSide = true;
    if (has(SideTerrain::DefensiveWall) || has(SideTerrain::Palisade))
    {
      forDefender(NapoleonicModifier::BehindDefensiveHexEdgeTerrain);
    }
    else if (has(SideTerrain::FarmWall))
    {
      forDefender(NapoleonicModifier::BehindFarmWall);
    }
    else if (has(SideTerrain::Fence))
    {
      forDefender(NapoleonicModifier::BehindFence);
    }
    else if (has(SideTerrain::Hedge))
    {
      forDefender(NapoleonicModifier::BehindHedge);
    }
    else
    {
      behindHexSide = false;
    }
  }

  const bool attackerInCover = inCover(entityManager, positions, attackHex);
  const bool defenderInCover = inCover(entityManager, positions, defenderHex);
  if (defenderInCover && !defenderIsCavalry)
  {
    forDefender(NapoleonicModifier::InBuilding);
  }

  // Both hexes must be free of ditches, cover and secondary terrain. Height plays no part, so a
  // bare slope is still open ground.
  const bool inTheOpen = !attackerInDitch && !defenderInDitch && !behindHexSide && !attackerInCover &&
                         !defenderInCover && attackHex.getSecondaryTerrainId() == 0 &&
                         defenderHex.getSecondaryTerrainId() == 0;
  const Formation attackerFormation = napoleonicDefenceOf(entityManager, attacker_)->formation;
  const Formation defenderFormation = napoleonicDefenceOf(entityManager, defender_)->formation;
  // The ground decides which formation suffers: unformed units in the open, cavalry elsewhere.
  // When cavalry attacks an unformed unit, only the defender is penalised on bare ground, but with
  // woods in either hex only the cavalry is. Two units in the penalised formation both get the
  // entry.
  const Formation penalised = inTheOpen ? Formation::Unformed : Formation::Cavalry;
  const NapoleonicModifier penalty =
      inTheOpen ? NapoleonicModifier::InfantryUnformed : NapoleonicModifier::CavalryNotInOpen;
  if (attackerFormation == penalised)
  {
    forAttacker(penalty);
  }
  if (defenderFormation == penalised)
  {
    forDefender(penalty);
  }
}

// Changes only the expected hits on the attacker. The dice in resolve use the defender's own close
// combat hits, so this fire is not rolled there.
void NapoleonicCloseCombat::addClosingFire(state::EntityManager& entityManager,
                                           const staticmodel::Hex& attackHex,
                                           const staticmodel::Hex& defenderHex, logic::CombatInfo& combatInfo,
                                           logic::PositionInfo& positions, const staticmodel::Mod& mod)
{
  // Set first, so that each early return below leaves the plain close combat value standing.
  expectedHitsOnAttacker_ = defenderExpectedHits_;
  const int32_t defenderFormation =
      static_cast<int32_t>(napoleonicDefenceOf(entityManager, defender_)->formation);

  const staticmodel::RangedWeaponSpec* weapon = nullptr;
  float bestEffect = 0.0f;
  if (const components::RangedWeaponComponent* component = combatInfo.rangedWeaponOf(defender_))
  {
    for (const components::WeaponLink& link : component->links)
    {
      const staticmodel::RangeEffectTable* entry =
          link.spec != nullptr ? link.spec->findAttackForFormation(defenderFormation) : nullptr;
      // The first weapon usable in this formation is taken whatever its effect; a later one must
      // be strictly better, so a tie keeps the earlier link.
      if (entry != nullptr && (weapon == nullptr || entry->vsCharging() > bestEffect))
      {
        weapon = link.spec;
        bestEffect = entry->vsCharging();
      }
    }
  }
  if (weapon == nullptr || bestEffect <= LEAST_CHARGING_EFFECT)
  {
    return;
  }
  const staticmodel::LeadershipModifierTable& leadership = mod.leadershipModifiers();
  // Written as a negated comparison, so a chance that is not a number also ends here.
  if (!(chargedLeadershipPassChance(leadership, defender_, attacker_, 2, entityManager, combatInfo, positions,
                                    false) > LEAST_PASS_CHANCE))
  {
    return;
  }
  // The charger comes through the neighbour of the attack hex on the side it arrives from.
  const staticmodel::Hex* chargerHex = positions.hexOfEntity(attacker_);
  // The attack hex may have been given by the caller, so the charger itself can still have no hex.
  if (chargerHex == nullptr)
  {
    return;
  }
  engine::Vector2F approach;
  engine::Vector2F::difference(chargerHex->getPosition(), attackHex.getPosition(), approach);
  const staticmodel::Hex* throughHex = attackHex.getNeighbour(facingFromVector(approach));
  if (throughHex == nullptr)
  {
    return;
  }
  // The roles turn round: the defender shoots and the attacker is the target, placed in the hex it
  // comes through rather than in the attack hex.
  const NapoleonicCombat volley(defender_, attacker_, weapon, entityManager, &defenderHex, throughHex, mod,
                                combatInfo, positions, FormationChoice{defenderFormation, true});
  const float shotHits = volley.result();
  // The leadership test needs whole losses; the blend below keeps the unrounded hits.
  const auto lost = static_cast<int32_t>(std::lround(shotHits));
  const float keepsOn =
      shootingLeadershipPassChance(leadership, LeadershipLosses{defender_, attacker_, lost, lost, true},
                                   entityManager, combatInfo, positions);
  // The shots count either way, the close combat only if it still takes place. With 1.5 shot hits,
  // a chance of 0.6 and 2.0 close combat hits this is 0.4 * 1.5 + 0.6 * 3.5 = 2.7.
  expectedHitsOnAttacker_ = (1.0f - keepsOn) * shotHits + keepsOn * (defenderExpectedHits_ + shotHits);
}

// Writes to both units' hit points and the defender's defence component. On an early return
// nothing is changed and flank keeps the caller's value, so the caller should set it beforehand.
void NapoleonicCloseCombat::resolve(uint32_t attacker, uint32_t defender, const std::string* weaponName,
                                    state::EntityManager& entityManager, logic::CombatInfo& combatInfo,
                                    logic::PositionInfo& positions, bool& flank,
                                    scripting::EventManager& events, Die& die, const staticmodel::Mod& mod,
                                    logic::EntityInfo& entityInfo)
{
  auto* attackerPoints =
      logic::componentOf<components::HitPointsComponent>(entityManager, attacker, components::HitPoints);
  auto* defenderPoints =
      logic::componentOf<components::HitPointsComponent>(entityManager, defender, components::HitPoints);
  if (attackerPoints == nullptr || defenderPoints == nullptr)
  {
    return;
  }
  // Worked out before any loss is taken off, so both sides fight with the strength they had at the
  // start.
  const NapoleonicCloseCombat combat =
      fromPositions(attacker, defender, weaponName, entityManager, combatInfo, positions, entityInfo, mod);
  if (!combat.valid_)
  {
    return;
  }
  const bool smoothing = !lossSmoothingDisabled(entityManager);
  const auto roll = [&](int32_t attacks, int32_t hitNumber, float expected)
  {
    int32_t hits = 0;
    for (int32_t i = 0; i < attacks; ++i)
    {
      // The remainder is 0 to 11, so the roll is 1 to 12. A hit number of 13 can never be reached
      // and 1 always is.
      if (static_cast<int32_t>(die.next() % 12u) + 1 >= hitNumber)
      {
        ++hits;
      }
    }
    return smoothing ? smoothedLosses(expected, hits, die) : static_cast<float>(hits);
  };
  // Both sides draw from the same die, the attacker first; swapping the two rolls would change the
  // outcome for the same sequence of numbers.
  const float attackerResult =
      roll(combat.attackerAttacks_, combat.attackerHitNumber_, combat.attackerExpectedHits_);
  const float defenderResult =
      roll(combat.defenderAttacks_, combat.defenderHitNumber_, combat.defenderExpectedHits_);
  // The results cross over: what the attacker rolls is the defender's loss, and the reverse.
  int64_t defenderLoss = std::lround(attackerResult);
  const int64_t attackerLoss = std::lround(defenderResult);

  // Not null here, because a valid combat has already found this component on the defender.
  auto* defence = logic::componentOf<components::NapoleonicDefenceComponent>(entityManager, defender,
                                                                             components::NapoleonicDefence);
  const Formation formation = defence->formation;
  // Guns overrun in close combat are lost whole.
  if (defenderLoss > attackerLoss && (formation == Formation::Deployed || formation == Formation::Limbered ||
                                      formation == Formation::Artillery))
  {
    // Applies only when the defender loses strictly more. Guns with 6 points left that lose 3
    // against 1 lose all 6; at 2 against 2 they lose just 2. The raised figure also goes into the
    // event.
    defenderLoss = std::max<int64_t>(defenderLoss, defenderPoints->current);
  }
  subtractLoss(*defenderPoints, defenderLoss);
  subtractLoss(*attackerPoints, attackerLoss);
  defence->tookCloseCombat = true;
  flank = combat.hasAttackerModifier(NapoleonicModifier::AttackingFlank);

  const std::string weapon = weaponName != nullptr ? *weaponName : "none";
  // Raised last, when the hit points, the defender's mark and flank are already up to date.
  raiseCloseCombatHits(entityManager, positions, events, attacker, defender, weapon, flank, attackerLoss,
                       defenderLoss);
}

} // namespace gamerules
