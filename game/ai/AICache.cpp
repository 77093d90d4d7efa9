/*
 * Remembers, for one side, where its enemies stand and which free hexes border them, and uses that
 * to score ranged attacks from a given hex. A completed action empties the collections and marks
 * them stale; the next read rebuilds them in one pass over the entities with hit points. The
 * getters and the scoring all go through the same refresh, so they share one picture of the board
 * between two actions.
 */
#include "game/ai/AICache.h"

#include "game/components/AllegianceComponent.h"
#include "game/components/RangedWeaponComponent.h"
#include "game/components/SideComponent.h"
#include "game/components/VisionComponent.h"
#include "game/gamerules/CombatFactory.h"
#include "game/gamerules/LineOfSight.h"
#include "game/gamerules/base/HexGrid.h"
#include "game/logic/CombatInfo.h"
#include "game/logic/PositionInfo.h"
#include "game/scripting/EventData.h"
#include "game/scripting/EventManager.h"
#include "game/state/EntityManager.h"
#include "game/staticmodel/Hex.h"
#include "game/staticmodel/RangedWeaponSpec.h"
#include "game/staticmodel/World.h"

#include <algorithm>
#include <optional>
#include <vector>

namespace ai
{

namespace
{

constexpr uint64_t kEnemyNeeds = components::componentBit(components::HitPoints) |
                                 components::componentBit(components::Position) |
                                 components::componentBit(components::Allegiance);
constexpr uint64_t kDefences = components::componentBit(components::TankDefence) |
                               components::componentBit(components::NapoleonicDefence) |
                               components::componentBit(components::SpaceDefence) |
                               components::componentBit(components::AncientDefence);

} // namespace

// Orders by index instead of by address, so iteration does not depend on where hexes lie in
// memory. Two hexes with equal indices count as one key.
bool AICache::ByHexIndex::operator()(const staticmodel::Hex* a, const staticmodel::Hex* b) const
{
  return a->getIndex() < b->getIndex();
}

AICache::AICache(const staticmodel::World& world, state::EntityManager& store,
                 scripting::EventManager& events, uint32_t side, gamerules::CombatFactory& combatFactory,
                 logic::PositionInfo& positions, logic::CombatInfo& combatInfo, logic::EntityInfo& entityInfo,
                 const staticmodel::Mod& mod, systems::ReplaySystem& replay)
    : store_(store), events_(events), side_(side), world_(world), combatFactory_(combatFactory),
      positions_(positions), combatInfo_(combatInfo), entityInfo_(entityInfo), mod_(mod), replay_(replay)
{
  // The callback captures this object, so the destructor has to unsubscribe with the same event
  // and key before the object goes.
  events_.subscribe(scripting::events::ActionCompleted, this, [this] { invalidate(); });
}

AICache::~AICache()
{
  events_.unsubscribe(scripting::events::ActionCompleted, this);
}

// Emptying matters as much as the flag, because rebuild only adds entries. References handed out
// by the getters point at these same collections, so a caller holding one sees it become empty
// here.
void AICache::invalidate()
{
  enemyPositions_.clear();
  enemyHexes_.clear();
  hexesNextToEnemies_.clear();
  stale_ = true;
}

void AICache::refresh()
{
  if (stale_)
  {
    rebuild();
  }
}

const AICache::EnemyPositions& AICache::enemyPositions()
{
  refresh();
  return enemyPositions_;
}

const AICache::HexSet& AICache::enemyHexes()
{
  refresh();
  return enemyHexes_;
}

const AICache::HexSet& AICache::hexesNextToEnemies()
{
  refresh();
  return hexesNextToEnemies_;
}

// An enemy needs hit points, a position, an allegiance and at least one of the four defence kinds.
// Whoever belongs to a different side counts, with no notion of allies.
bool AICache::isEnemy(uint32_t entity) const
{
  if (!store_.hasAllComponents(entity, kEnemyNeeds) || !store_.hasAnyComponent(entity, kDefences))
  {
    return false;
  }
  // Needs no null check, since the test above has established that the component exists.
  const auto* allegiance = static_cast<const components::AllegianceComponent*>(
      store_.getComponent(entity, components::Allegiance));
  return allegiance->side != side_;
}

void AICache::rebuild()
{
  stale_ = false;
  for (const auto& entry : store_.componentMap(components::HitPoints))
  {
    const uint32_t entity = entry.first;
    if (!isEnemy(entity))
    {
      continue;
    }
    const staticmodel::Hex* hex = positions_.hexOfEntity(entity);
    if (hex == nullptr)
    {
      // An entity with no hex to stand on adds nothing to any of the collections.
      continue;
    }
    enemyPositions_[entity] = hex;
    enemyHexes_.insert(hex);
    for (int32_t direction = 0; direction < staticmodel::Hex::kDirectionCount; ++direction)
    {
      if (const staticmodel::Hex* neighbour = hex->getNeighbour(direction))
      {
        hexesNextToEnemies_.insert(neighbour);
      }
    }
  }
  // Done after the whole pass, because a later enemy can add a hex that an earlier one holds. With
  // enemies on adjacent hexes A and B, A adds B and B adds A; both are removed here, leaving only
  // hexes without an enemy.
  for (const staticmodel::Hex* held : enemyHexes_)
  {
    hexesNextToEnemies_.erase(held);
  }
}

// A missing side component, a negative index or one past the end of the visibility list all read
// as not seen.
bool AICache::sideSees(int32_t hexIndex) const
{
  const auto* side =
      static_cast<const components::SideComponent*>(store_.getComponent(side_, components::Side));
  return side != nullptr && hexIndex >= 0 && static_cast<std::size_t>(hexIndex) < side->visibleHexes.size() &&
         side->visibleHexes[static_cast<std::size_t>(hexIndex)];
}

// Returns the highest estimate over each weapon link and enemy as if the unit stood on the given
// hex. The result is 0 when the unit is not on this side, has no weapons or has no valid target.
float AICache::bestAttackScoreFrom(uint32_t unit, int32_t hexIndex)
{
  const staticmodel::Hex* from = world_.hexAt(hexIndex);
  if (from == nullptr ||
      !store_.hasAllComponents(unit, components::componentBit(components::Position) |
                                         components::componentBit(components::Allegiance)) ||
      store_.getComponent(side_, components::Side) == nullptr)
  {
    return 0.0f;
  }
  const auto* allegiance =
      static_cast<const components::AllegianceComponent*>(store_.getComponent(unit, components::Allegiance));
  if (allegiance->side != side_)
  {
    return 0.0f;
  }
  std::vector<logic::MorphChainWeapon> weapons;
  combatInfo_.collectMorphChainWeapons(unit, weapons);
  if (weapons.empty())
  {
    return 0.0f;
  }
  // The loop below reads enemyPositions_ directly, not through its getter, so stale data has to be
  // rebuilt here.
  refresh();
  const auto* vision =
      static_cast<const components::VisionComponent*>(store_.getComponent(unit, components::Vision));
  // A unit without vision gets sight 0, so it can target enemies on unseen hexes only at distance
  // 0.
  const int32_t sight = vision != nullptr ? vision->range : 0;
  // Built on first need: each collects the sight blockers of the whole store.
  std::optional<gamerules::StandardLineOfSightRule> withUnits;
  std::optional<gamerules::StandardLineOfSightRule> withoutUnits;
  const auto clearLine = [&](const staticmodel::Hex& to, bool unitsBlock)
  {
    // The two rules differ in whether units block the line, so each is built at most once per call
    // and reused for later targets.
    std::optional<gamerules::StandardLineOfSightRule>& rule = unitsBlock ? withUnits : withoutUnits;
    if (!rule)
    {
      rule.emplace(world_, store_, positions_, unitsBlock);
    }
    return world_.gridGeometry().traceLineOfSight(from->getIndex(), to.getIndex(), from->getElevation(),
                                                  to.getElevation(), *rule);
  };
  float best = 0.0f;
  for (const logic::MorphChainWeapon& weapon : weapons)
  {
    for (std::size_t i = 0; i < weapon.component->links.size(); ++i)
    {
      const staticmodel::RangedWeaponSpec* spec = weapon.component->links[i].spec;
      if (spec == nullptr)
      {
        // Skipping still advances i, which keeps the index passed to the estimate equal to the
        // link's place in the list.
        continue;
      }
      using Indirect = staticmodel::RangedWeaponSpec::IndirectFire;
      for (const auto& [enemy, hex] : enemyPositions_)
      {
        const int32_t distance = from->distanceTo(hex);
        // Both limits are inclusive: with a range of 2 to 6, distances 2 and 6 pass while 1 and 7
        // are skipped.
        if (distance < spec->minimumRange() || distance > spec->maximumRange())
        {
          continue;
        }
        const bool seen = sideSees(hex->getIndex());
        // Only a weapon that fires over everything, at a hex the side sees, skips the line check.
        // Otherwise the line must be clear, with units blocking it only for weapons without
        // indirect fire, and an unseen hex must also lie within the unit's own sight. With sight
        // 4, an unseen enemy at distance 5 is dropped even if the line is clear.
        if (spec->indirectFire() != Indirect::OverEverything || !seen)
        {
          if (!clearLine(*hex, spec->indirectFire() == Indirect::None) || (!seen && distance > sight))
          {
            continue;
          }
        }
        float secondary = 0.0f;
        const double score = combatFactory_.estimateRangedAttackForAI(
            unit, weapon.entity, enemy, from, world_, spec, static_cast<int32_t>(i), weapon.formation,
            weapon.component, weapon.blueprint, nullptr, secondary, replay_);
        // Since best starts at 0, a negative estimate never reaches the caller.
        best = std::max(best, static_cast<float>(score));
      }
    }
  }
  return best;
}

} // namespace ai
