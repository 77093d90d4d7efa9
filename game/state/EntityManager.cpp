/*
 * Holds the entities of a game state: a record per id with a mask of component types and a
 * blueprint, and one id-ordered map per component type that owns the components. The has-queries
 * read only the mask, so maps and mask must change together. Ids come from a counter or from the
 * caller. Destroying an entity takes its children first and tells the system manager before and
 * after its data goes. Gaining or losing a Position also drops the occupancy kept by the position
 * info. Writing walks records and maps in step and leaves out what equals the blueprint.
 */
#include "game/state/EntityManager.h"

#include "game/components/ActionPointsComponent.h"
#include "game/components/AllegianceComponent.h"
#include "game/components/ChildLinksComponent.h"
#include "game/core/log/Logger.h"
#include "game/logic/PositionInfo.h"
#include "game/state/EntityFactory.h"
#include "game/systems/SystemManager.h"

#include <algorithm>
#include <array>
#include <iterator>
#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>
#include <vector>

namespace state
{

namespace
{

// Entities of these spawn types must carry an id below FIRST_AUTOMATIC_ID; createEntityWithId lets
// other types take an id from the automatic range.
bool spawnTypeNeedsManualId(uint32_t spawnType)
{
  return spawnType == ScenarioEntity || spawnType == ScriptSpawn || spawnType == ScriptSpawnUncounted ||
         spawnType == AtEntityLocation;
}

} // namespace

EntityManager::EntityManager(systems::SystemManager& systemManager, EntityFactory& entityFactory)
    : systemManager_(systemManager), entityFactory_(entityFactory)
{
}

EntityManager::~EntityManager() = default;

// Until this is called the pointer is null and the occupancy and world calls skip it. A world set
// earlier is not passed on from here.
void EntityManager::setPositionInfo(logic::PositionInfo& positionInfo)
{
  positionInfo_ = &positionInfo;
}

uint32_t EntityManager::createEntity()
{
  // The counter has reached the value that means "none", so no id is left to hand out and the
  // caller gets that value back.
  if (nextAutomaticId_ == NO_ENTITY)
  {
    logger_log(LOG_LEVEL_WARNING, "Run out of entity IDs!");
    return NO_ENTITY;
  }
  const uint32_t id = nextAutomaticId_++;
  entities_[id] = EntityRecord{};
  return id;
}

bool EntityManager::createEntityWithId(uint32_t id, uint32_t spawnType)
{
  if (id == NO_ENTITY)
  {
    logger_log(LOG_LEVEL_WARNING, "Tried to create entity with sentinel value (used to mean \"none\")");
    return false;
  }
  if (entities_.count(id) != 0)
  {
    logger_log(LOG_LEVEL_WARNING, "There is already an entity with the ID %u", id);
    return false;
  }
  if (id >= FIRST_AUTOMATIC_ID && spawnTypeNeedsManualId(spawnType))
  {
    logger_log(LOG_LEVEL_WARNING,
               "Tried to create entity with manually-assigned ID %u, which is greater than or equal to the "
               "limit (%u).",
               id, FIRST_AUTOMATIC_ID);
    return false;
  }
  entities_[id] = EntityRecord{};
  // The counter moves past an accepted id so that createEntity cannot hand it out again. With the
  // counter at 1000, id 1005 moves it to 1006, while id 7 leaves it alone.
  nextAutomaticId_ = std::max(nextAutomaticId_, id + 1);
  return true;
}

// Puts the component into its type's map and returns the type's bit for the caller to add to the
// mask, or 0 for an unknown type. A refused duplicate still returns the bit, which is right
// because the entity already has such a component. The component must not be null.
uint64_t EntityManager::insertComponent(std::unique_ptr<components::Component> component, uint32_t id)
{
  const components::ComponentType type = component->type();
  if (type >= components::COUNT)
  {
    logger_log(LOG_LEVEL_WARNING, "Entity %u offered a component of unknown type %u", id,
               static_cast<unsigned>(type));
    return 0;
  }
  ComponentMap& map = componentMaps_[type];
  // Entities added in ascending id order append at the end without a tree search. If the last key
  // is 40, id 41 is appended, while id 12 takes the searching branch, which also detects
  // duplicates.
  if (map.empty() || std::prev(map.end())->first < id)
  {
    map.emplace_hint(map.end(), id, std::move(component));
  }
  else if (!map.try_emplace(id, std::move(component)).second)
  {
    // The offered component is deleted when it goes out of scope here.
    logger_log(LOG_LEVEL_WARNING, "Entity %u already has a %s", id, components::componentTypeName(type));
  }
  return components::componentBit(type);
}

void EntityManager::addComponent(std::unique_ptr<components::Component> component, uint32_t id)
{
  if (component == nullptr)
  {
    return;
  }
  recordAdded(id, insertComponent(std::move(component), id));
}

void EntityManager::addComponents(components::ComponentSlots& draft, uint32_t id)
{
  // A whole entity at once, as loading adds them: its record is looked up once.
  uint64_t added = 0;
  for (uint32_t t = 0; t < components::COUNT; ++t)
  {
    auto& slot = draft[static_cast<components::ComponentType>(t)];
    if (slot != nullptr)
    {
      // The move empties the slot, so the draft holds no components afterwards, even where one was
      // refused as a duplicate.
      added |= insertComponent(std::move(slot), id);
    }
  }
  recordAdded(id, added);
}

// Second half of adding: the mask is updated once the maps hold the components. Occupancy is
// dropped only if a Position was among them.
void EntityManager::recordAdded(uint32_t id, uint64_t added)
{
  if (added == 0)
  {
    return;
  }
  entityRecord(id).mask |= added;
  if ((added & components::componentBit(components::Position)) != 0)
  {
    invalidateOccupancy();
  }
}

void EntityManager::removeComponent(uint32_t id, components::ComponentType type)
{
  if (type >= components::COUNT)
  {
    return;
  }
  ComponentMap& map = componentMaps_[type];
  const auto found = map.find(id);
  // A component that was not there changes nothing, so the mask and the occupancy are left as they
  // are.
  if (found == map.end())
  {
    return;
  }
  map.erase(found);
  entityRecord(id).mask &= ~components::componentBit(type);
  if (type == components::Position)
  {
    invalidateOccupancy();
  }
}

// The map keeps ownership; the pointer is good only until the component is removed or its entity
// destroyed.
components::Component* EntityManager::getComponent(uint32_t id, components::ComponentType type) const
{
  if (type >= components::COUNT)
  {
    return nullptr;
  }
  const ComponentMap& map = componentMaps_[type];
  const auto found = map.find(id);
  return found == map.end() ? nullptr : found->second.get();
}

bool EntityManager::entityExists(uint32_t id) const
{
  return entities_.count(id) != 0;
}

// An unknown entity fails this test even for an empty mask. With record bits 0110 and a mask of
// 0011, this is false but hasAnyComponent is true, as one bit is shared.
bool EntityManager::hasAllComponents(uint32_t id, uint64_t mask) const
{
  const auto found = entities_.find(id);
  return found != entities_.end() && (found->second.mask & mask) == mask;
}

bool EntityManager::hasAnyComponent(uint32_t id, uint64_t mask) const
{
  const auto found = entities_.find(id);
  return found != entities_.end() && (found->second.mask & mask) != 0;
}

// An unknown entity has no components and therefore passes, unlike in the two queries above.
bool EntityManager::hasNoneOfComponents(uint32_t id, uint64_t mask) const
{
  const auto found = entities_.find(id);
  return found == entities_.end() || (found->second.mask & mask) == 0;
}

// An unknown id gets a new empty record here, whereas the queries use find and never add one.
EntityRecord& EntityManager::entityRecord(uint32_t id)
{
  return entities_[id];
}

const components::Blueprint* EntityManager::setBlueprint(uint32_t id, const components::Blueprint* blueprint)
{
  const auto found = entities_.find(id);
  if (found == entities_.end())
  {
    return nullptr;
  }
  // What is stored is the named ancestor, not necessarily the blueprint passed in; writeEntities
  // later writes its name and compares components against it. Null detaches the entity from its
  // blueprint.
  found->second.blueprint = blueprint != nullptr ? blueprint->namedAncestor() : nullptr;
  return found->second.blueprint;
}

const components::Blueprint* EntityManager::blueprintOf(uint32_t id) const
{
  const auto found = entities_.find(id);
  return found == entities_.end() ? nullptr : found->second.blueprint;
}

void EntityManager::destroyEntity(uint32_t id, systems::RemovalReason reason)
{
  const auto found = entities_.find(id);
  if (found == entities_.end())
  {
    return;
  }
  // A child link that leads back to an entity whose destruction is already under way (a link cycle,
  // or a system destroying the entity again from its notification) is not followed.
  if (!beingDestroyed_.insert(id).second)
  {
    return;
  }

  if ((found->second.mask & components::componentBit(components::ChildLinks)) != 0)
  {
    const auto* links =
        static_cast<const components::ChildLinksComponent*>(getComponent(id, components::ChildLinks));
    if (links != nullptr)
    {
      // Copied first: destroying a child runs system code that may change the parent's links.
      std::vector<uint32_t> children;
      children.reserve(links->links.size());
      for (const components::ChildLink& link : links->links)
      {
        children.push_back(link.entity);
      }
      for (uint32_t child : children)
      {
        // Empty slots and children already gone need no check here, since the call returns at once
        // for an id without a record.
        destroyEntity(child, reason);
      }
    }
  }

  // Runs while the record and components still exist, so systems can still look them up; the
  // children are already gone.
  systemManager_.entityWillBeRemoved(id, reason);

  for (ComponentMap& map : componentMaps_)
  {
    map.erase(id);
  }
  entities_.erase(id);
  // Only the loss of the id just below the counter can lower it; any other gap stays unused by
  // createEntity.
  if (nextAutomaticId_ == id + 1)
  {
    recomputeNextAutomaticId();
  }
  invalidateOccupancy();
  // The guard is lifted only after the id has left every map, so in entityRemoved the entity no
  // longer exists and its id may be used anew.
  beingDestroyed_.erase(id);

  systemManager_.entityRemoved(id);
}

// Finds the lowest automatic id above all those in use. If FIRST_AUTOMATIC_ID were 1000 and ids 7,
// 1000 and 1001 remained, the result would be 1002; with only 7 left it would be 1000.
void EntityManager::recomputeNextAutomaticId()
{
  uint32_t next = FIRST_AUTOMATIC_ID;
  for (const auto& entry : entities_)
  {
    if (entry.first >= next)
    {
      next = entry.first + 1;
    }
  }
  nextAutomaticId_ = next;
}

void EntityManager::clear()
{
  // Systems are reset while the entities still exist. The entities then go without the per-entity
  // removal notifications that destroyEntity sends.
  systemManager_.resetAll();
  for (ComponentMap& map : componentMaps_)
  {
    map.clear();
  }
  entities_.clear();
  invalidateOccupancy();
  nextAutomaticId_ = FIRST_AUTOMATIC_ID;
}

void EntityManager::setWorld(const staticmodel::World* world)
{
  world_ = world;
  if (positionInfo_ != nullptr)
  {
    positionInfo_->setWorld(world);
  }
}

void EntityManager::clearWorld()
{
  world_ = nullptr;
  entityFactory_.clearWorld();
  if (positionInfo_ != nullptr)
  {
    positionInfo_->clearWorld();
  }
}

bool EntityManager::checkSingleComponent(components::ComponentType type) const
{
  // A type out of range yields the empty map and so fails the count below, as a type nobody has
  // does.
  const ComponentMap& map = componentMap(type);
  if (map.size() != 1)
  {
    logger_log(LOG_LEVEL_WARNING, "Need exactly one \"%s\", but have %lu", components::factoryCodeOf(type),
               static_cast<unsigned long>(map.size()));
    return false;
  }
  if (map.begin()->first < FIRST_AUTOMATIC_ID)
  {
    logger_log(LOG_LEVEL_WARNING, "Entity with component \"%s\" should have an auto-assigned ID.",
               components::factoryCodeOf(type));
    return false;
  }
  return true;
}

// Writes an id and an object per entity, in ascending id order, with no enclosing brackets: the
// caller opens and closes the container.
void EntityManager::writeEntities(components::JsonWriter& writer) const
{
  // The records and every component map are ordered by id, so one cursor per component type walks
  // along with the records instead of a tree search per component.
  std::array<ComponentMap::const_iterator, components::COUNT> cursors;
  for (uint32_t t = 0; t < components::COUNT; ++t)
  {
    cursors[t] = componentMaps_[t].begin();
  }
  // Entities of one blueprint tend to come together, so the blueprint's components are looked up once
  // per run of them (each type on first need).
  const components::Blueprint* cachedBlueprint = nullptr;
  std::array<const components::Component*, components::COUNT> blueprintComponents{};
  uint64_t blueprintLookedUp = 0;
  for (const auto& [id, record] : entities_)
  {
    if (record.blueprint != cachedBlueprint)
    {
      cachedBlueprint = record.blueprint;
      // Clearing the bits is enough: pointers left from the previous blueprint are not read until
      // their type is looked up again.
      blueprintLookedUp = 0;
    }
    writer.Uint(id);
    writer.StartObject();
    if (record.blueprint != nullptr)
    {
      writer.Key("blueprint");
      writer.String(record.blueprint->name().c_str(),
                    static_cast<rapidjson::SizeType>(record.blueprint->name().size()));
    }
    for (uint32_t t = 0; t < components::COUNT; ++t)
    {
      const auto type = static_cast<components::ComponentType>(t);
      if ((record.mask & components::componentBit(type)) == 0)
      {
        continue;
      }
      ComponentMap::const_iterator& cursor = cursors[t];
      const ComponentMap& map = componentMaps_[t];
      // A cursor stays on the last entity written for its type and catches up here. With holders 3
      // and 9, it still points at 3 when 9 comes and moves one step. It never goes back, so each
      // map is walked once.
      while (cursor != map.end() && cursor->first < id)
      {
        ++cursor;
      }
      if (cursor == map.end() || cursor->first != id || cursor->second == nullptr)
      {
        continue;
      }
      const components::Component* component = cursor->second.get();
      if (record.blueprint != nullptr)
      {
        if ((blueprintLookedUp & components::componentBit(type)) == 0)
        {
          blueprintComponents[t] = record.blueprint->component(type);
          blueprintLookedUp |= components::componentBit(type);
        }
        const components::Component* original = blueprintComponents[t];
        // A component equal to the blueprint's is left out, so the output holds the blueprint's
        // name plus the differences.
        if (original != nullptr && original->type() == type && component->equals(*original))
        {
          continue;
        }
      }
      writer.Key(components::factoryCodeOf(type));
      entityFactory_.writeComponent(*component, writer);
    }
    writer.EndObject();
  }
}

// Goes through the holders of ActionPoints in ascending id and returns the first whose Allegiance
// names the side; holders without an Allegiance are passed over. Null when none matches.
components::ActionPointsComponent* EntityManager::findSideActionPoints(uint32_t side) const
{
  for (const auto& entry : componentMaps_[components::ActionPoints])
  {
    const auto* allegiance = static_cast<const components::AllegianceComponent*>(
        getComponent(entry.first, components::Allegiance));
    if (allegiance != nullptr && allegiance->side == side)
    {
      return static_cast<components::ActionPointsComponent*>(entry.second.get());
    }
  }
  return nullptr;
}

void EntityManager::notifyEntityChanged(uint32_t id)
{
  systemManager_.entityMorphed(id);
}

const EntityManager::ComponentMap& EntityManager::componentMap(components::ComponentType type) const
{
  // Static, so that the reference returned for a type out of range stays valid after the call.
  static const ComponentMap empty;
  return type < components::COUNT ? componentMaps_[type] : empty;
}

// Called when a Position is added or removed, an entity is destroyed or everything is cleared.
// Changing a Position in place through getComponent does not come through here.
void EntityManager::invalidateOccupancy()
{
  if (positionInfo_ != nullptr)
  {
    positionInfo_->invalidateOccupancy();
  }
}

} // namespace state
