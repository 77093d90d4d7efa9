/*
 * Both estimates follow one path: modelFor looks at the defender's components, a switch builds the
 * matching combat object, and its result is returned while a second figure goes out through
 * secondary. That figure depends on the model: the chance of no effect for the space model, the
 * survival chance for the fire-team model, and a constant 1 for the other two. The order and
 * computer-player versions differ in the flag they pass to modelFor and in the hypothetical inputs
 * they hand on. A new model therefore needs a row in modelFor and a case in both switches.
 */
#include "game/gamerules/CombatFactory.h"

#include "game/components/ComponentType.h"
#include "game/core/log/Logger.h"
#include "game/gamerules/ModernCombat.h"
#include "game/gamerules/NapoleonicCombat.h"
#include "game/gamerules/SpaceCombat.h"
#include "game/gamerules/TankCombat.h"
#include "game/logic/PositionInfo.h"
#include "game/state/EntityManager.h"
#include "game/staticmodel/Mod.h"

namespace gamerules
{

// Keeps references only, so everything passed in must outlive the factory.
CombatFactory::CombatFactory(const staticmodel::Mod& mod, state::EntityManager& entityManager,
                             logic::EntityInfo& entityInfo, logic::PositionInfo& positions,
                             logic::CombatInfo& combatInfo)
    : mod_(mod), entityManager_(entityManager), entityInfo_(entityInfo), positions_(positions),
      combatInfo_(combatInfo)
{
}

RangedModel CombatFactory::modelFor(uint32_t defender, bool forAI) const
{
  // The rows are tried in this order; the first that matches decides.
  if (entityManager_.hasAllComponents(defender, components::componentBit(components::TankDefence)))
  {
    return RangedModel::Tank;
  }
  // A defender with AncientDefence but neither TankDefence nor NapoleonicDefence gets the
  // Napoleonic model for orders; for the computer player it drops through to the space test.
  const uint64_t napoleonic = forAI ? components::componentBit(components::NapoleonicDefence)
                                    : components::componentBit(components::NapoleonicDefence) |
                                          components::componentBit(components::AncientDefence);
  // One matching bit is enough; asking for all of them would demand both defence components when
  // the mask holds two.
  if (entityManager_.hasAnyComponent(defender, napoleonic))
  {
    return RangedModel::Napoleonic;
  }
  if (!entityManager_.hasAllComponents(defender, components::componentBit(components::SpaceDefence)))
  {
    return RangedModel::None;
  }
  // The mod's fire-team setting matters only here, for defenders with SpaceDefence that matched no
  // earlier row.
  return mod_.fireTeamCombat() ? RangedModel::FireTeam : RangedModel::Space;
}

double CombatFactory::estimateRangedAttack(uint32_t attacker, uint32_t inner, uint32_t defender,
                                           const staticmodel::World& world,
                                           const staticmodel::RangedWeaponSpec* weapon, int32_t weaponIndex,
                                           float& secondary, systems::ReplaySystem& replay) const
{
  switch (modelFor(defender, false))
  {
  case RangedModel::Space:
  {
    const SpaceCombat combat(attacker, inner, defender, weaponIndex, world, entityManager_, combatInfo_,
                             positions_, mod_);
    secondary = combat.chanceOfNoEffect();
    return combat.result();
  }
  case RangedModel::Tank:
  {
    // Only the tank case dereferences the weapon, so only it has to turn null away. This return
    // leaves secondary unwritten, although a model was chosen.
    if (weapon == nullptr)
    {
      logger_log(LOG_LEVEL_WARNING, "No weapon given for entity %u attacking %u", attacker, defender);
      return 0.0;
    }
    const TankCombat combat(attacker, defender, *weapon, world, entityManager_, mod_.tankModifiers(),
                            combatInfo_, positions_);
    secondary = 1.0f;
    return combat.result();
  }
  case RangedModel::Napoleonic:
  {
    const NapoleonicCombat combat = NapoleonicCombat::fromPositions(
        attacker, defender, weapon, entityManager_, mod_, combatInfo_, positions_);
    secondary = 1.0f;
    return combat.result();
  }
  case RangedModel::FireTeam:
  {
    // The null argument is the place where the computer player's version passes its own weapon
    // component.
    const ModernCombat combat =
        ModernCombat::fromPosition(attacker, inner, defender, weaponIndex, world, entityManager_, combatInfo_,
                                   positions_, mod_, nullptr, replay);
    secondary = combat.survivalChance();
    return combat.result();
  }
  // None ends here with secondary untouched, so a caller that reads it must set it beforehand.
  default:
    return 0.0;
  }
}

double CombatFactory::estimateRangedAttackForAI(uint32_t attacker, uint32_t inner, uint32_t defender,
                                                const staticmodel::Hex* firingHex,
                                                const staticmodel::World& world,
                                                const staticmodel::RangedWeaponSpec* weapon,
                                                int32_t weaponIndex, int32_t formation,
                                                const components::RangedWeaponComponent* weaponComponent,
                                                const components::Blueprint* attackerVariant,
                                                const components::Blueprint::ComponentMap* defenderComponents,
                                                float& secondary, systems::ReplaySystem& replay) const
{
  // The model follows the components the defender has now, even when defenderComponents describes
  // a different set; that map reaches the tank model alone.
  switch (modelFor(defender, true))
  {
  case RangedModel::Space:
  {
    // Takes the firing hex and the weapon component; formation, attackerVariant and
    // defenderComponents play no part in this case.
    const SpaceCombat combat(attacker, inner, defender, weaponIndex, world, entityManager_, firingHex,
                             combatInfo_, positions_, mod_, weaponComponent);
    secondary = combat.chanceOfNoEffect();
    return combat.result();
  }
  case RangedModel::Tank:
  {
    if (weapon == nullptr)
    {
      logger_log(LOG_LEVEL_WARNING, "No weapon given for entity %u attacking %u", attacker, defender);
      return 0.0;
    }
    // The weapon specification is used as given, and weaponComponent and weaponIndex are ignored.
    const TankCombat combat(attacker, defender, *weapon, world, entityManager_, firingHex,
                            mod_.tankModifiers(), combatInfo_, positions_, attackerVariant,
                            defenderComponents);
    secondary = 1.0f;
    return combat.result();
  }
  case RangedModel::Napoleonic:
  {
    // A hypothetical formation: the move-and-shoot factor does not apply.
    const NapoleonicCombat combat(attacker, defender, weapon, entityManager_, firingHex,
                                  positions_.hexOfEntity(defender), mod_, combatInfo_, positions_,
                                  FormationChoice{formation, true});
    secondary = 1.0f;
    return combat.result();
  }
  case RangedModel::FireTeam:
  {
    // The fire-team model measures from the attacker's present hex even for a hypothetical attack.
    const ModernCombat combat =
        ModernCombat::fromPosition(attacker, inner, defender, weaponIndex, world, entityManager_, combatInfo_,
                                   positions_, mod_, weaponComponent, replay);
    secondary = combat.survivalChance();
    return combat.result();
  }
  // Defenders with only AncientDefence also end here, so their estimate is 0.
  default:
    return 0.0;
  }
}

} // namespace gamerules
