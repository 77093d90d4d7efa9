/*
 * Decides whether a unit should morph and which way it should turn. For a morph, the permitted
 * forms of the unit's chain are gathered and rated by the best ranged attack the unit could make
 * in each, and morphRangedOnly then weighs forming square, shooting and moving. For a turn, twelve
 * directions are compared by how many targets they bring into the weapon's arc. Both decisions
 * return null when no order is wanted. Between calls the class remembers which unit morphed last
 * and how often it repeated, until resetMorphRecord clears that.
 */
#include "game/ai/MorphAndFacingDecisions.h"

#include "game/ai/PathFinder.h"
#include "game/ai/ReachableRegionCache.h"
#include "game/components/AllegianceComponent.h"
#include "game/components/Blueprint.h"
#include "game/components/BlueprintManager.h"
#include "game/components/BuffComponent.h"
#include "game/components/FacingComponent.h"
#include "game/components/HitPointsComponent.h"
#include "game/components/MobilityComponent.h"
#include "game/components/MorphableComponent.h"
#include "game/components/NapoleonicDefenceComponent.h"
#include "game/components/ObstructionComponent.h"
#include "game/components/ParentLinkComponent.h"
#include "game/components/PositionComponent.h"
#include "game/components/QualityComponent.h"
#include "game/components/RangedWeaponComponent.h"
#include "game/components/SideComponent.h"
#include "game/components/SightBlockComponent.h"
#include "game/components/TurnCounterComponent.h"
#include "game/gamerules/CombatFactory.h"
#include "game/gamerules/LineOfSight.h"
#include "game/gamerules/base/HexGrid.h"
#include "game/logic/CombatInfo.h"
#include "game/logic/EntityInfo.h"
#include "game/logic/MoveInfo.h"
#include "game/logic/PositionInfo.h"
#include "game/orders/BasicOrders.h"
#include "game/orders/PossibleOrders.h"
#include "game/orders/RangedAttackOrder.h"
#include "game/orders/UnitState.h"
#include "game/state/EntityManager.h"
#include "game/staticmodel/Hex.h"
#include "game/staticmodel/Mod.h"
#include "game/staticmodel/RangedWeaponSpec.h"
#include "game/staticmodel/World.h"
#include "game/utils/InternedString.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <set>

namespace ai
{

namespace
{

using namespace components;

// Serves both as the tolerance when shooting estimates are compared and as the speed at or below
// which a form counts as unable to move.
constexpr float kEpsilon = 1.1920929e-7f;
constexpr float kPi = 3.14159265358979323846f;
// A turn smaller than this is not worth an order.
constexpr float kSmallestTurn = kPi / 24.0f;
// One decision may repeat for the same unit this many times after the first.
constexpr int32_t kMorphRepeats = 4;

// The cast is unchecked, so T and type must name the same component at each call. A null blueprint
// gives null, which lets candidateFor pass on a failed lookup directly.
template <class T> const T* blueprintComponent(const Blueprint* blueprint, ComponentType type)
{
  return blueprint != nullptr ? static_cast<const T*>(blueprint->component(type)) : nullptr;
}

// The nearest integer, halves to the even one.
int32_t nearest(float value)
{
  return static_cast<int32_t>(std::nearbyint(value));
}

// The result is not normalised; angleBetween divides the lengths out. From a hex to itself it is
// the zero vector, which angleBetween treats as a right angle to everything.
engine::Vector2F offset(const staticmodel::Hex& from, const staticmodel::Hex& to)
{
  const engine::Vector2F a = from.getPosition();
  const engine::Vector2F b = to.getPosition();
  return engine::Vector2F(b.x - a.x, b.y - a.y);
}

// The angle between two directions, 0 to pi; pi/2 when either has no length.
float angleBetween(const engine::Vector2F& a, const engine::Vector2F& b)
{
  const float lengths = std::sqrt(a.dotWith(a) * b.dotWith(b));
  if (lengths <= 0.0f)
  {
    return kPi / 2.0f;
  }
  // Rounding can push the quotient just past 1 for parallel directions, and acos would then give
  // NaN. As comparisons with NaN are false, such a target would slip through the arc test in
  // listRangedAttacksAs, hence the clamp.
  return std::acos(std::clamp(a.dotWith(b) / lengths, -1.0f, 1.0f));
}

bool linkedInsideParent(const state::EntityManager& store, uint32_t entity)
{
  const auto* link = orders::componentOf<ParentLinkComponent>(store, entity, ParentLink);
  // A ParentLink component alone does not mean the entity is inside something: 0xFFFFFFFF marks a
  // link without a parent.
  return link != nullptr && link->parent != 0xFFFFFFFF;
}

// The entity belongs to the side (one without Allegiance belongs to none).
bool ofSide(const state::EntityManager& store, uint32_t entity, uint32_t side)
{
  const auto* allegiance = orders::componentOf<AllegianceComponent>(store, entity, Allegiance);
  return allegiance != nullptr && allegiance->side == side;
}

} // namespace

MorphAndFacingDecisions::MorphAndFacingDecisions(
    state::EntityManager& store, const staticmodel::Mod& mod, const staticmodel::World& world,
    gamerules::CombatFactory& combatFactory, logic::CombatInfo& combatInfo, logic::EntityInfo& entityInfo,
    logic::PositionInfo& positions, logic::MoveInfo& moveInfo, components::BlueprintManager& blueprints,
    uint32_t side, PathFinder& pathFinder, ReachableRegionCache& regionCache, systems::ReplaySystem& replay,
    orders::PossibleOrders& possibleOrders)
    : store_(store), mod_(mod), world_(world), combatFactory_(combatFactory), combatInfo_(combatInfo),
      entityInfo_(entityInfo), positions_(positions), moveInfo_(moveInfo), blueprints_(blueprints),
      side_(side), pathFinder_(pathFinder), regionCache_(regionCache), replay_(replay),
      possibleOrders_(possibleOrders)
{
}

void MorphAndFacingDecisions::resetMorphRecord()
{
  // No unit matches -1, because ids are unsigned and are widened to 64 bits before they are
  // compared.
  lastMorphingUnit_ = -1;
  morphRepeatCount_ = 0;
}

bool MorphAndFacingDecisions::sideSees(uint32_t side, int32_t hex) const
{
  return orders::sideSeesHex(store_, side, hex);
}

// Fire over everything is settled without a trace. Otherwise both indices must belong to real
// hexes, as their elevations are read without a null check; the callers take them from hexes they
// have just found.
bool MorphAndFacingDecisions::mayTarget(int32_t fromHex, int32_t targetHex, int32_t indirectFire,
                                        bool unitsBlock) const
{
  if (indirectFire == static_cast<int32_t>(staticmodel::RangedWeaponSpec::IndirectFire::OverEverything))
  {
    return true;
  }
  const staticmodel::Hex* from = world_.hexAt(fromHex);
  const staticmodel::Hex* to = world_.hexAt(targetHex);
  gamerules::StandardLineOfSightRule rule(world_, store_, positions_, unitsBlock);
  return world_.gridGeometry().traceLineOfSight(fromHex, targetHex, from->getElevation(), to->getElevation(),
                                                rule);
}

// Sums up a form for morphRangedOnly: speed, range, effect and indirect fire. Only the first link
// of the first weapon component found counts, and a form without a usable weapon keeps the
// candidate's default values apart from its speed. The blueprint must not be null, since its
// children are read unconditionally.
MorphCandidate MorphAndFacingDecisions::candidateFor(const Blueprint* blueprint) const
{
  MorphCandidate candidate;
  candidate.blueprint = blueprint;
  if (const auto* mobility = blueprintComponent<MobilityComponent>(blueprint, Mobility))
  {
    candidate.move = mobility->speed;
  }
  const auto* weapons = blueprintComponent<RangedWeaponComponent>(blueprint, RangedWeapon);
  // Copying the children into a map puts them in key order, so which child supplies the weapon
  // does not depend on the container they came from. They are consulted only when the form has no
  // weapon component of its own.
  const std::map<int, std::string> children(blueprint->children().begin(), blueprint->children().end());
  for (auto child = children.begin(); weapons == nullptr && child != children.end(); ++child)
  {
    weapons = blueprintComponent<RangedWeaponComponent>(blueprints_.getBlueprint(child->second, false),
                                                        RangedWeapon);
  }
  if (weapons == nullptr || weapons->links.empty() || weapons->links.front().spec == nullptr)
  {
    return candidate;
  }
  const staticmodel::RangedWeaponSpec& spec = *weapons->links.front().spec;
  const auto* defence = blueprintComponent<NapoleonicDefenceComponent>(blueprint, NapoleonicDefence);
  const staticmodel::RangeEffectTable* attack =
      defence != nullptr ? spec.findAttackForFormation(static_cast<int32_t>(defence->formation))
                         : spec.defaultAttack();
  candidate.indirectFire = static_cast<int32_t>(spec.indirectFire());
  if (attack != nullptr)
  {
    candidate.range = attack->maxRange();
    // The effect is taken at the longest range, using the better of the table's two variants. It
    // only breaks ties between forms of equal range.
    candidate.effect =
        std::max(attack->effectAtRange(candidate.range, false), attack->effectAtRange(candidate.range, true));
  }
  return candidate;
}

// Needs a Morphable component and a Morph order among the candidates; otherwise no form is
// examined. The choice of form only settles whether to morph at all: the order returned is the
// candidate found in the list, so the chosen form is not passed on with it.
std::shared_ptr<orders::PossibleOrder>
MorphAndFacingDecisions::decideMorph(uint32_t unit, const orders::PossibleOrderList& candidates, bool holding,
                                     bool chosenToShoot)
{
  std::shared_ptr<orders::PossibleOrder> morph;
  if (store_.getComponent(unit, Morphable) != nullptr)
  {
    const auto found = std::find_if(candidates.begin(), candidates.end(),
                                    [](const std::shared_ptr<orders::PossibleOrder>& candidate)
                                    { return candidate->order->type() == orders::Morph; });
    morph = found != candidates.end() ? *found : nullptr;
  }
  std::shared_ptr<orders::PossibleOrder> result;
  if (morph != nullptr)
  {
    // The chain in name order: the walk starts at the unit's own morph target, so in walk order every
    // form would rank the same forms differently, and a unit choosing among equals (forms that move
    // alike) would step on round its chain for ever, never allowed to move or fire once it morphed.
    std::vector<const Blueprint*> chain = entityInfo_.morphChain(unit);
    std::sort(chain.begin(), chain.end(),
              [](const Blueprint* a, const Blueprint* b) { return a->name() < b->name(); });
    const int32_t hex = positions_.hexIndexOfEntity(unit);
    std::vector<MorphCandidate> forms;
    std::set<int32_t> bestShooting;
    float best = 0.0f;
    for (const Blueprint* step : chain)
    {
      const auto* morphable = blueprintComponent<MorphableComponent>(step, Morphable);
      // The candidate form is the target of a chain step, not the step's own blueprint, and only
      // steps marked stop with a target count.
      if (morphable == nullptr || !morphable->stop || morphable->targetBlueprint == nullptr)
      {
        continue;
      }
      const Blueprint* form = blueprints_.getBlueprint(morphable->targetBlueprint->str(), false);
      if (form == nullptr || !moveInfo_.formationAllowedInHex(form, hex))
      {
        continue;
      }
      forms.push_back(candidateFor(form));
      const float w = shootingEffectiveness(unit, form);
      // Indices refer to forms, not to the chain, because skipped steps leave no entry.
      const int32_t index = static_cast<int32_t>(forms.size()) - 1;
      // Estimates of 2, 3 and 3 first give {0}, then {1}, then {1, 2}. When no form can shoot, all
      // estimates are 0 and every form ties.
      if (index == 0 || w > best + kEpsilon)
      {
        bestShooting = {index};
        best = w;
      }
      else if (w >= best - kEpsilon)
      {
        bestShooting.insert(index);
      }
    }
    const Blueprint* current = store_.blueprintOf(unit);
    // Among equally good shooters the current form wins, so that a unit does not morph for no
    // gain. If the current form is not among them, the lowest index is used, which is the first in
    // name order.
    if (bestShooting.size() > 1)
    {
      for (int32_t index : bestShooting)
      {
        if (forms[static_cast<std::size_t>(index)].blueprint == current)
        {
          bestShooting = {index};
          break;
        }
      }
    }
    const int32_t l = bestShooting.empty() ? -1 : *bestShooting.begin();
    const Blueprint* target = morphRangedOnly(unit, forms, l, holding, chosenToShoot);
    // A null target means no form suits; a target equal to the current blueprint means the unit
    // already has the form it wants. Neither touches the repeat record below.
    if (target != nullptr && target != current)
    {
      result = morph;
    }
  }
  if (result == nullptr)
  {
    return nullptr;
  }
  // A unit told to morph over and over (a chain that never settles) is let go after six in a row.
  if (static_cast<int64_t>(result->order->entity()) == lastMorphingUnit_)
  {
    // The old count is compared before it is raised. The first morph sets 0, the next five pass
    // with 0 to 4, and the seventh finds 5 and is refused. Refusals go on until another unit
    // morphs or the record is reset.
    if (morphRepeatCount_++ > kMorphRepeats)
    {
      return nullptr;
    }
  }
  else
  {
    morphRepeatCount_ = 0;
    lastMorphingUnit_ = result->order->entity();
  }
  return result;
}

// Tells whether the unit could fire from its present hex in the candidate form at something its
// side sees. Entities without Allegiance count as targets, since ofSide is false for them. The
// cheap range test comes before the line of sight trace.
bool MorphAndFacingDecisions::inReach(uint32_t unit, const MorphCandidate& candidate) const
{
  const staticmodel::Hex* from = positions_.hexOfEntity(unit);
  if (from == nullptr)
  {
    return false;
  }
  // Units in between obstruct only a form whose indirect fire value is 0.
  const bool unitsBlock = candidate.indirectFire == 0;
  for (const auto& entry : store_.componentMap(HitPoints))
  {
    const uint32_t target = entry.first;
    const staticmodel::Hex* hex = positions_.hexOfEntity(target);
    if (hex == nullptr || !sideSees(side_, hex->getIndex()) || ofSide(store_, target, side_) ||
        from->distanceTo(hex) > candidate.range)
    {
      continue;
    }
    if (mayTarget(from->getIndex(), hex->getIndex(), candidate.indirectFire, unitsBlock))
    {
      return true;
    }
  }
  return false;
}

// Tries the choices in a fixed order: square against cavalry, then the best shooting form if the
// unit holds, was chosen to shoot or has a target in reach, then a comparison of reach and speed
// among the forms that can move. Null means no form fits. The pointers used here point into
// candidates, so that vector must not change meanwhile.
const Blueprint* MorphAndFacingDecisions::morphRangedOnly(uint32_t unit,
                                                          const std::vector<MorphCandidate>& candidates,
                                                          int32_t bestShooting, bool holding,
                                                          bool chosenToShoot)
{
  const auto* hitPoints = orders::componentOf<HitPointsComponent>(store_, unit, HitPoints);
  const float strength = hitPoints != nullptr ? static_cast<float>(hitPoints->current) : 9.0f;
  const auto square =
      std::find_if(candidates.begin(), candidates.end(),
                   [](const MorphCandidate& candidate)
                   {
                     const auto* defence = blueprintComponent<NapoleonicDefenceComponent>(candidate.blueprint,
                                                                                          NapoleonicDefence);
                     return defence != nullptr && defence->formation == NapoleonicFormation::Square;
                   });
  // Square needs a rider with about a third of the unit's strength: 10 hit points give a threshold
  // of 3. The minimum of 1 matters for weak units, whose third rounds to 0, because a threat of 0
  // would otherwise be enough. Without HitPoints, strength 9 gives 3.
  if (square != candidates.end() && cavalryThreat(unit) >= std::max(1, nearest(strength * 0.333333f)))
  {
    return square->blueprint;
  }
  const MorphCandidate* shooting =
      bestShooting >= 0 ? &candidates[static_cast<std::size_t>(bestShooting)] : nullptr;
  if (shooting != nullptr && (holding || chosenToShoot || inReach(unit, *shooting)))
  {
    return shooting->blueprint;
  }
  const MorphCandidate* bestRanged = nullptr;
  const MorphCandidate* bestMover = nullptr;
  for (const MorphCandidate& candidate : candidates)
  {
    // Forms that cannot move are left out of both rankings, though one of them may still be the
    // shooting form chosen above.
    if (candidate.move <= kEpsilon)
    {
      continue;
    }
    if (candidate.range > 0 &&
        (bestRanged == nullptr || candidate.range > bestRanged->range ||
         (candidate.range == bestRanged->range && candidate.effect > bestRanged->effect)))
    {
      bestRanged = &candidate;
    }
    if (bestMover == nullptr || candidate.move > bestMover->move)
    {
      bestMover = &candidate;
    }
  }
  if (shooting != nullptr && bestRanged != nullptr)
  {
    const int32_t reach = nearest(shooting->move) + shooting->range;
    // A shooting form with speed 3 and range 2 reaches 5: with the nearest enemy tank at 6 the
    // fastest form is taken, at 5 the shooting form. Without enemy tanks the distance is the
    // largest int32_t, so speed wins. bestMover cannot be null here, because any form that set
    // bestRanged was also offered as a mover.
    return reach < nearestEnemyTankDistance(unit) ? bestMover->blueprint : shooting->blueprint;
  }
  return bestMover != nullptr ? bestMover->blueprint : nullptr;
}

// Rates a form by its single best attack, not by the sum of its attacks. A form with no possible
// attack rates 0, the same as one whose attacks promise nothing.
float MorphAndFacingDecisions::shootingEffectiveness(uint32_t unit, const Blueprint* blueprint)
{
  orders::PossibleOrderList attacks;
  listRangedAttacksAs(unit, blueprint, attacks);
  float best = 0.0f;
  for (const auto& attack : attacks)
  {
    best = std::max(best, static_cast<const orders::PossibleRangedAttack&>(*attack).expectedResult);
  }
  return best;
}

// Lists the ranged attacks the unit could make if it already had the given form, from its present
// hex and facing. Weapons and formation come from the form, while position, side, facing and hit
// points come from the unit itself. Attacks are appended, so the caller passes an empty list when
// it wants only these.
void MorphAndFacingDecisions::listRangedAttacksAs(uint32_t unit, const Blueprint* blueprint,
                                                  orders::PossibleOrderList& out)
{
  const auto* counter = orders::findTurnCounter(store_);
  // Any one of these conditions ends the listing. Requiring Position and Allegiance on the unit is
  // also what allows both to be dereferenced below without a null check.
  if (blueprint == nullptr || blueprint->component(BehaviourTree) == nullptr ||
      blueprint->component(Position) == nullptr ||
      !store_.hasAllComponents(unit, components::componentBit(Position) |
                                         components::componentBit(Allegiance) |
                                         components::componentBit(BehaviourTree)) ||
      (mod_.usesSuppressed() && orders::carriesBuff(store_, unit, BuffType::Suppressed)) ||
      entityInfo_.isDisrupted(unit) || entityInfo_.isAboardAirborneAircraft(unit) ||
      (counter != nullptr && counter->ceasefire) ||
      combatInfo_.variantRangedWeapon(unit, blueprint) == nullptr)
  {
    return;
  }
  const uint32_t side = orders::componentOf<AllegianceComponent>(store_, unit, Allegiance)->side;
  // The side number is itself an entity id, and that entity must carry a Side component.
  if (store_.getComponent(side, Side) == nullptr ||
      !orders::treeHandlesOrder(store_, unit, orders::RangedAttack))
  {
    return;
  }
  const staticmodel::Era era = mod_.era();
  const auto* formDefence = blueprintComponent<NapoleonicDefenceComponent>(blueprint, NapoleonicDefence);
  const int32_t formation = formDefence != nullptr ? static_cast<int32_t>(formDefence->formation) : 0;
  const auto* facing = orders::componentOf<FacingComponent>(store_, unit, Facing);
  const auto* sightBlock = orders::componentOf<SightBlockComponent>(store_, unit, SightBlock);
  const auto* hitPoints = orders::componentOf<HitPointsComponent>(store_, unit, HitPoints);
  const staticmodel::Hex* from = positions_.hexOfEntity(unit);
  const engine::Vector3F& unitPosition =
      orders::componentOf<PositionComponent>(store_, unit, Position)->position;

  std::vector<logic::EntityRangedWeapon> weapons;
  combatInfo_.collectUsableVariantWeapons(unit, blueprint, weapons);
  for (const logic::EntityRangedWeapon& weapon : weapons)
  {
    const bool ownComponent = weapon.entity == unit;
    for (std::size_t i = 0; i < weapon.component->links.size(); ++i)
    {
      const WeaponLink& entry = weapon.component->links[i];
      const staticmodel::RangedWeaponSpec* spec = entry.spec;
      bool outOfAmmunition = false;
      // The order matters: spec is tested for null before it is used, and usesAmmunition has to
      // run before outOfAmmunition is read, as it fills that flag. Infantry in a Napoleonic form
      // also needs an attack table for the form's formation.
      if (spec == nullptr || spec->isSpawning() || entry.fired ||
          (era == staticmodel::Era::Modern && combatInfo_.usesAmmunition(unit, *spec, outOfAmmunition) &&
           outOfAmmunition) ||
          (formDefence != nullptr && formDefence->troopType == NapoleonicTroopType::Infantry &&
           spec->findAttackForFormation(formation) == nullptr))
      {
        continue;
      }
      const int32_t indirect = static_cast<int32_t>(spec->indirectFire());
      // Units obstruct direct fire, except in the Space and Modern eras when the firing unit
      // itself blocks sight.
      const bool unitsBlock =
          indirect == 0 && !((era == staticmodel::Era::Space || era == staticmodel::Era::Modern) &&
                             sightBlock != nullptr && sightBlock->blocksSight);
      // The unit's own weapon component is limited by its hull arc, a weapon on another entity by
      // the arc of its link.
      const float arc = ownComponent ? weapon.component->hullArc : entry.arc;
      for (const auto& target : store_.componentMap(HitPoints))
      {
        const uint32_t id = target.first;
        const staticmodel::Hex* hex = positions_.hexOfEntity(id);
        if (hex == nullptr || !sideSees(side, hex->getIndex()) || linkedInsideParent(store_, id) ||
            ofSide(store_, id, side))
        {
          continue;
        }
        if (from != nullptr)
        {
          const int32_t distance = from->distanceTo(hex);
          if (distance < spec->minimumRange() || distance > spec->maximumRange())
          {
            continue;
          }
          // The arc is centred on the facing, so half of it lies on either side: an arc of pi/2
          // admits targets up to pi/4 off. A unit without Facing is not limited.
          if (arc < FULL_ARC && facing != nullptr &&
              angleBetween(facing->direction, offset(*from, *hex)) > arc / 2.0f)
          {
            continue;
          }
          if (!mayTarget(from->getIndex(), hex->getIndex(), indirect, unitsBlock))
          {
            continue;
          }
        }
        else
        {
          const engine::Vector3F& at = orders::componentOf<PositionComponent>(store_, id, Position)->position;
          // A unit that stands on no hex measures straight-line distance between positions instead
          // of counting hexes, and neither arc nor line of sight is checked.
          const int32_t straight = nearest(std::hypot(at.x - unitPosition.x, at.y - unitPosition.y));
          const bool withinRange = straight >= spec->minimumRange() && straight <= spec->maximumRange();
          // Range is waived for air bombs, and in the WW2 era for a firing unit that still has hit
          // points.
          if (!spec->isAirBomb() && !withinRange &&
              !(era == staticmodel::Era::WW2 && hitPoints != nullptr && hitPoints->current > 0))
          {
            continue;
          }
        }
        float secondary = 1.0f;
        const double estimate = combatFactory_.estimateRangedAttackForAI(
            unit, weapon.entity, id, from, world_, spec, static_cast<int32_t>(i), formation, weapon.component,
            blueprint, nullptr, secondary, replay_);
        out.push_back(std::make_shared<orders::PossibleRangedAttack>(
            std::make_shared<orders::RangedAttackOrder>(unit, weapon.entity, id, static_cast<int32_t>(i),
                                                        *spec),
            static_cast<float>(estimate), secondary, false));
      }
    }
  }
}

// Gives the hit points of the strongest enemy rider able to charge the unit, or 0 if none can. The
// tests run from cheap to costly: components and side, straight distance, region, and a path
// search only for riders that pass them all.
int32_t MorphAndFacingDecisions::cavalryThreat(uint32_t unit)
{
  const staticmodel::Hex* hex = positions_.hexOfEntity(unit);
  const auto* obstruction = orders::componentOf<ObstructionComponent>(store_, unit, Obstruction);
  if (hex == nullptr || obstruction == nullptr || obstruction->interpenetrationType == nullptr)
  {
    return 0;
  }
  const auto* quality = orders::componentOf<QualityComponent>(store_, unit, Quality);
  const int32_t bonus = quality != nullptr && static_cast<uint32_t>(quality->quality) < 2 ? 1 : 0;
  constexpr uint64_t kCavalryNeeds =
      components::componentBit(Position) | components::componentBit(BehaviourTree) |
      components::componentBit(Mobility) | components::componentBit(Obstruction) |
      components::componentBit(HitPoints) | components::componentBit(Allegiance);
  int32_t threat = 0;
  for (const auto& entry : store_.componentMap(HitPoints))
  {
    const uint32_t rider = entry.first;
    if (!store_.hasAllComponents(rider, kCavalryNeeds) || ofSide(store_, rider, side_) ||
        entityInfo_.troopCategory(rider) != logic::TroopCategory::Cavalry)
    {
      continue;
    }
    const auto* riderQuality = orders::componentOf<QualityComponent>(store_, rider, Quality);
    const staticmodel::Hex* riderHex = positions_.hexOfEntity(rider);
    const auto* mobility = orders::componentOf<MobilityComponent>(store_, rider, Mobility);
    if ((riderQuality != nullptr && riderQuality->leader) || riderHex == nullptr ||
        mobility->movementAbility == nullptr)
    {
      continue;
    }
    // With speed 6 and a bonus of 1, reach is 7: the rider may stand at most 7 hexes away, and its
    // path may cost up to 8. The bonus comes from the quality of the threatened unit, not the
    // rider's.
    const int32_t reach = nearest(mobility->speed) + bonus;
    const RegionMap* regions =
        regionCache_.regionsFor(*mobility->movementAbility, obstruction->interpenetrationType, nullptr);
    // When there is no region map, the rider is not ruled out and the path search decides.
    if (reach < riderHex->distanceTo(hex) ||
        (regions != nullptr && !regions->connected(riderHex->getIndex(), hex->getIndex())))
    {
      continue;
    }
    const PathRequest request{
        mobility->movementAbility,         mobility->speed, &world_,
        obstruction->interpenetrationType, nullptr,         obstruction->neighbourMask != 0};
    pathFinder_.beginSearch();
    bool exhausted = false;
    const int64_t end = pathFinder_.findPath(hex->getIndex(), world_, exhausted, false, *riderHex, request);
    // A negative end means no path was found and must not be used as an index. The cost is read
    // before endSearch, while the nodes still belong to this search.
    const bool charges = end >= 0 && pathFinder_.nodes()[static_cast<std::size_t>(end)].cost() <=
                                         static_cast<float>(reach + 1);
    pathFinder_.endSearch();
    if (charges)
    {
      // Riders do not add up: two with 4 and 7 hit points make a threat of 7, not 11.
      threat = std::max(
          threat,
          static_cast<int32_t>(orders::componentOf<HitPointsComponent>(store_, rider, HitPoints)->current));
    }
  }
  return threat;
}

// Counts hexes in a straight line, ignoring paths and sight. The largest int32_t stands for no
// enemy tank or a unit off the map, so that any reach compares as too short. Tanks without
// Allegiance are excluded explicitly, because ofSide alone would let them pass as enemies.
int32_t MorphAndFacingDecisions::nearestEnemyTankDistance(uint32_t unit)
{
  int32_t nearestDistance = std::numeric_limits<int32_t>::max();
  const staticmodel::Hex* hex = positions_.hexOfEntity(unit);
  if (hex == nullptr)
  {
    return nearestDistance;
  }
  for (const auto& entry : store_.componentMap(TankDefence))
  {
    const uint32_t tank = entry.first;
    const staticmodel::Hex* at = positions_.hexOfEntity(tank);
    if (at != nullptr && store_.getComponent(tank, Allegiance) != nullptr && !ofSide(store_, tank, side_))
    {
      nearestDistance = std::min(nearestDistance, hex->distanceTo(at));
    }
  }
  return nearestDistance;
}

std::shared_ptr<orders::FaceOrder> MorphAndFacingDecisions::decideFacing(uint32_t unit)
{
  const auto* facing = orders::componentOf<FacingComponent>(store_, unit, Facing);
  const auto* allegiance = orders::componentOf<AllegianceComponent>(store_, unit, Allegiance);
  const staticmodel::Hex* hex = positions_.hexOfEntity(unit);
  // The unit must be the one currently selected in possibleOrders_, because canChangeFacing takes
  // no unit; the selection therefore has to precede this call.
  if (!possibleOrders_.canChangeFacing() || possibleOrders_.selectedEntity() != static_cast<int64_t>(unit) ||
      facing == nullptr || allegiance == nullptr || store_.getComponent(allegiance->side, Side) == nullptr ||
      hex == nullptr)
  {
    return nullptr;
  }
  std::vector<logic::EntityRangedWeapon> weapons;
  combatInfo_.collectUsableRangedWeapons(unit, weapons);
  // Only a weapon carried by the unit itself with less than a full arc gains from turning the
  // hull; without one there is no reason to face anywhere.
  const auto own = std::find_if(weapons.begin(), weapons.end(),
                                [unit](const logic::EntityRangedWeapon& weapon)
                                { return weapon.entity == unit && weapon.component->hullArc < FULL_ARC; });
  if (own == weapons.end())
  {
    return nullptr;
  }
  const float halfArc = own->component->hullArc / 2.0f;
  // One direction per target and weapon entry that could reach it.
  std::vector<engine::Vector2F> targets;
  for (const WeaponLink& entry : own->component->links)
  {
    if (entry.spec == nullptr)
    {
      continue;
    }
    for (const auto& target : store_.componentMap(HitPoints))
    {
      const uint32_t id = target.first;
      const staticmodel::Hex* at = positions_.hexOfEntity(id);
      if (at == nullptr || !sideSees(allegiance->side, at->getIndex()) || linkedInsideParent(store_, id) ||
          ofSide(store_, id, allegiance->side))
      {
        continue;
      }
      const int32_t distance = hex->distanceTo(at);
      if (distance >= entry.spec->minimumRange() && distance <= entry.spec->maximumRange())
      {
        // A target within range of two weapon entries is stored twice and so weighs double in the
        // count below. Line of sight is not considered, only visibility to the side and range.
        targets.push_back(offset(*hex, *at));
      }
    }
  }
  int32_t bestCount = 0;
  engine::Vector2F bestDirection;
  float bestAngle = 0.0f;
  for (int32_t i = 0; i < 12; ++i)
  {
    // Steps of 30 degrees from the positive x axis: i = 3 gives pi/2, the direction (0, 1).
    const float theta = static_cast<float>(i) * kPi / 6.0f;
    const engine::Vector2F direction(std::cos(theta), std::sin(theta));
    const int32_t count = static_cast<int32_t>(std::count_if(
        targets.begin(), targets.end(),
        [&](const engine::Vector2F& target) { return angleBetween(target, direction) <= halfArc; }));
    // The strict comparison lets the smallest angle win among directions that cover equally many
    // targets.
    if (count > bestCount)
    {
      bestCount = count;
      bestDirection = direction;
      bestAngle = theta;
    }
  }
  // The count is tested first because bestDirection is only set once some direction covers a
  // target. Turns of up to 7.5 degrees are dropped.
  if (bestCount == 0 || angleBetween(bestDirection, facing->direction) <= kSmallestTurn)
  {
    return nullptr;
  }
  return std::make_shared<orders::FaceOrder>(unit, bestAngle);
}

} // namespace ai
