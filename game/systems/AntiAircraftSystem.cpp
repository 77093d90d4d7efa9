/*
 * Keeps a table from each defending unit to the entity carrying its weapon, and consults it
 * whenever an aircraft changes hexes. The table is rebuilt when a scenario loads and on
 * ActionCompleted, since the phasing side and the units' positions may differ by then. A hex
 * change first filters the aircraft, then walks the table; a carrier in reach that has not yet
 * shot at this aircraft aims, raises its firing events, rolls, reports and applies the result.
 * Event handlers run in the middle of that chain, so components are looked up again by entity id
 * instead of being held across it.
 */
#include "game/systems/AntiAircraftSystem.h"

#include "game/components/AllegianceComponent.h"
#include "game/components/BuffComponent.h"
#include "game/components/ChildLinksComponent.h"
#include "game/components/FacingComponent.h"
#include "game/components/HitPointsComponent.h"
#include "game/components/ModelDrawComponent.h"
#include "game/components/PositionComponent.h"
#include "game/components/RangedWeaponComponent.h"
#include "game/components/TurnCounterComponent.h"
#include "game/gamerules/EventReport.h"
#include "game/gamerules/base/Die.h"
#include "game/logic/CombatInfo.h"
#include "game/logic/ComponentLookup.h"
#include "game/logic/EntityInfo.h"
#include "game/logic/PositionInfo.h"
#include "game/scripting/EventData.h"
#include "game/scripting/EventManager.h"
#include "game/state/EntityManager.h"
#include "game/state/EntityTree.h"
#include "game/staticmodel/FormationLayout.h"
#include "game/staticmodel/Hex.h"
#include "game/staticmodel/RangedWeaponSpec.h"
#include "game/staticmodel/World.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <string>

namespace systems
{

using state::NO_ENTITY;

namespace
{

using components::ComponentType;
using logic::componentOf;
namespace ev = scripting::events;

// A quarter turn in radians; aimTurret needs it because atan2 measures from +x while a unit's own
// "ahead" is +y.
constexpr float RIGHT_ANGLE = 1.5707964f;
// The hit point of a destroyed aircraft sits just above it, so that the hit effect is not hidden.
constexpr float HIT_LIFT = 0.001f;

// onChangeHexes reads the aircraft's Allegiance without a null check, so this mask has to be
// tested before that read.
constexpr uint64_t AIRCRAFT_MASK = components::componentBit(components::Position) |
                                   components::componentBit(components::Allegiance) |
                                   components::componentBit(components::HitPoints);
// Hit points are not required here: a defender is only asked for its side and its place.
constexpr uint64_t DEFENDER_MASK =
    components::componentBit(components::Position) | components::componentBit(components::Allegiance);

// The largest anti-aircraft effectiveness over the component's entries, and the weapon of the first
// entry that has it (null when no entry has a weapon).
int32_t bestEffectiveness(const components::RangedWeaponComponent& weapons,
                          const staticmodel::RangedWeaponSpec** weapon = nullptr)
{
  int32_t best = 0;
  const staticmodel::RangedWeaponSpec* first = nullptr;
  for (const components::WeaponLink& link : weapons.links)
  {
    if (link.spec == nullptr)
    {
      continue;
    }
    // The null test lets the first real weapon in even when its effectiveness is 0, so the caller
    // still gets a weapon. After that only a strictly larger value wins: entries of 0, 30 and 30
    // give 30 and the second entry.
    if (first == nullptr || link.spec->antiAircraftEffectiveness() > best)
    {
      best = link.spec->antiAircraftEffectiveness();
      first = link.spec;
    }
  }
  if (weapon != nullptr)
  {
    *weapon = first;
  }
  return best;
}

// Entries without a weapon are skipped, and a carrier with none at all yields 0, which
// rebuildDefences treats as unable to defend.
int32_t longestRange(const components::RangedWeaponComponent& weapons)
{
  int32_t longest = 0;
  for (const components::WeaponLink& link : weapons.links)
  {
    if (link.spec != nullptr)
    {
      longest = std::max(longest, link.spec->antiAircraftRange());
    }
  }
  return longest;
}

} // namespace

AntiAircraftSystem::AntiAircraftSystem(scripting::EventManager& events, state::EntityManager& entities,
                                       logic::EntityInfo& entityInfo, logic::PositionInfo& positionInfo,
                                       logic::CombatInfo& combatInfo, gamerules::Die& die)
    : entities_(entities), entityInfo_(entityInfo), positionInfo_(positionInfo), combatInfo_(combatInfo),
      events_(events), die_(die)
{
  // The handler needs only the first and last values of the event; the middle one is ignored.
  events_.subscribeUII(ev::ChangeHexes, this,
                       [this](uint32_t aircraft, int32_t, int32_t hex) { onChangeHexes(aircraft, hex); });
  events_.subscribe(ev::ActionCompleted, this, [this]() { rebuildDefences(); });
}

AntiAircraftSystem::~AntiAircraftSystem()
{
  // The handlers capture this system, so they must be withdrawn before it goes away; the "this"
  // given at subscription identifies them.
  events_.unsubscribe(ev::ChangeHexes, this);
  events_.unsubscribe(ev::ActionCompleted, this);
}

void AntiAircraftSystem::scenarioLoaded(const staticmodel::World& world)
{
  // Only the address is kept, so the world must stay alive until gameClosed.
  world_ = &world;
  rebuildDefences();
}

void AntiAircraftSystem::gameClosed()
{
  // A null world makes onChangeHexes return at once, so hex changes between games draw no fire.
  world_ = nullptr;
  defences_.clear();
}

// Takes the first TurnCounter in the map, or NO_ENTITY when there is none.
uint32_t AntiAircraftSystem::phasingSide() const
{
  const auto& counters = entities_.componentMap(components::TurnCounter);
  return counters.empty()
             ? NO_ENTITY
             : static_cast<const components::TurnCounterComponent&>(*counters.begin()->second).phasingSide;
}

void AntiAircraftSystem::rebuildDefences()
{
  // Clearing comes before the early return, so a state without a TurnCounter leaves the table
  // empty, not stale.
  defences_.clear();
  if (entities_.componentMap(components::TurnCounter).empty())
  {
    return;
  }
  const uint32_t phasing = phasingSide();
  for (const auto& [carrier, component] : entities_.componentMap(components::RangedWeapon))
  {
    const uint32_t unit = entityInfo_.partOwner(carrier);
    // The mask test must come first, because the side is read through the returned pointer without
    // a null check.
    if (!entities_.hasAllComponents(unit, DEFENDER_MASK) ||
        componentOf<components::AllegianceComponent>(entities_, unit, components::Allegiance)->side ==
            phasing)
    {
      continue;
    }
    const auto& weapons = static_cast<const components::RangedWeaponComponent&>(*component);
    // A unit is listed only if it could hit something at some distance and stands on a hex. The
    // actual distance is checked later, for each hex the aircraft enters.
    if (bestEffectiveness(weapons) > 0 && longestRange(weapons) > 0 &&
        positionInfo_.hexOfEntity(unit) != nullptr)
    {
      defences_[unit] = carrier;
    }
  }
}

void AntiAircraftSystem::onChangeHexes(uint32_t aircraft, int32_t hex)
{
  // The order of the tests matters: the Allegiance read at the end relies on the mask test at the
  // start. Besides the masked components the aircraft needs at least one of TankDefence and
  // SpaceDefence.
  if (world_ == nullptr || !entities_.hasAllComponents(aircraft, AIRCRAFT_MASK) ||
      !(entities_.hasAllComponents(aircraft, components::componentBit(components::TankDefence)) ||
        entities_.hasAllComponents(aircraft, components::componentBit(components::SpaceDefence))) ||
      !positionInfo_.isAirborne(aircraft) ||
      componentOf<components::AllegianceComponent>(entities_, aircraft, components::Allegiance)->side !=
          phasingSide())
  {
    return;
  }
  const staticmodel::Hex* entered = world_->hexAt(hex);
  // Firing raises events whose handlers may change the world; walk a copy of the table.
  const std::map<uint32_t, uint32_t> defences = defences_;
  for (const auto& [unit, carrier] : defences)
  {
    // Once shot down, the aircraft draws no further fire.
    if (!entities_.entityExists(aircraft))
    {
      return;
    }
    // The table holds ids, and earlier shots in this loop may have removed a carrier or its
    // weapons, so the component is fetched afresh and may be null.
    const auto* weapons =
        componentOf<components::RangedWeaponComponent>(entities_, carrier, components::RangedWeapon);
    if (weapons == nullptr || weapons->at.count(aircraft) != 0)
    {
      continue;
    }
    const staticmodel::Hex* unitHex = positionInfo_.hexOfEntity(unit);
    if (unitHex == nullptr || entered == nullptr)
    {
      continue;
    }
    // The limit is inclusive: a range of 3 reaches an aircraft 3 hexes away but not one 4 away.
    if (longestRange(*weapons) >= entered->distanceTo(unitHex))
    {
      fireAtAircraft(unit, carrier, aircraft);
    }
  }
}

void AntiAircraftSystem::aimTurret(uint32_t unit, uint32_t carrier, uint32_t aircraft)
{
  const auto* facing = componentOf<components::FacingComponent>(entities_, unit, components::Facing);
  auto* links = componentOf<components::ChildLinksComponent>(entities_, unit, components::ChildLinks);
  // A unit that carries the weapon itself has no turret to turn, and without a Facing or links
  // there is no frame or slot to aim in.
  if (carrier == unit || facing == nullptr || links == nullptr)
  {
    return;
  }
  const engine::Vector2F from = positionInfo_.planarPositionOf(unit);
  const engine::Vector2F to = positionInfo_.planarPositionOf(aircraft);
  engine::Vector2F v(to.x - from.x, to.y - from.y);
  // With both at the same planar position there is no direction to normalize, so the turret keeps
  // its old one.
  if (v.euclideanLength() <= 0.0f)
  {
    return;
  }
  v = v.unitCopy();
  // The link holds the turret's direction in the unit's own frame, whose "ahead" is +y.
  const float angle =
      std::atan2(v.y, v.x) - (std::atan2(facing->direction.y, facing->direction.x) - RIGHT_ANGLE);
  for (components::ChildLink& link : links->links)
  {
    if (link.entity == carrier)
    {
      // Example: a unit facing +x, (1, 0), with the aircraft straight ahead gives 0 - (0 - pi/2) =
      // pi/2, so the link becomes about (0, 1), the unit's own "ahead".
      link.f = {std::cos(angle), std::sin(angle)};
      break;
    }
  }
  if (auto* turretFacing = componentOf<components::FacingComponent>(entities_, carrier, components::Facing))
  {
    // Unlike the link, the turret's Facing holds the direction in world axes, so it takes v
    // unrotated.
    turretFacing->direction = v;
  }
  if (auto* draw = componentOf<components::ModelDrawComponent>(entities_, carrier, components::ModelDraw))
  {
    draw->redraw = true;
  }
}

void AntiAircraftSystem::raiseFiringEvents(uint32_t unit, uint32_t carrier, uint32_t aircraft)
{
  const staticmodel::RangedWeaponSpec* shown = combatInfo_.firstRangedWeaponSpec(unit);
  const std::string name = shown != nullptr ? shown->name() : std::string();
  const auto fireFrom = [&](uint32_t shooter)
  {
    events_.raise(scripting::EventDataUUSIII(ev::StartMuzzleFlash, shooter, aircraft, name, 0, 1, 0));
    events_.raise(scripting::EventDataFire(shooter, aircraft, 0, name));
  };
  // A carrier with its own model is the single visible shooter. Otherwise the shot is shown from
  // the individual figures of the unit's formation.
  if (entities_.hasAllComponents(carrier, components::componentBit(components::ModelDraw)))
  {
    fireFrom(carrier);
    return;
  }
  const auto* links = componentOf<components::ChildLinksComponent>(entities_, unit, components::ChildLinks);
  if (links == nullptr || links->formationLayout == nullptr)
  {
    return;
  }
  // Figure i of the formation stands in link i.
  const auto& figures = links->formationLayout->figures();
  // Copied because fireFrom raises events, and a handler that changes the unit's links would
  // otherwise disturb the loop.
  const std::vector<components::ChildLink> slots = links->links;
  // Stops at the shorter list: five figures with three links give at most three shooters.
  for (std::size_t i = 0; i < figures.size() && i < slots.size(); ++i)
  {
    if (figures[i].takesPartInRangedCombat() && slots[i].entity != NO_ENTITY)
    {
      fireFrom(slots[i].entity);
    }
  }
}

void AntiAircraftSystem::fireAtAircraft(uint32_t unit, uint32_t carrier, uint32_t aircraft)
{
  aimTurret(unit, carrier, aircraft);
  raiseFiringEvents(unit, carrier, aircraft);

  const auto* weapons =
      componentOf<components::RangedWeaponComponent>(entities_, carrier, components::RangedWeapon);
  const staticmodel::RangedWeaponSpec* weapon = nullptr;
  const int32_t effectiveness = weapons != nullptr ? bestEffectiveness(*weapons, &weapon) : 0;
  // The roll lies in 0 to 99 and must be below the effectiveness: 30 destroys on 0 to 29, 0 never
  // does, 100 always does. The signed cast keeps the comparison right for a negative effectiveness
  // too. The die is advanced even when no weapon is left, so each call uses exactly one roll.
  const bool destroyed = static_cast<int64_t>(die_.next() % 100u) < effectiveness;

  if (effectiveness > 0 && weapon != nullptr)
  {
    // The names are read and the report is published while the aircraft still exists.
    const std::string unitName = entityInfo_.displayName(unit);
    const std::string outcome = destroyed ? "destroys" : "misses";
    const std::string aircraftName = entityInfo_.displayName(aircraft);
    gamerules::EventReport report;
    report.addLine(
        weapon->displayName() == unitName
            ? fmt::format("{} {} {}", unitName, outcome, aircraftName)
            : fmt::format("{} {} {} with {}", unitName, outcome, aircraftName, weapon->displayName()));
    events_.publishReport(report);
  }

  if (destroyed)
  {
    int32_t loss = 0;
    if (auto* hitPoints =
            componentOf<components::HitPointsComponent>(entities_, aircraft, components::HitPoints))
    {
      // The loss is remembered before zeroing, because the hit event carries it as a negative
      // change: 4 hit points left are reported as -4.
      loss = static_cast<int32_t>(hitPoints->current);
      hitPoints->current = 0;
    }
    // The position must be taken before the entity tree is destroyed below.
    const engine::Vector3F at = positionInfo_.positionOf(aircraft);
    events_.raise(scripting::EventDataHit(unit, aircraft, std::string(), 0, 0, 0, at.x, at.y, at.z + HIT_LIFT,
                                          1, -loss));
    state::destroyEntityTree(aircraft, NO_ENTITY, entities_, events_, false);
  }

  // The handlers of the events above may have changed the carrier: look its weapons up again.
  if (auto* fired =
          componentOf<components::RangedWeaponComponent>(entities_, carrier, components::RangedWeapon))
  {
    // Recorded after a miss as well as a hit; this entry is what makes onChangeHexes skip the
    // carrier when the same aircraft enters another hex.
    fired->at.insert(aircraft);
  }
  if (auto* buffs = componentOf<components::BuffComponent>(entities_, unit, components::Buff))
  {
    // Firing costs the unit its GoneToGround buff whatever the outcome of the roll.
    buffs->removeBuff(components::BuffType::GoneToGround);
  }
}

} // namespace systems
