/*
 * Turns blueprints into live entities: it finds a hex where the arrival may stand, clones the
 * components, counts the unit for its side, sets its height, announces it, and then handles
 * boarding and permanent children. The place is settled before an entity is created, so a crowded
 * arrival area leaves nothing to undo. Whether a hex will do is decided by the blueprint's own
 * movement ability, fed from the blueprint because no entity exists yet. Links between parents and
 * children are kept on both sides, in the child link and in the parent link. The world pointer may
 * be null, in which case placing and height steps are skipped.
 */
#include "game/state/Spawner.h"

#include "game/components/AllegianceComponent.h"
#include "game/components/Blueprint.h"
#include "game/components/BlueprintManager.h"
#include "game/components/ChildLinksComponent.h"
#include "game/components/FacingComponent.h"
#include "game/components/HitPointsComponent.h"
#include "game/components/MobilityComponent.h"
#include "game/components/MoralePointsComponent.h"
#include "game/components/NapoleonicDefenceComponent.h"
#include "game/components/ObstructionComponent.h"
#include "game/components/ParentLinkComponent.h"
#include "game/components/PositionComponent.h"
#include "game/components/QualityComponent.h"
#include "game/components/RangedWeaponComponent.h"
#include "game/components/SideComponent.h"
#include "game/components/VictoryPointsComponent.h"
#include "game/core/log/Logger.h"
#include "game/gamerules/MovementAbility.h"
#include "game/gamerules/base/HexFacing.h"
#include "game/logic/CombatInfo.h"
#include "game/logic/MoveInfo.h"
#include "game/logic/PositionInfo.h"
#include "game/scripting/EventData.h"
#include "game/scripting/EventManager.h"
#include "game/state/EntityManager.h"
#include "game/staticmodel/HeightField.h"
#include "game/staticmodel/Hex.h"
#include "game/staticmodel/Mod.h"
#include "game/staticmodel/TerrainTypes.h"
#include "game/staticmodel/World.h"

#include <algorithm>
#include <deque>
#include <set>
#include <utility>

namespace state
{

namespace
{

using namespace components;

// Units (Allegiance and BehaviourTree) standing in a hex keep arrivals out of it.
constexpr uint64_t UNIT_MASK = components::componentBit(Allegiance) | components::componentBit(BehaviourTree);
// Something of a side that takes up a Water hex.
constexpr uint64_t OBSTACLE_MASK =
    components::componentBit(Allegiance) | components::componentBit(Obstruction);
// Allegiance and child links alone do not make a transport; boardTransport() still tests the
// transport flag and the side.
constexpr uint64_t TRANSPORT_MASK =
    components::componentBit(Allegiance) | components::componentBit(ChildLinks);
// Limit on the distance from the starting hex, not on the number of hexes searched; a neighbour
// farther away than this is neither tested nor queued.
constexpr int32_t SEARCH_RADIUS = 3;

// The cast is unchecked, so the type argument must be the one that belongs to T. A blueprint
// without the component gives null.
template <typename T> const T* blueprintPart(const Blueprint& blueprint, ComponentType type)
{
  return static_cast<const T*>(blueprint.component(type));
}

// As with blueprintPart(), T and the type must match. The pointer leads to the entity's live
// component, so writing through it changes the entity even though the manager is passed as const.
template <typename T> T* entityPart(const EntityManager& entities, uint32_t id, ComponentType type)
{
  return static_cast<T*>(entities.getComponent(id, type));
}

// A hex without terrain counts as Open, so it also counts as land in nextToLand().
staticmodel::HexTerrainType terrainOf(const staticmodel::Hex& hex)
{
  return hex.getTerrain() != nullptr ? hex.getTerrain()->type() : staticmodel::HexTerrainType::Open;
}

// The hex lies on the map's edge (a neighbour is missing) or next to a Blocked hex.
bool bordersEdge(const staticmodel::Hex& hex)
{
  for (int32_t d = 0; d < staticmodel::Hex::kDirectionCount; ++d)
  {
    const staticmodel::Hex* next = hex.getNeighbour(d);
    if (next == nullptr || terrainOf(*next) == staticmodel::HexTerrainType::Blocked)
    {
      return true;
    }
  }
  return false;
}

// Only Open and Beach neighbours count as land; a missing neighbour at the map's edge does not.
bool nextToLand(const staticmodel::Hex& hex)
{
  for (int32_t d = 0; d < staticmodel::Hex::kDirectionCount; ++d)
  {
    const staticmodel::Hex* next = hex.getNeighbour(d);
    if (next != nullptr && (terrainOf(*next) == staticmodel::HexTerrainType::Open ||
                            terrainOf(*next) == staticmodel::HexTerrainType::Beach))
    {
      return true;
    }
  }
  return false;
}

// The movement rules' troop class of a blueprint: 0 infantry, 1 cavalry, 2 artillery, 3 anything else.
int32_t troopClassOf(const Blueprint& blueprint)
{
  const auto* defence = blueprintPart<NapoleonicDefenceComponent>(blueprint, NapoleonicDefence);
  if (defence == nullptr)
  {
    return 3;
  }
  // The formation is tested before the troop type, so a blueprint in Artillery formation is class
  // 2 whatever its troop type says.
  if (defence->formation == NapoleonicFormation::Artillery)
  {
    return 2;
  }
  switch (defence->troopType)
  {
  case staticmodel::NapoleonicTroopType::Infantry:
    return 0;
  case staticmodel::NapoleonicTroopType::ArmouredCavalry:
  case staticmodel::NapoleonicTroopType::HeavyCavalry:
  case staticmodel::NapoleonicTroopType::Lancers:
  case staticmodel::NapoleonicTroopType::LightCavalry:
    return 1;
  default:
    return 3;
  }
}

} // namespace

Spawner::Spawner(EntityManager& entityManager, components::BlueprintManager& blueprints,
                 scripting::EventManager& eventManager, logic::PositionInfo& positionInfo,
                 logic::MoveInfo& moveInfo, logic::CombatInfo& combatInfo, const staticmodel::Mod& mod)
    : entityManager_(entityManager), blueprints_(blueprints), eventManager_(eventManager),
      positionInfo_(positionInfo), moveInfo_(moveInfo), combatInfo_(combatInfo), mod_(mod)
{
}

// Without an area name, area mode falls back on the blueprint's own position, and the facing is
// not taken from a deployment.
uint32_t Spawner::spawnWithoutName(const components::Blueprint* blueprint, uint32_t id, uint32_t spawnType,
                                   const engine::Vector3F& position, uint32_t side)
{
  return spawn(blueprint, id, spawnType, position, side, std::string());
}

// Returns the new entity's id, or NO_ENTITY when there is no blueprint, no place or no usable id.
// The order matters: components must be in place before counting and settling, and the entity's
// blueprint must be set before its children are spawned from it.
uint32_t Spawner::spawn(const components::Blueprint* blueprint, uint32_t id, uint32_t spawnType,
                        const engine::Vector3F& position, uint32_t side, const std::string& areaName)
{
  if (blueprint == nullptr)
  {
    return NO_ENTITY;
  }
  // For these types nothing is created here and the caller gets its id back unchanged. Children of
  // a morph are made by spawnChildLinks() instead.
  if (spawnType == ScenarioEntity || spawnType == SavedEntity || spawnType == MorphChild ||
      spawnType > AtEntityLocation)
  {
    return id;
  }
  const bool givenPosition =
      spawnType == WeaponSpawn || spawnType == DeploymentPlacement || spawnType == AtEntityLocation;
  Arrival arrival;
  if (givenPosition)
  {
    arrival.position = position;
  }
  // The blueprint's own side replaces the caller's for this type; the caller's side remains only
  // when the blueprint has no allegiance.
  if (spawnType == AtEntityLocation)
  {
    if (const auto* allegiance = blueprintPart<AllegianceComponent>(*blueprint, Allegiance))
    {
      side = allegiance->side;
    }
  }

  // In area mode the starting place comes from the named area or the blueprint. A weapon spawn
  // belongs to this group as well as to the one with a given position.
  const bool areaMode =
      spawnType == ScriptSpawn || spawnType == WeaponSpawn || spawnType == ScriptSpawnUncounted;
  if (!findArrivalPlace(*blueprint, arrival, areaMode, side, areaName))
  {
    logger_log(
        LOG_LEVEL_WARNING,
        "Failed to find spawning alternative hex for: %u, %s (This is not necessarily a bug, it might just "
        "be that the arrival area was too crowded.)",
        id, blueprint->name().c_str());
    return NO_ENTITY;
  }

  uint32_t entity = id;
  // NO_ENTITY as the id asks for an automatic one. A given id must be obtained from the entity
  // manager, which can refuse it, and then the spawn fails.
  if (id == NO_ENTITY)
  {
    entity = entityManager_.createEntity();
  }
  else if (!entityManager_.createEntityWithId(id, spawnType))
  {
    entity = NO_ENTITY;
  }
  if (entity == NO_ENTITY)
  {
    logger_log(LOG_LEVEL_WARNING, "spawn of entity %u failed", id);
    return NO_ENTITY;
  }
  entityManager_.setBlueprint(entity, blueprint);

  // For a weapon spawn the place search only decides whether the spawn goes ahead; the entity
  // itself is put exactly where the caller said.
  const engine::Vector3F placed = spawnType == WeaponSpawn ? position : arrival.position;
  // In type order, so that every machine builds the entity the same way.
  for (uint32_t t = 0; t < COUNT; ++t)
  {
    const Component* original = blueprint->component(static_cast<ComponentType>(t));
    if (original == nullptr)
    {
      continue;
    }
    // Each entity gets its own copies, so the changes below do not reach the blueprint or other
    // entities made from it.
    std::unique_ptr<Component> copy = original->clone();
    if (t == Position)
    {
      static_cast<PositionComponent&>(*copy).position = placed;
    }
    else if (t == Facing && !areaName.empty() && world_ != nullptr)
    {
      const staticmodel::Hex* arrivalHex = world_->hexAtPosition(arrival.position);
      // Drops the last character of the area name, so an area "North2" looks for deployments with
      // "North". The name is known not to be empty here, so the length cannot wrap below zero.
      const std::string stem = areaName.substr(0, areaName.size() - 1);
      for (const staticmodel::Deployment* named : world_->findDeploymentsContaining(stem))
      {
        // Hexes are compared rather than points, so a deployment anywhere in the arrival hex gives
        // its facing. If several lie there, the last one found wins.
        if (arrivalHex != nullptr && world_->hexAtPosition(named->position) == arrivalHex)
        {
          static_cast<FacingComponent&>(*copy).direction = named->facing;
        }
      }
    }
    else if (t == Allegiance && (spawnType == WeaponSpawn || spawnType == DeploymentPlacement))
    {
      static_cast<AllegianceComponent&>(*copy).side = side;
    }
    entityManager_.addComponent(std::move(copy), entity);
  }
  // A blueprint without allegiance would leave the entity without a side, so for these two types
  // one is added with the caller's side.
  if ((spawnType == WeaponSpawn || spawnType == DeploymentPlacement) &&
      entityManager_.getComponent(entity, Allegiance) == nullptr)
  {
    auto allegiance = std::make_unique<AllegianceComponent>();
    allegiance->side = side;
    entityManager_.addComponent(std::move(allegiance), entity);
  }

  // Marks the allegiance instead of adding to the side's totals, so the two branches exclude each
  // other.
  if (spawnType == ScriptSpawnUncounted)
  {
    if (auto* allegiance = entityPart<AllegianceComponent>(entityManager_, entity, Allegiance))
    {
      allegiance->uncounted = true;
    }
  }
  else if (spawnType == ScriptSpawn || spawnType == WeaponSpawn || spawnType == DeploymentPlacement ||
           spawnType == AtEntityLocation)
  {
    countSpawn(entity);
  }

  // Comes before the event, so that the height is already settled when EntitySpawned is raised.
  // Boarding and permanent children come after it.
  settleOnGround(entity);
  eventManager_.raise(scripting::EventDataUU(scripting::events::EntitySpawned, entity, spawnType));
  // Load is the movement rules' note that the arrival enters this hex by being loaded. Weapon
  // spawns and deployment placements do not board even then.
  if (arrival.note == static_cast<int32_t>(gamerules::StepNote::Load) &&
      (spawnType == ScriptSpawn || spawnType == ScriptSpawnUncounted || spawnType == AtEntityLocation))
  {
    boardTransport(entity);
  }
  spawnChildLinks(entity, spawnType, entityManager_.blueprintOf(entity));
  const auto* weapons = entityPart<RangedWeaponComponent>(entityManager_, entity, RangedWeapon);
  // Runs after the child links are spawned, because it changes the weapons of those children.
  if (!mod_.mixedWeaponGroups() && weapons != nullptr && weapons->otherGroupsMayFire)
  {
    groupChildWeapons(entity);
  }
  return entity;
}

// The hex's centre at the height of the elevation model. It uses the world without a check, so
// callers must have one.
engine::Vector3F Spawner::groundPointOf(const staticmodel::Hex& hex) const
{
  const engine::Vector2F centre = hex.getPosition();
  return engine::Vector3F(centre.x, centre.y, world_->elevationModel().heightAt(centre.x, centre.y));
}

// Leaves the chosen place and the movement rules' note in the arrival. True also covers the cases
// where no rule applies and the place is taken as it is; false means that neither the first hex,
// nor another area hex, nor a nearby one would do.
bool Spawner::findArrivalPlace(const components::Blueprint& blueprint, Arrival& arrival, bool areaMode,
                               uint32_t side, const std::string& areaName)
{
  const auto* ownPosition = blueprintPart<PositionComponent>(blueprint, Position);
  // A blueprint without a position takes up no hex, so there is nothing to look for.
  if (ownPosition == nullptr)
  {
    return true;
  }
  std::deque<int32_t> areaHexes;
  if (areaMode && !areaName.empty())
  {
    const staticmodel::Area* area = world_ != nullptr ? world_->findArea(areaName) : nullptr;
    if (area != nullptr)
    {
      for (int32_t hex : area->hexes())
      {
        // Hexes with a unit in them are left out before the movement rules are asked; the rest
        // keep the area's order.
        if (!positionInfo_.anyEntityInHexWith(hex, UNIT_MASK))
        {
          areaHexes.push_back(hex);
        }
      }
    }
    // The first free hex becomes the starting place and the others stay in the queue as
    // alternatives. With hexes 5, 6 and 7 and a unit in 5, the start is 6 and only 7 is left to
    // try. An unknown or full area leaves the position untouched.
    if (!areaHexes.empty())
    {
      arrival.position = groundPointOf(*world_->hexAt(areaHexes.front()));
      areaHexes.pop_front();
    }
  }
  else if (areaMode)
  {
    arrival.position = ownPosition->position;
  }

  const staticmodel::Hex* hex = world_ != nullptr ? world_->hexAtPosition(arrival.position) : nullptr;
  const auto* mobility = blueprintPart<MobilityComponent>(blueprint, Mobility);
  const auto* allegiance = blueprintPart<AllegianceComponent>(blueprint, Allegiance);
  // Without a movement ability or a hex under the position, mayStand() cannot be asked, so the
  // arrival is accepted where it is. The same goes for a blueprint without allegiance in area
  // mode.
  if (mobility == nullptr || mobility->movementAbility == nullptr || hex == nullptr ||
      (areaMode && allegiance == nullptr))
  {
    return true;
  }
  if (areaMode)
  {
    // The movement rules are asked for the blueprint's own side here, not for the one the caller
    // passed.
    side = allegiance->side;
  }
  if (mayStand(blueprint, side, hex->getIndex(), arrival.note))
  {
    return true;
  }
  // The remaining area hexes are tried before any hex outside the area, in the area's order and
  // not by distance.
  for (int32_t other : areaHexes)
  {
    int32_t note = 0;
    if (mayStand(blueprint, side, other, note))
    {
      arrival.position = groundPointOf(*world_->hexAt(other));
      return true;
    }
  }
  const staticmodel::Hex* nearby = searchNearbyHex(blueprint, side, *hex);
  if (nearby == nullptr)
  {
    return false;
  }
  // An airborne blueprint keeps its altitude above the ground.
  const float altitude = ownPosition->position.z -
                         world_->elevationModel().heightAt(ownPosition->position.x, ownPosition->position.y);
  const engine::Vector2F centre = nearby->getPosition();
  // With the blueprint at height 120 over ground at 20, the altitude is 100, so a hex at height 35
  // gives 135. For entities that do not fly, settleOnGround() may still replace this height.
  arrival.position = engine::Vector3F(centre.x, centre.y, nearby->positionRef().z + altitude);
  return true;
}

// Searches breadth first, so hexes fewer steps away are tried earlier. The start is not tested
// again, since the caller has already found it unsuitable. Null means that no hex within the
// radius would do.
const staticmodel::Hex* Spawner::searchNearbyHex(const components::Blueprint& blueprint, uint32_t side,
                                                 const staticmodel::Hex& start) const
{
  const bool startOnEdge = bordersEdge(start);
  const staticmodel::Hex* remembered = nullptr;
  std::set<int32_t> visited;
  std::deque<const staticmodel::Hex*> queue{&start};
  while (!queue.empty())
  {
    const staticmodel::Hex* taken = queue.front();
    queue.pop_front();
    // A hex queued twice was searched from the first time.
    if (!visited.insert(taken->getIndex()).second)
    {
      continue;
    }
    for (int32_t d = 0; d < staticmodel::Hex::kDirectionCount; ++d)
    {
      const staticmodel::Hex* next = taken->getNeighbour(d);
      // Hexes already expanded are skipped, and the radius keeps the queue finite even on a large
      // map.
      if (next == nullptr || visited.count(next->getIndex()) != 0 || start.distanceTo(next) > SEARCH_RADIUS)
      {
        continue;
      }
      bool candidate = false;
      // Water has its own test in place of the movement rules: the hex must touch land, hold no
      // obstacle of a side and not be claimed by another side.
      if (terrainOf(*next) == staticmodel::HexTerrainType::Water)
      {
        candidate = nextToLand(*next) && !positionInfo_.anyEntityInHexWith(next->getIndex(), OBSTACLE_MASK) &&
                    !moveInfo_.hexClaimedByOther(side, next->getIndex());
      }
      else
      {
        int32_t note = 0;
        candidate = mayStand(blueprint, side, next->getIndex(), note);
      }
      if (!candidate)
      {
        // An unsuitable hex is still searched from, so the search can pass over occupied or
        // impassable hexes to a free one behind them.
        queue.push_back(next);
        continue;
      }
      // From the edge, an arrival prefers to stay on the edge.
      if (!startOnEdge || bordersEdge(*next))
      {
        return next;
      }
      // Only the first suitable inland hex is kept, as a fallback; the search goes on for one on
      // the edge.
      if (remembered == nullptr)
      {
        remembered = next;
      }
    }
  }
  return remembered;
}

// Asks the movement ability whether a mover built from this blueprint could enter the hex. The
// blueprint must have a mobility component with a movement ability, as both are used unchecked;
// findArrivalPlace() makes sure of that before calling.
bool Spawner::mayStand(const components::Blueprint& blueprint, uint32_t side, int32_t hexIndex,
                       int32_t& note) const
{
  const auto* mobility = blueprintPart<MobilityComponent>(blueprint, Mobility);
  const auto* obstruction = blueprintPart<ObstructionComponent>(blueprint, Obstruction);
  const auto* hitPoints = blueprintPart<HitPointsComponent>(blueprint, HitPoints);
  const auto* morale = blueprintPart<MoralePointsComponent>(blueprint, MoralePoints);
  const auto* facing = blueprintPart<FacingComponent>(blueprint, Facing);
  const auto* allegiance = blueprintPart<AllegianceComponent>(blueprint, Allegiance);

  gamerules::MoverContext mover;
  // A side is itself an entity, and its record is the Side component on it. Without a side the
  // rules get a null record.
  mover.sideRecord = side != NO_ENTITY ? entityPart<SideComponent>(entityManager_, side, Side) : nullptr;
  mover.interpenetrationType = obstruction != nullptr ? obstruction->interpenetrationType : nullptr;
  mover.fromHex = -1;
  mover.toHex = hexIndex;
  mover.world = world_;
  mover.side = side;
  mover.purpose = 0;
  mover.quality = blueprintPart<QualityComponent>(blueprint, Quality);
  mover.troopCategory = troopClassOf(blueprint);
  mover.neighbourMask = obstruction != nullptr ? obstruction->neighbourMask : 0;
  mover.loadable = obstruction != nullptr && obstruction->lt;
  mover.childLinks = blueprintPart<ChildLinksComponent>(blueprint, ChildLinks);
  // Holds only for a full morale of exactly 1 that is now 0, in a mod without action points. A
  // unit with 0 of 4 is not disrupted by this test.
  mover.disrupted =
      morale != nullptr && morale->current == 0 && morale->full == 1 && !mod_.usesActionPoints();
  mover.hitPoints = hitPoints != nullptr ? static_cast<int32_t>(hitPoints->current) : 0;
  mover.rangedWeapon = blueprintPart<RangedWeaponComponent>(blueprint, RangedWeapon);
  mover.sideSpec = allegiance != nullptr ? allegiance->sideSpec : nullptr;
  mover.blueprint = &blueprint;
  mover.direction = facing != nullptr ? gamerules::facingFromVector(facing->direction) : 0;

  gamerules::StepNote stepNote = gamerules::StepNote::None;
  const gamerules::StepResult result = mobility->movementAbility->stepResult(mover, stepNote);
  // The note is passed on for refused hexes as well, so it means something only together with the
  // result.
  note = static_cast<int32_t>(stepNote);
  // Having to stop in the hex is no obstacle to arriving there; every other result counts as a
  // refusal.
  return result == gamerules::StepResult::Enter || result == gamerules::StepResult::EnterAndStop;
}

// Adds the entity to its side's running totals. Entities without allegiance, objectives, and those
// whose side has no record are left out.
void Spawner::countSpawn(uint32_t entity)
{
  const auto* allegiance = entityPart<AllegianceComponent>(entityManager_, entity, Allegiance);
  if (allegiance == nullptr || entityManager_.getComponent(entity, Objective) != nullptr)
  {
    return;
  }
  auto* sideRecord = entityPart<SideComponent>(entityManager_, allegiance->side, Side);
  if (sideRecord == nullptr)
  {
    return;
  }
  sideRecord->spawnedUnitCount += 1;
  const auto* points = entityPart<VictoryPointsComponent>(entityManager_, entity, VictoryPoints);
  const float value = points != nullptr ? points->value : 0.0f;
  // The sum is cut to a whole number after each spawn, so fractions do not add up: from 10, two
  // units worth 2.5 give 12 and then 14.
  sideRecord->spawnedUnitVictoryPoints =
      static_cast<int32_t>(static_cast<float>(sideRecord->spawnedUnitVictoryPoints) + value);
}

// Puts selectable and cover entities on the terrain, replacing the height they were placed with.
// Others keep their height.
void Spawner::settleOnGround(uint32_t entity)
{
  auto* position = entityPart<PositionComponent>(entityManager_, entity, Position);
  if (position == nullptr || world_ == nullptr ||
      (entityManager_.getComponent(entity, Selectable) == nullptr &&
       entityManager_.getComponent(entity, Cover) == nullptr))
  {
    return;
  }
  const auto* mobility = entityPart<MobilityComponent>(entityManager_, entity, Mobility);
  const bool flies = mobility != nullptr && mobility->movementAbility != nullptr &&
                     mobility->movementAbility->abilityType() == gamerules::MovementAbilityType::Air;
  // Fliers and entities with an air bomb weapon must keep their altitude, which the terrain height
  // would overwrite.
  if (flies || combatInfo_.hasAirBombWeapon(entity))
  {
    return;
  }
  // The elevation is read only for a point that lies in a hex; off the map the height stays as it
  // is.
  if (world_->hexAtPoint(position->position.x, position->position.y) != nullptr)
  {
    position->position.z = world_->elevationModel().heightAt(position->position.x, position->position.y);
  }
}

// Puts the entity in the first free place of a transport of its own side in the same hex. When
// there is none, nothing changes and the entity simply stays in the hex.
void Spawner::boardTransport(uint32_t entity)
{
  const auto* allegiance = entityPart<AllegianceComponent>(entityManager_, entity, Allegiance);
  const uint32_t side = allegiance != nullptr ? allegiance->side : NO_ENTITY;
  std::vector<uint32_t> candidates;
  positionInfo_.entitiesInHex(positionInfo_.hexIndexOfEntity(entity), TRANSPORT_MASK, candidates);
  for (uint32_t candidate : candidates)
  {
    const auto* theirs = entityPart<AllegianceComponent>(entityManager_, candidate, Allegiance);
    auto* links = entityPart<ChildLinksComponent>(entityManager_, candidate, ChildLinks);
    // The entity may itself have allegiance and child links and so turn up in its own hex's list;
    // it must not board itself.
    if (candidate == entity || theirs == nullptr || theirs->side != side || links == nullptr ||
        !links->transport)
    {
      continue;
    }
    for (ChildLink& link : links->links)
    {
      // Permanent links are kept for the children a blueprint names, so a passenger takes only a
      // link that is neither permanent nor in use.
      if (!link.permanent && link.entity == NO_ENTITY)
      {
        link.entity = entity;
        auto* parent = entityPart<ParentLinkComponent>(entityManager_, entity, ParentLink);
        // The link and the parent link must name each other. A missing parent link is added and
        // then fetched again, because ownership of the new component has passed to the entity
        // manager.
        if (parent == nullptr)
        {
          entityManager_.addComponent(std::make_unique<ParentLinkComponent>(), entity);
          parent = entityPart<ParentLinkComponent>(entityManager_, entity, ParentLink);
        }
        parent->parent = candidate;
        // Stops at the first place found; going on would put the entity aboard several transports
        // at once.
        return;
      }
    }
  }
}

// Puts every weapon of the permanent children into group 1. Callers use it only when the mod does
// not mix weapon groups and the parent's weapons let other groups fire.
void Spawner::groupChildWeapons(uint32_t entity)
{
  const auto* links = entityPart<ChildLinksComponent>(entityManager_, entity, ChildLinks);
  if (links == nullptr)
  {
    return;
  }
  for (const ChildLink& link : links->links)
  {
    // Passengers sit in links that are not permanent, and their weapon groups are left alone.
    auto* weapons = link.permanent
                        ? entityPart<RangedWeaponComponent>(entityManager_, link.entity, RangedWeapon)
                        : nullptr;
    if (weapons == nullptr)
    {
      continue;
    }
    for (WeaponLink& weapon : weapons->links)
    {
      weapon.group = 1;
    }
  }
}

// Creates the missing permanent children of one parent, with the names taken from the nearest
// blueprint that namedAncestor() gives. It does not call itself for the children, does not count
// them for a side and raises no EntitySpawned for them.
void Spawner::spawnChildLinks(uint32_t parent, uint32_t spawnType, const components::Blueprint* blueprint)
{
  const Blueprint* named = blueprint != nullptr ? blueprint->namedAncestor() : nullptr;
  if (named == nullptr)
  {
    return;
  }
  const auto* parentPosition = entityPart<PositionComponent>(entityManager_, parent, Position);
  // Children start at the parent's current position, so in spawn() they get the height that
  // settleOnGround() left there.
  const engine::Vector3F at = parentPosition != nullptr ? parentPosition->position : engine::Vector3F();
  auto* links = entityPart<ChildLinksComponent>(entityManager_, parent, ChildLinks);
  if (links == nullptr)
  {
    return;
  }
  // By link index, so that automatic ids are handed out the same way on every machine.
  std::vector<std::pair<int, std::string>> children(named->children().begin(), named->children().end());
  std::sort(children.begin(), children.end());
  for (const auto& [index, childName] : children)
  {
    // The blueprint may name more children than the entity has links. With 2 links, indexes 0 and
    // 1 are valid and index 2 is logged and skipped.
    if (index < 0 || static_cast<size_t>(index) >= links->links.size())
    {
      logger_log(LOG_LEVEL_WARNING, "Entity %u: Blueprint '%s' expects childLink index %d, but only have %zu",
                 parent, named->name().c_str(), index, links->links.size());
      continue;
    }
    ChildLink& link = links->links[static_cast<size_t>(index)];
    // A link whose entity exists is already filled, so calling this again for the same parent does
    // not make a second child.
    if (!link.permanent || entityManager_.entityExists(link.entity))
    {
      continue;
    }
    if (childName.empty())
    {
      logger_log(
          LOG_LEVEL_WARNING,
          "Entity %u (blueprint '%s'): Child link index %d is marked as permanent, but there is no child "
          "blueprint name to spawn!",
          parent, named->name().c_str(), index);
      continue;
    }
    const Blueprint* childBlueprint = blueprints_.getBlueprint(childName, true);
    if (childBlueprint == nullptr)
    {
      continue;
    }
    // A link can name an id whose entity does not exist yet. The child is then created under that
    // id, so that the link stays true; otherwise it gets an automatic one.
    uint32_t child = link.entity;
    if (child == NO_ENTITY)
    {
      child = entityManager_.createEntity();
    }
    else if (!entityManager_.createEntityWithId(child, spawnType))
    {
      // The store said why; a link naming an id that cannot be had stays as it is.
      continue;
    }
    if (child == NO_ENTITY)
    {
      continue;
    }
    entityManager_.setBlueprint(child, childBlueprint);
    for (uint32_t t = 0; t < COUNT; ++t)
    {
      const Component* original = childBlueprint->component(static_cast<ComponentType>(t));
      // The blueprint's own parent link is not copied, because one naming this parent is added
      // below.
      if (original == nullptr || t == ParentLink)
      {
        continue;
      }
      std::unique_ptr<Component> copy = original->clone();
      if (t == Position)
      {
        static_cast<PositionComponent&>(*copy).position = at;
      }
      entityManager_.addComponent(std::move(copy), child);
    }
    // Together with the parent link added next, this ties both ends; without it the next call
    // would find the link empty and spawn another child.
    link.entity = child;
    entityManager_.addComponent(std::make_unique<ParentLinkComponent>(parent), child);
    if (spawnType == MorphChild)
    {
      eventManager_.raise(scripting::EventDataU(scripting::events::SpawnedOnMorph, child));
    }
  }
}

// Does for all entities in the store at once what spawn() does for a single one: fills the
// permanent links, then sets heights, then groups weapons. The last two steps need the children to
// exist, so they also cover those made here.
void Spawner::spawnAllChildLinks(uint32_t spawnType, const staticmodel::World* world)
{
  // Taken before spawning: children made here are not walked again, so a blueprint that names itself
  // as a child cannot spawn without end.
  std::vector<uint32_t> parents;
  for (const auto& entry : entityManager_.componentMap(ChildLinks))
  {
    parents.push_back(entry.first);
  }
  for (uint32_t parent : parents)
  {
    spawnChildLinks(parent, spawnType, entityManager_.blueprintOf(parent));
  }
  if (world != nullptr)
  {
    // These three kinds are put on the terrain without the tests of settleOnGround(), using the
    // world passed in and not the stored one.
    for (ComponentType type : {Cover, ControlPoint, Bridge})
    {
      for (const auto& entry : entityManager_.componentMap(type))
      {
        if (auto* position = entityPart<PositionComponent>(entityManager_, entry.first, Position))
        {
          position->position.z = world->elevationModel().heightAt(position->position.x, position->position.y);
        }
      }
    }
  }
  if (!mod_.mixedWeaponGroups())
  {
    for (const auto& entry : entityManager_.componentMap(RangedWeapon))
    {
      // Only values inside components change in this loop; none are added, so walking the live map
      // is possible here.
      if (static_cast<const RangedWeaponComponent&>(*entry.second).otherGroupsMayFire)
      {
        groupChildWeapons(entry.first);
      }
    }
  }
}

} // namespace state
