/*
 * Spawns the units of chosen armies and of given forces and gives each a hex, a place in reserve
 * or a waiting place off the map. For an army the slots going into reserve are drawn first, then
 * the side's hexes are ranked by distance from the enemy's areas, then each unit is spawned off
 * the map and moved to a hex the set-up rules accept. The units placed so far are carried along,
 * because later ones may board or join them. Generals come after the troops of all armies and are
 * then placed again while their choices change. Hex questions go through positions_, so a change
 * of position has to be followed by invalidateOccupancy. Reserves draw from die_ and hexes from
 * shuffler_, so the result depends on the order of calls.
 */
#include "game/armies/DeploymentPlanner.h"

#include "game/armies/ArmySpec.h"
#include "game/armies/ArmySpecChoice.h"
#include "game/armies/EnemyReach.h"
#include "game/armies/EntityGroup.h"
#include "game/components/AllegianceComponent.h"
#include "game/components/Blueprint.h"
#include "game/components/BlueprintManager.h"
#include "game/components/ChildLinksComponent.h"
#include "game/components/ComponentSlots.h"
#include "game/components/CoreForceComponent.h"
#include "game/components/DeploymentComponent.h"
#include "game/components/FacingComponent.h"
#include "game/components/HitPointsComponent.h"
#include "game/components/MobilityComponent.h"
#include "game/components/ModelDrawComponent.h"
#include "game/components/MoralePointsComponent.h"
#include "game/components/ObstructionComponent.h"
#include "game/components/ParentLinkComponent.h"
#include "game/components/PositionComponent.h"
#include "game/components/QualityComponent.h"
#include "game/components/RangedWeaponComponent.h"
#include "game/components/SideComponent.h"
#include "game/components/StaticDrawComponent.h"
#include "game/components/TurnCounterComponent.h"
#include "game/components/VictoryPointsComponent.h"
#include "game/core/log/Logger.h"
#include "game/gamerules/MovementAbility.h"
#include "game/gamerules/base/Die.h"
#include "game/gamerules/base/HexFacing.h"
#include "game/gamerules/base/HexGrid.h"
#include "game/logic/EntityInfo.h"
#include "game/logic/PositionInfo.h"
#include "game/orders/DeploymentOrder.h"
#include "game/orders/PlayerManager.h"
#include "game/state/EntityManager.h"
#include "game/state/Spawner.h"
#include "game/staticmodel/Hex.h"
#include "game/staticmodel/Mod.h"
#include "game/staticmodel/RangedWeaponSpec.h"
#include "game/staticmodel/TerrainTypes.h"
#include "game/staticmodel/World.h"
#include "game/utils/InternedString.h"
#include "game/utils/Strings.h"

#include <fmt/format.h>

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <map>
#include <numeric>

namespace armies
{

namespace
{

using namespace components;

// Places for units without a hex. UNPLACED serves a force entry whose deployment is not found and
// an army unit whose area is unknown or empty; RESERVE_POSITION serves reserves, units still
// waiting for their hex and units the side has no room for; AIR_POSITION serves units with an air
// bomb, which get no hex chosen.
const engine::Vector3F UNPLACED{2.0f, 2.0f, 0.0f};
const engine::Vector3F RESERVE_POSITION{-2.0f, 0.0f, 0.0f};
const engine::Vector3F AIR_POSITION{-4.0f, -4.0f, 1.5f};
// Start value of the searches for the nearest enemy hex. With no enemy hex on the map it stays the
// distance of every hex, so all of them tie and fall into one band.
constexpr float FAR_AWAY = FLT_MAX;
constexpr float SMALLEST_DISTANCE = FLT_MIN;
// Used twice: hexes within this distance of a band's first hex share its band in the ranking, and
// two places for a general that differ by no more than this count as equally far back.
constexpr float BAND_WIDTH = 0.1f;
constexpr float MAX_RESERVE_PERCENTAGE = 100.0f;
// chooseHex found no hex of the side where the unit may stand.
constexpr int32_t NO_ROOM = -2;
// How many times the generals are placed again at most once every army stands.
constexpr int32_t GENERAL_ROUNDS = 3;

// The cast is unchecked, so T must be the class kept under this type. A null passes through, which
// is how callers learn that the entity lacks the part. The pointer is good only while the entity
// keeps that part: takeForm replaces parts, so a pointer to one of them has to be fetched again
// afterwards.
template <typename T> T* entityPart(const state::EntityManager& entities, uint32_t id, ComponentType type)
{
  return static_cast<T*>(entities.getComponent(id, type));
}

template <typename T> const T* blueprintPart(const Blueprint& blueprint, ComponentType type)
{
  return static_cast<const T*>(blueprint.component(type));
}

float planarDistance(const engine::Vector2F& a, const engine::Vector2F& b)
{
  return std::hypot(a.x - b.x, a.y - b.y);
}

// The deployment areas of a side are the map areas named "deploy<side>-...".
std::string sideAreaPrefix(uint32_t side)
{
  // The closing dash ends the number: "deploy1-" matches "deploy1-rear" but not "deploy10-rear",
  // so side 1 never picks up the areas of side 10.
  return "deploy" + std::to_string(side) + "-";
}

} // namespace

// One air bomb among the weapons is enough, and links without a spec are passed over. deployUnit
// parks such a unit at AIR_POSITION and collectDeploymentAreas leaves it out of its count; both
// ask here so that the count matches the units that really need a hex.
bool hasAirBombWeapon(const Blueprint& blueprint)
{
  const auto* weapons = blueprintPart<RangedWeaponComponent>(blueprint, RangedWeapon);
  return weapons != nullptr &&
         std::any_of(weapons->links.begin(), weapons->links.end(),
                     [](const WeaponLink& link) { return link.spec != nullptr && link.spec->isAirBomb(); });
}

// No map is given here. While world_ is null, deployForces, deployArmies and addReserves return
// without placing anything.
DeploymentPlanner::DeploymentPlanner(state::EntityManager& entities, state::Spawner& spawner,
                                     core::PlayerManager& players, BlueprintManager& blueprints,
                                     logic::PositionInfo& positions, logic::EntityInfo& entityInfo,
                                     gamerules::Die& die, const staticmodel::Mod& mod, uint32_t shuffleSeed)
    : entities_(entities), spawner_(spawner), players_(players), blueprints_(blueprints),
      positions_(positions), entityInfo_(entityInfo), die_(die), mod_(mod), shuffler_(shuffleSeed)
{
}

// Restarts the sequence behind the hex choice: the same seed followed by the same calls gives the
// same shuffles. The choice of reserves draws from die_ and is not covered by this seed.
void DeploymentPlanner::setShuffleSeed(uint32_t seed)
{
  shuffler_.seed(seed);
}

template <typename T> void DeploymentPlanner::shuffle(std::vector<T>& items)
{
  // Fisher-Yates with a plain modulus, so that every machine draws the same positions.
  for (std::size_t i = 0; i + 1 < items.size(); ++i)
  {
    // Each step swaps the item at i with one at or after it: with 4 items, i = 0 and a draw of 10,
    // j is 10 % 4 = 2. The last item needs no draw, so 4 items use 3 draws and a list of one or
    // none uses none, which matters to whatever is shuffled next.
    const std::size_t j = i + static_cast<std::size_t>(shuffler_()) % (items.size() - i);
    std::swap(items[i], items[j]);
  }
}

// Climbs from the slot through its parent groups until one names an area of the kind asked for. A
// slot without a deployment area under a group with "front" gives "deploy1-front" for side 1. When
// no group names one, the bare prefix is left, and chooseHex warns if the map has no area of that
// name.
std::string DeploymentPlanner::slotAreaName(const ArmySpecGroup& slot, uint32_t side, bool reserve)
{
  std::string name;
  for (const ArmySpecGroup* group = &slot; group != nullptr && name.empty(); group = group->parent)
  {
    name = reserve ? group->reserveArea : group->deploymentArea;
  }
  return sideAreaPrefix(side) + name;
}

// Falls back to the blueprint itself, so the result can be used without a null test. boardingHex
// puts its question to the movement rules with this form rather than with the unit's own.
const Blueprint& DeploymentPlanner::placementBlueprint(const Blueprint& blueprint) const
{
  const Blueprint* morphable = entityInfo_.morphableBlueprintOf(&blueprint);
  return morphable != nullptr ? *morphable : blueprint;
}

// Null for a blueprint without mobility. The callers give that a meaning: canDeployOn then looks
// only at obstructions and terrain, and boardingHex lets the unit board without asking the rules.
const gamerules::MovementAbility* DeploymentPlanner::abilityOf(const Blueprint& blueprint) const
{
  const auto* mobility = blueprintPart<MobilityComponent>(blueprint, Mobility);
  return mobility != nullptr ? mobility->movementAbility : nullptr;
}

// Reads the first turn counter in the map and counts a missing one as no reserves. The result lies
// between 0 and 100: 130 becomes 100 and -20 becomes 0.
float DeploymentPlanner::reservePercentage() const
{
  const auto& counters = entities_.componentMap(TurnCounter);
  if (counters.empty())
  {
    return 0.0f;
  }
  const float percentage =
      static_cast<const TurnCounterComponent*>(counters.begin()->second.get())->reservesPercentage;
  // Outside 0-100 the target leaves the reserve choice without an end.
  return std::isnan(percentage) ? 0.0f : std::clamp(percentage, 0.0f, MAX_RESERVE_PERCENTAGE);
}

// Spawns the units for the local side, core force first. The difficulty that adjusts their hit
// points is that of the first other side found, or Standard when there is no other side.
void DeploymentPlanner::deployForces(const ForceList& coreForce, const ForceList& supportForce)
{
  if (world_ == nullptr)
  {
    return;
  }
  const uint32_t side = players_.localSide();
  uint32_t difficulty = static_cast<uint32_t>(AIDifficulty::Standard);
  for (const auto& [id, component] : entities_.componentMap(Side))
  {
    if (id != side)
    {
      difficulty = static_cast<const SideComponent*>(component.get())->aiDifficulty;
      break;
    }
  }
  for (const ForceEntry& entry : coreForce)
  {
    deployForceEntry(entry, side, difficulty, true);
  }
  for (const ForceEntry& entry : supportForce)
  {
    deployForceEntry(entry, side, difficulty, false);
  }
}

// Spawns one unit of a force at its named deployment, then writes its hit points and facing over
// those it was spawned with. An entry without a blueprint or with no hit points left gives no
// unit.
void DeploymentPlanner::deployForceEntry(const ForceEntry& entry, uint32_t side, uint32_t difficulty,
                                         bool core)
{
  if (entry.blueprint == nullptr || entry.hp <= 0)
  {
    return;
  }
  // These values stay when the entry names no place or the map does not know it: the unit is still
  // spawned, at UNPLACED and facing along +y, and no particular entity id is asked for.
  engine::Vector3F position = UNPLACED;
  engine::Vector2F facing{0.0f, 1.0f};
  uint32_t id = state::NO_ENTITY;
  if (entry.place != nullptr)
  {
    const std::vector<const staticmodel::Deployment*> points =
        world_->findDeploymentsContaining(entry.place->str());
    if (points.empty())
    {
      logger_log(LOG_LEVEL_WARNING, "No such deployment: '%s'", entry.place->cStr());
    }
    else
    {
      // The search by name can bring several points. The one with exactly the wanted name goes
      // before the first of the list, so that a unit for "A1" is not put at "A12" when both were
      // found.
      const auto exact = std::find_if(points.begin(), points.end(),
                                      [&](const staticmodel::Deployment* point)
                                      { return point->name == entry.place->str(); });
      const staticmodel::Deployment* point = exact != points.end() ? *exact : points.front();
      position = point->position;
      facing = point->facing;
      // The deployment point's own id is asked for as the entity id of the unit.
      id = static_cast<uint32_t>(point->id);
    }
  }
  const uint32_t unit = spawnFromDraft(*entry.blueprint, ComponentSlots(), position, side, id);
  if (unit == state::NO_ENTITY)
  {
    return;
  }
  if (auto* hitPoints = entityPart<HitPointsComponent>(entities_, unit, HitPoints))
  {
    uint32_t points = static_cast<uint32_t>(entry.hp);
    // With 7 of 10 hit points left, Casual restores all 10, Standard gives back one for 8, and any
    // other difficulty keeps 7. The comparison with full keeps Standard from going above it, and
    // the max keeps Casual from lowering a unit that already has more than full.
    if (difficulty == static_cast<uint32_t>(AIDifficulty::Casual))
    {
      points = std::max(points, hitPoints->full);
    }
    else if (difficulty == static_cast<uint32_t>(AIDifficulty::Standard) && points < hitPoints->full)
    {
      ++points;
    }
    hitPoints->current = points;
  }
  if (auto* facingPart = entityPart<FacingComponent>(entities_, unit, Facing))
  {
    facingPart->direction = facing;
  }
  if (core)
  {
    // A mark that came with the blueprint is used again; otherwise one is added and fetched back,
    // as its ownership has passed to the entity. The deployment name is null for a core unit whose
    // entry names no place.
    auto* coreForce = entityPart<CoreForceComponent>(entities_, unit, CoreForce);
    if (coreForce == nullptr)
    {
      entities_.addComponent(std::make_unique<CoreForceComponent>(), unit);
      coreForce = entityPart<CoreForceComponent>(entities_, unit, CoreForce);
    }
    coreForce->deploymentName = entry.place;
  }
}

// Goes the same way as several armies. When two sides build from templates, give both to
// deployArmies in one call: two calls would place the first army's general before the second
// army's troops stand.
void DeploymentPlanner::deployArmy(const ArmySpecChoice& army, uint32_t side)
{
  deployArmies({{&army, side}});
}

// Works through the armies in three stages: all troops and reserves, then the generals set aside,
// then rounds in which those generals are placed again. Each army keeps its own Plan from stage to
// stage, so a later stage uses the same reserves and the same ranking as the first.
void DeploymentPlanner::deployArmies(const std::vector<std::pair<const ArmySpecChoice*, uint32_t>>& armies)
{
  if (world_ == nullptr)
  {
    return;
  }
  // A general waits for his hex until the troops of every army stand: placed first he would take the
  // front rank alone, and placed before the enemy he could not be kept out of the enemy's reach.
  struct Deferred
  {
    // Points into the entity group of the army's template, which has to stay as it is until the
    // generals are placed.
    const EntityGroup::Entity* entity;
    std::string area;
    std::optional<TroopQuality> quality;
  };
  struct Plan
  {
    const ArmySpecChoice* army;
    uint32_t side;
    // Slot indexes of the template, as drawn by chooseReserves. Hexes, area names and the report
    // all go by this one set, so it must not be drawn a second time for the same army.
    std::set<int32_t> reserves;
    HexRanking ranking;
    // Units of this army only, in the order they were placed. Boarding and joining look for
    // partners in this list and not among units the side had on the map before the call.
    PlacedUnits placed;
    std::vector<Deferred> generals;
  };
  std::vector<Plan> plans;
  plans.reserve(armies.size());
  for (const auto& [army, side] : armies)
  {
    // The reserves come before the ranking, because the ranking counts only the units that need a
    // hex now and uses only their areas. The braces fill Plan in the order of its fields.
    Plan& plan = plans.emplace_back(Plan{army, side, chooseReserves(*army), {}, {}, {}});
    plan.ranking = rankDeploymentHexes(side, collectDeploymentAreas(*army, side, plan.reserves));
    const ArmySpec& spec = army->spec();
    for (int32_t i = 0; i < spec.slotCount(); ++i)
    {
      const ArmySpecGroup* slot = spec.slotAt(i);
      if (army->stateAt(i) == NotTaken || slot->entityGroup == nullptr)
      {
        continue;
      }
      const bool reserve = plan.reserves.count(i) != 0;
      const std::string area = slotAreaName(*slot, side, reserve);
      const std::optional<TroopQuality> quality =
          slot->hasQuality ? std::optional<TroopQuality>(slot->quality) : std::nullopt;
      for (int32_t e = 0; e < slot->entityGroup->entityCount(); ++e)
      {
        const EntityGroup::Entity& entity = slot->entityGroup->entityAt(e);
        // A general in reserve is not set aside: he needs no hex, so nothing about him depends on
        // where the troops stand.
        if (!reserve && isGeneralEntry(entity.blueprintName, entity.draft))
        {
          plan.generals.push_back({&entity, area, quality});
          continue;
        }
        deployUnit(entity.blueprintName, entity.draft, area, side, quality, reserve, plan.placed,
                   plan.ranking);
      }
    }
  }
  std::vector<std::vector<std::pair<uint32_t, std::string>>> placedGenerals(plans.size());
  for (std::size_t p = 0; p < plans.size(); ++p)
  {
    Plan& plan = plans[p];
    for (const Deferred& general : plan.generals)
    {
      // deployUnit adds an id only when the unit was really spawned. Without this comparison a
      // failed spawn would enter the unit placed before it as a general, and the rounds below
      // would move that unit about.
      const std::size_t before = plan.placed.ids.size();
      deployUnit(general.entity->blueprintName, general.entity->draft, general.area, plan.side,
                 general.quality, false, plan.placed, plan.ranking);
      if (plan.placed.ids.size() > before)
      {
        placedGenerals[p].emplace_back(plan.placed.ids.back(), general.area);
      }
    }
  }
  // A general joined to a unit changes what his side's troops reach, and where he stands changes the
  // ground others cross: the generals placed before the last army's are placed again against the enemy
  // as it now stands, until no choice changes.
  for (int32_t round = 0; round < GENERAL_ROUNDS && reachKnown(); ++round)
  {
    bool changed = false;
    for (std::size_t p = 0; p < plans.size(); ++p)
    {
      for (const auto& [general, area] : placedGenerals[p])
      {
        // The call stands to the left of the "or" on purpose: with changed on the left, the first
        // general who moves would keep the others from being placed again in that round.
        changed =
            placeGeneralAgain(general, area, plans[p].side, plans[p].placed, plans[p].ranking) || changed;
      }
    }
    if (!changed)
    {
      break;
    }
  }
  for (const Plan& plan : plans)
  {
    logReport(*plan.army, plan.reserves, reservePercentage());
  }
}

// Moves random taken slots into reserve until the cost left on the map comes down to the target.
// With a total of 200 and 25 percent the target is 150: a slot of 40 brings the cost to 160, and
// if a slot of 20 is picked next the choice ends, because 140 would be too low. The share in
// reserve therefore stays at or below the one asked for, but for the rounding of the target.
std::set<int32_t> DeploymentPlanner::chooseReserves(const ArmySpecChoice& army)
{
  const ArmySpec& spec = army.spec();
  std::vector<int32_t> taken;
  for (int32_t i = 0; i < spec.slotCount(); ++i)
  {
    if (army.stateAt(i) != NotTaken)
    {
      taken.push_back(i);
    }
  }
  const int32_t total = army.totalCost();
  const float percentage = reservePercentage();
  const int32_t target = static_cast<int32_t>(std::nearbyintf((1.0f + percentage * -0.01f) * total));
  int32_t immediate = total;
  std::set<int32_t> reserves;
  while (immediate > target && !taken.empty())
  {
    // Each try takes two numbers from the die, even when the slot then stays, so the tries shift
    // every later draw. A compulsory slot moves on one of the three chances and any other on two.
    // A slot that stays remains in the list and can be picked again.
    const uint32_t pick = die_.next();
    const uint32_t chance = die_.next() % 3;
    const auto position = taken.begin() + static_cast<std::ptrdiff_t>(pick % taken.size());
    const ArmySpecGroup* slot = spec.slotAt(*position);
    const bool moves = slot->nonOptional ? chance == 2 : chance != 0;
    if (!moves)
    {
      continue;
    }
    // Ends the whole choice instead of looking for a cheaper slot, so immediate never falls below
    // the target.
    if (immediate - slot->cost < target)
    {
      break;
    }
    immediate -= slot->cost;
    reserves.insert(*position);
    taken.erase(position);
  }
  return reserves;
}

// Gathers what the ranking needs: the areas that units of this army will ask for and how many
// units want a hex. Slots in reserve, unknown blueprints and units with an air bomb are left out,
// since none of them takes a hex. Generals count, though they are placed later.
DeploymentPlanner::DeploymentAreas
DeploymentPlanner::collectDeploymentAreas(const ArmySpecChoice& army, uint32_t side,
                                          const std::set<int32_t>& reserves)
{
  DeploymentAreas areas;
  const ArmySpec& spec = army.spec();
  for (int32_t i = 0; i < spec.slotCount(); ++i)
  {
    const ArmySpecGroup* slot = spec.slotAt(i);
    if (army.stateAt(i) == NotTaken || reserves.count(i) != 0 || slot->entityGroup == nullptr)
    {
      continue;
    }
    const std::string area = slotAreaName(*slot, side, false);
    for (int32_t e = 0; e < slot->entityGroup->entityCount(); ++e)
    {
      const Blueprint* blueprint =
          blueprints_.getBlueprint(slot->entityGroup->entityAt(e).blueprintName, false);
      if (blueprint != nullptr && !hasAirBombWeapon(*blueprint))
      {
        areas.names.insert(area);
        ++areas.unitCount;
      }
    }
  }
  return areas;
}

// Sorts the hexes of the areas this army uses by their distance from the nearest enemy deployment
// hex, front first, then moves some to the back and marks where bands of about equal distance
// begin. chooseHex walks the list in this order and draws lots only within a stretch of bands.
DeploymentPlanner::HexRanking DeploymentPlanner::rankDeploymentHexes(uint32_t side,
                                                                     const DeploymentAreas& areas)
{
  HexRanking ranking;
  std::set<int32_t> own;
  for (const auto& [sideId, component] : entities_.componentMap(Side))
  {
    const std::string prefix = sideAreaPrefix(sideId);
    for (const auto& [name, area] : world_->areas())
    {
      if (!z2d::utils::startsWith(name, prefix))
      {
        continue;
      }
      // An area of the own side that no unit of the army asks for goes into neither set; chooseHex
      // turns to it only when the ranked hexes are full. For the other sides every deployment area
      // counts, whether an army uses it or not.
      if (sideId == side && areas.names.count(name) != 0)
      {
        own.insert(area.hexes().begin(), area.hexes().end());
      }
      else if (sideId != side)
      {
        ranking.enemyHexes.insert(area.hexes().begin(), area.hexes().end());
      }
    }
  }

  const gamerules::HexGrid& grid = world_->gridGeometry();
  std::vector<std::pair<float, int32_t>> byDistance;
  for (int32_t hex : own)
  {
    float nearest = FAR_AWAY;
    for (int32_t enemy : ranking.enemyHexes)
    {
      nearest = std::min(nearest, planarDistance(grid.hexCentre(hex), grid.hexCentre(enemy)));
    }
    byDistance.emplace_back(nearest, hex);
  }
  // The hexes come from an ordered set and the sort is stable, so hexes at equal distance stay in
  // rising order and the list is the same at every run.
  std::stable_sort(byDistance.begin(), byDistance.end(),
                   [](const auto& a, const auto& b) { return a.first < b.first; });

  // With few units for the room, some hexes move to the back at random, so that units spread out
  // instead of all taking the front rank. No own hexes: nothing to spread.
  if (!own.empty())
  {
    const float filled = static_cast<float>(areas.unitCount) / static_cast<float>(own.size());
    if (filled < 0.95f)
    {
      std::vector<int32_t> shuffled(own.begin(), own.end());
      shuffle(shuffled);
      // With 12 units for 40 hexes, filled is 0.3 and 0.7 * 0.6 * 40 = 16.8 sends 16 hexes to the
      // back. From 95 percent filled upwards none is moved, since nearly every hex is needed
      // anyway.
      const auto pushed =
          static_cast<std::size_t>(std::floor((1.0f - filled) * 0.6f * static_cast<float>(own.size())));
      for (std::size_t k = 0; k < pushed && k < shuffled.size(); ++k)
      {
        // The search cannot fail: shuffled holds the same hexes as byDistance, each once, and a
        // moved hex stays in the list.
        const auto found = std::find_if(byDistance.begin(), byDistance.end(),
                                        [&](const auto& entry) { return entry.second == shuffled[k]; });
        // Copied before the erase, which would leave the iterator invalid. The hex keeps its real
        // distance at its new place, which is why the band loop below also has to notice a step
        // down.
        const auto moved = *found;
        byDistance.erase(found);
        byDistance.push_back(moved);
      }
    }
  }

  // A band begins where a distance lies beyond the end of the current band or clearly before its
  // start. The distances 1.0, 1.05, 1.3 and then a moved hex at 0.9 give bands starting at 0, 2
  // and 3: 1.05 is within 1.1, 1.3 is beyond it, and 0.9 is below 1.4 - 0.2.
  float bandDistance = SMALLEST_DISTANCE;
  for (std::size_t j = 0; j < byDistance.size(); ++j)
  {
    const float distance = byDistance[j].first;
    ranking.hexes.push_back(byDistance[j].second);
    ranking.distances.push_back(distance);
    if (distance > bandDistance || distance < bandDistance - 0.2f)
    {
      ranking.bandStarts.insert(static_cast<int32_t>(j));
      bandDistance = distance + BAND_WIDTH;
    }
  }
  return ranking;
}

// Spawns one unit of an army and settles it: quality and points, then hex, facing, deployment part
// and last its link to a transport or a host unit. With an unknown blueprint or a failed spawn it
// returns without adding to placed, which the caller relies on.
void DeploymentPlanner::deployUnit(const std::string& blueprintName, const ComponentSlots& draft,
                                   const std::string& areaName, uint32_t side,
                                   std::optional<TroopQuality> quality, bool reserve, PlacedUnits& placed,
                                   const HexRanking& ranking)
{
  const Blueprint* blueprint = blueprints_.getBlueprint(blueprintName, false);
  if (blueprint == nullptr)
  {
    return;
  }
  const bool air = !reserve && hasAirBombWeapon(*blueprint);
  // The unit waits off the map while its hex is chosen, so that it is asked about each hex as the
  // set-up asks about a unit the player places.
  engine::Vector3F position = air ? AIR_POSITION : RESERVE_POSITION;
  const uint32_t unit = spawnFromDraft(*blueprint, draft, position, side, state::NO_ENTITY);
  if (unit == state::NO_ENTITY)
  {
    return;
  }
  // Its slot's quality first: the hex is chosen for the unit as the player will find it.
  if (quality.has_value())
  {
    if (auto* qualityPart = entityPart<QualityComponent>(entities_, unit, Quality))
    {
      qualityPart->quality = *quality;
    }
    // The unit carries the army points its slot charged for it, so that the set-up shows what the army
    // editor charged.
    if (auto* points = entityPart<VictoryPointsComponent>(entities_, unit, VictoryPoints))
    {
      points->ap = pointsAtQuality(points->ap, *quality);
    }
  }
  bool load = false;
  bool waiting = false;
  uint32_t joining = state::NO_ENTITY;
  if (!reserve && !air)
  {
    int32_t hex = isGeneral(unit)
                      ? chooseGeneralHex(unit, *blueprint, areaName, side, placed, ranking, load, joining)
                      : -1;
    // A general for whom nothing was found is treated from here on like any troop. The value -1 is
    // also what chooseHex returns for an unknown or empty area, and NO_ROOM is kept apart from it
    // because only then does the unit stay where it was spawned.
    if (hex < 0)
    {
      hex = chooseHex(unit, *blueprint, areaName, side, placed, ranking, load);
    }
    // Off the map when the side has no hex left for it, so that it stands on no hex it may not hold;
    // the player may still place it.
    waiting = hex == NO_ROOM;
    if (!waiting)
    {
      const engine::Vector3F to = hex >= 0 ? world_->hexAt(hex)->positionRef() : UNPLACED;
      moveUnit(unit, to);
      position = to;
    }
  }
  // From here on the unit can be found by those placed after it: as a transport to board, as a
  // unit for a general to join or as company on a hex.
  placed.ids.push_back(unit);
  faceEnemy(unit, position, ranking.enemyHexes);
  // A deployment part that came with the draft or the blueprint is kept as it is, and none of the
  // values below are then set.
  if (entities_.getComponent(unit, Deployment) == nullptr)
  {
    auto deployment = std::make_unique<DeploymentComponent>();
    // A unit the map had no room for must not hold the set-up open.
    deployment->mustDeploy = !waiting;
    deployment->deployed = !reserve && !waiting;
    deployment->secondArea = z2d::utils::InternedString::internString(areaName);
    if (reserve)
    {
      deployment->turn = 2147483647u;
    }
    entities_.addComponent(std::move(deployment), unit);
  }
  // Linking waits until the unit has been moved, since boardTransport looks for the transport in
  // the hex where the unit now stands. chooseGeneralHex sets either load or joining and never
  // both.
  if (load)
  {
    boardTransport(unit, side);
  }
  else if (joining != state::NO_ENTITY)
  {
    joinGeneral(unit, joining);
  }
}

// Tries in turn a transport in the unit's area, the area itself from the front backwards, the
// army's other ranked hexes and at last every area of the side. Returns -1 when the area is
// unknown or empty and NO_ROOM when no hex will do. load is written only when a transport was
// found, so the caller has to start it as false.
int32_t DeploymentPlanner::chooseHex(uint32_t unit, const Blueprint& blueprint, const std::string& areaName,
                                     uint32_t side, const PlacedUnits& placed, const HexRanking& ranking,
                                     bool& load)
{
  const staticmodel::Area* area = world_->findArea(areaName);
  if (area == nullptr || area->hexes().empty())
  {
    logger_log(LOG_LEVEL_WARNING, "No such ScriptingArea: '%s' when deploying a '%s'", areaName.c_str(),
               blueprint.name().c_str());
    return -1;
  }
  const int32_t boarding = boardingHex(blueprint, *area, side, placed);
  if (boarding >= 0)
  {
    load = true;
    return boarding;
  }

  const auto& hexes = ranking.hexes;
  const int32_t count = static_cast<int32_t>(hexes.size());
  for (int32_t i = 0; i < count; ++i)
  {
    if (area->hexes().count(hexes[static_cast<std::size_t>(i)]) == 0)
    {
      continue;
    }
    // The candidates run to the end of the band after the one at or after i.
    const auto bandAtOrAfter = ranking.bandStarts.lower_bound(i);
    const auto nextBand =
        bandAtOrAfter == ranking.bandStarts.end() ? bandAtOrAfter : std::next(bandAtOrAfter);
    // With band starts 0, 4 and 9, i = 0 gives the candidates 0 to 3, while i = 1 finds the start
    // at 4, goes on to 9 and gives 1 to 8. Past the last starts the end is count - 1; the last hex
    // is then not among the candidates but is still tried when i itself reaches it.
    const int32_t end = nextBand == ranking.bandStarts.end() ? count - 1 : *nextBand;
    std::vector<int32_t> candidates{hexes[static_cast<std::size_t>(i)]};
    for (int32_t j = i + 1; j < end; ++j)
    {
      if (area->hexes().count(hexes[static_cast<std::size_t>(j)]) != 0)
      {
        candidates.push_back(hexes[static_cast<std::size_t>(j)]);
      }
    }
    // Among hexes at about the same distance the order is left to chance, so that units do not
    // line up by hex number. When none of them takes the unit, the scan goes on from the next hex
    // of the area.
    shuffle(candidates);
    for (int32_t hex : candidates)
    {
      if (mayStandOn(unit, hex))
      {
        return hex;
      }
    }
  }
  // The area is full: the unit takes the nearest hex of its side's other areas where it may stand,
  // rather than a hex where the movement rules would not let it stop.
  for (int32_t hex : ranking.hexes)
  {
    if (mayStandOn(unit, hex))
    {
      return hex;
    }
  }
  // The ranking holds only the areas this army's units ask for, so the side's remaining areas have
  // to be searched separately.
  for (const auto& [name, sideArea] : world_->areas())
  {
    if (!z2d::utils::startsWith(name, sideAreaPrefix(side)))
    {
      continue;
    }
    for (int32_t hex : sideArea.hexes())
    {
      if (mayStandOn(unit, hex))
      {
        return hex;
      }
    }
  }
  logger_log(LOG_LEVEL_WARNING, "No room in '%s' or the side's other areas for a '%s'; it waits off the map",
             areaName.c_str(), blueprint.name().c_str());
  return NO_ROOM;
}

// Finds the first hex of the area where a transport placed earlier stands and the movement rules
// answer that entering means loading. A hex the unit could enter in another way does not count, or
// the unit would be sent to board where it can only stand. Returns -1 when there is none.
int32_t DeploymentPlanner::boardingHex(const Blueprint& blueprint, const staticmodel::Area& area,
                                       uint32_t side, const PlacedUnits& placed)
{
  const Blueprint& checked = placementBlueprint(blueprint);
  const gamerules::MovementAbility* ability = abilityOf(checked);
  std::set<int32_t> transportHexes;
  for (uint32_t id : placed.ids)
  {
    const auto* links = entityPart<ChildLinksComponent>(entities_, id, ChildLinks);
    if (links != nullptr && links->transport)
    {
      transportHexes.insert(positions_.hexIndexOfEntity(id));
    }
  }
  for (int32_t hex : area.hexes())
  {
    int32_t note = 0;
    // The hex must hold a transport before the rules are asked at all. note starts from 0 for each
    // hex, so an answer for an earlier hex cannot be taken for this one.
    if (transportHexes.count(hex) != 0 &&
        (ability == nullptr || (canDeployOn(checked, side, ability, hex, note) &&
                                note == static_cast<int32_t>(gamerules::StepNote::Load))))
    {
      return hex;
    }
  }
  return -1;
}

// Takes a placed general off his unit and off the map, chooses for him as if he were new and puts
// him back when nothing better comes of it. Returns true when his hex or his unit differs from
// before, which is what keeps the rounds in deployArmies going.
bool DeploymentPlanner::placeGeneralAgain(uint32_t general, const std::string& areaName, uint32_t side,
                                          const PlacedUnits& placed, const HexRanking& ranking)
{
  // Read before unjoinGeneral clears the link, because this unit is needed again if he goes back.
  const uint32_t parent = entityPart<ParentLinkComponent>(entities_, general, ParentLink) != nullptr
                              ? entityPart<ParentLinkComponent>(entities_, general, ParentLink)->parent
                              : state::NO_ENTITY;
  const auto* hostLinks =
      parent != state::NO_ENTITY ? entityPart<ChildLinksComponent>(entities_, parent, ChildLinks) : nullptr;
  const Blueprint* blueprint = entities_.blueprintOf(general);
  const int32_t was = positions_.hexIndexOfEntity(general);
  // A general a transport took stays aboard; one left off the map stays there.
  if (blueprint == nullptr || was < 0 ||
      (parent != state::NO_ENTITY && (hostLinks == nullptr || hostLinks->leader != general)))
  {
    return false;
  }
  // He has to leave his unit before the choice: a unit that has a leader is passed over as a host,
  // so his present one could not be chosen again.
  unjoinGeneral(general);
  moveUnit(general, RESERVE_POSITION);
  bool load = false;
  uint32_t joining = state::NO_ENTITY;
  int32_t hex = chooseGeneralHex(general, *blueprint, areaName, side, placed, ranking, load, joining);
  // A transport is refused here as well, since this method does not board him.
  if (hex < 0 || load)
  {
    // Nothing new fits him: he goes back where he stood.
    hex = was;
    joining = parent;
  }
  moveUnit(general, world_->hexAt(hex)->positionRef());
  if (joining != state::NO_ENTITY)
  {
    joinGeneral(general, joining);
  }
  return hex != was || joining != parent;
}

bool DeploymentPlanner::isGeneral(uint32_t unit) const
{
  const auto* quality = entityPart<QualityComponent>(entities_, unit, Quality);
  return quality != nullptr && quality->leader;
}

// Answers for an entry that is not spawned yet. The draft's quality part goes before the
// blueprint's, the same precedence as in spawnFromDraft, so the answer agrees with what isGeneral
// says of the spawned unit. With neither part the entry is no general.
bool DeploymentPlanner::isGeneralEntry(const std::string& blueprintName, const ComponentSlots& draft) const
{
  const Blueprint* blueprint = blueprints_.getBlueprint(blueprintName, false);
  const Component* quality = draft[Quality] != nullptr ? draft[Quality].get()
                             : blueprint != nullptr    ? blueprint->component(Quality)
                                                       : nullptr;
  return quality != nullptr && static_cast<const QualityComponent*>(quality)->leader;
}

// First finds the best hex of each area open to him, then decides in this order: a transport, a
// unit to join, a hex out of reach, a hex with his troops, the hex the fewest enemies reach. Sets
// load or joining when one of the first two wins, and otherwise leaves both alone. Returns -1 when
// no hex and no unit will have him.
int32_t DeploymentPlanner::chooseGeneralHex(uint32_t unit, const Blueprint& blueprint,
                                            const std::string& areaName, uint32_t side,
                                            const PlacedUnits& placed, const HexRanking& ranking, bool& load,
                                            uint32_t& joining)
{
  const gamerules::HexGrid& grid = world_->gridGeometry();
  // How many enemy units could fire on or charge into each hex in their first turn. Without the rules to ask,
  // any hex may be in reach: he then stands with his troops where the rules let him.
  std::map<int32_t, int32_t> reaching;
  const bool reachKnown = enemyReach_ != nullptr;
  if (reachKnown)
  {
    reaching = enemyReach_->unitsReaching(*world_, side, unit);
  }
  // How many of them see each hex from where they stand: among hexes in equal reach, one hidden behind
  // his line or the ground leaves the units that fire without moving nothing to fire at.
  std::map<int32_t, int32_t> seeing;
  if (reachKnown)
  {
    seeing = enemyReach_->unitsSeeing(*world_, side);
  }
  // A hex missing from the map is one that no enemy reaches. When the reach is not known the
  // answer is false for every hex, so none passes for safe merely because nothing was counted.
  const auto outOfReach = [&](int32_t hex) { return reachKnown && reaching.count(hex) == 0; };
  const auto seenBy = [&](int32_t hex)
  {
    const auto found = seeing.find(hex);
    return found == seeing.end() ? 0 : found->second;
  };
  const auto exposure = [&](int32_t hex)
  {
    const auto found = reaching.find(hex);
    return found == reaching.end() ? 0 : found->second;
  };
  // The hexes his side's troops stand on (another general is no company).
  std::set<int32_t> troops;
  // Units off the map have a negative index and are left out. When a general is placed again he is
  // himself in this list, and the test for generals keeps him from being his own company.
  for (uint32_t id : placed.ids)
  {
    const int32_t hex = positions_.hexIndexOfEntity(id);
    if (hex >= 0 && !isGeneral(id))
    {
      troops.insert(hex);
    }
  }
  const auto distanceFromEnemy = [&](int32_t hex)
  {
    float nearest = FAR_AWAY;
    for (int32_t enemy : ranking.enemyHexes)
    {
      nearest = std::min(nearest, planarDistance(grid.hexCentre(hex), grid.hexCentre(enemy)));
    }
    return nearest;
  };
  // Hexes of the map's other named areas may be what the battle is fought for: a general does not hold
  // one by himself when another hex as far back serves.
  const auto marked = [&](int32_t hex)
  {
    // Areas whose names begin with "deploy" are left out for every side, so an ordinary deployment
    // hex does not count as marked.
    return std::any_of(world_->areas().begin(), world_->areas().end(),
                       [&](const auto& named) {
                         return !z2d::utils::startsWith(named.first, "deploy") &&
                                named.second.hexes().count(hex) != 0;
                       });
  };
  struct Choice
  {
    // bestOf fills these fields by position, so a field added or moved here has to be matched
    // there.
    bool safe = false;
    bool joined = false;
    int32_t exposure = 0;
    int32_t seen = 0;
    float distance = 0.0f;
    bool aloneOnMarked = false;
    int32_t hex = -1;
  };
  // Out of the enemy's reach first, then with a unit of his side, then where the fewest enemy units reach,
  // then where the fewest see him now, then the farthest back (a band's width counting as the same), then not
  // alone on a marked hex, then the lower hex.
  const auto better = [](const Choice& a, const Choice& b)
  {
    if (a.safe != b.safe)
    {
      return a.safe;
    }
    // Out of reach, company is no shield he needs.
    if (!a.safe && a.joined != b.joined)
    {
      return a.joined;
    }
    // Alone in reach, as few enemy units as may be able to attack him.
    if (!a.safe && !a.joined && a.exposure != b.exposure)
    {
      return a.exposure < b.exposure;
    }
    if (!a.safe && !a.joined && a.seen != b.seen)
    {
      return a.seen < b.seen;
    }
    // Distances of 5.00 and 5.08 count as the same and the next test decides; 5.00 and 5.20 do
    // not, and the farther hex wins.
    if (std::fabs(a.distance - b.distance) > BAND_WIDTH)
    {
      return a.distance > b.distance;
    }
    if (a.aloneOnMarked != b.aloneOnMarked)
    {
      return !a.aloneOnMarked;
    }
    // Hex indexes differ, so two choices never end level and the same map gives the same hex.
    return a.hex < b.hex;
  };
  // The best hex of one area, or nothing when the rules let him stand on none of them. Hexes with
  // troops stay in the running, because mayStandOn lets a general share with a unit that is not a
  // general.
  const auto bestOf = [&](const std::set<int32_t>& hexes)
  {
    std::optional<Choice> best;
    for (int32_t hex : hexes)
    {
      if (!mayStandOn(unit, hex))
      {
        continue;
      }
      const bool joined = troops.count(hex) != 0;
      const Choice choice{outOfReach(hex),        joined, exposure(hex), seenBy(hex), distanceFromEnemy(hex),
                          !joined && marked(hex), hex};
      if (!best.has_value() || better(choice, *best))
      {
        best = choice;
      }
    }
    return best;
  };

  // His side's rear area where the map has one, then his own area, then any hex of his side's areas,
  // as the set-up lets a player move him to any of them.
  std::vector<const std::set<int32_t>*> scopes;
  for (const std::string& name : {sideAreaPrefix(side) + "rear", areaName})
  {
    const staticmodel::Area* area = world_->findArea(name);
    if (area != nullptr && !area->hexes().empty())
    {
      // Only addresses are kept here, of the map's own sets and later of ownHexes, so these have
      // to stay unchanged until bests is filled.
      scopes.push_back(&area->hexes());
    }
  }
  std::set<int32_t> ownHexes(ranking.hexes.begin(), ranking.hexes.end());
  for (const auto& [name, area] : world_->areas())
  {
    if (z2d::utils::startsWith(name, sideAreaPrefix(side)))
    {
      ownHexes.insert(area.hexes().begin(), area.hexes().end());
    }
  }
  // With neither area on the map the list stays empty. Unless a unit takes him in, the method then
  // returns -1 and chooseHex reports the unknown area.
  if (!scopes.empty())
  {
    scopes.push_back(&ownHexes);
  }
  // Keeps the order of the scopes: rear area, own area, whole side. The searches at the end take
  // the first match and so prefer the earlier area.
  std::vector<Choice> bests;
  for (const std::set<int32_t>* scope : scopes)
  {
    if (const std::optional<Choice> best = bestOf(*scope))
    {
      bests.push_back(*best);
    }
  }
  const bool safeHexExists =
      std::any_of(bests.begin(), bests.end(), [](const Choice& choice) { return choice.safe; });
  // A transport placed before him takes him as it takes any unit, unless it stands in the enemy's reach
  // while a hex out of it is left.
  const staticmodel::Area* own = world_->findArea(areaName);
  if (own != nullptr)
  {
    const int32_t boarding = boardingHex(blueprint, *own, side, placed);
    if (boarding >= 0 && (outOfReach(boarding) || !safeHexExists))
    {
      load = true;
      return boarding;
    }
  }
  // Joined, he is no target of fire by himself and falls only with his unit in melee: he joins the unit
  // the fewest enemy units could close with where no hex is out of reach, or where none could close with it.
  struct Host
  {
    int arm = 0;
    int32_t closing = 0;
    int32_t exposure = 0;
    float distance = 0.0f;
    uint32_t id = state::NO_ENTITY;
  };
  std::optional<Host> host;
  // Without the rules to ask, the list is empty and no host is looked for.
  for (uint32_t id : reachKnown ? placed.ids : std::vector<uint32_t>{})
  {
    const int32_t hex = positions_.hexIndexOfEntity(id);
    const auto* links = entityPart<ChildLinksComponent>(entities_, id, ChildLinks);
    const logic::TroopCategory category = entityInfo_.troopCategory(id);
    // A host must stand on the map, be no general, have no leader yet, not be linked to another
    // unit itself, not be artillery and have a form with a leader. The last is also what
    // joinGeneral needs; testing it here saves a trial that could only fail.
    if (hex < 0 || isGeneral(id) || links == nullptr || links->leader != state::NO_ENTITY ||
        (entityPart<ParentLinkComponent>(entities_, id, ParentLink) != nullptr &&
         entityPart<ParentLinkComponent>(entities_, id, ParentLink)->parent != state::NO_ENTITY) ||
        category == logic::TroopCategory::Artillery || entityInfo_.leaderVariantBlueprint(id) == nullptr ||
        !mayStandOn(unit, hex))
    {
      continue;
    }
    // Asked with him joined to it: a unit a general stands with is not met as the same unit alone.
    const engine::Vector3F away = entityPart<PositionComponent>(entities_, unit, Position)->position;
    // Stays -1 when joinGeneral refuses the unit, which tells that case from a unit no enemy could
    // close with.
    int32_t closing = -1;
    if (joinGeneral(unit, id))
    {
      closing = enemyReach_->unitsClosing(*world_, side, id);
      unjoinGeneral(unit);
    }
    // The trial has moved him to the unit's hex. He goes back to his waiting place so that the
    // next unit is judged without him standing beside this one.
    moveUnit(unit, away);
    if (closing < 0)
    {
      continue;
    }
    // Infantry gets 0 and every other arm 1, and the arm is compared first: an infantry unit that
    // two enemies could close with still goes before cavalry that none could. Within an arm the
    // counts decide, then the distance, then the lower id.
    const Host candidate{category == logic::TroopCategory::Infantry ? 0 : 1, closing, exposure(hex),
                         distanceFromEnemy(hex), id};
    const auto fitter = [](const Host& a, const Host& b)
    {
      if (a.arm != b.arm)
      {
        return a.arm < b.arm;
      }
      if (a.closing != b.closing)
      {
        return a.closing < b.closing;
      }
      if (a.exposure != b.exposure)
      {
        return a.exposure < b.exposure;
      }
      if (std::fabs(a.distance - b.distance) > BAND_WIDTH)
      {
        return a.distance > b.distance;
      }
      return a.id < b.id;
    };
    if (!host.has_value() || fitter(candidate, *host))
    {
      host = candidate;
    }
  }
  if (host.has_value() && (!safeHexExists || host->closing == 0))
  {
    // Only the choice is noted, as the trials have all been undone. The caller moves him to the
    // hex and joins him for real.
    joining = host->id;
    return positions_.hexIndexOfEntity(host->id);
  }
  // The first area with a hex out of reach; else the first where he joins his troops; else the first
  // area's hex of those the fewest enemy units reach, the fewest seeing it among them.
  for (bool (*wanted)(const Choice&) :
       {+[](const Choice& c) { return c.safe; }, +[](const Choice& c) { return c.joined; }})
  {
    // bests is searched once for a safe hex and then once for a joined one, so a safe hex in a
    // later area goes before a joined hex in an earlier one. The plus signs turn the two lambdas
    // into plain function pointers; as lambdas they would have different types and could not share
    // the list.
    const auto found = std::find_if(bests.begin(), bests.end(), wanted);
    if (found != bests.end())
    {
      return found->hex;
    }
  }
  // Of equal choices the first is returned, so a tie goes to the earlier area.
  const auto leastExposed =
      std::min_element(bests.begin(), bests.end(),
                       [](const Choice& a, const Choice& b)
                       { return a.exposure != b.exposure ? a.exposure < b.exposure : a.seen < b.seen; });
  return leastExposed == bests.end() ? -1 : leastExposed->hex;
}

// Changes a standing unit from one blueprint to another part by part. A part is replaced only when
// the two blueprints differ in it: if both say 10 hit points, a unit that has 7 keeps its 7. With
// no old blueprint every part of the form is put in, and parts the form does not have stay on the
// unit.
void DeploymentPlanner::takeForm(uint32_t unit, const Blueprint* was, const Blueprint& form)
{
  // The form's own parts replace the other form's; what the unit's slot set (its quality, its points)
  // stays where the two forms agree.
  for (const auto& [type, model] : form.components())
  {
    const Component* old = was != nullptr ? was->component(type) : nullptr;
    if (model == nullptr || (old != nullptr && old->equals(*model)))
    {
      continue;
    }
    entities_.removeComponent(unit, type);
    entities_.addComponent(model->clone(), unit);
  }
  // Set after the parts, so that the next change of form compares against the blueprint the unit
  // now really has.
  entities_.setBlueprint(unit, &form);
  entities_.notifyEntityChanged(unit);
}

// Undoes joinGeneral: clears his link and returns the unit to its form without a leader, if it has
// one. It does nothing when he is not the leader of the unit he is linked to, as aboard a
// transport. His position is left for the caller to change.
void DeploymentPlanner::unjoinGeneral(uint32_t general)
{
  auto* parent = entityPart<ParentLinkComponent>(entities_, general, ParentLink);
  const uint32_t unit = parent != nullptr ? parent->parent : state::NO_ENTITY;
  auto* links =
      unit != state::NO_ENTITY ? entityPart<ChildLinksComponent>(entities_, unit, ChildLinks) : nullptr;
  if (links == nullptr || links->leader != general)
  {
    return;
  }
  parent->parent = state::NO_ENTITY;
  if (const Blueprint* plain = entityInfo_.withoutLeaderBlueprint(unit))
  {
    takeForm(unit, entities_.blueprintOf(unit), *plain);
  }
}

// Tests everything before it changes anything, so false leaves both the general and the unit as
// they were. The unit takes its form with a leader first, and only then are the links set in both
// directions: he in a place of the unit, the unit as his parent.
bool DeploymentPlanner::joinGeneral(uint32_t general, uint32_t unit)
{
  const Blueprint* plain = entities_.blueprintOf(unit);
  const Blueprint* form = entityInfo_.leaderVariantBlueprint(unit);
  auto* position = entityPart<PositionComponent>(entities_, unit, Position);
  const auto* formLinks =
      form != nullptr ? static_cast<const ChildLinksComponent*>(form->component(ChildLinks)) : nullptr;
  // A permanent place is not open to a general even when it is empty.
  const auto freeSlot = [](const ChildLink& link)
  { return !link.permanent && link.entity == state::NO_ENTITY; };
  if (formLinks == nullptr || position == nullptr ||
      std::none_of(formLinks->links.begin(), formLinks->links.end(), freeSlot))
  {
    return false;
  }
  takeForm(unit, plain, *form);
  // Fetched only now, because takeForm may have put a new link part in place of the old one.
  auto* links = entityPart<ChildLinksComponent>(entities_, unit, ChildLinks);
  std::find_if(links->links.begin(), links->links.end(), freeSlot)->entity = general;
  links->leader = general;
  auto* parent = entityPart<ParentLinkComponent>(entities_, general, ParentLink);
  if (parent == nullptr)
  {
    entities_.addComponent(std::make_unique<ParentLinkComponent>(), general);
    parent = entityPart<ParentLinkComponent>(entities_, general, ParentLink);
  }
  parent->parent = unit;
  // Brings him to the unit's exact position; moveUnit also carries his own linked figures along
  // and renews the occupancy.
  moveUnit(general, position->position);
  return true;
}

// Answers three questions in turn: whether the set-up rules let the unit stand there, whether a
// unit of the same kind holds the hex already, and whether those standing there may stay beside
// it. The unit ends where it began, whatever the answer.
bool DeploymentPlanner::mayStandOn(uint32_t unit, int32_t hex)
{
  // The set-up's own question: the planner puts no unit where the player could not put it by hand.
  if (!orders::DeploymentOrder::mayStandOnHex(unit, hex, entities_, *world_, positions_, entityInfo_))
  {
    return false;
  }
  // Battalions, squadrons and batteries each take a hex of their own: a stack fires as many volleys
  // from one hex and takes one blow for all. Only a general shares, with the unit he joins.
  std::vector<uint32_t> standing;
  positions_.entitiesInHex(hex, componentBit(Allegiance) | componentBit(HitPoints), standing);
  std::vector<uint32_t> others;
  for (uint32_t other : standing)
  {
    const auto* parent = entityPart<ParentLinkComponent>(entities_, other, ParentLink);
    // A unit joined to or carried by another is not counted by itself, as the one it is linked to
    // stands for both. The unit being asked about is skipped too, so its present hex does not
    // refuse it.
    if (other == unit || (parent != nullptr && parent->parent != state::NO_ENTITY))
    {
      continue;
    }
    // Two generals or two units of troops never share a hex. One of each goes on to the question
    // below.
    if (isGeneral(unit) == isGeneral(other))
    {
      return false;
    }
    others.push_back(other);
  }
  if (others.empty())
  {
    return true;
  }
  // Each unit already there must still be one the set-up would let stand there with this one beside
  // it: a general may not be left on a hex the rules let him only pass through.
  const engine::Vector3F away = entityPart<PositionComponent>(entities_, unit, Position)->position;
  // Written straight into the part instead of through moveUnit, because the move is taken back a
  // few lines on and neither figures nor drawing should follow it. The occupancy has to be renewed
  // both times: before the question so that the rules see him there, and after it so that he is
  // not still found there.
  entityPart<PositionComponent>(entities_, unit, Position)->position = world_->hexAt(hex)->positionRef();
  positions_.invalidateOccupancy();
  const bool shared = std::all_of(others.begin(), others.end(),
                                  [&](uint32_t other) {
                                    return orders::DeploymentOrder::mayStandOnHex(
                                        other, hex, entities_, *world_, positions_, entityInfo_);
                                  });
  entityPart<PositionComponent>(entities_, unit, Position)->position = away;
  positions_.invalidateOccupancy();
  return shared;
}

// Moves the unit with its linked figures, asks its drawing parts for a refresh and renews the
// occupancy. A unit without a position part is left alone.
void DeploymentPlanner::moveUnit(uint32_t unit, const engine::Vector3F& to)
{
  auto* position = entityPart<PositionComponent>(entities_, unit, Position);
  if (position == nullptr)
  {
    return;
  }
  // The old position has to be kept before it is overwritten, since the linked figures are shifted
  // by the difference between the two.
  const engine::Vector3F from = position->position;
  position->position = to;
  if (auto* model = entityPart<ModelDrawComponent>(entities_, unit, ModelDraw))
  {
    model->redraw = true;
  }
  if (auto* drawing = entityPart<StaticDrawComponent>(entities_, unit, StaticDraw))
  {
    drawing->refresh = true;
  }
  moveLinkedChildren(unit, from, to);
  positions_.invalidateOccupancy();
}

// Builds a template for one unit from the group's draft and the blueprint: where the draft has a
// part it wins, otherwise the blueprint's is copied and noted as inherited. Returns NO_ENTITY when
// the spawner made no unit, which both callers test for.
uint32_t DeploymentPlanner::spawnFromDraft(const Blueprint& blueprint, const ComponentSlots& draft,
                                           const engine::Vector3F& position, uint32_t side, uint32_t id)
{
  // Each unit gets its own copies: the group's draft stays as read for the next deployment.
  Blueprint::ComponentMap parts;
  Blueprint::TypeSet inherited;
  for (uint32_t t = 0; t < COUNT; ++t)
  {
    const auto type = static_cast<ComponentType>(t);
    if (draft[type] != nullptr)
    {
      parts[type] = draft[type]->clone();
    }
    else if (const Component* original = blueprint.component(type))
    {
      parts[type] = original->clone();
      inherited.insert(type);
    }
  }
  // A blueprint holds no place on the map (a scenario's state gives its units theirs): a unit placed
  // from an army or a force gets a position and a facing of its own, or it would stand on no hex, face
  // nowhere and its linked figures could not be laid out.
  if (parts.find(Position) == parts.end())
  {
    parts[Position] = std::make_unique<PositionComponent>();
  }
  if (parts.find(Facing) == parts.end())
  {
    auto facing = std::make_unique<FacingComponent>();
    // Only a starting value: deployUnit turns the unit towards the enemy afterwards, and
    // deployForceEntry writes the facing of its deployment point over it.
    facing->direction = engine::Vector2F{1.0f, 0.0f};
    parts[Facing] = std::move(facing);
  }
  const Blueprint unitTemplate(std::move(parts), &blueprint, std::move(inherited),
                               Blueprint::ChildMap(blueprint.children()), std::string(), 0);
  return spawner_.spawnWithoutName(&unitTemplate, id, state::DeploymentPlacement, position, side);
}

// Puts the unit into the first transport of its side in the same hex that has a free place, and
// links the two both ways. The unit must already have been moved to that hex. When every transport
// there is full, it simply stays on the hex without a link.
void DeploymentPlanner::boardTransport(uint32_t unit, uint32_t side)
{
  std::vector<uint32_t> inHex;
  positions_.entitiesInHex(positions_.hexIndexOfEntity(unit),
                           components::componentBit(Allegiance) | components::componentBit(ChildLinks),
                           inHex);
  for (uint32_t candidate : inHex)
  {
    const auto* allegiance = entityPart<AllegianceComponent>(entities_, candidate, Allegiance);
    auto* links = entityPart<ChildLinksComponent>(entities_, candidate, ChildLinks);
    if (candidate == unit || allegiance == nullptr || allegiance->side != side || links == nullptr ||
        !links->transport)
    {
      continue;
    }
    // Permanent places are never given to a passenger, even when empty.
    const auto place = std::find_if(links->links.begin(), links->links.end(),
                                    [](const ChildLink& link)
                                    { return link.entity == state::NO_ENTITY && !link.permanent; });
    if (place == links->links.end())
    {
      continue;
    }
    place->entity = unit;
    auto* parent = entityPart<ParentLinkComponent>(entities_, unit, ParentLink);
    if (parent == nullptr)
    {
      entities_.addComponent(std::make_unique<ParentLinkComponent>(), unit);
      parent = entityPart<ParentLinkComponent>(entities_, unit, ParentLink);
    }
    parent->parent = candidate;
    return;
  }
}

// Turns the unit towards a weighted middle of the ten nearest enemy deployment hexes, so that it
// faces the bulk of them and not just the closest one. A unit waiting off the map is turned from
// where it waits.
void DeploymentPlanner::faceEnemy(uint32_t unit, const engine::Vector3F& position,
                                  const std::set<int32_t>& enemyHexes)
{
  auto* facing = entityPart<FacingComponent>(entities_, unit, Facing);
  if (facing == nullptr)
  {
    return;
  }
  const engine::Vector2F here{position.x, position.y};
  const gamerules::HexGrid& grid = world_->gridGeometry();
  std::vector<std::pair<float, engine::Vector2F>> nearest;
  for (int32_t hex : enemyHexes)
  {
    const engine::Vector2F centre = grid.hexCentre(hex);
    nearest.emplace_back(planarDistance(here, centre), centre);
  }
  // Ties keep the lower hex first.
  std::stable_sort(nearest.begin(), nearest.end(),
                   [](const auto& a, const auto& b) { return a.first < b.first; });
  if (nearest.size() > 10)
  {
    nearest.resize(10);
  }

  engine::Vector2F target{0.0f, 0.0f};
  const float spread = nearest.empty() ? 0.0f : nearest.back().first - nearest.front().first;
  // One enemy hex, or ten equally far away, leaves no spread to divide by, so the first of them is
  // the target. With no enemy hexes the target stays at the point (0, 0).
  if (spread < 0.00001f)
  {
    if (!nearest.empty())
    {
      target = nearest.front().second;
    }
  }
  else
  {
    float weights = 0.0f;
    engine::Vector2F sum{0.0f, 0.0f};
    for (const auto& [distance, centre] : nearest)
    {
      // The weight falls steeply from 1 at the nearest hex to 0 at the farthest. With distances
      // from 4 to 8 the spread is 4: a hex at 5 weighs 0.75 to the fourth power, about 0.32, and
      // one at 6 about 0.06. The nearest hex always adds 1, so weights is never zero below.
      const float weight = std::pow((spread - (distance - nearest.front().first)) / spread, 4.0f);
      sum.x += centre.x * weight;
      sum.y += centre.y * weight;
      weights += weight;
    }
    target = engine::Vector2F(sum.x / weights, sum.y / weights);
  }
  const float angle = std::atan2(target.y - here.y, target.x - here.x);
  facing->direction = engine::Vector2F(std::cos(angle), std::sin(angle));
}

// Asks whether a unit of this blueprint could enter the hex from outside the map. Without a
// movement ability it comes down to obstructions and terrain, and note is left as the caller set
// it; with one, the movement rules decide and note tells how the step would go.
bool DeploymentPlanner::canDeployOn(const Blueprint& unit, uint32_t side,
                                    const gamerules::MovementAbility* ability, int32_t hex, int32_t& note)
{
  if (ability == nullptr)
  {
    if (positions_.anyEntityInHexWith(hex, components::componentBit(Obstruction)))
    {
      return false;
    }
    const staticmodel::Hex* cell = world_->hexAt(hex);
    // A hex without a terrain entry counts as open, while an index with no hex at all is refused
    // below.
    const staticmodel::HexTerrainType terrain = cell != nullptr && cell->getTerrain() != nullptr
                                                    ? cell->getTerrain()->type()
                                                    : staticmodel::HexTerrainType::Open;
    return cell != nullptr && terrain != staticmodel::HexTerrainType::Impassable &&
           terrain != staticmodel::HexTerrainType::Blocked;
  }
  const auto* obstruction = blueprintPart<ObstructionComponent>(unit, Obstruction);
  const auto* hitPoints = blueprintPart<HitPointsComponent>(unit, HitPoints);
  const auto* morale = blueprintPart<MoralePointsComponent>(unit, MoralePoints);
  const auto* facing = blueprintPart<FacingComponent>(unit, Facing);
  const auto* allegiance = blueprintPart<AllegianceComponent>(unit, Allegiance);

  // The mover is filled from the blueprint and not from a unit, so hit points, morale and facing
  // are those of the model, whatever state a spawned unit is in. boardingHex needs this, as it may
  // ask about a form the unit does not have at that moment.
  gamerules::MoverContext mover;
  mover.sideRecord = entityPart<SideComponent>(entities_, side, Side);
  mover.interpenetrationType = obstruction != nullptr ? obstruction->interpenetrationType : nullptr;
  mover.fromHex = -1;
  mover.toHex = hex;
  mover.world = world_;
  mover.side = side;
  mover.purpose = 0;
  mover.quality = blueprintPart<QualityComponent>(unit, Quality);
  mover.troopCategory = static_cast<int32_t>(entityInfo_.troopCategoryOfBlueprint(&unit));
  mover.neighbourMask = obstruction != nullptr ? obstruction->neighbourMask : 0;
  mover.loadable = obstruction != nullptr && obstruction->lt;
  mover.zoneOfControlRule = 2;
  mover.childLinks = blueprintPart<ChildLinksComponent>(unit, ChildLinks);
  mover.disrupted =
      morale != nullptr && morale->current == 0 && morale->full == 1 && !mod_.usesActionPoints();
  mover.hitPoints = hitPoints != nullptr ? static_cast<int32_t>(hitPoints->current) : 0;
  mover.rangedWeapon = blueprintPart<RangedWeaponComponent>(unit, RangedWeapon);
  mover.sideSpec = allegiance != nullptr ? allegiance->sideSpec : nullptr;
  mover.blueprint = &unit;
  mover.direction = facing != nullptr ? gamerules::facingFromVector(facing->direction) : 0;

  gamerules::StepNote stepNote = gamerules::StepNote::None;
  const gamerules::StepResult result = ability->stepResult(mover, stepNote);
  note = static_cast<int32_t>(stepNote);
  // Having to stop on entering is no obstacle, since the unit is to stay there anyway.
  return result == gamerules::StepResult::Enter || result == gamerules::StepResult::EnterAndStop;
}

// Brings in up to count waiting units of the side, drawn at random, each to the first deployment
// point of its arrival area that it can enter. A unit that can enter none of them stays in reserve
// and does not use up the count, so another gets its turn.
void DeploymentPlanner::addReserves(uint32_t side, int32_t count)
{
  if (world_ == nullptr)
  {
    logger_log(LOG_LEVEL_WARNING, "addReserves: no map is loaded");
    return;
  }
  std::vector<uint32_t> candidates;
  for (const auto& [id, component] : entities_.componentMap(Deployment))
  {
    const auto* deployment = static_cast<const DeploymentComponent*>(component.get());
    const auto* allegiance = entityPart<AllegianceComponent>(entities_, id, Allegiance);
    if (!deployment->deployed && deployment->arrivalArea != nullptr && allegiance != nullptr &&
        allegiance->side == side && entities_.getComponent(id, Position) != nullptr)
    {
      candidates.push_back(id);
    }
  }
  while (count > 0 && !candidates.empty())
  {
    const auto picked = candidates.begin() + static_cast<std::ptrdiff_t>(die_.next() % candidates.size());
    const uint32_t unit = *picked;
    // Removed before any test, so that each candidate is tried once and the loop ends even when
    // none can enter.
    candidates.erase(picked);
    const Blueprint* blueprint = entities_.blueprintOf(unit);
    if (blueprint == nullptr)
    {
      logger_log(LOG_LEVEL_WARNING, "Reserve candidate entity %u lacks original blueprint", unit);
      continue;
    }
    auto* deployment = entityPart<DeploymentComponent>(entities_, unit, Deployment);
    const auto* mobility = entityPart<MobilityComponent>(entities_, unit, Mobility);
    const gamerules::MovementAbility* ability = mobility != nullptr ? mobility->movementAbility : nullptr;
    for (const staticmodel::Deployment* point :
         world_->findDeployments(deployment->arrivalArea->str(), static_cast<int32_t>(side)))
    {
      const staticmodel::Hex* hex = world_->hexAtPosition(point->position);
      int32_t note = 0;
      if (hex == nullptr || !canDeployOn(*blueprint, side, ability, hex->getIndex(), note))
      {
        continue;
      }
      auto* position = entityPart<PositionComponent>(entities_, unit, Position);
      const engine::Vector3F from = position->position;
      // The unit takes the position of the hex and not that of the deployment point, which may lie
      // anywhere within it.
      position->position = hex->positionRef();
      if (auto* model = entityPart<ModelDrawComponent>(entities_, unit, ModelDraw))
      {
        model->redraw = true;
      }
      if (auto* drawing = entityPart<StaticDrawComponent>(entities_, unit, StaticDraw))
      {
        drawing->refresh = true;
      }
      moveLinkedChildren(unit, from, position->position);
      deployment->deployed = true;
      // Has to happen before the next candidate is tried, or that one could be let into the hex
      // just taken.
      positions_.invalidateOccupancy();
      --count;
      break;
    }
  }
}

// Shifts each linked figure by the same step as its unit, so its offset stays: a move from (-2, 0,
// 0) to (3, 4, 0) takes a figure at (-1.5, 0, 0) to (3.5, 4, 0). Only direct links are followed,
// and a link whose entity has no position is passed over. Renewing the occupancy is left to the
// caller.
void DeploymentPlanner::moveLinkedChildren(uint32_t entity, const engine::Vector3F& from,
                                           const engine::Vector3F& to)
{
  const auto* links = entityPart<ChildLinksComponent>(entities_, entity, ChildLinks);
  if (links == nullptr)
  {
    return;
  }
  for (const ChildLink& link : links->links)
  {
    if (auto* position = entityPart<PositionComponent>(entities_, link.entity, Position))
    {
      position->position.x += to.x - from.x;
      position->position.y += to.y - from.y;
      position->position.z += to.z - from.z;
    }
  }
}

// Writes the army's slots to the debug log in two tables, those on the map and those in reserve,
// each with its total. The actual share can lie below the desired one, because chooseReserves
// stops before the cost on the map drops under its target: 160 of 200 points on the map show as
// 20.0% even when 25% were asked for.
void DeploymentPlanner::logReport(const ArmySpecChoice& army, const std::set<int32_t>& reserves,
                                  float percentage)
{
  const ArmySpec& spec = army.spec();
  const int32_t total = army.totalCost();
  std::vector<std::vector<std::string>> immediateRows;
  std::vector<std::vector<std::string>> reserveRows;
  int32_t immediate = 0;
  for (int32_t i = 0; i < spec.slotCount(); ++i)
  {
    if (army.stateAt(i) == NotTaken)
    {
      continue;
    }
    const ArmySpecGroup* slot = spec.slotAt(i);
    std::vector<std::string> row{std::to_string(slot->cost), slot->name, slot->nonOptional ? "Core" : ""};
    if (reserves.count(i) != 0)
    {
      reserveRows.push_back(std::move(row));
    }
    else
    {
      immediate += slot->cost;
      immediateRows.push_back(std::move(row));
    }
  }
  // An army of no cost has no share in reserve.
  const float actual =
      total > 0 ? static_cast<float>(total - immediate) / static_cast<float>(total) * 100.0f : 0.0f;
  std::vector<std::vector<std::string>> rows;
  rows.push_back({"\nArmy '" + army.name() + "': Immediate deployment:"});
  rows.insert(rows.end(), immediateRows.begin(), immediateRows.end());
  rows.push_back({std::to_string(immediate), "Total", ""});
  rows.push_back({fmt::format("Reserves (desired {:0.1f}%, actual {:0.1f}%):", percentage, actual)});
  rows.insert(rows.end(), reserveRows.begin(), reserveRows.end());
  rows.push_back({std::to_string(total - immediate), "Total", ""});
  logger_log(LOG_LEVEL_DEBUG, "%s",
             z2d::utils::formatTable(rows, z2d::utils::RightAlignedColumns(1)).c_str());
}

} // namespace armies
