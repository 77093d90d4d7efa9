/*
 * Scores a unit's candidate orders by where they leave it: in cover, in reach of a good shot, or
 * near where it stands. The scoreOrders methods write into scores, which runs parallel to
 * candidates, and an early return leaves the scores as they came in. GetWithinRange takes the most
 * steps: it derives a threshold from the unit's attack potential, marks moves to hexes that beat
 * it, and if there are none scores the moves by the cost that remains to hexes worth reaching. The
 * attack filters read the worth of a hex from the shared cache.
 */
#include "game/ai/PositionFilters.h"

#include "game/ai/AICache.h"
#include "game/ai/FilterSupport.h"
#include "game/ai/PathFinder.h"
#include "game/ai/ReachableRegionCache.h"
#include "game/ai/RegionMap.h"
#include "game/ai/RemainingCost.h"
#include "game/components/AIComponent.h"
#include "game/components/AllegianceComponent.h"
#include "game/components/MobilityComponent.h"
#include "game/components/NapoleonicDefenceComponent.h"
#include "game/components/ObstructionComponent.h"
#include "game/components/PositionComponent.h"
#include "game/components/RangedWeaponComponent.h"
#include "game/gamerules/CombatFactory.h"
#include "game/gamerules/MovementAbility.h"
#include "game/logic/CombatInfo.h"
#include "game/logic/ComponentLookup.h"
#include "game/logic/PositionInfo.h"
#include "game/staticmodel/Hex.h"
#include "game/staticmodel/Mod.h"
#include "game/staticmodel/RangedWeaponSpec.h"
#include "game/staticmodel/TerrainTypes.h"
#include "game/staticmodel/World.h"
#include "game/utils/InternedString.h"

#include <algorithm>
#include <bit>
#include <cfloat>
#include <climits>
#include <utility>

namespace ai
{

namespace
{

constexpr int32_t DEFENSIVE_WALL = 1;
constexpr int32_t PALISADE = 2;
// The cover a wall gives. It ranks against ordinary cover values, so a unit behind a wall does not
// count a hex of cover 1 as an equal.
constexpr int32_t WALL_COVER = 2;

// One walled side is enough, whichever way it faces; where the enemy stands plays no part.
bool isWallHex(const staticmodel::Hex& hex)
{
  for (int32_t side = 0; side < 6; ++side)
  {
    if (hex.hasSideTerrain(side, DEFENSIVE_WALL) || hex.hasSideTerrain(side, PALISADE))
    {
      return true;
    }
  }
  return false;
}

using logic::componentOf;

constexpr float LONG_RANGE_CAP = 0.1f;
constexpr float SHORT_RANGE_CAP = 0.6f;
constexpr int32_t LONG_RANGE = 5;
constexpr float UNKNOWN_POTENTIAL = 0.5f;
constexpr float EFFECTIVE = 0.0001f;
constexpr int32_t NEAR_TARGET = 7;
constexpr std::size_t APPROACH_TARGETS = 5;
// The float just below one third. 1.0f / 3.0f rounds to the next float up, which would shift the
// bar in PositionForBetterAttack and could change a borderline move.
const float ONE_THIRD = std::bit_cast<float>(0x3EAAAAAAu);

// Some attack entry of the weapon has an effect worth the name at some range.
bool hasEffectiveAttack(const staticmodel::RangedWeaponSpec& spec)
{
  for (const auto& [formation, attack] : spec.attacks())
  {
    for (const auto* list : {&attack.byRange(), &attack.byRangeVsArmoured()})
    {
      if (std::any_of(list->begin(), list->end(), [](float v) { return v > EFFECTIVE; }))
      {
        return true;
      }
    }
  }
  return false;
}

// The range at which the attack does most (the smallest of equals); -1 when it does nothing.
int32_t bestRangeOf(const staticmodel::RangedWeaponSpec& spec, const staticmodel::RangeEffectTable& attack)
{
  int32_t best = -1;
  float most = 0.0f;
  for (int32_t range = 1; range <= spec.maximumRange(); ++range)
  {
    // The better of the two effects counts, whatever the actual enemy is. Effects of 0.2, 0.5 and
    // 0.5 at ranges 1 to 3 give range 2.
    const float effect = std::max(attack.effectAtRange(range, false), attack.effectAtRange(range, true));
    if (effect > most)
    {
      most = effect;
      best = range;
    }
  }
  return best;
}

// Null when the unit has no AI component or the component names no area; callers take null as no
// restriction.
const staticmodel::Area* avoidAreaOf(const state::EntityManager& store, uint32_t unit,
                                     const staticmodel::World& world)
{
  const auto* ai = componentOf<components::AIComponent>(store, unit, components::AI);
  return ai != nullptr && ai->avoidArea != nullptr ? world.findArea(ai->avoidArea->str()) : nullptr;
}

bool isCavalry(const state::EntityManager& store, uint32_t unit)
{
  using staticmodel::NapoleonicTroopType;
  const auto* defence =
      componentOf<components::NapoleonicDefenceComponent>(store, unit, components::NapoleonicDefence);
  // Troop types are known only through this component, so a unit without it never counts as
  // cavalry.
  if (defence == nullptr)
  {
    return false;
  }
  switch (defence->troopType)
  {
  case NapoleonicTroopType::ArmouredCavalry:
  case NapoleonicTroopType::HeavyCavalry:
  case NapoleonicTroopType::Lancers:
  case NapoleonicTroopType::LightCavalry:
    return true;
  default:
    return false;
  }
}

bool hasDefence(const state::EntityManager& store, uint32_t unit)
{
  return store.hasAnyComponent(unit, components::componentBit(components::TankDefence) |
                                         components::componentBit(components::NapoleonicDefence));
}

} // namespace

// The hex's own cover value comes first and a wall is looked for only when that is 0. A walled hex
// of cover 1 therefore counts 1, not WALL_COVER.
int32_t defensiveCoverOf(int32_t hexIndex, bool armoured, logic::PositionInfo& positions,
                         const state::EntityManager& store, const staticmodel::World& world)
{
  const int32_t cover = coverValueOf(store, positions, hexIndex, armoured);
  if (cover != 0)
  {
    return cover;
  }
  const staticmodel::Hex* hex = world.hexAt(hexIndex);
  return hex != nullptr && isWallHex(*hex) ? WALL_COVER : 0;
}

bool isInDefensivePosition(uint32_t unit, logic::PositionInfo& positions, const state::EntityManager& store,
                           const staticmodel::World& world)
{
  // A unit with neither defence component is never in a defensive position, however good its hex.
  if (!hasDefence(store, unit))
  {
    return false;
  }
  return defensiveCoverOf(positions.hexIndexOfEntity(unit), isArmoured(store, unit), positions, store,
                          world) != 0;
}

// Uses the cover the unit has now as the bar for its moves. With cover 2, moves to hexes of cover
// 2 or 3 become goals, while a move to cover 1 and orders other than moves keep their scores. A
// move to the unit's own hex meets the bar by definition.
void HoldDefensivePosition::scoreOrders(const orders::PossibleOrderList& candidates,
                                        std::vector<float>& scores, uint32_t unit, int32_t,
                                        const staticmodel::World& world)
{
  const int32_t here = positions_.hexIndexOfEntity(unit);
  if (here < 0 || !hasDefence(store_, unit))
  {
    return;
  }
  const bool armoured = isArmoured(store_, unit);
  const int32_t current = defensiveCoverOf(here, armoured, positions_, store_, world);
  // Without cover there is nothing to hold; going on would make every move a goal, since any cover
  // is at least 0.
  if (current == 0)
  {
    return;
  }
  for (std::size_t i = 0; i < candidates.size(); ++i)
  {
    if (isMove(*candidates[i]) &&
        defensiveCoverOf(destinationOf(*candidates[i]), armoured, positions_, store_, world) >= current)
    {
      scores[i] = GOAL;
    }
  }
}

// Works in two stages: scoreFiringPositions looks for moves that end where the unit can attack
// well enough, and only when it finds none does scoreApproach run its costlier searches for a way
// closer.
void GetWithinRange::scoreOrders(const orders::PossibleOrderList& candidates, std::vector<float>& scores,
                                 uint32_t unit, int32_t side, const staticmodel::World& world)
{
  const auto firstMove =
      std::find_if(candidates.begin(), candidates.end(), [](const auto& c) { return isMove(*c); });
  // Only the first move in the list is looked at, so the filter depends on the order of the
  // candidates: it does nothing when that move ends on the unit's own hex, or when there is no
  // move.
  if (firstMove == candidates.end() || destinationOf(**firstMove) == positions_.hexIndexOfEntity(unit))
  {
    return;
  }
  std::vector<logic::MorphChainWeapon> forms;
  combatInfo_.collectMorphChainWeapons(unit, forms);
  float cap = LONG_RANGE_CAP;
  // The first weapon link of the first form alone sets the cap: a maximum range of 5 gives 0.6, a
  // range of 6 gives 0.1. Without such a link the cap stays at 0.1.
  if (!forms.empty() && forms.front().component != nullptr && !forms.front().component->links.empty() &&
      forms.front().component->links.front().spec != nullptr)
  {
    cap = forms.front().component->links.front().spec->maximumRange() > LONG_RANGE ? LONG_RANGE_CAP
                                                                                   : SHORT_RANGE_CAP;
  }
  // The cap keeps a strong unit from holding out for its ideal hex. With potential 0.8 and cap
  // 0.1, a hex scoring 0.15 is good enough.
  const float threshold = std::min(attackPotential(unit, world) - SCORE_TIE, cap);
  // When this finds no move it may still have rewritten the scores, and scoreApproach starts from
  // what it left.
  if (scoreFiringPositions(candidates, scores, unit, side, threshold, world))
  {
    return;
  }
  scoreApproach(candidates, scores, unit, world);
}

// Estimates the best shot the unit could have at the nearest enemy, trying for each usable weapon
// the hexes that lie at that weapon's most effective range. Whether the unit can get to those
// hexes is not asked.
float GetWithinRange::attackPotential(uint32_t unit, const staticmodel::World& world)
{
  const auto* defence =
      componentOf<components::NapoleonicDefenceComponent>(store_, unit, components::NapoleonicDefence);
  // -1 stands for no formation and selects the weapon's default attack; the estimate below is then
  // given 0 instead.
  const int32_t formation = defence != nullptr ? static_cast<int32_t>(defence->formation) : -1;
  const staticmodel::Hex* here = positions_.hexOfEntity(unit);
  if (here == nullptr)
  {
    return UNKNOWN_POTENTIAL;
  }
  uint32_t enemy = state::NO_ENTITY;
  const staticmodel::Hex* enemyHex = nullptr;
  int32_t nearest = INT_MAX;
  for (const auto& [id, hex] : cache_.enemyPositions())
  {
    const int32_t distance = here->distanceTo(hex);
    // Strict, so of equally near enemies the first one listed is kept.
    if (distance < nearest)
    {
      nearest = distance;
      enemy = id;
      enemyHex = hex;
    }
  }
  if (enemyHex == nullptr)
  {
    return UNKNOWN_POTENTIAL;
  }
  float best = 0.0f;
  std::vector<logic::EntityRangedWeapon> usable;
  combatInfo_.collectUsableRangedWeapons(unit, usable);
  for (const logic::EntityRangedWeapon& weapons : usable)
  {
    for (std::size_t i = 0; i < weapons.component->links.size(); ++i)
    {
      const staticmodel::RangedWeaponSpec* spec = weapons.component->links[i].spec;
      const staticmodel::RangeEffectTable* attack = spec == nullptr ? nullptr
                                                    : formation < 0 ? spec->defaultAttack()
                                                                    : spec->findAttackForFormation(formation);
      const int32_t range = attack == nullptr ? -1 : bestRangeOf(*spec, *attack);
      if (range < 0)
      {
        continue;
      }
      // Walks the square of columns and rows around the enemy and keeps the hexes at exactly the
      // wanted distance. Range 2 looks at 25 points; those off the map or at another distance are
      // skipped.
      for (int32_t column = enemyHex->getColumn() - range; column <= enemyHex->getColumn() + range; ++column)
      {
        for (int32_t row = enemyHex->getRow() - range; row <= enemyHex->getRow() + range; ++row)
        {
          const staticmodel::Hex* from = world.hexAtPoint(staticmodel::World::hexCentre(column, row));
          if (from == nullptr || from->distanceTo(enemyHex) != range)
          {
            continue;
          }
          float secondary = 0.0f;
          const double estimate = combatFactory_.estimateRangedAttackForAI(
              unit, weapons.entity, enemy, from, world, spec, static_cast<int32_t>(i), std::max(formation, 0),
              weapons.component, nullptr, nullptr, secondary, replay_);
          best = std::max(best, static_cast<float>(estimate));
        }
      }
    }
  }
  // An estimate of 0 is treated as unknown. Passing it on would lower the threshold to minus
  // SCORE_TIE, and a hex scoring 0 could then pass as a firing position.
  return best > 0.0f ? best : UNKNOWN_POTENTIAL;
}

// Sets each candidate to GOAL or 0 and returns true only when a move reached GOAL. Other orders
// can become goals without changing the answer, so a unit with a good shot from its present hex
// still goes on to scoreApproach if no move qualifies.
bool GetWithinRange::scoreFiringPositions(const orders::PossibleOrderList& candidates,
                                          std::vector<float>& scores, uint32_t unit, int32_t side,
                                          float threshold, const staticmodel::World&)
{
  const int32_t here = positions_.hexIndexOfEntity(unit);
  // Returns before any score is written, so the caller goes on with the incoming scores.
  if (sideRecordOf(store_, side) == nullptr || here < 0)
  {
    return false;
  }
  const float fromHere = cache_.bestAttackScoreFrom(unit, here);
  bool firingPosition = false;
  for (std::size_t i = 0; i < candidates.size(); ++i)
  {
    if (!isMove(*candidates[i]))
    {
      // Orders other than moves leave the unit where it is, so they share the score of its present
      // hex.
      scores[i] = threshold < fromHere ? GOAL : 0.0f;
    }
    else if (static_cast<const orders::PossibleMove&>(*candidates[i]).firstFlag)
    {
      scores[i] = 0.0f;
    }
    else if (threshold < cache_.bestAttackScoreFrom(unit, destinationOf(*candidates[i])))
    {
      scores[i] = GOAL;
      firingPosition = true;
    }
    else
    {
      scores[i] = 0.0f;
    }
  }
  return firingPosition;
}

// Collects the hexes the unit would like to attack from, drops those its region map rules out,
// finds what it costs to go on to the rest, and scores the moves by that remaining cost.
void GetWithinRange::scoreApproach(const orders::PossibleOrderList& candidates, std::vector<float>& scores,
                                   uint32_t unit, const staticmodel::World& world)
{
  const auto* mobility = componentOf<components::MobilityComponent>(store_, unit, components::Mobility);
  if (mobility == nullptr)
  {
    return;
  }
  // The smallest minimum range among effective weapons of all forms in the chain, not just the
  // first; -1 means there is none.
  int32_t minimumRange = -1;
  std::vector<logic::MorphChainWeapon> forms;
  combatInfo_.collectMorphChainWeapons(unit, forms);
  for (const logic::MorphChainWeapon& form : forms)
  {
    // The conditional yields a copy of the links, or an empty list for a form without a component.
    // link refers into that temporary, so it must not be kept past the loop.
    for (const components::WeaponLink& link :
         form.component != nullptr ? form.component->links : std::vector<components::WeaponLink>{})
    {
      if (link.spec != nullptr && hasEffectiveAttack(*link.spec) &&
          (minimumRange < 0 || link.spec->minimumRange() < minimumRange))
      {
        minimumRange = link.spec->minimumRange();
      }
    }
  }

  const AICache::HexSet& nextToEnemies = cache_.hexesNextToEnemies();
  const AICache::HexSet& enemyHexes = cache_.enemyHexes();
  std::set<int32_t> targets;
  // Weapons that work at range 0 or 1 call for a hex beside an enemy, as does having only a close
  // weapon. A unit with neither gets no targets, and its scores stay as they are.
  if ((minimumRange >= 0 && minimumRange < 2) ||
      (minimumRange < 0 && store_.hasAllComponents(unit, components::componentBit(components::CloseWeapon))))
  {
    for (const staticmodel::Hex* hex : nextToEnemies)
    {
      targets.insert(hex->getIndex());
    }
  }
  else if (minimumRange == 2)
  {
    for (const staticmodel::Hex* hex : nextToEnemies)
    {
      for (int32_t direction = 0; direction < 6; ++direction)
      {
        const staticmodel::Hex* beyond = hex->getNeighbour(direction);
        // Leaves out hexes beside any enemy, so a target is two steps from one enemy and not
        // adjacent to another.
        if (beyond != nullptr && !enemyHexes.contains(beyond) && !nextToEnemies.contains(beyond))
        {
          targets.insert(beyond->getIndex());
        }
      }
    }
  }
  else if (minimumRange > 2)
  {
    // Here it is enough that one enemy stands at exactly the minimum range; another may be nearer.
    // The scan covers the whole map, and each hex may be measured against each enemy hex.
    for (const auto& hex : world.hexes())
    {
      if (std::any_of(enemyHexes.begin(), enemyHexes.end(),
                      [&](const staticmodel::Hex* enemy)
                      { return enemy->distanceTo(hex.get()) == minimumRange; }))
      {
        targets.insert(hex->getIndex());
      }
    }
  }

  const staticmodel::Area* area = avoidAreaOf(store_, unit, world);
  const auto* obstruction =
      componentOf<components::ObstructionComponent>(store_, unit, components::Obstruction);
  // Without an obstruction component or a movement ability there is no region map, and the
  // connection test below then lets every target through.
  const RegionMap* regions =
      obstruction != nullptr && mobility->movementAbility != nullptr
          ? regionCache_.regionsFor(*mobility->movementAbility, obstruction->interpenetrationType, area)
          : nullptr;
  const staticmodel::Hex* here = positions_.hexOfEntity(unit);
  if (here == nullptr)
  {
    return;
  }
  std::vector<std::pair<int32_t, int32_t>> listed;
  std::size_t near = 0;
  for (const int32_t target : targets)
  {
    if (regions == nullptr || regions->connected(here->getIndex(), target))
    {
      const int32_t distance = here->distanceTo(world.hexAt(target));
      listed.emplace_back(distance, target);
      // Distances up to 6 count as near.
      near += distance < NEAR_TARGET ? 1 : 0;
    }
  }
  if (listed.empty())
  {
    return;
  }
  RemainingCosts remaining;
  // The direct approach is tried when at least three targets are near or when all of them are.
  // With 2 near out of 10 the path searches run at once; with 3 out of 10, or 2 out of 2, they run
  // only if the direct approach fails.
  if ((near <= 2 && listed.size() > near) || !findDirectApproach(unit, world, remaining))
  {
    if (listed.size() > APPROACH_TARGETS)
    {
      // Targets were listed by ascending hex index, and the stable sort keeps that order among
      // equal distances, so the five that remain are the same on each run.
      std::stable_sort(listed.begin(), listed.end(),
                       [](const auto& a, const auto& b) { return a.first < b.first; });
      listed.resize(APPROACH_TARGETS);
    }
    PathSearchParameters request;
    if (pathRequestFor(store_, unit, world, mobility->speed, area != nullptr ? &area->hexes() : nullptr,
                       request))
    {
      for (const auto& [distance, target] : listed)
      {
        // The path finder reports no path when start and target are the same hex, so the unit's
        // own hex is passed over.
        if (target != here->getIndex())
        {
          addRemainingCosts(finder_, *here, target, request, world, remaining);
        }
      }
    }
  }
  scoreByRemainingCost(candidates, scores, remaining);
}

// Ignores the target list of scoreApproach and builds its own: the hexes beside enemies, whatever
// the weapons' range, and for units that do not fly also the control points. False sends the
// caller on to its path searches.
bool GetWithinRange::findDirectApproach(uint32_t unit, const staticmodel::World& world,
                                        RemainingCosts& remaining)
{
  const auto* mobility = componentOf<components::MobilityComponent>(store_, unit, components::Mobility);
  if (mobility == nullptr || mobility->movementAbility == nullptr)
  {
    return false;
  }
  std::set<int32_t> targets;
  for (const staticmodel::Hex* hex : cache_.hexesNextToEnemies())
  {
    targets.insert(hex->getIndex());
  }
  if (mobility->movementAbility->abilityType() != gamerules::MovementAbilityType::Air)
  {
    for (const auto& [id, component] : store_.componentMap(components::ControlPoint))
    {
      const int32_t hex = positions_.hexIndexOfEntity(id);
      if (hex >= 0)
      {
        targets.insert(hex);
      }
    }
  }
  return addNearestTargetCosts(unit, targets, store_, world, entityInfo_, moveInfo_, mod_, remaining);
}

// Makes moves goals when the best of them offers a clearly better attack than the present hex, at
// least half as good again.
void PositionForBetterAttack::scoreOrders(const orders::PossibleOrderList& candidates,
                                          std::vector<float>& scores, uint32_t unit, int32_t side,
                                          const staticmodel::World&)
{
  const components::SideComponent* record = sideRecordOf(store_, side);
  const int32_t here = positions_.hexIndexOfEntity(unit);
  if (record == nullptr || here < 0)
  {
    return;
  }
  const bool attackOffered =
      std::any_of(candidates.begin(), candidates.end(),
                  [](const auto& c)
                  { return orderTypeOf(*c) == orders::RangedAttack || orderTypeOf(*c) == orders::Melee; });
  // Matters when an attack is on offer under action points: casual play still weighs moves,
  // standard play does so one time in ten, and other levels do not.
  bool allowed = false;
  if (mod_.usesActionPoints() && attackOffered)
  {
    switch (static_cast<components::AIDifficulty>(record->aiDifficulty))
    {
    case components::AIDifficulty::Casual:
      allowed = true;
      break;
    case components::AIDifficulty::Standard:
      // The draw is taken in this case alone, and for cavalry too, although they weigh moves
      // anyway. Drawing elsewhere would shift the numbers that later users of the source receive.
      allowed = random_.next() % 10 == 0;
      break;
    default:
      break;
    }
  }
  const bool valuesMoves = allowed || !attackOffered || !mod_.usesActionPoints() || isCavalry(store_, unit);
  std::vector<float> values(candidates.size(), 0.0f);
  float best = 0.0f;
  float fromHere = -1.0f;
  float worst = FLT_MAX;
  for (std::size_t i = 0; i < candidates.size() && valuesMoves; ++i)
  {
    if (!isMove(*candidates[i]) || static_cast<const orders::PossibleMove&>(*candidates[i]).firstFlag)
    {
      // Skipped candidates keep the value 0.
      continue;
    }
    const int32_t destination = destinationOf(*candidates[i]);
    values[i] = cache_.bestAttackScoreFrom(unit, destination);
    best = std::max(best, values[i]);
    worst = std::min(worst, values[i]);
    fromHere = destination == here ? values[i] : fromHere;
  }
  // fromHere is above 0 only if a move to the unit's own hex is among the candidates and has an
  // attack to offer; otherwise the worst move is the yardstick. If no move was valued, worst is
  // still FLT_MAX, the test below cannot be met and the scores stay untouched.
  const float reference = fromHere > 0.0f ? fromHere : worst;
  if (!(best >= 1.5f * reference))
  {
    return;
  }
  // The bar lies two thirds of the way from the reference to the best. With reference 0.2 and best
  // 0.4 it is about 0.33, so a move worth 0.35 is a goal and one worth 0.3 gets 0.
  const float bar = (best + best + reference) * ONE_THIRD;
  for (std::size_t i = 0; i < candidates.size(); ++i)
  {
    scores[i] = values[i] >= bar ? GOAL : 0.0f;
  }
}

void EnterDefensivePosition::scoreOrders(const orders::PossibleOrderList& candidates,
                                         std::vector<float>& scores, uint32_t unit, int32_t,
                                         const staticmodel::World& world)
{
  // Narrower than hasDefence: a unit with only the Napoleonic defence component is left alone
  // here.
  if (!store_.hasAllComponents(unit, components::componentBit(components::TankDefence)))
  {
    return;
  }
  const int32_t here = positions_.hexIndexOfEntity(unit);
  const bool armoured = isArmoured(store_, unit);
  for (std::size_t i = 0; i < candidates.size(); ++i)
  {
    const int32_t destination = destinationOf(*candidates[i]);
    const staticmodel::Hex* hex = isMove(*candidates[i]) ? world.hexAt(destination) : nullptr;
    // Staying put earns nothing in this filter, even in cover; holding a covered hex is scored by
    // HoldDefensivePosition.
    if (hex == nullptr || destination == here)
    {
      continue;
    }
    const staticmodel::SecondaryHexTerrainSpec* terrain = hex->getSecondaryTerrain();
    const int32_t terrainCover =
        terrain == nullptr ? 0 : static_cast<int32_t>(armoured ? terrain->hardCover() : terrain->softCover());
    // Cover from the terrain or from coverValueOf is enough by itself. Walls are not looked at
    // here, unlike in defensiveCoverOf.
    if (std::max(terrainCover, coverValueOf(store_, positions_, destination, armoured)) != 0)
    {
      scores[i] = GOAL;
    }
  }
}

// Ranks moves by how little they displace the unit and leaves other orders at their incoming
// scores.
void StayInSamePlace::scoreOrders(const orders::PossibleOrderList& candidates, std::vector<float>& scores,
                                  uint32_t unit, int32_t, const staticmodel::World& world)
{
  const auto* position =
      logic::componentOf<components::PositionComponent>(store_, unit, components::Position);
  const staticmodel::Hex* here = position != nullptr ? world.hexAtPosition(position->position) : nullptr;
  if (here == nullptr)
  {
    return;
  }
  for (std::size_t i = 0; i < candidates.size(); ++i)
  {
    if (!isMove(*candidates[i]))
    {
      continue;
    }
    const int32_t destination = destinationOf(*candidates[i]);
    const staticmodel::Hex* hex = world.hexAt(destination);
    if (destination == here->getIndex())
    {
      scores[i] = GOAL;
    }
    else if (hex != nullptr)
    {
      // Nearer hexes score higher: 3 hexes away gives 99997, 10 hexes away 99990. Whole numbers of
      // this size are exact in a float, so a difference of one hex is never lost.
      scores[i] = 100000.0f - static_cast<float>(here->distanceTo(hex));
    }
  }
}

} // namespace ai
