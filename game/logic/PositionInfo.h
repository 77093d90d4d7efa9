#pragma once
// The per-hex occupancy index of entity ids over the entity store. Changes of positions only mark
// it dirty; the next query rebuilds it from the store's Position components.

namespace state
{
class EntityManager;
}

namespace staticmodel
{
class World;
}

namespace logic
{

class PositionInfo
{
public:
  explicit PositionInfo(state::EntityManager& entityManager) : entityManager_(&entityManager) {}
  PositionInfo(const PositionInfo&) = delete;
  PositionInfo& operator=(const PositionInfo&) = delete;

  // Hooks the index up to a loaded map; the occupancy is rebuilt on the next query.
  void setWorld(const staticmodel::World* world)
  {
    world_ = world;
    dirty_ = true;
  }

  // Drops the map; with no map there is no occupancy to keep.
  void clearWorld() { world_ = nullptr; }

  // Positions or entities changed: rebuild before the next query.
  void invalidateOccupancy() { dirty_ = true; }

private:
  const staticmodel::World* world_ = nullptr;
  state::EntityManager* entityManager_;
  bool dirty_ = true;
};

} // namespace logic
