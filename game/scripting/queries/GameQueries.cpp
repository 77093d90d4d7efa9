/*
 * Answers the named queries of scenario scripts with numbers read from the entity store, the map,
 * the position index and the configuration. The constructor registers one callable per name; these
 * hold this object or the entity store by reference, so both must live as long as the registry may
 * call them. A missing side, area, component or map mostly yields 0 instead of an error, with a
 * warning in some cases, while a missing owner yields the no-entity value. The map and the player
 * information can arrive after construction, because the callables look at them only when a query
 * runs.
 */
#include "game/scripting/queries/GameQueries.h"

#include "game/components/ActionPointsComponent.h"
#include "game/components/AllegianceComponent.h"
#include "game/components/ChildLinksComponent.h"
#include "game/components/CloseWeaponComponent.h"
#include "game/components/ComponentType.h"
#include "game/components/HitPointsComponent.h"
#include "game/components/MobilityComponent.h"
#include "game/components/ObstructionComponent.h"
#include "game/components/ParentLinkComponent.h"
#include "game/components/PositionComponent.h"
#include "game/components/QualityComponent.h"
#include "game/components/RangedWeaponComponent.h"
#include "game/components/ScriptComponent.h"
#include "game/components/SideComponent.h"
#include "game/components/TurnCounterComponent.h"
#include "game/components/VictoryPointsComponent.h"
#include "game/components/VisionComponent.h"
#include "game/core/Config.h"
#include "game/core/log/Logger.h"
#include "game/gamerules/LineOfSight.h"
#include "game/gamerules/base/Die.h"
#include "game/gamerules/base/HexGrid.h"
#include "game/logic/CombatInfo.h"
#include "game/logic/ComponentLookup.h"
#include "game/logic/EntityInfo.h"
#include "game/logic/PositionInfo.h"
#include "game/scripting/QueryManager.h"
#include "game/state/EntityManager.h"
#include "game/staticmodel/HeightField.h"
#include "game/staticmodel/Hex.h"
#include "game/staticmodel/World.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <span>
#include <utility>

namespace scripting
{

namespace
{

using components::ComponentType;

// What a unit must carry to count as one in a hex: stacking, sight and the free-hex test.
constexpr uint64_t kStackingUnit =
    components::componentBit(components::Allegiance) | components::componentBit(components::BehaviourTree);
// Sight asks for a position on top of the stacking components. An entity with an allegiance but no
// behaviour tree is therefore neither stacked nor seen as an enemy.
constexpr uint64_t kSeenUnit = components::componentBit(components::Position) | kStackingUnit;

// A little less than a third of a height step: above that a unit looks over everything.
constexpr float kRaisedHeight = 0.333333f;

// The class and the component type are passed separately, so each caller has to pair them
// correctly. Callers treat null as "the entity has no such component".
template <class T> T* find(const state::EntityManager& store, uint32_t id, ComponentType type)
{
  return logic::componentOf<T>(store, id, type);
}

// The first component of a type that a world holds one of; null when none.
template <class T> T* firstOf(const state::EntityManager& store, ComponentType type)
{
  // If there is more than one, the first in the map's order is taken. The static_cast checks
  // nothing, so T must be the class stored under that type.
  const auto& map = store.componentMap(type);
  return map.empty() ? nullptr : static_cast<T*>(map.begin()->second.get());
}

// The pointer to member lets one lookup serve the queries that only read a counter of a side. An
// id that is no side gives 0 without a warning, and an int32_t always fits a double exactly.
double sideField(const state::EntityManager& store, uint32_t side, int32_t components::SideComponent::*field)
{
  const auto* record = find<components::SideComponent>(store, side, components::Side);
  return record != nullptr ? static_cast<double>(record->*field) : 0.0;
}

} // namespace

GameQueries::GameQueries(QueryManager& registry, state::EntityManager& store, core::Config& config,
                         logic::PositionInfo& positions, gamerules::Die& die, logic::CombatInfo& combat)
    : store_(store), config_(config), positions_(positions), die_(die), combat_(combat)
{
  // Registering before the map and the player information are known is fine, because the callables
  // read those members at the time of the call and need no second registration.
  registerQueries(registry);
}

// Either argument may be empty or null: the queries that depend on them test for that and answer
// 0. Calling this again replaces both.
void GameQueries::setPlayerInfo(gamerules::ComputerSideTest isAISide, logic::EntityInfo* entityInfo)
{
  isAISide_ = std::move(isAISide);
  entityInfo_ = entityInfo;
}

// For example, id 2147483648 comes back as 2147483648 and not as a negative number. The no-entity
// value is 4294967296, one above the largest 32-bit value, so it can't be mistaken for an id.
double GameQueries::idResult(uint32_t id)
{
  // Ids from 0x80000000 up stay exact and positive; the no-entity id keeps the value scripts have
  // always compared with.
  return id == NO_ENTITY ? 4294967296.0 : static_cast<double>(id);
}

// Reads the number at the start of a text and ignores what follows: "12abc" gives 12, while "abc"
// and an empty text give 0.
double GameQueries::leadingNumber(const std::string& text)
{
  const char* start = text.c_str();
  char* end = nullptr;
  // strtod sets errno on a range error but does not clear it on success, so an ERANGE left by an
  // earlier call would turn a good number into 0.
  errno = 0;
  const double value = std::strtod(start, &end);
  // When nothing could be read, end still equals start. The range test catches a text such as
  // "1e999", which also becomes 0.
  if (end == start || errno == ERANGE)
    return 0.0;
  // strtod also reads "inf", "nan" and hexadecimal forms, which are no numbers to a script.
  if (!std::isfinite(value))
    return 0.0;
  // The value passes through float, so it keeps only float precision: "16777217" comes back as
  // 16777216.
  return static_cast<double>(static_cast<float>(value));
}

// A side is itself an entity, recognised by its Side component. Queries test this first, so that a
// unit's id or the no-entity id passed as a side is turned away instead of being matched against
// allegiances.
bool GameQueries::namesSide(uint32_t id) const
{
  return find<components::SideComponent>(store_, id, components::Side) != nullptr;
}

// Null stands for several cases at once: no map, an entity without a position, or a position for
// which the map has no hex. Callers treat them all as "not on the map".
const staticmodel::Hex* GameQueries::hexOf(uint32_t entity) const
{
  if (world_ == nullptr)
    return nullptr;
  const auto* position = find<components::PositionComponent>(store_, entity, components::Position);
  return position != nullptr ? world_->hexAtPosition(position->position) : nullptr;
}

// Tests the entity's own hex first and its neighbours only when that fails. An entity that is not
// on the map is in no area.
bool GameQueries::inArea(uint32_t entity, const std::set<int32_t>& hexes) const
{
  const staticmodel::Hex* hex = hexOf(entity);
  if (hex == nullptr)
    return false;
  if (hexes.count(hex->getIndex()) > 0)
    return true;
  // A unit that fills its neighbouring hexes stands in an area it touches.
  const auto* obstruction = find<components::ObstructionComponent>(store_, entity, components::Obstruction);
  // Only whether the mask is zero matters here: with any bit set, all six neighbours are tried.
  if (obstruction == nullptr || obstruction->neighbourMask == 0)
    return false;
  for (int32_t direction = 0; direction < 6; ++direction)
  {
    const staticmodel::Hex* neighbour = hex->getNeighbour(direction);
    // A hex at the edge of the map lacks some neighbours, so null is an ordinary result here.
    if (neighbour != nullptr && hexes.count(neighbour->getIndex()) > 0)
      return true;
  }
  return false;
}

// Walks the entities with hit points and passes on those that also have a position and belong to
// the side. The visitor returns false to end the walk. It must not add or remove hit point
// components, because the loop runs over the store's own map.
template <class Visit> void GameQueries::forUnitsOfSide(uint32_t side, Visit visit) const
{
  for (const auto& [id, component] : store_.componentMap(components::HitPoints))
  {
    (void)component;
    if (find<components::PositionComponent>(store_, id, components::Position) == nullptr)
      continue;
    const auto* allegiance = find<components::AllegianceComponent>(store_, id, components::Allegiance);
    if (allegiance == nullptr || allegiance->side != side)
      continue;
    if (!visit(id))
      return;
  }
}

// Counts the side's units that stand in or touch the area, leaving out riders whose carrier is
// counted for them. With stopAtFirst the answer is just 1 or 0.
double GameQueries::countUnitsOfSideInArea(const std::string& area, uint32_t side, bool stopAtFirst) const
{
  // The side is checked before the map, so a wrong side id is reported even while no map is set.
  if (!namesSide(side))
  {
    logger_log(LOG_LEVEL_WARNING, "No such side: %u", side);
    return 0.0;
  }
  if (world_ == nullptr)
    return 0.0;
  const staticmodel::Area* found = world_->findArea(area);
  if (found == nullptr)
  {
    logger_log(LOG_LEVEL_WARNING, "No such ScriptingArea: '%s'", area.c_str());
    return 0.0;
  }
  int32_t count = 0;
  forUnitsOfSide(side,
                 [&](uint32_t id)
                 {
                   // A transport with two riders in the area counts as one unit, not three. The
                   // rider test comes first, which spares the hex lookups for units that are left
                   // out anyway.
                   if (!ridesInUnitOfSide(id, side) && inArea(id, found->hexes()))
                     ++count;
                   // Returning false ends the walk at the first hit when a yes or no is enough;
                   // otherwise the walk goes on to the last unit.
                   return !(stopAtFirst && count > 0);
                 });
  return count;
}

// Tells whether a unit is carried by a transport that forUnitsOfSide would visit for the same
// side. Only then may the rider be left out of a count.
bool GameQueries::ridesInUnitOfSide(uint32_t entity, uint32_t side) const
{
  const auto* link = find<components::ParentLinkComponent>(store_, entity, components::ParentLink);
  // A link component may be present and name no parent; such a unit is not riding in anything.
  if (link == nullptr || link->parent == NO_ENTITY)
    return false;
  const auto* carrier = find<components::ChildLinksComponent>(store_, link->parent, components::ChildLinks);
  // A parent that is not a transport does not stand in for its children, so they are counted on
  // their own.
  if (carrier == nullptr || !carrier->transport)
    return false;
  const auto* allegiance = find<components::AllegianceComponent>(store_, link->parent, components::Allegiance);
  // These conditions mirror the filter in forUnitsOfSide and have to change with it. If the
  // carrier lacked hit points, say, and this still said true, neither carrier nor rider would be
  // counted.
  return allegiance != nullptr && allegiance->side == side &&
         find<components::HitPointsComponent>(store_, link->parent, components::HitPoints) != nullptr &&
         find<components::PositionComponent>(store_, link->parent, components::Position) != nullptr;
}

// Riders are not left out here, unlike in the area count: a transport and two riders, each with a
// position on a hex, give 3.
double GameQueries::countUnitsOfSideOnMap(uint32_t side) const
{
  if (!namesSide(side))
  {
    logger_log(LOG_LEVEL_WARNING, "No such side: %u", side);
    return 0.0;
  }
  if (world_ == nullptr)
    return 0.0;
  int32_t count = 0;
  forUnitsOfSide(side,
                 [&](uint32_t id)
                 {
                   // A unit may have a position for which the map has no hex; it belongs to the
                   // side but is not on the map.
                   if (hexOf(id) != nullptr)
                     ++count;
                   return true;
                 });
  return count;
}

// Takes any entity with a position, whether or not it has hit points or a side. An unknown area is
// logged and answers 0, the same number as "not in the area".
double GameQueries::entityInArea(const std::string& area, uint32_t entity) const
{
  if (world_ == nullptr)
    return 0.0;
  const staticmodel::Area* found = world_->findArea(area);
  if (found == nullptr)
  {
    logger_log(LOG_LEVEL_WARNING, "No such ScriptingArea: '%s'", area.c_str());
    return 0.0;
  }
  return inArea(entity, found->hexes()) ? 1.0 : 0.0;
}

// Answers 1 as soon as one enemy is in range and in sight. It clips the range, walks the occupied
// hexes within it, looks for an enemy in each and traces the line of sight last, since that is the
// step worth avoiding.
double GameQueries::canSeeEnemy(uint32_t entity) const
{
  if (world_ == nullptr)
    return 0.0;
  const auto* position = find<components::PositionComponent>(store_, entity, components::Position);
  const auto* allegiance = find<components::AllegianceComponent>(store_, entity, components::Allegiance);
  const auto* vision = find<components::VisionComponent>(store_, entity, components::Vision);
  // All three components are needed, and the allegiance must name a real side; a unit without one
  // has no enemies to see.
  if (position == nullptr || allegiance == nullptr || vision == nullptr || !namesSide(allegiance->side))
    return 0.0;
  const staticmodel::Hex* own = world_->hexAtPosition(position->position);
  if (own == nullptr)
    return 0.0;

  // The smaller of the unit's own range and the game-wide limit applies: 8 against a limit of 5
  // gives 5. A range of 0 still searches the unit's own hex, and only a negative one ends the
  // query.
  int32_t range = vision->range;
  if (const auto* turns = firstOf<components::TurnCounterComponent>(store_, components::TurnCounter))
    range = std::min(range, turns->sightRange);
  if (range < 0)
    return 0.0;

  const engine::Vector3F& at = position->position;
  // Height is measured from the ground below the unit. At 1.5 over ground at 1.0 the difference is
  // 0.5 and the unit is raised, so it needs no line of sight, though the range still limits it.
  const bool raised = at.z - world_->elevationModel().heightAt(at.x, at.y) > kRaisedHeight;

  // The hexes within range, row by row in the map's index order. In a row dr rows away, the hexes
  // within range are one run of columns: the distance is (|dq| + |dp| + |dr|) / 2 with
  // dq = dc - a and dp = dc + b, where a and b are the row's shifts of the two axial coordinates
  // (a + b = dr), so the run covers the columns between -b and a and range - |dr| more on each side.
  // Working the run out per row spares a distance test per hex of the surrounding box.
  const int32_t columns = world_->columnCount();
  const int32_t rows = world_->rowCount();
  // Hex indices run along the rows: with 20 columns, index 47 is column 7 of row 2. The same
  // formula, turned round, rebuilds the index in the inner loop.
  const int32_t ownColumn = own->getIndex() % columns;
  const int32_t ownRow = own->getIndex() / columns;
  // Keeping the rows on the map also keeps them from going negative, where the integer halving
  // below would round the other way.
  const int32_t firstRow = std::max(0, ownRow - range);
  const int32_t lastRow = std::min(rows - 1, ownRow + range);
  // The span is a view and not a copy, so it must not be kept beyond this call.
  const std::span<const std::vector<uint32_t>> occupancy = positions_.occupancyTable();
  // The two halves always add up to the row, 5 giving 3 and 2, which is what makes a + b equal the
  // number of rows away.
  const auto ceilHalf = [](int32_t row) { return row - row / 2; };
  const auto floorHalf = [](int32_t row) { return row / 2; };

  // Stays null until the first enemy hex needs a trace, then serves the remaining hexes. A raised
  // unit, or one with no enemy in range, never builds it.
  std::unique_ptr<gamerules::StandardLineOfSightRule> sight;
  for (int32_t row = firstRow; row <= lastRow; ++row)
  {
    const int32_t rowsAway = row - ownRow;
    // From row 2 to row 5, a is 3 - 1 = 2 and b is 2 - 1 = 1, together the 3 rows between them.
    const int32_t a = ceilHalf(row) - ceilHalf(ownRow);
    const int32_t b = floorHalf(row) - floorHalf(ownRow);
    // Never negative, because the rows were limited to the range. With range 4 and 3 rows away it
    // is 1.
    const int32_t slack = range - std::abs(rowsAway);
    // Continuing that example from column 10, the run goes from 10 - 1 - 1 = 8 to 10 + 2 + 1 = 13,
    // six hexes. Where the run lies wholly off the map, the first column ends up beyond the last
    // and the inner loop does not run.
    const int32_t firstColumn = std::max(0, ownColumn + std::min(a, -b) - slack);
    const int32_t lastColumn = std::min(columns - 1, ownColumn + std::max(a, -b) + slack);
    for (int32_t column = firstColumn; column <= lastColumn; ++column)
    {
      const auto index = static_cast<std::size_t>(column + row * columns);
      // The index is checked against the table's own size before it is used, and empty hexes are
      // passed over without any component lookup.
      if (index >= occupancy.size() || occupancy[index].empty())
        continue;
      // The observer needs no special case in its own hex, because it shares its own side and so
      // fails the comparison.
      const bool enemy = std::any_of(occupancy[index].begin(), occupancy[index].end(),
                                     [&](uint32_t other)
                                     {
                                       if (!store_.hasAllComponents(other, kSeenUnit))
                                         return false;
                                       const auto* side = find<components::AllegianceComponent>(
                                           store_, other, components::Allegiance);
                                       return side != nullptr && side->side != allegiance->side;
                                     });
      // The line is walked only where it could matter: a hex holding an enemy.
      if (!enemy)
        continue;
      const staticmodel::Hex* hex = world_->hexAt(static_cast<int32_t>(index));
      if (hex == nullptr)
        continue;
      if (!raised)
      {
        if (!sight)
          sight = std::make_unique<gamerules::StandardLineOfSightRule>(*world_, store_, positions_, false);
        // A blocked line only rules out this hex; the search goes on with the next one.
        if (!world_->gridGeometry().traceLineOfSight(own->getIndex(), hex->getIndex(), own->getElevation(),
                                                     hex->getElevation(), *sight))
          continue;
      }
      return 1.0;
    }
  }
  return 0.0;
}

// Leaves the list as it was when the entity is in no hex, so callers start with an empty one.
void GameQueries::stackOf(uint32_t entity, std::vector<uint32_t>& out) const
{
  const int32_t hex = positions_.hexIndexOfEntity(entity);
  if (hex < 0)
    return;
  positions_.entitiesInHex(hex, kStackingUnit, out);
}

// The entity itself is part of the count when it is a stacking unit, but stackedEntity leaves it
// out. A stack of three gives 3 here, with 0 and 1 as the valid indices there.
double GameQueries::stackedEntities(uint32_t entity) const
{
  std::vector<uint32_t> stack;
  stackOf(entity, stack);
  return static_cast<double>(stack.size());
}

double GameQueries::stackedEntity(uint32_t entity, uint32_t index) const
{
  std::vector<uint32_t> stack;
  stackOf(entity, stack);
  // The entity is taken out before the index is checked, so that the index runs over its
  // companions alone, in the order in which the position index lists them.
  stack.erase(std::remove(stack.begin(), stack.end(), entity), stack.end());
  // An index past the end answers 0 and not the no-entity value.
  if (index >= stack.size())
    return 0.0;
  return idResult(stack[index]);
}

// Looks up the text by trigger and then by variable name, and reads the number at its start. A
// missing component, trigger or variable gives 0, which a script cannot tell from a stored "0".
double GameQueries::triggerVar(const std::string& trigger, const std::string& variable) const
{
  const auto* script = firstOf<components::ScriptComponent>(store_, components::ScriptUI);
  if (script == nullptr)
    return 0.0;
  const auto scope = script->variables.find(trigger);
  if (scope == script->variables.end())
    return 0.0;
  const auto value = scope->second.find(variable);
  if (value == scope->second.end())
    return 0.0;
  return leadingNumber(value->second);
}

// The names are what scripts ask for, so renaming one breaks the scripts that use it. The letters
// at the end of the callable types give the arguments in order, U for a number and S for a text.
void GameQueries::registerQueries(QueryManager& registry)
{
  using components::SideComponent;
  // This is a reference to the entity manager, and capturing it by reference binds to the manager
  // itself, so the callables stay valid after this method has returned.
  state::EntityManager& store = store_;

  // Answers 0 without a warning until setPlayerInfo has supplied the entity information.
  registry.addQuery("lossesCount", QueryCallableU(
                                       [this](uint32_t side)
                                       {
                                         if (entityInfo_ == nullptr || !namesSide(side))
                                           return 0.0;
                                         return static_cast<double>(entityInfo_->lossesUnitCount(side));
                                       }));
  registry.addQuery("lossesVictoryPoints",
                    QueryCallableU(
                        [this](uint32_t side)
                        {
                          if (entityInfo_ == nullptr || !namesSide(side))
                            return 0.0;
                          return static_cast<double>(entityInfo_->lossesVictoryPoints(side));
                        }));
  registry.addQuery("initialUnitCount",
                    QueryCallableU([&store](uint32_t side)
                                   { return sideField(store, side, &SideComponent::initialUnitCount); }));
  registry.addQuery(
      "initialUnitVictoryPoints",
      QueryCallableU([&store](uint32_t side)
                     { return sideField(store, side, &SideComponent::initialUnitVictoryPoints); }));
  registry.addQuery("spawnedUnitCount",
                    QueryCallableU([&store](uint32_t side)
                                   { return sideField(store, side, &SideComponent::spawnedUnitCount); }));
  registry.addQuery(
      "spawnedUnitVictoryPoints",
      QueryCallableU([&store](uint32_t side)
                     { return sideField(store, side, &SideComponent::spawnedUnitVictoryPoints); }));
  registry.addQuery("controlPointVictoryPoints",
                    QueryCallableU(
                        [this, &store](uint32_t side)
                        {
                          double sum = 0.0;
                          if (!namesSide(side))
                            return sum;
                          // Visits every control point on the map; one without an allegiance or
                          // without a value adds nothing.
                          for (const auto& [id, point] : store.componentMap(components::ControlPoint))
                          {
                            (void)point;
                            const auto* allegiance =
                                find<components::AllegianceComponent>(store, id, components::Allegiance);
                            const auto* value = find<components::VictoryPointsComponent>(
                                store, id, components::VictoryPoints);
                            if (allegiance != nullptr && value != nullptr && allegiance->side == side)
                              sum += static_cast<double>(value->value);
                          }
                          // The sum is built in double and rounded to float precision only once,
                          // at the end.
                          return static_cast<double>(static_cast<float>(sum));
                        }));
  registry.addQuery(
      "exitedUnitVictoryPoints",
      QueryCallableU([&store](uint32_t side)
                     { return sideField(store, side, &SideComponent::exitedUnitVictoryPoints); }));
  registry.addQuery("gameTurn", QueryCallable(
                                    [&store]
                                    {
                                      const auto* turns = firstOf<components::TurnCounterComponent>(
                                          store, components::TurnCounter);
                                      return turns != nullptr ? static_cast<double>(turns->gameTurn) : 0.0;
                                    }));
  // Without a turn counter the answer is 0, but a counter that names no side gives the no-entity
  // value.
  registry.addQuery("phasingSide", QueryCallable(
                                       [&store]
                                       {
                                         const auto* turns = firstOf<components::TurnCounterComponent>(
                                             store, components::TurnCounter);
                                         return turns != nullptr ? idResult(turns->phasingSide) : 0.0;
                                       }));
  // Only a control point has a controller here. A unit gives the no-entity value even though it
  // has an allegiance; the "allegiance" query answers for any entity.
  registry.addQuery("control", QueryCallableU(
                                   [&store](uint32_t entity)
                                   {
                                     const auto* allegiance = find<components::AllegianceComponent>(
                                         store, entity, components::Allegiance);
                                     if (store.getComponent(entity, components::ControlPoint) == nullptr ||
                                         allegiance == nullptr)
                                       return idResult(NO_ENTITY);
                                     return idResult(allegiance->side);
                                   }));
  registry.addQuery("entityExists", QueryCallableU([&store](uint32_t entity)
                                                   { return store.entityExists(entity) ? 1.0 : 0.0; }));
  registry.addQuery(
      "originalEntityExists",
      QueryCallableU([&store](uint32_t entity) { return store.entityExists(entity) ? 1.0 : 0.0; }));
  registry.addQuery("settingValue", QueryCallableS([this](const std::string& key)
                                                   { return config_.getBool(key) ? 1.0 : 0.0; }));
  registry.addQuery("unitOfSideInArea",
                    QueryCallableSU([this](const std::string& area, uint32_t side)
                                    { return countUnitsOfSideInArea(area, side, true); }));
  registry.addQuery("countUnitsOfSideInArea",
                    QueryCallableSU([this](const std::string& area, uint32_t side)
                                    { return countUnitsOfSideInArea(area, side, false); }));
  registry.addQuery("countUnitsOfSideOnMap",
                    QueryCallableU([this](uint32_t side) { return countUnitsOfSideOnMap(side); }));
  registry.addQuery("entityInArea", QueryCallableSU([this](const std::string& area, uint32_t entity)
                                                    { return entityInArea(area, entity); }));
  // Counts points by owner alone, so a point without a victory point value counts here but adds
  // nothing to "controlPointVictoryPoints".
  registry.addQuery("controlPointsHeld",
                    QueryCallableU(
                        [this, &store](uint32_t side)
                        {
                          int32_t held = 0;
                          if (!namesSide(side))
                            return 0.0;
                          for (const auto& [id, point] : store.componentMap(components::ControlPoint))
                          {
                            (void)point;
                            const auto* allegiance =
                                find<components::AllegianceComponent>(store, id, components::Allegiance);
                            if (allegiance != nullptr && allegiance->side == side)
                              ++held;
                          }
                          return static_cast<double>(held);
                        }));
  registry.addQuery("entityHasComponent",
                    QueryCallableUS(
                        [&store](uint32_t entity, const std::string& name)
                        {
                          // The name must match exactly. A known type returns from inside the
                          // loop, so the warning is reached only for a name that no type has, and
                          // not for an entity that lacks the component.
                          for (uint32_t type = 0; type < components::COUNT; ++type)
                          {
                            if (name == components::componentTypeName(static_cast<ComponentType>(type)))
                              return store.getComponent(entity, static_cast<ComponentType>(type)) != nullptr
                                         ? 1.0
                                         : 0.0;
                          }
                          logger_log(LOG_LEVEL_WARNING, "No such component type: '%s'", name.c_str());
                          return 0.0;
                        }));
  // The order of the tests matters: an empty player test must not be called, and an id that is no
  // side must not pass as human merely because the computer does not play it.
  registry.addQuery("humanPlayer",
                    QueryCallableU([this](uint32_t side)
                                   { return isAISide_ && namesSide(side) && !isAISide_(side) ? 1.0 : 0.0; }));
  // An entity without hit points, or one that no longer exists, answers 0 just like a unit at
  // zero.
  registry.addQuery("hitPoints", QueryCallableU(
                                     [&store](uint32_t entity)
                                     {
                                       const auto* points = find<components::HitPointsComponent>(
                                           store, entity, components::HitPoints);
                                       return points != nullptr ? static_cast<double>(points->current) : 0.0;
                                     }));
  // Any parent counts, transport or not, and of any side, which makes this wider than the rider
  // test used for counting in areas.
  registry.addQuery("isContained", QueryCallableU(
                                       [&store](uint32_t entity)
                                       {
                                         const auto* link = find<components::ParentLinkComponent>(
                                             store, entity, components::ParentLink);
                                         return link != nullptr && link->parent != NO_ENTITY ? 1.0 : 0.0;
                                       }));
  registry.addQuery(
      "movedThisPlayerTurn",
      QueryCallableU(
          [&store](uint32_t entity)
          {
            const auto* mobility = find<components::MobilityComponent>(store, entity, components::Mobility);
            return mobility != nullptr && mobility->movedThisTurn != components::MovedThisTurn::No ? 1.0
                                                                                                   : 0.0;
          }));
  registry.addQuery("countOfUnitsWithin",
                    QueryCallableU(
                        [&store](uint32_t entity)
                        {
                          const auto* children =
                              find<components::ChildLinksComponent>(store, entity, components::ChildLinks);
                          if (children == nullptr)
                            return 0.0;
                          // Links that hold no entity and permanent ones are left out: of four
                          // links, one empty and one permanent, two count.
                          const auto count =
                              std::count_if(children->links.begin(), children->links.end(),
                                            [](const components::ChildLink& link)
                                            { return link.entity != NO_ENTITY && !link.permanent; });
                          return static_cast<double>(count);
                        }));
  // Each evaluation asks the die for a new fraction, so a script that needs the same number twice
  // has to keep it.
  registry.addQuery(
      "random",
      QueryCallable([this] { return static_cast<double>(static_cast<float>(die_.nextFraction())); }));
  registry.addQuery("triggerVar",
                    QueryCallableSS([this](const std::string& trigger, const std::string& variable)
                                    { return triggerVar(trigger, variable); }));
  registry.addQuery("actionPoints", QueryCallableU(
                                        [&store](uint32_t side)
                                        {
                                          const auto* points = store.findSideActionPoints(side);
                                          return points != nullptr ? static_cast<double>(points->available)
                                                                   : 0.0;
                                        }));
  // With 7 points available and 5 per turn the answer is 2; with 3 available it is 0, never
  // negative.
  registry.addQuery("randomActionPoints", QueryCallableU(
                                              [&store](uint32_t side)
                                              {
                                                const auto* points = store.findSideActionPoints(side);
                                                if (points == nullptr)
                                                  return 0.0;
                                                // Signed counts, compared without the overflow a 32-bit
                                                // subtraction could hit.
                                                const int64_t extra =
                                                    int64_t{static_cast<int32_t>(points->available)} -
                                                    int64_t{static_cast<int32_t>(points->perTurn)};
                                                return extra > 0 ? static_cast<double>(extra) : 0.0;
                                              }));
  registry.addQuery("scenarioPoints",
                    QueryCallableU(
                        [&store](uint32_t side)
                        {
                          const auto* points = store.findSideActionPoints(side);
                          return points != nullptr ? static_cast<double>(points->scenarioPoints) : 0.0;
                        }));
  registry.addQuery("unoccupiedHexInArea", QueryCallableS(
                                               [this](const std::string& area)
                                               {
                                                 const staticmodel::Area* found =
                                                     world_ != nullptr ? world_->findArea(area) : nullptr;
                                                 // An unknown area answers 0 without a warning here,
                                                 // the same as an area whose hexes are all taken.
                                                 if (found == nullptr)
                                                   return 0.0;
                                                 for (int32_t hex : found->hexes())
                                                 {
                                                   // A hex counts as free unless it holds an entity
                                                   // with both an allegiance and a behaviour tree, so
                                                   // other entities in it don't matter. The first free
                                                   // hex settles the answer.
                                                   if (!positions_.anyEntityInHexWith(hex, kStackingUnit))
                                                     return 1.0;
                                                 }
                                                 return 0.0;
                                               }));
  registry.addQuery("stackedEntities",
                    QueryCallableU([this](uint32_t entity) { return stackedEntities(entity); }));
  registry.addQuery("stackedEntity", QueryCallableUU([this](uint32_t entity, uint32_t index)
                                                     { return stackedEntity(entity, index); }));
  registry.addQuery("closeCombatAttackedThisPlayerTurn",
                    QueryCallableU(
                        [&store](uint32_t entity)
                        {
                          const auto* weapon =
                              find<components::CloseWeaponComponent>(store, entity, components::CloseWeapon);
                          return weapon != nullptr && weapon->attackedThisTurn ? 1.0 : 0.0;
                        }));
  registry.addQuery("canSeeEnemy", QueryCallableU([this](uint32_t entity) { return canSeeEnemy(entity); }));
  // Looks only at the weapons the combat information collects for the entity, and answers 1 once
  // any link of any of them has fired.
  registry.addQuery("rangedAttackedThisPlayerTurn", QueryCallableU(
                                                        [this](uint32_t entity)
                                                        {
                                                          std::vector<logic::EntityRangedWeapon> weapons;
                                                          combat_.collectUsableRangedWeapons(entity, weapons);
                                                          for (const auto& weapon : weapons)
                                                          {
                                                            for (const auto& link : weapon.component->links)
                                                            {
                                                              if (link.fired)
                                                                return 1.0;
                                                            }
                                                          }
                                                          return 0.0;
                                                        }));
  // No allegiance gives the no-entity value and not 0, so that it can't be confused with a side
  // whose id is 0.
  registry.addQuery("allegiance", QueryCallableU(
                                      [&store](uint32_t entity)
                                      {
                                        const auto* allegiance = find<components::AllegianceComponent>(
                                            store, entity, components::Allegiance);
                                        return idResult(allegiance != nullptr ? allegiance->side : NO_ENTITY);
                                      }));
  // The field is signed, so this total can be below zero.
  registry.addQuery("adHocVPs",
                    QueryCallableU([&store](uint32_t side)
                                   { return sideField(store, side, &SideComponent::adHocVictoryPoints); }));
  registry.addQuery("quality",
                    QueryCallableU(
                        [&store](uint32_t entity)
                        {
                          const auto* quality =
                              find<components::QualityComponent>(store, entity, components::Quality);
                          // An entity without a quality component is treated as average. Scripts
                          // receive the enumerator's number, so reordering the enumeration would
                          // change what they compare with.
                          const auto value =
                              quality != nullptr ? quality->quality : components::TroopQuality::Average;
                          return static_cast<double>(static_cast<uint32_t>(value));
                        }));
}

} // namespace scripting
