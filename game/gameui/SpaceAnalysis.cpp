/*
 * Turns a combat estimate into a short block of text, with one builder for ranged fire and one for
 * close combat. Both first check that the two units can be named, then collect lines in a vector,
 * add damage lines where hit points are known, and join the result. The ranged builder pools the
 * estimate with the other shots of its fire group, while the close one reads the two blocks of a
 * single estimate. Both hold references handed in at construction, so those objects must outlive
 * them.
 */
#include "game/gameui/SpaceAnalysis.h"

#include "game/components/HitPointsComponent.h"
#include "game/gamerules/SpaceCloseCombat.h"
#include "game/gamerules/SpaceCombat.h"
#include "game/logic/EntityInfo.h"
#include "game/orders/UnitState.h"
#include "game/state/EntityManager.h"
#include "game/staticmodel/CloseWeaponSpec.h"
#include "game/staticmodel/RangedWeaponSpec.h"
#include "game/utils/Strings.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

namespace gameui
{

namespace
{

// The order type of a charge: a defender whose tree carries charges fights back.
constexpr int32_t kChargeOrder = 4;

const components::HitPointsComponent* hitPointsOf(const state::EntityManager& entities, uint32_t id)
{
  return static_cast<const components::HitPointsComponent*>(entities.getComponent(id, components::HitPoints));
}

// Tests for the presence of a Selectable component alone; no name string is read here.
bool named(const state::EntityManager& entities, uint32_t id)
{
  return entities.getComponent(id, components::Selectable) != nullptr;
}

// "Destroyed" when the damage takes every current point, else "<n>% Damaged" of the larger of the
// current and full points (rounded half to even).
std::string damageText(const std::string& who, float damage, const components::HitPointsComponent& points)
{
  const auto current = static_cast<float>(points.current);
  if (damage >= current)
  {
    return who + " Destroyed";
  }
  // Damage is below the current points here, so a non-negative damage means the divisor is above
  // zero. With 3 damage on a unit at 8 of 10 points the result is 30, as the full 10 is the larger
  // base.
  const float percent = std::nearbyint(damage / std::max(current, static_cast<float>(points.full)) * 100.0f);
  return fmt::format("{} {}% Damaged", who, percent);
}

std::string joined(const std::vector<std::string>& lines)
{
  return z2d::utils::joinStrings(lines, "\n", 0, lines.size());
}

} // namespace

SpaceRangedAnalysis::SpaceRangedAnalysis(state::EntityManager& entities, logic::EntityInfo& entityInfo,
                                         logic::CombatInfo& combatInfo, logic::PositionInfo& positions,
                                         const staticmodel::Mod& mod)
    : mod_(mod), entityInfo_(entityInfo), combatInfo_(combatInfo), positions_(positions), entities_(entities)
{
}

std::string SpaceRangedAnalysis::describe(const gamerules::SpaceCombat& estimate,
                                          const staticmodel::World& world) const
{
  const uint32_t attacker = estimate.attacker();
  const uint32_t target = estimate.defender();
  if (!named(entities_, attacker) || !named(entities_, target))
  {
    return {};
  }
  std::vector<std::unique_ptr<gamerules::SpaceCombat>> others;
  // The vector owns the group's other combats and must live as long as the raw pointers taken from
  // it below. The estimate itself goes first, so its weapon leads the list.
  estimate.collectFireGroupCombats(others, entities_, world, combatInfo_, positions_, mod_);
  std::vector<const gamerules::SpaceCombat*> shots{&estimate};
  for (const auto& other : others)
  {
    shots.push_back(other.get());
  }
  std::vector<std::string> weapons;
  float damage = 0.0f;
  for (const gamerules::SpaceCombat* shot : shots)
  {
    weapons.push_back(shot->weapon() != nullptr ? shot->weapon()->displayName() : std::string());
    // Damage is summed over the whole group, so the outcome line speaks for all the listed weapons
    // together.
    damage += shot->result();
  }
  const char* arc = estimate.attackSector() == gamerules::AttackSector::Flank  ? "SA"
                    : estimate.attackSector() == gamerules::AttackSector::Rear ? "RA"
                                                                               : "FA";
  // A cover save of 6 or lower counts as cover. A flank shot at a target with a save of 5 ends in
  // "(SA, Cover)", and with a save of 7 in "(SA)".
  std::vector<std::string> lines{
      entityInfo_.fullDisplayName(attacker),
      "Shooting with " + z2d::utils::joinStrings(weapons, ", ", 0, weapons.size()),
      "vs.",
      fmt::format("{} ({}{})", entityInfo_.fullDisplayName(target), arc,
                  estimate.coverSave() <= 6 ? ", Cover" : ""),
  };
  // Without hit points on the target both the heading and the outcome are left out; the
  // close-combat text keeps its heading in that case.
  if (const components::HitPointsComponent* points = hitPointsOf(entities_, target))
  {
    lines.emplace_back("Probable Outcome:");
    lines.push_back(damageText("Target", damage, *points));
  }
  return joined(lines);
}

SpaceCloseAnalysis::SpaceCloseAnalysis(state::EntityManager& entities, logic::EntityInfo& entityInfo)
    : entities_(entities), entityInfo_(entityInfo)
{
}

std::string SpaceCloseAnalysis::describe(const gamerules::SpaceCloseCombat& estimate) const
{
  const gamerules::SpaceCloseCombat::AttackBlock& attack = estimate.attackerBlock();
  const gamerules::SpaceCloseCombat::AttackBlock& defence = estimate.defenderBlock();
  const uint32_t attacker = attack.striker;
  const uint32_t defender = defence.striker;
  if (!named(entities_, attacker) || !named(entities_, defender))
  {
    return {};
  }
  const auto weaponName = [](const gamerules::SpaceCloseCombat::AttackBlock& block)
  { return block.weapon != nullptr ? block.weapon->displayName() : std::string("close combat weapon"); };
  std::vector<std::string> lines{
      entityInfo_.fullDisplayName(attacker),
      "Attacking with " + weaponName(attack),
      "vs.",
      entityInfo_.fullDisplayName(defender),
  };
  // Decides two things: whether the defender's weapon is named, and whether the attacker's damage
  // is reported even when it is zero.
  const bool fightsBack = orders::treeHandlesOrder(entities_, defender, kChargeOrder);
  if (fightsBack)
  {
    lines.push_back("Fighting back with " + weaponName(defence));
  }
  lines.emplace_back("Probable Outcome:");
  if (const components::HitPointsComponent* points = hitPointsOf(entities_, defender))
  {
    lines.push_back(damageText("Defender", attack.expectedLosses, *points));
  }
  const components::HitPointsComponent* attackerPoints = hitPointsOf(entities_, attacker);
  // A defender that does not fight back can still carry expected losses for the attacker. The tiny
  // threshold stops a rounding remainder from adding an "Attacker 0% Damaged" line in that case.
  if (attackerPoints != nullptr && (fightsBack || defence.expectedLosses > 1.1920929e-7f))
  {
    lines.push_back(damageText("Attacker", defence.expectedLosses, *attackerPoints));
  }
  return joined(lines);
}

} // namespace gameui
