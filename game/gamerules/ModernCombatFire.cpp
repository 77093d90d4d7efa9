// The dice of the fire-team rules: hit rolls, saves, armour and damage rolls, the close assault of a
// vehicle, suppression, the blast of area weapons, and the explanation that the event log shows.
#include "game/components/AllegianceComponent.h"
#include "game/components/BuffComponent.h"
#include "game/components/HitPointsComponent.h"
#include "game/components/MobilityComponent.h"
#include "game/components/PositionComponent.h"
#include "game/components/QualityComponent.h"
#include "game/components/RangedWeaponComponent.h"
#include "game/components/SpaceDefenceComponent.h"
#include "game/core/log/Logger.h"
#include "game/gamerules/EventReport.h"
#include "game/gamerules/ModernCombat.h"
#include "game/gamerules/base/Die.h"
#include "game/logic/CombatInfo.h"
#include "game/logic/ComponentLookup.h"
#include "game/logic/EntityInfo.h"
#include "game/logic/PositionInfo.h"
#include "game/replay/ReplaySystem.h"
#include "game/scripting/EventData.h"
#include "game/scripting/EventManager.h"
#include "game/staticmodel/Hex.h"
#include "game/staticmodel/RangedWeaponSpec.h"
#include "game/utils/Strings.h"

#include <fmt/format.h>

#include <algorithm>
#include <memory>
#include <string>

namespace gamerules
{

namespace
{

using components::BuffType;

// Indexed by the numeric value of the Blast enumeration, so the order here must follow that
// enumeration. A new blast size needs an entry at its own position.
constexpr const char* BLAST_NAMES[] = {"None", "Small", "Large", "Massive", "Apocalyptic"};
// Indexed by the quality number, lowest first. A close assault uses 2, "Average", for an attacker
// without a Quality component.
constexpr const char* QUALITY_NAMES[] = {"Levy", "Raw", "Average", "Veteran", "Elite"};

// The cast to an unsigned index also covers negative values: they turn into huge numbers, fail the
// bound test and give the fallback text.
const char* blastName(staticmodel::RangedWeaponSpec::Blast blast)
{
  const auto index = static_cast<std::size_t>(blast);
  return index < std::size(BLAST_NAMES) ? BLAST_NAMES[index] : "[Unknown Blast]";
}

// The sign is tested before the cast, so a negative quality gets the fallback text instead of an
// index.
const char* qualityName(int32_t quality)
{
  return quality >= 0 && static_cast<std::size_t>(quality) < std::size(QUALITY_NAMES)
             ? QUALITY_NAMES[static_cast<std::size_t>(quality)]
             : "[Unknown TroopQuality]";
}

// The chance that a blast candidate this many hexes from the target is caught.
float blastChanceAt(int32_t distance)
{
  // Distances outside 1 to 3 give 0. That includes 0, so another unit standing in the target's own
  // hex is not caught.
  switch (distance)
  {
  case 1:
    return 0.5f;
  case 2:
    return 0.25f;
  case 3:
    return 0.15f;
  default:
    return 0.0f;
  }
}

// Puts the armour roll into words. m is the six-sided roll that exactly equals the armour, worked
// out by the caller as armour - strength + 6: lower rolls do nothing, m glances, higher rolls
// penetrate. Strength 10 against armour 8 gives m = 4, so the text reads "glancing hit on 4;
// penetrate on 5 or more". The bands must agree with the comparison in armouredDamage, which
// decides the real effect.
std::string armourRule(int32_t m)
{
  if (m <= 0)
  {
    return "all hits penetrate";
  }
  // No roll is below 1, so at m = 1 each die at least glances.
  if (m == 1)
  {
    return "glancing hit on 1; penetrate otherwise";
  }
  if (m <= 4)
  {
    return fmt::format("glancing hit on {}; penetrate on {} or more", m, m + 1);
  }
  if (m == 5)
  {
    return "glancing hit on 5; penetrate on 6";
  }
  if (m == 6)
  {
    return "glancing hit on 6";
  }
  // With m above 6 even a roll of 6 stays under the armour.
  return "hits will have no effect";
}

// Completes "hit on 3 or less". For 1 the addition is dropped, since no lower roll exists.
const char* orLess(int32_t number)
{
  return number == 1 ? "" : " or less";
}

} // namespace

// One attack resolved with dice: the state shared by its steps.
class ModernResolution
{
public:
  // Keeps references only, so the estimate, the store, the hit points and the die must outlive
  // this object. fire creates it on its stack for a single attack; the hit, destroy and suppress
  // tallies start at zero and are not reset between calls.
  ModernResolution(const ModernCombat& combat, state::EntityManager& store,
                   components::HitPointsComponent& hitPoints, scripting::EventManager& events, Die& die,
                   systems::ReplaySystem& replay)
      : combat_(combat), store_(store), hitPoints_(hitPoints), events_(events), die_(die), replay_(replay)
  {
  }

  // Public because fire writes the opening lines and the closing line itself, while the steps
  // below add theirs in between.
  EventReport report;
  // Strength points destroyed according to the dice. It may exceed the strength the defender had
  // left, and fire tests it only for being above 0; the real loss is measured from the hit points.
  int32_t destroyed = 0;
  bool suppressed = false;

  // Has to run before softDamage or armouredDamage, because both take their number of dice from
  // the hits counted here. closeAssault replaces the whole sequence and does not use those hits.
  void rollHits(bool& allMissed);
  void closeAssault(logic::CombatInfo& combatInfo, int32_t assaultValue);
  bool softDamage(bool& allMissed);
  bool armouredDamage(bool& allMissed);

private:
  uint32_t attacker() const { return combat_.attacker_; }
  uint32_t defender() const { return combat_.defender_; }
  void loseStrength(int32_t points)
  {
    // Strength is unsigned, so the subtraction is done in a signed 64-bit type and floored at 0.
    // Losing 3 points from 2 leaves 0 instead of wrapping round to a huge number.
    const auto current = static_cast<int64_t>(hitPoints_.current);
    hitPoints_.current = static_cast<uint32_t>(std::max<int64_t>(current - points, 0));
  }
  components::BuffComponent& buffsOfDefender();
  void suppress();
  void sufferAlreadySuppressed();

  const ModernCombat& combat_;
  state::EntityManager& store_;
  components::HitPointsComponent& hitPoints_;
  scripting::EventManager& events_;
  Die& die_;
  systems::ReplaySystem& replay_;
  int32_t hits_ = 0;
};

void ModernResolution::rollHits(bool& allMissed)
{
  // The clamp keeps both ends of the die open: a 1 hits however bad the ability, and a 10 misses
  // however good it is. An ability of 11 hits on 9 or less, one of -2 hits on 1.
  const int32_t hitOn = std::clamp(combat_.hitAbility_, 1, 9);
  EventReport::RollSet rolls(10);
  for (int32_t i = 0; i < combat_.attacks_; ++i)
  {
    const int roll = die_.rollD10();
    const bool hit = roll <= hitOn;
    hits_ += hit ? 1 : 0;
    rolls.addRoll(roll, hit ? "hit" : "miss");
  }
  // A first verdict. The damage steps set it back to false when a guaranteed hit or repeated
  // suppression costs strength although no die hit. With no attacks at all it is true.
  allMissed = hits_ == 0;
  // Shows the sum before clamping and leaves it out when the modifiers cancel. Base skill 4 with a
  // total of -1 reads "Hit ability=4-1=3".
  const std::string total =
      combat_.modifierTotal_ == 0
          ? std::string()
          : fmt::format("{:+}={}", combat_.modifierTotal_, combat_.baseSkill_ + combat_.modifierTotal_);
  const staticmodel::RangedWeaponSpec& weapon = *combat_.weapon_;
  report.addLine(fmt::format("Hit ability={}{}; hit on {}{}; rate of fire={}", combat_.baseSkill_, total,
                             hitOn, orLess(hitOn),
                             combat_.moved_ ? weapon.movingRateOfFire() : weapon.rateOfFire()));
  // The rolls belong to the line added last, so no other line may be added between the two calls.
  report.setLastLineRolls(rolls);
}

// Returns the defender's buffs, attaching an empty component first when there is none. Calling it
// can therefore change the store, which is why armouredDamage does its own lookup when it only
// wants to know.
components::BuffComponent& ModernResolution::buffsOfDefender()
{
  auto* buffs = logic::componentOf<components::BuffComponent>(store_, defender(), components::Buff);
  if (buffs == nullptr)
  {
    auto created = std::make_unique<components::BuffComponent>();
    // The raw pointer is taken before the move, since created is empty once ownership has passed
    // to the store.
    buffs = created.get();
    store_.addComponent(std::move(created), defender());
  }
  return *buffs;
}

void ModernResolution::suppress()
{
  // A defender whose zoc flag is off receives neither buff, and no event is raised.
  if (!hitPoints_.zoc)
  {
    return;
  }
  components::BuffComponent& buffs = buffsOfDefender();
  // Buff and event go together and only when the buff is new, so listeners hear nothing when a
  // suppressed unit is suppressed again.
  if (!buffs.hasBuff(BuffType::Suppressed))
  {
    buffs.addBuff(BuffType::Suppressed, 0);
    events_.raise(scripting::EventDataUUI(scripting::events::BuffAdded, defender(), attacker(),
                                          static_cast<int32_t>(BuffType::Suppressed)));
  }
  // The handlers of the first event may have changed the store; look the buffs up again.
  components::BuffComponent& again = buffsOfDefender();
  if (!again.hasBuff(BuffType::GoneToGround))
  {
    again.addBuff(BuffType::GoneToGround, 0);
    events_.raise(scripting::EventDataUUI(scripting::events::BuffAdded, defender(), attacker(),
                                          static_cast<int32_t>(BuffType::GoneToGround)));
  }
}

// Writes the explanation only. The callers take the strength point themselves.
void ModernResolution::sufferAlreadySuppressed()
{
  report.addLine("Suffering 1 strength loss: suppressed when already suppressed.");
}

void ModernResolution::closeAssault(logic::CombatInfo& combatInfo, int32_t assaultValue)
{
  const auto* quality =
      logic::componentOf<components::QualityComponent>(store_, attacker(), components::Quality);
  const int32_t q = quality != nullptr ? static_cast<int32_t>(quality->quality) : 2;
  // Better troops need less: quality 0 needs a 7, quality 2 a 5, quality 4 a 3. A 7 is out of
  // reach for a plain die, so quality 0 passes only with a 6 against an open-topped vehicle.
  const int32_t needed = 7 - q;
  const auto* defence =
      logic::componentOf<components::SpaceDefenceComponent>(store_, defender(), components::SpaceDefence);
  const int32_t bonus = defence->openTopped ? 1 : 0;
  report.addLine(fmt::format("Close assault: {}quality {}; pass skill test on {} or more",
                             bonus != 0 ? "+1 vs open-topped; " : "", qualityName(q), needed));
  const int skill = die_.rollD6();
  // The open-topped bonus is added to the roll and the target number stays as it is. Average
  // troops, who need 5, pass with a roll of 4 against an open-topped vehicle.
  const bool passed = skill + bonus >= needed;
  report.setLastLineModifiedRoll(6, bonus, skill, passed ? "pass" : "fail");
  // Up to three dice are rolled, each only if the one before succeeded. A failed skill test uses a
  // single die, so the number of dice drawn depends on the outcome.
  if (passed)
  {
    report.addLine(fmt::format("Attack succeeds on {} or less", assaultValue));
    const int attack = die_.rollD6();
    const bool succeeded = attack <= assaultValue;
    report.setLastLineRoll(6, attack, succeeded ? "succeed" : "fail");
    if (succeeded)
    {
      report.addLine("Destroy on 3 or more, suppress otherwise");
      const int damage = die_.rollD6();
      if (damage > 2)
      {
        report.setLastLineRoll(6, damage, "destroy");
        // Destruction here removes the entire remaining strength, not one point. The amount has to
        // be read before the strength is cleared.
        destroyed = static_cast<int32_t>(hitPoints_.current);
        hitPoints_.current = 0;
      }
      else
      {
        report.setLastLineRoll(6, damage, "suppress");
        suppressed = true;
        suppress();
      }
    }
  }
  // Assaulting a vehicle uses up the whole unit's fire, whatever the outcome.
  std::vector<logic::EntityRangedWeapon> weapons;
  combatInfo.collectRangedWeapons(attacker(), weapons);
  for (const logic::EntityRangedWeapon& weapon : weapons)
  {
    // Taken by reference, so the mark is written into the weapon component itself.
    for (components::WeaponLink& link : weapon.component->links)
    {
      link.fired = true;
    }
  }
}

// Turns the counted hits into strength loss: each hit may be saved, each unsaved hit rolls for
// effect, then the guaranteed hit and repeated suppression are applied. Returns true when the
// defender has no strength left.
bool ModernResolution::softDamage(bool& allMissed)
{
  int32_t unsaved = 0;
  const int32_t save = combat_.save_;
  if (hits_ > 0)
  {
    report.addLine(fmt::format("Save on {}{}", save, orLess(save)));
    EventReport::RollSet rolls(6);
    for (int32_t i = 0; i < hits_; ++i)
    {
      const int roll = die_.rollD6();
      // Low rolls save. With a save of 0 no die can save, and each hit goes through.
      unsaved += roll <= save ? 0 : 1;
      rolls.addRoll(roll, roll <= save ? "save" : "no save");
    }
    report.setLastLineRolls(rolls);
  }
  const int32_t strength = combat_.weaponStrength_;
  // Limits the destroy number to the faces of the die. Strength 4 destroys on 1 to 4, suppresses
  // on 5 and does nothing on 6. Strength 8 is limited to 6, so each unsaved hit destroys and none
  // suppresses; strength 0 can only suppress, on a 1.
  const int32_t g = std::clamp(strength, 0, 6);
  if (unsaved > 0)
  {
    report.addLine(fmt::format("Weapon strength={}{}; destroy on {}{}, suppress on {}", strength,
                               strength == g ? std::string() : fmt::format(", limited to {}", g), g,
                               orLess(g), g + 1));
    EventReport::RollSet rolls(6);
    for (int32_t i = 0; i < unsaved; ++i)
    {
      const int roll = die_.rollD6();
      if (roll <= g)
      {
        ++destroyed;
        rolls.addRoll(roll, "destroy");
      }
      else if (roll == g + 1)
      {
        suppressed = true;
        rolls.addRoll(roll, "suppress");
      }
      else
      {
        rolls.addRoll(roll, "no effect");
      }
    }
    report.setLastLineRolls(rolls);
  }
  // Applied after the dice, so it raises a result of nothing to one point and adds nothing to a
  // better one. It works even when each attack missed or was saved.
  if (combat_.guaranteedHit_)
  {
    destroyed = std::max(destroyed, 1);
    allMissed = false;
  }
  loseStrength(destroyed);
  // Leaves before any buff is touched, so a defender destroyed by the dice is not suppressed as
  // well.
  if (hitPoints_.current == 0)
  {
    return true;
  }
  if (!suppressed)
  {
    return false;
  }
  // Must be read before suppress() below, which would set the very buff being asked about.
  const bool alreadySuppressed = buffsOfDefender().hasBuff(BuffType::Suppressed);
  // A defender already under suppression loses one more point, on top of what the dice destroyed:
  // strength 4 with one point destroyed drops to 2. The replay record exempts a defender that this
  // same attacker suppressed.
  if (alreadySuppressed && !replay_.wasSuppressedBy(attacker(), defender()))
  {
    destroyed = std::max(destroyed, 1);
    allMissed = false;
    loseStrength(1);
    sufferAlreadySuppressed();
  }
  suppress();
  // Tested again because the extra point may have been the last one.
  return hitPoints_.current == 0;
}

// Armour rolls sort the hits into glances and penetrations, and each group then rolls against
// armour piercing. Unlike softDamage, all losses are gathered in destroyed first and taken from
// the strength in one step. Returns true when the defender has no strength left.
bool ModernResolution::armouredDamage(bool& allMissed)
{
  const int32_t strength = combat_.weaponStrength_;
  const int32_t armour = combat_.armour_;
  const int32_t ap = combat_.weapon_->armourPiercing();
  int32_t glances = 0;
  int32_t penetrations = 0;
  if (hits_ > 0)
  {
    report.addLine(fmt::format("Weapon strength={}; target's {} armour={}; {}", strength,
                               attackSectorName(combat_.attackSector_), armour,
                               armourRule(armour - strength + 6)));
    EventReport::RollSet rolls(6);
    for (int32_t i = 0; i < hits_; ++i)
    {
      const int roll = die_.rollD6();
      // A roll of 6 brings the full weapon strength to bear and each pip less takes one off.
      // Strength 10 with a roll of 4 gives 8, which glances off armour 8; a 5 penetrates it and a
      // 3 does nothing.
      const int32_t value = strength + roll - 6;
      if (value < armour)
      {
        rolls.addRoll(roll, "no effect");
      }
      else if (value == armour)
      {
        ++glances;
        rolls.addRoll(roll, "glance");
      }
      else
      {
        ++penetrations;
        rolls.addRoll(roll, "penetrate");
      }
    }
    report.setLastLineRolls(rolls);
  }
  if (glances + penetrations > 0)
  {
    report.addLine(fmt::format("Armour Piercing={}", ap));
  }
  // Glances are rolled before penetrations and neither group rolls when it is empty. Swapping the
  // blocks would give the same dice sequence a different result.
  if (glances > 0)
  {
    EventReport::RollSet rolls(6);
    for (int32_t i = 0; i < glances; ++i)
    {
      const int roll = die_.rollD6();
      // Keeps an earlier success, so one low roll among several glances is enough.
      suppressed = suppressed || roll <= ap;
      rolls.addRoll(roll, roll <= ap ? "suppress" : "no effect");
    }
    report.addLine(fmt::format("Glancing hits suppress on {} or less", ap));
    report.setLastLineRolls(rolls);
  }
  if (penetrations > 0)
  {
    EventReport::RollSet rolls(6);
    for (int32_t i = 0; i < penetrations; ++i)
    {
      const int roll = die_.rollD6();
      // A penetration that fails to destroy still suppresses. Armour piercing 2 destroys on 1 or 2
      // and suppresses on 3 to 6, while a glance at the same value suppresses on 1 or 2 and
      // otherwise does nothing.
      if (roll <= ap)
      {
        ++destroyed;
        rolls.addRoll(roll, "destroy");
      }
      else
      {
        suppressed = true;
        rolls.addRoll(roll, "suppress");
      }
    }
    report.addLine(fmt::format("Penetrating hits destroy on {} or less, suppress otherwise", ap));
    report.setLastLineRolls(rolls);
  }
  if (combat_.guaranteedHit_)
  {
    destroyed = std::max(destroyed, 1);
    allMissed = false;
  }
  const auto* buffs = logic::componentOf<components::BuffComponent>(store_, defender(), components::Buff);
  // Here repeated suppression costs a point only when nothing was destroyed, so it replaces an
  // empty result and does not add to a loss. A defender without a Buff component counts as not
  // suppressed.
  if (destroyed == 0 && suppressed && buffs != nullptr && buffs->hasBuff(BuffType::Suppressed) &&
      !replay_.wasSuppressedBy(attacker(), defender()))
  {
    destroyed = 1;
    allMissed = false;
    sufferAlreadySuppressed();
  }
  loseStrength(destroyed);
  // One volley can both destroy points and suppress, so the flag may be set on a defender that has
  // just been destroyed; only a survivor receives the buffs.
  if (hitPoints_.current > 0 && suppressed)
  {
    suppress();
  }
  return hitPoints_.current == 0;
}

bool ModernCombat::fire(uint32_t attacker, uint32_t inner, uint32_t defender, int32_t weaponIndex,
                        const staticmodel::World& world, state::EntityManager& entityManager,
                        const engine::Vector3F& impact, logic::CombatInfo& combatInfo,
                        logic::PositionInfo& positions, FireOutcome& outcome, scripting::EventManager& events,
                        bool blastVictim, std::vector<uint32_t>& blastVictims, const staticmodel::Mod& mod,
                        Die& die, systems::ReplaySystem& replay, logic::EntityInfo& entityInfo)
{
  // The estimate is made before any die is rolled and stays fixed for this attack. The dice use
  // its attacks, strength, save and armour, so the chances in the report describe the same
  // situation.
  const ModernCombat combat = fromPosition(attacker, inner, defender, weaponIndex, world, entityManager,
                                           combatInfo, positions, mod, nullptr, replay);
  // Set ahead of the early returns, so the caller gets it even when no attack takes place.
  outcome.notVisible = combat.notVisible_;
  const auto* component =
      logic::componentOf<components::RangedWeaponComponent>(entityManager, inner, components::RangedWeapon);
  if (component == nullptr)
  {
    logger_log(LOG_LEVEL_WARNING,
               "Entity %u (inner %u) was asked to do a ranged attack, but lacks ranged weapon com", attacker,
               inner);
    return false;
  }
  // Without the components or the weapon the construction has already said why; there is nothing
  // to roll for and no strength to change.
  if (!combat.valid_ || combat.weapon_ == nullptr)
  {
    if (combat.closeAssault_)
    {
      logger_log(LOG_LEVEL_WARNING, "Entity %u/%u lacks ranged weapon spec at index %d", attacker, inner,
                 weaponIndex);
    }
    return false;
  }
  auto& hitPoints =
      *logic::componentOf<components::HitPointsComponent>(entityManager, defender, components::HitPoints);
  // Kept from before the dice, so that the loss can be measured from the hit points whichever step
  // caused it.
  const uint32_t strengthBefore = hitPoints.current;
  const staticmodel::RangedWeaponSpec& weapon = *combat.weapon_;

  ModernResolution resolution(combat, entityManager, hitPoints, events, die, replay);
  EventReport& report = resolution.report;
  const std::string attackerName = entityInfo.displayName(attacker);
  // When the only weapon carries the unit's own name, naming it would repeat the attacker, so the
  // short sentence is used.
  if (combatInfo.rangedWeaponEntryCount(attacker) == 1 && attackerName == weapon.displayName())
  {
    report.addLine(fmt::format("{} attacks {}", attackerName, entityInfo.displayName(defender)));
  }
  else
  {
    report.addLine(fmt::format("{} attacks {} with {}", attackerName, entityInfo.displayName(defender),
                               weapon.displayName()));
  }

  const staticmodel::Hex* attackerHex = positions.hexOfEntity(attacker);
  const staticmodel::Hex* defenderHex = positions.hexOfEntity(defender);
  // Exactly one hex apart; sharing a hex does not count. Also false when either unit is off the
  // map, which lets the advance offer below use defenderHex without a further test.
  const bool adjacent =
      attackerHex != nullptr && defenderHex != nullptr && attackerHex->distanceTo(defenderHex) == 1;
  if (combat.closeAssault_)
  {
    resolution.closeAssault(combatInfo, component->assaultValue);
  }
  else
  {
    if (combat.guaranteedHit_)
    {
      report.addLine("guaranteed at least one hit");
    }
    if (weapon.blast() != staticmodel::RangedWeaponSpec::Blast::None)
    {
      report.addLine(fmt::format("{} Blast", blastName(weapon.blast())));
    }
    if (combat.fewerAttacks_ != 0)
    {
      report.addLine(fmt::format("{} fewer attacks due to shooting after moving", combat.fewerAttacks_));
    }
    if (!combat.modifiers_.empty())
    {
      std::string list;
      for (const Modifier& modifier : combat.modifiers_)
      {
        list += (list.empty() ? "" : ", ") +
                fmt::format("{} {:+}",
                            z2d::utils::camelToLowerWords(
                                modernRangedModifierName(static_cast<int32_t>(modifier.type))),
                            modifier.amount);
      }
      report.addLine("Hit modifiers: " + list);
    }
    // Hits come first because the damage step depends on their count. outcome.allMissed is passed
    // to both, and the damage step may overrule it.
    resolution.rollHits(outcome.allMissed);
    if (combat.targetArmoured_)
    {
      resolution.armouredDamage(outcome.allMissed);
    }
    else
    {
      resolution.softDamage(outcome.allMissed);
    }
    outcome.attackSector = combat.attackSector_;
  }
  // Both values are converted before subtracting because they are unsigned. A loss comes out
  // positive here, whereas the hit event for blast victims carries it as a negative change.
  outcome.strengthLost = static_cast<float>(strengthBefore) - static_cast<float>(hitPoints.current);

  // Destruction takes precedence over suppression. The word already applies when a single point
  // was lost, even if the defender fights on.
  const char* result = resolution.destroyed > 0 ? "destroyed"
                       : resolution.suppressed  ? " suppressed"
                                                : "no effect";
  // The stored value is a chance of survival, so it is inverted: 0.75 is shown as 25.0%.
  report.addLine(fmt::format("Chance to destroy {:.1f}%; chance to suppress {:.1f}%; outcome: {}",
                             (1.0f - combat.reportedSurvival_) * 100.0f, combat.suppressedChance_ * 100.0f,
                             result));
  events.publishReport(report);

  // Judged by the remaining strength, not by the dice: a defender of strength 5 that loses one
  // point is not destroyed.
  const bool destroyed = hitPoints.current == 0;
  const auto* mobility =
      logic::componentOf<components::MobilityComponent>(entityManager, attacker, components::Mobility);
  // This stands before the blast returns, so the attack on a blast victim can add the victim's hex
  // to the offer too, provided it is adjacent to the attacker and destroyed.
  if (destroyed && adjacent && mobility != nullptr && mobility->aac)
  {
    replay.setAdvanceOfferEntity(attacker);
    replay.addAdvanceOfferHex(defenderHex->getIndex());
  }

  const int32_t radius = staticmodel::blastRadiusInHexes(weapon.blast());
  const auto* allegiance =
      logic::componentOf<components::AllegianceComponent>(entityManager, attacker, components::Allegiance);
  // The blastVictim test ends the recursion after one level: a victim's own attack does not set
  // off another blast.
  if (blastVictim || radius == 0 || allegiance == nullptr || defenderHex == nullptr)
  {
    return destroyed;
  }
  // The candidates are gathered first: the victims' attacks add components while the blast goes on.
  const uint64_t needed = components::componentBit(components::Position) |
                          components::componentBit(components::Allegiance) |
                          components::componentBit(components::HitPoints);
  std::vector<std::pair<uint32_t, int32_t>> candidates;
  for (const auto& [id, defence] : entityManager.componentMap(components::SpaceDefence))
  {
    (void)defence;
    // The defender has already been attacked above. The component check also lets the later
    // lookups for a candidate be used without null tests.
    if (id == defender || !entityManager.hasAllComponents(id, needed))
    {
      continue;
    }
    const staticmodel::Hex* hex = positions.hexOfEntity(id);
    const auto* side =
        logic::componentOf<components::AllegianceComponent>(entityManager, id, components::Allegiance);
    // Units off the map and units on the attacker's own side are passed over, so a blast does not
    // harm friends.
    if (hex == nullptr || side->side == allegiance->side)
    {
      continue;
    }
    const int32_t distance = hex->distanceTo(defenderHex);
    if (distance <= radius)
    {
      candidates.emplace_back(id, distance);
    }
  }
  for (const auto& [victim, distance] : candidates)
  {
    // Each candidate uses one draw, caught or not, and a caught one then rolls its whole attack
    // from the same die. The order of candidates thus affects all later results. At distance 1 a
    // fraction of 0.49 catches the unit and 0.5 does not.
    if (!(static_cast<double>(blastChanceAt(distance)) > die.nextFraction()))
    {
      continue;
    }
    const auto* victimPosition =
        logic::componentOf<components::PositionComponent>(entityManager, victim, components::Position);
    // The blast strikes at the victim's own place on the map, at the height of the original
    // impact.
    const engine::Vector3F at(victimPosition->position.x, victimPosition->position.y, impact.z);
    // Signed, so that the difference taken after the attack can be negative. The component is
    // looked up afresh after the attack, which may have changed the store.
    const auto before = static_cast<int32_t>(
        logic::componentOf<components::HitPointsComponent>(entityManager, victim, components::HitPoints)
            ->current);
    // A separate outcome for each victim keeps the caller's result about the original defender.
    FireOutcome victimOutcome;
    fire(attacker, inner, victim, weaponIndex, world, entityManager, at, combatInfo, positions, victimOutcome,
         events, true, blastVictims, mod, die, replay, entityInfo);
    // Recorded whether or not the victim lost strength, so the list holds the units caught and not
    // just the units harmed.
    blastVictims.push_back(victim);
    const auto after = static_cast<int32_t>(
        logic::componentOf<components::HitPointsComponent>(entityManager, victim, components::HitPoints)
            ->current);
    events.raise(scripting::EventDataHit(
        attacker, victim, weapon.name(), 0, static_cast<uint32_t>(combat.attackSector_),
        victimOutcome.notVisible ? 1u : 0u, at.x, at.y, at.z, 1, after - before));
  }
  // Tells the fate of the original defender only. Blast victims are reported through the list and
  // the events.
  return destroyed;
}

} // namespace gamerules
