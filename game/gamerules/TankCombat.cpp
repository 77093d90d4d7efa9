/*
 * Works out what a ranged attack does to a defender with a TankDefence, first as an expected
 * strength loss and then, when the attack is really made, as a rolled loss. Both constructors run
 * compute, which gathers range, shots, armour side, cover and quality modifiers into the object's
 * fields and ends in computeLosses, which turns them into a loss per shot and an expected loss.
 * resolveTankAttack builds such an object, rolls each shot against the loss per shot and is the
 * one place here that writes hit points.
 */
#include "game/gamerules/TankCombat.h"

#include "game/components/CoverComponent.h"
#include "game/components/FacingComponent.h"
#include "game/components/HitPointsComponent.h"
#include "game/components/MobilityComponent.h"
#include "game/components/QualityComponent.h"
#include "game/components/RangedWeaponComponent.h"
#include "game/components/TankDefenceComponent.h"
#include "game/core/log/Logger.h"
#include "game/gamerules/LineOfSight.h"
#include "game/gamerules/LossSmoothing.h"
#include "game/gamerules/base/Die.h"
#include "game/gamerules/base/HexFacing.h"
#include "game/gamerules/base/HexGrid.h"
#include "game/logic/CombatInfo.h"
#include "game/logic/ComponentLookup.h"
#include "game/logic/PositionInfo.h"
#include "game/staticmodel/Hex.h"
#include "game/staticmodel/ModifierTables.h"
#include "game/staticmodel/RangedWeaponSpec.h"
#include "game/staticmodel/TerrainTypes.h"
#include "game/staticmodel/World.h"

#include <algorithm>
#include <cmath>

namespace gamerules
{

namespace
{

using ModifierType = staticmodel::TankModifierType;

constexpr float RIGHT_ANGLE = 1.5707963267948966f;

float amountOf(const TankCombat::ModifierList& modifiers)
{
  float sum = 0.0f;
  for (const staticmodel::TankModifier* modifier : modifiers)
  {
    sum += modifier->amount();
  }
  return sum;
}

// The larger of the terrain's cover and that of every Cover entity in the hex, hard cover against an
// armoured target and soft cover otherwise.
int32_t coverLevel(const staticmodel::Hex& hex, bool armoured, const state::EntityManager& entityManager,
                   logic::PositionInfo& positions)
{
  // Stays 0 when neither terrain nor an entity gives cover. Levels do not add up: two sources of
  // level 1 still give 1.
  int32_t level = 0;
  if (const staticmodel::SecondaryHexTerrainSpec* secondary = hex.getSecondaryTerrain())
  {
    level = static_cast<int32_t>(armoured ? secondary->hardCover() : secondary->softCover());
  }
  std::vector<uint32_t> coverEntities;
  positions.entitiesInHex(hex.getIndex(), components::componentBit(components::Cover), coverEntities);
  for (uint32_t id : coverEntities)
  {
    const auto* cover = logic::componentOf<components::CoverComponent>(entityManager, id, components::Cover);
    level = std::max(level, static_cast<int32_t>(armoured ? cover->hardCover : cover->softCover));
  }
  return level;
}

} // namespace

// Either optional pointer marks the attack as hypothetical, so compute leaves out the tests for
// movement. Of the two, only defenderComponents is passed on.
TankCombat::TankCombat(uint32_t attacker, uint32_t defender, const staticmodel::RangedWeaponSpec& weapon,
                       const staticmodel::World& world, state::EntityManager& entityManager,
                       const staticmodel::Hex* firingHex, const staticmodel::TankModifierTable& modifiers,
                       logic::CombatInfo& combatInfo, logic::PositionInfo& positions,
                       const components::Blueprint* attackerVariant,
                       const components::Blueprint::ComponentMap* defenderComponents)
    : weapon_(weapon)
{
  compute(attacker, defender, world, entityManager, firingHex, modifiers, combatInfo, positions,
          attackerVariant != nullptr || defenderComponents != nullptr, defenderComponents);
}

// The firing hex is the attacker's present hex, so here only the Mobility state can make the
// attacker count as moved.
TankCombat::TankCombat(uint32_t attacker, uint32_t defender, const staticmodel::RangedWeaponSpec& weapon,
                       const staticmodel::World& world, state::EntityManager& entityManager,
                       const staticmodel::TankModifierTable& modifiers, logic::CombatInfo& combatInfo,
                       logic::PositionInfo& positions)
    : weapon_(weapon)
{
  compute(attacker, defender, world, entityManager, positions.hexOfEntity(attacker), modifiers, combatInfo,
          positions, false, nullptr);
}

// The order matters: range comes before the attack value, the armoured flag before table, cover
// and guaranteed range, and computeLosses last because it reads all the results. An early return
// logs a warning and never reaches computeLosses.
void TankCombat::compute(uint32_t attacker, uint32_t defender, const staticmodel::World& world,
                         state::EntityManager& entityManager, const staticmodel::Hex* firingHex,
                         const staticmodel::TankModifierTable& modifiers, logic::CombatInfo& combatInfo,
                         logic::PositionInfo& positions, bool hypothetical,
                         const components::Blueprint::ComponentMap* defenderComponents)
{
  // HitPoints is required because the attacker's strength becomes its number of shots further
  // down, where the component is read without a null test.
  if (!entityManager.hasAllComponents(attacker, components::componentBit(components::Position) |
                                                    components::componentBit(components::HitPoints)))
  {
    logger_log(LOG_LEVEL_WARNING, "Entity %u lacks necessary components for attack", attacker);
    return;
  }
  if (!entityManager.hasAllComponents(defender, components::componentBit(components::Position) |
                                                    components::componentBit(components::TankDefence)))
  {
    logger_log(LOG_LEVEL_WARNING, "Entity %u lacks necessary components for defence", defender);
    return;
  }
  const staticmodel::Hex* defenderHex = positions.hexOfEntity(defender);
  if (defenderHex == nullptr)
  {
    // Range, cover and line of sight are all measured to the defender's hex.
    logger_log(LOG_LEVEL_WARNING, "No ranged combat: %u attacking %u, the defender is off the map", attacker,
               defender);
    return;
  }
  const components::TankDefenceComponent* defence =
      logic::componentOf<components::TankDefenceComponent>(entityManager, defender, components::TankDefence);
  // A TankDefence in the supplied map replaces the defender's own for armour, armoured flag and
  // tookRangedFire. Without one in the map, the defender's own component stays in use.
  if (defenderComponents != nullptr)
  {
    const auto found = defenderComponents->find(components::TankDefence);
    if (found != defenderComponents->end() && found->second != nullptr)
    {
      defence = static_cast<const components::TankDefenceComponent*>(found->second.get());
    }
  }
  const staticmodel::Hex* attackerHex = positions.hexOfEntity(attacker);

  // Having moved costs the guaranteed hit. It stays false for a hypothetical attack and for an
  // attacker without Mobility.
  bool moved = false;
  const auto* mobility =
      logic::componentOf<components::MobilityComponent>(entityManager, attacker, components::Mobility);
  if (mobility != nullptr && !hypothetical)
  {
    if (mobility->movedThisTurn != components::MovedThisTurn::No)
    {
      moved = true;
      std::vector<logic::EntityRangedWeapon> carried;
      combatInfo.collectRangedWeapons(attacker, carried);
      for (const logic::EntityRangedWeapon& entry : carried)
      {
        const std::vector<components::WeaponLink>& links = entry.component->links;
        // The carried weapon is matched by the name of its first link's spec. If several entries
        // match, the last one sets the multiplier; if none does, the fire rate factor is left as
        // it was.
        if (!links.empty() && links.front().spec != nullptr && links.front().spec->name() == weapon_.name())
        {
          fireRateFactor_ = links.front().moveAndShootMultiplier;
        }
      }
    }
    else
    {
      // The unit has not moved yet, but firing from another hex means it would have to, so it
      // loses the guaranteed hit. The fire rate factor is not touched in this case.
      moved = attackerHex != firingHex;
    }
  }

  float fireFactor = 1.0f;
  if (attackerHex == nullptr)
  {
    // Fire from off the map is called in without sight of the target.
    indirect_ = true;
    fireFactor = 0.5f;
  }
  else if (weapon_.indirectFire() == staticmodel::RangedWeaponSpec::IndirectFire::OverEverything)
  {
    // Only a weapon that can fire over everything gets this trace: a blocked line turns its attack
    // into indirect fire at half the shots instead of ruling it out.
    StandardLineOfSightRule sight(world, entityManager, positions, false);
    indirect_ = !world.gridGeometry().traceLineOfSight(attackerHex->getIndex(), defenderHex->getIndex(),
                                                       attackerHex->getElevation(),
                                                       defenderHex->getElevation(), sight);
    fireFactor = indirect_ ? 0.5f : 1.0f;
  }

  if (weapon_.isAirBomb())
  {
    range_ = 1;
  }
  else if (firingHex != nullptr)
  {
    range_ = firingHex->distanceTo(defenderHex);
  }
  else
  {
    // With no firing hex the weapon's reach stands in for the range, capped at 3: a reach of 2
    // gives 2, a reach of 8 gives 3.
    range_ = std::min(weapon_.maximumRange(), 3);
  }

  armouredTarget_ = defence->armoured;
  const staticmodel::RangeEffectTable* table = weapon_.defaultAttack();
  // A weapon without a default attack table gets an attack value of 0, which computeLosses turns
  // into no loss per shot.
  attackValue_ = table != nullptr ? table->effectAtRange(range_, armouredTarget_) : 0.0f;

  attackerStrength_ = static_cast<int32_t>(
      logic::componentOf<components::HitPointsComponent>(entityManager, attacker, components::HitPoints)
          ->current);
  // Rounding up keeps at least one shot for any positive product: strength 5 at half fire gives
  // 2.5 and so 3 shots, strength 1 at half fire still gives 1.
  shots_ =
      static_cast<int32_t>(std::ceil(fireFactor * fireRateFactor_ * static_cast<float>(attackerStrength_)));

  const auto* facing =
      logic::componentOf<components::FacingComponent>(entityManager, defender, components::Facing);
  // The flank counts only against a defender that has already taken ranged fire, and only for
  // direct fire from a known hex. Air bombs and indirect fire always meet the front armour.
  if (defence->tookRangedFire && combatInfo.isAffectedByRangedFlankAttacks(defender) &&
      !weapon_.isAirBomb() && firingHex != nullptr && !indirect_ && facing != nullptr)
  {
    engine::Vector2F towardsFirer;
    engine::Vector2F::difference(firingHex->getPosition(), positions.planarPositionOf(defender),
                                 towardsFirer);
    // The angle lies between the defender's facing and the direction to the firer. Exactly a right
    // angle still counts as the front.
    if (angleBetween(towardsFirer.unitCopy(), facing->direction) > RIGHT_ANGLE)
    {
      flank_ = 1;
    }
  }
  armour_ = flank_ == 1 ? defence->flankArmour : defence->frontArmour;

  const int32_t cover = coverLevel(*defenderHex, armouredTarget_, entityManager, positions);
  // Level 0, or any level other than 1 and 2, adds no modifier.
  if (cover == 1)
  {
    defenceModifiers_.push_back(&modifiers.entry(static_cast<int32_t>(ModifierType::PartialCover)));
  }
  else if (cover == 2)
  {
    defenceModifiers_.push_back(&modifiers.entry(static_cast<int32_t>(ModifierType::FullCover)));
  }

  if (const auto* quality =
          logic::componentOf<components::QualityComponent>(entityManager, attacker, components::Quality))
  {
    // The lists hold pointers to the table's entries, so those entries must live as long as the
    // lists are read.
    const auto add = [&](ModifierType type)
    { attackModifiers_.push_back(&modifiers.entry(static_cast<int32_t>(type))); };
    switch (quality->quality)
    {
    case components::TroopQuality::Levy:
      add(ModifierType::Levy);
      break;
    case components::TroopQuality::Raw:
      add(ModifierType::Raw);
      break;
    case components::TroopQuality::Veteran:
      add(ModifierType::Veteran);
      break;
    case components::TroopQuality::Elite:
      add(ModifierType::Elite);
      break;
    default:
      break;
    }
  }

  // Without a table the guaranteed range is 0, which a target one hex or more away never meets.
  const int32_t guaranteedRange = table == nullptr ? 0
                                                   : (armouredTarget_ ? table->guaranteedHitRangeVsArmoured()
                                                                      : table->guaranteedHitRange());
  guaranteed_ = !moved && range_ <= guaranteedRange;
  computeLosses();
}

// Scales the modified attack by two thirds, divides it by the modified armour and maps the ratio
// to a loss per shot. Attack 6 becomes 4: against armour 2 the ratio is 2 and the loss 0.35 * 2 +
// 0.15 = 0.85; against armour 8 the ratio is 0.5 and the loss 0.748 - 0.465 = 0.283.
void TankCombat::computeLosses()
{
  const float attack = attackValue_ + amountOf(attackModifiers_) * attackValue_;
  modifiedAttack_ = static_cast<float>(static_cast<double>(attack) * 0.6666667);
  modifiedArmour_ = armour_ + amountOf(defenceModifiers_) * armour_;
  // Stays -1 when there is no attack left to compare with the armour.
  ratio_ = -1.0f;
  if (modifiedAttack_ <= 0.0f)
  {
    lossPerShot_ = 0.0f;
  }
  else
  {
    // The divisor is at least 1, so armour of zero or less cannot cause a division by zero or a
    // negative ratio.
    ratio_ = modifiedAttack_ / std::max(modifiedArmour_, 1.0f);
    float p = ratio_ > 1.0f ? 0.35f * ratio_ + 0.15f : 0.748f - 0.2325f / ratio_;
    // Against no armour each shot costs at least one strength point: a modified attack of 2 gives
    // 0.85 from the formula and is raised to 1.
    if (modifiedArmour_ <= 0.0f && p < 1.0f)
    {
      p = 1.0f;
    }
    // The floor takes effect below a ratio of about a third, where the formula drops under 0.05
    // and then below zero. There is no upper limit: a ratio of 4 gives 1.55 per shot.
    lossPerShot_ = std::max(p, 0.05f);
  }
  expectedLoss_ = 0.0f;
  for (int32_t shot = 0; shot < shots_; ++shot)
  {
    expectedLoss_ += lossPerShot_;
  }
  if (guaranteed_)
  {
    // Two shots at 0.283 expect 0.566, which a guaranteed hit raises to 1.
    expectedLoss_ = std::max(expectedLoss_, 1.0f);
  }
}

// Answers whether the defender's strength has reached 0. The die is drawn in a fixed order, first
// for the shots and then for the smoothing, so changing the number or order of draws changes the
// results that follow from the same die.
bool resolveTankAttack(uint32_t attacker, uint32_t defender, const staticmodel::RangedWeaponSpec& weapon,
                       const staticmodel::World& world, state::EntityManager& entityManager,
                       const staticmodel::TankModifierTable& modifiers, logic::CombatInfo& combatInfo,
                       logic::PositionInfo& positions, Die& die, int32_t& flank, bool& indirect)
{
  auto* hitPoints =
      logic::componentOf<components::HitPointsComponent>(entityManager, defender, components::HitPoints);
  if (hitPoints == nullptr)
  {
    logger_log(LOG_LEVEL_WARNING, "Entity %u has no strength to lose to a ranged attack", defender);
    // The outputs are set on this path too, so the caller can read them after a false answer.
    flank = 0;
    indirect = false;
    return false;
  }
  const TankCombat combat(attacker, defender, weapon, world, entityManager, modifiers, combatInfo, positions);
  flank = combat.flank();
  indirect = combat.isIndirect();

  // Each shot takes the whole part for certain and one more with the chance of the fraction: at
  // 1.55 a shot costs 1, or 2 when the draw is below 0.55. A zero fraction uses no draw.
  const float perShot = combat.lossPerShot();
  const float whole = std::floor(perShot);
  const float fraction = perShot - whole;
  int64_t total = 0;
  for (int32_t shot = 0; shot < combat.shots(); ++shot)
  {
    total += static_cast<int64_t>(whole);
    if (fraction > 0.0f && fraction > static_cast<float>(die.nextFraction()))
    {
      ++total;
    }
  }
  if (!lossSmoothingDisabled(entityManager))
  {
    // Smoothing pulls the rolled total halfway to the expected loss. With 2.55 expected and 1
    // rolled the mean is 1.775, so the total becomes 2 when the draw is below 0.775 and 1
    // otherwise.
    const float mean = (combat.result() + static_cast<float>(total)) * 0.5f;
    const float meanWhole = std::floor(mean);
    total =
        static_cast<int64_t>(meanWhole) + (mean - meanWhole > static_cast<float>(die.nextFraction()) ? 1 : 0);
    if (combat.isGuaranteed())
    {
      // The expected loss is at least 1 here, but a rolled 0 can bring the mean down to 0.5, which
      // may round to 0; this keeps the promised point of loss.
      total = std::max<int64_t>(total, 1);
    }
  }
  // Signed arithmetic lets the difference go below zero instead of wrapping round: strength 3 less
  // 5 gives -2, which is stored as 0 and reported as destroyed.
  const int64_t remaining = static_cast<int64_t>(hitPoints->current) - total;
  hitPoints->current = static_cast<uint32_t>(std::max<int64_t>(remaining, 0));
  return remaining <= 0;
}

} // namespace gamerules
