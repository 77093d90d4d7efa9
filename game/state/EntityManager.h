#pragma once
// The one store of a battle's world: allocates entity ids, owns every component by type, answers
// component-mask queries, removes entities (telling every system before and after) and writes all
// entities into a saved state.
//
// Iteration order: the entity records and every component map are ordered by entity id, so any walk
// over them visits entities in ascending id. A battle must replay identically after a reload and on a
// peer's machine, so nothing that can change the outcome may depend on hash order; lookups stay
// O(log n).

#include "game/components/Blueprint.h"
#include "game/components/Component.h"
#include "game/components/ComponentFactory.h"
#include "game/components/ComponentSlots.h"
#include "game/systems/System.h"

#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <unordered_set>

namespace systems
{
class SystemManager;
}

namespace logic
{
class PositionInfo;
}

namespace staticmodel
{
class World;
}

namespace components
{
class ActionPointsComponent;
}

namespace state
{

class EntityFactory;

// "No entity" in links, parents, targets and event arguments.
inline constexpr uint32_t NO_ENTITY = 0xFFFFFFFF;
// Ids from here upward are handed out by the store; ids below come from scenarios, scripts and
// deployment.
inline constexpr uint32_t FIRST_AUTOMATIC_ID = 0x80000000;

// How an entity came into being; decides which manual ids are allowed.
enum SpawnType : uint32_t
{
  ScenarioEntity = 0,
  SavedEntity = 1,
  ScriptSpawn = 2,
  WeaponSpawn = 3,
  ScriptSpawnUncounted = 4,
  MorphChild = 5,
  DeploymentPlacement = 6,
  AtEntityLocation = 7
};

struct EntityRecord
{
  // Bit n set: the entity has a component of type n.
  uint64_t mask = 0;
  // The named blueprint the entity was made from, not owned; null when none.
  const components::Blueprint* blueprint = nullptr;
};

class EntityManager
{
public:
  // Entity id -> the owned component of one type, iterated in ascending id.
  using ComponentMap = std::map<uint32_t, std::unique_ptr<components::Component>>;

  EntityManager(systems::SystemManager& systemManager, EntityFactory& entityFactory);
  ~EntityManager();
  EntityManager(const EntityManager&) = delete;
  EntityManager& operator=(const EntityManager&) = delete;

  void setPositionInfo(logic::PositionInfo& positionInfo);

  // A new automatic id, or NO_ENTITY (with a warning) when they have run out.
  uint32_t createEntity();
  // Creates the entity on a given id; false (with a warning) when the id is the sentinel, taken, or
  // automatic while the spawn type requires a manual one.
  bool createEntityWithId(uint32_t id, uint32_t spawnType);

  // Stores the component under its own type. When the entity has one of that type already, the
  // offered one is refused (and deleted) with a warning. Either way the entity's record exists
  // afterwards with the type's bit set.
  void addComponent(std::unique_ptr<components::Component> component, uint32_t id);
  // Moves every filled slot of the draft into the store, in type order; the draft is left empty.
  void addComponents(components::ComponentSlots& draft, uint32_t id);
  void removeComponent(uint32_t id, components::ComponentType type);
  components::Component* getComponent(uint32_t id, components::ComponentType type) const;

  bool entityExists(uint32_t id) const;
  bool hasAllComponents(uint32_t id, uint64_t mask) const;
  bool hasAnyComponent(uint32_t id, uint64_t mask) const;
  bool hasNoneOfComponents(uint32_t id, uint64_t mask) const;
  // The entity's record; an empty one is inserted when the id has none.
  EntityRecord& entityRecord(uint32_t id);

  // Records the blueprint's nearest named ancestor for the entity and returns it; null and no change
  // when the id has no record.
  const components::Blueprint* setBlueprint(uint32_t id, const components::Blueprint* blueprint);
  const components::Blueprint* blueprintOf(uint32_t id) const;

  // Destroys the linked children first, then tells the systems, deletes the components, erases the
  // record and tells the systems again.
  void destroyEntity(uint32_t id, systems::RemovalReason reason);
  // Resets every system, then deletes every entity and component.
  void clear();

  void setWorld(const staticmodel::World* world);
  void clearWorld();

  // True when exactly one entity, on an automatic id, has a component of the type.
  bool checkSingleComponent(components::ComponentType type) const;
  // Writes [id, {...}, id, {...}, ...] into the array that the caller has opened, ids ascending,
  // leaving out components equal to the blueprint's.
  void writeEntities(components::JsonWriter& writer) const;
  // The first ActionPoints component whose entity's Allegiance names the side; null when none.
  components::ActionPointsComponent* findSideActionPoints(uint32_t side) const;
  // A morph has replaced the entity's components: every system hears of it.
  void notifyEntityChanged(uint32_t id);

  // Every component of one type; iterate it or look an entity up in it. Components may be changed in
  // place; entries change only through the store.
  const ComponentMap& componentMap(components::ComponentType type) const;

private:
  void invalidateOccupancy();
  // Puts the component into its type's table (hinted at the table's end, where it lands while ids
  // come in ascending order) and returns its type's bit; 0 for an unknown type. A component the
  // entity already has is dropped with a warning, its bit still returned.
  uint64_t insertComponent(std::unique_ptr<components::Component> component, uint32_t id);
  // Marks the types whose bits are given as the entity's (an entity whose position changed makes
  // the occupancy stale).
  void recordAdded(uint32_t id, uint64_t added);
  void recomputeNextAutomaticId();

  // Ascending id, like the component maps.
  std::map<uint32_t, EntityRecord> entities_;
  uint32_t nextAutomaticId_ = FIRST_AUTOMATIC_ID;
  std::array<ComponentMap, components::COUNT> componentMaps_;
  systems::SystemManager& systemManager_;
  const staticmodel::World* world_ = nullptr;
  EntityFactory& entityFactory_;
  logic::PositionInfo* positionInfo_ = nullptr;
  // Entities whose destruction is under way; a link cycle back to one of them is not followed.
  std::unordered_set<uint32_t> beingDestroyed_;
};

} // namespace state
